// The soldier control: the "humandata" file, jumping and accuracy, vehicles (seats, aim, driving, leaving) and the
// bots' visibility queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "Graphics_Engine/ObjectFactory.h"
#include "Graphics_Engine/Primitive.h"
#include "physics/PhBullet.h"
#include "physics/PhCar.h"
#include "physics/PhThrown.h"
#include "tests/physics/CarFixtures.h"
#include "tests/physics/SoldierFixtures.h"

using test::sBarracks;

namespace {
class HumanData : public test::cCarDataTest {};

void Write(const char* name, const std::string& text) { std::ofstream(name) << text; }
}  // namespace

TEST_F(HumanData, KeysConvertUnknownOnesAreSkippedBadValuesRefused) {
  Write("soldier.human",
        "humandata\n{\n mass 90\n walkSpeed 18\n runSpeed -3\n crouchSpeed nan\n jumpHeight 1\n rank 7\n"
        " maxElevation 60\n minDamageSpeed 7\n damageScaleStatic 3\n}\n");
  sBarracks b;
  cPhHuman* s = b.Soldier(1, cVector(0, 0, 0), false, false, "soldier.human");
  cHumanControl* c = s->Human();
  const struct {
    float value, expected;
  } table[] = {
      {s->mass, 90.0f},         {c->walkSpeed, 5.0f},       {c->runSpeed, 5.0f},  // refused: the default stays
      {c->crouchSpeed, 1.0f},   {c->maxSlope, 0.5f},        {c->minDamageSpeed, 7.0f},
      {c->staticDamageScale, 3.0f}, {c->damageScale, 0.1f},
  };
  for (const auto& row : table) EXPECT_NEAR(row.value, row.expected, 1e-5f);
  const std::string log = Log();
  EXPECT_NE(log.find("negative value \"-3\" for runSpeed refused"), std::string::npos) << log;
  EXPECT_NE(log.find("for crouchSpeed refused"), std::string::npos) << log;
  // The launch speed of a 1 m jump.
  b.Steps(3);
  ASSERT_TRUE(s->onGround);
  EXPECT_TRUE(c->Jump(true));
  EXPECT_NEAR(s->velocity.y, 4.43f, 0.01f);
  EXPECT_TRUE(c->IsJumping());
}

TEST_F(HumanData, MissingFileAndNonPositiveMassKeepTheDefaults) {
  Write("zero.human", "humandata { mass 0 walkSpeed 0 }");
  sBarracks b;
  cPhHuman* s = b.Soldier(1, cVector(0, 0, 0), false, false, "none.human");
  EXPECT_NE(Log().find("Missing human ! <none.human>"), std::string::npos);
  EXPECT_FLOAT_EQ(s->Human()->walkSpeed, cHumanControl().walkSpeed);
  cPhHuman* z = b.Soldier(2, cVector(2, 0, 0), false, false, "zero.human");
  EXPECT_FLOAT_EQ(z->mass, 1.0f);
  EXPECT_NE(Log().find("value not positive \"0\" for mass refused"), std::string::npos);
  // A zero stance speed: the derived inputs are 0, not a division by 0.
  EXPECT_FLOAT_EQ(z->Human()->walkSpeed, 0.0f);
  z->velocity.Set(0, 0, 3);
  z->Human()->UpdateInputs();
  EXPECT_EQ(z->Human()->GetForwardInput(), 0.0f);
}

TEST(HumanControl, AccuracyByStanceAndMovement) {
  sBarracks b;
  cHumanControl* c = b.Soldier(1, cVector(0, 0, 0))->Human();
  const struct {
    int stance;
    float forward, sideways, expected;
  } table[] = {{STANCE_WALK, 0, 0, 1.0f},   {STANCE_RUN, 0, 0, 1.2f},  {STANCE_CROUCH, 0, 0, 0.75f},
               {STANCE_LIE, 0, 0, 0.5f},    {STANCE_WALK, 1, 0, 1.25f}, {STANCE_CROUCH, 0.5f, -0.25f, 0.75f * 1.1875f},
               {STANCE_RUN, 1, 1, 1.5f}};
  for (const auto& row : table) {
    c->SetStance(row.stance);
    c->MoveForward(row.forward - c->GetForwardInput());
    c->MoveSideways(row.sideways - c->GetSidewaysInput());
    EXPECT_NEAR(c->GetAccuracy(), row.expected, 1e-5f) << row.stance << " " << row.forward;
  }
}

