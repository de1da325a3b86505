// The car control on a car whose wheel values the test sets: input shaping through the control curves, the driving
// aids, nitro, the option entries, and the seats.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kernel/FileManager.h"
#include "kernel/Function.h"
#include "kernel/Log.h"
#include "physics/CarControl.h"
#include "physics/PhCar.h"
#include "physics/PhWheel.h"
#include "physics/PhysicsEvents.h"
#include "tests/common/TestCommon.h"
#include "tests/physics/CarFixtures.h"

namespace {
using test::posted;

// Drives a cCarControl, bound to a bare four-wheeled car, in steps of 10 ms and compares the
// result with values worked out from small curves. The fixture writes the curves to disk and sets
// up the wheels before it makes the control and binds it to the gearbox, engine and car. A test
// then sets keys or wheel values, runs PostEvent or calls a request directly, and reads the
// outcome from the public fields. Events land in the shared list posted, which the base fixture
// empties before each test.
class CarControl : public test::cCarDataTest {
 protected:
  // The base set-up comes first because it starts the file manager and clears the event list.
  // Curve samples are fractions of the range from yMin to yMax, so {1, 1} over 0 to 2 is a
  // constant 2.
  void SetUp() override {
    cCarDataTest::SetUp();
    test::WriteCurve("kormany_szog.fv", 0, 1, {0.5f, 1});      // steering rate factor by steering time
    test::WriteCurve("kormany_sebesseg.fv", 0, 2, {1, 1});     // steering rate 2
    test::WriteCurve("kormany_limit.fv", 0, 0.8f, {1, 1});     // steering limit 0.8
    test::WriteCurve("kormany_visszahuzas.fv", 0, 1, {1, 1});  // return rate 1
    test::WriteCurve("fek_sebesseg.fv", 0, 0.6f, {1, 1});      // brake limit 0.6
    // Straight lines from 0 to 1, so a key held for 0.3 s gives a pedal value of 0.3.
    for (const char* key : {"gaz_bill.fv", "fek_bill.fv", "kezifek_bill.fv"}) test::WriteCurve(key, 0, 1, {0, 1});
    car.id = PH_TYPE_CAR | PH_ID_NETMAIN | 5;
    car.CreateWheels(4);
    for (int i = 0; i < 4; ++i) {
      car.Wheel(i)->tyre.radius = 0.3f;
      car.Wheel(i)->attach.Set(i & 1 ? 1.0f : -1.0f, 0, i < 2 ? -1.5f : 1.5f);
    }
    control = new cCarControl;
    control->Set(&car.gearbox, &car.carEngine, &car);
  }
  void TearDown() override {
    // The control goes first, while the car it is bound to and the file manager still exist.
    delete control;
    cCarDataTest::TearDown();
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) control->PostEvent(dt);
  }
  static constexpr float dt = 0.01f;
  cPhCar car;
  cCarControl* control = nullptr;
};
}  // namespace

TEST_F(CarControl, ThrottleKeyWindsUpAndTenTimesFasterDown) {
  control->throttleKey = 1;
  Steps(50);
  EXPECT_NEAR(control->throttle, 0.5f, 1e-4f);
  Steps(100);
  EXPECT_FLOAT_EQ(control->throttle, 1);  // held past the curve's range
  control->throttleKey = 0;
  Steps(5);
  EXPECT_NEAR(control->throttle, 0.5f, 1e-4f);
  Steps(10);
  EXPECT_FLOAT_EQ(control->throttle, 0);
  control->handbrakeKey = 1;
  Steps(20);
  EXPECT_NEAR(control->handbrake, 0.2f, 1e-4f);
}

TEST_F(CarControl, SteeringRateReturnAndLimit) {
  control->steeringInput = 1;
  control->PostEvent(dt);
  EXPECT_NEAR(control->steering, 0.5f * 2 * dt, 1e-6f);
  Steps(49);
  const float before = control->steering;
  control->steeringInput = -1;  // reversing starts the steering time again
  control->PostEvent(dt);
  // Had the steering time run on to about 0.5 s, the factor would be about 0.75 and the step 0.015
  // instead of 0.01.
  EXPECT_NEAR(control->steering, before - 0.5f * 2 * dt, 1e-5f);
  control->steeringInput = 1;
  Steps(200);
  EXPECT_FLOAT_EQ(control->steering, 0.8f);  // the limit at this speed
  control->steeringInput = 0;
  control->PostEvent(dt);
  EXPECT_NEAR(control->steering, 0.8f - dt, 1e-5f);
  // Less than the 0.01 that one step returns, so a full subtraction would overshoot to -0.005.
  control->steering = 0.005f;
  control->PostEvent(dt);
  EXPECT_EQ(control->steering, 0);  // within one step's return: snaps to 0
}

