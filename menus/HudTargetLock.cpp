// The machine casts' target display (scan text, lock frame, tunnel, health bar, corner markers) and the weapon
// lock marker of the lock-on weapons. The scene task fills the target table and projects the weapon's target.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/Base.h"
#include "game/GameGlobals.h"
#include "game/GameRecords.h"
#include "gui/Label.h"
#include "gui/MenuUtils.h"
#include "kernel/Events.h"
#include "kernel/GameEngine.h"
#include "menus/Hud.h"
#include "menus/HudGlobals.h"
#include "physics/ObjectControl.h"
#include "platform/win/Path.h"
#include "world/HudFrameData.h"

namespace {
constexpr const char* TUNNEL[3] = {"TargetLock_S1", "TargetLock_S2", "TargetLock_S3"};
constexpr const char* MARKERS[4] = {"FK_MarkerOut1", "FK_MarkerOut2", "FK_MarkerOut3", "FK_MarkerOut4"};
// Hidden together when a lock ends; the tunnel frames are left out because they fly outward first.
constexpr const char* LOCK_ELEMENTS[] = {"TargetLock", "TargetLock_S0", "FK_Target_Dist", "FK_TargetHP",
                                         "FK_TargetHP_Keret"};

void Post(u32 event) { cGameEngine::AddEvent(event, nullptr); }
}  // namespace

float HudScreenCoordinate(float v) { return std::isfinite(v) ? std::clamp(v, -2.0f, 2.0f) : 0.0f; }

void HudPlanePoint(float screenX, float screenY, float* x, float* y) {
  float wx = 1, wy = 1;
  GetMenuPlaneWidening(&wx, &wy);
  *x = HudScreenCoordinate(screenX) * HUD_PLANE_X * wx;
  *y = HudScreenCoordinate(screenY) * HUD_PLANE_Y * wy;
}