namespace {
// A car body with its control outside the world (the world does not own it), and soldiers in a world around it.
class Vehicle : public test::cCarDataTest {
 protected:
  void SetUp() override {
    cCarDataTest::SetUp();
    test::WriteCarControlCurves({1, 1});
    control = test::LooseCar(car);
    for (int seat = 0; seat < 8; ++seat) {
      car.locatorPoint[8 + seat].Set(0.5f * float(seat), 0.3f, -1.0f);
      car.locatorDirection[8 + seat].Set(0, 0, -1);
    }
    barracks = std::make_unique<sBarracks>();
    soldier = barracks->Soldier(1, cVector(3, 0, 0));
    barracks->Steps(2);
  }
  void TearDown() override {
    barracks.reset();  // soldiers leave their seats first
    delete control;
    cCarDataTest::TearDown();
  }
  cHumanControl& Human() { return *soldier->Human(); }
  cPhCar car;
  cCarControl* control = nullptr;
  std::unique_ptr<sBarracks> barracks;
  cPhHuman* soldier = nullptr;
};
}  // namespace

TEST_F(Vehicle, EnteringAndChangingSeatsTakeTheAnglesAndTheSeatLocator) {
  control->SetAimPrimary(0.1f, 0.2f);
  Human().SetYaw(0.7f);
  ASSERT_TRUE(Human().EnterVehicle(control, CAR_GUNNER));
  EXPECT_EQ(control->GetPassanger(CAR_GUNNER), &Human());
  EXPECT_EQ(soldier->parent, &car);
  EXPECT_FLOAT_EQ(Human().GetPitch(), 0.1f);
  EXPECT_FLOAT_EQ(Human().GetYaw(), 0.2f);
  EXPECT_EQ(soldier->settle, 50);
  EXPECT_FALSE(Human().EnterVehicle(control, 3));  // already seated

  // The gunner's turn aims the vehicle's gun and reads it back.
  Human().Turn(0.05f, -0.1f);
  float upDown, leftRight;
  control->GetAimPrimary(upDown, leftRight);
  EXPECT_FLOAT_EQ(Human().GetPitch(), upDown);
  EXPECT_FLOAT_EQ(Human().GetYaw(), leftRight);

  soldier->settle = 0;
  ASSERT_TRUE(Human().ChangeSeat(3, false));
  EXPECT_EQ(control->GetPassanger(CAR_GUNNER), nullptr);
  EXPECT_EQ(control->GetPassanger(car_passanger(3)), &Human());
  EXPECT_EQ(Human().GetPitch(), 0.0f);
  EXPECT_EQ(Human().GetYaw(), 0.0f);
  EXPECT_EQ(soldier->settle, 50);

  // Seat 3 sits at locator 11.
  Human().PostEvent(PH_STEP);
  const cVector expected = control->Object2Global(car.locatorPoint[11]);
  EXPECT_NEAR((soldier->position - expected).Len(), 0.0f, 1e-5f);
  EXPECT_NEAR(soldier->axis[2].z, -1.0f, 1e-5f);

  // A passenger's pitch is set, not accumulated; both angles stay within 30 degrees.
  Human().Turn(0.1f, 0.2f);
  Human().Turn(0.1f, 0.2f);
  EXPECT_FLOAT_EQ(Human().GetPitch(), -0.2f);
  EXPECT_FLOAT_EQ(Human().GetYaw(), 0.2f);
  for (int i = 0; i < 10; ++i) Human().Turn(0.1f, 0);
  EXPECT_NEAR(Human().GetYaw(), 0.5235988f, 1e-5f);
}

// A car keeps its locators from its centre of mass once its weight point is set, as loading one does; the seated
// soldier stands where the drawn car's model puts his seat, as its steering wheel and gun are drawn, not a weight
// point lower, inside the body.
TEST_F(Vehicle, ASeatedSoldierSitsWhereTheDrawnCarHasHisSeat) {
  const cVector seat = car.locatorPoint[8] + car.weightPoint;  // in the model's coordinates
  const cVector weight(0, 0.45f, 0);
  car.SetWeightPoint(&weight);
  ASSERT_TRUE(Human().EnterVehicle(control, CAR_DRIVER));
  Human().PostEvent(PH_STEP);
  cVector expected = seat;
  expected.Rotate(*car.GetMatrix());  // the model's matrix, which draws the car
  EXPECT_NEAR((soldier->position - expected).Len(), 0.0f, 1e-4f)
      << soldier->position.y << " for " << expected.y;
  EXPECT_NEAR(soldier->axis[2].z, -1.0f, 1e-5f);
}

