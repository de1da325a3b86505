// Feeds arbitrary client runs to the server's reader over a small match (the host's slot, two remote humans, a bot,
// their soldiers, bases with respawn points, a cast, a weapon, an HK), then lets the server tick answer the state
// requests. The first byte picks the sender, player slots in and out of use and foreign senders among them; the rest
// is the received box from its channel bits on. The client packers' runs are written into the corpus folder as seeds.
#include <cstdint>
#include <cstdio>
#include <string>

#include "game/Base.h"
#include "game/ClientMessages.h"
#include "game/GameGlobals.h"
#include "game/GameMessageSender.h"
#include "game/GameMessages.h"
#include "game/GameplayFiles.h"
#include "game/ServerMessages.h"
#include "game/ServerReader.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"
#include "network/NetBuffer.h"
#include "tests/game/fuzz/SeedSender.h"

namespace {
constexpr int SENDERS[] = {0, 1, 2, 3, 4, 31, 32, 47, -7, 0xFFFF};
constexpr int SENDER_COUNT = sizeof(SENDERS) / sizeof(SENDERS[0]);

cNetworkSend Send{true, false, nullptr};

// Drops what the server sends, as the session layers empty a sent message.
class cDiscardSender : public cGameMessageSender {
 public:
  void ClientSend(cNetworkSend*, sNetMessage* m) override { m->buffer.Clean(); }
  int ServerSend(cNetworkSend*, sNetMessage* m) override {
    m->buffer.Clean();
    return 0;
  }
  void SendToDedicatedClient(cNetworkSend*, sNetMessage* m) override { m->buffer.Clean(); }
};
cDiscardSender Discard;

sSoldierRecord* NewSoldier(int slot, int id, int team, bool bot) {
  sPlayerSlot& p = cBase::PlayerSlots[slot];
  std::snprintf(p.name, sizeof(p.name), "P%d", slot);
  p.team = team;
  p.bot = bot ? 1 : 0;
  p.receivesBroadcasts = 1;
  sSoldierRecord* s = cBase::FreeSoldiers;
  cBase::FreeSoldiers = s->next;
  *s = sSoldierRecord{};
  s->id = id;
  s->team = team;
  s->state = RECORD_BUILT;
  s->pendingWeapon = -1;
  s->castClass = 5;
  for (sWeaponPair& w : s->weapons) w = {-1, nullptr};
  s->weapons[0] = {0, cBase::FindWeaponById(44)};
  s->cast = cBase::FindCastById(30);
  s->playerSlot = &p;
  s->next = cBase::Teams[team].soldiers;
  cBase::Teams[team].soldiers = s;
  p.soldier = s;
  return s;
}

void BuildMatch() {
  cBase::ReleaseRecords();
  cBase::ResetRecords();
  IsServer = 1;
  LocalPlayerSlot = 0;
  AddWeapon(44, "Rifle");
  AddCast(30, "Hunter", "F\\", "T\\", 0, nullptr, 100, 0, 1);
  cBase::AddBase(1, "RedBase", 0, TEAM_RED, 0, 0, 0, 10);
  cBase::AddBase(2, "GreenBase", 0, TEAM_GREEN, 200, 0, 0, 10);
  cBase::AddRespawnPoint(11, "RedBase", -10, 0, 0, 0, 0, 1, TEAM_RED);
  cBase::AddRespawnPoint(21, "GreenBase", 210, 0, 0, 0, 0, 1, TEAM_GREEN);
  cBase::AddTdmRespawnPoint(31, 0, 0, 50, 0, 0, 1, TEAM_SPECTATOR);
  cBase::AddHk(7, 50, 0, 50, 0, 0, 1, 1);
  NewSoldier(0, 10, TEAM_RED, false);
  NewSoldier(1, 11, TEAM_RED, false);
  NewSoldier(2, 12, TEAM_GREEN, false);
  NewSoldier(3, 13, TEAM_RED, true);
  std::snprintf(cBase::PlayerSlots[4].name, PLAYER_NAME_SIZE, "P4");
  cBase::SceneStateLoaded = 1;
}

void WriteSeeds(const char* folder) {
  cSeedSender seeds(folder, 1, 1);  // sender byte 1: the slot the packers write for
  cNetworkSend client{false, true, nullptr};
  cVariables::SetPtr("Network.Send", &client);
  LocalPlayerSlot = 1;
  sWeaponIdPair weapons[WEAPON_PAIRS] = {{0, 44}, {1, 0}};
  for (int i = 2; i < WEAPON_PAIRS; ++i) weapons[i] = {15, 0};
  cBase::PlayerSlots[1].soldier = nullptr;
  SendRespawnRequest(1, TEAM_RED, 30, 1, weapons);
  FlushClientMessages(&client, &ClientMessageBuffer);
  SendGetGamestate();
  SendSceneReady();
  SendTeamCommand(1, 2, 3);
  SendChatToAll(1, "0123456789");
  SendChatToTeam(1, TEAM_RED, std::string(300, 'x').c_str());
  FlushClientMessages(&client, &ClientMessageBuffer);
  cVariables::SetPtr("Network.Send", nullptr);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  logOpen();
  BuildMatch();
  for (int i = 1; i < *argc; ++i)
    if ((*argv)[i][0] != '-') {
      WriteSeeds((*argv)[i]);
      break;
    }
  BuildMatch();
  SetGameMessageSender(&Discard);
  cVariables::SetPtr("Network.Send", &Send);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // Each input starts from the same reader state; the records stay as they are (the reader creates none itself).
  ResetServerReader();
  cBase::IdCounter = 100;
  cBase::CurrentGameMode = (data[0] & 0x80) ? GAME_MODE_TDM : GAME_MODE_DOMINATION;
  cBase::GameOverFlag = (data[0] & 0x40) ? 1 : 0;
  const int sender = SENDERS[(data[0] & 0x3F) % SENDER_COUNT];
  cNetBuffer b;
  b.SetMaxSizeBits(cNetBuffer::AREA_BITS);
  const size_t bytes = size - 1 < size_t(cNetBuffer::AREA_BYTES) ? size - 1 : size_t(cNetBuffer::AREA_BYTES);
  b.WriteBlock(data + 1, int(bytes));
  b.BeginRead();
  b.ReadUnsignedINT(MSG_CHANNEL_BITS);
  Serverprocess(b, sender);
  SendDueFullGameStates();
  return 0;
}
