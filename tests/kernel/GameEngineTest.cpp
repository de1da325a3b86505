/*
 * Drives the engine with a clock moved by hand, so that each millisecond is one step and the step
 * of a delivery can be checked exactly. Tasks made by NewTask share one handler, which records
 * what arrives in Seen and then runs the test's OnEvent; OnInit sets up subscriptions and timers
 * while the task is being created. The engine, the clock and these records are global, so the
 * fixture resets them around each test. Further tests use a mailbox alone, count network pumps,
 * and check how a long delay is split into ticks.
 */
#include "kernel/GameEngine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "kernel/Log.h"
#include "kernel/ServerRole.h"
#include "kernel/Timer.h"
#include "kernel/Variables.h"
#include "platform/win/Clock.h"
#include "tests/common/TestCommon.h"

namespace {

// A and B fall into one event group and the third into another, which the subscription table tests
// rely on.
constexpr u32 EV_TEST_A = 0x10000101;
constexpr u32 EV_TEST_B = 0x10000102;
constexpr u32 EV_TEST_OTHER_GROUP = 0x00100101;

// Holds copies of the event's fields, because the tests look at them after the handler has
// returned.
struct sSeen {
  u16 task;
  u32 id;
  u32 time;
  void* data;
  int step;  // number of the engine step (1 = first step after the start)
};

// The handler receives nothing but the event, so its records and the test's callbacks are kept in
// globals.
std::vector<sSeen> Seen;
std::function<void(sEvent*)> OnEvent;
std::function<void()> OnInit;
int StepNumber = 0;

// Every test task uses this handler; what it does beyond recording comes from the test.
void Handler(sEvent* event) {
  // The init event is not recorded, and neither are frame events, so the counts in the tests cover
  // just the events they cause themselves.
  if (event->id == EV_SYS_INIT) {
    if (OnInit) OnInit();
    return;
  }
  if (event->id == EV_SYS_FRAME) return;
  // Recorded before the callback runs, so OnEvent already finds the current event counted in Seen.
  Seen.push_back({cGameEngine::ActiveTaskId, event->id, event->time, event->data, StepNumber});
  if (OnEvent) OnEvent(event);
}

std::vector<u32> IdsOf(u16 task) {
  std::vector<u32> ids;
  for (const auto& s : Seen)
    if (s.task == task) ids.push_back(s.id);
  return ids;
}

class GameEngineTest : public testing::Test {
 protected:
  static constexpr u32 START = 100000;
  // The manual clock must be in place before the timer and the engine take their starting time
  // from it; simulated time then begins at START.
  void SetUp() override {
    Seen.clear();
    OnEvent = nullptr;
    OnInit = nullptr;
    StepNumber = 0;
    platform::UseManualClock(START);
    cTimer::Restart();
    cGameEngine::Init();
    cGameEngine::InitTime();
  }
  void TearDown() override {
    cGameEngine::Done();
    cGameEngine::NetworkPump = {};
    // Callbacks may hold references to locals of the finished test, so they are dropped here.
    OnEvent = nullptr;
    OnInit = nullptr;
    platform::UseSystemClock();
  }
  // One tick after the clock moved by one millisecond: exactly one engine step.
  void Step(int count = 1) {
    // The number goes up before the tick, so handlers see 1 during the first step.
    for (int i = 0; i < count; ++i) {
      platform::AdvanceManualClock(1);
      ++StepNumber;
      cGameEngine::Tick();
    }
  }
  // The init event arrives inside GenerateNewMailbox, while the new task is the active one.
  // Subscriptions and timers made in init therefore belong to that task, and OnInit is cleared
  // before another task can run it.
  int NewTask(std::function<void()> init = nullptr, int capacity = 100) {
    OnInit = std::move(init);
    const int id = cGameEngine::GenerateNewMailbox(Handler, capacity);
    OnInit = nullptr;
    return id;
  }
};

TEST_F(GameEngineTest, TasksTakeIndexesInCreationOrderAndGetInitAtOnce) {
  int inits = 0;
  EXPECT_EQ(NewTask([&] { ++inits; }), 0);
  EXPECT_EQ(NewTask([&] { ++inits; }), 1);
  EXPECT_EQ(inits, 2);
  EXPECT_EQ(cGameEngine::MailboxNum, 2);
  EXPECT_EQ(cGameEngine::Mailbox[1].Capacity, 100);
}

// Started with 9 at time t0, the timer fires in step 10 at t0 + 10; with 0 it fires in the very
// next step. Four more steps show that it fires once. Each round makes another task, and InitTimer
// hands timer 3 over to it, so the earlier tasks get nothing.
TEST_F(GameEngineTest, TimerStartedWithNFiresAtStepNPlusOne) {
  for (u32 n : {0u, 1u, 9u, 50u}) {
    SCOPED_TRACE(n);
    Seen.clear();
    StepNumber = 0;
    const int task = NewTask([] { cGameEngine::InitTimer(3, EV_TEST_A); });
    const u32 t0 = cGameEngine::GetSimulatedTime();
    cGameEngine::StartTimer(3, n);
    EXPECT_TRUE(cGameEngine::RunningTimer(3));
    Step(int(n) + 5);
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0].task, task);
    EXPECT_EQ(Seen[0].step, int(n) + 1);
    EXPECT_EQ(Seen[0].time, t0 + n + 1);
    EXPECT_FALSE(cGameEngine::RunningTimer(3));
  }
}

