// The turret car: a car carrying a turret body read from a plain body block, posed at locator 9 by the left-right
// aim, whose points and faces join the car's and whose boxes both take part in body pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "physics/BlockWriter.h"
#include "physics/CarControl.h"
#include "physics/Collision.h"
#include "physics/PhEngine.h"
#include "physics/PhGunBase.h"
#include "physics/PhTurretCar.h"
#include "physics/PhysicsEvents.h"
#include "tests/physics/CarFixtures.h"
#include "tests/physics/PhysicsFixtures.h"

namespace {
// A plain body block of a box of the given half sizes, shifted by offset.
std::vector<u8> TurretBlock(const cVector& half, const cVector& offset = cVector(0, 0, 0)) {
  std::vector<cVector> points;
  std::vector<u16> faces;
  test::BoxMesh(half, points, faces);
  for (auto& p : points) p += offset;
  cPhObject body;
  body.SetPoints(points.data(), int(points.size()));
  body.SetFaces(faces.data(), int(faces.size()) / 4);
  cBlockWriter writer;
  body.Serialize(&writer);
  return writer.Bytes();
}

// A 2 x 1 x 4 box car without wheels, its turret mount (locator 9) at (0, 1, 0) of the model.
std::vector<u8> BoxCarBlock(const cVector& weightPoint = cVector(0, 0, 0)) {
  cPhCar shape;
  test::SetBoxShape(shape, cVector(1, 0.5f, 2));
  shape.weightPointInput = weightPoint;
  shape.locatorPoint[9].Set(0, 1, 0);
  return shape.WriteBlocks();
}

std::vector<cCollision> launches;
void RecordLaunch(u32 id, void* data) {
  if (id == EV_OBJ_PROJECTILE_LAUNCHED) launches.push_back(*static_cast<cCollision*>(data));
}

class TurretCar : public test::cCarDataTest {
 protected:
  void SetUp() override {
    cCarDataTest::SetUp();
    test::WriteCarControlCurves();
    car = BoxCarBlock();
  }
  // A vehicle of the world at `at` facing +z; a turret block makes it a turret car.
  cPhCar* Vehicle(u32 number, const cVector& at, const std::vector<u8>* turret, u32 type = PH_TYPE_CAR) {
    sCarData request = test::VehicleRequest(type | PH_ID_NETMAIN | number, car, "", at, cVector(0, 0, 1));
    if (turret) {
      request.turretBlock = turret->data();
      request.turretBlockSize = int(turret->size());
    }
    auto* info = static_cast<sCarInfo*>(world.CreateCar(&request));
    if (!info) return nullptr;
    cPhCar* body = info->control->car;
    body->gravity.Set(0, 0, 0);
    body->position = at;
    body->Integrate(0);
    return body;
  }
  cPhEngine world;
  std::vector<u8> car;
};
}  // namespace

