// The wheel's simulation: the sphere probe against level faces, bottoming, the tyre patch, the brake budget and the
// friction limit's halving, on a single wheel of a car standing at the origin.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/Events.h"
#include "physics/Collision.h"
#include "physics/PhCar.h"
#include "physics/PhEngine.h"
#include "physics/PhWheel.h"
#include "tests/physics/CarFixtures.h"

namespace {
// A triangle of the given owner, wound so that its normal is `up`.
cPPoly Face(const cVector& a, const cVector& b, const cVector& c, const cVector& up, cPhBase* owner = nullptr) {
  cPPoly f;
  f.Set(a, b, c);
  if (f.normal.Dotproduct(up) < 0) f.Set(a, c, b);
  f.owner = owner;
  return f;
}

// A floor at height y, 20 m across.
cPPoly Floor(float y, cPhBase* owner = nullptr, const cVector& up = cVector(0, 1, 0)) {
  return Face({-10, y, -10}, {10, y, -10}, {0, y, 10}, up, owner);
}

// One wheel of radius 0.3 on a car at the origin: its strut hangs straight down, with a spring range of 0.2, so the
// wheel's centre sits at y = -0.2 fully extended.
class WheelStep : public test::cCarDataTest {
 protected:
  void SetUp() override {
    cCarDataTest::SetUp();
    car.engine = &world;
    car.CreateWheels(1);
    wheel = car.Wheel(0);
    wheel->engine = &world;
    const float spring[] = {0, 1};
    ASSERT_TRUE(wheel->spring.Set(spring, 2, 0, 0.2f, 0, 20000));
    wheel->tyre.radius = 0.3f;
    wheel->tyre.width = 0.2f;
    wheel->tyre.teta = 1;
    wheel->tyre.invTeta = 1;
    wheel->sideForce[2] = 0.05f;
    wheel->UpdatePlacement();
  }
  void SpringEnd(float end) {
    wheel->spring.xMax = end;
    wheel->spring.ReInit();
    wheel->UpdatePlacement();
  }
  int Probe(std::vector<cPPoly>& faces) {
    std::vector<cPPoly*> list;
    for (auto& f : faces) list.push_back(&f);
    return wheel->ResolveCollisions(list.data(), int(list.size()));
  }
  cPhEngine world;
  cPhCar car;
  cPhWheel* wheel = nullptr;
};
}  // namespace

// Brakes without contact: the budget is the brake torque plus 10, and a budget that would turn the spin through
// zero stops it there.
TEST_F(WheelStep, BrakeBudgetStopsTheSpinAtZero) {
  const struct {
    float brake, spin, after;
    u8 applied;
  } cases[] = {{1, 10, 0, 1}, {1, 60, 9.9f, 1}, {1, -60, -9.9f, 1}, {0, 60, 59.9f, 0}, {2, 60, 9.9f, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spin);
    wheel->contact = 0;
    wheel->brakeApplied = 0;
    wheel->brake = c.brake;
    wheel->brakeMax = 5000;
    wheel->spin = c.spin;
    wheel->ApplyForces(0.01f);
    EXPECT_NEAR(wheel->spin, c.after, 1e-3f);
    EXPECT_EQ(wheel->brakeApplied, c.applied);
  }
  // Without an inertia the wheel does not spin, whatever its torques.
  wheel->tyre.teta = 0;
  wheel->tyre.invTeta = 0;
  wheel->spin = 0;
  wheel->driveTorque = 500;
  wheel->driveTargetSpin = 100;
  wheel->ApplyForces(0.01f);
  EXPECT_EQ(wheel->spin, 0.0f);
}

