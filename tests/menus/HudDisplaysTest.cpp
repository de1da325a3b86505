// The play HUD's displays over the shipped description: crosshair and readouts, target and weapon lock, screen
// effects on the simulated clock, name labels, mission information and the scoreboard.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "game/Base.h"
#include "game/GameGlobals.h"
#include "game/GameRecords.h"
#include "gui/Image.h"
#include "gui/ImageGrid.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "gui/MenuMouse.h"
#include "gui/MenuPage.h"
#include "gui/MenuUtils.h"
#include "kernel/Events.h"
#include "kernel/Function.h"
#include "kernel/GameEngine.h"
#include "kernel/Variables.h"
#include "menus/FrontEndGlobals.h"
#include "menus/Hud.h"
#include "menus/HudGlobals.h"
#include "menus/MinimapIcon.h"
#include "physics/ObjectControl.h"
#include "tests/menus/PointOverList.h"
#include "tests/menus/HudFixture.h"
#include "world/HudFrameData.h"

namespace {

// A control whose lock query answers what the test sets and whose target search the test reads.
class cLockControl : public cObjectControl {
 public:
  // Fills in the same id and position on each call, so only the returned number decides whether
  // the HUD holds a lock. The z of 3 is read back later from ObjectiveMarker.
  float GetTarget(unsigned long& id, cVector& position) override {
    id = 1;
    position.Set(1, 2, 3);
    return answer;
  }
  // Reads a flag this class never writes, so a true result comes from the HUD having switched the
  // search on.
  bool Searching() const { return findTargets != 0; }
  float answer = 0;
};

// Base for the display tests. The HUD reads its input from globals that outlive a test, so SetUp
// resets them before the HUD starts and TearDown clears those that later tests could trip over.
class HudDisplays : public cHudTest {
 protected:
  void SetUp() override {
    cHudTest::SetUp();
    // Registered before StartHud, because the HUD keeps pointers to these variables: the first
    // crosshair case writes a value and relies on the HUD already being bound to it.
    cVariables::CreateAVar("Graphics.ForceCrossHair", 0);
    cVariables::CreateAVar("Graphics.CrossHairType", 0);
    for (sNameLabel& tag : HudNameTags) tag = sNameLabel{};
    for (sHudTarget& target : HudTargets) target = sHudTarget{};
    HudTargetCount = 0;
    HudVisionFlag = 0;
    ZoomMode = 0;
    IsServer = 0;
    MissionInfoPending = TeamChoicePending = 0;
    std::memset(MapCycleList, 0, sizeof MapCycleList);
    for (sPlayerSlot& slot : cBase::PlayerSlots) slot = sPlayerSlot{};
    for (sTeamRecord& team : cBase::Teams) team.score = 0;
    cBase::ObjectivesInOrder = 0;
    Start();
    StartHud();
    // Posted() hands over the events since its last call, so this call throws away what start-up
    // posted. Without it, the first Sounds() or Count() of a test could report events the test did
    // not cause.
    Posted();
  }
  void TearDown() override {
    // The variables go by name, matching the two that SetUp created, so that the next test's SetUp
    // can create them afresh.
    for (const char* name : {"Graphics.ForceCrossHair", "Graphics.CrossHairType"}) cVariables::UnregisterAVar(name);
    for (sPlayerSlot& slot : cBase::PlayerSlots) slot = sPlayerSlot{};
    cBase::MissionTitleCount = 0;
    HudTargetCount = 0;
    cHudTest::TearDown();
  }
  // Writes through the variable's own storage, so a HUD holding the pointer sees the new value at
  // its next update. A failed ASSERT_NE leaves only this helper: the failure is recorded and the
  // test goes on.
  static void SetVar(const char* name, int value) {
    s32* v = nullptr;
    cVariables::GetIntPointer(name, &v);
    ASSERT_NE(v, nullptr);
    *v = value;
  }
  std::string Caption(int page, const char* name) const {
    auto* label = dynamic_cast<cLabel*>(Element(page, name));
    return label ? label->GetCaption() : "<none>";
  }
  // False also for a missing label, so an expectation of false does not prove that the label
  // exists.
  bool Pulsing(int page, const char* name) const {
    auto* label = dynamic_cast<cLabel*>(Element(page, name));
    return label && label->pulsing;
  }
  // -1 marks a missing element, so that a test expecting 0 fails instead of passing on an element
  // that is not there.
  int Opacity(int page, const char* name) const {
    cMenuObject* e = Element(page, name);
    return e ? e->opacity : -1;
  }
  // The events of one kind posted since the last call.
  int Count(u32 id) {
    // Counting uses the events up: a Count() followed by Sounds() leaves the second call only what
    // was posted in between.
    int n = 0;
    for (const auto& e : Posted()) n += e.first == id;
    return n;
  }
  // Keeps the lock and unlock events in the order they were posted, and drops the others for good.
  // Two calls in a row with no update between them therefore give an empty second list.
  std::vector<u32> Sounds() {
    std::vector<u32> out;
    for (const auto& e : Posted())
      if (e.first == EV_SFX_TARGET_LOCK || e.first == EV_SFX_TARGET_UNLOCK) out.push_back(e.first);
    return out;
  }
};

// Each crosshair case checks this whole list, so a mark that should have gone out is caught as
// well as one that should have come on.
constexpr const char* ALL_MARKS[] = {"Celkereszt1", "Celkereszt2", "Celkereszt3", "Celkereszt4", "Celkereszt5",
                                     "Szoras_felso", "Szoras_jobb", "Szoras_also", "Szoras_bal", "HVonal_3",
                                     "HVonal_4"};

// With force at 1 the type variable picks the mark; otherwise HudCastType does. Each case is
// drawn, checked mark by mark, then switched off again.
TEST_F(HudDisplays, TheCrosshairFollowsTheForcedTypeOrTheCast) {
  const std::vector<std::string> standard = {"Celkereszt1", "Szoras_felso", "Szoras_jobb", "Szoras_also",
                                             "Szoras_bal"};
  struct sCase {
    int force, type;  // type -1: the variable unbound
    int cast;
    std::vector<std::string> shown;
  };
  // Forced type 0 gives the standard cross even for cast 3, and type 7, which has no mark, shows
  // nothing. A type of -1 unbinds the variable and acts like type 0. Unforced, type 2 is ignored
  // and cast 0 gets the standard cross. An unbound force variable counts as not forced.
  const sCase cases[] = {
      {1, 0, 3, standard},         {1, 1, 0, {"Celkereszt2"}},
      {1, 2, 0, {"Celkereszt3"}},  {1, 3, 0, {"Celkereszt4"}},
      {1, 7, 0, {}},               {1, -1, 4, standard},
      {0, 2, 0, standard},         {0, 0, 1, {"Celkereszt4"}},
      {0, 0, 2, {"Celkereszt4"}},  {0, 0, 3, {"Celkereszt3", "HVonal_3", "HVonal_4"}},
      {0, 0, 4, {"Celkereszt5"}},  {0, 0, 5, standard},
      {0, 0, 6, {}},               {-1, 0, 0, standard},
  };
  for (const sCase& c : cases) {
    SetVar("Graphics.ForceCrossHair", c.force);
    SetVar("Graphics.CrossHairType", c.type);
    // A negative value stands for an unbound variable, so the HUD's pointer is cleared. Any other
    // value keeps the pointer as it is, which works only because the end of each round binds it
    // again.
    hud->ForceCrossHairVar = c.force < 0 ? nullptr : hud->ForceCrossHairVar;
    hud->CrossHairTypeVar = c.type < 0 ? nullptr : hud->CrossHairTypeVar;
    HudCastType = c.cast;
    hud->UpdateCrosshair(1);
    for (const char* name : ALL_MARKS) {
      const bool wanted = std::find(c.shown.begin(), c.shown.end(), name) != c.shown.end();
      EXPECT_EQ(Shown(HUD_PAGE_HUD, name), wanted) << name << " force " << c.force << " type " << c.type << " cast "
                                                   << c.cast;
    }
    // Switching off has to hide each mark whatever type is selected, so the whole list is checked
    // again.
    hud->UpdateCrosshair(0);
    for (const char* name : ALL_MARKS) EXPECT_FALSE(Shown(HUD_PAGE_HUD, name)) << name;
    // Binds both pointers again. Otherwise a null from this case would carry over, and the next
    // case would test an unbound variable instead of its own value.
    cVariables::GetIntPointer("Graphics.ForceCrossHair", &hud->ForceCrossHairVar);
    cVariables::GetIntPointer("Graphics.CrossHairType", &hud->CrossHairTypeVar);
  }
}

TEST_F(HudDisplays, ASightGroupHidesTheCrosshairAndTheOtherSights) {
  hud->UpdateCrosshair(1);
  // The order goes straight from one sight to another before ending at 0, so a group left visible
  // by the previous sight would be noticed.
  for (int scope : {2, 3, 1, 0}) {
    ZoomMode = scope;
    hud->Update();
    EXPECT_EQ(hud->ZoomScopeShown, scope);
    const char* groups[] = {"ZoomM82", "ZoomG3", "ZoomSMAW"};
    // Group index and mode are one apart: mode 1 is ZoomM82, 2 is ZoomG3, 3 is ZoomSMAW. Mode 0
    // matches no index, so all three groups must be hidden.
    for (int g = 0; g < 3; ++g) EXPECT_EQ(GroupShown(HUD_PAGE_HUD, groups[g]), g + 1 == scope) << scope;
    // Holds for mode 0 too: this Update does not bring the crosshair back once the sight is gone.
    EXPECT_FALSE(Shown(HUD_PAGE_HUD, "Celkereszt1"));
  }
}

TEST_F(HudDisplays, TimersScoresAndFrags) {
  struct sCase {
    int seconds;
    int mode;
    const char* text;
    bool pulse;
  };
  // 25 and 26 sit on both sides of the pulse limit, so 25 seconds pulses and 26 does not. 125
  // seconds is 2 minutes and 5 seconds, giving "02:05". Both labels receive the text; the mode
  // decides only which one is visible.
  for (const sCase& c : {sCase{25, 0, "00:25", true}, sCase{26, 0, "00:26", false}, sCase{125, 1, "02:05", false}}) {
    hud->ModeShown = c.mode;
    hud->SetTimeLeft(c.seconds);
    EXPECT_EQ(Caption(HUD_PAGE_MINIMAP, "TimeLeft2"), c.text);
    EXPECT_EQ(Caption(HUD_PAGE_MINIMAP, "TimeLeft"), c.text);
    EXPECT_EQ(Pulsing(HUD_PAGE_MINIMAP, "TimeLeft2"), c.pulse) << c.seconds;
    EXPECT_TRUE(Shown(HUD_PAGE_MINIMAP, c.mode == 0 ? "TimeLeft2" : "TimeLeft"));
  }
  // Zero hides the label of the current mode only.
  hud->ModeShown = 0;
  // The label is made visible with 10 first, so that finding it hidden after 0 is due to the zero.
  hud->SetTimeLeft(10);
  hud->SetTimeLeft(0);
  EXPECT_FALSE(Shown(HUD_PAGE_MINIMAP, "TimeLeft2"));
  hud->ModeShown = 1;
  hud->SetTimeLeft(10);
  // In mode 1 a new time must not bring back the label that belongs to mode 0.
  EXPECT_FALSE(Shown(HUD_PAGE_MINIMAP, "TimeLeft2"));
  hud->SetTimeLeft(0);
  EXPECT_FALSE(Shown(HUD_PAGE_MINIMAP, "TimeLeft"));

  // The join countdown has a limit of its own: it pulses at 5 seconds and not at 6, and its
  // caption text pulses together with the number.
  for (const auto& [seconds, pulse] : {std::pair{5, true}, {6, false}}) {
    hud->SetTimeToJoin(seconds);
    // Gluing on "00:0" is right for single-digit seconds only, which both values are.
    EXPECT_EQ(Caption(HUD_PAGE_MINIMAP, "TimeJoin"), "00:0" + std::to_string(seconds));
    EXPECT_EQ(Pulsing(HUD_PAGE_MINIMAP, "TimeJoin"), pulse);
    EXPECT_EQ(Pulsing(HUD_PAGE_MINIMAP, "txtTimeToJoin2"), pulse);
  }
  // A team value is held at four digits, so 12000 shows as 9999, while 42 passes unchanged.
  hud->SetGreenTeamValue(12000);
  hud->SetRedTeamValue(42);
  EXPECT_EQ(Caption(HUD_PAGE_HUD, "Green_Team_Value"), "9999");
  EXPECT_EQ(Caption(HUD_PAGE_HUD, "Red_Team_Value"), "42");
  // The first argument is the frag limit. Zero means there is none and only the count is shown; 20
  // gives "7/20".
  hud->ShowFrags(0, 7);
  EXPECT_EQ(Caption(HUD_PAGE_MINIMAP, "txtFrag"), "7");
  hud->ShowFrags(20, 7);
  EXPECT_EQ(Caption(HUD_PAGE_MINIMAP, "txtFrag"), "7/20");
}

TEST_F(HudDisplays, ReadoutsFromTheViewsValues) {
  struct sCase {
    float health;
    const char* shown;
    float bar;  // the health bar's filled share
  };
  // A dead soldier's health reads 0 (it read 1); one still alive below half a point reads 1. The bar beside the
  // number follows it (it stayed full whatever the number said).
  for (const sCase& c : {sCase{1.7f, "100", 1}, sCase{0, "0", 0}, sCase{-0.2f, "0", 0}, sCase{0.003f, "1", 0.003f},
                         sCase{0.09f, "9", 0.09f}, sCase{0.456f, "46", 0.456f},
                         sCase{std::numeric_limits<float>::quiet_NaN(), "0", 0}}) {
    HudHealth = c.health;
    hud->UpdateReadouts();
    EXPECT_EQ(Caption(HUD_PAGE_HUD, "Health_Prcent"), c.shown) << c.health;
    EXPECT_FLOAT_EQ(Element(HUD_PAGE_HUD, "HealthBar")->GetSizeFactor().x, c.bar) << c.health;
  }
  // Negative damage must read as 0 and not as "-3".
  HudCarDamage = -3;
  HudClips = 4;
  HudAmmo = 27;
  HudSecondaryAmmo = 2;
  HudWeaponHeat = 40;
  HudSpread = 0.7f;
  hud->UpdateReadouts();
  EXPECT_EQ(Caption(HUD_PAGE_HUD, "Car_Damage_Prcent"), "0");
  EXPECT_EQ(Caption(HUD_PAGE_HUD, "txtClips"), "4X");
  EXPECT_EQ(Caption(HUD_PAGE_HUD, "txtAmmoNum"), "27");
  EXPECT_EQ(Caption(HUD_PAGE_HUD, "txt2ndWeponNum"), "2");
  // Heat is given in percent and the bar in shares, so 40 fills 0.4 of it.
  EXPECT_FLOAT_EQ(Element(HUD_PAGE_HUD, "Weapon_Heath")->GetSizeFactor().x, 0.4f);
  // The spread moves the marks out from the centre: 0.7 puts the lower one at y -0.7 and the left
  // one at x -0.7.
  EXPECT_FLOAT_EQ(Element(HUD_PAGE_HUD, "Szoras_also")->GetPosition().y, -0.7f);
  EXPECT_FLOAT_EQ(Element(HUD_PAGE_HUD, "Szoras_bal")->GetPosition().x, -0.7f);

  // Reloading takes one of the 4 clips and leaves 3.
  hud->UseRound();
  hud->ReloadClip();
  EXPECT_EQ(HudClips, 3);
  // With no clips left and one round loaded, the reload must not refill the ammunition, and the
  // second UseRound must stop at zero. Either slip would leave a number other than 0.
  HudClips = 0;
  HudAmmo = 1;
  hud->ReloadClip();
  hud->UseRound();
  hud->UseRound();
  EXPECT_EQ(HudAmmo, 0);
}

TEST_F(HudDisplays, StanceAndInBasePictures) {
  sSoldierRecord soldier{};
  // The HUD reads the local record through this global pointer, so the test has to clear it again
  // before the record goes out of scope.
  cBase::ViewedSoldier = &soldier;
  struct sCase {
    int team, castClass, stance;
    int opacity;
    float left, top;
  };
  // For team 1 the stance picks the corner of the picture: 2 gives (135, 51) and 3 gives (131,
  // 88). Team 0 gets a picture with class 6 but a fully transparent one with class 0. A left of -1
  // means that the corner is not checked, since nothing can be seen.
  for (const sCase& c : {sCase{1, 0, 2, 255, 135, 51}, sCase{1, 0, 3, 255, 131, 88}, sCase{1, 0, 0, 255, 135, 1},
                         sCase{0, 6, 1, 255, 135, 1}, sCase{0, 0, 2, 0, -1, -1}}) {
    soldier.team = c.team;
    soldier.castClass = c.castClass;
    soldier.stance = c.stance;
    hud->UpdateStanceIcon();
    cMenuObject* picture = Element(HUD_PAGE_HUD, "StandStatus");
    EXPECT_EQ(picture->opacity, c.opacity) << c.team << " " << c.stance;
    if (c.left >= 0) {
      EXPECT_EQ(picture->GetTextureTopLeft().x, c.left);
      EXPECT_EQ(picture->GetTextureTopLeft().y, c.top);
    }
  }
  // The soldier is still on team 0 from the last case, so the class alone changes the picture
  // here: class 0 takes the one at 345, class 8 the one at 305.
  for (const auto& [castClass, left] : {std::pair{0, 345.0f}, {8, 305.0f}}) {
    soldier.castClass = castClass;
    hud->ShowInBase(true);
    EXPECT_TRUE(Shown(HUD_PAGE_HUD, "InBase"));
    EXPECT_EQ(Element(HUD_PAGE_HUD, "InBase")->GetTextureTopLeft().x, left);
  }
  // Without a viewed soldier there is no class to go by, and the picture at 305 is the fallback.
  cBase::ViewedSoldier = nullptr;
  hud->ShowInBase(true);
  EXPECT_EQ(Element(HUD_PAGE_HUD, "InBase")->GetTextureTopLeft().x, 305.0f);
  hud->ShowInBase(false);
  EXPECT_FALSE(Shown(HUD_PAGE_HUD, "InBase"));
}

TEST_F(HudDisplays, TheLockFrameSizesByTheNearestTarget) {
  HudCastType = 1;
  struct sCase {
    float distance;
    float width, height;
    const char* text;
  };
  // The widths fit 1000 divided by the distance, held between 50 and 200: 3 m would give 333 and
  // becomes 200, 30 m would give 33 and becomes 50, and 10 m gives 100. The height is three
  // quarters of the width.
  for (const sCase& c : {sCase{3, 200, 150, "D: 3.00 m"}, sCase{30, 50, 37.5f, "D: 30.00 m"},
                         sCase{10, 100, 75, "D: 10.00 m"}}) {
    HudTargetCount = 2;
    // The farther target comes first in the table, so taking record 0 instead of searching for the
    // nearest would show 500 m.
    HudTargets[0].distance = 500;
    HudTargets[1].distance = c.distance;
    HudTargets[1].screen.Set(0.5f, -0.5f, 0.2f);
    HudTargets[1].health = 0.25f;
    hud->UpdateTargetLock();
    cMenuObject* frame = Element(HUD_PAGE_HUD, "TargetLock");
    EXPECT_TRUE(frame->IsVisible());
    EXPECT_FLOAT_EQ(frame->GetWidth(), c.width);
    EXPECT_FLOAT_EQ(frame->GetHeight(), c.height);
    // Screen coordinates run from the centre and are scaled to the page's units: 0.5 across
    // becomes 7.217, and -0.5 down becomes -5.426.
    EXPECT_NEAR(frame->GetPosition().x, 0.5f * 14.434f, 1e-4f);
    EXPECT_NEAR(frame->GetPosition().y, -0.5f * 10.852f, 1e-4f);
    EXPECT_EQ(Caption(HUD_PAGE_HUD, "FK_Target_Dist"), c.text);
    EXPECT_FLOAT_EQ(Element(HUD_PAGE_HUD, "FK_TargetHP")->GetSizeFactor().x, 0.25f);
    // The tunnel's outermost frame is a quarter of the way to the target and three quarters of the screen wide.
    cMenuObject* outer = Element(HUD_PAGE_HUD, "TargetLock_S1");
    // Since the height is 0.75 of the width, the sum is 600 for each case. With a width of 200 it
    // is 3 * 600 * 0.25 + 150, which is three quarters of 800.
    EXPECT_FLOAT_EQ(outer->GetWidth(), 3 * (800 - c.width) * 0.25f + c.height);
    EXPECT_NEAR(outer->GetPosition().x, 0.25f * 0.5f * 14.434f, 1e-4f);
  }
  // The scan text has two states: this one while a target is held, and "1011" after the last one
  // is lost.
  EXPECT_EQ(Caption(HUD_PAGE_HUD, "txtScan"), Lang("1010"));
}

TEST_F(HudDisplays, LockSoundsAndTheTunnelClosingOut) {
  // Casts 1 and 3 hear the lock and the unlock, while casts 2 and 4 hear only the unlock. The loop
  // runs on one HUD, so each cast also has to start properly from the state the previous one left.
  for (int cast : {1, 3, 2, 4}) {
    HudCastType = cast;
    HudTargetCount = 1;
    HudTargets[0].distance = 8;
    // Updated twice with the same target: the sound belongs to the change from no target to one,
    // so the second update must add none.
    hud->UpdateTargetLock();
    hud->UpdateTargetLock();
    const bool sounds = cast == 1 || cast == 3;
    EXPECT_EQ(Sounds(), sounds ? std::vector<u32>{EV_SFX_TARGET_LOCK} : std::vector<u32>{}) << cast;
    HudTargetCount = 0;
    hud->UpdateTargetLock();
    EXPECT_EQ(Sounds(), std::vector<u32>{EV_SFX_TARGET_UNLOCK}) << cast;
    hud->UpdateTargetLock();
    EXPECT_TRUE(Sounds().empty());
    EXPECT_FALSE(Shown(HUD_PAGE_HUD, "TargetLock"));
    EXPECT_FALSE(Shown(HUD_PAGE_HUD, "FK_MarkerOut1"));
    EXPECT_EQ(Caption(HUD_PAGE_HUD, "txtScan"), Lang("1011"));
    // Starts at 3 because two updates without a target have already run. The loop therefore ends
    // with the twentieth, by which the closing-out must be complete.
    for (int frame = 3; frame <= 20; ++frame) {
      const bool sized = cast == 1 || cast == 3;
      // Checked after 18 updates, shortly before the end, when the innermost frame is still
      // visible and has grown beyond 700 of the 800 units. Only casts 1 and 3 are checked for
      // this.
      if (sized && frame == 19) {
        cMenuObject* inner = Element(HUD_PAGE_HUD, "TargetLock_S3");
        EXPECT_TRUE(inner->IsVisible());
        EXPECT_GT(inner->GetWidth(), 700.0f);
      }
      hud->UpdateTargetLock();
    }
    // The progress must stop at exactly 1, and the three tunnel frames must be gone with it.
    EXPECT_EQ(hud->LockLostProgress, 1.0f);
    for (const char* name : {"TargetLock_S1", "TargetLock_S2", "TargetLock_S3"})
      EXPECT_FALSE(Shown(HUD_PAGE_HUD, name)) << name;
  }
}

TEST_F(HudDisplays, AScoutSeesLockFramesOnlyWithItsVision) {
  // Without the vision flag, cast 5 still gets the markers and the distance text, but no frame, no
  // health bar and no sound. Raising the flag adds the frame and the bar on the next update, with
  // the same target.
  HudCastType = 5;
  HudTargetCount = 1;
  HudTargets[0].distance = 12;
  hud->UpdateTargetLock();
  EXPECT_FALSE(Shown(HUD_PAGE_HUD, "TargetLock"));
  EXPECT_FALSE(Shown(HUD_PAGE_HUD, "FK_TargetHP"));
  EXPECT_TRUE(Shown(HUD_PAGE_HUD, "FK_MarkerOut3"));
  EXPECT_EQ(Caption(HUD_PAGE_HUD, "FK_Target_Dist"), "D: 12.00 m");
  EXPECT_TRUE(Sounds().empty());
  HudVisionFlag = 1;
  hud->UpdateTargetLock();
  EXPECT_TRUE(Shown(HUD_PAGE_HUD, "TargetLock"));
  EXPECT_TRUE(Shown(HUD_PAGE_HUD, "FK_TargetHP"));
}

TEST_F(HudDisplays, DamagedTargetTablesStayInBounds) {
  HudCastType = 1;
  // Nothing nearer than 1000 m: the first record with 1000.
  HudTargetCount = 3;
  for (int i = 0; i < 3; ++i) HudTargets[i].distance = 5000;
  // A NaN compares false with any number, so this record can never win the search for the nearest
  // target.
  HudTargets[1].distance = std::numeric_limits<float>::quiet_NaN();
  hud->UpdateTargetLock();
  EXPECT_EQ(Caption(HUD_PAGE_HUD, "FK_Target_Dist"), "D: 1000.00 m");
  // A count beyond the table reads as 64: record 63 counts, nothing past it is read.
  HudTargetCount = 80;
  // The other records are set to 900 so that only the last valid one, with 7 m, can be the
  // nearest. A search that stopped a record short would show 900.
  for (sHudTarget& t : HudTargets) t.distance = 900;
  HudTargets[63].distance = 7;
  // Infinite and huge coordinates must be limited before they reach the frame, and the NaN health
  // must become a small, finite bar of 0.01.
  HudTargets[63].screen.Set(std::numeric_limits<float>::infinity(), 1e30f, 0);
  HudTargets[63].health = std::numeric_limits<float>::quiet_NaN();
  hud->UpdateTargetLock();
  EXPECT_EQ(Caption(HUD_PAGE_HUD, "FK_Target_Dist"), "D: 7.00 m");
  // The count is stored after limiting, so the next update compares 64 and not 80 with its own
  // count.
  EXPECT_EQ(hud->PreviousTargetCount, 64);
  const cVector at = Element(HUD_PAGE_HUD, "TargetLock")->GetPosition();
  EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y));
  EXPECT_FLOAT_EQ(Element(HUD_PAGE_HUD, "FK_TargetHP")->GetSizeFactor().x, 0.01f);
  // A negative count is treated as no targets at all.
  HudTargetCount = -5;
  hud->UpdateTargetLock();
  EXPECT_EQ(hud->PreviousTargetCount, 0);
}

