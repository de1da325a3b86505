// The game's network hub: routes received packets by channel and keeps the per-client replication managers.
#pragma once

struct sNetDatas;

class cServer {
 public:
  void Init();
  void Done();
  void AddClient(int slot);
  void RemoveClient(int slot);
  void DispatchPackets(sNetDatas* datas);
  void EnableClient(int slot);
  // Every client's soldier replication manager takes or drops the soldier of this object number.
  void AddSoldierToManagers(int objectNumber);
  void RemoveSoldierFromManagers(int objectNumber);
  // Every client's deaths scoreboard takes the slot's deaths.
  void SetPlayerDeaths(int slot);
  // Every client's scoreboard takes the team's score.
  void SetRedScore(int value);
  void SetGreenScore(int value);
};

extern cServer* ServerHub;

// The network server's map change; null or empty keeps the current map and tells the clients of it.
void NetServerChangeMap(const char* name);
// The server's reading of a scene's state: its game-play files, teams and mission.
void LoadSceneState(const char* scene);
