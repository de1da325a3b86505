// The crosshair and the sights, the timers, the scores and the per-frame readouts of the play HUD.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/Base.h"
#include "game/GameGlobals.h"
#include "game/GameRecords.h"
#include "gui/Layer.h"
#include "gui/MenuFlags.h"
#include "gui/MenuPage.h"
#include "gui/MenuUtils.h"
#include "menus/Hud.h"
#include "menus/HudGlobals.h"

namespace {
// UpdateCrosshair hides this whole list before it shows its choice, so an element added to a
// crosshair below must be listed here too, or it would stay on the screen after a change of
// crosshair.
constexpr const char* CROSSHAIR_ELEMENTS[] = {"Celkereszt1",  "Celkereszt2", "Celkereszt3", "Celkereszt4",
                                              "Celkereszt5",  "Szoras_felso", "Szoras_jobb", "Szoras_also",
                                              "Szoras_bal",   "HVonal_3",     "HVonal_4"};
constexpr const char* STANDARD_CROSS[] = {"Celkereszt1", "Szoras_felso", "Szoras_jobb", "Szoras_also", "Szoras_bal"};
// Indexed by ZoomMode - 1, so the order matters: mode 1 shows the first group and mode 3 the last.
constexpr const char* SIGHT_GROUPS[] = {"ZoomM82", "ZoomG3", "ZoomSMAW"};

// A view of one of the name arrays with its length, as the crosshairs have one, three or five
// parts. It owns nothing.
struct sCrosshair {
  const char* const* names;
  int count;
};
constexpr sCrosshair NONE = {nullptr, 0};
constexpr sCrosshair STANDARD = {STANDARD_CROSS, 5};
constexpr const char* TYPE_2[] = {"Celkereszt2"};
constexpr const char* TYPE_3[] = {"Celkereszt3"};
constexpr const char* TYPE_4[] = {"Celkereszt4"};
constexpr const char* TYPE_5[] = {"Celkereszt5"};
constexpr const char* FLYER[] = {"Celkereszt3", "HVonal_3", "HVonal_4"};
// By "Graphics.CrossHairType" 0-3 (above: none) and by the HUD's cast type 0-5.
constexpr sCrosshair FORCED[] = {STANDARD, {TYPE_2, 1}, {TYPE_3, 1}, {TYPE_4, 1}};
constexpr sCrosshair BY_CAST[] = {STANDARD, {TYPE_4, 1}, {TYPE_4, 1}, {FLYER, 3}, {TYPE_5, 1}, STANDARD};

// Texture rectangles (left, top, right, bottom) of the stance picture and of the in-base picture.
struct sRect {
  float l, t, r, b;
};
constexpr sRect STANCE_CROUCH = {135, 51, 186, 100};
constexpr sRect STANCE_PRONE = {131, 88, 182, 137};
constexpr sRect STANCE_UPRIGHT = {135, 1, 186, 50};
constexpr sRect IN_BASE_SOLDIER = {345, 169, 383, 207};
constexpr sRect IN_BASE_OTHER = {305, 217, 343, 255};

void SetRect(cMenuObject* e, const sRect& r) {
  if (e) e->SetTextureLimits(r.l, r.t, 0, r.r, r.b, 0);
}

// Minutes are not carried into hours: 3725 seconds gives "62:05".
void FormatClock(char (&text)[32], int seconds) {
  std::snprintf(text, sizeof text, "%.2i:%.2i", seconds / 60, seconds % 60);
}
}  // namespace

// Hides every crosshair part, then sets only the chosen parts to the wanted state, so a zero
// argument leaves none visible. The forced type takes precedence over the cast type.
void cHud::UpdateCrosshair(int on) {
  for (const char* name : CROSSHAIR_ELEMENTS) SetVisible(HUD_PAGE_HUD, name, false);
  sCrosshair chosen = NONE;
  if (InfoKey(ForceCrossHairVar) == 1) {
    const int type = InfoKey(CrossHairTypeVar);
    // A forced type outside 0-3 keeps NONE and does not fall back to the cast's crosshair. Type 2,
    // for example, picks Celkereszt3 for every cast.
    if (type >= 0 && type <= 3) chosen = FORCED[type];
  } else if (HudCastType >= 0 && HudCastType <= 5) {
    chosen = BY_CAST[HudCastType];
  }
  for (int i = 0; i < chosen.count; ++i) SetVisible(HUD_PAGE_HUD, chosen.names[i], on != 0);
}

// An empty magazine stays at 0 and does not reach -1. The caption changes at the next
// UpdateReadouts.
void cHud::UseRound() {
  if (HudAmmo != 0) --HudAmmo;
}

// Rounds left in the old magazine are lost: with 7 rounds, a magazine size of 30 and 2 clips, the
// result is 30 rounds and 1 clip. Without a clip nothing changes.
void cHud::ReloadClip() {
  if (HudClips == 0) return;
  HudAmmo = HudMagazineSize;
  --HudClips;
}

