// Vehicle and HK machine sounds through their real loaders: a car's engine loops started by its engine speed and
// driven by its curves with Doppler, its destruction and collisions, the curve sources read from the car, a released
// vehicle out of reach; HK machines heard only among the nearest, and their destruction.
#include <cmath>

#include "physics/CarControl.h"
#include "physics/PhCar.h"
#include "physics/PhWheel.h"
#include "tests/sound/SoundEventFixture.h"

namespace {

using test::cSoundEventTest;

// The fixture writes sound definitions and curves for one car and the HK machines, builds a
// physics car and loads it as a vehicle. Tests then change the engine speed, position or state of
// the physics objects, let Settle run an update, and read the vehicle and HK slots and the
// recorded voices. The sound code keeps pointers to these records and bodies, so changes reach it
// without another load, and the objects must outlive the slots that use them.
constexpr int CAR_NUMBER = 3;

// One machine with its chain of pointers: the record points to the control and the control to the
// body. The three must stay together at fixed addresses.
struct sHK {
  sHkRecord record{};
  cPhObject body;
  cObjectControl control;
};

class SoundVehicles : public cSoundEventTest {
 public:
  void PutLevelFiles() override {
    test::PutCarControlCurves();
    const std::string s = "Sound/Samples/", d = " volume 255 distance 10 200 ";
    // The order of the definitions gives the index into channels and samples: engine is 0 and
    // slide is 1, which the tests below use directly.
    Put("Sound/Vehicles/Car/Vehicle.dat",
        "#define COLL_GROUND 0xF0001\n"
        "{ type CAR filename " + s + "engine.wav attachtocar ON loop ON volume 200 distance 10 200 vol_fv RPM freq_fv RPM "
        "fvfile_vol Sound/Curves/rpmvol.fv fvfile_freq Sound/Curves/rpmfreq.fv defaultfreq 1000 }\n"
        "{ type CAR filename " + s + "slide.wav attachtocar ON loop ON" + d + "vol_fv SLIDE freq_fv NONE "
        "fvfile_vol Sound/Curves/rpmvol.fv }\n"
        "{ type USE filename " + s + "use.wav" + d + "}\n{ type RELEASE filename " + s + "release.wav" + d + "}\n"
        "{ type VEHICLEDEATH filename " + s + "wreck.wav" + d + "}\n"
        "{ type COLLISION colltype COLL_GROUND filename " + s + "crash.wav" + d + "fvfile_vol Sound/Curves/hit.fv }\n");
    // Maps 0 to 10000 rpm onto volume 0 to 255: 1050 rpm gives 26.8, cut to 26.
    Put("Sound/Curves/rpmvol.fv", test::Curve(0, 10000, 0, 255));
    Put("Sound/Curves/rpmfreq.fv", test::Curve(0, 10000, 10000, 30000));
    // The curve begins at x = 5, so a collision of strength 4 lies below it and stays silent.
    Put("Sound/Curves/hit.fv", test::Curve(5, 50, 100, 255));
    Put("Sound/Vehicles/HK/hk.dat",
        "{ type HK filename " + s + "hkloop.wav loop ON" + d + "vol_fv ACCELERATION freq_fv ACCELERATION "
        "fvfile_vol Sound/Curves/rpmvol.fv fvfile_freq Sound/Curves/rpmfreq.fv }\n"
        "{ type HK_EXPLOSION filename " + s + "hkboom.wav" + d + "}\n"
        "{ type HK_EXPLOSION2 filename " + s + "hkboom2.wav" + d + "}\n");
  }
  void SetUp() override {
    cSoundEventTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so this one has to stop
    // by itself before it uses a level that did not load.
    if (HasFatalFailure()) return;
    carBody = std::make_unique<cPhCar>(CAR_NUMBER);
    cPhCar& car = *carBody;
    // Fills the pointers through which the curve sources read the engine and the wheels, so it
    // comes before the vehicle is loaded.
    car.SetupControl();
    car.position = cVector(10, 0, 0);
    vehicle.state = RECORD_BUILT;
    vehicle.name = name;
    vehicle.physObject = &car;
    SoundEffects.LoadVehicle(&vehicle);
    slot = SoundEffects.FindVehicleSlot(CAR_NUMBER);
    ASSERT_GE(slot, 0);
  }
  // Moves the clock and runs one update. Tests call it twice where a result depends on positions
  // taken in the update before.
  void Settle(u32 ms = 51) {
    Advance(ms);
    SoundEffects.Update();
  }
  void TearDown() override {
    // The slots still refer to the car and its record, so they are released while the fixture's
    // members exist.
    SoundEffects.ReleaseVehicles();
    cSoundEventTest::TearDown();
  }
  cPhCar& Car() { return *carBody; }
  // The engine stores radians per second; the divisor is 60 / (2 pi). For 1050 rpm omega becomes
  // about 110.
  void Rpm(float rpm) { Car().carEngine.omega = rpm / 9.549296585513721f; }
  const platform::cRecordingSoundDevice::sVoice& VoiceOf(int channel) const {
    return Rec()->voices[size_t(Voice(channel))];
  }
  sVehicleSound& V() { return SoundEffects.Vehicles[slot]; }
  int Def(u8 type) const { return SoundEffects.FindVehicleSound(slot, type); }
  sHK& MakeHK(int number, const cVector& at) {
    // Allocated singly so that growth of the vector does not move a machine whose address the
    // sound code and the returned reference hold.
    hks.push_back(std::make_unique<sHK>());
    sHK& h = *hks.back();
    h.body.position = at;
    h.body.active = true;
    h.control.Set(&h.body);
    h.record.objectNumber = number;
    h.record.control = &h.control;
    SoundEffects.LoadHK(&h.record);
    return h;
  }