TEST_F(GameEngineTest, PeriodicTimerRestartedWithNineFiresEveryTenSteps) {
  NewTask([] { cGameEngine::InitTimer(1, EV_OBJ_PHYSICS_TICK); });
  cGameEngine::StartTimer(1, 9);
  // Restarted in step 10, the timer counts ten steps again and fires in step 20.
  OnEvent = [](sEvent*) { cGameEngine::StartTimer(1, 9); };
  Step(50);
  ASSERT_EQ(Seen.size(), 5u);
  for (size_t i = 0; i < Seen.size(); ++i) EXPECT_EQ(Seen[i].step, int(10 * (i + 1)));
}

TEST_F(GameEngineTest, StoppedTimerIsIdleAndItsQueuedEventIsGone) {
  // Task 0 stops the timer of task 1 after the timer queued its event in this step: task 1 gets nothing.
  NewTask([] { cGameEngine::SubscribeToEvent(EV_TEST_B); });
  NewTask([] { cGameEngine::InitTimer(4, EV_SFX_UPDATE); });
  // Started with 2, the timer is due in step 3, the same step in which task 0 handles EV_TEST_B
  // after the Step(2) below.
  cGameEngine::StartTimer(4, 2);
  OnEvent = [](sEvent* e) {
    if (e->id == EV_TEST_B) cGameEngine::StopTimer(4);
  };
  Step(2);
  cGameEngine::AddEvent(EV_TEST_B, nullptr);
  Step(30);
  EXPECT_EQ(IdsOf(1), std::vector<u32>{});
  EXPECT_FALSE(cGameEngine::RunningTimer(4));

  // A plain stop while counting: no further firing at all; a restart in the same step counts anew.
  cGameEngine::StartTimer(4, 5);
  Step(2);
  cGameEngine::StopTimer(4);
  EXPECT_FALSE(cGameEngine::RunningTimer(4));
  Step(30);
  EXPECT_EQ(IdsOf(1), std::vector<u32>{});
  cGameEngine::StopTimer(4);
  cGameEngine::StartTimer(4, 3);
  // Counting starts anew with the restarted timer, so 3 must fire in step 4.
  StepNumber = 0;
  Step(10);
  ASSERT_EQ(IdsOf(1).size(), 1u);
  EXPECT_EQ(Seen.back().step, 4);
}

