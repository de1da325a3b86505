// The game's network hub: routes received packets by channel, relays replication records to the other clients and
// keeps, per net client, the replication managers and the scoreboard objects that send it the world's state.
#pragma once
#include <array>

#include "game/GameTask.h"
#include "game/NetPlayerDeathsState.h"
#include "game/NetPlayerScoreState.h"
#include "game/NetTeamScoreState.h"
#include "network/Network_Car.h"
#include "network/Network_Hk.h"
#include "network/Network_Human.h"

struct sNetDatas;
struct sNetMessage;

constexpr int MAX_NET_CLIENTS = PLAYER_INFO_COUNT;

class cServer {
 public:
  // Clears the added marks and resets every manager.
  void Init();
  // Removes every client.
  void Done();
  // Once per slot: registers the slot's scoreboard objects with the running server and binds its three managers to
  // it, disabled. Slots outside 0..MAX_NET_CLIENTS-1 are ignored (as by every per-slot operation).
  void AddClient(int slot);
  void RemoveClient(int slot);
  // Routes every box of a received batch by its channel: records are applied to the local copies and, on the
  // server, relayed to the other clients; game runs go to the message readers. Every box handled leaves cleared.
  void DispatchPackets(sNetDatas* datas);
  // The client's world is built: its managers start sending world state.
  void EnableClient(int slot);
  // Every client's soldier replication manager takes or drops the soldier of this object number.
  void AddSoldierToManagers(int objectNumber);
  void RemoveSoldierFromManagers(int objectNumber);
  // Every client's HK or car replication manager drops the object of this object number.
  void ClearHkFromManagers(int objectNumber);
  void ClearCarFromManagers(int objectNumber);
  // Every client's scoreboard takes the value; a value equal to the stored one sends nothing.
  void SetRespawnClock(int value);
  void SetRedScore(int value);
  void SetGreenScore(int value);
  void SetPlayerScore(int slot, int value);
  void SetPlayerDeaths(int slot, int value);
  // A slot's new occupant starts at zero on every client's scoreboard.
  void ResetPlayerRow(int slot);

  // For the server's tests and statistics.
  bool IsAdded(int slot) const { return ValidSlot(slot) && added[slot] != 0; }
  cNetwork_Car_Manager& Cars(int slot) { return cars[slot]; }
  cNetwork_Human_Manager& Soldiers(int slot) { return soldiers[slot]; }
  cNetwork_Hk_Manager& Hks(int slot) { return hks[slot]; }
  cNetTeamScoreState& TeamScores(int slot) { return teamScores[slot]; }
  cNetPlayerScoreState& PlayerScores(int slot) { return playerScores[slot]; }
  cNetPlayerDeathsState& PlayerDeaths(int slot) { return playerDeaths[slot]; }

 private:
  static bool ValidSlot(int slot) { return slot >= 0 && slot < MAX_NET_CLIENTS; }
  void Remove(int slot);
  std::array<cNetInteligentObject*, 3> Scoreboard(int slot) {
    return {&teamScores[slot], &playerScores[slot], &playerDeaths[slot]};
  }
  void Route(sNetMessage& box);
  void RouteFromClient(sNetMessage& box);

  u8 added[MAX_NET_CLIENTS] = {};
  cNetTeamScoreState teamScores[MAX_NET_CLIENTS];
  cNetPlayerScoreState playerScores[MAX_NET_CLIENTS];
  cNetPlayerDeathsState playerDeaths[MAX_NET_CLIENTS];
  cNetwork_Car_Manager cars[MAX_NET_CLIENTS];
  cNetwork_Human_Manager soldiers[MAX_NET_CLIENTS];
  cNetwork_Hk_Manager hks[MAX_NET_CLIENTS];
  // A received record is decoded once into these before it is relayed.
  cNetwork_Car scratchCar;
  cNetwork_Human scratchSoldier;
  cNetwork_Hk scratchHk;
};

extern cServer* ServerHub;

// The network server's map change; null or empty keeps the current map and tells the clients of it.
void NetServerChangeMap(const char* name);
// The server's reading of a scene's state: its game-play files, teams and mission.
void LoadSceneState(const char* scene);
