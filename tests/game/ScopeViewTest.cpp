// The local view's zoom steps, scopes and vision mode, driven through the local controls' bindings.
#include <string>
#include <vector>

#include "sound/SoundRequests.h"
#include "tests/game/LocalControlsFixture.h"
#include "world/Gamma.h"

namespace {

using test::Key;

// Key codes passed to Key(): C narrows the view, X widens it and Q toggles the vision mode.
constexpr int C = 46, X = 45, Q = 16;

// Puts one fake weapon record in the local soldier's first weapon slot. The record's name points
// at the fixture's own buffer, so a test changes the held weapon by rewriting that text, without
// touching the slot.
class ScopeView : public test::cLocalControlsTest {
 protected:
  void SetUp() override {
    test::cLocalControlsTest::SetUp();
    GammaMode = GAMMA_MODE_NORMAL;
    scoped.name = name;
    local->weapons[0].weapon = &scoped;
  }
  void TearDown() override {
    GammaMode = GAMMA_MODE_NORMAL;
    test::cLocalControlsTest::TearDown();
  }
  // The buffer holds 16 bytes, so a name longer than 15 characters is cut short.
  void Weapon(const char* weapon) { std::snprintf(name, sizeof name, "%s", weapon); }
  // One AltFire press and release on the mouse.
  static void AltFire() {
    MouseStep(0, 1);
    MouseStep(0, 2);
  }
  // Each key state gets its own step, so the controls see the release and a second call counts as
  // a new press.
  static void Binocular() {
    Key(Q, 1);
    LocalKeyStep();
    Key(Q, 0);
    LocalKeyStep();
  }