// The search flag depends on the weapon and its sight. The lock depends on the number GetTarget
// returns, and the sounds mark only the moments at which that lock comes or goes.
TEST_F(HudDisplays, TheWeaponLockSearchesAndSoundsOnChangesOnly) {
  sSoldierRecord soldier{};
  cLockControl control;
  soldier.control = &control;
  cBase::ViewedSoldier = &soldier;
  // The weapon is recognised by its name. The same name is tried with and without its sight, so
  // that only ZoomMode differs between the first two checks.
  std::strcpy(hud->CurrentWeaponName, "SMAW");
  ZoomMode = 0;
  hud->UpdateWeaponLock();
  EXPECT_FALSE(control.Searching()) << "the SMAW searches only through its sight";
  ZoomMode = 3;
  hud->UpdateWeaponLock();
  EXPECT_TRUE(control.Searching());
  // Another weapon searches without any sight. GetTarget still answers 0 here, so the searching
  // alone must not post a sound.
  std::strcpy(hud->CurrentWeaponName, "M4");
  ZoomMode = 0;
  hud->UpdateWeaponLock();
  EXPECT_TRUE(control.Searching());
  EXPECT_TRUE(Sounds().empty());

  ObjectiveMarkerScreen.Set(-1, 0.5f, 0.3f);
  // 1.5 locks and the later 1.0 releases, so the answer has to be above 1. Each value is updated
  // twice to show that an unchanged state stays silent.
  control.answer = 1.5f;
  hud->UpdateWeaponLock();
  hud->UpdateWeaponLock();
  EXPECT_EQ(Sounds(), std::vector<u32>{EV_SFX_TARGET_LOCK});
  EXPECT_TRUE(Shown(HUD_PAGE_HUD, "TargetLock_Weapon"));
  EXPECT_NEAR(Element(HUD_PAGE_HUD, "TargetLock_Weapon")->GetPosition().x, -14.434f, 1e-4f);
  // 3 is the z that GetTarget filled in, so the control's position has reached the shared marker.
  EXPECT_FLOAT_EQ(ObjectiveMarker.z, 3);
  control.answer = 1.0f;
  hud->UpdateWeaponLock();
  hud->UpdateWeaponLock();
  EXPECT_EQ(Sounds(), std::vector<u32>{EV_SFX_TARGET_UNLOCK});
  EXPECT_FALSE(Shown(HUD_PAGE_HUD, "TargetLock_Weapon"));
  // Locks again first, so that losing the control is seen as a change and posts the unlock.
  control.answer = 2;
  hud->UpdateWeaponLock();
  cBase::ViewedSoldier = nullptr;  // no control: no lock
  hud->UpdateWeaponLock();
  EXPECT_EQ(Sounds(), (std::vector<u32>{EV_SFX_TARGET_LOCK, EV_SFX_TARGET_UNLOCK}));
  EXPECT_EQ(hud->WeaponLock, 0);
}