TEST_F(Vehicle, LeavingWithEveryExitBlockedTakesTheStoredEntryCentre) {
  const cVector entryCentre = soldier->boxCentre;
  ASSERT_TRUE(Human().EnterVehicle(control, 2));
  Human().PostEvent(PH_STEP);
  // A car-typed shell round the car blocks every candidate at every height.
  cPhObject* shell = test::MakeBoxBody(cVector(1.2f, 1.2f, 1.2f), 1e6f);
  // Off the car's axes: a cast along an axis would pass the seam between a face's two triangles.
  shell->position = car.boxCentre + cVector(0.1f, 0.05f, 0.13f);
  shell->gravity.Set(0, 0, 0);
  shell->active = true;
  shell->Integrate(0);
  barracks->world.AddObject(shell, true);
  car.velocity.Set(1, 0, 0);
  Human().ExitVehicle(false);
  EXPECT_EQ(soldier->parent, nullptr);
  EXPECT_EQ(control->GetPassanger(car_passanger(2)), nullptr);
  EXPECT_NEAR((soldier->boxCentre - entryCentre).Len(), 0.0f, 1e-4f);
  EXPECT_EQ(soldier->velocity, cVector(1, 0, 0));
  EXPECT_EQ(soldier->awake, 30);
  EXPECT_EQ(soldier->settle, 50);

}

// A wall just past where the soldier got in (the car has since been driven up to it): the middle of that spot is
// still clear of the wall, but the soldier's body is not; it gets out on another side, clear of the wall.
TEST_F(Vehicle, LeavingBesideAWallPutsTheWholeBodyClearOfIt) {
  const cVector entryCentre = soldier->boxCentre;
  const float half = 0.5f * std::max(soldier->boxSize.x, soldier->boxSize.z);
  ASSERT_GT(half, 0.1f);
  ASSERT_TRUE(Human().EnterVehicle(control, 2));
  Human().PostEvent(PH_STEP);
  const float wallFace = entryCentre.x + 0.05f;
  cPhObject* wall = test::MakeBoxBody(cVector(1.0f, 3.0f, 6.0f), 1e6f);
  wall->position = cVector(wallFace + 1.0f, entryCentre.y, entryCentre.z + 0.13f);
  wall->gravity.Set(0, 0, 0);
  wall->active = true;
  wall->Integrate(0);
  barracks->world.AddObject(wall, true);
  Human().ExitVehicle(false);
  EXPECT_EQ(soldier->parent, nullptr);
  EXPECT_LE(soldier->boxCentre.x + half, wallFace) << soldier->boxCentre.x;
}

TEST_F(Vehicle, DrivingBrakesARollingCarThenEngagesFirstGearInAutomatic) {
  ASSERT_TRUE(Human().EnterVehicle(control, CAR_DRIVER));
  car.velocity.Set(0, 0, 3);  // rolling backwards (forward is -Z)
  for (int i = 0; i < 5; ++i) Human().PostEvent(PH_STEP);
  EXPECT_EQ(Human().GetDriveDirection(), -5);
  Human().MoveForward(1);
  EXPECT_EQ(control->brakeKey, 1);
  EXPECT_EQ(control->throttleKey, 0);
  EXPECT_EQ(control->GetGearboxMode(), 0);  // automatic
  car.velocity.Set(0, 0, 0);
  for (int i = 0; i < 50; ++i) Human().PostEvent(PH_STEP);
  Human().MoveForward(1);
  EXPECT_EQ(control->brakeKey, 1);  // 50 steps at a standstill are not enough
  Human().PostEvent(PH_STEP);
  EXPECT_EQ(Human().GetStandstill(), 51);
  Human().MoveForward(1);
  EXPECT_EQ(control->throttleKey, 1);
  EXPECT_EQ(control->brakeKey, 0);
  EXPECT_EQ(control->GetGear(), 1);
  EXPECT_EQ(control->GetGearboxMode(), 0);
  // Sideways commands steer; the driver's jump is the handbrake.
  Human().MoveSideways(1);
  EXPECT_EQ(control->steeringInput, -1.0f);
  Human().Jump(true);
  EXPECT_EQ(control->handbrakeKey, 1);
}