TEST_F(TurretCar, TurretPointsAndFacesFollowTheCars) {
  const auto turretBlock = TurretBlock(cVector(0.3f, 0.25f, 0.7f));
  auto* turretCar = dynamic_cast<cPhTurretCar*>(Vehicle(1, cVector(0, 5, 0), &turretBlock));
  ASSERT_NE(turretCar, nullptr);
  ASSERT_NE(turretCar->Turret(), nullptr);
  EXPECT_EQ(turretCar->GetPointCount(), 16);
  EXPECT_EQ(turretCar->GetFaceCount(), 24);
  EXPECT_EQ(turretCar->GetFace(12), turretCar->Turret()->GetFace(0));
  EXPECT_EQ(turretCar->GetFace(12)->owner, turretCar);
  EXPECT_EQ(turretCar->GetFace(11)->owner, turretCar->GetFace(0)->owner);
  EXPECT_EQ(turretCar->Turret()->id, turretCar->id);
  // Without a turret block the request builds a plain car.
  cPhCar* plain = Vehicle(2, cVector(0, 5, 20), nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(dynamic_cast<cPhTurretCar*>(plain), nullptr);
  EXPECT_EQ(plain->GetPointCount(), 8);
  // A gun base mounting the same gun stays a gun base.
  cPhCar* base = Vehicle(3, cVector(0, 5, 40), &turretBlock, PH_TYPE_GUNBASE);
  ASSERT_NE(base, nullptr);
  EXPECT_NE(dynamic_cast<cPhGunBase*>(base), nullptr);
  EXPECT_EQ(dynamic_cast<cPhTurretCar*>(base), nullptr);
}

// The turret sits at locator 9 facing backwards at lr = 0 and turns by -(lr + the vehicle's fixed weapon heading)
// about the car's up axis; the up-down aim leaves it alone, and a heading that is not a number is not taken. Its
// world points follow the car's own in the car's array.
TEST_F(TurretCar, TurretPoseFollowsTheLeftRightAimAndTheWeaponHeading) {
  const auto turretBlock = TurretBlock(cVector(0.3f, 0.25f, 0.7f));
  auto* turretCar = dynamic_cast<cPhTurretCar*>(Vehicle(1, cVector(0, 5, 0), &turretBlock));
  ASSERT_NE(turretCar, nullptr);
  cObjectControl* control = turretCar->GetControl();
  control->SetAimLimitPrimary(-1, -1);
  const cPhCar& turret = *turretCar->Turret();
  constexpr float quarter = std::numbers::pi_v<float> / 2;
  const struct {
    float upDown, leftRight, heading;
    cVector x, z;
  } cases[] = {{0, 0, 0, {-1, 0, 0}, {0, 0, -1}},
               {0.4f, 0, 0, {-1, 0, 0}, {0, 0, -1}},
               {0, quarter, 0, {0, 0, -1}, {1, 0, 0}},
               {0, 0, quarter, {0, 0, -1}, {1, 0, 0}},
               {0, 0, NAN, {0, 0, -1}, {1, 0, 0}},  // the last heading stays
               {0, -quarter, 5 * quarter, {-1, 0, 0}, {0, 0, -1}},
               {0, quarter, 2 * quarter, {0, 0, 1}, {-1, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.leftRight << " " << c.heading);
    control->SetAimPrimary(c.upDown, c.leftRight);
    turretCar->SetWeaponHeading(c.heading);
    turretCar->Integrate(0);
    EXPECT_NEAR((turret.axis[0] - c.x).Len(), 0.0f, 1e-5f);
    EXPECT_NEAR((turret.axis[1] - cVector(0, 1, 0)).Len(), 0.0f, 1e-5f);
    EXPECT_NEAR((turret.axis[2] - c.z).Len(), 0.0f, 1e-5f);
    EXPECT_NEAR((turret.position - turretCar->LocalToWorld(turretCar->locatorPoint[9])).Len(), 0.0f, 1e-5f);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(turretCar->worldPoints[8 + i], turret.worldPoints[i]) << i;
  }
}

// Two turret cars: each one's points are tested against the other's car box and its turret box. Here the only
// overlap is between one car's body and the other's long turret, reaching over from 10 m away; a plain car in the
// same place, or a static body, hands the pair to the turret car.
TEST_F(TurretCar, PairsTestTheTurretBoxBothWays) {
  const auto shortTurret = TurretBlock(cVector(0.3f, 0.25f, 0.3f));
  // The long turret's box lies 8 to 12 m along its own x from its pivot; the turret's x is the car's -x, so from a
  // car 10 m away along +x it covers the first car's body.
  const auto longTurret = TurretBlock(cVector(2, 2, 2.5f), cVector(10, 0, 0));
  cPhCar* a = Vehicle(1, cVector(0, 5, 0), &shortTurret);
  cPhCar* b = Vehicle(2, cVector(10, 5, 0), &longTurret);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  b->locatorPoint[9].Set(0, 0, 0);
  b->Integrate(0);
  b->UpdateRadius();
  a->UpdateRadius();
  EXPECT_EQ(a->CollideWithObject(b), 2);
  EXPECT_EQ(b->CollideWithObject(a), 2);
  // Far apart, nothing meets.
  b->position.Set(40, 5, 0);
  b->Integrate(0);
  EXPECT_EQ(a->CollideWithObject(b), 0);

  world.DeleteObject(a->id);
  cPhCar* plain = Vehicle(3, cVector(0, 5, 0), nullptr);
  b->position.Set(10, 5, 0);
  b->Integrate(0);
  test::posted.clear();
  EXPECT_EQ(plain->CollideWithObject(b), 2);
  ASSERT_FALSE(test::posted.empty());
  const auto* record = reinterpret_cast<const cCollision*>(test::posted.back().second);
  EXPECT_EQ(test::posted.back().first, EV_COLL_COLLISION);
  EXPECT_EQ(record->id, b->id);  // the turret car handled it

  // A static body there, first in the pair as the step may put it, hands the pair over too: alone it knows only
  // the car's own box, 10 m away.
  world.DeleteObject(plain->id);
  cPhObject* block = test::MakeBoxBody(cVector(1, 0.5f, 2), 500);
  block->id = PH_TYPE_STATIC_BODY | 7;
  block->collideMask = 0;
  world.AddObject(block, true);
  block->position.Set(0, 5, 0);
  block->Integrate(0);
  test::posted.clear();
  EXPECT_EQ(block->CollideWithObject(b), 2);
  ASSERT_FALSE(test::posted.empty());
  EXPECT_EQ(reinterpret_cast<const cCollision*>(test::posted.back().second)->id, b->id);
}

// Collision damage between turret cars comes from impulses above 1000: one of 1500 deals each car 50 (its
// collision damage factor equal to its mass), one of 1000 nothing. Without spin, a contact's impulse is the pair's
// reduced mass, so the masses set it.
TEST_F(TurretCar, PairDamageStartsAboveAnImpulseOfAThousand) {
  const auto turretBlock = TurretBlock(cVector(0.3f, 0.25f, 0.3f));
  const struct {
    float mass, impulse, damage;
  } cases[] = {{3000, 1500, 50}, {2000, 1000, 0}};
  u32 number = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.impulse);
    cPhCar* a = Vehicle(number++, cVector(0, 5, 0), &turretBlock);
    cPhCar* b = Vehicle(number++, cVector(0.2f, 5.1f, 3.95f), &turretBlock);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    for (cPhCar* car : {a, b}) {
      car->mass = c.mass;
      car->inertia.Set(1e30f, 1e30f, 1e30f);
      car->UpdateMass();
      car->collisionDamageFactor = c.mass;
      car->damageThreshold = 0;
      car->maxDamage = 1000;
    }
    // Meeting at 1 m/s: the first contact's impulse takes the whole approach, the others find them parting.
    a->velocity.Set(0, 0, 0.5f);
    b->velocity.Set(0, 0, -0.5f);
    test::posted.clear();
    ASSERT_EQ(a->CollideWithObject(b), 2);
    ASSERT_FALSE(test::posted.empty());
    const auto* record = reinterpret_cast<const cCollision*>(test::posted.back().second);
    EXPECT_NEAR(record->impulse.Len(), c.impulse, c.impulse * 1e-4f);
    EXPECT_NEAR(a->damage, c.damage, 1e-2f);
    EXPECT_NEAR(b->damage, c.damage, 1e-2f);
    EXPECT_GE(b->velocity.z - a->velocity.z, 0.0f);  // no longer meeting
    world.DeleteObject(a->id);
    world.DeleteObject(b->id);
  }
}