// Screen effects, stepped on the simulated clock in 50 ms frames.
class HudEffects : public HudDisplays {
 protected:
  // Moves the clock before each update, so the HUD sees steady 50 ms steps. A time that is no
  // multiple of 50 is rounded up to a whole frame.
  void Step(int ms) {
    for (int done = 0; done < ms; done += 50) {
      cGameEngine::SimulatedTime += 50;
      hud->UpdateScreenEffects();
    }
  }
  // Runs one update at the new time, so that the next step measures 50 ms and not the jump from
  // whatever time the clock held before.
  void StartClock() {
    cGameEngine::SimulatedTime = 10000;
    hud->UpdateScreenEffects();
  }
};

TEST_F(HudEffects, TheWhiteOutRunsItsFourPhasesAndEndsInTheModeOfTheGame) {
  struct sCase {
    int game;
    u8 teamChoice;
    int modeBefore, modeAfter;
  };
  // The mode afterwards depends on the game: game 3 goes from 2 to 3, and game 2 goes to 5, or to
  // 1 while a team choice is pending. Games 0 and 1 keep the mode they had.
  for (const sCase& c : {sCase{0, 0, 1, 1}, sCase{3, 0, 2, 3}, sCase{2, 0, 2, 5}, sCase{2, 1, 2, 1},
                         sCase{1, 0, 4, 4}}) {
    SetGameMode(c.game);
    hud->SetMode(c.modeBefore);
    TeamChoicePending = c.teamChoice;
    StartClock();
    // Any value above zero means that the effect is running, and it returns to 0 at the end. The
    // steps below add up to 1.7 s before the last check and 1.8 s after it, which encloses the
    // 1.75 s limit.
    hud->WhiteOut = 1;
    Step(200);  // noise over black
    EXPECT_EQ(Opacity(HUD_PAGE_FOREGROUND, "Fekete"), 255);
    EXPECT_EQ(Element(HUD_PAGE_FOREGROUND, "Feher")->GetSizeFactor().y, 1.0f);
    Step(300);  // 0.5 s: closing to a line
    EXPECT_LT(Element(HUD_PAGE_FOREGROUND, "Feher")->GetSizeFactor().y, 1.0f);
    EXPECT_GT(Opacity(HUD_PAGE_FOREGROUND, "Feher"), 0);
    EXPECT_EQ(Opacity(HUD_PAGE_FOREGROUND, "FeherKor"), 0);
    Step(500);  // 1.0 s: closing to a dot
    EXPECT_FLOAT_EQ(Element(HUD_PAGE_FOREGROUND, "Feher")->GetSizeFactor().y, 0.01f);
    EXPECT_GT(Opacity(HUD_PAGE_FOREGROUND, "FeherKor"), 0);
    Step(500);  // 1.5 s: the dot fading
    EXPECT_EQ(Opacity(HUD_PAGE_FOREGROUND, "Feher"), 0);
    EXPECT_GT(hud->WhiteOut, 0.0f);
    // The HUD keeps its old mode through all the phases and switches only when the effect is over.
    EXPECT_EQ(hud->ModeShown, c.modeBefore);
    Step(200);  // just before 1.75 s
    EXPECT_GT(hud->WhiteOut, 0.0f);
    Step(100);
    EXPECT_EQ(hud->WhiteOut, 0.0f);
    // The picture was squeezed to a line on the way and has to be full height again, or the next
    // white-out would start from the line.
    EXPECT_EQ(Element(HUD_PAGE_FOREGROUND, "Feher")->GetSizeFactor().y, 1.0f);
    for (const char* name : {"Noise", "Fekete", "Feher", "FeherKor"})
      EXPECT_EQ(Opacity(HUD_PAGE_FOREGROUND, name), 0) << name;
    EXPECT_EQ(hud->ModeShown, c.modeAfter) << "game " << c.game;
  }
}

