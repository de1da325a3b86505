// The car's life and replication side: revive and explosion through its control, the frag id of its driver, and a
// received car state applied to a replicated car.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kernel/Random.h"
#include "network/NetBuffer.h"
#include "network/Network_Car.h"
#include "physics/CarControl.h"
#include "physics/Collision.h"
#include "physics/PhCar.h"
#include "physics/PhEngine.h"
#include "physics/PhWheel.h"
#include "physics/PhysicsEvents.h"
#include "tests/physics/CarFixtures.h"
#include "tests/physics/PhysicsFixtures.h"
#include "tests/physics/RunningClient.h"

namespace {
using test::posted;

class CarLife : public test::cCarInWorld {
 protected:
  // The message of a car record after its channel and id, as a client receives it.
  static cNetBuffer Message(const sNetCarState& state, u32 groups) {
    cNetwork_Car record;
    record.SetEnable(true);
    record.state = state;
    record.AddMask(groups);
    cNetBuffer buffer;
    record.Pack(&buffer);
    buffer.SetReadPosBits(10);
    return buffer;
  }
  static sNetCarState State() {
    sNetCarState s{};
    s.position.Set(10, 2, 5);
    s.velocity.Set(1, 0, 0);
    s.xAxis.Set(0, 0, 1);
    s.yAxis.Set(0, 1, 0);
    s.angularVelocity.Set(0, 0.5f, 0);
    s.wheelSpeed[2] = 12;
    s.engineSpeed = 300;
    s.engineLoad = 0.5f;
    s.steering = 0.25f;
    s.damage = 0.25f;
    s.lastAttacker = 77;
    return s;
  }
};

// A plain body of the kinds a blast reaches, simulated here, at x metres from the car.
cPhObject* Bystander(cPhEngine& world, u32 id, float x) {
  auto* body = new cPhObject;
  body->id = id | PH_ID_NETMAIN;
  body->maxDamage = 10;
  body->position.Set(x, 0, 0);
  world.AddObject(body, true);
  return body;
}
}  // namespace

TEST_F(CarLife, ReceivedStateGoesToTheInterpolatorsAndDamageAtOnce) {
  const sNetCarState s = State();
  cNetBuffer message = Message(s, cNetwork_Car::POSITION | cNetwork_Car::X_AXIS | cNetwork_Car::Y_AXIS |
                                      cNetwork_Car::ANGULAR_VELOCITY | (cNetwork_Car::WHEEL_0 << 2) |
                                      cNetwork_Car::ENGINE_SPEED | cNetwork_Car::ENGINE_LOAD |
                                      cNetwork_Car::STEERING | cNetwork_Car::DAMAGE);
  ASSERT_TRUE(car->Control()->UpdateNetCar(message));
  EXPECT_NEAR(car->damage, 0.25f, 1e-3f);
  EXPECT_EQ(car->lastAttacker, 77u);
  cVector p, v, x;
  car->positionInterpolator.Interpolate(p, v, 0.01f);
  EXPECT_NEAR(p.x, 10, 1e-2f);
  EXPECT_NEAR(v.x, 1, 1e-2f);
  car->xAxisInterpolator.Interpolate(x);
  EXPECT_FLOAT_EQ(x.z, 1);
  float wheel = 0, untouched = -1, steering = 0;
  car->wheelInterpolators[2].Interpolate(wheel);
  car->wheelInterpolators[0].GetActual(untouched);
  car->steeringInterpolator.Interpolate(steering);
  EXPECT_NEAR(wheel, 12, 1e-2f);
  EXPECT_EQ(untouched, 0);
  EXPECT_NEAR(steering, 0.25f, 1e-3f);

  // A lower received damage heals, never below 0.
  sNetCarState healed = s;
  healed.damage = 0;
  car->damage = 0.5f;
  cNetBuffer second = Message(healed, cNetwork_Car::DAMAGE);
  ASSERT_TRUE(car->UnpackNetState(second));
  EXPECT_EQ(car->damage, 0);
}