// Task 2 has no subscription and still gets EV_SYS_DONE, because AddSystemEvent goes to every
// task. AddEvent looks at the subscriptions even for a system id.
TEST_F(GameEngineTest, SystemEventsReachEveryTaskSubscribedOnesOnlySubscribers) {
  NewTask([] { cGameEngine::SubscribeToEvent(EV_SYS_DEACTIVATED); });
  NewTask([] {
    cGameEngine::SubscribeToEvent(EV_TEST_A);
    cGameEngine::SubscribeToEvent(EV_TEST_A);  // twice: delivered twice
  });
  NewTask();
  cGameEngine::AddSystemEvent(EV_SYS_DONE, nullptr);
  cGameEngine::AddEvent(EV_SYS_DEACTIVATED, nullptr);  // a system id through AddEvent: subscribers only
  cGameEngine::AddEvent(EV_TEST_A, nullptr);
  cGameEngine::AddEvent(EV_TEST_B, nullptr);  // same group, nobody subscribed to this id
  Step();
  EXPECT_EQ(IdsOf(0), (std::vector<u32>{EV_SYS_DONE, EV_SYS_DEACTIVATED}));
  EXPECT_EQ(IdsOf(1), (std::vector<u32>{EV_SYS_DONE, EV_TEST_A, EV_TEST_A}));
  EXPECT_EQ(IdsOf(2), (std::vector<u32>{EV_SYS_DONE}));
}

TEST_F(GameEngineTest, NonSystemIdThroughAddSystemEventIsLoggedAndDropped) {
  test::cTempDir dir;
  logOpen();
  NewTask();
  cGameEngine::AddSystemEvent(EV_TEST_A, nullptr);
  Step();
  EXPECT_TRUE(Seen.empty());
  EXPECT_NE(test::ReadFile("debug.log").find(
                "--- Pelinor: You're try send a non system event (0x10000101) with the SENDSYSTEMEVENT macro!"),
            std::string::npos);
}

// Each group owns one unbroken range of the table. After the three subscriptions the rows are B of
// task 1, A of task 0, and then the other group, whose First has moved from 1 to 2 to make room.
// The references game and obj follow later changes.
TEST_F(GameEngineTest, SubscriptionTableKeepsGroupsTogetherNewestFirst) {
  NewTask([] {
    cGameEngine::SubscribeToEvent(EV_TEST_A);
    cGameEngine::SubscribeToEvent(EV_TEST_OTHER_GROUP);
  });
  NewTask([] { cGameEngine::SubscribeToEvent(EV_TEST_B); });
  const auto& game = cGameEngine::EventHash[EventGroup(EV_TEST_A)];
  const auto& obj = cGameEngine::EventHash[EventGroup(EV_TEST_OTHER_GROUP)];
  ASSERT_EQ(cGameEngine::Event2MailboxNum, 3u);
  EXPECT_EQ(game.First, 0);
  EXPECT_EQ(game.Count, 2);
  EXPECT_EQ(obj.First, 2);
  EXPECT_EQ(cGameEngine::Event2Mailbox[0].Task, 1u);  // the newest subscriber of the group comes first
  EXPECT_EQ(cGameEngine::Event2Mailbox[0].Id, EV_TEST_B);
  EXPECT_EQ(cGameEngine::Event2Mailbox[2].Id, EV_TEST_OTHER_GROUP);
  EXPECT_EQ(cGameEngine::MaxE2MSize, 25);

  // The first task stops itself: its entries go and the other group's range follows.
  OnEvent = [](sEvent* e) {
    if (cGameEngine::ActiveTaskId == 0) cGameEngine::StopTask();
  };
  cGameEngine::AddEvent(EV_TEST_A, nullptr);
  Step();
  // One row of the block of 25 stays in use and 24 are free; B keeps its place at index 0.
  ASSERT_EQ(cGameEngine::Event2MailboxNum, 1u);
  EXPECT_EQ(cGameEngine::Event2MailboxFreeNum, 24u);
  EXPECT_EQ(game.First, 0);
  EXPECT_EQ(game.Count, 1);
  EXPECT_EQ(obj.Count, 0);
  EXPECT_EQ(cGameEngine::Event2Mailbox[0].Task, 1u);
}

