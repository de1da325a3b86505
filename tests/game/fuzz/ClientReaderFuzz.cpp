// Feeds arbitrary boxes from the server to the client side of the network hub (game runs to the client's reader,
// replication records to the local copies) over the fuzz targets' small match, made anew for every input since the
// client's reader creates and removes records. The first byte picks the kind of machine and its state; the rest is
// the received box from its channel bits on. A message box means a fatal error, which no server may cause: it aborts.
// The server packers' runs, the full game state and one packed record of each channel are written into the corpus
// folder as seeds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "game/Base.h"
#include "game/ClientReader.h"
#include "game/GameGlobals.h"
#include "game/GameMessages.h"
#include "game/Server.h"
#include "game/ServerDrops.h"
#include "game/ServerMessages.h"
#include "game/ServerReader.h"
#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "network/NetBuffer.h"
#include "network/NetMessage.h"
#include "platform/win/MessageBox.h"
#include "tests/game/fuzz/FuzzMatch.h"
#include "tests/game/fuzz/SeedSender.h"

namespace {
// The first byte of an input.
constexpr uint8_t LISTEN_SERVER = 1;  // the listen server's own client (else a remote client in slot 1)
constexpr uint8_t DEDICATED = 2;      // with LISTEN_SERVER: the dedicated server's own client
constexpr uint8_t DEATHMATCH = 4;
constexpr uint8_t GAME_OVER = 8;
constexpr uint8_t SCENE_LOADED = 16;
constexpr uint8_t WITH_HUD = 32;
constexpr uint8_t SPECTATOR = 64;  // no local player slot
constexpr uint8_t SEED_MACHINE = SCENE_LOADED | WITH_HUD;

// A HUD that hands out minimap objects from a ring and forgets nothing it must free.
class cRingHud final : public cGameHud {
 public:
  sMinimapObject* AddMinimapObject(int kind, bool own, int team, bool shown, const cVector& position) override {
    sMinimapObject& o = ring[next++ % RING];
    o = sMinimapObject{kind, position, team, shown ? 1 : 0, 0, cVector(0, 0, 0), own ? 1 : 0, nullptr, nullptr};
    return &o;
  }
  void RemoveMinimapObject(sMinimapObject*) override {}
  void PrintMessage(const char*) override {}