// A probe pushed past the end of the spring's range: the event carries the excess ratio, travel keeps the excess,
// the wheel moves only by the part below the end.
TEST_F(WheelStep, BottomingPostsTheExcessRatioAndKeepsTravel) {
  std::vector<cPPoly> faces = {Floor(0)};
  const float y = wheel->position.y;
  ASSERT_EQ(Probe(faces), 2);
  const float depth = wheel->tyre.ContactValue(0) + 0.2f;
  EXPECT_NEAR(wheel->travel, depth, 1e-5f);
  EXPECT_NEAR(wheel->position.y - y, 0.2f, 1e-5f);
  ASSERT_EQ(test::posted.size(), 1u);
  EXPECT_EQ(test::posted[0].first, EV_WHEEL_STATE);
  const auto* record = reinterpret_cast<const cCollision*>(test::posted[0].second);
  EXPECT_NEAR(record->position.x, (depth - 0.2f) / 0.2f, 1e-4f);
  EXPECT_EQ(record->id, car.id);
  EXPECT_EQ(record->gameId, 0u);
  EXPECT_GT(wheel->damage, 0.0f);

  // Without a spring range the strut has no end to bottom out against.
  wheel->travel = 0;
  wheel->damage = 0;
  SpringEnd(0);
  test::posted.clear();
  ASSERT_EQ(Probe(faces), 2);
  EXPECT_TRUE(test::posted.empty());
  EXPECT_EQ(wheel->damage, 0.0f);
}

// A face turned against the strut is skipped whole, its edges too; the same face the other way round is met.
TEST_F(WheelStep, FacesTurnedAgainstTheStrutAreNeverTested) {
  const float y = wheel->position.y;
  for (const float up : {-1.0f, 1.0f}) {
    SCOPED_TRACE(up);
    wheel->travel = 0;
    wheel->contact = 0;
    wheel->UpdatePlacement();
    // Through the probe's centre, and a small one whose edges alone reach it.
    std::vector<cPPoly> faces = {Floor(y, nullptr, cVector(0, up, 0)),
                                 Face({0.1f, y, 0}, {0.5f, y, 0}, {0.3f, y, 0.3f}, cVector(0, up, 0))};
    EXPECT_EQ(Probe(faces), up > 0 ? 2 : 0);
    EXPECT_EQ(wheel->contact, up > 0 ? 1 : 0);
  }
}