TEST_F(HudEffects, TheBlackOutGoesGreyBlackAndFadesBack) {
  SetGameMode(3);
  hud->SetMode(2);
  StartClock();
  // Counts down in seconds, so 1.75 is the whole length of the effect.
  hud->BlackOut = 1.75f;
  auto* black = dynamic_cast<cImage*>(Element(HUD_PAGE_FOREGROUND, "Fekete"));
  ASSERT_NE(black, nullptr);
  // No time has passed since StartClock, so this draws the very first moment. Only the low colour
  // byte is looked at, with one step of room for rounding.
  hud->UpdateScreenEffects();
  EXPECT_GE(black->GetColor() & 0xFF, 254u) << "starts white";
  // A frame draws the value first and takes its 50 ms off afterwards, so the third frame has 0.1 s
  // gone. 0xAA is 170, two thirds of 255, which fits a fall from white to black within 0.3 s.
  Step(150);  // the third frame shows 1.65
  EXPECT_EQ(black->GetColor(), 0xAAAAAAu);
  Step(200);  // 0.35 s: black
  EXPECT_EQ(black->GetColor(), 0u);
  EXPECT_EQ(black->opacity, 255);
  Step(500);  // 0.85 s: still black, fading starts after 0.75 s
  EXPECT_LT(black->opacity, 255);
  EXPECT_EQ(hud->ModeShown, 2);
  // 150, 200, 500 and 850 ms make 1.7 s, with the effect still running. One more frame reaches
  // 1.75 s, ends it and applies the mode of game 3.
  Step(850);
  EXPECT_GT(hud->BlackOut, 0.0f);
  Step(50);
  EXPECT_EQ(hud->BlackOut, 0.0f);
  EXPECT_EQ(black->opacity, 0);
  EXPECT_EQ(hud->ModeShown, 3);
}