void cHud::UpdateZoomScope() {
  ZoomScopeShown = ZoomMode;
  // All groups go off first, so a direct change from mode 1 to mode 3 does not leave two sights
  // over each other.
  for (const char* group : SIGHT_GROUPS) SetGroupVisible(HUD_PAGE_HUD, group, false);
  const bool sight = ZoomMode >= 1 && ZoomMode <= 3;
  if (sight) SetGroupVisible(HUD_PAGE_HUD, SIGHT_GROUPS[ZoomMode - 1], true);
  SetGroupVisible(HUD_PAGE_HUD, "ScopeSides", sight);
  // This hides the crosshair in every zoom mode, 0 included. Bringing it back takes a call of
  // UpdateCrosshair with a nonzero argument.
  UpdateCrosshair(0);
}

// Both captions get the text whatever the mode, and ModeShown decides which one is switched:
// TimeLeft in mode 1, TimeLeft2 in mode 0. In other modes their visibility is left alone.
void cHud::SetTimeLeft(int seconds) {
  char text[32];
  FormatClock(text, seconds);
  SetCaption(HUD_PAGE_MINIMAP, "TimeLeft", text);
  SetCaption(HUD_PAGE_MINIMAP, "TimeLeft2", text);
  // At zero the clock of the current mode is hidden, and the return keeps the lines below from
  // showing it again.
  if (seconds == 0) {
    if (ModeShown == 1) SetVisible(HUD_PAGE_MINIMAP, "TimeLeft", false);
    if (ModeShown == 0) SetVisible(HUD_PAGE_MINIMAP, "TimeLeft2", false);
    return;
  }
  if (ModeShown == 1) SetVisible(HUD_PAGE_MINIMAP, "TimeLeft", true);
  if (ModeShown == 0) SetVisible(HUD_PAGE_MINIMAP, "TimeLeft2", true);
  // The pulse runs from 25 seconds down. It is set on both clocks, so the one not in use is
  // already right when the mode changes.
  SetPulse(HUD_PAGE_MINIMAP, "TimeLeft", seconds < 26);
  SetPulse(HUD_PAGE_MINIMAP, "TimeLeft2", seconds < 26);
}

// The pulse starts at 5 seconds. Unlike SetTimeLeft, this leaves visibility alone, so zero is
// written as "00:00".
void cHud::SetTimeToJoin(int seconds) {
  char text[32];
  FormatClock(text, seconds);
  for (const char* name : {"TimeJoin", "txtTimeToJoin2"}) {
    SetCaption(HUD_PAGE_MINIMAP, name, text);
    SetPulse(HUD_PAGE_MINIMAP, name, seconds < 6);
  }
}

void cHud::SetGreenTeamValue(int score) { ShowTeamValue("Green_Team_Value", score); }
void cHud::SetRedTeamValue(int score) { ShowTeamValue("Red_Team_Value", score); }

// The cap applies to the text alone: a score of 12000 reads 9999. There is no lower limit, and the
// buffer holds any negative int.
void cHud::ShowTeamValue(const char* name, int score) {
  char text[16];
  std::snprintf(text, sizeof text, "%i", std::min(score, 9999));
  SetCaption(HUD_PAGE_HUD, name, text);
}

void cHud::ShowFrags(int limit, int frags) {
  char text[32];
  // A limit of 0 means there is none to show. With a limit of 20, 7 frags read "7/20"; with 0 they
  // read "7".
  if (limit == 0)
    std::snprintf(text, sizeof text, "%i", frags);
  else
    std::snprintf(text, sizeof text, "%i/%i", frags, limit);
  SetCaption(HUD_PAGE_MINIMAP, "txtFrag", text);
}

void cHud::ShowInBase(bool on) {
  cMenuObject* picture = Find(HUD_PAGE_HUD, "InBase");
  if (!picture) return;
  picture->SetVisible(on);
  if (!on) return;
  const sSoldierRecord* soldier = *cBase::GetLocalSoldier();
  // The other picture serves both for class 8 and for a missing soldier record.
  SetRect(picture, soldier && soldier->castClass != 8 ? IN_BASE_SOLDIER : IN_BASE_OTHER);
}

void cHud::UpdateStanceIcon() {
  cMenuObject* picture = Find(HUD_PAGE_HUD, "StandStatus");
  const sSoldierRecord* soldier = *cBase::GetLocalSoldier();
  if (!picture || !soldier) return;
  // The icon is for team 1 and for class 6 of any team. Others get it by opacity 0, not by
  // visibility, so the opacity must be restored below.
  if (soldier->team != 1 && soldier->castClass != 6) {
    picture->SetOpacity(0);
    return;
  }
  picture->SetOpacity(255);
  // Any stance other than 2 or 3 counts as upright.
  SetRect(picture, soldier->stance == 2 ? STANCE_CROUCH : soldier->stance == 3 ? STANCE_PRONE : STANCE_UPRIGHT);
}

