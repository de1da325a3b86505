// Feeds arbitrary batches of received boxes to the network hub on the fuzz targets' small listen-server match. Each
// box of the input is a sender byte, a length byte and that many bytes of the box from its channel bits on. Packed
// records and runs of every channel are written into the corpus folder as seeds when it lacks them.
#include <cstdint>
#include <cstdio>
#include <string>

#include "game/Base.h"
#include "game/GameGlobals.h"
#include "game/GameMessages.h"
#include "game/Server.h"
#include "game/ServerDrops.h"
#include "kernel/Log.h"
#include "network/NetBuffer.h"
#include "network/NetMessage.h"
#include "tests/game/fuzz/FuzzMatch.h"

namespace {
constexpr int MAX_BOXES = 16;
cServer* Hub = nullptr;

int Sender(uint8_t b) {
  static const int EXTRA[] = {NET_TARGET_DEDICATED_OWN, NET_TARGET_SERVER, -7, 47, 32, 63};
  const int n = b % (MAX_PLAYERS + 6);
  return n < MAX_PLAYERS ? n : EXTRA[n - MAX_PLAYERS];
}

void Keep(const char* folder, int index, uint8_t sender, const cNetBuffer& b) {
  const std::string name = std::string(folder) + "/hub" + std::to_string(index);
  if (FILE* f = std::fopen(name.c_str(), "wb")) {
    const int bytes = b.GetSize() < 255 ? b.GetSize() : 255;
    std::fputc(sender, f);
    std::fputc(bytes, f);
    std::fwrite(b.GetBuffer(), 1, size_t(bytes), f);
    std::fclose(f);
  }
}

void WriteSeeds(const char* folder) {
  int index = 0;
  fuzz::PackRecords([&](const cNetBuffer& b) {
    Keep(folder, index++, 1, b);
    Keep(folder, index++, 0, b);
  });
  cNetBuffer run;
  run.WriteUnsignedINT(NET_CHANNEL_GAME, MSG_CHANNEL_BITS);
  run.WriteUnsignedINT(MSG_CL_SUICIDE, MSG_ID_BITS);
  run.WriteUnsignedINT(11, 16);
  run.WriteUnsignedINT(MSG_END, MSG_ID_BITS);
  Keep(folder, index++, 1, run);
  Keep(folder, index++, MAX_PLAYERS + 1, run);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  logOpen();
  for (int i = 1; i < *argc; ++i)
    if ((*argv)[i][0] != '-') {
      WriteSeeds((*argv)[i]);
      break;
    }
  cBase::CurrentGameMode = GAME_MODE_DOMINATION;
  fuzz::BuildMatch();
  Hub = new cServer;
  Hub->Init();
  for (int slot = 0; slot < 3; ++slot) {
    Hub->AddClient(slot);
    Hub->EnableClient(slot);
  }
  for (int n = 10; n < 14; ++n) Hub->AddSoldierToManagers(n);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static sNetMessage boxes[MAX_BOXES];
  u32 count = 0;
  size_t at = 0;
  while (count < MAX_BOXES && at + 2 <= size) {
    sNetMessage& box = boxes[count++];
    box.target = Sender(data[at]);
    const size_t bytes = data[at + 1] < size - at - 2 ? data[at + 1] : size - at - 2;
    box.buffer.Clean();
    box.buffer.WriteBlock(data + at + 2, int(bytes));
    box.buffer.BeginRead();
    box.inUse = 1;
    at += 2 + bytes;
  }
  sNetDatas datas;
  datas.count = count;
  datas.first = boxes;
  Hub->DispatchPackets(&datas);
  for (u32 i = 0; i < count; ++i)
    if (boxes[i].inUse) std::abort();  // every box handled or passed over leaves cleared
  ResetServerDrops();
  return 0;
}
