// The sound-effects game task on the engine's manual clock: its subscriptions, the update timer that runs only
// during a network game, the station flags, the in-level routing and the animation cues it always frees.
#include <cstring>
#include <string>
#include <vector>

#include "Graphics_Engine/SoundNotify.h"
#include "game/Base.h"
#include "kernel/TaskRegistry.h"
#include "kernel/Timer.h"
#include "platform/sound/SoundDevice.h"
#include "platform/win/Clock.h"
#include "sound/MenuSounds.h"
#include "sound/SoundEffectsTask.h"
#include "tests/sound/SoundEffectsFixture.h"
#include "tests/sound/SoundTaskEngine.h"

namespace {

// Drives the sound-effects task from outside: events are posted to a small engine, and the state
// of the task, the level sounds and the sound manager is read back right after each post. A kit
// has to be open before the task is created, because the task subscribes to its events only when
// there is one. A level then needs its name, the scene event and the start of the game, in that
// order. The timer tests step the engine a millisecond at a time and watch the update timer's
// slot, while a network record lent through a variable decides whether the updates go on.
class SoundEffectsTaskTest : public test::cSoundEffectsTest {
 protected:
  // The base set-up comes first because it unregisters every variable and sets quality 1, which is
  // replaced here by 2, so these tests read their files from the Sound44 folder. The volumes file
  // is needed too: a level without it does not count as loaded, and StartLevel would fail.
  void SetUp() override {
    cSoundEffectsTest::SetUp();
    test::sSoundTaskEngine::Start();
    Set("Sound.Quality", 2);
    Set("Sound.Hardware", 1);
    PutVolumes();
  }
  // The engine stops before the base class resets SoundEffects and unregisters the variables, in
  // the reverse order of the set-up.
  void TearDown() override {
    engine.Stop();
    cSoundEffectsTest::TearDown();
  }
  // A failed ASSERT here leaves only this helper, not the calling test, so the task number would
  // then stay at -1.
  void CreateTask() {
    ASSERT_EQ(GameTaskType(GAME_TASK_SOUND_EFFECTS).handler, &SoundEffectsTaskHandler);
    engine.CreateTask();
    ASSERT_EQ(engine.object, SoundEffectsTask);
    task = engine.task;
  }
  static void Post(u32 id, void* data = nullptr) { test::sSoundTaskEngine::Post(id, data); }
  // The ids this task is subscribed to within one group, in the order they were subscribed.
  std::vector<u32> Subscribed(u32 group) const {
    std::vector<u32> ids;
    // The group's entry marks a slice of the shared mailbox table: Count records from index First
    // on.
    const sEventHashEntry& entry = cGameEngine::EventHash[group];
    // The slice is walked from its end because the newest subscription stands first. The condition
    // also decrements, so First 10 and Count 3 visit 12, 11 and 10, and an empty group ends at
    // once.
    for (int i = entry.First + entry.Count; i-- > entry.First;)
      if (cGameEngine::Event2Mailbox[i].Task == u32(task)) ids.push_back(cGameEngine::Event2Mailbox[i].Id);
    return ids;
  }
  // The name has to arrive before the scene event, which loads the level under it. The start of
  // the game comes last and arms the update timer if a network game is running.
  void StartLevel() {
    Post(EV_GAME_LEVEL_NAME, const_cast<char*>("Demo"));
    Post(EV_SESSION_SCENE_LOADED);
    ASSERT_TRUE(SoundEffects.LevelLoaded);
    Post(EV_MENU_START_GAME);
  }
  // Simulated times at which the update timer was armed, over `ms` milliseconds.
  std::vector<u32> ArmTimes(int ms) {
    std::vector<u32> times;
    // Sampled before the first step, so a timer that is already running does not count as armed.
    u32 remaining = cGameEngine::Timer.Slots[SFX_UPDATE_TIMER].Remaining;
    // Single milliseconds matter: a step as long as the timer's period could find the same
    // remaining time again and miss the arming in between.
    for (int i = 0; i < ms; ++i) {
      platform::AdvanceManualClock(1);
      cGameEngine::Tick();
      // The remaining time only falls while the timer runs. A larger value than a millisecond ago,
      // or any value after idle, therefore means that it was armed again during this tick.
      const u32 now = cGameEngine::Timer.Slots[SFX_UPDATE_TIMER].Remaining;
      if (now != TIMER_IDLE && (remaining == TIMER_IDLE || now > remaining))
        times.push_back(cGameEngine::GetSimulatedTime());
      remaining = now;
    }
    return times;
  }

