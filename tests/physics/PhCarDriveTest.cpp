// The demo car from its own blocks and files on generated levels: it settles on its wheels, a seated soldier drives
// it (throttle, automatic shifts, brake, steering, handbrake), and its graphics matrices stay within their limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "physics/CarControl.h"
#include "physics/PhCar.h"
#include "physics/PhEngine.h"
#include "physics/PhGunBase.h"
#include "physics/PhWheel.h"
#include "tests/physics/DemoCarFixture.h"
#include "tools/CarModel.h"
#include "tools/CarReader.h"

namespace {
constexpr float kGravity = 9.8f;

bool Finite(const cVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class DemoCar : public test::cDemoCarTest {
 protected:
  static float LoadSum(const cPhCar& car) {
    float sum = 0;
    for (int i = 0; i < car.WheelCount(); ++i) sum += car.Wheel(i)->load;
    return sum;
  }
  static void ExpectFinite(const cPhCar& car) {
    EXPECT_TRUE(Finite(car.position) && Finite(car.velocity) && Finite(car.angularVelocity));
    for (int i = 0; i < car.WheelCount(); ++i) {
      const cPhWheel& w = *car.Wheel(i);
      EXPECT_TRUE(std::isfinite(w.spin) && std::isfinite(w.load) && std::isfinite(w.travel) && Finite(w.patch)) << i;
    }
    EXPECT_TRUE(std::isfinite(car.steeringFeedback) && std::isfinite(car.carEngine.omega));
  }
};
}  // namespace

// Dropped on flat ground and on a ramp with its brakes on, the car comes to rest on its wheels: the wheel loads carry
// its weight and its body stays clear of the ground.
TEST_F(DemoCar, SettlesOnItsWheelsCarryingItsWeight) {
  const struct {
    const char* name;
    bool ramp;
  } cases[] = {{"flat", false}, {"ramp", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    barracks = std::make_unique<test::sBarracks>(false, 110);
    AddLevel(c.ramp ? test::FloorAndRamp(5) : test::GroundWith());
    cPhCar* car = Car(c.ramp ? cVector(10, 2.5f, 0) : cVector(0, 0, 0), cVector(0, 0, 1));
    ASSERT_NE(car, nullptr);
    ASSERT_EQ(car->WheelCount(), 4);
    Steps(300);
    const cVector rest = car->position;
    Steps(100);
    // At rest: it stays put over a second, its speed only the suspension's small jitter.
    EXPECT_LT((car->position - rest).Len(), 0.02f);
    EXPECT_LT(car->velocity.Len(), 0.15f);
    const float weight = car->mass * kGravity * (c.ramp ? car->axis[1].y : 1.0f);
    EXPECT_NEAR(LoadSum(*car), weight, weight * 0.05f);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(car->Wheel(i)->contact, 1) << i;
      EXPECT_GT(car->Wheel(i)->travel, 0.0f) << i;
      EXPECT_LT(car->Wheel(i)->travel, car->Wheel(i)->SpringEnd()) << i;
    }
    ExpectFinite(*car);
  }
}

// A soldier in the driver's seat: forward engages first gear and the gearbox shifts up by itself as the car gains
// speed; steering turns it; the brake stops it; the handbrake locks the rear wheels. Nothing turns NaN.
TEST_F(DemoCar, ASeatedSoldierDrivesShiftsBrakesAndSteers) {
  AddLevel(test::GroundWith());
  cPhCar* car = Car(cVector(0, 0, 80), cVector(0, 0, 1));
  ASSERT_NE(car, nullptr);
  cCarControl* control = car->Control();
  cPhHuman* soldier = barracks->Soldier(1, cVector(3, 0, 80));
  cHumanControl& driver = *soldier->Human();
  Steps(100);
  ASSERT_TRUE(driver.EnterVehicle(control, CAR_DRIVER));
  const auto hold = [&](float forward, float sideways, int steps) {
    for (int i = 0; i < steps; ++i) {
      driver.MoveForward(forward);
      driver.MoveSideways(sideways);
      Steps(1);
    }
  };
  hold(1, 0, 500);
  EXPECT_TRUE(control->IsEngineRunning());
  EXPECT_GT(Forward(*car), 15.0f);
  EXPECT_GE(control->GetGear(), 3);
  ExpectFinite(*car);

  // Backwards on the stick while rolling forward is the brake: the car stops within 4 s.
  int braking = 0;
  for (; braking < 400 && car->velocity.Len() > 0.3f; ++braking) hold(-1, 0, 1);
  EXPECT_LT(braking, 400);
  EXPECT_NEAR(car->axis[1].y, 1.0f, 0.01f);

  // Steering turns the car's heading as it drives off again.
  const cVector heading = car->axis[2];
  hold(1, 1, 300);
  EXPECT_LT(car->axis[2].Dotproduct(heading), std::cos(0.3f));
  EXPECT_GT(Forward(*car), 3.0f);

  // The handbrake locks the rear wheels while the car still rolls.
  driver.Jump(true);
  hold(0, 0, 30);
  EXPECT_GT(car->velocity.Len(), 1.0f);
  EXPECT_EQ(car->Wheel(0)->spin, 0.0f);
  EXPECT_EQ(car->Wheel(1)->spin, 0.0f);
  EXPECT_NE(car->Wheel(2)->spin, 0.0f);
  driver.Jump(false);
  hold(0, 0, 300);
  ExpectFinite(*car);
}

// A driver holds the steering key at a steady speed: the car answers within half a second and is round a quarter
// turn within 2.6 s (a full circle in about 8-10 s, what the tyres' grip allows), still rolling at half its speed or
// more. Tyres that gripped only once they slid sideways fast turned it by 2 degrees in the first half second and spun
// it out of the turn at 20 m/s.
TEST_F(DemoCar, HeldSteeringTurnsTheCarPromptlyWithoutSpinningIt) {
  for (const float speed : {5.0f, 10.0f, 20.0f}) {
    SCOPED_TRACE(testing::Message() << speed << " m/s");
    Scene();
    cPhCar* car = Car(cVector(0, 0, 80), cVector(0, 0, 1));
    ASSERT_NE(car, nullptr);
    cHumanControl& driver = *barracks->Soldier(1, cVector(3, 0, 80))->Human();
    Steps(100);
    ASSERT_TRUE(driver.EnterVehicle(car->Control(), CAR_DRIVER));
    for (int i = 0; i < 1000 && Forward(*car) < speed; ++i) {
      driver.MoveForward(1);
      Steps(1);
    }
    ASSERT_GE(Forward(*car), speed);
    // Throttle only to hold the speed; the heading is added up step by step.
    const auto heading = [&] { return std::atan2(-car->axis[2].x, -car->axis[2].z); };
    float last = heading(), turned = 0, slowest = speed;
    int steps = 0, answered = -1;
    for (; steps < 260 && std::fabs(turned) < 1.5707964f; ++steps) {
      driver.MoveForward(Forward(*car) < speed ? 1.0f : 0.0f);
      driver.MoveSideways(1);
      Steps(1);
      turned += std::remainder(heading() - last, 6.2831853f);
      last = heading();
      slowest = std::fmin(slowest, Forward(*car));
      if (answered < 0 && std::fabs(turned) >= 5 / 57.29578f) answered = steps;
    }
    EXPECT_GE(answered, 0);
    EXPECT_LE(answered, 50) << "the first 5 degrees took " << answered << " steps";
    EXPECT_LT(steps, 260) << "turned " << turned * 57.29578f << " degrees in 2.6 s";
    EXPECT_GE(slowest, speed * 0.5f);
    EXPECT_NEAR(car->axis[1].y, 1.0f, 0.1f);
  }
}

// The tilt of the body model follows the measured acceleration only up to 10 m/s² either way.
TEST_F(DemoCar, TiltMatrixIsLimited) {
  AddLevel(test::GroundWith());
  cPhCar* car = Car(cVector(0, 0, 0), cVector(0, 0, 1));
  ASSERT_NE(car, nullptr);
  cMatrix tilt;
  car->tiltMatrix = &tilt;
  const auto tiltAt = [&](float a) {
    car->filteredAcceleration = car->axis[2] * a + car->axis[0] * a;
    car->UpdateGraphics();
    return tilt;
  };
  const cMatrix level = tiltAt(0), limit = tiltAt(10), beyond = tiltAt(1000);
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(beyond.m[k], limit.m[k], 1e-6f) << k;
  // At the limit the model pitches by 0.33 rad.
  EXPECT_NEAR(std::acos(limit.Row(1).Dotproduct(level.Row(1)) / limit.Row(1).Len()),
              std::hypot(10 * 0.033f, 10 * 0.013f), 0.02f);
  car->tiltMatrix = nullptr;
}

// An owner car driven here and its replicated copy in another world, the owner's records handed over every step as
// the client would send them: the copy follows the drive, and its wheels and engine turn with the owner's.
TEST_F(DemoCar, AReplicatedCopyTracksItsOwnerOverADrive) {
  AddLevel(test::GroundWith());
  barracks->world.netPacking = 1;
  cPhCar* owner = Car(cVector(0, 0, 60), cVector(0, 0, 1));
  ASSERT_NE(owner, nullptr);
  cPhEngine elsewhere;
  const sCarData request =
      test::VehicleRequest(PH_TYPE_CAR | 4, blocks, test::kDemoCarText, cVector(0, 0, 60), cVector(0, 0, 1));
  auto* info = static_cast<sCarInfo*>(elsewhere.CreateCar(&request));
  ASSERT_NE(info, nullptr);
  cPhCar* copy = info->control->car;
  ASSERT_EQ(copy->id & PH_ID_NETMAIN, 0u);

  cCarControl& drive = *owner->Control();
  Steps(100);  // settled on its wheels first
  drive.StartEngine();
  drive.SetGearboxMode(false);
  drive.ShiftGear(1);
  drive.brakeDirect = 0;
  drive.steeringDirect = 1;
  float worst = 0;
  for (int i = 0; i < 600; ++i) {
    drive.throttleKey = 1;
    drive.brakeKey = 0;
    drive.steering = i > 300 ? 0.3f : 0.0f;
    Steps(1);
    if (owner->network.GetMask()) {
      cNetBuffer message;
      ASSERT_EQ(owner->network.Pack(&message), 1u);
      owner->network.ClearMask(0xFFFFFFFFu);
      message.SetReadPosBits(10);
      ASSERT_TRUE(copy->Control()->UpdateNetCar(message));
    }
    elsewhere.Run(PH_STEP);
    if (i > 100) worst = std::fmax(worst, (copy->position - owner->position).Len());
  }
  EXPECT_GT(Forward(*owner), 5.0f);
  EXPECT_LT(worst, 0.5f);
  EXPECT_NEAR(copy->axis[2].Dotproduct(owner->axis[2]), 1.0f, 1e-3f);
  EXPECT_NEAR(copy->Wheel(2)->spin, owner->Wheel(2)->spin, 1.0f);
  EXPECT_NEAR(copy->carEngine.omega, owner->carEngine.omega, 10.0f);
  EXPECT_NEAR(copy->Control()->steering, 0.3f, 1e-3f);
  ExpectFinite(*copy);
}

// A car driven at 10 m/s into the side of a standing one: the pair's point-in-box contacts turn the hit into a push,
// so the two end on the same side of each other as they started, and neither takes off. From about 15 m/s the
// mover's corners, level with the other box's top and bottom faces, are pushed out vertically and it passes through;
// that is the body pair test's, which this step uses as it stands.
TEST_F(DemoCar, ACarDrivenIntoAnotherPushesItInsteadOfPassingThrough) {
  AddLevel(test::GroundWith());
  cPhCar* standing = Car(cVector(0, 0, 0), cVector(1, 0, 0));
  const sCarData request =
      test::VehicleRequest(PH_TYPE_CAR | PH_ID_NETMAIN | 5, blocks, test::kDemoCarText, cVector(0, 0, 5.5f),
                           cVector(0, 0, 1));
  auto* info = static_cast<sCarInfo*>(barracks->world.CreateCar(&request));
  ASSERT_NE(standing, nullptr);
  ASSERT_NE(info, nullptr);
  cPhCar* moving = info->control->car;
  Steps(100);
  moving->velocity = moving->axis[2] * -10.0f;
  Steps(200);
  EXPECT_GT(moving->position.z, standing->position.z);
  EXPECT_LT(moving->position.y, 3.0f);
  EXPECT_LT(standing->position.y, 3.0f);
  ExpectFinite(*moving);
  ExpectFinite(*standing);
}

// The demo gun base stands in the way as a solid: a car driven at it from ahead or from the side stops at the face
// of its drawn model and the gun base does not move; a soldier walking into it stops at its side; its gunner stays
// in his seat.
TEST_F(DemoCar, AGunBaseStopsACarAndASoldierAtItsDrawnFaces) {
  AddLevel(test::GroundWith());
  cPhGunBase description;
  ASSERT_TRUE(ReadCarDescription(std::string(RAVX_DATA_FOLDER) + "/Sources/Gunbase/gunbase.txt", description));
  const std::vector<u8> gunBlock = description.WriteBlocks();
  // The drawn model's box, as the content tool writes it.
  cVector drawnMin, drawnMax;
  const std::string model = MeshModelText("Body", description);
  const size_t box = model.find("cBoundingBox");
  ASSERT_NE(box, std::string::npos);
  ASSERT_EQ(std::sscanf(model.c_str() + box, "cBoundingBox { cMin { %f %f %f } cMax { %f %f %f } }", &drawnMin.x,
                        &drawnMin.y, &drawnMin.z, &drawnMax.x, &drawnMax.y, &drawnMax.z),
            6);
  const sCarData request = test::VehicleRequest(PH_TYPE_GUNBASE | PH_ID_NETMAIN | 6, gunBlock, "", cVector(0, 0, 0),
                                                cVector(0, 0, 1));
  auto* info = static_cast<sCarInfo*>(barracks->world.CreateCar(&request));
  ASSERT_NE(info, nullptr);
  cPhCar* gun = info->control->car;
  ASSERT_NE(dynamic_cast<cPhGunBase*>(gun), nullptr);
  const cVector gunAt = gun->position;

  // The car is driven at it front first in first gear, full throttle, from 8 m out; it meets it at about 6 m/s.
  for (const cVector& from : {cVector(0, 0, 8), cVector(8, 0, 0), cVector(0, 0, -8), cVector(-6, 0, 6)}) {
    SCOPED_TRACE(testing::Message() << "from " << from.x << " " << from.z);
    const cVector toward = ~from;
    const sCarData carRequest =
        test::VehicleRequest(PH_TYPE_CAR | PH_ID_NETMAIN | 5, blocks, test::kDemoCarText, from, toward);
    auto* carInfo = static_cast<sCarInfo*>(barracks->world.CreateCar(&carRequest));
    ASSERT_NE(carInfo, nullptr);
    cPhCar* car = carInfo->control->car;
    cCarControl& drive = *car->Control();
    Steps(100);
    drive.StartEngine();
    drive.SetGearboxMode(false);
    drive.ShiftGear(1);
    drive.brakeDirect = 0;
    // The car's front (its nearest point along the way back) when it first comes to a stop.
    const auto front = [&] {
      float nearest = 1e9f;
      for (int i = 0; i < car->pointCount; ++i) nearest = std::fmin(nearest, car->worldPoints[i].Dotproduct(toward));
      return nearest;
    };
    float fastest = 0, stoppedAt = NAN;
    for (int i = 0; i < 400; ++i) {
      drive.throttleKey = 1;
      drive.brakeKey = 0;
      Steps(1);
      fastest = std::fmax(fastest, Forward(*car));
      if (fastest > 3.0f && Forward(*car) < 0.5f && std::isnan(stoppedAt)) stoppedAt = front();
    }
    EXPECT_GT(fastest, 3.0f) << "the car was not driven at it";
    // Still on the side it came from. Met head on, the car stops with its front at the drawn face (the gun base
    // stands at the origin with its model's axes); pushing on, it may slide off to a side.
    const float along = car->position.Dotproduct(toward);
    EXPECT_GT(along, 0.6f + 1.0f) << along;
    if (from.x == 0 || from.z == 0) {
      const cVector face(toward.x > 0 ? drawnMax.x : drawnMin.x, 0, toward.z > 0 ? drawnMax.z : drawnMin.z);
      EXPECT_NEAR(stoppedAt, face.Dotproduct(toward), 0.05f);
    }
    EXPECT_LT(car->position.y, 3.0f);
    EXPECT_EQ(gun->position, gunAt);
    EXPECT_EQ(gun->velocity.Len(), 0.0f);
    ExpectFinite(*car);
    barracks->world.DeleteObject(car->id);
    Steps(1);
  }

  // A soldier walks at it from 3 m: it stops at its side, and one seated as its gunner stays in the seat.
  cPhHuman* walker = barracks->Soldier(1, cVector(0, 0, -3));
  cPhHuman* gunner = barracks->Soldier(2, cVector(3, 0, 0));
  Steps(50);
  ASSERT_TRUE(gunner->Human()->EnterVehicle(gun->Control(), CAR_GUNNER));
  Steps(10);
  const cVector seat = gunner->position;
  for (int i = 0; i < 300; ++i) {
    walker->Human()->MoveForward(1);
    Steps(1);
  }
  EXPECT_LT(walker->position.z, drawnMin.z) << "the soldier walked into the gun base";
  EXPECT_GT(walker->position.z, drawnMin.z - 0.6f) << "the soldier did not walk up to it";
  EXPECT_EQ(gunner->Human()->GetVehicleControl(), gun->Control());
  EXPECT_EQ(gunner->Human()->GetSeat(), int(CAR_GUNNER));
  EXPECT_LT((gunner->position - seat).Len(), 0.01f);
  EXPECT_EQ(gun->position, gunAt);
}

// The soldiers seated in the demo car, none protected by his seat, ride a drive over flat ground and through a
// turn without a scratch: their seats keep them clear of the ground they ride over.
TEST_F(DemoCar, SeatedSoldiersRideADriveUnhurt) {
  AddLevel(test::GroundWith());
  cPhCar* car = Car(cVector(0, 0, 60), cVector(0, 0, 1));
  ASSERT_NE(car, nullptr);
  cCarControl* control = car->Control();
  const car_passanger seats[] = {CAR_DRIVER, CAR_GUNNER, CAR_PASSANGER1, CAR_PASSANGER2, CAR_PASSANGER3};
  std::vector<cPhHuman*> crew;
  for (int n = 0; n < 5; ++n) crew.push_back(barracks->Soldier(u32(1 + n), cVector(4.0f + 2 * n, 0, 60)));
  Steps(100);
  for (int n = 0; n < 5; ++n) ASSERT_TRUE(crew[size_t(n)]->Human()->EnterVehicle(control, seats[n])) << n;
  cHumanControl& driver = *crew[0]->Human();
  for (int i = 0; i < 1200; ++i) {
    driver.MoveForward(1);
    driver.MoveSideways(i > 600 ? 1.0f : 0.0f);
    Steps(1);
  }
  EXPECT_GT(car->velocity.Len(), 5.0f) << "the car was not driven";
  for (int n = 0; n < 5; ++n) {
    EXPECT_EQ(crew[size_t(n)]->damage, 0.0f) << "seat " << seats[n];
    EXPECT_EQ(crew[size_t(n)]->Human()->GetVehicleControl(), control) << "seat " << seats[n];
  }
  ExpectFinite(*car);
}

// An empty car rolling into a soldier hurts him for no one (all bits set), never for 0, which would make his death
// his own; with a driver the hurt is the driver's.
TEST_F(DemoCar, ADriverlessCarHurtsForNoOne) {
  for (const bool driven : {false, true}) {
    SCOPED_TRACE(driven ? "driven" : "driverless");
    Scene();
    cPhCar* car = Car(cVector(0, 0, 20), cVector(0, 0, 1));
    ASSERT_NE(car, nullptr);
    cPhHuman* soldier = barracks->Soldier(1, cVector(0, 0, 0));
    cPhHuman* driver = barracks->Soldier(2, cVector(3, 0, 20));
    Steps(100);
    if (driven) {
      ASSERT_TRUE(driver->Human()->EnterVehicle(car->Control(), CAR_DRIVER));
    }
    bool hurt = false;
    for (int i = 0; i < 200 && !hurt; ++i) {
      car->velocity = car->axis[2] * -12.0f;
      Steps(1);
      hurt = soldier->damage > 0;
    }
    ASSERT_TRUE(hurt);
    EXPECT_EQ(soldier->lastAttacker, driven ? driver->gameId : u32(-1));
  }
}

// A car driven under a low beam scrapes its unprotected rider against it: the scrape hurts him as the level does,
// with no attacker, not as a driverless car's blow that scores nobody.
TEST_F(DemoCar, ARiderScrapedByTheLevelIsHurtAsByTheLevel) {
  AddLevel(test::GroundWith());
  cPhCar* car = Car(cVector(0, 0, 0), cVector(0, 0, 1));
  ASSERT_NE(car, nullptr);
  cPhHuman* rider = barracks->Soldier(1, cVector(4, 0, 0));
  Steps(100);
  ASSERT_TRUE(rider->Human()->EnterVehicle(car->Control(), CAR_GUNNER));
  Steps(60);  // past the settling of the seat change
  ASSERT_EQ(rider->damage, 0.0f);
  rider->lastAttacker = 7;  // an earlier hit
  // The beam comes down over the car's roof into the rider's upper body.
  const float low = rider->boxCentre.y + 0.3f;
  ASSERT_LT(car->worldBox.max.y, low);
  std::vector<u8> beamBlock;
  test::AddLevel(barracks->world, test::SlabMesh(cVector(-4, low, -4), cVector(4, low + 0.5f, 4)), beamBlock);
  bool hurt = false;
  for (int i = 0; i < 100 && !hurt; ++i) {
    Steps(1);
    hurt = rider->damage > 0;
  }
  ASSERT_TRUE(hurt) << "the rider was not scraped: car at " << car->position.y << ", rider at " << rider->position.y;
  EXPECT_EQ(rider->Human()->GetVehicleControl(), car->Control());
  EXPECT_EQ(rider->lastAttacker, 0u);
}