TEST_F(Vehicle, ACarThatCannotWatchTheSoldierIsNotEntered) {
  cPhObject* watchers[PH_WATCHERS];
  for (auto*& w : watchers) ASSERT_TRUE(car.AddWatcher(&w));
  EXPECT_FALSE(Human().EnterVehicle(control, CAR_DRIVER));
  EXPECT_EQ(soldier->parent, nullptr);
  EXPECT_EQ(control->GetPassanger(CAR_DRIVER), nullptr);
  for (auto*& w : watchers) car.RemoveWatcher(&w);
}

// A seated soldier deleted by the world, or dying in play, leaves its seat: the driver's id goes back to the car, the
// car's watch on the soldier is freed, and the seat can be taken again.
TEST_F(Vehicle, ASoldierDeletedOrDyingInItsSeatLeavesIt) {
  cPhHuman* gunner = barracks->Soldier(2, cVector(-3, 0, 0));
  ASSERT_TRUE(Human().EnterVehicle(control, CAR_DRIVER));
  ASSERT_TRUE(gunner->Human()->EnterVehicle(control, CAR_GUNNER));
  control->SetPassanger(nullptr, CAR_DRIVER);  // nothing to seat: refused, nothing changes
  ASSERT_EQ(control->GetPassanger(CAR_DRIVER), &Human());
  ASSERT_EQ(car.id & PH_ID_NETMAIN, PH_ID_NETMAIN);  // the driver simulates it here

  control->throttleKey = 1;
  control->brakeKey = 0;
  barracks->world.DeleteObject(soldier->id);
  EXPECT_EQ(control->GetPassanger(CAR_DRIVER), nullptr);
  EXPECT_EQ(control->throttleKey, 0);
  EXPECT_EQ(control->brakeKey, 1);
  EXPECT_EQ(car.id & PH_ID_NETMAIN, 0u);
  EXPECT_EQ(control->GetPassanger(CAR_GUNNER), gunner->Human());

  gunner->Human()->SetActive(false);
  barracks->Steps(1);
  EXPECT_EQ(control->GetPassanger(CAR_GUNNER), nullptr);
  // Both watches on the car are free again: all eight can be taken.
  cPhObject* watchers[PH_WATCHERS];
  for (auto*& w : watchers) EXPECT_TRUE(car.AddWatcher(&w));
  for (auto*& w : watchers) car.RemoveWatcher(&w);

  soldier = barracks->Soldier(3, cVector(3, 0, 0));
  EXPECT_TRUE(Human().EnterVehicle(control, CAR_DRIVER));
  EXPECT_EQ(car.id & PH_ID_NETMAIN, PH_ID_NETMAIN);
}

// A soldier rides one seat at a time: another vehicle's seat, or a second seat of its own, is refused, so no seat
// table keeps a soldier that left it.
TEST_F(Vehicle, ASeatedSoldierIsRefusedASecondSeat) {
  auto* other = new cPhCar(7);
  barracks->world.AddObject(other, true);
  ASSERT_TRUE(Human().EnterVehicle(control, 2));
  EXPECT_FALSE(other->Control()->SetPassanger(&Human(), CAR_DRIVER));
  EXPECT_FALSE(control->SetPassanger(&Human(), car_passanger(4)));
  EXPECT_EQ(other->Control()->GetPassanger(CAR_DRIVER), nullptr);
  EXPECT_EQ(control->GetPassanger(car_passanger(4)), nullptr);
  EXPECT_EQ(soldier->parent, &car);
  EXPECT_EQ(Human().GetVehicle(), &car);
  barracks->world.DeleteObject(other->id);
}