// The engine started again after its end keeps none of the earlier subscriptions.
TEST_F(GameEngineTest, AStartAfterTheEndForgetsEverySubscription) {
  NewTask([] {
    cGameEngine::SubscribeToEvent(EV_TEST_A);
    cGameEngine::SubscribeToEvent(EV_TEST_OTHER_GROUP);
  });
  NewTask([] { cGameEngine::SubscribeToEvent(EV_TEST_B); });
  cGameEngine::Done();
  cGameEngine::Init();
  EXPECT_EQ(cGameEngine::EventHash[EventGroup(EV_TEST_A)].Count, 0);
  EXPECT_EQ(cGameEngine::EventHash[EventGroup(EV_TEST_OTHER_GROUP)].Count, 0);
  NewTask([] { cGameEngine::SubscribeToEvent(EV_TEST_OTHER_GROUP); });
  const auto& other = cGameEngine::EventHash[EventGroup(EV_TEST_OTHER_GROUP)];
  EXPECT_EQ(other.First, 0);
  EXPECT_EQ(other.Count, 1);
  // The new task reuses index 0, so a row left from before the restart would deliver EV_TEST_A to
  // it.
  cGameEngine::AddEvent(EV_TEST_A, nullptr);
  cGameEngine::AddEvent(EV_TEST_B, nullptr);
  cGameEngine::AddEvent(EV_TEST_OTHER_GROUP, nullptr);
  Step();
  EXPECT_EQ(IdsOf(0), (std::vector<u32>{EV_TEST_OTHER_GROUP}));
  EXPECT_TRUE(IdsOf(1).empty());
}

// The loop makes six different ids, ten subscriptions each. Sixty rows need three blocks of 25,
// and growing must keep the rows already there, or the counts below would fall short of 10.
TEST_F(GameEngineTest, SubscriptionTableGrowsInBlocksOf25) {
  NewTask([] {
    for (u32 i = 0; i < 60; ++i) cGameEngine::SubscribeToEvent(0x10000200 + i % 3 + (i % 2) * 0x00010000);
  });
  EXPECT_EQ(cGameEngine::Event2MailboxNum, 60u);
  EXPECT_EQ(cGameEngine::MaxE2MSize, 75);
  for (u32 id : {0x10000200u, 0x10010201u}) cGameEngine::AddEvent(id, nullptr);
  Step();
  // 0x10000200 was subscribed at i = 0, 6, 12, ... (i % 3 == 0, even): 10 times; 0x10010201 at odd i with i % 3 == 1.
  size_t a = 0, b = 0;
  for (const auto& s : Seen) (s.id == 0x10000200u ? a : b)++;
  EXPECT_EQ(a, 10u);
  EXPECT_EQ(b, 10u);
}

// Task 0 stops itself on its first event, so the EV_TEST_A that task 1 posts later in that step
// finds no subscriber. Its timer would have been due in step 4 but no longer runs. Task 1 keeps
// index 1 although the task before it is gone.
TEST_F(GameEngineTest, StoppedTaskReceivesNothingAndItsQueueIsFreed) {
  NewTask([] {
    cGameEngine::SubscribeToEvent(EV_TEST_A);
    cGameEngine::InitTimer(5, EV_INPUT_POLL);
  });
  NewTask([] { cGameEngine::SubscribeToEvent(EV_TEST_B); });
  OnEvent = [](sEvent* e) {
    if (e->id == EV_TEST_A) cGameEngine::StopTask();
    if (e->id == EV_TEST_B) cGameEngine::AddEvent(EV_TEST_A, nullptr);  // same step, after the stop
  };
  cGameEngine::StartTimer(5, 3);
  cGameEngine::AddEvent(EV_TEST_A, nullptr);
  cGameEngine::AddEvent(EV_TEST_B, nullptr);
  Step(10);
  cGameEngine::AddSystemEvent(EV_SYS_DONE, nullptr);
  Step();
  EXPECT_EQ(IdsOf(0), std::vector<u32>{EV_TEST_A});
  EXPECT_EQ(IdsOf(1), (std::vector<u32>{EV_TEST_B, EV_SYS_DONE}));
  EXPECT_EQ(cGameEngine::Mailbox[0].Ring, nullptr);
  EXPECT_FALSE(cGameEngine::RunningTimer(5));
}