 private:
  static constexpr int RING = 256;
  sMinimapObject ring[RING];
  unsigned next = 0;
};
cRingHud Hud;
cServer* Hub = nullptr;

void Pack(const std::function<void(cNetworkSend*, sNetMessage*)>& pack) {
  static cNetworkSend send{true, false, nullptr};
  pack(&send, &ServerBroadcastMessage);
  FlushServerMessage(&send, &ServerBroadcastMessage);
}

void WriteSeeds(const char* folder) {
  cSeedSender seeds(folder, SEED_MACHINE, SEED_MACHINE);
  ServerBroadcastMode = 0;  // one copy of each run
  cBase::AddWeaponUpload(40, TEAM_RED, 1, 0, 1, 3);
  cBase::AddEnergyUpload(41, TEAM_GREEN, 2, 0, 2, 3);
  sWeaponIdPair weapons[WEAPON_PAIRS] = {{0, 44}, {1, 0}};
  for (int i = 2; i < WEAPON_PAIRS; ++i) weapons[i] = {15, 0};
  const sBaseRecord* base = cBase::FindBaseById(1);
  const sVehicleRecord* car = cBase::FindVehicleById(5);
  sMissionObjectRecord terminal{};
  terminal.id = 9;
  using P = std::function<void(cNetworkSend*, sNetMessage*)>;
  const P packers[] = {
      [&](cNetworkSend* s, sNetMessage* m) {
        ServerSendCreateSoldier(s, m, 20, 4, TEAM_RED, 30, 11, 40, 0, weapons, "P4");
      },
      [](cNetworkSend* s, sNetMessage* m) { ServerSendKill(s, m, 12, 0xFFFE); },
      [&](cNetworkSend* s, sNetMessage* m) { ServerSendCreateBase(s, m, base); },
      [](cNetworkSend* s, sNetMessage* m) { ServerSendLeader(s, m, 1); },
      [&](cNetworkSend* s, sNetMessage* m) { ServerSendCreateVehicle(s, m, car, "RedBase"); },
      [&](cNetworkSend* s, sNetMessage* m) { ServerSendCreateRespawnPoint(s, m, base->respawnPoints, "RedBase"); },
      [](cNetworkSend* s, sNetMessage* m) { ServerSendBaseCaptured(s, m, 1, 3, TEAM_RED); },
      [](cNetworkSend* s, sNetMessage* m) { ServerSendTeamScore(s, m, TEAM_GREEN, -5); },
      [](cNetworkSend* s, sNetMessage* m) { ServerSendRespawnClock(s, m, 5000); },
      [](cNetworkSend* s, sNetMessage* m) { ServerSendCreateHk(s, m, cBase::FindHkById(7)); },
      [](cNetworkSend* s, sNetMessage* m) { ServerSendCreateCast(s, m, cBase::FindCastById(30)); },
      [](cNetworkSend* s, sNetMessage* m) { ServerSendCreateWeapon(s, m, cBase::FindWeaponById(44)); },
      [](cNetworkSend* s, sNetMessage* m) { ServerSendVehicleDestroyed(s, m, 5); },
      [](cNetworkSend* s, sNetMessage* m) { ServerSendVehicleRespawn(s, m, 5); },
      [](cNetworkSend* s, sNetMessage* m) { ServerSendGameOver(s, m, 1, TEAM_RED); },
      [](cNetworkSend* s, sNetMessage* m) { ServerSendCreateTdmRespawnPoint(s, m, cBase::TdmRespawnPoints); },
      [&](cNetworkSend* s, sNetMessage* m) { ServerSendCreateTdmVehicle(s, m, car); },
      [](cNetworkSend* s, sNetMessage* m) { ServerSendWeaponUpload(s, m, cBase::WeaponUploads); },
      [](cNetworkSend* s, sNetMessage* m) { ServerSendEnergyUpload(s, m, cBase::EnergyUploads); },
      [](cNetworkSend* s, sNetMessage* m) { ServerSendAmmoRefill(s, m, 11, 0.5f); },
      [](cNetworkSend* s, sNetMessage* m) { ServerSendHealthChange(s, m, 11, -0.25f); },
      [](cNetworkSend* s, sNetMessage* m) { ServerSendBlastDamage(s, m, 11, 12, 0.3f); },
      [](cNetworkSend* s, sNetMessage* m) { ServerSendHkDestroyed(s, m, 7); },
      [](cNetworkSend* s, sNetMessage* m) { ServerSendHkRespawn(s, m, 7); },
      [](cNetworkSend* s, sNetMessage* m) { ServerSendPickupDropped(s, m, 11); },
      [](cNetworkSend* s, sNetMessage* m) { ServerSendPickupTaken(s, m, 11); },
      [](cNetworkSend* s, sNetMessage* m) { ServerSendPickupRemoved(s, m, 3); },
      [](cNetworkSend* s, sNetMessage* m) { ServerSendAnnounce(s, m, TEAM_RED, 2); },
      [&](cNetworkSend* s, sNetMessage* m) { ServerSendMissionObjectDestroyed(s, m, &terminal); },
      // The messages that travel without a packer of their own.
      [](cNetworkSend* s, sNetMessage* m) {
        ServerSendMessage(s, m, sGameMessage(MSG_SV_VEHICLE_ENTER).U(11).U(5).U(1));
        ServerSendMessage(s, m, sGameMessage(MSG_SV_SEAT_CHANGE).U(11).U(5).U(2));
        ServerSendMessage(s, m, sGameMessage(MSG_SV_WEAPON_SELECT).U(11).U(0));
        ServerSendMessage(s, m, sGameMessage(MSG_SV_RELOAD).U(11));
        ServerSendMessage(s, m, sGameMessage(MSG_SV_VEHICLE_EXIT).U(11).U(5));
        ServerSendMessage(s, m, sGameMessage(MSG_SV_PLAYER_SCORE).U(1).S(3));
        ServerSendMessage(s, m, sGameMessage(MSG_SV_PLAYER_DEATHS).U(1).S(2));
        ServerSendMessage(s, m, sGameMessage(MSG_SV_RESPAWN_WAVE).U(3000));
        ServerSendMessage(s, m, sGameMessage(MSG_SV_PING).U(1).U(80));
        ServerSendMessage(s, m, sGameMessage(MSG_SV_CALL_HK_RESULT).U(11).U(1));
        ServerSendMessage(s, m, sGameMessage(MSG_SV_TEAM_COMMAND).U(1).U(2).U(3));
        ServerSendMessage(s, m, sGameMessage(MSG_SV_CHAT_ALL).U(1).Text("hello"));
        ServerSendMessage(s, m, sGameMessage(MSG_SV_CHAT_TEAM).U(1).U(TEAM_RED).Text("team"));
        ServerSendMessage(s, m, sGameMessage(MSG_SV_FORCE_REFRESH));
        ServerSendMessage(s, m, sGameMessage(MSG_SV_SCENE_STATE_DONE));
      },
      [](cNetworkSend* s, sNetMessage* m) {
        ServerSendMessage(s, m, sGameMessage(MSG_SV_GAME_MODE).U(GAME_MODE_MISSION));
        ServerSendMessage(s, m, sGameMessage(MSG_SV_FRAG_LIMIT).U(20));
        ServerSendMessage(s, m, sGameMessage(MSG_SV_TIME_LIMIT).U(600000).U(1000));
        ServerSendMessage(s, m, sGameMessage(MSG_SV_MISSION_INFO).U(2).U(TEAM_RED).U(0).U(600000));
        sGameMessage objective(MSG_SV_MISSION_OBJECTIVE);
        for (u32 v : {0u, 1u, 3u, 0u, 1u, 2u, 0u, 1u, 0u, 9u, 0u, 0u, 1u, 0u}) objective.U(v);
        ServerSendMessage(s, m, objective.F(100));
        ServerSendMessage(s, m, sGameMessage(MSG_SV_OBJECTIVE_DONE).U(0));
        sGameMessage object(MSG_SV_CREATE_MISSION_OBJECT);
        object.U(9).Text("Terminal").Text("Objects\\Prop.sca");
        for (int i = 0; i < 16; ++i) object.F(i % 5 == 0 ? 1.0f : 0.0f);
        ServerSendMessage(s, m, object.U(1).F(100));
        ServerSendMessage(s, m, sGameMessage(MSG_SV_CHANGE_MAP).Text("Demo"));
      },
  };
  for (const P& p : packers) Pack(p);
  // Everything at once, as a late comer gets it.
  SendFullGameState(1);
  fuzz::PackRecords([&](const cNetBuffer& b) { seeds.Keep(SEED_MACHINE, b); });
  ServerBroadcastMode = 1;
}

int AbortOnBox(HWND, const std::string& text, const std::string&, UINT) {
  std::fprintf(stderr, "message box: %s\n", text.c_str());
  std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  logOpen();
  cFileManager::Init(true);
  platform::SetMessageBoxHook(AbortOnBox);
  fuzz::BuildMatch();
  for (int i = 1; i < *argc; ++i)
    if ((*argv)[i][0] != '-') {
      WriteSeeds((*argv)[i]);
      break;
    }
  Hub = new cServer;
  Hub->Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t machine = data[0];
  cBase::ReleaseRecords();
  cBase::AttachHud(machine & WITH_HUD ? &Hud : nullptr);
  fuzz::BuildMatch();
  ResetClientReader();
  ResetServerDrops();
  IsServer = machine & LISTEN_SERVER ? 1 : 0;
  IsDedicatedServer = IsServer && (machine & DEDICATED) ? 1 : 0;
  LocalPlayerSlot = machine & SPECTATOR ? -1 : IsServer ? 0 : 1;
  cBase::LocalSoldier = LocalPlayerSlot >= 0 ? cBase::PlayerSlots[LocalPlayerSlot].soldier : nullptr;
  cBase::CurrentGameMode = machine & DEATHMATCH ? GAME_MODE_TDM : GAME_MODE_DOMINATION;
  cBase::GameOverFlag = machine & GAME_OVER ? 1 : 0;
  cBase::SceneStateLoaded = machine & SCENE_LOADED ? 1 : 0;

  static sNetMessage box;
  box.target = NET_TARGET_SERVER;
  box.inUse = 1;
  box.buffer.Clean();
  const size_t bytes = size - 1 < size_t(cNetBuffer::AREA_BYTES) ? size - 1 : size_t(cNetBuffer::AREA_BYTES);
  box.buffer.WriteBlock(data + 1, int(bytes));
  box.buffer.BeginRead();
  sNetDatas datas;
  datas.count = 1;
  datas.first = &box;
  Hub->DispatchPackets(&datas);
  if (box.inUse) std::abort();  // a box handled or passed over leaves cleared
  return 0;
}
