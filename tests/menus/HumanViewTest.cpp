// The first-person view's arithmetic (kick and shake, map zoom, damage flash, readouts, cameras) and the HUD's
// minimap records and markers, over the shipped HUD description.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "game/Base.h"
#include "game/GameGlobals.h"
#include "game/GameRecords.h"
#include "gui/Label.h"
#include "kernel/CommandLine.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"
#include "kernel/Random.h"
#include "menus/GameImage.h"
#include "menus/HudGlobals.h"
#include "menus/HumanView.h"
#include "menus/MinimapIcon.h"
#include "physics/Collision.h"
#include "physics/ObjectControl.h"
#include "physics/PhEngine.h"
#include "physics/Weapon.h"
#include "Graphics_Engine/ObjectFactory.h"
#include "Graphics_Engine/Primitive.h"
#include "physics/PhObject.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageBox.h"
#include "tests/Graphics_Engine/SkinModelText.h"
#include "tests/menus/HudFixture.h"
#include "tests/physics/SoldierFixtures.h"
#include "tools/SoldierWriter.h"
#include "world/SceneTask.h"

namespace {

// A control whose current weapons the test sets.
class cArmedControl : public cObjectControl {
 public:
  void Arm(cWeapon* primary, cWeapon* secondary) {
    currentPrimary = primary;
    currentSecondary = secondary;
  }
};

cWeapon Weapon(int bullets, int magazine, int spare, int maximum = 0) {
  cWeapon w;
  w.bullets = bullets;
  w.magazineSize = magazine;
  w.spare = spare;
  w.maximum = maximum;
  return w;
}

class HumanViewTest : public cHudTest {
 protected:
  void SetUp() override {
    cHudTest::SetUp();
    soldier = sSoldierRecord{};
    soldier.team = 1;
    cBase::ViewedSoldier = &soldier;
    LocalPlayerSlot = 3;
    view = std::make_unique<cHumanView>(nullptr);
    view->BuildHud();  // as the front end does before any play
  }
  void TearDown() override {
    view.reset();
    cBase::ViewedSoldier = nullptr;
    LocalPlayerSlot = -1;
    cHudTest::TearDown();
  }
  // Writes the demo's first-person arms and binds the view to them through a scene slot of the soldier.
  void AttachDemoArms() {
    std::filesystem::create_directories("CA/Casts/Walker/Fps");
    ASSERT_TRUE(soldier::WriteView("CA/Casts/Walker/Fps", "CA\\Casts\\Walker\\Fps", false, true, "Walker", {}));
    cast.fpsFolder = const_cast<char*>("CA\\Casts\\Walker\\Fps\\");
    soldier.cast = &cast;
    slot.record = &soldier;
    view->AttachScenePlayer(&slot);
    ASSERT_NE(view->GetFpsModel(), nullptr);
  }
  sSoldierRecord soldier{};
  sCastRecord cast{};
  sScenePlayer slot;
  std::unique_ptr<cHumanView> view;
};

// The kick and shake run in 1 ms steps over at most a second, and not at all for an empty or backward frame.
TEST_F(HumanViewTest, KickAndShakeIntegrateInMillisecondStepsUpToASecond) {
  struct sCase {
    float dt;
    float timeLeft;  // of the 2 s both start with
  } cases[] = {{0.0f, 2.0f}, {-0.5f, 2.0f}, {0.25f, 1.75f}, {1.0f, 1.0f}, {5.0f, 1.0f}};
  for (const sCase& c : cases) {
    view->kickAngle = view->shakeAngle = 0.1f;
    view->kickSpeed = view->shakeSpeed = 0;
    view->kickTime = view->shakeTime = 2.0f;
    view->chaseReset = 0;
    view->IntegrateKickShake(c.dt);
    EXPECT_NEAR(view->kickTime, c.timeLeft, 1e-3f) << c.dt;
    EXPECT_NEAR(view->shakeTime, c.timeLeft, 1e-3f) << c.dt;
    if (c.dt <= 0) {
      EXPECT_FLOAT_EQ(view->kickAngle, 0.1f) << c.dt;
    }
    EXPECT_EQ(view->chaseReset, 1);
  }
  // Run out, both angles rest at zero.
  view->kickTime = view->shakeTime = 0.0005f;
  view->IntegrateKickShake(0.01f);
  EXPECT_EQ(view->kickAngle, 0.0f);
  EXPECT_EQ(view->shakeAngle, 0.0f);
}

// Impacts shake the view only near the eye; the own bullet never does, but every impact of these kinds restarts
// the shake time. The angle stays within 0.3 of the side's recoil factor.
TEST_F(HumanViewTest, ImpactsNearTheEyeShakeTheView) {
  struct sCase {
    int kind;
    float distance;
    int shooterSlot;
    bool angleChanges, timeSet;
  } cases[] = {
      {3, 5, 3, false, true},    // the local player's own bullet
      {3, 12, 7, false, true},   // another's bullet, beyond 10 units
      {3, 5, 7, true, true},     // another's bullet nearby
      {1, 15, 7, true, true},    // a missile inside 20 units
      {8, 25, 7, false, true},   // a car explosion beyond them
      {5, 1, 7, false, false},   // other kinds change nothing
  };
  RandomSeed = 77;
  for (const sCase& c : cases) {
    view->eyeValid = 1;
    view->eye.Set(0, 0, 0);
    view->shakeAngle = 0;
    view->shakeTime = 0;
    cCollision hit;
    hit.kind = c.kind;
    hit.position.Set(c.distance, 0, 0);
    hit.otherId = u32(c.shooterSlot + 1);
    view->ShakeFromImpact(hit);
    EXPECT_EQ(view->shakeAngle != 0.0f, c.angleChanges) << c.kind << " at " << c.distance;
    EXPECT_EQ(view->shakeTime, c.timeSet ? 2.0f : 0.0f) << c.kind << " at " << c.distance;
    EXPECT_LE(std::fabs(view->shakeAngle), 0.3f * 0.75f + 1e-6f);
  }
  // Without an eye this frame nothing happens.
  view->eyeValid = 0;
  view->shakeTime = 0;
  cCollision hit;
  hit.kind = 1;
  view->ShakeFromImpact(hit);
  EXPECT_EQ(view->shakeTime, 0.0f);
}

// The local player's shots kick or shake the view by weapon code, drawing from the shared generator in order.
TEST_F(HumanViewTest, OwnShotsKickByWeaponCode) {
  const float g = 0.75f, gain = 0.05f * 20 * g;  // from rest: (0.05 - 0) x 20 x g
  struct sCase {
    int code;
    float kick, shake;  // the angles after one shot from rest with the seed 1
  };
  // The seed's first draw is 41: r = 41 x 2 / 32767 - 1, u = 41 / 32767.
  const float r = 41 * 2.0f / 32767 - 1, u = 41 / 32767.0f;
  const sCase cases[] = {
      {2, 0, (0.05f + 0.05f * r) * 0.3f * gain}, {3, gain * 2 / 3 * (0.05f + 0.05f * u), 0},
      {14, gain * (0.05f + 0.05f * u), 0},       {7, gain * 0.15f, 0},
      {18, 0, gain * 0.15f},                     {102, gain * 0.5f * 0.15f, 0},
      {19, 0, 0},
  };
  for (const sCase& c : cases) {
    RandomSeed = 1;
    view->eyeValid = 1;
    view->kickAngle = view->shakeAngle = view->kickTime = view->shakeTime = 0;
    cCollision launch;
    launch.otherId = 4;  // slot 3
    launch.subtype = c.code;
    view->KickFromShot(launch);
    EXPECT_NEAR(view->kickAngle, c.kick, 1e-7f) << c.code;
    EXPECT_NEAR(view->shakeAngle, c.shake, 1e-7f) << c.code;
    EXPECT_EQ(view->kickTime, c.kick != 0 ? 2.0f : 0.0f) << c.code;
  }
  // Another player's launch leaves the view alone.
  view->kickAngle = 0;
  cCollision other;
  other.otherId = 9;
  other.subtype = 7;
  view->KickFromShot(other);
  EXPECT_EQ(view->kickAngle, 0.0f);
}

// The shown zoom eases to its target, jumps there after a long frame, and the key cycles 3, 5, 7, 1, 3.
TEST_F(HumanViewTest, TheMinimapZoomFollowsItsTarget) {
  MinimapWholeMap = 0;
  view->CycleMapZoom();
  view->CycleMapZoom();
  EXPECT_EQ(view->GetMapZoomTarget(), 7.0f);
  view->UpdateMapZoom(0.05f);
  EXPECT_FLOAT_EQ(view->GetMapZoom(), 3 + 0.05f * 10 * 4);
  EXPECT_FLOAT_EQ(MinimapZoom, view->GetMapZoom());
  view->UpdateMapZoom(0.2f);
  EXPECT_FLOAT_EQ(view->GetMapZoom(), 7.0f);
  view->CycleMapZoom();
  EXPECT_EQ(view->GetMapZoomTarget(), 1.0f);
  view->CycleMapZoom();
  EXPECT_EQ(view->GetMapZoomTarget(), 3.0f);
  MinimapWholeMap = 1;
  MinimapZoom = 9;
  view->UpdateMapZoom(0.2f);
  EXPECT_EQ(MinimapZoom, 9.0f) << "the large map keeps its own zoom";
}

// The map shows a world about the origin until the physics world knows the level's box; then that box, negative
// side included, from the next frame on.
TEST_F(HumanViewTest, TheMapTakesTheLevelsBox) {
  EXPECT_EQ(MinimapWorldMinX, -256.0f);
  EXPECT_EQ(MinimapWorldSizeZ, 512.0f);
  cPhEngine physics;
  view->SetPhysics(&physics);
  view->Update(nullptr);
  EXPECT_EQ(MinimapWorldMinX, -256.0f) << "no level loaded yet";
  physics.levelBox = cBox3d(cVector(-40, -2, -30), cVector(40, 9, 50));
  view->Update(nullptr);
  EXPECT_EQ(MinimapWorldMinX, -40.0f);
  EXPECT_EQ(MinimapWorldMinZ, -30.0f);
  EXPECT_EQ(MinimapWorldSizeX, 80.0f);
  EXPECT_EQ(MinimapWorldSizeZ, 80.0f);
  view->SetPhysics(nullptr);
}

// The start draws its first menu frame without the HUD: it is built once, at the first need or when the front end
// asks, keeping the map world set before it; a session from the command line has it at once.
TEST_F(HumanViewTest, TheHudIsBuiltOnceWhenFirstNeeded) {
  view.reset();
  EXPECT_EQ(cBase::Hud, nullptr);
  view = std::make_unique<cHumanView>(nullptr);
  EXPECT_EQ(view->HudIfBuilt(), nullptr);
  EXPECT_EQ(cBase::Hud, nullptr);
  ASSERT_TRUE(SetMinimapWorld(-40, -30, 40, 50));
  MinimapGridSpacingX = MinimapGridSpacingZ = 7.0f;
  HudMode = 0;
  view->BuildHud();
  cHud* hud = view->GetHud();
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(cBase::Hud, static_cast<cGameHud*>(hud));
  EXPECT_EQ(HudMode, 1) << "the side choice shows first";
  EXPECT_EQ(MinimapWorldMinX, -40.0f);
  EXPECT_EQ(MinimapWorldSizeZ, 80.0f);
  EXPECT_EQ(MinimapGridSpacingX, 7.0f);
  view->BuildHud();
  EXPECT_EQ(view->GetHud(), hud);
  view.reset();
  EXPECT_EQ(cBase::Hud, nullptr);

  // A frame's need builds it too.
  view = std::make_unique<cHumanView>(nullptr);
  EXPECT_EQ(view->HudIfBuilt(), nullptr);
  view->Update(nullptr);
  EXPECT_NE(view->HudIfBuilt(), nullptr);

  CommandLineSession = 1;
  view = std::make_unique<cHumanView>(nullptr);
  CommandLineSession = 0;
  EXPECT_NE(view->HudIfBuilt(), nullptr);
  EXPECT_EQ(cBase::Hud, static_cast<cGameHud*>(view->GetHud()));
}

// A drop of more than 0.05 flashes red on the green side and white otherwise; a small one only publishes.
TEST_F(HumanViewTest, AHealthDropFlashesTheHud) {
  cBase::PlayerSlots[3].team = 1;
  view->lastHealth = 1.0f;
  view->CheckDamage(0.953125f);  // a drop of less than 0.05, exact in floats
  EXPECT_EQ(view->hitFlash, 0.0f);
  EXPECT_EQ(view->lastHealth, 1.0f);
  EXPECT_FLOAT_EQ(HudHealth, 0.953125f);
  view->CheckDamage(0.8f);
  // A hit starts high on the flash's steep curve (at 0.3 the edges were barely tinted), higher for more damage.
  EXPECT_NEAR(view->hitFlash, 0.7f + 0.3f * 0.8f, 1e-6f);  // a drop of 0.2 from the last flash
  EXPECT_NEAR(view->GetHud()->RedFlash, view->hitFlash, 1e-6f);
  EXPECT_FLOAT_EQ(view->lastHealth, 0.8f);
  cBase::PlayerSlots[3].team = 0;
  view->CheckDamage(0.7f);
  // The machine side's flash is the same flash with the noise layer flashing along; the white-out is a death's.
  EXPECT_EQ(view->GetHud()->RedFlash, 1.0f);
  EXPECT_EQ(view->GetHud()->FlashWithoutNoise, 0);
  EXPECT_EQ(view->GetHud()->WhiteOut, 0.0f);
  // Once the HUD has let the flash fade, the next hit starts afresh; hits in a row never pass a full flash.
  view->GetHud()->RedFlash = 0;
  view->CheckDamage(0.6f);
  EXPECT_NEAR(view->hitFlash, 0.82f, 1e-6f);
  view->GetHud()->RedFlash = 0;
  view->CheckDamage(0.3f);
  EXPECT_EQ(view->hitFlash, 1.0f) << "a heavy hit: the full flash";
  for (float health : {0.2f, 0.1f}) view->CheckDamage(health);
  EXPECT_EQ(view->hitFlash, 1.0f);
  cBase::PlayerSlots[3].team = 0;
}

// The readouts from the soldier's weapons, and the vehicle weapon's heat.
TEST_F(HumanViewTest, TheReadoutsCountMagazinesAndHeat) {
  struct sCase {
    cWeapon primary, secondary;
    bool hasPrimary, hasSecondary;
    int ammo, size, clips, second;
  } cases[] = {
      {Weapon(20, 30, 95), {}, true, false, 20, 30, 3, 0},
      {Weapon(1, 0, 4, 6), {}, true, false, 5, 6, 0, 0},
      {Weapon(20, 30, 30), Weapon(1, 1, 5), true, true, 20, 30, 5, 1},
      {Weapon(20, 30, 90), Weapon(1, 0, 2), true, true, 20, 30, 3, 3},
      {{}, {}, false, false, 0, 0, 0, 0},
  };
  for (sCase& c : cases) {
    cArmedControl soldierControl;
    soldierControl.Arm(c.hasPrimary ? &c.primary : nullptr, c.hasSecondary ? &c.secondary : nullptr);
    view->inVehicle = 0;
    view->PublishCounts(&soldierControl, nullptr);
    EXPECT_EQ(HudAmmo, c.ammo);
    EXPECT_EQ(HudMagazineSize, c.size);
    EXPECT_EQ(HudClips, c.clips);
    EXPECT_EQ(HudSecondaryAmmo, c.second);
  }
  cWeapon gun = Weapon(10, 0, 0);
  gun.heat = 5;
  gun.overheatShots = 20;
  cArmedControl vehicle;
  vehicle.Arm(&gun, nullptr);
  view->inVehicle = 1;
  view->PublishCounts(nullptr, &vehicle);
  EXPECT_EQ(HudWeaponHeat, 0) << "no cooldown time";
  gun.coolTime = 2;
  view->PublishCounts(nullptr, &vehicle);
  EXPECT_EQ(HudWeaponHeat, 25);
  gun.heat = 50;
  view->PublishCounts(nullptr, &vehicle);
  EXPECT_EQ(HudWeaponHeat, 100);
}

// Without a soldier the camera sits where the head variables say, at the origin when they are missing.
TEST_F(HumanViewTest, WithoutASoldierTheHeadVariablesPlaceTheCamera) {
  view->CameraFromHead();
  const cMatrix& m = view->cameraVars.matrix;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
}

// The first-person rows come from the head matrix, pitched up by the kick about forward x up and rolled by the
// shake about forward.
TEST_F(HumanViewTest, TheFirstPersonCameraTurnsByKickAndShake) {
  cMatrix head;
  head.Ident();
  head.SetTranslate(cVector(1, 2, 3));
  view->kickTime = view->shakeTime = 1;
  view->kickAngle = 0.1f;
  view->shakeAngle = 0.2f;
  view->FirstPersonCamera(head);
  const cMatrix& m = view->cameraVars.matrix;
  EXPECT_EQ(view->eyeValid, 1);
  EXPECT_NEAR(m.Row(0).y, std::sin(0.1f), 1e-6f);
  EXPECT_NEAR(m.Row(0).z, std::cos(0.1f), 1e-6f);
  // Up: first pitched back to (0, cos, -sin), then rolled by -0.2 about the new forward.
  const cVector up = m.Row(1);
  EXPECT_NEAR(up.Len(), 1.0f, 1e-5f);
  EXPECT_NEAR(up.x, std::sin(0.2f), 1e-5f);
  EXPECT_NEAR(m.GetTranslate().z, 3.0f, 1e-6f);
}

// The chase camera starts at rest on its target and eases after it when the target moves.
TEST_F(HumanViewTest, TheChaseCameraRestartsFromRest) {
  cMatrix head;
  head.Ident();
  view->chaseReset = 1;
  view->ChaseCamera(head, 0.016f, 6.25f, 0);
  const cVector first = view->cameraVars.matrix.GetTranslate();
  EXPECT_NEAR(first.z, -6.25f * 6 / std::sqrt(36 + 2.25f), 1e-4f) << "behind the head";
  EXPECT_EQ(view->chaseVelocity.Len(), 0.0f);
  head.SetTranslate(cVector(0, 0, 1));
  view->ChaseCamera(head, 0.016f, 6.25f, 0);
  EXPECT_GT(view->chaseVelocity.Len(), 0.0f);
  EXPECT_LE(view->chaseVelocity.Len(), 2.5f);
  view->chaseReset = 1;
  view->ChaseCamera(head, 0.016f, 6.25f, 0);
  EXPECT_EQ(view->chaseVelocity.Len(), 0.0f);
  // From above and behind, the camera looks down at the head (a level look left a low vehicle below the picture),
  // with its up square to the view and upward.
  const cMatrix& m = view->cameraVars.matrix;
  const cVector toHead = ~(head.GetTranslate() - m.GetTranslate());
  EXPECT_GT(m.GetTranslate().y, 1.0f) << "above the head";
  EXPECT_LT(m.Row(0).y, -0.1f) << "looking down";
  EXPECT_NEAR(m.Row(0).Dotproduct(toHead), 1.0f, 1e-5f) << "looking at the head";
  EXPECT_NEAR(m.Row(0).Dotproduct(m.Row(1)), 0.0f, 1e-5f);
  EXPECT_NEAR(m.Row(1).Len(), 1.0f, 1e-5f);
  EXPECT_GT(m.Row(1).y, 0.5f) << "upright";
}

void ExpectRow(const cVector& got, const cVector& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

// A vehicle slot with a gun: the gun's pivot (locator 1) and eye (locator 2, its z mirrored), the hull's gun mount
// (locator 9), its centre of mass half a unit up, the gun raised 30 degrees and turned a quarter turn by aim and
// heading together, the hull at (10, -0.5, 20).
struct sGunnerFixture {
  sGunnerFixture() {
    gun.locators = std::make_shared<std::vector<sLocator>>(2);
    (*gun.locators)[0] = sLocator{1, {0, 0.5f, 0.2f}, {1, 0, 0}};
    (*gun.locators)[1] = sLocator{2, {0, 0.8f, 0.4f}, {1, 0, 0}};
    gunModel.model = &gun;
    auto* control = new cObjectControl;
    hull.SetControl(control);
    hull.weightPoint = cVector(0, 0.5f, 0);
    control->SetLocator(9, cVector(0, 2, 1), cVector(0, 0, 1));
    control->SetAimPrimary(float(M_PI / 6), 0.5f);
    record.physObject = &hull;
    record.weaponHeading = float(M_PI / 2) - 0.5f;
    slot.record = &record;
    slot.weapon = &gunModel;
    slot.matrix.Ident();
    slot.matrix.SetTranslate(cVector(10, -0.5f, 20));
  }
  ~sGunnerFixture() { gunModel.model = nullptr; }
  cPrimitive gun;
  sWeaponModel gunModel;
  cPhObject hull;
  sVehicleRecord record{};
  sSceneVehicle slot;
};

// The gunner's eye orbits the gun's pivot by the pitch, turns with the gun on its mount and rides the hull; the
// kick then pitches the view about its own z. The golden rows follow the chain by hand.
TEST_F(HumanViewTest, TheGunnerCameraFollowsTheGunChain) {
  sGunnerFixture vehicle;
  view->kickTime = view->shakeTime = 0;
  ASSERT_TRUE(view->GunnerCamera(vehicle.slot));
  const cMatrix& m = view->cameraVars.matrix;
  const float c = std::cos(float(M_PI / 6)), s = 0.5f;
  ExpectRow(m.Row(0), cVector(c, s, 0), "forward, raised 30 degrees");
  ExpectRow(m.Row(1), cVector(-s, c, 0), "up");
  // Eye minus pivot (0, 0.3, -0.6) pitched to (0, 0.3c + 0.6s, 0.3s - 0.6c), back on the pivot, quarter-turned
  // (x, y, z) -> (-z, y, x), onto the mount and the hull.
  const cVector eye(10 + 0.6f * c - 0.3f * s - 0.2f, 0.5f + 0.3f * c + 0.6f * s + 2, 20 + 1);
  ExpectRow(m.GetTranslate(), eye, "eye");
  ExpectRow(view->eye, eye, "stored eye");
  EXPECT_EQ(view->eyeValid, 1);
  EXPECT_FLOAT_EQ(HudSpread, 0.4875f);

  view->kickTime = 1;
  view->kickAngle = 0.1f;
  view->GunnerCamera(vehicle.slot);
  ExpectRow(m.Row(0), cVector(std::cos(float(M_PI / 6) + 0.1f), std::sin(float(M_PI / 6) + 0.1f), 0), "kicked");

  // No gun model or no controlled hull: no gunner eye.
  sSceneVehicle bare;
  bare.record = &vehicle.record;
  EXPECT_FALSE(view->GunnerCamera(bare));
  vehicle.slot.record = nullptr;
  EXPECT_FALSE(view->GunnerCamera(vehicle.slot));
}

// Gives the view a first-person model: the test strip with its second bone named "head".
cPrimitive* AttachHeadedModel(cHumanView& view, sSoldierRecord& soldier, sCastRecord& cast, sScenePlayer& slot) {
  std::filesystem::create_directories("CA/Casts/Headed/Fps");
  std::string text = test::Strip(2, 1);
  for (size_t at = text.find("b1"); at != std::string::npos; at = text.find("b1", at)) text.replace(at, 2, "head");
  test::WriteFile("CA/Casts/Headed/Fps/model.sca", text);
  cast.fpsFolder = const_cast<char*>("CA\\Casts\\Headed\\Fps\\");
  soldier.cast = &cast;
  slot.record = &soldier;
  view.AttachScenePlayer(&slot);
  return dynamic_cast<cPrimitive*>(view.GetFpsModel());
}

// Degrees from heading a to heading b of two directions about the up axis, in -180..180.
float HeadingGap(const cVector& a, const cVector& b) {
  float d = (std::atan2(b.x, b.z) - std::atan2(a.x, a.z)) * 57.29578f;
  while (d > 180) d -= 360;
  while (d < -180) d += 360;
  return d;
}

// The view looks where the soldier walks: with the demo's first-person arms on a soldier of the physics world, the
// camera's heading follows the walking direction at every yaw (beyond a half turn, both ways), in every stance on
// foot, in first person and in the chase view.
TEST_F(HumanViewTest, TheViewLooksAlongTheWalk) {
  ASSERT_NO_FATAL_FAILURE(AttachDemoArms());

  test::sBarracks barracks;
  cPhHuman* body = barracks.Soldier(1, cVector(0, 0, 0));
  cHumanControl* control = body->Human();
  soldier.control = control;
  const float yaws[] = {0.0f, 0.6f, -1.3f, 2.2f, 3.6f, -4.0f, 7.0f};
  for (int stance : {STANCE_WALK, STANCE_CROUCH, STANCE_LIE}) {
    control->SetMoveMode(stance);
    soldier.stance = stance == STANCE_CROUCH ? SOLDIER_CROUCH : stance == STANCE_LIE ? SOLDIER_LIE : SOLDIER_WALK;
    for (int camera : {0, 1})
      for (float yaw : yaws) {
        control->Turn(yaw - control->GetYaw(), 0);
        barracks.Steps(1);
        view->vehicleCamera = camera;
        view->chaseReset = 1;
        view->Update(nullptr);
        const cVector walk = body->axis[2];
        EXPECT_NEAR(HeadingGap(walk, view->cameraVars.matrix.Row(0)), 0.0f, 2.0f)
            << "stance " << stance << " camera " << camera << " yaw " << yaw;
      }
  }
  view->vehicleCamera = 0;
  soldier.control = nullptr;
  view->AttachScenePlayer(nullptr);
}

// After a death the view stays where the body fell, looking at the killer while their soldier is known (and
// where it last looked otherwise), until the respawn gives a first-person view again; the arms are not drawn over
// it. A view that never had a soldier sits where the head variables say.
TEST_F(HumanViewTest, TheDeathViewStaysOnTheBodyAndTurnsToTheKiller) {
  cVariables::CreateAVar("Graphics.ShowFpsView", 1);
  view = std::make_unique<cHumanView>(nullptr);
  cBase::ViewedSoldier = nullptr;
  view->Update(nullptr);
  EXPECT_EQ(view->cameraVars.matrix.GetTranslate().Len(), 0.0f) << "no soldier yet: the head variables";
  cBase::ViewedSoldier = &soldier;
  ASSERT_NO_FATAL_FAILURE(AttachDemoArms());
  test::sBarracks barracks;
  cPhHuman* body = barracks.Soldier(1, cVector(3, 0, 4));
  soldier.control = body->Human();
  soldier.stance = SOLDIER_WALK;
  barracks.Steps(1);
  view->Update(nullptr);
  const cMatrix alive = view->cameraVars.matrix;
  ASSERT_GT(alive.GetTranslate().Len(), 1.0f);
  EXPECT_TRUE(view->ArmsInView());

  cBase::ViewedSoldier = nullptr;  // the death
  cBase::LocalKiller = 0;
  view->Update(nullptr);
  EXPECT_FALSE(view->ArmsInView());
  EXPECT_EQ(HudHealth, 0.0f) << "the dead soldier's health";
  for (int i = 0; i < 16; ++i) EXPECT_EQ(view->cameraVars.matrix.m[i], alive.m[i]) << "no killer, element " << i;

  sSoldierRecord killer{};
  cPhHuman* killerBody = barracks.Soldier(2, cVector(-20, 0, 4));
  killer.control = killerBody->Human();
  cBase::PlayerSlots[5].id = 5;
  cBase::PlayerSlots[5].soldier = &killer;
  const cVector at = alive.GetTranslate();
  for (const cVector place : {cVector(-20, 0, 4), cVector(3, 0, 30), cVector(3, 40, 5)}) {
    killerBody->position = place;
    cBase::LocalKiller = 6;
    view->Update(nullptr);
    const cMatrix& m = view->cameraVars.matrix;
    EXPECT_NEAR((m.GetTranslate() - at).Len(), 0.0f, 1e-5f);
    EXPECT_GT(m.Row(0).Dotproduct(~(place - at)), 0.999f) << place.x << " " << place.z;
    EXPECT_NEAR(m.Row(0).Dotproduct(m.Row(1)), 0.0f, 1e-5f);
    EXPECT_GT(m.Row(1).y, 0.0f);
  }
  cBase::PlayerSlots[5].soldier = nullptr;  // the killer died too: the view stays
  const cMatrix last = view->cameraVars.matrix;
  view->Update(nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(view->cameraVars.matrix.m[i], last.m[i]) << "killer gone, element " << i;

  cBase::ViewedSoldier = &soldier;  // the respawn
  view->Update(nullptr);
  EXPECT_NEAR((view->cameraVars.matrix.GetTranslate() - at).Len(), 0.0f, 0.05f);
  EXPECT_GT(view->cameraVars.matrix.Row(0).Dotproduct(alive.Row(0)), 0.999f);
  EXPECT_TRUE(view->ArmsInView());
  cBase::LocalKiller = 0;
  cBase::PlayerSlots[5].id = 0;
  soldier.control = nullptr;
  view->AttachScenePlayer(nullptr);
  view.reset();
  cVariables::UnregisterAVar("Graphics.ShowFpsView");
}

// The gun is in view: with the demo's first-person arms, the weapon bone's frame (where the held weapon is drawn)
// lies ahead of the eye along the view, below it and to its right, at every yaw. The arms once faced away from the
// head's axis, which put the gun behind the eye.
TEST_F(HumanViewTest, TheHeldWeaponSitsAheadOfTheEye) {
  ASSERT_NO_FATAL_FAILURE(AttachDemoArms());

  test::sBarracks barracks;
  cHumanControl* control = barracks.Soldier(1, cVector(0, 0, 0))->Human();
  soldier.control = control;
  soldier.stance = SOLDIER_WALK;
  for (float yaw : {0.0f, 1.1f, -2.5f, 3.6f}) {
    control->Turn(yaw - control->GetYaw(), 0);
    barracks.Steps(1);
    view->Update(nullptr);
    const cVector forward = ~view->cameraVars.matrix.Row(0);
    const cVector gun = view->GetFpsController().GetWeaponMatrix().GetTranslate() - view->eye;
    EXPECT_GT(gun.Dotproduct(forward), 0.2f) << "yaw " << yaw;
    EXPECT_LT(gun.Len(), 1.0f) << "yaw " << yaw;
    EXPECT_LT(gun.y, 0.0f) << "yaw " << yaw;
    // The renderer's frame is left-handed: the view's right is up x forward.
    const cVector right = view->cameraVars.matrix.Row(1) % forward;
    EXPECT_GT(gun.Dotproduct(right), 0.05f) << "yaw " << yaw << ": the gun is held on the right";
  }
  soldier.control = nullptr;
  view->AttachScenePlayer(nullptr);
}

// The frame picks the camera: the free camera over all, the gunner's eye for a gunner in mode 0, the orbit views
// in modes 2-5.
TEST_F(HumanViewTest, TheFramePicksTheCamera) {
  sCastRecord cast{};
  sScenePlayer player;
  ASSERT_NE(AttachHeadedModel(*view, soldier, cast, player), nullptr);
  cArmedControl control;
  soldier.control = &control;
  soldier.stance = SOLDIER_GUNNER;
  sGunnerFixture vehicle;
  const cMatrix& m = view->cameraVars.matrix;

  view->Update(&vehicle.slot);
  EXPECT_NEAR(m.GetTranslate().x, 10 + 0.6f * std::cos(float(M_PI / 6)) - 0.3f * 0.5f - 0.2f, 1e-5f);
  EXPECT_EQ(view->eyeValid, 1);

  view->vehicleCamera = 4;
  view->Update(&vehicle.slot);
  EXPECT_NEAR(m.Row(0).x, 1.0f, 1e-5f) << "looking at the model from behind it";
  EXPECT_EQ(view->eyeValid, 0);

  view->freeCamera = 1;
  view->freeCameraMatrix.Ident();
  view->freeCameraMatrix.SetTranslate(cVector(7, 8, 9));
  view->Update(&vehicle.slot);
  EXPECT_EQ(m.GetTranslate().y, 8.0f);
  EXPECT_EQ(m.Row(1).y, 1.0f);
  view->AttachScenePlayer(nullptr);
  soldier.control = nullptr;
}

// The orbit views stand 3 units off the model's chest point, beside it (minus or plus row 1, flattened) or behind
// and ahead of it (row 0), and look at it.
TEST_F(HumanViewTest, TheOrbitViewsLookAtTheModelFromFourSides) {
  sCastRecord cast{};
  sScenePlayer slot;
  cPrimitive* model = AttachHeadedModel(*view, soldier, cast, slot);
  ASSERT_NE(model, nullptr);
  model->matrix.Xrotate(90);  // row 0 (1, 0, 0), row 1 (0, 0, 1)
  model->matrix.SetTranslate(cVector(1, 2, 3));
  const cVector chest(1.085f, 2 - 0.35f, 3.094f);
  const struct {
    int mode;
    cVector side;
  } cases[] = {{2, {0, 0, -1}}, {3, {0, 0, 1}}, {4, {-1, 0, 0}}, {5, {1, 0, 0}}};
  for (const auto& c : cases) {
    view->chaseReset = 0;
    view->OrbitCamera(c.mode);
    const cMatrix& m = view->cameraVars.matrix;
    ExpectRow(m.GetTranslate(), chest + c.side * 3.0f, "camera");
    ExpectRow(m.Row(0), c.side * -1.0f, "looking at the chest");
    EXPECT_EQ(view->chaseReset, 1) << c.mode;
  }
  view->AttachScenePlayer(nullptr);
}

// Every frame shows the team scores (capped at 9999) and the local player's frags, against the frag limit when
// there is one - with or without a soldier.
TEST_F(HumanViewTest, TheFrameShowsScoresAndFrags) {
  auto caption = [&](int page, const char* name) {
    sMenuNode* node = view->GetHud()->Pages[page]->FindByName(name);
    auto* label = node ? dynamic_cast<cLabel*>(node->element) : nullptr;
    return label ? std::string(label->GetCaption()) : std::string("<none>");
  };
  // The view reads the limit when it is made: one made without the variable (a hosted game may have left it).
  cVariables::UnregisterAVar("GamePlay.FragLimit");
  view.reset();
  view = std::make_unique<cHumanView>(nullptr);
  cBase::Teams[TEAM_RED].score = 12000;
  cBase::Teams[TEAM_GREEN].score = 7;
  cBase::PlayerSlots[3].score = 5;
  view->Update(nullptr);
  EXPECT_EQ(caption(HUD_PAGE_HUD, "Red_Team_Value"), "9999");
  EXPECT_EQ(caption(HUD_PAGE_HUD, "Green_Team_Value"), "7");
  EXPECT_EQ(caption(HUD_PAGE_MINIMAP, "txtFrag"), "5") << "no frag limit variable";
  cVariables::CreateAVar("GamePlay.FragLimit", 20);
  view.reset();
  view = std::make_unique<cHumanView>(nullptr);
  view->Update(nullptr);
  EXPECT_EQ(caption(HUD_PAGE_MINIMAP, "txtFrag"), "5/20");
  cVariables::UnregisterAVar("GamePlay.FragLimit");
  cBase::Teams[TEAM_RED].score = cBase::Teams[TEAM_GREEN].score = cBase::PlayerSlots[3].score = 0;
}

// The respawn clock counts down to the next wave in whole seconds, its last second shown as 00:00.
TEST_F(HumanViewTest, TheFrameCountsTheRespawnClockDown) {
  auto shown = [&] {
    sMenuNode* node = view->GetHud()->Pages[HUD_PAGE_MINIMAP]->FindByName("TimeJoin");
    auto* label = node ? dynamic_cast<cLabel*>(node->element) : nullptr;
    return label ? std::string(label->GetCaption()) : std::string("<none>");
  };
  RespawnWaveNotice = 0;
  RespawnClock = sRespawnClock{75000, timeGetTime()};
  const struct {
    u32 advance;
    const char* text;
  } steps[] = {{0, "01:14"}, {14500, "01:00"}, {59000, "00:01"}, {600, "00:00"}, {5000, "00:00"}};
  for (const auto& step : steps) {
    platform::AdvanceManualClock(step.advance);
    view->Update(nullptr);
    EXPECT_EQ(shown(), step.text) << step.advance;
  }
  RespawnClock = sRespawnClock{};
}

// A first-person model that is missing, or has no bone "head", ends the program through the fatal path.
TEST_F(HumanViewTest, AFirstPersonModelWithoutAHeadIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::filesystem::create_directories("CA/Casts/Headless/Fps");
  test::WriteFile("CA/Casts/Headless/Fps/model.sca", test::Strip(2, 1));
  // The headless model loads: its death below comes from the missing bone, not from a failed load.
  cObject* headless = cObjectFactory::CreateObject("CA\\Casts\\Headless\\Fps\\model.sca");
  auto* loaded = dynamic_cast<cPrimitive*>(headless);
  ASSERT_NE(loaded, nullptr);
  EXPECT_NE(loaded->SearchBoneLocalName("b1"), nullptr);
  EXPECT_EQ(loaded->SearchBoneLocalName("head"), nullptr);
  if (headless->Release()) delete headless;
  for (const char* folder : {"CA\\Casts\\Missing\\Fps\\", "CA\\Casts\\Headless\\Fps\\"}) {
    sCastRecord cast{};
    cast.fpsFolder = const_cast<char*>(folder);
    soldier.cast = &cast;
    sScenePlayer slot;
    slot.record = &soldier;
    EXPECT_EXIT(
        {
          platform::SetMessageBoxHook([](HWND, const std::string& text, const std::string&, UINT) {
            std::fprintf(stderr, "[%s]", text.c_str());
            return 1;
          });
          view->AttachScenePlayer(&slot);
        },
        testing::ExitedWithCode(255), "FPS view headbone not found!")
        << folder;
  }
}

// A second own-player record is refused; removing a record frees its icon and markers and answers whether it was
// there.
TEST_F(HumanViewTest, MinimapRecordsOwnTheirIconsAndMarkers) {
  cHud* hud = view->GetHud();
  cMenuPage* minimap = hud->Pages[HUD_PAGE_MINIMAP];
  auto layer = [&](const char* name) { return minimap->FindByName(name)->element; };
  sMinimapObject* own = hud->AddMinimapObject(2, true, 1, true, cVector(0, 0, 0));
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(hud->AddMinimapObject(2, true, 1, true, cVector(0, 0, 0)), nullptr);
  EXPECT_NE(ReadFile("debug.log").find("***\tError: Iam Object is Exist!!! Object skipped!!! "), std::string::npos);
  ASSERT_NE(hud->IconOf(own), nullptr);
  EXPECT_EQ(hud->IconOf(own)->GetOwner(), own);
  EXPECT_EQ(hud->IconOf(own)->GetLayer(), layer("MinimapObjectsLayer"));
  sMinimapObject* base = hud->AddMinimapObject(15, false, 1, true, cVector(0, 0, 0));
  EXPECT_EQ(hud->IconOf(base)->GetLayer(), layer("MinimapBaseLayer"));

  hud->CreatePickupMarker(base);
  hud->CreateObjectiveMarker(base);
  ASSERT_NE(base->pickupMarker, nullptr);
  hud->SetPickupMarkerPosition(base, cVector(10, 0, 5));
  const cVector at = base->pickupMarker->GetPosition();
  EXPECT_EQ(at.x, 10.0f);
  EXPECT_EQ(at.y, 2.0f);
  EXPECT_EQ(at.z, 5.0f);
  hud->SetPickupMarkerPosition(own, cVector(1, 1, 1));  // no marker: nothing

  sMinimapObject stranger{};
  EXPECT_EQ(hud->UnlinkMinimapObject(&stranger), 0);
  EXPECT_EQ(hud->UnlinkMinimapObject(nullptr), 0);
  const int elements = minimap->count;
  EXPECT_EQ(hud->UnlinkMinimapObject(base), 1);
  EXPECT_EQ(minimap->count, elements - 1);
  EXPECT_EQ(base->pickupMarker, nullptr);
  EXPECT_EQ(base->objectiveMarker, nullptr);
  delete base;
  hud->RemoveMinimapObject(own);
  sMinimapObject* again = hud->AddMinimapObject(2, true, 1, true, cVector(0, 0, 0));
  EXPECT_NE(again, nullptr) << "the own record may come again";
  hud->RemoveMinimapObject(again);
}

}  // namespace