// A car whose weight point lies off its model's origin, turned: its gun's shot, a seat and the turret start where
// the car's model, drawn through the body's matrix, has its muzzle, seat and mount, not a weight point away.
TEST_F(TurretCar, ShotSeatAndTurretStartWhereTheModelHasThem) {
  const cVector muzzle(0.3f, 0.8f, -2.2f), seat(-0.4f, 0.6f, 0.2f), mount(0, 1, 0);  // the model's coordinates
  car = BoxCarBlock(cVector(0.1f, 0.45f, -0.2f));
  const auto turretBlock = TurretBlock(cVector(0.3f, 0.25f, 0.7f));
  auto* body = dynamic_cast<cPhTurretCar*>(Vehicle(1, cVector(2, 5, -3), &turretBlock));
  ASSERT_NE(body, nullptr);
  cObjectControl* control = body->GetControl();
  // The block's locators are read in the model's coordinates and kept from the centre of mass.
  control->SetLocator(0, muzzle - body->weightPoint, cVector(0, 0, -1));
  control->SetLocator(8 + CAR_DRIVER, seat - body->weightPoint, cVector(0, 0, -1));
  cFileParser parser;
  parser.Init(2048);
  parser.ParseString("0 { type bullet shootsPerMin 10 bullets 30 speed 600 damage 0.5 0.25 }");
  control->AddOption("weapon", &parser);
  u32 seed = 3;
  test::TurnRandomly(*body, seed);
  body->Integrate(0);

  const cMatrix drawn = *body->GetMatrix();
  auto drawnAt = [&](cVector p) {
    p.Rotate(drawn);
    return p;
  };
  cVector at, direction;
  control->GetLocatorWorld(8 + CAR_DRIVER, at, direction);
  EXPECT_LT((at - drawnAt(seat)).Len(), 1e-4f);
  EXPECT_LT((body->Turret()->position - drawnAt(mount)).Len(), 1e-4f);

  launches.clear();
  SetPhysicsEventSink(RecordLaunch);
  EXPECT_EQ(control->StartShootPrimary(body), WEAPON_FIRED);
  SetPhysicsEventSink(nullptr);
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_LT((launches[0].position - drawnAt(muzzle)).Len(), 1e-4f)
      << launches[0].position.y << " for " << drawnAt(muzzle).y;
  EXPECT_LT((launches[0].direction - body->LocalToWorldDir(cVector(0, 0, -1))).Len(), 1e-4f);
}