// LockLostProgress drives the release: 0 while a target is held, then 0.05 more on each call
// without one, until 1 means the tunnel is gone. The step is per call, not per second.
// PreviousTargetCount is written on both ways out, since the sounds depend on the change from the
// last call.
void cHud::UpdateTargetLock() {
  const u32 t = cGameEngine::SimulatedTime;
  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  if (HudCastType == 3)
    if (cMenuObject* ladder = Find(HUD_PAGE_HUD, "LayerFK_XRotateMeter")) {
      // The pitch ladder scrolls one step per 18 degrees of the flyer's pitch.
      const float steps = (90.0f - LocalViewElevation) / 18.0f;
      float whole = 0;
      // Only the fraction is kept, so the picture repeats every step: an elevation of 45 gives 2.5
      // steps and an offset of half of 0.095703125.
      const float f = std::isfinite(steps) ? std::modf(steps, &whole) : 0.0f;
      ladder->SetPageOffset(0, f * 0.095703125f, 0);
    }
  const int count = std::clamp(HudTargetCount, 0, HUD_TARGETS);
  if (count < 1) {
    if (PreviousTargetCount != 0) Post(EV_SFX_TARGET_UNLOCK);
    SetCaption(HUD_PAGE_HUD, "txtScan", GetLanguageText("1011", LanguageTexts));
    // Pulses between 0 and 255 about every 1.6 seconds, as 2 pi / 0.004 is some 1571 ms.
    SetOpacity(HUD_PAGE_HUD, "txtScan", int((std::sin(float(t) * 0.004f) + 1) * 0.5f * 255));
    // True on the first call after a loss, so the lock's parts vanish at once while the tunnel
    // still moves.
    if (LockLostProgress == 0) {
      for (const char* name : LOCK_ELEMENTS) SetVisible(HUD_PAGE_HUD, name, false);
      for (const char* name : MARKERS) SetVisible(HUD_PAGE_HUD, name, false);
    }
    if (LockLostProgress < 1) {
      LockLostProgress = std::clamp(LockLostProgress + 0.05f, 0.0f, 1.0f);
      if (LockLostProgress > 0.9999f) LockLostProgress = 1;  // twenty steps of 0.05 end exactly
      const float p = LockLostProgress;
      for (int i = 0; i < 3; ++i) {
        cMenuObject* frame = Find(HUD_PAGE_HUD, TUNNEL[i]);
        if (!frame) continue;
        if (p >= 1) {
          frame->SetVisible(false);
          continue;
        }
        // Each frame moves from where ShowLockFrames left it toward the middle while its size goes
        // to 800 by 600; at p = 0.5 it is halfway in both.
        const cVector out = frame->GetOutPosition() * (1 - p);
        frame->SetPosition(out.x, out.y, out.z);
        frame->SetHeight((1 - p) * TunnelHeight[i] + p * 600);
        frame->SetWidth((1 - p) * TunnelWidth[i] + p * 800);
      }
    }
    PreviousTargetCount = count;
    return;
  }

  if (PreviousTargetCount == 0 && (HudCastType == 3 || HudCastType == 1)) Post(EV_SFX_TARGET_LOCK);
  SetCaption(HUD_PAGE_HUD, "txtScan", GetLanguageText("1010", LanguageTexts));
  SetOpacity(HUD_PAGE_HUD, "txtScan", 255);
  int nearest = 0;
  // Distances of 1000 or more, and NaN, do not win the comparison; if none does, entry 0 is used
  // with d at 1000.
  float d = 1000;
  for (int i = 0; i < count; ++i)
    if (HudTargets[i].distance < d) {
      d = HudTargets[i].distance;
      nearest = i;
    }
  const sHudTarget& target = HudTargets[nearest];
  float tx = 0, ty = 0;
  HudPlanePoint(target.screen.x, target.screen.y, &tx, &ty);
  const float framed = std::clamp(d, 5.0f, 20.0f);
  // The frame shrinks with distance: 10 gives 100 by 75, and the limits of 5 and 20 give widths of
  // 200 and 50.
  const float w = 100 / framed * 10, h = 0.75f * w;
  const float health = std::isfinite(target.health) ? target.health : 0.0f;
  char text[64];
  std::snprintf(text, sizeof text, "D: %.2f m", std::isfinite(d) ? d : 0.0f);
  SetCaption(HUD_PAGE_HUD, "FK_Target_Dist", text);
  if (HudCastType == 1 || HudCastType == 3 || HudVisionFlag) {
    ShowLockFrames(tx, ty, w, h, health);
  } else {
    for (const char* name : LOCK_ELEMENTS) SetVisible(HUD_PAGE_HUD, name, false);
    for (const char* name : TUNNEL) SetVisible(HUD_PAGE_HUD, name, false);
  }
  // The markers show for every cast type. Widths and heights are set unscaled, but an offset added
  // to a position has to be multiplied by sx or sy.
  const float corner[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
  for (int i = 0; i < 4; ++i)
    if (cMenuObject* marker = Find(HUD_PAGE_HUD, MARKERS[i])) {
      marker->SetVisible(true);
      marker->SetPosition(tx + corner[i][0] * 0.5f * w * sx, ty + corner[i][1] * 0.5f * h * sy, 0);
    }
  LockLostProgress = 0;
  PreviousTargetCount = count;
}

void cHud::ShowLockFrames(float tx, float ty, float w, float h, float health) {
  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  for (const char* name : {"TargetLock", "TargetLock_S0"})
    if (cMenuObject* frame = Find(HUD_PAGE_HUD, name)) {
      frame->SetVisible(true);
      frame->SetHeight(h);
      frame->SetWidth(w);
      frame->SetPosition(tx, ty, 0);
    }
  if (cMenuObject* frame = Find(HUD_PAGE_HUD, "TargetLock")) frame->SetOutPosition(tx, ty, 0);
  if (cMenuObject* distance = Find(HUD_PAGE_HUD, "FK_Target_Dist")) {
    distance->SetVisible(true);
    distance->SetPosition(tx + (0.5f * w + 2) * sx, ty - 0.25f * h * sy, 0);
  }
  cMenuObject* bar = Find(HUD_PAGE_HUD, "FK_TargetHP");
  cMenuObject* barFrame = Find(HUD_PAGE_HUD, "FK_TargetHP_Keret");
  // Cast type 3 gets the frames and the distance but no health bar, unless HudVisionFlag is set.
  const bool healthShown = HudCastType == 1 || HudVisionFlag;
  if (bar) bar->SetVisible(healthShown);
  if (barFrame) barFrame->SetVisible(healthShown);
  if (healthShown && bar) {
    const float x = tx - 0.5f * w * sx - 12 * sx;
    const float y = ty - bar->GetHeight() * sy * 0.5f;
    bar->SetPosition(x, y, 0);
    // The floor of 0.01 keeps a sliver of the bar at zero health.
    bar->SetWidthFactor(std::clamp(health, 0.01f, 1.0f), 0);
    if (barFrame) barFrame->SetPosition(x, y + barFrame->GetHeight() * sy * 0.5f, 0);
  }
  const float a = (800 - w) * 0.25f, b = (600 - h) * 0.25f;
  // A target at tx = 40 puts the three frames at 10, 20 and 30.
  const float qx = tx * 0.25f, qy = ty * 0.25f;
  // The tunnel, outermost first: each frame a quarter of the way further from the target to the screen's middle.
  for (int i = 0; i < 3; ++i) {
    const float k = float(3 - i);
    cMenuObject* frame = Find(HUD_PAGE_HUD, TUNNEL[i]);
    // UpdateTargetLock starts the outward flight from these sizes, so they are refreshed on each
    // call.
    TunnelHeight[i] = k * b + w;
    TunnelWidth[i] = k * a + h;
    if (!frame) continue;
    frame->SetVisible(true);
    frame->SetHeight(TunnelHeight[i]);
    frame->SetWidth(TunnelWidth[i]);
    frame->SetPosition(qx * float(i + 1), qy * float(i + 1), 0);
    frame->SetOutPosition(qx * float(i + 1), qy * float(i + 1), 0);
  }
}

void cHud::UpdateWeaponLock() {
  const sSoldierRecord* soldier = *cBase::GetLocalSoldier();
  cObjectControl* control = soldier ? soldier->control : nullptr;
  // Cleared on every call, so the lock lasts only as long as GetTarget goes on confirming it.
  WeaponLock = 0;
  if (control) {
    // The SMAW searches for targets only through its sight.
    control->FindTargets(!(platform::EqualNoCase(CurrentWeaponName, "SMAW") && ZoomMode != 3));
    unsigned long id = 0;
    // Results of 0 and 1 both count as no lock.
    if (control->GetTarget(id, ObjectiveMarker) > 1) {
      WeaponLock = 1;
      if (cMenuObject* marker = Find(HUD_PAGE_HUD, "TargetLock_Weapon")) {
        float x = 0, y = 0;
        HudPlanePoint(ObjectiveMarkerScreen.x, ObjectiveMarkerScreen.y, &x, &y);
        marker->SetPosition(x, y, 0);
      }
    }
  }
  // Comparing with the state of the last call gives one sound per change, including the unlock
  // when the soldier or his control is gone.
  if (WeaponLock != WeaponLockShown) Post(WeaponLock ? EV_SFX_TARGET_LOCK : EV_SFX_TARGET_UNLOCK);
  WeaponLockShown = WeaponLock;
  SetVisible(HUD_PAGE_HUD, "TargetLock_Weapon", WeaponLock == 1);
}