// A replicated car's step takes its state from the interpolators: the first state is reached at once, the frame
// rebuilt right-handed; received axes along one line (each of unit length) leave the frame as it was. It never
// falls, and its forces step empties the accumulators.
TEST_F(CarLife, ReplicatedCarStepsToTheReceivedState) {
  const sNetCarState s = State();
  cNetBuffer message = Message(s, cNetwork_Car::POSITION | cNetwork_Car::X_AXIS | cNetwork_Car::Y_AXIS |
                                      cNetwork_Car::ENGINE_SPEED | cNetwork_Car::STEERING);
  ASSERT_TRUE(car->UnpackNetState(message));
  car->Integrate(PH_STEP);
  EXPECT_EQ(car->position, s.position);
  EXPECT_EQ(car->velocity, s.velocity);
  EXPECT_EQ(car->axis[0], s.xAxis);
  EXPECT_EQ(car->axis[1], s.yAxis);
  EXPECT_EQ(car->axis[2], s.xAxis % s.yAxis);
  EXPECT_FLOAT_EQ(car->carEngine.omega, 300);
  EXPECT_FLOAT_EQ(car->Control()->steering, 0.25f);
  car->ApplyForces(PH_STEP);
  EXPECT_EQ(car->force, cVector(0, 0, 0));
  EXPECT_EQ(car->position, s.position);

  // Two axes along one line span no frame: the record is refused and the car keeps its own.
  sNetCarState along = s;
  along.yAxis = along.xAxis;
  cNetBuffer degenerate = Message(along, cNetwork_Car::X_AXIS | cNetwork_Car::Y_AXIS);
  ASSERT_FALSE(car->UnpackNetState(degenerate));
  for (int i = 0; i < 300; ++i) car->Integrate(PH_STEP);
  EXPECT_EQ(car->axis[1], s.yAxis);
  EXPECT_EQ(car->axis[2], s.xAxis % s.yAxis);

  // Placed like any car: the interpolators take the new place, so the step keeps it.
  const cVector at(-4, 1, 6), ahead(0, 0, 1);
  car->Place(&at, &ahead);
  car->Integrate(PH_STEP);
  EXPECT_EQ(car->position, at + cVector(0, 2, 0));
  EXPECT_EQ(car->axis[2], ahead);
}

TEST_F(CarLife, ReceivedStateRefusedWhole) {
  sNetCarState s = State();
  // Simulated here: ignored.
  car->id |= PH_ID_NETMAIN;
  cNetBuffer own = Message(s, cNetwork_Car::DAMAGE);
  EXPECT_FALSE(car->UnpackNetState(own));
  car->id &= ~PH_ID_NETMAIN;
  // Cut short.
  cNetBuffer cut = Message(s, cNetwork_Car::POSITION | cNetwork_Car::DAMAGE);
  cut.SetSizeBits(cut.GetSizeBits() - 20);
  EXPECT_FALSE(car->UnpackNetState(cut));
  // Axes that are no rotation's, or not finite.
  for (const float bad : {1000.0f, 0.0f, std::numeric_limits<float>::quiet_NaN()}) {
    s.xAxis.Set(bad, 0, 0);
    cNetBuffer axis = Message(s, cNetwork_Car::X_AXIS | cNetwork_Car::DAMAGE);
    EXPECT_FALSE(car->UnpackNetState(axis)) << bad;
  }
  // The raw axes are the record's only floats without bounds of their own: a second axis that is not finite, not
  // of unit length, or nearly along the first is refused with the damage beside it.
  const cVector before = car->position;
  for (const cVector& y : {cVector(std::numeric_limits<float>::infinity(), 0, 0), cVector(0, 3e38f, 0),
                           ~cVector(0, 0.2f, 1), cVector(0, 0, -1)}) {
    sNetCarState bad = State();
    bad.yAxis = y;
    cNetBuffer message = Message(bad, cNetwork_Car::POSITION | cNetwork_Car::X_AXIS | cNetwork_Car::Y_AXIS |
                                          cNetwork_Car::DAMAGE);
    EXPECT_FALSE(car->UnpackNetState(message)) << y.x << " " << y.y << " " << y.z;
    car->Integrate(PH_STEP);
    EXPECT_EQ(car->position, before);
  }
  EXPECT_EQ(car->damage, 0);
  EXPECT_EQ(car->lastAttacker, 0u);
}

// Without a driver a car's hurt names no one: 0 would name the victim himself.
TEST_F(CarLife, FragIdIsTheDriversAndNoOnesWithoutOne) {
  cCarControl* control = car->Control();
  EXPECT_EQ(u32(control->GetFragID()), u32(-1));
  cPhObject driverBody;
  driverBody.gameId = 42;
  cObjectControl driver;
  driver.Set(&driverBody);
  ASSERT_TRUE(control->SetPassanger(&driver, CAR_DRIVER));
  EXPECT_EQ(control->GetFragID(), 42ul);
  control->RemovePassanger(&driver, false);
}

TEST_F(CarLife, SetActiveExplodesOnceAndRevives) {
  car->id |= PH_ID_NETMAIN;
  car->boxCentre.Set(0, 0, 0);
  cCarControl* control = car->Control();
  u32 state = RandomSeed;
  RandomStep(state);
  RandomStep(state);
  const float g = (float(RandomStep(state)) * 2.0f / RANDOM_MAX - 1.0f) * 10.0f;
  EXPECT_FALSE(control->SetActive(false));
  EXPECT_EQ(car->explosionTimer, 5);
  EXPECT_FLOAT_EQ(car->velocity.y, 7);
  EXPECT_FLOAT_EQ(car->angularVelocity.x, g);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].first, EV_OBJ_HIT);
  const auto* hit = reinterpret_cast<const cCollision*>(posted[0].second);
  EXPECT_EQ(hit->kind, PH_COLL_CAR_EXPLOSION);
  EXPECT_EQ(hit->id, car->id);

  // A second explosion while wrecked changes nothing.
  EXPECT_FALSE(control->SetActive(false, true));
  EXPECT_EQ(posted.size(), 1u);
  EXPECT_FLOAT_EQ(car->velocity.y, 7);

  car->active = false;
  car->id &= ~PH_TYPE_CAR;
  EXPECT_TRUE(control->SetActive(true));
  EXPECT_TRUE(car->active);
  EXPECT_EQ(car->explosionTimer, 0);
  EXPECT_TRUE(car->id & PH_TYPE_CAR);
  EXPECT_EQ(car->collideMask, CAR_COLLIDE_MASK);

  // Switched off without an explosion.
  EXPECT_FALSE(control->SetActive(false, false));
  EXPECT_FALSE(car->active);
  EXPECT_EQ(car->explosionTimer, 0);
}