// The contact body is the owner of the deepest contact; an equally deep later one does not take it over.
TEST_F(WheelStep, EquallyDeepContactsKeepTheFirstOwner) {
  cPhBase floorOwner, wallOwner;
  floorOwner.id = 1;
  wallOwner.id = 2;
  const struct {
    float extra;  // how much deeper the wall reaches than the floor
    u32 owner;
  } cases[] = {{0, 1}, {0.01f, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    wheel->travel = 0;
    wheel->contact = 0;
    SpringEnd(1);  // room enough not to bottom out
    const cVector at = wheel->position;
    const float r = wheel->tyre.ContactValue(0);
    const float d = 0.05f;
    // The probe meets a face along the axle with the tyre's side: a radius of half its width.
    const float wallX = at.x - wheel->tyre.ContactValue(1) + d + c.extra;
    std::vector<cPPoly> faces = {
        Floor(at.y - r + d, &floorOwner),
        Face({wallX, at.y - 5, -5}, {wallX, at.y + 5, -5}, {wallX, at.y, 5}, cVector(1, 0, 0), &wallOwner)};
    ASSERT_EQ(Probe(faces), 2);
    EXPECT_EQ(wheel->contactId, c.owner);
  }
}

// Leaving the ground clears the patch; a new contact starts with previous = current, so its damper adds nothing.
TEST_F(WheelStep, PatchIsClearedOnLiftOffAndStartsWithoutDamping) {
  SpringEnd(1);
  const cVector at = wheel->position;
  const float r = wheel->tyre.ContactValue(0);
  std::vector<cPPoly> tilted = {Floor(at.y - r + 0.05f, nullptr, ~cVector(0.3f, 1, 0))};
  // Tilt the face about the probe's foot so that it is met.
  for (auto& f : tilted) {
    const cVector n = ~cVector(0.3f, 1, 0);
    const cVector foot = at - n * (r - 0.05f);
    const cVector t1 = ~(n % cVector(0, 0, 1)), t2 = n % t1;
    f = Face(foot + t1 * 10, foot - t1 * 10 + t2 * 10, foot - t2 * 10, n);
  }
  ASSERT_EQ(Probe(tilted), 2);
  EXPECT_NE(wheel->patchLateral, 0.0f);
  EXPECT_EQ(wheel->previousPatchLateral, wheel->patchLateral);
  EXPECT_EQ(wheel->previousPatchLongitudinal, wheel->patchLongitudinal);

  std::vector<cPPoly> none;
  EXPECT_EQ(Probe(none), 0);
  EXPECT_EQ(wheel->patchLateral, 0.0f);
  EXPECT_EQ(wheel->previousPatchLateral, 0.0f);
  EXPECT_EQ(wheel->contactPointer, nullptr);
  // Without contact the forces step clears the patch displacement and the contact velocity.
  wheel->patch.Set(0.01f, 0, 0);
  wheel->contactVelocity.Set(1, 0, 0);
  wheel->ApplyForces(0.01f);
  EXPECT_EQ(wheel->patch, cVector(0, 0, 0));
  EXPECT_EQ(wheel->contactVelocity, cVector(0, 0, 0));
}

// Damage tilts the wheel about its Z axis by damage x 0.2199 rad; a steering factor of 0 keeps it straight.
TEST_F(WheelStep, DamageTiltsTheWheelAndAnUnsteeredWheelStaysStraight) {
  wheel->damage = 0.5f;
  wheel->UpdatePlacement();
  EXPECT_NEAR(std::acos(wheel->axis[0].Dotproduct(cVector(1, 0, 0))), 0.10996f, 1e-4f);

  wheel->damage = 0;
  wheel->steeringFactor = 0;
  car.steering = 1;
  const float asymmetry[] = {1, 1};
  ASSERT_TRUE(car.steerAssym.Set(asymmetry, 2, 0, 1, 0, 0.5f));
  wheel->UpdatePlacement();
  EXPECT_NEAR(wheel->axis[0].x, 1.0f, 1e-6f);
  wheel->steeringFactor = 0.5f;
  wheel->UpdatePlacement();
  EXPECT_LT(wheel->axis[0].x, 0.99f);
}

// The friction limit's inversion of the force curve: within 1 of the limit when the curve reaches it, and at most
// 101 halving steps when it never does.
TEST_F(WheelStep, FrictionHalvingIsBounded) {
  const float ramp[] = {0, 1};
  ASSERT_TRUE(wheel->tyre.curves[TYRE_FORCE].Set(ramp, 2, 0, 0.1f, 0, 8000));
  int steps = 0;
  const float m = wheel->tyre.PatchAtForce(3000, &steps);
  EXPECT_NEAR(wheel->tyre.curves[TYRE_FORCE].Value(m), 3000, 1.0f);
  EXPECT_LT(steps, 30);
  EXPECT_NEAR(wheel->tyre.PatchAtForce(1e6f, &steps), 0.1f, 1e-4f);
  EXPECT_EQ(steps, TYRE_HALVING_STEPS);
}

// A wheel pressed onto the ground carries its spring's force as load and hands it to the car upwards.
TEST_F(WheelStep, ALoadedWheelPushesTheCarUp) {
  SpringEnd(1);
  std::vector<cPPoly> faces = {Floor(wheel->position.y - wheel->tyre.ContactValue(0) + 0.1f)};
  wheel->Integrate(0.01f);
  ASSERT_EQ(Probe(faces), 2);
  car.force.Set(0, 0, 0);
  wheel->ApplyForces(0.01f);
  EXPECT_NEAR(wheel->load, wheel->spring.Value(wheel->travel), 1.0f);
  EXPECT_GT(car.force.y, 0.0f);
  EXPECT_TRUE(std::isfinite(wheel->aligningTorque));
}
