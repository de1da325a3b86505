// The sound-effects task driven end to end by a scripted event stream: the scene is loaded, the game started,
// soldiers placed in the sound slots, shots and hits posted as the physics posts them, and the task's own update
// timer runs the ring. Over the recording kit the exact kit calls are checked; over OpenAL Soft's loopback device
// the mixed output must sound at the shots' times and be silent before.
#include <cmath>
#include <cstdio>

#include "kernel/Timer.h"
#include "kernel/TaskRegistry.h"
#include "Graphics_Engine/SoundNotify.h"
#include "physics/PhCar.h"
#include "physics/Weapon.h"
#include "platform/win/Clock.h"
#include "sound/SoundEffectsTask.h"
#include "tests/sound/SoundEventFixture.h"
#include "tests/sound/SoundTaskEngine.h"
#include "world/WorldRequest.h"

namespace {

constexpr const char* CAMERA[9] = {"CAMERA_X",        "CAMERA_Y",        "CAMERA_Z",
                                   "CAMERA_TARGET_X", "CAMERA_TARGET_Y", "CAMERA_TARGET_Z",
                                   "CAMERA_UP_X",     "CAMERA_UP_Y",     "CAMERA_UP_Z"};

class SoundScript : public test::cSoundEventTest {
 protected:
  // A cast with a footstep, a jump and a death, and a car with an engine loop.
  void PutLevelFiles() override {
    test::PutCarControlCurves();
    const std::string d = " volume 255 distance 10 100 }\n";
    Put("Sound/Casts/Infiltrator/human.dat",
        "#define COLL_GROUND 0xF0001\n{ type FOOTSTEP colltype COLL_GROUND randomfiles 1 randomfilename "
        "Sound/Samples/step1.wav" + d + "{ type JUMP_OK filename Sound/Samples/jumpok.wav" + d +
            "{ type HUMANDEATH2 filename Sound/Samples/death2.wav hw3d DISABLE" + d);
    Put("Sound/Vehicles/Car/Vehicle.dat",
        "{ type CAR filename Sound/Samples/engine.wav attachtocar ON loop ON volume 200 distance 10 200 vol_fv RPM "
        "freq_fv RPM fvfile_vol Sound/Curves/rpmvol.fv fvfile_freq Sound/Curves/rpmfreq.fv }\n");
    Put("Sound/Curves/rpmvol.fv", test::Curve(0, 10000, 0, 255));
    Put("Sound/Curves/rpmfreq.fv", test::Curve(0, 10000, 10000, 30000));
  }
  void SetUp() override {
    cSoundEventTest::SetUp();
    if (HasFailure()) return;
    test::sSoundTaskEngine::Start();
    const float camera[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 9; ++i) cVariables::CreateAVar(CAMERA[i], camera[i]);
    network.ServerActive = true;
    cVariables::SetPtr("Network.Send", &network);
  }
  void TearDown() override {
    engine.Stop();
    cSoundEventTest::TearDown();
  }
  // Scene loaded and game started through the task, then the soldiers: the local player at the listener and a
  // remote one 30 m down the x axis.
  void StartScene() {
    engine.CreateTask();
    Post(EV_GAME_LEVEL_NAME, const_cast<char*>("Demo"));
    Post(EV_SESSION_SCENE_LOADED);
    ASSERT_TRUE(SoundEffects.LevelLoaded);
    Post(EV_MENU_START_GAME);
    ASSERT_TRUE(SoundEffects.MusicRunning);
    m4 = SoundEffects.FindWeaponSetById(test::M4_ID);
    ASSERT_GE(m4, 0);
    MakeLocal(AddSoldier(0, 5, cVector(0, 0, 0)));
    AddSoldier(1, 6, cVector(30, 0, 0));
  }
  static void Post(u32 id, void* data = nullptr) { test::sSoundTaskEngine::Post(id, data); }
  void Run(int ms) {
    for (int i = 0; i < ms; ++i) {
      platform::AdvanceManualClock(1);
      cGameEngine::Tick();
    }
  }
  // The kit calls since `mark` that start, move, stop or listen; a started buffer is named by its sample.
  std::vector<std::string> Calls(size_t mark) const {
    std::vector<std::string> calls;
    for (size_t i = mark; i < Rec()->calls.size(); ++i) {
      std::string c = Rec()->calls[i];
      int voice = 0, buffer = 0;
      if (std::sscanf(c.c_str(), "Play %d buffer=%d", &voice, &buffer) == 2) {
        const size_t at = c.find("buffer="), end = c.find(' ', at);
        c.replace(at, end - at, "sample=" + NameOfBuffer(buffer));
      }
      for (const char* kind : {"Play ", "Update ", "Stop ", "Listener "})
        if (c.rfind(kind, 0) == 0) calls.push_back(c);
    }
    return calls;
  }
  test::sSoundTaskEngine engine;
  cNetworkSend network{};
  cCollision launch = Record(SoldierId(6), 0, WEAPON_BULLET, cVector(30, 0, 0));
  cCollision hit = Record(SoldierId(6), SoldierId(5), WEAPON_BULLET, cVector(1, 0, 0));
};

TEST_F(SoundScript, ShotsAndHitsReachTheKitAtTheNextUpdate) {
  StartScene();
  Run(60);  // a first update: the listener is placed
  const size_t mark = Mark();
  Post(EV_OBJ_PROJECTILE_LAUNCHED, &launch);
  Post(EV_OBJ_HIT, &hit);
  launch = hit = cCollision{};  // the physics reuses its records at once
  EXPECT_TRUE(Calls(mark).empty());  // nothing before the update
  Run(60);
  const std::vector<std::string> expected = {
      // The remote soldier's shot at him, attenuated over 30 m (198 of 255).
      "Play 0 sample=fire gain=1.000 pitch=1.000 3d=1 loop=0 paused=1",
      "Update 0 gain=0.776 pitch=1.000 pos=0.00,0.00,0.00 paused=1",
      "Update 0 gain=0.776 pitch=1.000 pos=30.00,0.00,0.00 paused=1",
      "Update 0 gain=0.776 pitch=1.000 pos=30.00,0.00,0.00 paused=0",
      // His hit on the local soldier: the explosion for a soldier, then the second one.
      "Play 1 sample=body gain=1.000 pitch=1.000 3d=1 loop=0 paused=1",
      "Update 1 gain=1.000 pitch=1.000 pos=0.00,0.00,0.00 paused=1",
      "Update 1 gain=1.000 pitch=1.000 pos=1.00,0.00,0.00 paused=1",
      "Update 1 gain=1.000 pitch=1.000 pos=1.00,0.00,0.00 paused=0",
      "Play 2 sample=body2 gain=1.000 pitch=1.000 3d=1 loop=0 paused=1",
      "Update 2 gain=1.000 pitch=1.000 pos=0.00,0.00,0.00 paused=1",
      "Update 2 gain=1.000 pitch=1.000 pos=1.00,0.00,0.00 paused=1",
      "Update 2 gain=1.000 pitch=1.000 pos=1.00,0.00,0.00 paused=0",
      // The soldier's playing fire sound follows him; the recorded impact stays on its spot.
      "Update 0 gain=0.776 pitch=1.000 pos=30.00,0.00,0.00 paused=0",
      "Update 1 gain=1.000 pitch=1.000 pos=1.00,0.00,0.00 paused=0",
      "Listener pos=0.00,0.00,0.00 gain=0.996 factors=1.00,1.00,1.00",
  };
  EXPECT_EQ(Calls(mark), expected);
}

// A soldier made by the game walks, jumps and dies; a car is made and its engine runs.
TEST_F(SoundScript, ASoldierWalksJumpsAndDiesAndACarDrives) {
  StartScene();
  test::sHuman& walker = MakeHuman(7, cVector(20, 0, 0));
  Post(EV_GAME_SOLDIER_CREATED, &walker.record);
  cPhCar car(3);
  car.SetupControl();
  car.position = cVector(10, 0, 0);
  char carName[] = "Car";
  sVehicleRecord vehicle{};
  vehicle.state = RECORD_BUILT;
  vehicle.name = carName;
  vehicle.physObject = &car;
  Post(EV_GAME_VEHICLE_CREATED, &vehicle);
  Run(60);  // a first update: the soldier is heard
  size_t mark = Mark();
  cSoundNotify* step = new cSoundNotify;
  *step = cSoundNotify{};
  step->owner = 7;
  step->x = 20;
  Post(EV_SFX_ANIM_NOTIFY, step);
  sPlayerActionSound jump{1, 7};
  Post(EV_SFX_PLAYER_ACTION, &jump);
  car.carEngine.omega = 2000.0f / 9.549296585513721f;
  Run(60);
  EXPECT_EQ(NamesSince(mark), (std::vector<std::string>{"step1", "jumpok", "engine"}));
  const sVehicleSound& v = SoundEffects.Vehicles[SoundEffects.FindVehicleSlot(3)];
  ASSERT_TRUE(v.engineOn);
  // 2000 rpm: volume curve 51, factor 40; 20 m away within 10..200 m.
  EXPECT_NEAR(Rec()->voices[size_t(Voice(v.channels[0]))].params.gain * 255.0f, float(189 * 40 / 255), 1.0f);
  mark = Mark();
  sWorldRequest request{};
  request.record = &walker.record;
  Post(EV_GAME_DELETE_SOLDIER, &request);
  EXPECT_EQ(NamesSince(mark), std::vector<std::string>{"death2"});
  EXPECT_EQ(SoundEffects.FindSoldierSlot(7), -1);
  request.record = &vehicle;
  Post(EV_GAME_DELETE_VEHICLE, &request);
  EXPECT_EQ(SoundEffects.FindVehicleSlot(3), -1);
}

TEST_F(SoundScript, AmmoPickupsAreSilentWhileTheAmmoStationSounds) {
  StartScene();
  test::WriteFile("soldier.option", "option { weapon 0 { bullets 30 } }");
  soldiers[0]->control.LoadOptionFromText("soldier.option");
  soldiers[0]->control.GetPrimary()->bullets = 10;  // a station refills only what is missing
  Run(60);
  size_t mark = Mark();
  Post(EV_SFX_AMMO_STATION, reinterpret_cast<void*>(1));
  Post(EV_SFX_ADD_AMMO, reinterpret_cast<void*>(5));
  EXPECT_EQ(NamesSince(mark), std::vector<std::string>{"ammo0"});
  mark = Mark();
  Post(EV_SFX_AMMO_STATION, nullptr);
  Post(EV_SFX_ADD_AMMO, reinterpret_cast<void*>(5));
  EXPECT_EQ(NamesSince(mark), std::vector<std::string>{"addammo0"});
}

TEST_F(SoundScript, LoopbackOutputSoundsAtTheShots) {
  cSoundManager::Done();
  platform::SoundKitSelectDevice(platform::eSoundDevice::Loopback);
  if (!cSoundManager::Init(true, SoundQualityRate(1))) GTEST_SKIP() << "no loopback device";
  StartScene();
  std::vector<s16> out(2 * 1024);
  auto level = [&] {
    EXPECT_TRUE(platform::SoundKitRenderLoopback(out.data(), 1024));
    return test::Rms(out, 0) + test::Rms(out, 1);
  };
  Run(60);
  EXPECT_LT(level(), 1.0);  // no shot yet
  Post(EV_OBJ_PROJECTILE_LAUNCHED, &launch);
  Post(EV_OBJ_HIT, &hit);
  EXPECT_LT(level(), 1.0);  // queued until the update
  Run(60);
  const double loud = level();
  EXPECT_GT(loud, 100.0);
  level();
  EXPECT_LT(level(), loud / 50);  // the short samples have ended
}

}  // namespace
