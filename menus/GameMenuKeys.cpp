// The key bindings: the table that ties a profile's 36 key pairs to the Controlls page's key boxes and to the
// "Controls." variables the player-control task reads.
#include <cstdio>
#include <cstring>

#include "gui/Label.h"
#include "gui/MenuLap.h"
#include "gui/MenuFlags.h"
#include "gui/MenuPage.h"
#include "kernel/GameEngine.h"
#include "kernel/Variables.h"
#include "menus/GameMenu.h"
#include "menus/MenuControls.h"

namespace {

// Moves key codes between a profile record, the key boxes of the Controls page and the
// player-control variables. One pair index serves as both the row in BINDINGS and the place in the
// profile's keys array. FillControlsPage copies EditedProfile into the boxes and
// ReadBindingControls copies the boxes back into a record. Neither touches the variables, so an
// edited key takes effect once ApplyKeyBindings has run on that record. The remaining methods
// switch the page's key groups and show or hide its two key warnings.
struct sBinding {
  const char* primaryBox;
  const char* secondaryBox;  // null: none
  const char* primaryVar;    // without "Controls." and "_Pri"; null: not written
  const char* secondaryVar;
};

// In pair order. Pairs 7-10, 13, 19, 34 and 35 feed no variable; the weapon pairs have no secondary.
constexpr sBinding BINDINGS[KEY_PAIRS] = {
    {"KeyForwardPri", "KeyForwardSec", "Forward", "Forward"},
    {"KeyBackwardPri", "KeyBackwardSec", "Backward", "Backward"},
    {"KeyStrafeLeftPri", "KeyStrafeLeftSec", "StrafeLeft", "StrafeLeft"},
    {"KeyStrafeRightPri", "KeyStrafeRightSec", "StrafeRight", "StrafeRight"},
    {"KeyJumpPri", "KeyJumpSec", "Jump", "Jump"},
    {"KeyCrouchPri", "KeyCrouchSec", "Crouch", "Crouch"},
    {"KeyWalkPri", "KeyWalkSec", "Walk", "Walk"},
    {"FKForwardPri", "FKForwardSec", nullptr, nullptr},
    {"FKBackwardPri", "FKBackwardSec", nullptr, nullptr},
    {"FKStrafeLeftPri", "FKStrafeLeftSec", nullptr, nullptr},
    {"FKStrafeRightPri", "FKStrafeRightSec", nullptr, nullptr},
    {"FKUpPri", "FKUpSec", "FKUp", "FKUp"},
    {"FKDownPri", "FKDownSec", "FKDown", "FKDown"},
    {"EnterOrExitPri", "EnterOrExitSec", nullptr, nullptr},
    {"AcceleratePri", "AccelerateSec", "Accelerate", "Accelerate"},
    {"BrakePri", "BrakeSec", "Brake", "Brake"},
    {"TurnLeftPri", "TurnLeftSec", "TurnLeft", "TurnLeft"},
    {"TurnRightPri", "TurnRightSec", "TurnRight", "TurnRight"},
    {"HandBrakePri", "HandBrakeSec", "HandBrake", "HandBrake"},
    {nullptr, nullptr, nullptr, nullptr},
    {"ChangeViewPri", "ChangeViewSec", "ChangeCamera", "ChangeCamera"},
    {"FirePri", "FireSec", "Fire", "Fire"},
    {"AltFirePri", "AltFireSec", "AltFire", "AltFire"},
    {"NextWeaponPri", nullptr, "NextWeapon", nullptr},
    {"PrevWeaponPri", nullptr, "PreviousWeapon", nullptr},
    {"ReloadPri", "ReloadSec", "Reload", "Reload"},
    {"UsePri", "UseSec", "Use", "Use"},
    {"BinocularPri", "BinocularSec", "Binocular", "Binocular"},
    {"ZoomInPri", "ZoomInSec", "ZoomIn", "ZoomIn"},
    {"ZoomOutPri", "ZoomOutSec", "ZoomOut", "ZoomOut"},
    {"TalkToTeamPri", "TalkToTeamSec", "TalkToTeam", "TalkToTeam"},
    {"TalkToAllPri", "TalkToAllSec", "TalkToAll", "TalkToAll"},
    {nullptr, nullptr, "InfoTable", "InfoTable"},
    {"MapZoomPri", "MapZoomSec", "MapZoom", "MapZoom"},
    {nullptr, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr}};

// The order pairs are written in: the previous weapon before the next weapon, talk to all before talk to team.
constexpr int WRITE_ORDER[KEY_PAIRS] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                                        18, 19, 20, 21, 22, 24, 23, 25, 26, 27, 28, 29, 31, 30, 32, 33, 34, 35};