// The vehicle deleted under a seated soldier: the soldier is on foot again and nothing points at the freed car.
TEST_F(Vehicle, AVehicleDeletedUnderASeatedSoldierLeavesItOnFoot) {
  auto* other = new cPhCar(7);
  barracks->world.AddObject(other, true);
  ASSERT_TRUE(Human().EnterVehicle(other->Control(), CAR_GUNNER));
  ASSERT_EQ(soldier->parent, other);
  barracks->world.DeleteObject(other->id);
  EXPECT_EQ(soldier->parent, nullptr);
  EXPECT_EQ(Human().GetVehicle(), nullptr);
  EXPECT_EQ(Human().GetVehicleControl(), nullptr);
  Human().StartShootPrimary();  // on foot: its own (empty) weapons
  Human().ExitVehicle(false);   // nothing to leave
  Human().MoveForward(1);
  barracks->Steps(5);
  EXPECT_TRUE(std::isfinite(soldier->position.x));
  EXPECT_TRUE(Human().EnterVehicle(control, CAR_DRIVER));  // free to take another seat
}

// A car's explosion reaches a soldier as a grenade's does: behind the wall only the head counts.
TEST_F(Vehicle, CarExplosionIsScaledByTheSoldiersExposure) {
  sBarracks& b = *barracks;
  cPhHuman* hidden = b.Soldier(11, cVector(-11, 0, 0));
  cPhHuman* open = b.Soldier(12, cVector(-14, 0, 2.5f));
  auto* car = new cPhCar(7);
  car->position.Set(-14, 1, 0);
  car->boxCentre = car->position;
  b.world.AddObject(car, true);
  car->Explode();
  // The car's damage falls off linearly from 3 m to 15 m.
  const auto full = [&](const cPhHuman* s) {
    const float d = (s->position + s->boxCentreOffset - car->boxCentre).Len();
    return 0.45f * (d < 3.0f ? 1.0f : 1.0f - (d - 3.0f) / 12.0f);
  };
  EXPECT_NEAR(hidden->damage, full(hidden) / 3.0f, 1e-5f);
  EXPECT_NEAR(open->damage, full(open), 1e-5f);
}

TEST(HumanControl, VisibilityConesAimHeightsWallsAndProjectiles) {
  sBarracks b;
  cPhHuman* viewer = b.Soldier(1, cVector(-11, 0, 0));
  viewer->locatorPoint[0].Set(0, 1.6f, 0);
  viewer->locatorDirection[0].Set(-1, 0, 0);  // towards the wall at x = -12
  cPhHuman* behind = b.Soldier(2, cVector(-13, 0, 0));
  cPhHuman* front = b.Soldier(3, cVector(-11, 0, 5));  // off to the side: 90 degrees
  cHumanControl* c = viewer->Human();
  u32 ids[8];
  const struct {
    float range, angle;
    u32 expected;  // game ids bits: 1 behind, 2 front
  } cones[] = {{20, 180, 3}, {20, -180, 3}, {20, 30, 1}, {1, -180, 0}, {20, 95, 3}, {20, 85, 1}};
  for (const auto& row : cones) {
    sViewCone cone{row.range, row.angle, 0, 0};
    // Behind the wall only the two upper aim heights clear it: one call in five sees it twice.
    u32 seen = 0;
    for (int k = 0; k < 5; ++k) {
      const int n = c->FindVisibleObjects(ids, 8, 1, &cone, PH_TYPE_HUMAN);
      for (int i = 0; i < n; ++i) seen |= ids[i] == behind->gameId ? 1u : ids[i] == front->gameId ? 2u : 4u;
    }
    EXPECT_EQ(seen, row.expected) << row.angle;
  }
  sViewCone all{20, 180, 0, 0};
  int behindSeen = 0;
  for (int k = 0; k < 5; ++k) {
    const int n = c->FindVisibleObjects(ids, 8, 1, &all, PH_TYPE_HUMAN);
    for (int i = 0; i < n; ++i) behindSeen += ids[i] == behind->gameId;
  }
  EXPECT_EQ(behindSeen, 2);
  sViewCone blind{20, -180, 0, 0};
  EXPECT_EQ(c->FindVisibleObjects(ids, 1, 1, &blind, PH_TYPE_HUMAN), 1);  // the maximum count
  // A body passed over is not looked at, and does not take a place of the maximum.
  front->gameId = 3;  // soldier game ids, as the game gives them
  behind->gameId = 2;
  ASSERT_EQ(c->FindVisibleObjects(ids, 1, 1, &blind, PH_TYPE_HUMAN, u64(1) << front->gameId), 1);
  EXPECT_EQ(ids[0], behind->gameId);
  const u64 both = u64(1) << front->gameId | u64(1) << behind->gameId;
  EXPECT_EQ(c->FindVisibleObjects(ids, 8, 1, &blind, PH_TYPE_HUMAN, both), 0);

  // Projectiles: a grenade is seen, a bullet never.
  auto* grenade = new cPhThrown;
  grenade->id = PH_TYPE_PROJECTILE | 40;
  grenade->weaponType = WEAPON_GRANADE;
  grenade->weaponSubtype = 200;
  grenade->position.Set(-10, 1, 3);
  auto* bullet = new cPhBullet;
  bullet->id = PH_TYPE_PROJECTILE | 41;
  bullet->weaponType = WEAPON_BULLET;
  bullet->position.Set(-10, 1, 2);
  b.world.AddObject(grenade, true);
  b.world.AddObject(bullet, true);
  sVisibleProjectile seen[4];
  sViewCone wide{20, 180, 0, 0};
  ASSERT_EQ(c->FindVisibleProjectiles(seen, 4, 1, &wide), 1);
  EXPECT_EQ(seen[0].weaponType, WEAPON_GRANADE);
  EXPECT_EQ(seen[0].subtype, 200);
  EXPECT_EQ(seen[0].position, grenade->position);
}