TEST_F(CarLife, BlastDamageAndPushFallOffToFifteenMetres) {
  car->boxCentre.Set(0, 0, 0);
  const struct {
    float distance, damage;
    bool pushed;
  } cases[] = {{3, 0.45f, true}, {9, 0.225f, true}, {15, 0, false}};
  cPhObject* bodies[3];
  for (int i = 0; i < 3; ++i) bodies[i] = Bystander(world, PH_TYPE_CAR | (10 + i), cases[i].distance);
  car->Explode();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].distance);
    EXPECT_NEAR(bodies[i]->damage, cases[i].damage, 1e-5f);
    EXPECT_EQ(bodies[i]->force.Len() > 0, cases[i].pushed);
  }
  for (cPhObject* b : bodies) world.DeleteObject(b->id);
}

// A soldier takes the blast's amount scaled by its exposure to the car's position, unweighted.
TEST_F(CarLife, SoldierDamageScaledByItsExposureToTheBlast) {
  car->position.Set(0, 0.5f, 0);
  car->boxCentre.Set(0, 0, 0);
  auto* soldier = new test::sPartlyExposed(0.5f);
  soldier->id = PH_TYPE_HUMAN | PH_ID_NETMAIN | 4;
  soldier->maxDamage = 10;
  soldier->position.Set(3, 0, 0);
  world.AddObject(soldier, true);
  car->Explode();
  EXPECT_NEAR(soldier->damage, 0.45f * 0.5f, 1e-6f);
  EXPECT_EQ(soldier->askedFrom, car->position);
  EXPECT_FALSE(soldier->askedWeighted);
  world.DeleteObject(soldier->id);
}

// Without a running client the car stays unregistered and asks again at each pack; a client that then runs takes it.
TEST_F(CarLife, RegistersWithTheClientOnlyWhileOneRuns) {
  car->id |= PH_ID_NETMAIN;
  car->CreateWheels(4);
  car->PackNetState();
  car->PackNetState();
  EXPECT_FALSE(car->netRegistered);
  EXPECT_EQ(car->netClient, nullptr);
  test::cRunningClient client;
  car->PackNetState();
  EXPECT_TRUE(car->netRegistered);
  EXPECT_EQ(car->netClient, &client.session.client);
}

TEST_F(CarLife, PackSendsTheChangedGroupsAndEverythingOnAResend) {
  test::cRunningClient client;
  car->id |= PH_ID_NETMAIN;
  car->CreateWheels(4);
  cCarControl* control = car->Control();
  auto sent = [&] {
    car->network.ClearMask(~0u);
    car->PackNetState();
    return car->network.GetMask();
  };
  const u32 first = sent();
  EXPECT_TRUE(car->netRegistered);
  EXPECT_TRUE(car->network.GetEnable());
  EXPECT_EQ(car->network.GetID(), 3);
  EXPECT_EQ(first & cNetwork_Car::DAMAGE, 0u);  // nothing differs from the zero copies
  EXPECT_EQ(sent(), 0u);                        // unchanged: nothing sent
  control->ForceNetRefresh();
  EXPECT_EQ(sent(), 0x1FF7u);
  EXPECT_FALSE(control->GetNetRefresh());
  control->steering = 0.5f;
  car->Wheel(1)->spin = 4;
  EXPECT_EQ(sent(), cNetwork_Car::STEERING | (cNetwork_Car::WHEEL_0 << 1));

  // The record's message applied to a replica of the car.
  car->damage = 0.5f;
  car->lastAttacker = 9;
  EXPECT_EQ(sent(), cNetwork_Car::DAMAGE);
  cNetBuffer message;
  ASSERT_EQ(car->network.Pack(&message), 1u);
  message.SetReadPosBits(10);
  cPhCar replica(4);
  replica.maxDamage = 1;
  ASSERT_TRUE(replica.UnpackNetState(message));
  EXPECT_NEAR(replica.damage, 0.5f, 1e-3f);
  EXPECT_EQ(replica.lastAttacker, 9u);
  EXPECT_FALSE(replica.netRegistered);
}