TEST_F(HudEffects, TheRedFlashDecaysByItsCurve) {
  StartClock();
  hud->StartRedFlash(1);
  hud->UpdateScreenEffects();
  // The strongest flash is a translucent tint along the four edges; none of them reaches the middle of the
  // 800 x 600 page, where the crosshair is. An image's position is its centre, from the page's centre, in menu
  // units (its size in pixels): placed as if from the corner, two bands crossed the middle of the view and two lay
  // off the screen; placed in pixels, all four lay far off it.
  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  for (const char* edge : {"Piros", "PirosRight", "PirosTop", "PirosBottom"}) {
    // 153 is 0.6 of 255: even at full strength the tint stays see-through.
    EXPECT_EQ(Opacity(HUD_PAGE_FOREGROUND, edge), 153) << edge;
    const cMenuObject* e = Element(HUD_PAGE_FOREGROUND, edge);
    ASSERT_NE(e, nullptr) << edge;
    const cVector at = e->GetPosition();
    // Positions are turned back into pixels from the centre and the sizes halved, so x - w is the
    // inner side of a band and x + w its outer side.
    const float x = std::fabs(at.x / sx), y = std::fabs(at.y / sy), w = e->GetWidth() / 2, h = e->GetHeight() / 2;
    EXPECT_TRUE(x - w >= 100 || y - h >= 100) << edge << " reaches into the middle";
    // The page reaches 400 pixels sideways and 300 up and down from its centre. A band has to end
    // at one of these borders, with a few pixels of tolerance.
    EXPECT_TRUE((x + w >= 399 && x + w <= 404) || (y + h >= 299 && y + h <= 304)) << edge << " is off its edge";
  }
  EXPECT_EQ(Opacity(HUD_PAGE_FOREGROUND, "Noise"), 0) << "the human side's flash comes without noise";
  Step(500);
  // Kept to compare with the same 500 ms on the shortened curve further down.
  const float longCurve = hud->RedFlash;
  EXPECT_GT(longCurve, 0.0f);
  // Runs far beyond the end of the curve in small steps, to show that the value never drops below
  // zero.
  Step(60000);
  EXPECT_GE(hud->RedFlash, 0.0f);
  cGameEngine::SimulatedTime += 3000000;  // a long pause is one big step
  hud->UpdateScreenEffects();
  EXPECT_EQ(hud->RedFlash, 0.0f);

  // Halving the curve's length makes the flash decay faster, so after the same time less of it
  // must be left than with the long curve.
  hud->Curves[0]->xMax = 0.5f;  // a shorter curve
  hud->StartWhiteFlash(1);
  hud->UpdateScreenEffects();
  EXPECT_GT(Opacity(HUD_PAGE_FOREGROUND, "Noise"), 0) << "the machine side's flash brings the noise along";
  EXPECT_LE(Opacity(HUD_PAGE_FOREGROUND, "Noise"), 64) << "as a light veil";
  Step(500);
  EXPECT_LT(hud->RedFlash, longCurve);

  // A curve without length ends the flash at once; a NaN value draws nothing.
  hud->Curves[0]->xMax = 0;
  hud->StartRedFlash(0.8f);
  Step(50);
  EXPECT_EQ(hud->RedFlash, 0.0f);
  hud->Curves[0]->xMax = 1;
  // Both samples are spoiled, so a lookup at the start or between them gives NaN too. It must
  // become opacity 0 and not some converted number.
  hud->Curves[0]->samples[0] = hud->Curves[0]->samples[1] = std::numeric_limits<float>::quiet_NaN();
  hud->StartRedFlash(0.5f);
  Step(50);
  EXPECT_EQ(Opacity(HUD_PAGE_FOREGROUND, "Piros"), 0);
  // Here the starting strength itself is NaN. It has to fall to 0 at the next step, since a NaN
  // would survive any subtraction and never count as finished.
  hud->StartRedFlash(std::numeric_limits<float>::quiet_NaN());
  Step(50);
  EXPECT_EQ(hud->RedFlash, 0.0f);
}

TEST_F(HudEffects, TheSecondNoiseAndTheDarkening) {
  StartClock();
  // The first argument is the strength, which scales 255: 0.5 gives 127.5, cut to 127. The picture
  // itself is hidden at the end, not just made transparent.
  hud->SetNoiseLevel(1, 1);
  Step(50);
  EXPECT_TRUE(Shown(HUD_PAGE_FOREGROUND, "Noise2"));
  EXPECT_EQ(Opacity(HUD_PAGE_FOREGROUND, "Noise2"), 255);
  hud->SetNoiseLevel(0.5f, 1);
  Step(50);
  EXPECT_EQ(Opacity(HUD_PAGE_FOREGROUND, "Noise2"), 127);
  hud->SetNoiseLevel(0, 0);
  Step(50);
  EXPECT_FALSE(Shown(HUD_PAGE_FOREGROUND, "Noise2"));
  hud->StartFlashFull(1);
  Step(50);
  // One frame of decay has already passed, so the check asks for more than 200 and not for the
  // full 255.
  EXPECT_GT(Opacity(HUD_PAGE_BACKGROUND, "Sotetites"), 200);
  // Takes effect at once; no step lies between the call and the check.
  hud->SetDarkening(0.5f);
  EXPECT_EQ(Opacity(HUD_PAGE_BACKGROUND, "Sotetites"), 127);
}