// The demo casts' "soldier.human" files read without a log line, and a three-bone character's bones give it a
// capsule and a head sphere.
TEST_F(HumanData, DemoCastFilesGiveASoldierItsDataAndHitShapes) {
  const std::filesystem::path casts = std::filesystem::path(RAVX_DATA_FOLDER) / "Game/CA/Casts";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(casts)) {
    if (!entry.is_directory()) continue;
    const std::filesystem::path human = entry.path() / "Tps/soldier.human";
    ASSERT_TRUE(std::filesystem::exists(human)) << human;
    cHumanControl control;
    control.LoadFromText(human.c_str());
    EXPECT_NEAR(control.walkSpeed, 5.0f / 3.6f, 1e-4f);
    ++files;
  }
  EXPECT_EQ(files, 9);
  EXPECT_EQ(Log().find("***"), std::string::npos) << Log();

  std::filesystem::create_directories("CA/Casts/Brannoc/Tps");
  std::filesystem::copy_file(std::filesystem::path(RAVX_CHARACTER_FIXTURE) / "CA/Casts/Brannoc/Tps/model.sca",
                             "CA/Casts/Brannoc/Tps/model.sca");
  cObject* o = cObjectFactory::LoadStructure("CA\\Casts\\Brannoc\\Tps\\model.sca", nullptr);
  cPrimitive* model = o ? static_cast<cPrimitive*>(o->DynamicCast(&cPrimitive::myRTTI)) : nullptr;
  ASSERT_NE(model, nullptr);
  ASSERT_NE(model->rootBone, nullptr);
  // Posed at rest: each bone's world matrix is its read matrix.
  for (const char* name : {"Brannoc|Hips", "Brannoc|Spine", "Brannoc|head"}) {
    cBone* bone = model->SearchBone(name);
    ASSERT_NE(bone, nullptr) << name;
    bone->worldMatrix = bone->matrix;
  }
  sBarracks b;
  cPhHuman* s = b.Soldier(1, cVector(0, 0, 0), false, true);
  s->SetSkeleton(model->rootBone);
  s->UpdateShape();
  const sHitShape* shapes = nullptr;
  ASSERT_EQ(s->GetHitShapes(shapes), 2);
  EXPECT_EQ(shapes[0].kind, 1);
  EXPECT_FLOAT_EQ(shapes[0].radius, 0.25f);
  EXPECT_EQ(shapes[1].kind, 0);
  EXPECT_NEAR(shapes[1].a.y, 1.9f, 1e-5f);
  EXPECT_NEAR(s->boxSize.y, 2.1f, 1e-5f);
  // A pose written by the animation, to this model's head: the shapes follow it. Poses of another model count only
  // for that model's skeleton.
  cObject* other = cObjectFactory::LoadStructure("CA\\Casts\\Brannoc\\Tps\\model.sca", nullptr);
  cPrimitive* second = other ? static_cast<cPrimitive*>(other->DynamicCast(&cPrimitive::myRTTI)) : nullptr;
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second->rootBone, model->rootBone);
  const u32 before = model->rootBone->posesWritten;
  cBone* head = model->SearchBone("Brannoc|head");
  cMatrix lowered = head->matrix;
  lowered.SetTranslate(head->matrix.GetTranslate() - cVector(0, 0.5f, 0));
  const sAnimBoneResult pose{&lowered, &lowered, &lowered, nullptr, nullptr, 1};
  second->SetBoneAnimated(u32(second->SearchBone("Brannoc|head") - second->bones.data()), pose);
  EXPECT_EQ(model->rootBone->posesWritten, before);
  model->SetBoneAnimated(u32(head - model->bones.data()), pose);
  EXPECT_NE(model->rootBone->posesWritten, before);
  s->UpdateShape();
  ASSERT_EQ(s->GetHitShapes(shapes), 2);
  EXPECT_NEAR(shapes[1].a.y, 1.5f, 1e-5f);  // the head sphere sits back along the neck: it drops 0.8 of the bone's 0.5
  s->SetSkeleton(nullptr);
  cObjectFactory::ClearCache();
  delete second;
  delete model;
}

