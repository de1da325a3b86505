// The weapon controller's choice of state from its soldier, its template and instance forms on real files, and
// the camera controller's nine variables.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Graphics_Engine/AnimManager.h"
#include "Graphics_Engine/Camera.h"
#include "Graphics_Engine/ObjectFactory.h"
#include "Graphics_Engine/Primitive.h"
#include "game/GameRecords.h"
#include "kernel/Timer.h"
#include "kernel/Variables.h"
#include "tests/Graphics_Engine/RenderFixture.h"
#include "tools/WeaponWriter.h"
#include "world/CameraVarController.h"
#include "world/SoldierAnimController.h"
#include "world/WeaponAnimController.h"

namespace {

// Runs a weapon animation controller frame by frame on model and animation files that SetUp
// generates. A template controller loads the states onto the cached source model, and a second
// controller plays them on a clone. In each frame that second controller picks a state from its
// fire and reload fields, the record's stance and the view, and then the model update moves it
// along. Time passes only where a case adds to cTimer::LastTime, so positions can be checked
// exactly. The camera test and the comparison of weapon looks need no animation frames.
constexpr const char* MODEL = "Weapons\\Test\\model.sca";

class WeaponAnimTest : public RenderTest {
 protected:
  // The order matters: the files must exist before Precache reads them, and the template must have
  // its animations before AttachInstance, which is given only the clone and has to find the states
  // through it.
  void SetUp() override {
    RenderTest::SetUp();
    cVariables::CreateAVar("Graphics.UseVSSkinning", 0);
    StartDisplay();
    cAnimManager::Init();
    cTimer::LastTime = 1000;
    std::filesystem::create_directories("Weapons/Test");
    ASSERT_TRUE(weapon::WriteWeapon("Weapons/Test", "Weapons\\Test", "Test", false, false, weapon::StateNames()));
    source = static_cast<cPrimitive*>(cObjectFactory::Precache(MODEL));
    ASSERT_NE(source, nullptr);
    source->AttachController(&tpl);
    tpl.AttachTemplate(source);
    tpl.LoadAnimations("Weapons/Test\\anim.lib");
    instance = static_cast<cPrimitive*>(cObjectFactory::CreateObject(MODEL));
    ASSERT_NE(instance, nullptr);
    ctl.AttachInstance(instance);
    record.stance = SOLDIER_WALK;
  }
  void TearDown() override {
    // Both controllers let go of their models while these still exist, and the clone goes before
    // the cache that holds its source is cleared.
    ctl.Detach();
    tpl.Detach();
    if (instance && instance->Release()) delete instance;
    source->SetSkinController(nullptr);
    cObjectFactory::ClearCache();
    cAnimManager::Done();
    RenderTest::TearDown();
  }
  // One frame: the controller's choice, then the model's update after `ms`.
  int Frame(bool thirdPerson = true, u32 ms = 20) {
    // The choice is made before the clock moves, so a newly started state has advanced by `ms`
    // when the frame ends; with 0 it is seen right at its start. The result is -1 when channel 0
    // plays nothing.
    ctl.Animate(&record, thirdPerson);
    cTimer::LastTime += ms;
    instance->Update();
    return ctl.GetAnimation().GetAnim(0);
  }

