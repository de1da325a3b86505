// Feeds arbitrary batches of received boxes to the network hub on a small listen-server game: slot 0 the host,
// slots 1 and 2 remote humans, slot 3 a bot, each with a soldier, and two vehicles and an HK registered. Each box
// of the input is a sender byte, a length byte and that many bytes of the box from its channel bits on. Packed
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
  cNetwork_Human soldier;
  soldier.SetID(11);
  soldier.SetEnable(true);
  soldier.state.damage = 10;
  soldier.AddMask(cNetwork_Human::ALL);
  cNetwork_Car car;
  car.SetID(20);
  car.SetEnable(true);
  car.state.xAxis = {1, 0, 0};
  car.AddMask(0x1FFF);
  cNetwork_Hk hk;
  hk.SetID(30);
  hk.SetEnable(true);
  hk.AddMask(cNetwork_Hk::DESTINATION | cNetwork_Hk::DYING);
  cNetRecord* records[] = {&soldier, &car, &hk};
  int index = 0;
  for (cNetRecord* r : records) {
    cNetBuffer b;
    r->Pack(&b);
    Keep(folder, index++, 1, b);
    Keep(folder, index++, 0, b);
  }
  cNetBuffer run;
  run.WriteUnsignedINT(NET_CHANNEL_GAME, MSG_CHANNEL_BITS);
  run.WriteUnsignedINT(MSG_CL_SUICIDE, MSG_ID_BITS);
  run.WriteUnsignedINT(11, 16);
  run.WriteUnsignedINT(MSG_END, MSG_ID_BITS);
  Keep(folder, index++, 1, run);
  Keep(folder, index++, MAX_PLAYERS + 1, run);
}

void Player(int slot, bool bot, int objectNumber) {
  sPlayerSlot& p = cBase::PlayerSlots[slot];
  std::snprintf(p.name, sizeof(p.name), "P%d", slot);
  p.id = slot;
  p.bot = bot;
  p.team = TEAM_RED;
  sSoldierRecord* s = cBase::FreeSoldiers;
  cBase::FreeSoldiers = s->next;
  *s = sSoldierRecord{};
  s->next = cBase::Teams[TEAM_RED].soldiers;
  cBase::Teams[TEAM_RED].soldiers = s;
  s->id = 100 + slot;
  s->team = TEAM_RED;
  s->state = RECORD_BUILT;
  s->objectNumber = objectNumber;
  s->playerSlot = &p;
  p.soldier = s;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  logOpen();
  for (int i = 1; i < *argc; ++i)
    if ((*argv)[i][0] != '-') {
      WriteSeeds((*argv)[i]);
      break;
    }
  IsServer = 1;
  LocalPlayerSlot = 0;
  cBase::CurrentGameMode = GAME_MODE_DOMINATION;
  cBase::ResetRecords();
  for (int slot = 0; slot < 4; ++slot) Player(slot, slot == 3, 10 + slot);
  cBase::AddBase(1, "RedBase", 0, TEAM_RED, 0, 0, 0, 10);
  cBase::AddVehicle(20, "RedBase", "Car", cVector(5, 0, 5), cVector(0, 0, 1), 0xFF, TEAM_RED, 20, 100, 0, 0, 1000, "",
                    1);
  cBase::AddHk(30, 0, 10, 0, 0, 0, 1, 30);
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