// With brakeDirect set, a value put into brake outlives the step and is only cut to the limit of
// 0.6, with no key held. With it cleared, the key's held time drives the pedal: 30 steps give 0.3,
// below the limit.
TEST_F(CarControl, BrakeWrittenDirectlyIsStillLimited) {
  ASSERT_EQ(control->brakeDirect, 1);
  control->brake = 1;
  control->PostEvent(dt);
  EXPECT_FLOAT_EQ(control->brake, 0.6f);
  control->brakeDirect = 0;
  control->brakeKey = 1;
  Steps(30);
  EXPECT_NEAR(control->brake, 0.3f, 1e-4f);
}

TEST_F(CarControl, DrivingAidsByMode) {
  // Each row gets its own car and control: setUp prepares the wheels, one step follows, and check
  // reads what the aid did. The antiLock flag picks whether the aid goes into abs or tc.
  const struct {
    const char* name;
    bool antiLock;
    sDrivingAid aid;
    std::function<void(cPhCar&)> setUp;
    std::function<void(cPhCar&, cCarControl&)> check;
  } cases[] = {
      {"ABS 1 releases braked wheels that slide",
       true,
       {1, 1, 0, 0},
       [](cPhCar& c) {
         for (int i = 0; i < 3; ++i) c.Wheel(i)->brakeApplied = 1;
         c.Wheel(0)->contactVelocity.Set(2, 0, 0);
         c.Wheel(1)->contactVelocity.Set(0.5f, 0, 0);
         c.Wheel(3)->contactVelocity.Set(5, 0, 0);  // not braked
       },
       [](cPhCar& c, cCarControl& control) {
         EXPECT_EQ(c.Wheel(0)->brakeReleased, 1);
         EXPECT_EQ(c.Wheel(1)->brakeReleased, 0);
         EXPECT_EQ(c.Wheel(3)->brakeReleased, 0);
         c.Wheel(0)->contactVelocity.Set(0, 0, 0);
         control.PostEvent(0.01f);
         EXPECT_EQ(c.Wheel(0)->brakeReleased,
                   0);  // brakes again once the slip has fallen
       }},
      {"ABS 2 winds the brake key back",
       true,
       {2, 1, 0.5f, 1},
       [](cPhCar& c) {
         c.Wheel(2)->brakeApplied = 1;
         c.Wheel(2)->contactVelocity.Set(0, 3, 0);
       },
       [](cPhCar&, cCarControl& control) { EXPECT_NEAR(control.brakeKeyTime, 0.5f - 3.5f * 0.01f, 1e-5f); }},
      {"ABS 3 releases a wheel off the mean spin",
       true,
       {3, 2, 0.5f, 0},
       [](cPhCar& c) {
         for (int i = 0; i < 4; ++i) c.Wheel(i)->brakeApplied = 1, c.Wheel(i)->spin = 10;
         // The mean spin is (3 * 10 + 14) / 4 = 11, so wheel 3 is off by 3 and the others by 1, on
         // either side of the aid's 2.
         c.Wheel(3)->spin = 14;
       },
       [](cPhCar& c, cCarControl&) {
         EXPECT_EQ(c.Wheel(3)->brakeReleased, 1);
         EXPECT_EQ(c.Wheel(0)->brakeReleased, 0);
       }},
      {"TC 1 by the backward slide of driven wheels",
       false,
       {1, 1, 0, 1},
       [](cPhCar& c) {
         c.Wheel(0)->driveApplied = 1;
         c.Wheel(0)->rollingDirection.Set(0, 0, 1);
         // This is -3 along the rolling direction. The held throttle key adds 0.01 to its 0.5 and
         // the slide takes off 3 * 0.01, leaving 0.48.
         c.Wheel(0)->contactVelocity.Set(0, 0, -3);
         c.Wheel(1)->contactVelocity.Set(0, 0, -9);  // not driven
       },
       [](cPhCar&, cCarControl& control) { EXPECT_NEAR(control.throttleKeyTime, 0.51f - 0.03f, 1e-5f); }},
      {"TC 2 by the slide of driven, unbraked wheels",
       false,
       {2, 1, 0.5f, 1},
       [](cPhCar& c) {
         c.Wheel(0)->driveApplied = 1;
         c.Wheel(0)->contactVelocity.Set(3, 0, 0);
         // Wheel 1 slides faster but is braked as well, so its 9 must not count; wheel 0 alone
         // costs (0.5 + 1 * 3) * 0.01 = 0.035.
         c.Wheel(1)->driveApplied = c.Wheel(1)->brakeApplied = 1;
         c.Wheel(1)->contactVelocity.Set(9, 0, 0);
       },
       [](cPhCar&, cCarControl& control) { EXPECT_NEAR(control.throttleKeyTime, 0.51f - 0.035f, 1e-5f); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cPhCar testCar;
    testCar.id = PH_TYPE_CAR | PH_ID_NETMAIN;
    testCar.CreateWheels(4);
    cCarControl aided;
    aided.Set(&testCar.gearbox, &testCar.carEngine, &testCar);
    (c.antiLock ? aided.abs : aided.tc) = new sDrivingAid(c.aid);
    aided.brake = 0.5f;
    aided.brakeKeyTime = 0.5f;
    aided.throttleKey = 1;
    aided.throttleKeyTime = 0.5f;
    c.setUp(testCar);
    aided.PostEvent(dt);
    c.check(testCar, aided);
  }
}

TEST_F(CarControl, OptionEntries) {
  // The tyre entry names these curves, so they have to be on disk before the options load.
  for (const char* name : {"fx.fv", "force.fv", "damp.fv", "roll.fv", "slip.fv"}) test::WriteCurve(name, 0, 1, {0, 1});
  test::WriteFile("car.option", R"(option {
    ABS 1 2.5 0 0
    TC 2 1 0.5 1
    jetSteer { weight 10 torque 500 }
    nitro { weight 5 boostTime 3 rpm 1.5 torque 2 }
    tyre { frictionX fx.fv force force.fv damping damp.fv frictionRoll roll.fv slip slip.fv frictionZ 0.8 0.9 }
    weapon 0 { type bullet }
  })");
  control->LoadOptionFromText("car.option");
  ASSERT_NE(control->abs, nullptr);
  EXPECT_EQ(control->abs->mode, 1);
  EXPECT_FLOAT_EQ(control->abs->a, 2.5f);
  ASSERT_NE(control->tc, nullptr);
  EXPECT_FLOAT_EQ(control->tc->c, 1);
  ASSERT_NE(control->jetSteer, nullptr);
  EXPECT_FLOAT_EQ(control->jetSteer->torque, 500);
  ASSERT_NE(control->nitro, nullptr);
  EXPECT_FLOAT_EQ(control->nitro->remaining, 3);
  EXPECT_FLOAT_EQ(control->nitro->torque, 2);
  const cTyreModel& tyre = car.Wheel(3)->tyre;
  EXPECT_FLOAT_EQ(tyre.frictionZ[0], 0.9f);  // the second value first
  EXPECT_FLOAT_EQ(tyre.frictionZ[1], 0.8f);
  EXPECT_STREQ(tyre.names[TYRE_SLIP], "slip.fv");
  EXPECT_EQ(tyre.curves[TYRE_FORCE].count, 2);
  EXPECT_NE(control->GetPrimary(),
            nullptr);  // weapons still reach the base control
}

TEST_F(CarControl, NitroBoostsUntilItRunsOut) {
  control->nitro = new sNitro{0.05f, 0.05f, 0, 1.5f, 2, 0};
  const float top = car.carEngine.BoostedMaxOmega();
  EXPECT_TRUE(control->SetBOOST(true));
  EXPECT_FLOAT_EQ(car.carEngine.BoostedMaxOmega(), 1.5f * top);
  EXPECT_FALSE(control->SetBOOST(true));  // twice: factors back to 1, still active
  EXPECT_EQ(control->nitro->active, 1);
  EXPECT_FLOAT_EQ(car.carEngine.BoostedMaxOmega(), top);
  // Switching off in between lets the next request start a boost again and return true.
  EXPECT_FALSE(control->SetBOOST(false));
  EXPECT_TRUE(control->SetBOOST(true));
  // Six steps need 0.06 s, more than the 0.05 s left, so the remaining time must stop at exactly 0
  // and the engine's limit drop back without a SetBOOST(false).
  Steps(6);
  EXPECT_EQ(control->nitro->active, 0);
  EXPECT_EQ(control->nitro->remaining, 0);
  EXPECT_FLOAT_EQ(car.carEngine.BoostedMaxOmega(), top);
  EXPECT_FALSE(control->SetBOOST(true));  // empty
  control->ReloadNitro(10);
  EXPECT_FLOAT_EQ(control->nitro->remaining, 0.05f);
}

// Two starts post 1 and then 2, while the second stop posts nothing, so four calls leave three
// events. The state travels in the event's data pointer, which the sink turns back into an
// integer.
TEST_F(CarControl, EngineRequestsPostTheirState) {
  control->StartEngine();
  control->StartEngine();
  control->StopEngine();
  control->StopEngine();
  const std::vector<std::pair<u32, intptr_t>> expected = {
      {EV_OBJ_ENGINE_STATE, 1}, {EV_OBJ_ENGINE_STATE, 2}, {EV_OBJ_ENGINE_STATE, 0}};
  EXPECT_EQ(posted, expected);
}

TEST_F(CarControl, DamageModesAndRepair) {
  control->SelectDamageMode(1);
  EXPECT_EQ(car.Wheel(0)->damage, -1);
  EXPECT_EQ(car.carEngine.damage, -1);
  control->SelectDamageMode(0);
  car.Wheel(2)->damage = 0.5f;
  car.damage = 0.3f;
  // Repair takes 0.4 off and stops at 0: the wheel goes from 0.5 to 0.1, the car from 0.3 to 0 and
  // not to -0.1.
  control->RepairCar(0.4f);
  EXPECT_NEAR(car.Wheel(2)->damage, 0.1f, 1e-6f);
  EXPECT_EQ(car.damage, 0);
  car.Wheel(3)->damage = 0.7f;  // front right
  control->PostEvent(dt);
  EXPECT_FLOAT_EQ(control->damageDisplay[1], 0.7f);
}

namespace {
// A seated control as the soldier's will be: it learns which vehicle it rides.
struct cRider : cObjectControl {
  bool SetVehicle(cPhObject* vehicle) override {
    riding = vehicle;
    ++calls;
    return true;
  }
  cPhObject* riding = nullptr;
  // Tells a rider that was never called from one that was told null, as riding is null in both
  // cases.
  int calls = 0;
};
}  // namespace

// The car starts without PH_ID_NETMAIN, gains it when a driver whose id carries it sits down, and
// loses it when that driver leaves; its type and number 5 stay the same throughout.
TEST_F(CarControl, SeatsAndTheDriversId) {
  cRider driver, gunner, stranger;
  driver.id = PH_TYPE_HUMAN | PH_ID_NETMAIN | 1;
  car.id = PH_TYPE_CAR | 5;
  control->id = car.id;
  control->seatMask = ~(1u << 2);
  EXPECT_FALSE(control->SetPassanger(&gunner, car_passanger(2)));  // masked
  EXPECT_TRUE(control->SetPassanger(&gunner, CAR_GUNNER));
  EXPECT_FALSE(control->SetPassanger(&stranger, CAR_GUNNER));  // taken
  EXPECT_TRUE(control->SetPassanger(&driver, CAR_DRIVER));
  EXPECT_EQ(car.id, PH_TYPE_CAR | PH_ID_NETMAIN | 5);
  EXPECT_TRUE(control->GetNetRefresh());
  EXPECT_EQ(control->GetPassanger(CAR_DRIVER), &driver);
  EXPECT_EQ(driver.riding, &car);
  EXPECT_EQ(gunner.riding, &car);
  EXPECT_EQ(stranger.calls, 0);  // refused seats tell nobody

  EXPECT_EQ(control->RemovePassanger(&stranger, false), 0);
  EXPECT_EQ(stranger.calls, 0);
  EXPECT_EQ(control->GetPassanger(CAR_DRIVER), &driver);
  EXPECT_EQ(control->RemovePassanger(&gunner, false), 1);
  // A held throttle shows that the driver's leaving clears it and presses the brake key, so the
  // empty car does not drive on.
  control->throttleKey = 1;
  EXPECT_EQ(control->RemovePassanger(&driver, false), 0);
  EXPECT_EQ(control->GetPassanger(CAR_DRIVER), nullptr);
  EXPECT_EQ(driver.riding, nullptr);
  EXPECT_EQ(gunner.riding, nullptr);
  EXPECT_EQ(car.id, PH_TYPE_CAR | 5u);
  EXPECT_EQ(control->throttleKey, 0);
  EXPECT_EQ(control->brakeKey, 1);
}

TEST_F(CarControl, FlipOnlyALyingSlowCar) {
  const cVector place(1, 2, 3), direction(0, 0, 1);
  car.velocity.Set(0.5f, 0, 0);
  control->FlipCar(place, direction);  // on its wheels
  EXPECT_EQ(car.velocity, cVector(0.5f, 0, 0));
  car.axis[1].Set(1, 0, 0);
  // Spin 10 times radius 0.3 gives the 3 m/s. The body's own 0.5 is slow enough, as the last call
  // shows, so it is the turning wheels that prevent the flip here.
  for (int i = 0; i < 2; ++i) car.Wheel(i)->spin = 10;  // 3 m/s
  control->FlipCar(place, direction);
  EXPECT_EQ(car.axis[1], cVector(1, 0, 0));
  for (int i = 0; i < 2; ++i) car.Wheel(i)->spin = 0;
  control->FlipCar(place, direction);
  EXPECT_EQ(car.velocity, cVector(0, 0, 0));
  EXPECT_EQ(car.axis[1], cVector(0, 1, 0));
}
