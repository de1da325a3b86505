#include "kernel/GameTasks.h"
#include "kernel/RestartHook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "kernel/Timer.h"
#include "platform/win/Clock.h"
#include "tests/common/TestCommon.h"

namespace {

std::string Story;  // what the fake game tasks saw, in order
int DoneSeen = 0;

template <int N>
void Handler(sEvent* e) {
  if (e->id == EV_SYS_INIT) {
    Story += "i" + std::to_string(N) + " ";
  }
  if (e->id == EV_SYS_DONE) {
    ++DoneSeen;
    cGameEngine::StopTask();
  }
}
template <int N>
void* Create() {
  Story += "c" + std::to_string(N) + " ";
  return new int(N);
}
template <int N>
void Free(void* object) {
  Story += "f" + std::to_string(*static_cast<int*>(object)) + " ";
  delete static_cast<int*>(object);
}

class GameTasksTest : public testing::Test {
 protected:
  void SetUp() override {
    logOpen();
    platform::UseManualClock(1000);
    cTimer::Restart();
    cFileManager::Init(true);
    cGameEngine::Init();
    cGameEngine::InitTime();
    RegisterGameTask(GAME_TASK_PLAYER_CONTROL, {Handler<0>, Create<0>, Free<0>});
    RegisterGameTask(GAME_TASK_GAME, {Handler<1>, Create<1>, Free<1>});
    RegisterGameTask(GAME_TASK_SOUND_EFFECTS, {Handler<2>, Create<2>, Free<2>});
    RegisterGameTask(GAME_TASK_SCENE, {Handler<3>, Create<3>, Free<3>});
    RegisterGameTask(GAME_TASK_DEBUG_LINES, {Handler<4>, Create<4>, Free<4>});
    Story.clear();
    DoneSeen = 0;
    QuitFlag = 0;
  }
  void TearDown() override {
    cGameEngine::Done();
    cFileManager::Done();
    platform::UseSystemClock();
  }
  static int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  test::cTempDir dir;
};

TEST_F(GameTasksTest, StartCreatesTheFiveTasksInOrderOnce) {
  test::WriteFile("Autoexec/Autoexec.cfg", "Game.Speed 2\n");
  cGameTasks tasks;
  tasks.Start();
  EXPECT_EQ(Story, "c0 i0 c1 i1 c2 i2 c3 i3 c4 i4 ");
  ASSERT_EQ(cGameEngine::MailboxNum, 5);
  const int capacities[] = {100, 500, 500, 500, 500};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(cGameEngine::Mailbox[i].Capacity, capacities[i]);
  const std::string log = test::ReadFile("debug.log");
  EXPECT_NE(log.find(" \n-----------------< Loading >---------------------\n \n---\tAutoexec.cfg loaded.\n \n"
                     "---------------< Start the game >----------------\n \n"),
            std::string::npos)
      << log;
  tasks.Start();
  EXPECT_EQ(test::ReadFile("debug.log"), log);
  EXPECT_EQ(cGameEngine::MailboxNum, 5);
  tasks.End();  // the tasks are freed
}

// Without a readable "Autoexec.cfg" the log says so instead of calling it loaded.
TEST_F(GameTasksTest, AnUnreadableAutoexecIsNotLoggedAsLoaded) {
  cGameTasks tasks;
  tasks.Start();
  const std::string log = test::ReadFile("debug.log");
  EXPECT_EQ(log.find("Autoexec.cfg loaded."), std::string::npos) << log;
  EXPECT_NE(log.find("***\tAutoexec.cfg cannot be read: the settings keep their defaults.\n"), std::string::npos) << log;
  tasks.End();  // the tasks are freed
}

TEST_F(GameTasksTest, TickLogsAtMostOnceEveryThreeSeconds) {
  cGameTasks tasks;
  tasks.Tick();  // before Start: nothing
  tasks.Start();
  for (int i = 0; i < 10; ++i) {
    platform::AdvanceManualClock(1000);
    tasks.Tick();
  }
  // More than 3000 ms must have passed: the lines come at +4000 and +8000.
  EXPECT_EQ(Count(test::ReadFile("debug.log"), "---\tTick\n"), 2);
  tasks.End();  // the tasks are freed
}

TEST_F(GameTasksTest, EndDeliversDoneToEveryTaskThenFreesThemInOrder) {
  cGameTasks tasks;
  tasks.Start();
  cGameEngine::Tick();  // simulated time has caught up: a plain tick would run no step now
  Story.clear();
  tasks.End();
  EXPECT_EQ(DoneSeen, 5);
  EXPECT_EQ(Story, "f4 f0 f2 f1 f3 ");
  for (void* task : tasks.Tasks) EXPECT_EQ(task, nullptr);
  EXPECT_EQ(QuitFlag, 1);
  EXPECT_EQ(cGameTasks::Started, 0);
  EXPECT_NE(test::ReadFile("debug.log").find("---\tSend END message.\n"), std::string::npos);
  tasks.Tick();
  tasks.Start();  // a fresh start after End is allowed again by the flags
  EXPECT_EQ(cGameEngine::MailboxNum, 10);
  tasks.End();  // the tasks are freed
}

TEST_F(GameTasksTest, RestartTearsDownAndStartsAgain) {
  cGameTasks tasks;
  tasks.Start();
  cGameTasks::RestartRequested = 1;
  Story.clear();
  // The higher layer's restart work runs between the old tasks' end and the new ones' start.
  SetRestartHook([] { Story += "w "; });
  tasks.Tick();
  SetRestartHook(nullptr);
  EXPECT_EQ(DoneSeen, 5);
  EXPECT_NE(Story.find("f4 f0 f2 f1 f3 w c0 i0 c1 i1 c2 i2 c3 i3 c4 i4 "), std::string::npos) << Story;
  EXPECT_EQ(cGameTasks::Started, 1);
  EXPECT_EQ(cGameTasks::RestartRequested, 0);
  EXPECT_EQ(QuitFlag, 0);
  EXPECT_EQ(Count(test::ReadFile("debug.log"), "< Loading >"), 2);
  tasks.End();  // the tasks are freed
}

}  // namespace