TEST_F(Vehicle, ARemoteGunnerAimsTheVehicleGunFromItsRecords) {
  cPhHuman* remote = barracks->Soldier(2, cVector(-3, 0, 0), true);
  ASSERT_TRUE(remote->Human()->EnterVehicle(control, CAR_GUNNER));
  cNetBuffer b;
  b.WriteUnsignedINT(0x4 | 0x8, 11);
  b.WriteUnsignedINT(std::bit_cast<u32>(0.2f), 32);
  b.WriteUnsignedINT(std::bit_cast<u32>(0.3f), 32);
  b.BeginRead();
  ASSERT_TRUE(remote->Human()->UpdateNetHuman(b));
  barracks->Steps(30);
  float upDown, leftRight;
  control->GetAimPrimary(upDown, leftRight);
  EXPECT_FLOAT_EQ(upDown, 0.2f);
  EXPECT_FLOAT_EQ(leftRight, 0.3f);
}

TEST(HumanControl, SetActiveEitherWayTakesTheBodyOutOfTheWorld) {
  for (bool active : {true, false}) {
    sBarracks b;
    cPhHuman* s = b.Soldier(1, cVector(0, 0, 0));
    const u32 id = s->id;
    s->Human()->SetActive(active);
    b.Steps(1);
    EXPECT_EQ(b.world.FindObject(id), nullptr) << active;
  }
}

// Walking into the barracks' wall (the plane x = -12, z from -3 to 3) head on and at a slant: the soldier's box never
// enters it, a slanted walk slides along it, and after a head-on stop a turn lets W move him on at once.
TEST(HumanControl, WallsStopTheSoldierAndHeSlidesAlongThem) {
  constexpr float WALL_X = -12.0f;
  const struct {
    float degrees;  // off the wall's normal, towards +z
    bool slides;
  } table[] = {{0, false}, {25, true}, {50, true}, {75, true}};
  for (const auto& row : table) {
    sBarracks b;
    cPhHuman* s = b.Soldier(1, cVector(-11, 0, -2));
    const float a = row.degrees * 0.017453292f;
    s->PlaceAt(cVector(-11, 0, -2), cVector(-std::cos(a), 0, std::sin(a)), false);
    b.Steps(5);
    float deepest = 1e9f;
    // Along the wall, up to a metre short of its end.
    for (int i = 0; i < 400 && s->position.z < 2.0f; ++i) {
      s->Human()->MoveForward(1);
      b.Steps(1);
      deepest = std::min(deepest, s->boxCentre.x - s->boxSize.x * 0.5f);
    }
    EXPECT_GE(deepest, WALL_X - 0.02f) << row.degrees << " degrees: the box entered the wall";
    EXPECT_LT(s->position.x, WALL_X + 0.6f) << row.degrees << " degrees: he stopped short of the wall";
    if (row.slides) {
      EXPECT_GT(s->position.z, -1.5f) << row.degrees << " degrees: no slide along the wall";
    }
    if (row.degrees == 0) {
      // Stuck head on? A turn of 60 degrees and W slide him along.
      const float z = s->position.z;
      s->Human()->Turn(-1.0472f, 0);
      for (int i = 0; i < 100; ++i) {
        s->Human()->MoveForward(1);
        b.Steps(1);
      }
      EXPECT_GT(std::fabs(s->position.z - z), 0.3f) << "W after a turn at the wall did nothing";
      EXPECT_GE(s->boxCentre.x - s->boxSize.x * 0.5f, WALL_X - 0.02f);
    }
  }
}
