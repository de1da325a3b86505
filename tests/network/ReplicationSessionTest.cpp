// Replication records on real channels: the managers register with a started server, and an owner client's
// car record relayed by the server through a second client's manager converges on that client over a lossy,
// reordering link.
#include <cstring>

#include "kernel/Events.h"
#include "kernel/GameEngine.h"
#include "kernel/Variables.h"
#include "network/Network_Car.h"
#include "network/NetRecord.h"
#include "network/Network_Human.h"
#include "platform/win/Clock.h"
#include "tests/network/SessionHarness.h"

namespace {
using test::cSessionTest;
using test::sMachine;

class ReplicationSession : public cSessionTest {
 protected:
  void Publish(sMachine& host) {
    published = {true, false, &host.comm};
    cVariables::SetPtr("Network.Send", &published);
  }
  void TearDown() override {
    cVariables::SetPtr("Network.Send", nullptr);
    cSessionTest::TearDown();
  }
  static int Registered(const sNetChannel* channel) {
    int n = 0;
    for (const cNetInteligentObject* o = channel ? channel->objects : nullptr; o; o = o->GetNext()) ++n;
    return n;
  }
  cNetworkSend published{};
};

TEST_F(ReplicationSession, ManagersRegisterWithAStartedServer) {
  sMachine& host = Host();
  sMachine& remote = Joiner("127.0.1.2");
  ASSERT_TRUE(Join(remote, "127.0.1.1:60005"));
  const sNetChannel* channel = host.server().Slot(0)->channel;
  {
    cNetwork_Car_Manager cars;
    cars.SetID(0);
    cars.Init();  // no published record: nothing registered
    EXPECT_EQ(Registered(channel), 0);
    Publish(host);
    cars.Init();
    EXPECT_EQ(Registered(channel), 16);
    cNetwork_Human_Manager soldiers;
    soldiers.SetID(0);
    soldiers.Reset();
    soldiers.SetID(0);
    soldiers.Init();
    EXPECT_EQ(Registered(channel), 16 + 64);
    EXPECT_TRUE(soldiers.Slot(5).GetInited());

    // A bound soldier slot with a packet in flight: Clear takes it off (dropping the packet's node) and
    // registers it again.
    soldiers.Add(42);
    soldiers.SetEnable(true);
    cNetwork_Human h;
    h.SetID(42);
    h.AddMask(cNetwork_Human::YAW);
    soldiers.Recive(&h);
    link.copies = [](const test::cSimLink::sDatagram&) { return 0; };  // never acknowledged
    Run(100);
    cNetwork_Human& slot = soldiers.Slot(0);
    EXPECT_EQ(slot.PendingNodes(), 1);
    soldiers.Clear(42);
    EXPECT_EQ(slot.PendingNodes(), 0);
    EXPECT_EQ(slot.GetID(), -1);
    EXPECT_TRUE(slot.GetEnable());
    EXPECT_EQ(Registered(channel), 16 + 64);
    link.copies = nullptr;
    soldiers.Done();
    EXPECT_FALSE(soldiers.Slot(5).GetInited());
    cars.Done();
    EXPECT_EQ(Registered(channel), 0);
  }
}

// Records packed on a server reach only its remote clients: its own client's come back to it. A client's always
// reach its server, and without a session nothing is held back.
TEST_F(ReplicationSession, PackedRecordsAreHeardOnlyWhereARemoteClientReceivesThem) {
  EXPECT_TRUE(PackedRecordsHeard()) << "no session";
  sMachine& host = Host();
  ASSERT_TRUE(Join(host, "localhost"));
  Publish(host);
  EXPECT_FALSE(PackedRecordsHeard()) << "the server's own client only";
  sMachine& remote = Joiner("127.0.1.2");
  ASSERT_TRUE(Join(remote, "127.0.1.1:60005"));
  EXPECT_TRUE(PackedRecordsHeard()) << "a remote client joined";
  remote.client().Logout(0);
  Run(200);
  EXPECT_FALSE(PackedRecordsHeard()) << "the remote client left";
  published = {false, true, &remote.comm};
  EXPECT_TRUE(PackedRecordsHeard()) << "a client";
}

// The hub's relay: a client's record is read into a scratch record and handed to the other client's manager.
cNetwork_Car_Manager* RelayTo = nullptr;
cNetwork_Car* Applied = nullptr;
s32 OwnerSlot = 0;

void Hub(u32 id, void* data) {
  if (id != EV_NET_DATA || !data) return;
  sNetDatas* datas = static_cast<sNetDatas*>(data);
  for (u32 i = 0; i < datas->count; ++i) {
    sNetMessage& m = datas->first[i];
    if (!m.inUse) continue;
    m.buffer.BeginRead();
    const u32 channel = m.buffer.ReadUnsignedINT(2);
    const int object = int(m.buffer.ReadUnsignedINT(8));
    if (channel == NET_CHANNEL_CAR && m.target == OwnerSlot) {
      cNetwork_Car scratch;
      scratch.SetID(object);
      if (scratch.UnPack(&m.buffer)) RelayTo->Recive(&scratch);
    } else if (channel == NET_CHANNEL_CAR && m.target == NET_TARGET_SERVER) {
      Applied->SetID(object);
      Applied->UnPack(&m.buffer);
      Applied->ClearMask(0xFFFFFFFF);
    }
    m.inUse = 0;
  }
  delete datas;
}

TEST_F(ReplicationSession, RelayedCarConvergesOverALossyLink) {
  sMachine& host = Host();
  sMachine& owner = Joiner("127.0.1.2");
  sMachine& viewer = Joiner("127.0.1.3");
  ASSERT_TRUE(Join(owner, "127.0.1.1:60005"));
  ASSERT_TRUE(Join(viewer, "127.0.1.1:60005"));
  Publish(host);
  cNetwork_Car_Manager toViewer;
  toViewer.Reset();
  toViewer.SetID(1);
  toViewer.Init();
  toViewer.SetEnable(true);
  cNetwork_Car car, applied;
  car.SetID(7);
  car.SetEnable(true);
  owner.client().AddInteligentObject(&car);
  RelayTo = &toViewer;
  Applied = &applied;
  OwnerSlot = 0;
  SetNetPostEventHook(Hub);

  link.lossPercent = 20;
  link.duplicatePercent = 5;
  link.jitter = 60;
  for (int step = 0; step < 300; ++step) {
    cGameEngine::SimulatedTime += 20;
    // The owner's body writes what changed and reads it into its record.
    cNetBuffer change;
    const bool steer = step % 7 == 0;
    change.WriteUnsignedINT(0x1 | 0x2 | (steer ? 0x80 : 0) | (step == 150 ? 0x100 : 0), 9);
    change.WriteVector(float(step) * 0.1f, 2.0f, -float(step) * 0.05f);
    change.WriteVector(5.0f, 0.0f, -2.5f);
    WriteRawVector(&change, cVector(1.0f, 0.0f, float(step) * 0.001f));
    if (steer) change.WriteSmallFloat(float(step % 3) - 1.0f);
    if (step == 150) {
      change.WriteSmallFloat(42.0f);
      change.WriteDword(3);
    }
    ASSERT_TRUE(car.UnPack(&change));
    Run(20);
  }
  link.lossPercent = link.duplicatePercent = 0;
  link.jitter = 0;
  Run(3000);
  EXPECT_EQ(applied.GetID(), 7);
  EXPECT_EQ(applied.state.position, car.state.position);
  EXPECT_EQ(applied.state.velocity, car.state.velocity);
  EXPECT_EQ(applied.state.xAxis, car.state.xAxis);
  EXPECT_EQ(applied.state.steering, car.state.steering);
  EXPECT_EQ(applied.state.damage, 42.0f);
  EXPECT_EQ(applied.state.lastAttacker, 3);
  owner.client().RemoveInteligentObject(&car);
  toViewer.Done();
}
}  // namespace