// Tasks run in index order within a step. When task 1 posts, task 2 is still to come and gets the
// event at once, while task 0 has had its turn and waits for step 2.
TEST_F(GameEngineTest, EventsToHigherTasksRunInTheSameStepToLowerOnesInTheNext) {
  NewTask([] { cGameEngine::SubscribeToEvent(EV_TEST_A); });
  NewTask([] { cGameEngine::SubscribeToEvent(EV_TEST_B); });
  NewTask([] { cGameEngine::SubscribeToEvent(EV_TEST_A); });
  OnEvent = [](sEvent* e) {
    if (e->id == EV_TEST_B) cGameEngine::AddEvent(EV_TEST_A, nullptr);
  };
  cGameEngine::AddEvent(EV_TEST_B, nullptr);
  Step(2);
  ASSERT_EQ(Seen.size(), 3u);
  EXPECT_EQ(Seen[0].task, 1);
  EXPECT_EQ(Seen[1].task, 2);
  EXPECT_EQ(Seen[1].step, 1);
  EXPECT_EQ(Seen[2].task, 0);
  EXPECT_EQ(Seen[2].step, 2);
}

// Without the marker a task goes on reading its queue and would handle its own post in the same
// step, as the full ring test below shows. The second event carries a pointer, which makes the
// handler return and ends the chain.
TEST_F(GameEngineTest, SleepMarkerDefersASelfPostToTheNextStep) {
  NewTask([] { cGameEngine::SubscribeToEvent(EV_TEST_A); });
  OnEvent = [](sEvent* e) {
    if (e->data) return;
    cGameEngine::SleepActiveTask();
    cGameEngine::AddEvent(EV_TEST_A, &Seen);
  };
  cGameEngine::AddEvent(EV_TEST_A, nullptr);
  Step(2);
  ASSERT_EQ(Seen.size(), 2u);
  EXPECT_EQ(Seen[0].step, 1);
  EXPECT_EQ(Seen[1].step, 2);
}

TEST_F(GameEngineTest, HandlerPostingIntoItsOwnFullRingKeepsItsEvent) {
  // Room for the two events and the step's frame event.
  NewTask([] { cGameEngine::SubscribeToEvent(EV_TEST_A); }, 3);
  int first = 1, second = 2;
  std::vector<int> dataSeen;
  OnEvent = [&](sEvent* e) {
    // The post happens before the event's data is read again. The value 1 must still come out,
    // although the new event has taken the place this one was read from.
    if (e->data == &first) cGameEngine::AddEvent(EV_TEST_A, nullptr);  // lands on the place just read
    dataSeen.push_back(e->data ? *static_cast<int*>(e->data) : 0);
    EXPECT_EQ(e->id, EV_TEST_A);
  };
  cGameEngine::AddEvent(EV_TEST_A, &first);
  cGameEngine::AddEvent(EV_TEST_A, &second);
  Step();
  EXPECT_EQ(dataSeen, (std::vector<int>{1, 2, 0}));
}

// The clock is 5000 ms ahead, but one tick runs 2000 steps at most, so the oldest 3000 ms are
// skipped. The first step is at START + 3001 and the last at START + 5000, all after a single
// frame.
TEST_F(GameEngineTest, StallRunsAtMost2000StepsAndClampsTheLag) {
  NewTask([] { cGameEngine::InitTimer(0, EV_TEST_A); });
  cGameEngine::StartTimer(0, 0);
  OnEvent = [](sEvent*) { cGameEngine::StartTimer(0, 0); };
  platform::AdvanceManualClock(5000);
  cGameEngine::Tick();
  ASSERT_EQ(Seen.size(), 2000u);
  EXPECT_EQ(Seen.front().time, START + 3001);
  EXPECT_EQ(cGameEngine::GetSimulatedTime(), START + 5000);
  EXPECT_EQ(cGameEngine::GetFrameNumber(), 1);
}

// The tenth event ends the catch-up after 10 of the 500 steps. Time jumps to the clock, and the
// skipped steps are not run later.
TEST_F(GameEngineTest, SkipAllTimeEndsTheCatchUpAndJumpsToNow) {
  NewTask([] { cGameEngine::InitTimer(0, EV_TEST_A); });
  cGameEngine::StartTimer(0, 0);
  OnEvent = [](sEvent*) {
    cGameEngine::StartTimer(0, 0);
    if (Seen.size() == 10) cGameEngine::SkipAllTime();
  };
  platform::AdvanceManualClock(500);
  cGameEngine::Tick();
  EXPECT_EQ(Seen.size(), 10u);
  EXPECT_EQ(cGameEngine::GetSimulatedTime(), START + 500);
}

