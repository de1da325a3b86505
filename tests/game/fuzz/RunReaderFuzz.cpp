// Feeds arbitrary runs to the game channel's run reader, in both directions, with the message layouts and no
// handlers. The first byte picks the direction and the sender; the rest is the received box from its channel bits
// on. The golden runs of the packers are written into the corpus folder as seeds when it lacks them.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/Base.h"
#include "game/ClientMessages.h"
#include "game/GameGlobals.h"
#include "game/GameMessageSender.h"
#include "game/GameMessages.h"
#include "game/ServerMessages.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"
#include "network/NetBuffer.h"
#include "tests/game/fuzz/SeedSender.h"

namespace {
void WriteSeeds(const char* folder) {
  cSeedSender seeds(folder, 0, 1);
  cNetworkSend send{true, true, nullptr};
  cVariables::SetPtr("Network.Send", &send);
  LocalPlayerSlot = 5;
  SendSceneReady();
  SendChatToAll(1, "0123456789");
  SendTeamCommand(1, 2, 3);
  SendChatToTeam(2, 1, std::string(300, 'x').c_str());
  FlushClientMessages(&send, &ClientMessageBuffer);
  std::strcpy(cBase::PlayerSlots[0].name, "P0");
  ServerSendChangeMap(&send, &ServerTargetedMessage, "Demo");
  cBase::PlayerSlots[0] = sPlayerSlot{};
  ServerBroadcastMode = 0;
  ServerSendTeamScore(&send, &ServerBroadcastMessage, 1, -5);
  ServerSendAmmoRefill(&send, &ServerBroadcastMessage, 7, 0.25f);
  ServerSendKill(&send, &ServerBroadcastMessage, 20, 0xFFFE);
  sWeaponIdPair weapons[WEAPON_PAIRS] = {{0, 44}, {1, 45}};
  ServerSendCreateSoldier(&send, &ServerBroadcastMessage, 20, 3, 1, 30, 12, 5, 1, weapons, "Ann");
  FlushServerMessage(&send, &ServerBroadcastMessage);
  ServerBroadcastMode = 1;
  cVariables::SetPtr("Network.Send", nullptr);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  logOpen();
  for (int i = 1; i < *argc; ++i)
    if ((*argv)[i][0] != '-') {
      WriteSeeds((*argv)[i]);
      break;
    }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const eGameDirection direction = (data[0] & 1) ? GAME_TO_CLIENT : GAME_TO_SERVER;
  const int sender = direction == GAME_TO_CLIENT ? -1 : (data[0] >> 1) % 33 == 32 ? 0xFFFF : (data[0] >> 1) % 33;
  cNetBuffer b;
  b.SetMaxSizeBits(cNetBuffer::AREA_BITS);
  const size_t bytes = size - 1 < size_t(cNetBuffer::AREA_BYTES) ? size - 1 : size_t(cNetBuffer::AREA_BYTES);
  b.WriteBlock(data + 1, int(bytes));
  b.BeginRead();
  b.ReadUnsignedINT(MSG_CHANNEL_BITS);
  ReadMessageRun(b, direction, sender);
  return 0;
}
