// Floods from the server through the real task engine: the runs reach the client's reader as the session layers hand
// them to the game task (one EV_NET_DATA, every box of it handled in one engine step), and the events the handlers
// post land in mailboxes of the sizes the sound-effects and scene tasks have. An overflowing mailbox ends the program
// with "Mailbox: too much event!" through the message box, which the fixture's box recorder would show.
#include <functional>
#include <vector>

#include "game/ClientHandlers.h"
#include "game/GameTask.h"
#include "game/Server.h"
#include "game/ServerMessages.h"
#include "kernel/Events.h"
#include "kernel/TaskRegistry.h"
#include "kernel/Timer.h"
#include "tests/game/ClientReaderFixture.h"

namespace test {
namespace {

constexpr int TASK_MAILBOX = 500;  // the sound-effects and scene tasks' mailboxes (kernel/GameTasks.cpp)

std::vector<u32> Heard;  // what the stand-in tasks were handed, in order
void Hear(sEvent* e) {
  if (e->id != EV_SYS_INIT) Heard.push_back(e->id);
}

class ClientReaderHostile : public cClientReaderTest {
 protected:
  void SetUp() override {
    // The game task resets the records when it starts, so it starts before the match is set up.
    logOpen();
    platform::UseManualClock(START);
    cTimer::Restart();
    cGameEngine::Init();
    cGameEngine::InitTime();
    InstallPlugin(nullptr);
    const sGameTaskType& type = GameTaskType(GAME_TASK_GAME);
    task = type.Create();
    cGameEngine::GenerateNewMailbox(type.handler, TASK_MAILBOX);
    Listener({EV_SFX_ADD_AMMO, EV_SFX_ADD_HEALTH});
    Listener({EV_MENU_SCENE_STATE, EV_MENU_RETURN, EV_SFX_MUSIC});
    Heard.clear();
    cClientReaderTest::SetUp();
    // The game task's start made the hub unless an earlier one is still there.
    if (!ServerHub) {
      ServerHub = new cServer;
      ServerHub->Init();
    }
  }
  void TearDown() override {
    cGameEngine::AddSystemEvent(EV_SYS_DONE, nullptr);  // the game task's end frees the hub
    cGameEngine::TickUntilDelivered(EV_SYS_DONE);
    GameTaskType(GAME_TASK_GAME).Free(task);
    cGameEngine::Done();
    cClientReaderTest::TearDown();
  }
  static void Listener(std::initializer_list<u32> ids) {
    cGameEngine::GenerateNewMailbox(Hear, TASK_MAILBOX);
    for (const u32 id : ids) cGameEngine::SubscribeToEvent(id);
  }
  static int HeardOf(u32 id) {
    int n = 0;
    for (const u32 h : Heard) n += h == id;
    return n;
  }

  // The runs the server's packers send for `pack`, as the boxes of one received batch.
  std::vector<cNetBuffer> Packed(const std::function<void(cNetworkSend*, sNetMessage*)>& pack) {
    ServerBroadcastMode = 0;  // one copy of each run
    sent.runs.clear();
    pack(&network, &ServerBroadcastMessage);
    FlushServerMessage(&network, &ServerBroadcastMessage);
    ServerBroadcastMode = 1;
    std::vector<cNetBuffer> runs;
    for (const sSentRun& r : sent.runs) runs.push_back(FromBits(r.bits));
    sent.runs.clear();
    return runs;
  }
  // Hands the boxes to the game task as the session layers do and runs one engine step.
  void Deliver(const std::vector<cNetBuffer>& runs) {
    batch.assign(runs.size(), sNetMessage{});
    for (size_t i = 0; i < runs.size(); ++i) {
      batch[i].target = NET_TARGET_SERVER;
      batch[i].inUse = 1;
      batch[i].buffer = runs[i];
      batch[i].buffer.BeginRead();
    }
    sNetDatas* datas = new sNetDatas;
    datas->count = u32(batch.size());
    datas->first = batch.data();
    cGameEngine::AddEvent(EV_NET_DATA, datas);
    platform::AdvanceManualClock(1);
    cGameEngine::Tick();
  }
  static int AllDrops() {
    int n = 0;
    for (int r = 0; r < SERVER_DROP_REASONS; ++r) n += Dropped(eServerDrop(r));
    return n;
  }

  void* task = nullptr;
  std::vector<sNetMessage> batch;
};

// Every refill is applied, the sounds stop at the cap of the step, and the next step has its own cap.
TEST_F(ClientReaderHostile, SixHundredAmmoRefillsInOneStep) {
  sSoldierRecord* s = cBase::FindSoldierById(12);
  Armed(s)->Arm(0, 0, 0);
  cWeapon* w = Armed(s)->Primary(0);
  w->maximum = 100000;  // no magazine: each refill of 1/100000 adds one bullet
  const std::vector<cNetBuffer> runs = Packed([](cNetworkSend* send, sNetMessage* message) {
    for (int i = 0; i < 600; ++i) ServerSendAmmoRefill(send, message, 12, 0.00001f);
  });
  ASSERT_GT(runs.size(), 1u) << "a box holds fewer than 600 refills";
  Deliver(runs);
  EXPECT_EQ(w->bullets, 600);
  EXPECT_EQ(HeardOf(EV_SFX_ADD_AMMO), CLIENT_SOUNDS_PER_STEP);
  Deliver(Packed([](cNetworkSend* send, sNetMessage* message) {
    for (int i = 0; i < 10; ++i) ServerSendAmmoRefill(send, message, 12, 0.00001f);
  }));
  EXPECT_EQ(w->bullets, 610);
  EXPECT_EQ(HeardOf(EV_SFX_ADD_AMMO), CLIENT_SOUNDS_PER_STEP + 10);
  EXPECT_EQ(AllDrops(), 0);
}

// However often the server repeats that its scene state is done, the scene task hears it once.
TEST_F(ClientReaderHostile, SixHundredSceneStatesDoneInOneRun) {
  cBase::SceneStateLoaded = 0;
  std::vector<sGameMessage> done(600, sGameMessage(MSG_SV_SCENE_STATE_DONE));
  cNetBuffer run = ClientRun(done);
  run.BeginRead();
  Deliver({run});
  EXPECT_EQ(cBase::SceneStateLoaded, 1);
  EXPECT_EQ(HeardOf(EV_MENU_SCENE_STATE), 1);
  EXPECT_TRUE(Logged("---\tInit scene state"));
  Deliver({run});
  EXPECT_EQ(HeardOf(EV_MENU_SCENE_STATE), 1);
  EXPECT_EQ(AllDrops(), 0);
}

}  // namespace
}  // namespace test