// Joins the parts into the full variable name: "Jump" with "_Pri" gives "Controls.Jump_Pri". The
// longest name the table can produce, "Controls.PreviousWeapon_Pri", has 27 characters, well
// inside the buffer; snprintf would cut a longer one.
void SetKeyVar(const char* action, const char* ending, int code) {
  char name[64];
  std::snprintf(name, sizeof name, "Controls.%s%s", action, ending);
  cVariables::CreateAVar(name, code);
}

constexpr u32 KEY_ERROR_MS = 500;

// The page stacks its key boxes in five groups at the same place; a row of tabs chooses the one shown.
struct sControlsTab {
  const char* group;
  const char* tab;
};
// The position in this array is the group number that ControlsTabIndex returns and ControlsGroup
// stores, so moving a row renumbers the groups.
constexpr sControlsTab CONTROLS_TABS[cGameMenu::CONTROLS_GROUPS] = {
    {"Movement", "tabMovement"}, {"FK", "tabFK"}, {"Vehicles", "tabVehicles"}, {"Action", "tabAction"},
    {"Other", "tabOther"}};
constexpr u32 TAB_COLOR = 0xFFB0B8C0;
constexpr u32 TAB_CHOSEN_COLOR = 0xFFFFE080;
}  // namespace

// Needs an exact match, letter case included. A null or unknown name gives -1, which
// ShowControlsGroup ignores, so the result can be passed on unchecked.
int cGameMenu::ControlsTabIndex(const char* name) {
  for (int i = 0; i < CONTROLS_GROUPS; ++i)
    if (name && !std::strcmp(name, CONTROLS_TABS[i].tab)) return i;
  return -1;
}

// Shows one group and hides the other four in the same pass, so no two groups overlap: group 2
// leaves "Vehicles" visible. Without the page, or with a number out of range, it returns before
// ControlsGroup changes.
void cGameMenu::ShowControlsGroup(int group) {
  cMenuPage* page = Pages[SLOT_CONTROLLS];
  if (!page || group < 0 || group >= CONTROLS_GROUPS) return;
  for (int i = 0; i < CONTROLS_GROUPS; ++i) {
    page->SetGroupVisible(CONTROLS_TABS[i].group, i == group);
    // The layout may build a tab from either of two classes, so both casts are tried. A tab
    // missing from the layout is skipped, but its group is still switched.
    sMenuNode* node = page->FindByName(CONTROLS_TABS[i].tab);
    // A tab row shows its open mark; a plain text tab its colour.
    if (auto* row = node ? dynamic_cast<cMenuLap*>(node->element) : nullptr) row->SetOpen(i == group);
    if (auto* tab = node ? dynamic_cast<cLabel*>(node->element) : nullptr)
      tab->SetColor(i == group ? TAB_CHOSEN_COLOR : TAB_COLOR);
  }
  ControlsGroup = group;
}

// Writes the primary keys first and the secondary keys after them. Pair 4, for instance, puts
// keys[4].primary into "Controls.Jump_Pri". Pair 32 has no key box, yet its codes still go from
// the record to the InfoTable variables.
void cGameMenu::ApplyKeyBindings(const sProfile& profile) {
  for (const int pair : WRITE_ORDER)
    if (BINDINGS[pair].primaryVar) SetKeyVar(BINDINGS[pair].primaryVar, "_Pri", profile.keys[pair].primary);
  // MissionInfo has no pair in the profile, so its two codes are fixed here and do not depend on
  // the record.
  cVariables::CreateAVar("Controls.MissionInfo_Pri", 23);
  for (const int pair : WRITE_ORDER)
    if (BINDINGS[pair].secondaryVar) SetKeyVar(BINDINGS[pair].secondaryVar, "_Sec", profile.keys[pair].secondary);
  cVariables::CreateAVar("Controls.MissionInfo_Sec", 0);
}