// Without SkipTaskTime the 300 ms spent in the handler would be caught up in 300 steps; with it
// they are added to simulated time, after the 1 ms of the step itself.
TEST_F(GameEngineTest, SkipTaskTimeMovesSimulatedTimeByTheHandlersDuration) {
  NewTask([] { cGameEngine::SubscribeToEvent(EV_TEST_A); });
  OnEvent = [](sEvent*) {
    platform::AdvanceManualClock(300);  // a long load
    cGameEngine::SkipTaskTime();
  };
  cGameEngine::AddEvent(EV_TEST_A, nullptr);
  Step();
  EXPECT_EQ(cGameEngine::GetSimulatedTime(), START + 1 + 300);
  // Caught up with the clock again: the next tick runs no step and posts no frame.
  const int frames = cGameEngine::GetFrameNumber();
  cGameEngine::Tick();
  EXPECT_EQ(cGameEngine::GetFrameNumber(), frames);
}

// The clock starts 16 ms before it wraps, so 32 ms later it reads 0x10. The timer started with 19
// fires in step 20, at 0xFFFFFFF0 + 20 = 4. Comparing times by size instead of by difference would
// fail here.
TEST_F(GameEngineTest, ClockWrapDoesNotStallOrRewind) {
  cGameEngine::Done();
  platform::UseManualClock(0xFFFFFFF0u);
  cTimer::Restart();
  cGameEngine::Init();
  cGameEngine::InitTime();
  NewTask([] { cGameEngine::InitTimer(0, EV_TEST_A); });
  cGameEngine::StartTimer(0, 19);
  platform::AdvanceManualClock(32);
  cGameEngine::Tick();
  EXPECT_EQ(cGameEngine::GetSimulatedTime(), 0x10u);
  ASSERT_EQ(Seen.size(), 1u);
  EXPECT_EQ(Seen[0].time, 0x4u);
  EXPECT_EQ(cGameEngine::GetFrameNumber(), 1);
}

struct sPumpCount {
  int clientIn = 0, serverIn = 0, clientOut = 0, serverOut = 0;
};
sPumpCount Pumped;

// The engine finds the record through the "Network.Send" variable, so the pointer is cleared
// before the record is destroyed. As set up here, the client pumps run and the server pumps do
// not.
class GameEngineNetworkTest : public GameEngineTest {
 protected:
  void SetUp() override {
    GameEngineTest::SetUp();
    Pumped = {};
    record = {false, true, nullptr};
    cVariables::SetPtr("Network.Send", &record);
    cGameEngine::SetNetworkPump({[](cComm*) { ++Pumped.clientIn; }, [](cComm*) { ++Pumped.serverIn; },
                                 [](cComm*) { ++Pumped.clientOut; }, [](cComm*) { ++Pumped.serverOut; }});
  }
  void TearDown() override {
    cVariables::SetPtr("Network.Send", nullptr);
    GameEngineTest::TearDown();
  }
  cNetworkSend record;
};

// The clock has not moved, so no step runs and no frame is counted, yet the tick receives and
// sends once.
TEST_F(GameEngineNetworkTest, TickWithoutStepStillReceivesAndSends) {
  cGameEngine::Tick();
  EXPECT_EQ(cGameEngine::GetFrameNumber(), 0);
  EXPECT_EQ(Pumped.clientIn, 1);
  EXPECT_EQ(Pumped.clientOut, 1);
  EXPECT_EQ(Pumped.serverIn + Pumped.serverOut, 0);
}

TEST_F(GameEngineNetworkTest, SlowHandlersPumpEveryTwentyMilliseconds) {
  record.ServerActive = true;
  NewTask([] { cGameEngine::SubscribeToEvent(EV_TEST_A); });
  // One handler stays below the 20 ms limit, so an extra pump comes after every second one: two of
  // them in this step, besides the regular receive and send of the tick.
  OnEvent = [](sEvent*) { platform::AdvanceManualClock(15); };
  for (int i = 0; i < 4; ++i) cGameEngine::AddEvent(EV_TEST_A, nullptr);
  Step();
  // Handlers end at +15, +30, +45, +60 ms: pumps after the 2nd (30 > 20) and the 4th (60 - 30 > 20).
  EXPECT_EQ(Pumped.clientIn, 1 + 2);
  EXPECT_EQ(Pumped.serverIn, 1 + 2);
  EXPECT_EQ(Pumped.clientOut, 2 + 1);
  EXPECT_EQ(Pumped.serverOut, 2 + 1);
}