  cWeaponAnimController tpl, ctl;
  cPrimitive* source = nullptr;
  cPrimitive* instance = nullptr;
  sSoldierRecord record{};
};

TEST_F(WeaponAnimTest, InstanceCopiesTheTemplateAndIdles) {
  // Only tpl was given the library, so the nine states of ctl must have come from the template.
  EXPECT_EQ(tpl.GetAnimation().GetAnimNum(), 9u);
  EXPECT_EQ(ctl.GetAnimation().GetAnimNum(), 9u);
  // No frame has run yet: attaching alone starts the idle state.
  EXPECT_EQ(ctl.GetAnimation().GetAnim(0), WEAPON_IDLE);
  EXPECT_EQ(ctl.GetModel(), instance);
  EXPECT_EQ(instance->GetControllers()[0], &ctl);
}

TEST_F(WeaponAnimTest, StateFromFireReloadStanceAndView) {
  // Reloading wins over firing, and secondary fire over primary. View and lying change only the
  // reload states, and crouching reloads like walking: {1, 1, true, SOLDIER_CROUCH, true} gives
  // WEAPON_RELOAD_TPS.
  const struct {
    int primary, secondary;
    bool reloading;
    int stance;
    bool thirdPerson;
    int state;
  } cases[] = {{0, 0, false, SOLDIER_WALK, true, WEAPON_IDLE},
               {1, 0, false, SOLDIER_LIE, true, WEAPON_FIRE},
               {1, 1, false, SOLDIER_WALK, true, WEAPON_SECONDARY_FIRE},
               {0, 1, false, SOLDIER_LIE, false, WEAPON_SECONDARY_FIRE},
               {1, 1, true, SOLDIER_CROUCH, true, WEAPON_RELOAD_TPS},
               {0, 0, true, SOLDIER_WALK, false, WEAPON_RELOAD_FPS},
               {0, 0, true, SOLDIER_LIE, true, WEAPON_LAY_RELOAD_TPS},
               {0, 0, true, SOLDIER_LIE, false, WEAPON_LAY_RELOAD_FPS}};
  // The rows share one controller without a reset, so each starts from the state the previous row
  // left playing.
  for (const auto& c : cases) {
    ctl.primaryFire = c.primary;
    ctl.secondaryFire = c.secondary;
    ctl.reloading = c.reloading;
    record.stance = c.stance;
    EXPECT_EQ(Frame(c.thirdPerson), c.state) << c.primary << c.secondary << c.reloading << c.stance;
    EXPECT_EQ(ctl.GetCurrentState(), c.state);
  }
  EXPECT_NE(ctl.GetAnimation().FindAnim(WEAPON_IDLE), -1);
  // The last row left reloading set.
  ctl.ClearReload();
  EXPECT_EQ(ctl.reloading, 0);
}

TEST_F(WeaponAnimTest, CrouchToLyingKeepsTheReloadPhaseOtherChangesRestart) {
  ctl.reloading = 1;
  record.stance = SOLDIER_CROUCH;
  Frame(true, 200);
  // Asking for the same state again must not restart it, so the position still stands where the
  // 200 ms brought it.
  Frame(true, 0);
  const float before = ctl.GetAnimation().GetChannel(0).position;
  // Past 0.5, a restart near 0 cannot pass for a continued phase within the 0.05 tolerance below.
  ASSERT_GT(before, 0.5f);
  record.stance = SOLDIER_LIE;
  EXPECT_EQ(Frame(true, 0), WEAPON_LAY_RELOAD_TPS);
  EXPECT_NEAR(ctl.GetAnimation().GetChannel(0).position, before, 0.05f) << "continues in phase";

  record.stance = SOLDIER_WALK;  // lying to walking: the state starts over
  Frame(true, 0);
  EXPECT_EQ(ctl.GetAnimation().GetAnim(0), WEAPON_RELOAD_TPS);
  EXPECT_LT(ctl.GetAnimation().GetChannel(0).position, 0.05f);
}

TEST_F(WeaponAnimTest, AOncePlayedStateThatEndsWhileWantedStartsAgain) {
  ctl.primaryFire = 1;
  EXPECT_EQ(Frame(true, 0), WEAPON_FIRE);
  // Only the model is updated here, since Animate would start the state again. The limit of 30
  // steps, 3 seconds in all, keeps a looping movement from hanging the test.
  for (int i = 0; i < 30 && ctl.GetAnimation().GetAnim(0) != -1; ++i) {
    cTimer::LastTime += 100;
    instance->Update();
  }
  ASSERT_EQ(ctl.GetAnimation().GetAnim(0), -1) << "the fire movement plays once";
  // primaryFire is still 1, so the wanted state has not changed; the empty channel alone must make
  // Animate start it again.
  EXPECT_EQ(Frame(true, 0), WEAPON_FIRE);
  EXPECT_LT(ctl.GetAnimation().GetChannel(0).position, 0.05f);
}

TEST_F(WeaponAnimTest, AWeaponWithoutAnimationsPlaysNothing) {
  cWeaponAnimController bare;
  cPrimitive* clone = static_cast<cPrimitive*>(cObjectFactory::CreateObject("Weapons\\Test\\model.sca"));
  ASSERT_NE(clone, nullptr);
  sSoldierRecord r{};
  bare.AttachTemplate(nullptr);
  bare.Animate(nullptr, true);  // no record: nothing
  // Firing asks for a state other than idle, yet without a library the channel must stay empty.
  bare.primaryFire = 1;
  bare.Animate(&r, true);
  EXPECT_EQ(bare.GetAnimation().GetAnim(0), -1);
  bare.Detach();
  if (clone->Release()) delete clone;
}

TEST(CameraVarControllerTest, PublishesPositionUpAndViewingDirection) {
  // The variables are global, so leftovers from other tests are cleared first and these are
  // cleared at the end.
  cVariables::UnregisterAll();
  cCamera camera;
  cCameraVarController vars;
  EXPECT_EQ(vars.matrix.m[0], 1.0f);
  vars.matrix.Ident();
  // Row 0 is the viewing direction, row 1 is up and the translation is the position. CAMERA_TARGET
  // is that direction and not a point looked at: from z = 5 looking along -1, CAMERA_TARGET_Z is
  // -1, not 4.
  vars.matrix.SetRow(0, cVector(0, 0, -1));
  vars.matrix.SetRow(1, cVector(0, 1, 0));
  vars.matrix.SetTranslate(cVector(3, 4, 5));
  camera.AttachController(&vars);
  camera.Update();
  EXPECT_EQ(camera.position.x, 3.0f);
  EXPECT_EQ(camera.direction.z, -1.0f);
  EXPECT_EQ(camera.up.y, 1.0f);
  const struct {
    const char* name;
    float value;
  } published[] = {{"CAMERA_X", 3},    {"CAMERA_Y", 4},    {"CAMERA_Z", 5},        {"CAMERA_UP_X", 0},
                   {"CAMERA_UP_Y", 1}, {"CAMERA_UP_Z", 0}, {"CAMERA_TARGET_X", 0}, {"CAMERA_TARGET_Y", 0},
                   {"CAMERA_TARGET_Z", -1}};
  for (const auto& p : published) EXPECT_EQ(cVariables::GetFloat(p.name), p.value) << p.name;
  // Declared after the camera, vars is destroyed before it, so it is detached first.
  camera.DetachController(&vars);
  cVariables::UnregisterAll();
}

// Each weapon a demo soldier carries has a look of its own, so that a change shows in his hands; the looks keep
// the shot points of the stock weapon (G3 has no look of its own), so that no shot leaves from elsewhere.
TEST_F(WeaponAnimTest, EachCarriedWeaponLooksItsOwnAndKeepsTheShotPoints) {
  // EXPECT is used because gtest's ASSERT macros cannot stand in a function that returns a value;
  // the callers check the pointer.
  const auto load = [](const std::string& name) {
    std::filesystem::create_directories("Weapons/" + name);
    EXPECT_TRUE(weapon::WriteWeapon("Weapons/" + name, "Weapons\\" + name, name, false, false, weapon::StateNames()));
    return static_cast<cPrimitive*>(cObjectFactory::Precache(("Weapons\\" + name + "\\model.sca").c_str()));
  };
  const cPrimitive* stock = load("G3");
  ASSERT_NE(stock, nullptr);
  std::vector<std::pair<std::string, cBox3d>> seen;
  for (const char* name : {"M4", "DESERTEAGLE", "GRENADE", "T_RSB80", "EMP", "FK0", "FK1", "VORNCANNON", "PROXY",
                           "PLASTIC", "MEDKIT", "AMMOPACK", "T_AMMO"}) {
    const cPrimitive* model = load(name);
    ASSERT_NE(model, nullptr) << name;
    for (int id = 0; id < 7; ++id) {
      cVector at, along, stockAt, stockAlong;
      model->GetLocator(id, &at, &along);
      stock->GetLocator(id, &stockAt, &stockAlong);
      EXPECT_LT((at - stockAt).Len() + (along - stockAlong).Len(), 1e-5f) << name << " locator " << id;
    }
    const cBox3d box = model->box;
    // Looks are told apart by their bounding boxes alone, so two different shapes with equal boxes
    // would count as the same.
    const auto same = [&box](const cVector& lo, const cVector& hi) {
      return (box.min - lo).Len() < 1e-4f && (box.max - hi).Len() < 1e-4f;
    };
    EXPECT_FALSE(same(stock->box.min, stock->box.max)) << name << " has the stock look";
    // A weapon joins the list only after its own check, so it never meets itself and each pair is
    // compared once, 78 pairs for the 13 names.
    for (const auto& [other, otherBox] : seen)
      EXPECT_FALSE(same(otherBox.min, otherBox.max)) << name << " looks like " << other;
    seen.emplace_back(name, box);
  }
}

}  // namespace