  char name[4] = "Car";
  std::unique_ptr<cPhCar> carBody;
  sVehicleRecord vehicle{};
  int slot = -1;
  std::vector<std::unique_ptr<sHK>> hks;
};

TEST_F(SoundVehicles, EngineLoopsStartAboveAThousandRpmAndAreLevelledAtOnce) {
  const int engine = 0;
  Rpm(950);
  Settle();
  EXPECT_FALSE(V().engineOn);
  // A negative channel means that the loop has not been started.
  EXPECT_LT(V().channels[engine], 0);
  Rpm(1050);
  const size_t mark = Mark();
  Settle();
  EXPECT_EQ(NamesSince(mark), (std::vector<std::string>{"engine", "slide"}));
  const auto& voice = VoiceOf(V().channels[engine]);
  EXPECT_TRUE(voice.sounding && voice.params.loop && !voice.params.paused);
  // 1050 rpm: volume curve 26, factor trunc(200 x 26 / 255) = 20, at full distance volume 200: 200 x 20 / 255.
  EXPECT_NEAR(voice.params.gain * 255.0f, float(200 * 20 / 255), 0.01f);
  // Frequency: trunc(10000 + 0.105 x 20000) + 1000 at the 22 kHz rate.
  EXPECT_NEAR(voice.params.pitch * 22050.0f, 13100.0f, 2.0f);
  // The slide loop is started with the engine but at volume 0, because its curve gives 0 for a
  // slide of 0.
  EXPECT_FLOAT_EQ(VoiceOf(V().channels[1]).params.gain, 0.0f);  // no wheels slide
  // Out of range the loops stop; back in range they start again.
  Listen(cVector(200, 0, 0));
  Settle();
  EXPECT_FALSE(V().engineOn);
  EXPECT_FALSE(cSoundManager::IsSamplePlaying(V().samples[engine], V().channels[engine]));
}

TEST_F(SoundVehicles, ADestroyedVehicleNearbyPlaysItsDeathOnceAndFallsSilent) {
  Rpm(2000);
  Settle();
  ASSERT_TRUE(V().engineOn);
  // Changes the loaded record in place: a state other than RECORD_BUILT is what the next update
  // takes as destruction.
  vehicle.state = 0;
  const size_t mark = Mark();
  Settle();
  // The second update checks that the death sound is not started again while the state stays 0.
  Settle();
  EXPECT_EQ(NamesSince(mark), std::vector<std::string>{"wreck"});
  EXPECT_FALSE(V().engineOn);
  EXPECT_FALSE(cSoundManager::IsSamplePlaying(V().samples[0], V().channels[0]));
}

TEST_F(SoundVehicles, CarCollisionsNeedDistanceBetweenThemAndEnoughStrength) {
  // Calls PlayCollision directly, without the event ring, so the ring's own duplicate check plays
  // no part here.
  auto hit = [&](const cVector& at, float strength) {
    cCollision record = Record(PH_TYPE_CAR | CAR_NUMBER, test::COLL_GROUND, 0, at);
    record.impulse = cVector(0, strength, 0);
    SoundEffects.PlayCollision(record);
  };
  const size_t mark = Mark();
  hit(cVector(10, 0, 0), 20);
  const int crash = Def(SOUND_TYPE_COLLISION);
  // Ends the first crash, so a voice that is still busy cannot be what keeps the second hit
  // silent.
  Rec()->Finish(Voice(V().channels[crash]));
  hit(cVector(10.5f, 0, 0), 20);  // the same collision
  // 10 units from the first hit, so the distance rule does not reject it and the strength has to.
  hit(cVector(20, 0, 0), 4);      // below the curve's x minimum
  EXPECT_EQ(NamesSince(mark), std::vector<std::string>{"crash"});
}

TEST_F(SoundVehicles, ATeleportedVehicleHasNoDopplerVelocity) {
  Rpm(2000);
  Listen(cVector(10, 0, 0));
  Settle();
  // The second update gives the car a previous position, which the velocity needs.
  Settle();
  Car().position = cVector(10, 0, 2);
  Settle();
  Settle();
  const int engine = V().channels[0];
  EXPECT_GT(std::fabs(VoiceOf(engine).params.vel[2]), 1.0f);  // moving: the velocity trails by one update
  // A jump of 298 units within one 51 ms step would be over 5800 units per second, which must not
  // reach the device as Doppler.
  Car().position = cVector(10, 0, 300);
  // The listener moves along, so the engine loop stays in range and its velocity can still be
  // read.
  Listen(Car().position);
  Settle();
  // Velocity trails by one update, so this second one is where the jump would show.
  Settle();
  for (float v : VoiceOf(engine).params.vel) EXPECT_FLOAT_EQ(v, 0.0f);
}

TEST_F(SoundVehicles, CurveSourcesReadTheCarThroughItsWheelPointers) {
  sCarInfo info;
  float omega = 100, torque = 250, wheels = 4;
  // Wheel 2 carries no load and so has no ground contact; its spin of 5 and its slide must not
  // count.
  float loads[4] = {1, 1, 0, 1}, spins[4] = {2, -2, 5, 4};
  cVector slides[4] = {cVector(3, 4, 0), cVector(0, 0, 0), cVector(9, 9, 9), cVector(0, 1, 0)};
  cCarControl control;
  control.damageDisplay[0] = 0.2f, control.damageDisplay[1] = 0.4f, control.damageDisplay[3] = 0.2f;
  info.engineOmega = &omega;
  info.engineTorque = &torque;
  info.wheelCount = &wheels;
  info.control = &control;
  for (int i = 0; i < 4; ++i) {
    info.load[i] = &loads[i];
    info.rollSpeed[i] = &spins[i];
    info.slideVelocity[i] = &slides[i];
  }
  const struct {
    const char* name;
    float wheelCount;
    u8 source;
    float value;
  } cases[] = {
      {"rpm", 4, CURVE_RPM, 954.9296585f},        {"torque", 4, CURVE_TORQUE, 250},
      {"roll over contacts", 4, CURVE_ROLL, 2},   {"slide over contacts", 4, CURVE_SLIDE, 1.5f},
      {"wheel damage", 4, CURVE_WHEELDAMAGE, 0.2f}, {"no wheels roll", 0, CURVE_ROLL, 0},
      {"no wheels slide", 0, CURVE_SLIDE, 0},     {"a count that is no number", NAN, CURVE_SLIDE, 0},
      {"a negative count", -3, CURVE_ROLL, 0},    {"force is not read", 4, CURVE_FORCE, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The info holds a pointer to this variable, so the new count takes effect without filling the
    // info again.
    wheels = c.wheelCount;
    EXPECT_NEAR(cSoundEffects::CurveSourceValue(info, c.source), c.value, 1e-3f);
  }
  // A car's own wheels reach the sound through the pointers its set-up fills.
  cPhCar real(1);
  // The wheels must exist before SetupControl, which stores pointers to them.
  real.CreateWheels(2);
  const sCarInfo* set = real.SetupControl();
  real.wheels[0].load = 1;
  real.wheels[0].spin = 3;
  real.wheels[1].spin = 9;  // off the ground
  // One loaded wheel with spin 3, divided by two wheels, gives 1.5.
  EXPECT_FLOAT_EQ(cSoundEffects::CurveSourceValue(*set, CURVE_ROLL), 1.5f);
}

TEST_F(SoundVehicles, AReleasedVehicleIsOutOfReach) {
  const size_t mark = Mark();
  SoundEffects.PlayUse(CAR_NUMBER);
  EXPECT_EQ(NamesSince(mark), std::vector<std::string>{"use"});  // named while its sample is loaded
  const size_t released = Mark();
  SoundEffects.ReleaseVehicle(CAR_NUMBER);
  EXPECT_EQ(SoundEffects.FindVehicleSlot(CAR_NUMBER), -1);
  SoundEffects.PlayUse(CAR_NUMBER);
  SoundEffects.PlayRelease(CAR_NUMBER);
  cCollision record = Record(PH_TYPE_CAR | CAR_NUMBER, test::COLL_GROUND, 0, cVector(10, 0, 0));
  record.impulse = cVector(0, 20, 0);
  SoundEffects.PlayCollision(record);
  Settle();
  // Looks at the plays themselves and not at the names, since a name can be found just while its
  // sample is loaded.
  EXPECT_TRUE(PlayedSince(released).empty());
}

TEST_F(SoundVehicles, OnlyTheNearestHKMachinesWithinRangeAreHeard) {
  // maxhk 2, hklen 400.
  for (int i = 0; i < SOUND_HK_SLOTS; ++i) MakeHK(i, cVector(10.0f + 20.0f * float(i), 0, 0));
  MakeHK(9, cVector(1, 0, 0));
  // It would be the nearest of all at distance 1, but a machine without a slot takes no part in
  // the choice.
  EXPECT_EQ(SoundEffects.FindHKSlot(9), -1);  // a ninth machine has no slot
  Settle();  // positions taken
  Settle();
  int heard = 0;
  for (const sHKSound& h : SoundEffects.HKs) heard += h.soundsOn;
  EXPECT_EQ(heard, 2);
  EXPECT_TRUE(SoundEffects.HKs[0].soundsOn && SoundEffects.HKs[1].soundsOn);
  // The nearest moves away: the third takes its place.
  hks[0]->body.position = cVector(1000, 0, 0);
  Settle();
  // Slot 0 is now beyond 400, which leaves those at 30 and 50 as the nearest two.
  Settle();
  EXPECT_FALSE(SoundEffects.HKs[0].soundsOn);
  EXPECT_TRUE(SoundEffects.HKs[2].soundsOn);
}

TEST_F(SoundVehicles, ShotDownAndCrashedHKMachines) {
  sHK& hk = MakeHK(4, cVector(20, 0, 0));
  Settle();
  Settle();
  sHKSound& h = SoundEffects.HKs[SoundEffects.FindHKSlot(4)];
  ASSERT_TRUE(h.soundsOn);
  size_t mark = Mark();
  // The record's weapon field carries the kind of impact here, which chooses between the two
  // explosion sounds.
  SoundEffects.PlayImpact(Record(PH_TYPE_HK | 4, 0, PH_COLL_HK_KILLED, cVector(20, 0, 0)));
  EXPECT_EQ(NamesSince(mark), std::vector<std::string>{"hkboom"});
  // The loops stop inside PlayImpact, before any further update.
  EXPECT_FALSE(h.soundsOn);
  EXPECT_FALSE(cSoundManager::IsSamplePlaying(h.samples[0], h.channels[0]));
  Settle();
  // The body is still active, so the next update starts the loops again; this sets up the crash
  // case.
  ASSERT_TRUE(h.soundsOn);
  mark = Mark();
  hk.body.active = false;
  SoundEffects.PlayImpact(Record(PH_TYPE_HK | 4, 0, PH_COLL_HK_CRASH, cVector(20, 0, 0)));
  EXPECT_EQ(NamesSince(mark), std::vector<std::string>{"hkboom2"});
  Settle();
  EXPECT_FALSE(h.soundsOn);  // silent while its control is idle
  hk.body.active = true;
  Settle();
  EXPECT_TRUE(h.soundsOn);
}

}  // namespace