TEST_F(GameEngineNetworkTest, NoRecordMeansNoPump) {
  cVariables::SetPtr("Network.Send", nullptr);
  cGameEngine::Tick();
  EXPECT_EQ(Pumped.clientIn + Pumped.clientOut, 0);
}

TEST_F(GameEngineTest, TickUntilDeliveredRunsAStepWhenTimeHasCaughtUp) {
  NewTask();
  NewTask();
  cGameEngine::AddSystemEvent(EV_SYS_DONE, nullptr);
  cGameEngine::TickUntilDelivered(EV_SYS_DONE);  // the clock has not moved: a plain tick would run no step
  EXPECT_EQ(IdsOf(0), std::vector<u32>{EV_SYS_DONE});
  EXPECT_EQ(IdsOf(1), std::vector<u32>{EV_SYS_DONE});
}

// RegisterServer, called during init, ties service 0 to the active task. That task has no
// subscription: the message goes straight to it. Messages to numbers without a task are dropped.
TEST_F(GameEngineTest, ServiceMessagesReachTheRegisteredTask) {
  NewTask();
  NewTask([] { cGameEngine::RegisterServer(0); });
  cGameEngine::SendMessageA(0, EV_TEST_A, nullptr);
  cGameEngine::SendMessageA(3, EV_TEST_A, nullptr);  // nobody registered
  cGameEngine::SendMessageA(99, EV_TEST_A, nullptr);
  Step();
  EXPECT_EQ(IdsOf(1), std::vector<u32>{EV_TEST_A});
  EXPECT_EQ(Seen.size(), 1u);
}

// The copies go from the queues of both tasks, system events included, while other events keep
// their place.
TEST_F(GameEngineTest, ClearEventDropsQueuedCopies) {
  NewTask([] { cGameEngine::SubscribeToEvent(EV_TEST_A); });
  NewTask([] { cGameEngine::SubscribeToEvent(EV_TEST_B); });
  cGameEngine::AddEvent(EV_TEST_A, nullptr);
  cGameEngine::AddEvent(EV_TEST_B, nullptr);
  cGameEngine::AddSystemEvent(EV_SYS_DONE, nullptr);
  cGameEngine::ClearEvent(EV_TEST_A);
  cGameEngine::ClearEvent(EV_SYS_DONE);
  Step();
  EXPECT_EQ(IdsOf(0), std::vector<u32>{});
  EXPECT_EQ(IdsOf(1), std::vector<u32>{EV_TEST_B});
}

// --- cMailbox on its own

TEST(MailboxTest, DeleteAcrossTheRingWrapRemovesEveryCopy) {
  // After two reads the ring of four holds 0x12, 0x99, 0x13, 0x99, the last two in places 0 and 1.
  // Deleting must follow the wrap and leave the order of the remaining two alone.
  cMailbox box;
  box.Init(4);
  auto add = [&](u32 id) {
    const sEvent e{id, 0, nullptr};
    box.AddEvent(&e);
  };
  add(0x10);
  add(0x11);
  add(0x12);
  box.GetEvent();
  box.GetEvent();
  add(0x99);  // write position wraps to 0 here
  add(0x13);
  add(0x99);
  box.DeleteEvent(0x99);
  EXPECT_EQ(box.Count, 2);
  std::vector<u32> order;
  while (sEvent* e = box.GetEvent()) order.push_back(e->id);
  EXPECT_EQ(order, (std::vector<u32>{0x12, 0x13}));
  add(0);  // id 0 is never queued
  EXPECT_FALSE(box.NewEvent());
  box.Done();
}