TEST_F(HudEffects, TheMissionInformationShowsOnceForFiveSeconds) {
  cBase::MissionTitleCount = 1;
  cBase::MissionTitles[0].id = 1;
  std::strcpy(cBase::MissionTitles[0].text, "Hold");
  StartClock();
  // The game rules raise the round flags through the HUD's interface when a mission game's login comes.
  cGameHud* rules = hud.get();
  rules->RaiseMatchReset();
  EXPECT_EQ(TeamChoicePending, 1);
  rules->RaiseMissionBriefing();
  EXPECT_EQ(MissionInfoPending, 1);
  // An open chat line only holds the page back. The request stays pending, so the page appears at
  // the first frame after the line closes.
  ChatInputActive = 1;
  Step(50);
  EXPECT_FALSE(Page(HUD_PAGE_MISSION_INFO)->IsVisible()) << "not over an open chat line";
  ChatInputActive = 0;
  Step(50);
  EXPECT_TRUE(Page(HUD_PAGE_MISSION_INFO)->IsVisible());
  // The request is used up when the page opens, and that is why the information is not shown a
  // second time.
  EXPECT_EQ(MissionInfoPending, 0);
  EXPECT_EQ(hud->MissionInfoByKey, 1);
  // After exactly five seconds the page is still there, and the next 50 ms frame takes it away.
  Step(5000);
  EXPECT_TRUE(Page(HUD_PAGE_MISSION_INFO)->IsVisible());
  Step(50);
  EXPECT_FALSE(Page(HUD_PAGE_MISSION_INFO)->IsVisible());
  EXPECT_EQ(hud->MissionInfoByKey, 0);
  // Waits longer than one full showing, to prove that the page does not come back by itself.
  Step(6000);
  EXPECT_FALSE(Page(HUD_PAGE_MISSION_INFO)->IsVisible());
}

TEST_F(HudDisplays, NameLabelsFollowTheirTags) {
  // Tag and label belong together by index: record 5 drives label 5.
  sNameLabel& tag = HudNameTags[5];
  auto* label = dynamic_cast<cLabel*>(hud->NameLabels[5]);
  ASSERT_NE(label, nullptr);
  std::strcpy(tag.text, "[Ann]");
  tag.screen.Set(0.5f, -1, 3);
  // The change of state from 0 to 1 starts the fade-in, and previousState is brought up to date so
  // that the next update does not start it again.
  tag.state = 1;
  tag.distance = 40;
  tag.team = 0;
  hud->UpdatePlayerNameLabels();
  EXPECT_EQ(tag.previousState, 1);
  EXPECT_TRUE(label->animFlags & MENU_ANIM_FADE);
  // Opacity falls with the distance and reaches zero at 80: a distance of 40 leaves half of 255,
  // cut to 127.
  EXPECT_EQ(label->fadeTo, 127u);
  EXPECT_EQ(label->opacity, 127);
  EXPECT_STREQ(label->GetCaption(), "[Ann]");
  EXPECT_EQ(label->GetColor(), 0x00FF0000u);
  EXPECT_NEAR(label->GetPosition().x, 7.217f, 1e-3f);
  EXPECT_NEAR(label->GetPosition().y, -10.852f, 1e-3f);

  struct sCase {
    float distance, depth;
    int team;
    int opacity;
    u32 colour;
  };
  // 1 m gives 255 * 79 / 80, cut to 251, and 0.2 m gives the same, so nearer distances count as 1.
  // A depth of 0 or less lies behind the view: the label is clear and its colour is not touched. A
  // NaN distance also clears the label but still sets the colour.
  for (const sCase& c : {sCase{80, 1, 1, 0, 0x0000FF00}, sCase{1, 1, 2, 251, 0x0000FF00},
                         sCase{0.2f, 1, 0, 251, 0x00FF0000}, sCase{10, 0, 1, 0, 0},
                         sCase{10, -2, 1, 0, 0}, sCase{std::numeric_limits<float>::quiet_NaN(), 1, 1, 0, 0x0000FF00}}) {
    tag.distance = c.distance;
    tag.screen.z = c.depth;
    tag.team = c.team;
    // Zero is a colour that neither team uses, so it shows whether the update wrote one.
    label->SetColor(0);
    hud->UpdatePlayerNameLabels();
    EXPECT_EQ(label->opacity, c.opacity) << c.distance << " " << c.depth;
    EXPECT_EQ(label->GetColor(), c.colour) << c.team;
  }
  // Out of sight: a fade to clear after a short delay.
  tag.screen.z = 1;
  tag.distance = 10;
  // Depth and distance are good again, so the hidden label is due to the state alone.
  tag.state = 0;
  hud->UpdatePlayerNameLabels();
  EXPECT_EQ(label->fadeTo, 0u);
  EXPECT_FLOAT_EQ(label->fadeDelay, 0.1f);
  EXPECT_EQ(label->opacity, 0);
  // An unterminated name is cut at the field's end.
  std::memset(tag.text, 'x', sizeof tag.text);
  hud->UpdatePlayerNameLabels();
  EXPECT_EQ(std::strlen(label->GetCaption()), size_t(LABEL_MAX_LENGTH) - 1);
}

// Mission information over the fixture's small font: every line label holds ten glyphs.
class HudMission : public HudDisplays {
 protected:
  // Each objective has a row of five labels: index k * 5 is the heading, and the four after it are
  // text lines. The width of 10.5 glyphs lets ten fit with half a glyph to spare, so that rounding
  // cannot decide where a text breaks.
  void SetUp() override {
    HudDisplays::SetUp();
    auto* measure = dynamic_cast<cLabel*>(hud->MissionInfoLabels[1]);
    // The base SetUp has already started the HUD; without the label the glyph width could not be
    // measured.
    ASSERT_NE(measure, nullptr);
    glyph = measure->GetTextWidth("a");
    ASSERT_GT(glyph, 0.0f);
    for (int k = 0; k < 10; ++k) hud->MissionInfoLabels[k * 5 + 1]->SetWidth(10.5f * glyph);
  }
  // Fills the table from the start and sets the count last. Old entries behind the count stay in
  // the table, so the code under test has to go by the count.
  void SetObjectives(std::initializer_list<const char*> texts) {
    int k = 0;
    for (const char* text : texts) {
      cBase::MissionTitles[k].id = 7 + k;
      std::strcpy(cBase::MissionTitles[k].text, text);
      cBase::MissionTitles[k].done = 0;
      ++k;
    }
    cBase::MissionTitleCount = k;
  }
  // Collects only the visible lines, leaving out the heading, so an unused label shows up as a
  // missing entry and its old caption does not matter.
  std::vector<std::string> Lines(int row) const {
    std::vector<std::string> out;
    for (int j = 1; j < 5; ++j) {
      auto* label = dynamic_cast<cLabel*>(hud->MissionInfoLabels[row * 5 + j]);
      if (label->IsVisible()) out.push_back(label->GetCaption());
    }
    return out;
  }
  float glyph = 0;
};

TEST_F(HudMission, TextsWrapAtTheLastBlankThatFits) {
  using tLines = std::vector<std::string>;
  struct sCase {
    const char* text;
    tLines lines;
  };
  // "aaaa bbbb" is 9 glyphs and a third word would make 14, so the line breaks there. The "~1"
  // takes no width and is repeated on each line. The long text fills four lines and loses the
  // rest. A word of 15 letters has no blank to break at and stays whole.
  const sCase cases[] = {
      {"short", {"short"}},
      {"aaaa bbbb cccc dddd", {"aaaa bbbb", "cccc dddd"}},
      {"~1aaaa bbbb cccc dddd eeee", {"~1aaaa bbbb", "~1cccc dddd", "~1eeee"}},
      {"a1 b2 c3 d4 e5 f6 g7 h8 i9 j10 k11 l12 m13 n14 o15 p16 q17 r18",
       {"a1 b2 c3", "d4 e5 f6", "g7 h8 i9", "j10 k11"}},
      {"aaaaaaaaaaaaaaa bb cc", {"aaaaaaaaaaaaaaa", "bb cc"}},
      {"", {}},
  };
  for (const sCase& c : cases) {
    SetObjectives({c.text});
    hud->ShowMissionInfo(1);
    EXPECT_EQ(Lines(0), c.lines) << c.text;
  }
}