// The reverse of FillControlsPage. A pair without a box, or whose box is not on the page, keeps
// the code already in the record, so the caller has to pass a record that is filled in.
void cGameMenu::ReadBindingControls(sProfile* profile) {
  for (int pair = 0; pair < KEY_PAIRS; ++pair) {
    if (BINDINGS[pair].primaryBox)
      if (cMenuObject* box = Find(SLOT_CONTROLLS, BINDINGS[pair].primaryBox)) profile->keys[pair].primary = KeyBoxGetKey(box);
    if (BINDINGS[pair].secondaryBox)
      if (cMenuObject* box = Find(SLOT_CONTROLLS, BINDINGS[pair].secondaryBox))
        profile->keys[pair].secondary = KeyBoxGetKey(box);
  }
}

// The key maps are cleared once, before the first box gets its key. Pairs 7-10 and 13 are shown
// here as well, although they feed no variable.
void cGameMenu::FillControlsPage() {
  KeyBoxClearKeyMaps();
  for (const int pair : WRITE_ORDER)
    if (BINDINGS[pair].primaryBox)
      KeyBoxSetKey(Find(SLOT_CONTROLLS, BINDINGS[pair].primaryBox), EditedProfile.keys[pair].primary);
  for (const int pair : WRITE_ORDER)
    if (BINDINGS[pair].secondaryBox)
      KeyBoxSetKey(Find(SLOT_CONTROLLS, BINDINGS[pair].secondaryBox), EditedProfile.keys[pair].secondary);
  ScrollSetValue(Find(SLOT_CONTROLLS, "MouseSensitivityScroll"), EditedProfile.mouseSensitivity, 0);
  SetChecked(SLOT_CONTROLLS, "btnInvertMouse", EditedProfile.invertMouse != 0);
  SetChecked(SLOT_CONTROLLS, "btnAutoRun", EditedProfile.autoRun != 0);
}

// Replaces the key pairs and three control settings and leaves the rest of the record alone. The
// page and the variables keep their old values until FillControlsPage and ApplyKeyBindings run.
void cGameMenu::SetDefaultKeys(sProfile* profile) {
  for (int pair = 0; pair < KEY_PAIRS; ++pair) profile->keys[pair] = DefaultKeys[pair];
  profile->invertMouse = 0;
  profile->mouseSensitivity = 7;
  profile->autoRun = 1;
}

namespace {
// The warning shows while less than 500 ms have passed since the refusal; the difference is taken wrap-safe.
void UpdateKeyError(cGameMenu& menu, u32* refusedAt, const char* key) {
  cMenuPage* page = menu.Pages[SLOT_CONTROLLS];
  // Unsigned subtraction survives the clock wrapping: a refusal at 0xFFFFFF00 seen at 0x64 gives
  // 0x164, or 356 ms, so the warning stays up.
  const s32 since = s32(cGameEngine::GetSimulatedTime() - *refusedAt);
  if (since > s32(KEY_ERROR_MS)) {
    if (page) page->SetGroupVisible("BindError", false);
    *refusedAt = 0;
  } else {
    // No timer hides the group again; a later call does, so the update has to keep running while a
    // warning is up.
    if (page) page->SetGroupVisible("BindError", true);
    menu.SetCaption(SLOT_CONTROLLS, "txtBindError", menu.Text(key));
  }
}
}  // namespace

// Both warnings use the same group and caption, so when both updates run, the later call decides
// what is seen.
void cGameMenu::UpdateKeyConflictError() { UpdateKeyError(*this, &KeyConflictTime, "h110"); }
void cGameMenu::UpdateReservedKeyError() { UpdateKeyError(*this, &KeyReservedTime, "h111"); }
