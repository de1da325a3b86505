// The network hub between whole sessions over the simulated loopback network: a dedicated server and two remote
// clients. The owner's soldier record reaches the hub, is relayed through the viewer's manager and, after a lossy
// stretch, arrives at the viewer equal to the owner's; the viewer's forged records for the same soldier are dropped.
#include "game/Base.h"
#include "game/GameGlobals.h"
#include "game/Server.h"
#include "game/ServerDrops.h"
#include "kernel/Events.h"
#include "kernel/Variables.h"
#include "tests/network/SessionHarness.h"

namespace {
using test::cSessionTest;
using test::sMachine;

constexpr int OWNER_SOLDIER = 7;
cServer* Hub = nullptr;
cNetwork_Human* Seen = nullptr;  // the viewer's copy of what arrives from the server
int Arrived = 0;

void Game(u32 id, void* data) {
  if (id != EV_NET_DATA || !data) return;
  sNetDatas* datas = static_cast<sNetDatas*>(data);
  for (u32 i = 0; i < datas->count; ++i) {
    sNetMessage& m = datas->first[i];
    if (!m.inUse || m.target != NET_TARGET_SERVER) continue;
    // A client's side: only soldier records are expected; read them as the viewer's soldier body would.
    m.buffer.BeginRead();
    if (m.buffer.ReadUnsignedINT(2) == NET_CHANNEL_HUMAN) {
      Seen->SetID(int(m.buffer.ReadUnsignedINT(8)));
      if (Seen->UnPack(&m.buffer)) ++Arrived;
    }
    m.inUse = 0;
  }
  // The server's side: everything the clients sent goes through the hub.
  Hub->DispatchPackets(datas);
  delete datas;
}

class HubSession : public cSessionTest {
 protected:
  void SetUp() override {
    cSessionTest::SetUp();
    cBase::ResetRecords();
    ResetServerDrops();
    IsServer = 1;
    IsDedicatedServer = 1;
    LocalPlayerSlot = -1;
  }
  void TearDown() override {
    SetNetPostEventHook(nullptr);
    if (Hub) Hub->Done();
    delete Hub;
    Hub = nullptr;
    cVariables::SetPtr("Network.Send", nullptr);
    cBase::ReleaseRecords();
    IsServer = IsDedicatedServer = 0;
    ResetServerDrops();
    cSessionTest::TearDown();
  }
  void Player(int slot, const char* name, int objectNumber) {
    sPlayerSlot& p = cBase::PlayerSlots[slot];
    std::snprintf(p.name, sizeof(p.name), "%s", name);
    p.id = slot;
    p.team = TEAM_RED;
    if (objectNumber < 0) return;
    sSoldierRecord* s = cBase::FreeSoldiers;
    cBase::FreeSoldiers = s->next;
    *s = sSoldierRecord{};
    s->next = cBase::Teams[TEAM_RED].soldiers;
    cBase::Teams[TEAM_RED].soldiers = s;
    s->id = 100 + slot;
    s->state = RECORD_BUILT;
    s->objectNumber = objectNumber;
    s->playerSlot = &p;
    p.soldier = s;
  }
  cNetworkSend published{};
};

TEST_F(HubSession, ARelayedSoldierRecordConvergesAndForgedOnesAreDropped) {
  sMachine& host = Host();
  sMachine& owner = Joiner("127.0.1.2");
  sMachine& viewer = Joiner("127.0.1.3");
  ASSERT_TRUE(Join(owner, "127.0.1.1:60005"));
  ASSERT_TRUE(Join(viewer, "127.0.1.1:60005"));
  published = {true, false, &host.comm};
  cVariables::SetPtr("Network.Send", &published);
  Player(0, "Owner", OWNER_SOLDIER);
  Player(1, "Viewer", -1);
  Hub = new cServer;
  Hub->Init();
  for (int slot : {0, 1}) {
    Hub->AddClient(slot);
    Hub->AddClient(slot);  // registers nothing twice: the channel would send each object twice otherwise
    Hub->EnableClient(slot);
  }
  // The three scoreboard objects and the 16 + 64 + 2 record slots, once.
  int registered = 0;
  for (const cNetInteligentObject* o = host.server().Slot(0)->channel->objects; o; o = o->GetNext()) ++registered;
  EXPECT_EQ(registered, 3 + 16 + 64 + 2);
  Hub->AddSoldierToManagers(OWNER_SOLDIER);
  cNetwork_Human seen;
  Seen = &seen;
  Arrived = 0;
  SetNetPostEventHook(Game);

  cNetwork_Human mine, forged;
  mine.SetID(OWNER_SOLDIER);
  mine.SetEnable(true);
  owner.client().AddInteligentObject(&mine);
  forged.SetID(OWNER_SOLDIER);
  forged.SetEnable(true);
  viewer.client().AddInteligentObject(&forged);

  link.lossPercent = 20;
  link.duplicatePercent = 5;
  link.jitter = 60;
  for (int step = 0; step < 200; ++step) {
    cGameEngine::SimulatedTime += 20;
    mine.state.position = cVector(float(step) * 0.25f, 1.0f, -float(step) * 0.5f);
    mine.state.yaw = float(step) * 0.01f;
    mine.AddMask(cNetwork_Human::POSITION | cNetwork_Human::YAW);
    if (step == 100) {
      mine.state.damage = 30.0f;
      mine.state.lastAttacker = 2;
      mine.AddMask(cNetwork_Human::DAMAGE);
    }
    // Now and then only: a stream of forged records would get its sender kicked, and the viewer must stay.
    if (step % 10 == 0) {
      forged.state.position = cVector(99, 99, 99);
      forged.state.damage = 1000.0f;
      forged.AddMask(cNetwork_Human::POSITION | cNetwork_Human::DAMAGE);
    }
    Run(20);
  }
  link.lossPercent = link.duplicatePercent = 0;
  link.jitter = 0;
  Run(3000);
  EXPECT_GT(Arrived, 10);
  EXPECT_EQ(seen.GetID(), OWNER_SOLDIER);
  EXPECT_EQ(seen.state.position, mine.state.position);
  EXPECT_EQ(seen.state.velocity, mine.state.velocity);
  EXPECT_EQ(seen.state.yaw, mine.state.yaw);
  EXPECT_EQ(seen.state.damage, 30.0f);
  EXPECT_EQ(seen.state.lastAttacker, 2);
  EXPECT_GT(ServerDropCount(1, DROP_OWNER), 0);
  EXPECT_EQ(ServerDropCount(0, DROP_OWNER) + ServerDropCount(0, DROP_RECORD), 0);
  owner.client().RemoveInteligentObject(&mine);
  viewer.client().RemoveInteligentObject(&forged);
}
}  // namespace