// Deleting 0x20 leaves one live event behind two dead places, so Occupied stays 3 and the ring is
// still full. Once 0x21 is deleted too, the places are free again and the next event fits.
TEST(MailboxTest, DeletedPlacesCountAsFullOnlyWhileLiveEventsFollow) {
  cMailbox box;
  box.Init(3);
  const sEvent a{0x20, 0, nullptr}, b{0x21, 0, nullptr};
  box.AddEvent(&a);
  box.AddEvent(&a);
  box.AddEvent(&b);
  box.DeleteEvent(0x20);
  EXPECT_EQ(box.Count, 1);
  EXPECT_EQ(box.Occupied, 3);
  box.DeleteEvent(0x21);
  box.AddEvent(&b);  // nothing live remained: the queue is empty, not full
  EXPECT_EQ(box.GetEvent()->id, 0x21u);
  box.Done();
}

// Runs in the child process of the death test. The folder is made current so that debug.log lands
// where the parent looks for it. The fourth event does not fit into the ring of 3.
void OverflowAMailbox(const std::string& folder) {
  std::filesystem::current_path(folder);
  logOpen();
  platform::SetMessageBoxHook([](HWND, const std::string& text, const std::string&, UINT) {
    std::fprintf(stderr, "[box %s]", text.c_str());
    return IDOK;
  });
  cMailbox box;
  box.Init(3);
  for (u32 i = 0; i < 4; ++i) {
    const sEvent e{0x30 + i, 7 + i, nullptr};
    box.AddEvent(&e);
  }
}

// The fast style forks and runs the statement at once, so the child writes its log into the
// parent's folder. The threadsafe style would start the test again with a folder of its own, and
// the log would not be found here.
TEST(MailboxDeathTest, OverflowLogsTheRingAndStops) {
  GTEST_FLAG_SET(death_test_style, "fast");
  test::cTempDir dir;
  EXPECT_EXIT(OverflowAMailbox(dir.Path()), testing::ExitedWithCode(255), "\\[box Mailbox: too much event!\\]");
  const std::string log = test::ReadFile("debug.log");
  EXPECT_NE(log.find("0. event: 0x30  time:7\n1. event: 0x31  time:8\n2. event: 0x32  time:9\n"), std::string::npos);
}

}  // namespace

// A program that slept through several passes runs them one tick each when ticks are held to a pass: each tick runs
// one pass of game time and begins with its frame, as if it had been awake for every pass; unheld, one tick runs
// the whole stretch after a single frame.
std::vector<u32> FrameTimes;
void FrameHandler(sEvent* event) {
  if (event->id == EV_SYS_FRAME) FrameTimes.push_back(cGameEngine::GetSimulatedTime());
}

// Held to 20 ms, the 100 ms take five ticks with frames at 1, 21, 41, 61 and 81 ms after the
// start. With 0 there is no limit, and one tick with a frame at 1 ms does it. The bound of 10 ends
// the loop if time stops advancing.
TEST_F(GameEngineTest, TicksHeldToAPassRunASleptStretchPassByPassEachWithItsFrame) {
  struct sCase {
    u32 longest;
    int ticks;  // the ticks that bring the game to the clock
  };
  cGameEngine::GenerateNewMailbox(FrameHandler, 100);
  for (const sCase c : {sCase{20, 5}, sCase{0, 1}}) {
    SCOPED_TRACE(c.longest);
    FrameTimes.clear();
    LongestEngineTick = c.longest;
    const u32 from = cGameEngine::GetSimulatedTime();
    platform::AdvanceManualClock(100);
    int ticks = 0;
    while (cGameEngine::GetSimulatedTime() != timeGetTime() && ticks < 10) {
      cGameEngine::Tick();
      ++ticks;
    }
    // The limit is global, so it is reset before the checks: a failing ASSERT leaves the test and
    // would carry it into later ones.
    LongestEngineTick = 0;
    EXPECT_EQ(ticks, c.ticks);
    EXPECT_EQ(cGameEngine::GetSimulatedTime(), from + 100);
    ASSERT_EQ(int(FrameTimes.size()), c.ticks);
    for (int i = 0; i < c.ticks; ++i) EXPECT_EQ(FrameTimes[size_t(i)], from + 1 + u32(i) * c.longest);
  }
}