void cHud::UpdateMinimapHeading() {
  // The extents of the world the map shows, for the lattice drawn over it; a damaged zoom shows it unzoomed.
  const float zoom = MinimapZoom > 0 && std::isfinite(MinimapZoom) ? MinimapZoom : 1.0f;
  // With a world of 487 by 600, a zoom of 2 gives spans of 243.5 and 300.
  MinimapSpanX = MinimapWorldSizeX / zoom;
  MinimapSpanY = MinimapWorldSizeZ / zoom;
  if (cMenuObject* bar = Find(HUD_PAGE_FOREGROUND, "Bar")) {
    // Top to bottom of the picture, however tall it shows the plane.
    float wy = 1;
    GetMenuPlaneWidening(nullptr, &wy);
    const float run = 10 * wy;
    const cVector at = bar->GetPosition();
    // The bar sinks by a fixed step on each call and starts again at the top once past the bottom.
    // With a widening of 1 it runs from 10 to -10, about 67 calls a pass.
    const float y = at.y - 0.3f;
    bar->SetPosition(at.x, y < -run ? run : y, at.z);
  }
  if (auto* layer = dynamic_cast<cLayer*>(Find(HUD_PAGE_MINIMAP, "#MiniMapLayer#"))) {
    // The factor is 180 / pi, as the layer takes degrees: a heading of (0, 1) gives 90. A zero
    // heading gives 0.
    const float angle = std::atan2(MinimapHeading.y, MinimapHeading.x) * 57.29577951308232f;
    layer->SetAngle(std::isfinite(angle) ? angle : 0);
  }
}

void cHud::UpdateReadouts() {
  // Opposite arms get the same distance with opposite signs, so the cross opens evenly about its
  // middle. A spread that is not finite would put the arms at no usable place, so it counts as 0.
  const float spread = std::isfinite(HudSpread) ? HudSpread : 0;
  if (cMenuObject* e = Find(HUD_PAGE_HUD, "Szoras_felso")) e->SetY(spread);
  if (cMenuObject* e = Find(HUD_PAGE_HUD, "Szoras_jobb")) e->SetX(spread);
  if (cMenuObject* e = Find(HUD_PAGE_HUD, "Szoras_also")) e->SetY(-spread);
  if (cMenuObject* e = Find(HUD_PAGE_HUD, "Szoras_bal")) e->SetX(-spread);

  // A NaN from the view reads as none. A dead soldier shows 0, a living one at least 1.
  HudHealth = std::isnan(HudHealth) ? 0.0f : std::clamp(HudHealth, 0.0f, 1.0f);
  // The cleaned values are written back to the shared variables, so whoever reads them after this
  // call also gets 0 to 1.
  HudCarDamage = std::isnan(HudCarDamage) ? 0.0f : std::clamp(HudCarDamage, 0.0f, 1.0f);
  char text[32];
  // Rounding alone would show a soldier with 0.004 health as 0; the lower limit makes it 1. A
  // health of 0.456 reads 46.
  std::snprintf(text, sizeof text, "%.0f", HudHealth > 0 ? std::max(1.0f, std::round(HudHealth * 100)) : 0.0f);
  SetCaption(HUD_PAGE_HUD, "Health_Prcent", text);
  // The bar shows the same health as the number beside it.
  if (cMenuObject* bar = Find(HUD_PAGE_HUD, "HealthBar")) bar->SetHorizontalFill(HudHealth, 0, 0);
  // Damage has no such lower limit: 0.004 reads 0.
  std::snprintf(text, sizeof text, "%.0f", HudCarDamage * 100);
  SetCaption(HUD_PAGE_HUD, "Car_Damage_Prcent", text);
  std::snprintf(text, sizeof text, "%iX", HudClips);
  SetCaption(HUD_PAGE_HUD, "txtClips", text);
  std::snprintf(text, sizeof text, "%i", HudAmmo);
  SetCaption(HUD_PAGE_HUD, "txtAmmoNum", text);
  std::snprintf(text, sizeof text, "%i", HudSecondaryAmmo);
  SetCaption(HUD_PAGE_HUD, "txt2ndWeponNum", text);
  if (cMenuObject* heat = Find(HUD_PAGE_HUD, "Weapon_Heath"))
    heat->SetHorizontalFill(std::clamp(float(HudWeaponHeat) * 0.01f, 0.0f, 1.0f), 0, 0);

  // The pointer's centre, where its tip is drawn, is the point a click acts on.
  if (cMenuObject* cursor = Find(HUD_PAGE_CURSOR, "Cursor"))
    cursor->SetPosition(MenuMouseX, MenuMouseY, cursor->GetPosition().z);
}