TEST_F(HudMission, HeadingsAndLinesAreLaidOutDownTheFrame) {
  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  // These texts take 1, 1 and 4 lines, so the rows have different heights and the spacing can be
  // checked.
  SetObjectives({"one", "aaaa bbbb", "a1 b2 c3 d4 e5 f6 g7 h8 i9 j10 k11"});
  cBase::MissionTitles[1].done = 1;
  hud->ShowMissionInfo(1);
  EXPECT_TRUE(Page(HUD_PAGE_MISSION_INFO)->IsVisible());
  auto* frame = dynamic_cast<cImageGrid*>(Element(HUD_PAGE_MISSION_INFO, "MissionInfoAlap"));
  ASSERT_NE(frame, nullptr);
  sImageGridCell cell{};
  ASSERT_TRUE(frame->GetCell(&cell, 1, 1));
  // Six lines of 15, three gaps of 20 and 70 more make a height of 220.
  EXPECT_EQ(cell.height, 15 * (1 + 1 + 4) + 20 * 3 + 70);
  const int lines[3] = {1, 1, 4};
  float y[3];
  for (int k = 0; k < 3; ++k) {
    auto* heading = dynamic_cast<cLabel*>(hud->MissionInfoLabels[k * 5]);
    EXPECT_TRUE(heading->IsVisible());
    EXPECT_EQ(std::string(heading->GetCaption()), Lang("s100") + " 0" + std::to_string(k + 1) + ":");
    y[k] = heading->GetPosition().y;
    auto* first = hud->MissionInfoLabels[k * 5 + 1];
    EXPECT_NEAR(y[k] - first->GetPosition().y, 15 * sy + 0.01f, 1e-4f);
    EXPECT_NEAR(heading->GetPosition().x - first->GetPosition().x, 10 * sx, 1e-4f);
    // Only the second objective is marked done and shows green; the open ones are red.
    EXPECT_EQ(dynamic_cast<cLabel*>(first)->GetColor(), k == 1 ? 0xff00ff00u : 0xffff0000u);
  }
  // The distance between two headings follows from the lines of the upper row: 15 * 1 + 20 is 35
  // units for both pairs.
  for (int k = 0; k < 2; ++k) EXPECT_NEAR(y[k] - y[k + 1], (15 * lines[k] + 20) * sy, 1e-4f);
  EXPECT_NEAR(Element(HUD_PAGE_MISSION_INFO, "txtMissionInfo")->GetPosition().y, frame->GetHeight() / 2 - 40 * sy,
              1e-4f);
  // Hiding lays it out again from the table: fewer objectives leave no stale rows.
  SetObjectives({"one"});
  hud->ShowMissionInfo(0);
  EXPECT_FALSE(Page(HUD_PAGE_MISSION_INFO)->IsVisible());
  EXPECT_FALSE(hud->MissionInfoLabels[5]->IsVisible());
  // Label 45 is the heading of the tenth and last row. Entries past the table must be neither read
  // nor given labels.
  cBase::MissionTitleCount = 50;  // beyond the table: ten rows at most
  hud->ShowMissionInfo(1);
  EXPECT_TRUE(hud->MissionInfoLabels[45]->IsVisible());
}

TEST_F(HudMission, OrderedObjectivesBlinkOneAtATime) {
  SetObjectives({"first", "second", "third"});
  sMinimapObject* icons[3];
  for (int k = 0; k < 3; ++k) {
    // Each objective gets an icon, and its record keeps the pointer through which the blinking is
    // found.
    icons[k] = hud->AddMinimapObject(3, false, 1, true, cVector(float(k), 0, 0));
    cBase::MissionTitles[k].minimap = icons[k];
  }
  auto blinking = [&](int k) { return hud->IconOf(icons[k])->IsBlinking() != 0; };
  // In order, only the first objective not yet done blinks. Marking it done must both stop its
  // icon and start the next one.
  cBase::ObjectivesInOrder = 1;
  hud->UpdateObjectiveBlinks();
  EXPECT_TRUE(blinking(0));
  EXPECT_FALSE(blinking(1));
  cBase::MissionTitles[0].done = 1;
  hud->UpdateObjectiveBlinks();
  EXPECT_FALSE(blinking(0));
  EXPECT_TRUE(blinking(1));
  EXPECT_FALSE(blinking(2));
  // Without an order, open objectives blink together, so the third no longer waits for the second.
  cBase::ObjectivesInOrder = 0;
  hud->UpdateObjectiveBlinks();
  EXPECT_TRUE(blinking(2));
  hud->StopObjectiveBlinks();
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(blinking(k)) << k;
  // An objective whose record has no icon in the HUD is passed over.
  hud->UnlinkMinimapObject(icons[2]);
  hud->UpdateObjectiveBlinks();
  for (int k = 0; k < 3; ++k) hud->RemoveMinimapObject(icons[k]);
}

// Fills player slots directly and reads the lists back as columns. Team 1 goes to the green lists
// and team 0 to the red ones.
class HudScoreBoard : public HudDisplays {
 protected:
  // A slot counts as taken when its name is not empty, so the tests below remove a player by
  // clearing the first letter.
  void AddPlayer(int slot, const char* name, int team, int score, int deaths, int ping = 30) {
    sPlayerSlot& p = cBase::PlayerSlots[slot];
    std::strcpy(p.name, name);
    p.team = team;
    p.score = score;
    p.deaths = deaths;
    p.ping = ping;
  }
  cListBox* List(const char* name) const { return dynamic_cast<cListBox*>(Element(HUD_PAGE_SCORE_BOARD, name)); }
  // Gives the column from top to bottom, so a comparison checks the ranking as well as the texts.
  std::vector<std::string> Column(const char* list, int column) const {
    std::vector<std::string> out;
    cListBox* box = List(list);
    for (int i = 0; i < box->GetItemCount(); ++i) out.push_back(box->GetItemText(i, column));
    return out;
  }
  using tTexts = std::vector<std::string>;
};

TEST_F(HudScoreBoard, PlayersRankedPerFactionWithRatios) {
  AddPlayer(0, "Ann", 1, 3, 2, 45);
  AddPlayer(1, "Bob", 1, 5, 0);
  AddPlayer(2, "Cid", 1, 3, 1);
  AddPlayer(3, "Dan", 0, 1, 4);
  AddPlayer(4, "Eve", 2, 99, 0);  // a spectator: in no list and no total
  AddPlayer(5, "Fay", 0, 8, 3);
  cBase::Teams[1].score = 12;
  cBase::Teams[0].score = 4;
  hud->UpdateScoreBoard(0);
  EXPECT_EQ(Column("ListGreenPlayerStat", 0), (tTexts{"1.", "2.", "3."}));
  // Cid and Ann both have 3 points; Cid has fewer deaths and comes first, although Ann's slot is
  // earlier.
  EXPECT_EQ(Column("ListGreenPlayerStat", 1), (tTexts{"Bob", "Cid", "Ann"}));
  // The ratio is score over deaths: 3 to 2 is 150 %. Bob has no deaths, so there is nothing to
  // divide by and he shows 0 %.
  EXPECT_EQ(Column("ListGreenPlayerStat", 4), (tTexts{"0 %", "300 %", "150 %"}));
  EXPECT_EQ(Column("ListGreenPlayerStat", 5)[2], "45");
  EXPECT_EQ(Column("ListRedPlayerStat", 0), (tTexts{"1.", "2."}));
  EXPECT_EQ(Column("ListRedPlayerStat", 1), (tTexts{"Fay", "Dan"}));
  EXPECT_EQ(Column("ListGreenSummary", 0), (tTexts{Lang("s103"), Lang("s104"), Lang("s105")}));
  // Sums over the listed players: 11 points to 3 deaths is 366.7, rounded to 367. Red has 9 to 7,
  // which is 128.6 and becomes 129.
  EXPECT_EQ(Column("ListGreenSummary", 1), (tTexts{"11", "3", "367 %"}));
  EXPECT_EQ(Column("ListRedSummary", 1), (tTexts{"9", "7", "129 %"}));
  // The team's own score is shown here, not the sum of its players: 12 against the 11 of the
  // summary.
  EXPECT_EQ(Caption(HUD_PAGE_SCORE_BOARD, "txtHumanFrag"), "12");
  EXPECT_EQ(Caption(HUD_PAGE_SCORE_BOARD, "txtRavonixFrag"), "4");
  // A refill replaces what the last one put there.
  cBase::PlayerSlots[0].name[0] = 0;
  hud->UpdateScoreBoard(0);
  EXPECT_EQ(Column("ListGreenPlayerStat", 1), (tTexts{"Bob", "Cid"}));
}