  char name[16] = "m82a1";
  sWeaponRecord scoped{902, nullptr, WEAPON_TYPE_AUTOMATE, 0, 0, 0, 0, nullptr};
};

TEST_F(ScopeView, AltFireTogglesTheHeldWeaponsScope) {
  // Zoom is a fraction of the normal view, 1.0 being unzoomed. The M4 row is the weapon without a
  // scope: the view stays at 1.0, with no overlay and no sound.
  const struct {
    const char* weapon;
    float zoom;
    int overlay;
  } table[] = {{"m82a1", 0.1f, 1}, {"G3", 0.2f, 2}, {"Smaw", 0.5f, 3}, {"M4", 1.0f, 0}};
  for (const auto& row : table) {
    ResetShared();
    test::sEventRecorder events({EV_SFX_ZOOM});
    Weapon(row.weapon);
    AltFire();
    EXPECT_FLOAT_EQ(ViewZoom, row.zoom) << row.weapon;
    EXPECT_FLOAT_EQ(TargetZoom, row.zoom) << row.weapon;
    EXPECT_EQ(ZoomMode, row.overlay) << row.weapon;
    const auto posted = events.Posted();
    // Must be fatal on a mismatch, because the first event is read just below.
    ASSERT_EQ(posted.size(), row.overlay ? 1u : 0u) << row.weapon;
    if (row.overlay) {
      const auto* record = reinterpret_cast<const sZoomSound*>(posted[0].second);
      EXPECT_EQ(record->zoomIn, 1);
      EXPECT_EQ(record->soldierId, 7);
      EXPECT_STREQ(record->weapon, row.weapon);
    }
    AltFire();
    EXPECT_FLOAT_EQ(ViewZoom, 1.0f) << row.weapon;
    EXPECT_FLOAT_EQ(TargetZoom, 1.0f) << row.weapon;
    EXPECT_EQ(ZoomMode, 0) << row.weapon;
  }
  // Not while a weapon change or a reload runs, nor with a secondary weapon.
  for (int blocker = 0; blocker < 3; ++blocker) {
    // Resetting both fields on each pass keeps one blocker active at a time. The secondary weapon
    // comes last because nothing here disarms it again.
    local->secondWeapon = blocker == 0 ? 1 : -1;
    local->reloading = blocker == 1;
    if (blocker == 2) Armed(local)->ArmSecondary(0, 5, 5), Armed(local)->SelectWeapon(0);
    Weapon("M82A1");
    AltFire();
    EXPECT_EQ(ZoomMode, 0) << blocker;
  }
}

TEST_F(ScopeView, ScopingPutsTheVisionAsideAndBringsItBack) {
  Binocular();
  ASSERT_EQ(VisionModeOn, 1);
  EXPECT_EQ(HudVisionFlag, 1);
  EXPECT_EQ(GammaMode, GAMMA_MODE_HUMAN);
  AltFire();
  EXPECT_EQ(VisionModeOn, 0);
  // The pending flag is what lets the second AltFire turn the vision on again.
  EXPECT_EQ(VisionRestorePending, 1);
  EXPECT_EQ(GammaMode, GAMMA_MODE_NORMAL);
  EXPECT_EQ(HudVisionFlag, 0);
  EXPECT_EQ(ZoomMode, 1);
  EXPECT_FLOAT_EQ(ViewZoom, 0.1f);
  AltFire();
  EXPECT_EQ(VisionModeOn, 1);
  EXPECT_EQ(VisionRestorePending, 0);
  EXPECT_EQ(GammaMode, GAMMA_MODE_HUMAN);
  EXPECT_EQ(ZoomMode, 0);
  EXPECT_FLOAT_EQ(ViewZoom, 1.0f);
}

TEST_F(ScopeView, DuringAReloadTheToggleChangesTheSavedOverlay) {
  // Both ways out of a reload start from the same saved overlay: ending puts it back, resetting
  // discards it.
  for (const bool end : {true, false}) {
    ResetShared();
    AltFire();
    ASSERT_EQ(ZoomMode, 1);
    BeginScopeView(11);
    EXPECT_EQ(ReloadViewActive, 0) << "another soldier's reload";
    BeginScopeView(10);
    EXPECT_EQ(ZoomMode, 0);
    EXPECT_EQ(SavedZoomMode, 1);
    AltFire();
    EXPECT_EQ(SavedZoomMode, 0);
    // Toggled a second time so that the saved overlay is 1 again and the ending has something to
    // restore.
    AltFire();
    EXPECT_EQ(SavedZoomMode, 1);
    EXPECT_EQ(ZoomMode, 0);
    if (end)
      EndScopeView(10);
    else
      ResetScopeView(10);
    EXPECT_EQ(ReloadViewActive, 0);
    EXPECT_EQ(ZoomMode, end ? 1 : 0);
  }
}

TEST_F(ScopeView, ZoomStepsSweepTheRangeInAHundredStepsWithTheirSound) {
  test::sEventRecorder events({EV_SFX_ZOOM_STEP});
  struct sSound {
    int step, zoomIn, moving;
  };
  // Holds a zoom key until the view stops moving; the sounds by the step that posted them.
  const auto sweep = [&](int key, std::vector<sSound>* sounds) {
    Key(key, 3);
    int steps = 0;
    // Starting from -1 forces a first pass, and the cap of 300 ends the loop if the view never
    // settles.
    for (float last = -1; last != ViewZoom && steps < 300;) {
      last = ViewZoom;
      LocalKeyStep();
      ++steps;
      // Posted() hands over only the events since its last call, so each sound is recorded once,
      // under the step that posted it.
      for (const auto& [id, data] : events.Posted()) {
        const auto* r = reinterpret_cast<const sZoomStepSound*>(data);
        EXPECT_EQ(r->soldierId, 7);
        sounds->push_back({steps, r->zoomIn, r->moving});
      }
    }
    Key(key, 0);
    return steps - 1;  // the last step found nothing left to do
  };
  std::vector<sSound> sounds;
  EXPECT_EQ(sweep(C, &sounds), 0) << "no range without a scope";
  EXPECT_TRUE(sounds.empty());
  // Opens the range from 1.0 to 0.5 directly, without a scoped weapon.
  TargetZoom = 0.5f;
  EXPECT_EQ(sweep(C, &sounds), 100);
  EXPECT_FLOAT_EQ(ViewZoom, 0.5f);
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].step, 1);
  EXPECT_EQ(sounds[0].moving, 1);
  // The stop sound comes with the step that reaches the limit, not with the idle step after it.
  EXPECT_EQ(sounds[1].step, 100);
  EXPECT_EQ(sounds[1].moving, 0);
  EXPECT_EQ(sounds[1].zoomIn, 1);
  sounds.clear();
  EXPECT_EQ(sweep(X, &sounds), 100);
  EXPECT_FLOAT_EQ(ViewZoom, 1.0f);
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].zoomIn, 0);
  // Letting go midway stops the sound.
  Key(C, 1);
  LocalKeyStep();
  Key(C, 2);
  LocalKeyStep();
  EXPECT_EQ(events.Posted().size(), 2u);
}

