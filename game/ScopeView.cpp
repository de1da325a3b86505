/*
 * Keeps the local player's scope, zoom and night vision in step with each other and posts their
 * sounds as events. TargetZoom is the bound a scope or the vision mode sets, and ViewZoom moves
 * between it and 1.0, which is no zoom. ToggleScope and ToggleVisionMode switch each other off and
 * on through VisionRestorePending, StepZoom moves ViewZoom by key, and UpdateLookZoom lets the
 * soldier's factor follow it. During a reload the overlay is parked in SavedZoomMode, so code here
 * changes it through ScopeOverlay.
 */
#include "game/ScopeView.h"

#include <cstring>

#include "game/Base.h"
#include "game/GameGlobals.h"
#include "game/LocalControls.h"
#include "kernel/GameEngine.h"
#include "physics/HumanControl.h"
#include "platform/win/Path.h"
#include "sound/SoundRequests.h"
#include "world/Gamma.h"

namespace {
struct sScope {
  const char* weapon;
  float zoom;
  int overlay;
};
// A smaller zoom magnifies more. Weapons without a row have no scope, and ToggleScope ignores
// them.
constexpr sScope SCOPES[] = {{"M82A1", 0.1f, 1}, {"G3", 0.2f, 2}, {"SMAW", 0.5f, 3}};

constexpr int VISION_CLASSES = 4;  // classes 0..3 have the vision mode
constexpr int VISION_ZOOM_CLASS = 3;
constexpr float VISION_ZOOM = 0.5f;
constexpr float ZOOM_STEP = 0.01f;  // of the range between TargetZoom and 1.0
constexpr float LOOK_ZOOM_FOLLOW = 0.05f;
constexpr float LOOK_ZOOM_KEEP = 0.95f;

// The records go out by address with their events and are reused for every post.
sZoomSound ZoomRecord;
sZoomStepSound ZoomInStep;
sZoomStepSound ZoomOutStep;
sNightVisionSound VisionRecord;
u8 ZoomInSoundOn = 0;
u8 ZoomOutSoundOn = 0;

// Matches on the record's id, while the sound records carry the soldier's objectNumber.
sSoldierRecord* LocalIf(int soldierId) {
  sSoldierRecord* s = cBase::LocalSoldier;
  return s && s->id == soldierId ? s : nullptr;
}

cHumanControl* HumanOf(const sSoldierRecord* s) { return s ? dynamic_cast<cHumanControl*>(s->control) : nullptr; }

void PostZoom(u8 in, const sSoldierRecord* s, const char* weapon) {
  ZoomRecord.zoomIn = in;
  ZoomRecord.soldierId = s->objectNumber;
  std::strncpy(ZoomRecord.weapon, weapon, sizeof ZoomRecord.weapon - 1);
  // strncpy writes no terminator when the name fills the space, so the last byte is set by hand.
  ZoomRecord.weapon[sizeof ZoomRecord.weapon - 1] = 0;
  cGameEngine::AddEvent(EV_SFX_ZOOM, &ZoomRecord);
}

void PostVision(const sSoldierRecord* s, u8 on) {
  VisionRecord.soldierId = s->objectNumber;
  VisionRecord.on = on;
  cGameEngine::AddEvent(EV_SFX_NIGHTVISION, &VisionRecord);
}

void SetStepSound(sZoomStepSound& record, u8& on, u8 in, int objectNumber, bool playing) {
  // Posts only when the sound starts or stops, not on each step while a key is held.
  if (u8(playing) == on) return;
  record.zoomIn = in;
  record.soldierId = objectNumber;
  record.moving = playing ? 1 : 0;
  on = playing ? 1 : 0;
  cGameEngine::AddEvent(EV_SFX_ZOOM_STEP, &record);
}

// One step towards TargetZoom (in) or 1.0 (out). A step within 1 % of a step from a bound snaps to it, so that a
// sweep takes its 100 steps despite the rounding of the repeated sums.
void Step(int state, float sign, sZoomStepSound& record, u8& on, u8 in, int objectNumber) {
  if (state == KEY_STATE_NONE) return;
  if (state == KEY_STATE_UP || state == KEY_STATE_RELEASED) {
    SetStepSound(record, on, in, objectNumber, false);
    return;
  }
  // With TargetZoom at 0.1 a step is 0.009 and the snap distance 0.00009. With TargetZoom at 1.0
  // the step is 0, so ViewZoom stays at 1.0 and no sound plays.
  const float step = (1.0f - TargetZoom) * ZOOM_STEP;
  ViewZoom += sign * step;
  const float snap = step * 0.01f;
  if (ViewZoom < TargetZoom + snap)
    ViewZoom = TargetZoom;
  else if (ViewZoom > 1.0f - snap)
    ViewZoom = 1.0f;
  SetStepSound(record, on, in, objectNumber, !(ViewZoom == 1.0f || ViewZoom == TargetZoom));
}
}  // namespace

