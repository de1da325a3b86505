// Feeds arbitrary client runs to the server's reader over the fuzz targets' small match, then lets the server tick
// answer the state requests. The first byte picks the sender, player slots in and out of use and foreign senders
// among them; the rest is the received box from its channel bits on. The client packers' runs are written into the
// corpus folder as seeds.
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
#include "tests/game/fuzz/FuzzMatch.h"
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

void WriteSeeds(const char* folder) {
  cSeedSender seeds(folder, 1, 1);  // sender byte 1: the slot the packers write for
  cNetworkSend client{false, true, nullptr};
  cVariables::SetPtr("Network.Send", &client);
  LocalPlayerSlot = 1;
  sWeaponIdPair weapons[WEAPON_PAIRS] = {{0, 44}, {1, 0}};
  for (int i = 2; i < WEAPON_PAIRS; ++i) weapons[i] = {15, 0};
  cBase::PlayerSlots[1].soldier = nullptr;
  SendRespawnRequest(1, TEAM_RED, 29, 1, weapons);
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
  fuzz::BuildMatch();
  for (int i = 1; i < *argc; ++i)
    if ((*argv)[i][0] != '-') {
      WriteSeeds((*argv)[i]);
      break;
    }
  fuzz::BuildMatch();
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