  test::sSoundTaskEngine engine;
  int task = -1;
  // Lent to the "Network.Send" variable by address, so it has to live as long as the variables do.
  // Tests flip its flags directly and the task sees the change without an event.
  cNetworkSend network{};
};

TEST_F(SoundEffectsTaskTest, SubscribesToItsSixtyEventsInOrder) {
  Start();
  CreateTask();
  EXPECT_TRUE(Logged("---\tSoundEffectsTask Init"));
  const std::vector<u32> expected = {EV_SYS_DEACTIVATED,
                                     EV_SYS_ACTIVATED,
                                     EV_SESSION_SCENE_LOADED,
                                     EV_GAME_SOLDIER_CREATED,
                                     EV_GAME_DELETE_SOLDIER,
                                     EV_GAME_VEHICLE_CREATED,
                                     EV_GAME_DELETE_VEHICLE,
                                     EV_GAME_HK_CREATED,
                                     EV_GAME_DELETE_HK,
                                     EV_GAME_RELOAD_WEAPON,
                                     EV_GAME_CHANGE_WEAPON,
                                     EV_GAME_LEVEL_NAME,
                                     EV_OBJ_CREATED,
                                     EV_OBJ_DELETED,
                                     EV_OBJ_GEAR_CHANGED,
                                     EV_COLL_COLLISION,
                                     EV_INPUT_KEY_DOWN,
                                     EV_INPUT_KEY_UP,
                                     EV_OBJ_SHOT,
                                     EV_OBJ_PROJECTILE_LAUNCHED,
                                     EV_OBJ_HIT,
                                     EV_SFX_MASTER_VOLUME,
                                     EV_SFX_MUSIC_VOLUME,
                                     EV_SFX_EFFECT_VOLUME,
                                     EV_SFX_SPARE_06,
                                     EV_SFX_SPARE_07,
                                     EV_MENU_ENTER,
                                     EV_MENU_LEAVE,
                                     EV_MENU_FOCUS,
                                     EV_MENU_CLICK,
                                     EV_MENU_START_GAME,
                                     EV_MENU_SOUND_APPLIED,
                                     EV_SFX_SCENE_STARTED,
                                     EV_SESSION_PHYSICS_RESTART,
                                     0x40000008,
                                     0x40000009,
                                     0x4000000A,
                                     0x4000000B,
                                     0x4000000C,
                                     0x4000000D,
                                     0x4000000E,
                                     0x4000000F,
                                     EV_SFX_FAST_MESSAGE,
                                     EV_SFX_GAME_MESSAGE,
                                     EV_SFX_DAMAGE,
                                     EV_SFX_EAX,
                                     EV_SFX_TARGET_LOCK,
                                     EV_SFX_TARGET_UNLOCK,
                                     EV_SFX_AMMO_STATION,
                                     EV_SFX_HEALTH_STATION,
                                     EV_SFX_ADD_AMMO,
                                     EV_SFX_ADD_HEALTH,
                                     EV_SFX_CALL_HK,
                                     EV_SFX_CALL_HK_CLICK,
                                     EV_SFX_CALL_HK_OK,
                                     EV_SFX_EMPTY_WEAPON,
                                     EV_SFX_OPERATION_MODE,
                                     EV_SFX_MUSIC,
                                     EV_NET_RESTART,
                                     EV_NET_STOP};
  // Checked before the comparison so that a list edited to another length is reported as such.
  ASSERT_EQ(expected.size(), 60u);
  EXPECT_EQ(std::vector<u32>(SoundEffectsSubscriptions, SoundEffectsSubscriptions + SFX_SUBSCRIPTIONS), expected);
  // The engine keeps them by group; within a group the order of subscription shows.
  size_t total = 0;
  // Each group is compared on its own because the engine's table does not keep the order between
  // groups.
  for (const u32 group : {EV_GROUP_SYS, EV_GROUP_NET, EV_GROUP_OBJ, EV_GROUP_COLL, EV_GROUP_SESSION, EV_GROUP_INPUT,
                          EV_GROUP_MENU, EV_GROUP_GAME, EV_GROUP_SFX}) {
    std::vector<u32> inGroup;
    for (const u32 id : expected)
      if (EventGroup(id) == group) inGroup.push_back(id);
    EXPECT_EQ(Subscribed(group), inGroup) << std::hex << group;
    total += inGroup.size();
  }
  // Proves that no expected id belongs to a group left out of the loop above, which would
  // otherwise go unchecked.
  EXPECT_EQ(total, 60u);
}

// Start is left out on purpose: the task object is still created, but its set-up finds no kit and
// stops before the first subscription.
TEST_F(SoundEffectsTaskTest, WithoutAKitItSubscribesToNothing) {
  CreateTask();
  EXPECT_FALSE(cSoundManager::GetSound());
  for (const u32 group : {EV_GROUP_SYS, EV_GROUP_NET, EV_GROUP_MENU, EV_GROUP_GAME, EV_GROUP_SFX})
    EXPECT_TRUE(Subscribed(group).empty());
  EXPECT_FALSE(Logged("---\tSoundEffectsTask Init"));
}

TEST_F(SoundEffectsTaskTest, UpdatesRunEvery51MsOnlyDuringANetworkGame) {
  Start();
  CreateTask();
  network.ClientActive = true;
  cVariables::SetPtr("Network.Send", &network);
  StartLevel();
  ASSERT_TRUE(cGameEngine::RunningTimer(SFX_UPDATE_TIMER));
  // The arming by StartLevel lies before the first sample and is not counted. The timer runs out
  // after 51, 102 and 153 ms, which gives three armings; the fourth would come at 204.
  const std::vector<u32> times = ArmTimes(160);
  ASSERT_EQ(times.size(), 3u);
  EXPECT_EQ(times[1] - times[0], 51u);
  EXPECT_EQ(times[2] - times[1], 51u);

  // The game ends: the next update is not re-armed, and nothing restarts the updates...
  network.ClientActive = false;
  // The shot that is still pending runs out within these 120 ms. It finds no active game and
  // leaves the timer idle.
  EXPECT_TRUE(ArmTimes(120).empty());
  EXPECT_FALSE(cGameEngine::RunningTimer(SFX_UPDATE_TIMER));
  // ...but the next start of a game (as server this time).
  network.ServerActive = true;
  Post(EV_MENU_START_GAME);
  EXPECT_TRUE(cGameEngine::RunningTimer(SFX_UPDATE_TIMER));
  // The update event was subscribed at the first start already, so this second start must not add
  // it again.
  EXPECT_EQ(Subscribed(EV_GROUP_SFX).size(), 31u);  // 30 of the list and the update, once
  EXPECT_EQ(ArmTimes(60).size(), 1u);

  // Without a record there is no network game.
  cVariables::SetPtr("Network.Send", nullptr);
  EXPECT_TRUE(ArmTimes(60).empty());
  EXPECT_FALSE(cGameEngine::RunningTimer(SFX_UPDATE_TIMER));

  // The done sequence stops the timer and releases the level.
  Post(EV_MENU_START_GAME);
  Post(EV_NET_STOP);
  EXPECT_FALSE(cGameEngine::RunningTimer(SFX_UPDATE_TIMER));
  EXPECT_FALSE(SoundEffects.LevelLoaded);
  EXPECT_FALSE(SoundEffectsTask->InLevel);
  EXPECT_TRUE(Logged("---\tSoundEffects Done."));
}

// The game task's restart frees the records the level's sound slots point to, one task ahead of this task's own
// restart notice: the updates in between touch nothing; the next level's load starts them again.
TEST_F(SoundEffectsTaskTest, UpdatesWaitWhileTheGameHasReleasedTheLevelsRecords) {
  Start();
  CreateTask();
  network.ClientActive = true;
  cVariables::SetPtr("Network.Send", &network);
  StartLevel();
  // Called only to let time pass: 60 ms are enough for one update, which gives UpdateTime a value
  // to compare with.
  ArmTimes(60);
  const u32 updated = SoundEffects.UpdateTime;
  ASSERT_GT(updated, 0u);
  // Stands for the game task's release of its records, with no event to tell the sound task about
  // it.
  ++cBase::RecordGeneration;
  // Nine of the 51 ms have passed since the last arming, so the next ones fall at 42 and 93 ms; a
  // third would need 144.
  EXPECT_EQ(ArmTimes(120).size(), 2u);  // the timer goes on
  // An unchanged time shows that the update was skipped, although its timer fired.
  EXPECT_EQ(SoundEffects.UpdateTime, updated);
  Post(EV_NET_RESTART);
  StartLevel();
  ArmTimes(60);
  EXPECT_GT(SoundEffects.UpdateTime, updated);
}

TEST_F(SoundEffectsTaskTest, StationFlagsFollowTheirEventsDuringANetworkGame) {
  Start();
  CreateTask();
  // The data pointer itself is the flag: anything but null switches the station on. The value 1 is
  // no address and must not be read through.
  Post(EV_SFX_AMMO_STATION, reinterpret_cast<void*>(1));
  EXPECT_FALSE(SoundEffectsTask->AmmoStation);  // no network game
  network.ServerActive = true;
  cVariables::SetPtr("Network.Send", &network);
  Post(EV_SFX_AMMO_STATION, reinterpret_cast<void*>(1));
  Post(EV_SFX_HEALTH_STATION, reinterpret_cast<void*>(1));
  EXPECT_TRUE(SoundEffectsTask->AmmoStation);
  EXPECT_TRUE(SoundEffectsTask->HealthStation);
  Post(EV_SFX_AMMO_STATION, nullptr);
  EXPECT_FALSE(SoundEffectsTask->AmmoStation);
  EXPECT_TRUE(SoundEffectsTask->HealthStation);
  // The health flag is still set at this point, so finding it cleared below shows that loading a
  // level resets the stations.
  Post(EV_GAME_LEVEL_NAME, const_cast<char*>("Demo"));
  Post(EV_SESSION_SCENE_LOADED);
  EXPECT_FALSE(SoundEffectsTask->HealthStation);
  EXPECT_TRUE(SoundEffectsTask->InLevel);
}

TEST_F(SoundEffectsTaskTest, MenuLeaveInALevelDoesNothing) {
  PutSample("Sound/Samples/a.wav");
  Start();
  CreateTask();
  // The first leave is what brings the task into the level. The sample is loaded and played only
  // afterwards, so that this change cannot flush it.
  Post(EV_MENU_LEAVE);
  EXPECT_TRUE(SoundEffectsTask->InLevel);
  const int channel = cSoundManager::PlaySample(Load("Sound44/Sound/Samples/a.wav"), false);
  ASSERT_GE(channel, 0);
  Post(EV_MENU_LEAVE);  // a second leave must not flush the level's sounds
  EXPECT_TRUE(SoundEffectsTask->InLevel);
  EXPECT_TRUE(cSoundManager::IsPlaying(channel));
  // Entering the menu is the change that does flush: the channel which survived the second leave
  // falls silent here.
  Post(EV_MENU_ENTER);
  EXPECT_FALSE(SoundEffectsTask->InLevel);
  EXPECT_FALSE(cSoundManager::IsPlaying(channel));
}

TEST_F(SoundEffectsTaskTest, AnimationCuesAreAlwaysFreed) {
  Start();
  CreateTask();
  StartLevel();
  // One allocation makes the pool create its block; without it the free count taken next would not
  // yet include that block's places.
  delete new cSoundNotify;  // the pool has its first block
  const size_t empty = cSoundNotify::mem_pool().FreeCount();
  for (const bool net : {false, true}) {
    network.ClientActive = net;
    cVariables::SetPtr("Network.Send", &network);
    for (const u32 id : {EV_SFX_ANIM_NOTIFY, EV_SFX_ANIM_NOTIFY_EX}) {
      cSoundNotify* cue = new cSoundNotify;
      // Checked on every pass, because a place taken from the pool again may still hold the owner
      // 5 of an earlier cue.
      EXPECT_EQ(cue->owner, 0);
      cue->owner = 5;
      EXPECT_EQ(cSoundNotify::mem_pool().FreeCount(), empty - 1);
      // Ownership passes to the task with the post, so the test must not delete the cue itself.
      Post(id, cue);
      // During a network game the ring holds the cue until the next update.
      EXPECT_EQ(cSoundNotify::mem_pool().FreeCount(), net ? empty - 1 : empty);
      // Empties the ring during a network game. Without one the cue was freed within the post, and
      // the count must not rise a second time.
      SoundEffects.Update();
      EXPECT_EQ(cSoundNotify::mem_pool().FreeCount(), empty) << net << " " << std::hex << id;
    }
  }
}

TEST_F(SoundEffectsTaskTest, LevelNamesAreCutAndPathLikeNamesRefused) {
  Start();
  CreateTask();
  const std::string name(300, 'n');
  Post(EV_GAME_LEVEL_NAME, const_cast<char*>(name.c_str()));
  EXPECT_EQ(std::strlen(SoundEffectsTask->LevelName), 127u);
  EXPECT_TRUE(Logged("***\tSoundEffectsTask: level name cut to 127 characters"));
  Post(EV_SESSION_SCENE_LOADED);
  // The name is cut twice: the task keeps 127 of the 300 characters, and the level sounds keep 63
  // of those.
  EXPECT_EQ(std::strlen(SoundEffects.LevelName), 63u);
  Post(EV_NET_RESTART);
  Post(EV_GAME_LEVEL_NAME, const_cast<char*>("../x"));
  Post(EV_SESSION_SCENE_LOADED);
  EXPECT_FALSE(SoundEffects.LevelLoaded);
  EXPECT_TRUE(Logged("***\tSound: level name refused, the level has no sounds: '../x'"));
}

TEST_F(SoundEffectsTaskTest, VolumeEventsGoToTheLevelWhileInIt) {
  Start();
  CreateTask();
  StartLevel();
  int percent = 50;
  Post(EV_SFX_EFFECT_VOLUME, &percent);
  // Half of 255 is 127.5, and the fraction is dropped.
  EXPECT_EQ(SoundEffects.Volumes.sfx, 127);
  Post(EV_SFX_MASTER_VOLUME, &percent);
  EXPECT_EQ(cSoundManager::GetMasterVolume(), 127);
  Post(EV_SYS_DEACTIVATED);
  // Deactivation silences the output but keeps the chosen volume, which the activation below
  // brings back without a new volume event.
  EXPECT_EQ(cSoundManager::GetMasterVolume(), 0);
  Post(EV_SYS_ACTIVATED);
  EXPECT_EQ(cSoundManager::GetMasterVolume(), 127);
  Post(EV_SFX_MASTER_VOLUME, nullptr);  // no data: nothing to read
  EXPECT_EQ(cSoundManager::GetMasterVolume(), 127);
}

}  // namespace