// The overlay to change now: during a reload that is the saved one, which shows again when
// EndScopeView puts it back.
int& ScopeOverlay() { return ReloadViewActive ? SavedZoomMode : ZoomMode; }

// Each call needs its EndScopeView or ResetScopeView before the next: a second one in a row would
// save the 0 set here and lose the overlay.
void BeginScopeView(int soldierId) {
  if (!LocalIf(soldierId)) return;
  ReloadViewActive = 1;
  SavedZoomMode = ZoomMode;
  ZoomMode = 0;
}

void EndScopeView(int soldierId) {
  if (!LocalIf(soldierId) || !ReloadViewActive) return;
  ReloadViewActive = 0;
  AutoReloadSent = 0;
  ZoomMode = SavedZoomMode;
}

// Ends the reload view without bringing back the saved overlay, unlike EndScopeView.
void ResetScopeView(int soldierId) {
  if (!LocalIf(soldierId)) return;
  ReloadViewActive = 0;
  AutoReloadSent = 0;
}

void ToggleVisionMode() {
  sSoldierRecord* s = cBase::LocalSoldier;
  cHumanControl* human = HumanOf(s);
  if (!s || !s->control) return;
  // Cleared ahead of the class and vehicle checks, so a restore that they turn down is not tried
  // again later.
  VisionRestorePending = 0;
  if (s->castClass < 0 || s->castClass >= VISION_CLASSES || !human || human->GetVehicleControl()) return;
  if (VisionModeOn) {
    VisionModeOn = 0;
    SetGammaMode(GAMMA_MODE_NORMAL);
    HudVisionFlag = 0;
    ViewZoom = TargetZoom = 1.0f;
    ScopeOverlay() = 0;
    PostVision(s, 0);
    return;
  }
  VisionModeOn = 1;
  SetGammaMode(GAMMA_MODE_HUMAN);
  HudVisionFlag = 1;
  ScopeOverlay() = 0;
  PostVision(s, 1);
  ViewZoom = TargetZoom = s->castClass == VISION_ZOOM_CLASS ? VISION_ZOOM : 1.0f;
}

void ToggleScope(sSoldierRecord* s) {
  if (!s || s->currentWeapon < 0 || s->currentWeapon >= WEAPON_PAIRS) return;
  const sWeaponRecord* weapon = s->weapons[s->currentWeapon].weapon;
  if (!weapon || !weapon->name) return;
  const sScope* scope = nullptr;
  for (const sScope& row : SCOPES)
    if (platform::EqualNoCase(weapon->name, row.weapon)) {
      scope = &row;
      break;
    }
  if (!scope) return;
  bool restore = true;
  bool in = TargetZoom == 1.0f;
  // The scope takes over from the vision mode. `in` is forced because class 3 has TargetZoom at
  // 0.5 in that mode, which would otherwise read as leaving a scope; `restore` is off so that the
  // last line does not bring the vision straight back. The next toggle does that.
  if (VisionModeOn) {
    VisionRestorePending = VisionModeOn;
    VisionModeOn = 0;
    SetGammaMode(GAMMA_MODE_NORMAL);
    HudVisionFlag = 0;
    restore = false;
    in = true;
  }
  ViewZoom = TargetZoom = in ? scope->zoom : 1.0f;
  ScopeOverlay() = in ? scope->overlay : 0;
  PostZoom(in ? 1 : 0, s, weapon->name);
  if (restore && VisionRestorePending) ToggleVisionMode();
}

// Each direction has its own record and sound flag, so letting go of one key does not stop the
// other's sound.
void StepZoom(int zoomInState, int zoomOutState, int objectNumber) {
  Step(zoomInState, -1.0f, ZoomInStep, ZoomInSoundOn, 1, objectNumber);
  Step(zoomOutState, 1.0f, ZoomOutStep, ZoomOutSoundOn, 0, objectNumber);
}

// Closes a twentieth of the gap per call: from 1.0 towards 0.1 the factor goes to 0.955, then
// 0.91225. A reload that hides a scope overlay jumps to 1.0 at once. The soldier must not be null.
float UpdateLookZoom(sSoldierRecord* s) {
  if (ReloadViewActive && SavedZoomMode != 0)
    s->factor = 1.0f;
  else
    s->factor = ViewZoom * LOOK_ZOOM_FOLLOW + s->factor * LOOK_ZOOM_KEEP;
  return s->factor;
}