// A winner board showed 9 beside the team's name and "Score 2" below its rows: the number beside the name counts
// the team's points (taken objectives and players gone included), so it carries that heading, and each list has
// column headings over its rows.
TEST_F(HudScoreBoard, TheColumnsAndTheTeamTotalHaveHeadings) {
  AddPlayer(0, "Ann", 1, 2, 1);
  cBase::Teams[1].score = 9;
  hud->UpdateScoreBoard(2);
  const tTexts heading{"#", Lang("sb106"), Lang("s103"), Lang("s104"), Lang("s105"), Lang("sb107")};
  for (const char* list : {"ListRedHeading", "ListGreenHeading"}) {
    ASSERT_EQ(List(list)->GetItemCount(), 1) << list << ": one heading row, also after a refill";
    tTexts columns;
    for (int c = 0; c < 6; ++c) columns.push_back(List(list)->GetItemText(0, c));
    EXPECT_EQ(columns, heading) << list;
  }
  // Fills the board a second time, since headings added on each refill would pile up.
  hud->UpdateScoreBoard(2);
  EXPECT_EQ(List("ListGreenHeading")->GetItemCount(), 1);
  for (const char* caption : {"txtHumanFragCaption", "txtRavonixFragCaption"}) {
    EXPECT_EQ(Caption(HUD_PAGE_SCORE_BOARD, caption), Lang("sb105")) << caption;
    EXPECT_TRUE(Shown(HUD_PAGE_SCORE_BOARD, caption)) << caption;
  }
  // 9 is the team record's score, and the 2 in the summary comes from the only player, so the two
  // numbers cannot be mixed up unnoticed.
  EXPECT_EQ(Caption(HUD_PAGE_SCORE_BOARD, "txtHumanFrag"), "9");
  EXPECT_EQ(Column("ListGreenSummary", 0)[0], Lang("s103"));
  EXPECT_EQ(Column("ListGreenSummary", 1)[0], "2");
  EXPECT_NE(Lang("sb105"), Lang("s103")) << "the two totals are told apart";
}

// A full side has more players than a list shows: each list has a scroll bar, the wheel over it scrolls it, and
// the refills while the board is open keep the row the player scrolled to.
TEST_F(HudScoreBoard, AFullSideScrollsWithTheWheelAndKeepsItsPlaceOnRefills) {
  // The scores fall from 40 to 23, so the ranking follows the slots, and there are no ties to
  // disturb the order.
  for (int i = 0; i < 18; ++i) AddPlayer(i, ("P" + std::to_string(i)).c_str(), 1, 40 - i, 0);
  hud->UpdateScoreBoard(0);
  for (const char* name : {"ListRedPlayerStat", "ListGreenPlayerStat"})
    ASSERT_NE(List(name)->GetScrollBar(), nullptr) << name;
  cListBox* green = List("ListGreenPlayerStat");
  // If all 18 rows fitted there would be nothing to scroll, and the checks below would mean
  // nothing.
  ASSERT_LT(green->GetRowCount(), 18);
  ASSERT_TRUE(test::PointOverList(green));
  // Processed once before the wheel moves, so that the movement is seen as a change while the
  // pointer is already over the list.
  green->Process(0, 0);
  MouseWheel -= 240;
  green->Process(0, 0);
  EXPECT_EQ(green->GetTopRow(), 1);
  hud->UpdateScoreBoard(0);
  green->Process(0, 0);
  EXPECT_EQ(green->GetTopRow(), 1) << "a refill keeps the scrolled place";
  EXPECT_EQ(Column("ListGreenPlayerStat", 1).size(), 18u);
  // Players leaving shorten the list below its place: it shows from the top again.
  for (int i = 2; i < 18; ++i) cBase::PlayerSlots[i].name[0] = 0;
  hud->UpdateScoreBoard(0);
  green->Process(0, 0);
  EXPECT_EQ(green->GetTopRow(), 0);
  // The wheel position is a global and would otherwise reach later tests.
  MouseWheel = 0;
}

TEST_F(HudScoreBoard, NoPlayersGiveZeroSummaries) {
  // With no deaths on either side the ratio must not divide by zero; it reads 0 % like the empty
  // totals.
  hud->UpdateScoreBoard(1);
  EXPECT_EQ(List("ListGreenPlayerStat")->GetItemCount(), 0);
  EXPECT_EQ(Column("ListRedSummary", 1), (tTexts{"0", "0", "0 %"}));
  EXPECT_EQ(Column("ListGreenSummary", 1), (tTexts{"0", "0", "0 %"}));
}

TEST_F(HudScoreBoard, TheFormChoosesTheGroupsAndTheNextMapElements) {
  constexpr const char* NOTICE[] = {"txtMapChangeIn", "txtMapChangeTime", "txtMapChangeSec"};
  struct sCase {
    int form;
    u8 server;
    bool cycle;
    bool intermediate, end;
    int nextMap, notice;  // -1: left as it was
  };
  // Only form 2 touches these elements. A server with a map in its cycle shows the next map, a
  // server without one shows neither, and a client shows the notice instead. Forms 1 and 0 leave
  // them alone, marked by -1.
  for (const sCase& c : {sCase{2, 1, true, true, true, 1, 0}, sCase{2, 1, false, true, true, 0, 0},
                         sCase{2, 0, true, true, true, 0, 1}, sCase{1, 1, true, true, false, -1, -1},
                         sCase{0, 0, false, false, false, -1, -1}}) {
    IsServer = c.server;
    // An empty first entry stands for a server without a map cycle.
    std::strcpy(MapCycleList[0], c.cycle ? "Demo" : "");
    // A marker state the forms 0 and 1 must leave alone.
    Element(HUD_PAGE_SCORE_BOARD, "txtNextMap")->SetVisible(true);
    // Everything starts visible, so form 2 has to hide what does not belong, and any change made
    // by the other forms would show.
    for (const char* name : NOTICE) Element(HUD_PAGE_SCORE_BOARD, name)->SetVisible(true);
    hud->UpdateScoreBoard(c.form);
    EXPECT_EQ(GroupShown(HUD_PAGE_SCORE_BOARD, "intermediate"), c.intermediate) << c.form;
    if (c.nextMap >= 0) {
      EXPECT_EQ(Shown(HUD_PAGE_SCORE_BOARD, "txtNextMap"), c.nextMap == 1) << c.form;
    }
    if (c.nextMap < 0) {
      EXPECT_TRUE(Shown(HUD_PAGE_SCORE_BOARD, "txtNextMap"));
      for (const char* name : NOTICE) EXPECT_TRUE(Shown(HUD_PAGE_SCORE_BOARD, name));
    } else {
      for (const char* name : NOTICE) EXPECT_EQ(Shown(HUD_PAGE_SCORE_BOARD, name), c.notice == 1) << name;
    }
  }
}

TEST_F(HudScoreBoard, ALongOrQuotedNameStaysInItsColumn) {
  sPlayerSlot& p = cBase::PlayerSlots[7];
  // The whole field is filled, so reading the name has to stop by length. 40 characters of it
  // reach the list.
  std::memset(p.name, 'n', sizeof p.name);  // no terminator at all
  // A double quote inside the name comes out as a single one. The score still standing in column 2
  // shows that the name did not spill into the next column.
  p.name[3] = '"';
  p.team = 0;
  p.score = 2;
  hud->UpdateScoreBoard(0);
  const tTexts names = Column("ListRedPlayerStat", 1);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].size(), 40u);
  EXPECT_EQ(names[0][3], '\'');
  EXPECT_EQ(Column("ListRedPlayerStat", 2), (tTexts{"2"}));
}

TEST_F(HudScoreBoard, ThePageWordForTheSceneTask) {
  // -1 tells the caller that no board is open. Mode 4 opens it with form 2.
  EXPECT_EQ(hud->GetScoreBoardPage(), -1) << "hidden: no refill";
  hud->SetMode(4);
  EXPECT_EQ(hud->GetScoreBoardPage(), 2);
}

}  // namespace