// The real task in the menu over the loopback device: the menu music and the click are heard, and leaving the menu
// empties the sound manager's tables.
TEST_F(SoundEffectsTaskTest, MenuMusicAndClickAreHeardOverTheLoopbackDevice) {
  // The music is written outside the rate folders, although menu.dat names it below "Sound/",
  // whereas the click is read from Sound44.
  test::WriteFile("Music/Menu.ogg", test::MakeOgg(22050, 1, test::Sine(22050, 1, 44100, 330.0f)));
  test::WriteFile("Sound44/Sound/Samples/Click.wav", Wav(44100, 44100));
  Put("Sound/menu.dat",
      "{ type MENUCLICK filename Sound/Samples/Click.wav volume 255 }\n"
      "{ type MUSIC filename Sound/Music/Menu.ogg volume 255 loop ON }\n",
      "44");
  // Start is not used here; the device has to be selected before Init opens the kit. A machine
  // without it skips the test instead of failing.
  platform::SoundKitSelectDevice(platform::eSoundDevice::Loopback);
  if (!cSoundManager::Init(true, SoundQualityRate(2))) GTEST_SKIP() << "no loopback device";
  CreateTask();
  std::vector<s16> out(2 * 1024);
  // Every call renders the next 1024 stereo frames, about 23 ms at 44100 Hz, and returns the
  // loudness of both channels added together. Calling it therefore also moves the sound forward.
  auto level = [&] {
    FSOUND_Update();
    EXPECT_TRUE(platform::SoundKitRenderLoopback(out.data(), 1024));
    return test::Rms(out, 0) + test::Rms(out, 1);
  };
  EXPECT_LT(level(), 1.0);
  Post(EV_MENU_ENTER);
  ASSERT_TRUE(cMenuSounds::Active);
  EXPECT_GT(level(), 100.0);  // the menu music
  int silent = 0;
  Post(EV_SFX_MUSIC_VOLUME, &silent);
  // The device fades a gain change in over a few blocks.
  auto settles = [&] {
    // Eight blocks are about 186 ms; the first quiet one ends the wait.
    for (int i = 0; i < 8; ++i)
      if (level() < 1.0) return true;
    return false;
  };
  // The music has to be silent before the click is posted, or the next loud block would prove
  // nothing.
  EXPECT_TRUE(settles());
  Post(EV_MENU_CLICK);
  EXPECT_GT(level(), 100.0);  // the click
  Post(EV_MENU_LEAVE);
  EXPECT_TRUE(SoundEffectsTask->InLevel);
  // A slot of -1 marks a free entry, so no sample or stream of the menu may be left behind.
  for (int i = 0; i < SOUND_MAX_SAMPLES; ++i) EXPECT_EQ(cSoundManager::Samples[i].slot, -1) << i;
  for (int i = 0; i < SOUND_MAX_STREAMS; ++i) EXPECT_EQ(cSoundManager::Streams[i].slot, -1) << i;
  EXPECT_TRUE(settles());
}
