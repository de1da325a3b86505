// The sound-manager engine task: it is the engine's registered sound-manager task, starts the sound manager when
// it is created and shuts it down, and ends itself, at engine shutdown.
#include "kernel/Log.h"
#include "kernel/TaskRegistry.h"
#include "kernel/Timer.h"
#include "platform/win/Clock.h"
#include "sound/SoundManagerTask.h"
#include "tests/sound/SoundManagerFixture.h"

namespace {

// Runs the sound manager through its engine task instead of calling Init directly. SetUp first
// builds the base fixture, because the log, the file manager and the recording device must exist
// before the task is created, then starts the engine on a manual clock. TearDown goes the opposite
// way: the engine ends while the sound manager's log and files are still there, and the system
// clock returns before the base fixture is torn down.
class SoundManagerTaskTest : public test::cSoundManagerTest {
 protected:
  void SetUp() override {
    cSoundManagerTest::SetUp();
    platform::UseManualClock(1000);
    cTimer::Restart();
    cGameEngine::Init();
    cGameEngine::InitTime();
  }
  void TearDown() override {
    cGameEngine::Done();
    platform::UseSystemClock();
    cSoundManagerTest::TearDown();
  }
};

TEST_F(SoundManagerTaskTest, StartsTheKitAtEngineStartAndStopsItAtShutdown) {
  ASSERT_NE(SoundManagerTask, nullptr);
  ASSERT_EQ(EngineTaskHandler(ENGINE_TASK_SOUND_MANAGER), &SoundManagerTaskHandler);
  // Creating the mailbox already runs the handler's start-up, so the log and the manager's state
  // can be checked without a tick.
  const int task = cGameEngine::GenerateNewMailbox(EngineTaskHandler(ENGINE_TASK_SOUND_MANAGER), 100);
  EXPECT_TRUE(Logged(std::string(47, '-')));
  EXPECT_NE(Log().find("---\tSoundManager::Init()\n---\tFMOD Version: "), std::string::npos);
  EXPECT_FALSE(cSoundManager::GetClosed());
  EXPECT_TRUE(cSoundManager::GetSound());
  EXPECT_EQ(cSoundManager::GetMixRate(), 44100);
  ASSERT_NE(platform::SoundKitRecording(), nullptr);
  EXPECT_EQ(platform::SoundKitRecording()->mixRate, 44100);
  // The event group must be routed as a whole: its four consecutive ids, counted from First, all
  // lead to this task's mailbox.
  const sEventHashEntry& group = cGameEngine::EventHash[EV_GROUP_SNDMGR];
  ASSERT_EQ(group.Count, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cGameEngine::Event2Mailbox[group.First + i].Task, u32(task));

  // Other events, its spare ids among them, change nothing.
  cGameEngine::AddEvent(EV_SNDMGR_SPARE_2, nullptr);
  cGameEngine::AddSystemEvent(EV_SYS_FRAME, nullptr);
  cGameEngine::TickUntilDelivered(EV_SYS_FRAME);
  EXPECT_FALSE(cSoundManager::GetClosed());
  EXPECT_TRUE(cGameEngine::Mailbox[task].isUsed());

  cGameEngine::AddSystemEvent(EV_SYS_SHUTDOWN, nullptr);
  cGameEngine::TickUntilDelivered(EV_SYS_SHUTDOWN);
  EXPECT_TRUE(Logged("---\tSoundManager::Done()"));
  EXPECT_NE(Log().find("---\tUsed FMOD Memory: "), std::string::npos);
  EXPECT_TRUE(cSoundManager::GetClosed());
  EXPECT_EQ(platform::SoundKitRecording(), nullptr);
  EXPECT_FALSE(cGameEngine::Mailbox[task].isUsed());
}

}  // namespace