TEST_F(ScopeView, VisionModeByClassAndSeat) {
  const struct {
    const char* what;
    int castClass;
    bool seated;
    int on;
    float zoom;
  } table[] = {
      {"class 0", 0, false, 1, 1.0f},    {"class 3 zooms to half", 3, false, 1, 0.5f},
      {"class 4 has none", 4, false, 0, 1.0f}, {"seated", 0, true, 0, 1.0f},
  };
  for (const auto& row : table) {
    // Rebuilds the fixture for each row. Tearing down first keeps the calls paired with the
    // framework's own SetUp and TearDown.
    TearDown();
    SetUp();
    local->castClass = row.castClass;
    if (row.seated) {
      Vehicle(5, "Car", cVector(2, 0, 0));
      ApplyVehicleEnter(10, 5, CAR_PASSANGER1);
    }
    // Set beforehand to show that the key clears a pending restore even where the class or seat
    // refuses the vision.
    VisionRestorePending = 1;
    Binocular();
    EXPECT_EQ(VisionRestorePending, 0) << row.what;
    EXPECT_EQ(VisionModeOn, row.on) << row.what;
    EXPECT_FLOAT_EQ(ViewZoom, row.zoom) << row.what;
    EXPECT_FLOAT_EQ(TargetZoom, row.zoom) << row.what;
  }
  // Class 3 widens the view step by step and narrows it back to half.
  TearDown();
  SetUp();
  local->castClass = 3;
  Binocular();
  // 150 steps are more than the hundred a full sweep takes, so the view ends at its limit.
  for (int i = 0; i < 150; ++i) Key(X, 3), LocalKeyStep();
  EXPECT_FLOAT_EQ(ViewZoom, 1.0f);
  Key(X, 0);
  for (int i = 0; i < 150; ++i) Key(C, 3), LocalKeyStep();
  EXPECT_FLOAT_EQ(ViewZoom, 0.5f);
  Key(C, 0);
  Binocular();
  EXPECT_EQ(VisionModeOn, 0);
  EXPECT_EQ(GammaMode, GAMMA_MODE_NORMAL);
  EXPECT_FLOAT_EQ(ViewZoom, 1.0f);
}

TEST_F(ScopeView, LookSpeedFollowsTheZoomWithA40MsTimeConstant) {
  float sensitivity = 2.0f;
  cBase::MouseSensitivity = &sensitivity;
  AltFire();
  ASSERT_FLOAT_EQ(ViewZoom, 0.1f);
  local->factor = 1.0f;
  for (int i = 0; i < 20; ++i) LocalMouseStep(0, 0, 0, 0, 0, 0);  // 40 ms of 2 ms steps
  // The share of the way from 1.0 to 0.1 still to go. After one time constant it is about 1/e,
  // 0.37, which puts the factor near 0.43.
  const float left = (local->factor - 0.1f) / 0.9f;
  EXPECT_GT(left, 0.33f);
  EXPECT_LT(left, 0.40f);
  // Another 1000 ms, 25 time constants, leaves no measurable remainder.
  for (int i = 0; i < 500; ++i) LocalMouseStep(0, 0, 0, 0, 0, 0);
  EXPECT_NEAR(local->factor, 0.1f, 1e-3f);
  const float yaw = Human()->GetYaw();
  LocalMouseStep(0.5f, 0, 0, 0, 0, 0);
  // With the factor at 0.1 the turn is -2.0 * 0.1 * 0.5 = -0.1, against -1.0 unscoped.
  EXPECT_NEAR(Human()->GetYaw() - yaw, -2.0f * local->factor * 0.5f, 1e-5f) << "a scope turns ten times slower";
  // While a reload hides a scope the look runs at full speed.
  BeginScopeView(10);
  LocalMouseStep(0, 0, 0, 0, 0, 0);
  // Exact equality, because the factor jumps to 1 at once: easing from 0.1 would reach only about
  // 0.14 in one 2 ms step.
  EXPECT_EQ(local->factor, 1.0f);
  // The pointer refers to a local variable, so it must be cleared before the test returns.
  cBase::MouseSensitivity = nullptr;
}

}  // namespace
