// What the frame hands the HUD: the local soldier's view angles, a name tag per character, the list of soldiers
// the local soldier sees and the screen points of all of them.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Graphics_Engine/Render.h"
#include "game/Base.h"
#include "game/GameRecords.h"
#include "game/GameGlobals.h"
#include "menus/Hud.h"
#include "menus/HumanView.h"
#include "physics/HumanControl.h"
#include "world/SceneFrame.h"
#include "world/SceneTask.h"

namespace {

// Turns the viewed soldier's body matrix and the positions of the other soldiers into angles, tags
// and targets for the HUD. UpdateViewAngles empties the target list and sets localBody, so it has
// to run before FillHudTags, which handles one slot at a time and adds to HudTargets through the
// shared HudTargetCount. ProjectHudPoints belongs last, as it turns the stored world points into
// screen points.
constexpr float DEGREES = 57.29577951308232f;
constexpr float EYE_HEIGHT = 2.0f;
constexpr int SEAT_WITH_HEADING = 6;
// Casts whose tags the HUD shows from further away, by the side the HUD plays.
struct sTagScale {
  int castClass, side;
  float factor;
};
constexpr sTagScale TAG_SCALES[] = {{6, 1, 3.2f}, {3, 0, 1.6f}};

float TagScale(int castClass, int side) {
  for (const sTagScale& s : TAG_SCALES)
    if (s.castClass == castClass && s.side == side) return s.factor;
  return 1.0f;
}

cVector Applied(const cVector& v, const cMatrix& m) {
  cVector out = v;
  out.Rotate(m);
  return out;
}

}  // namespace

void LocalViewAngles(const cMatrix& body, float* elevation, float* heading) {
  const cVector t = body.GetTranslate();
  cVector a = Applied(cVector(0, 0, 1), body) - t;
  a.z = -a.z;
  *elevation = std::atan2(std::sqrt(a.x * a.x + a.z * a.z), a.y) * DEGREES;
  cVector b = ~(Applied(cVector(1, 0, 0), body) - t);
  // This sign change and the one in the atan2 below cancel out: a b of (0, 0, 1) before this line
  // gives atan2(1, 0), a heading of 90 degrees.
  b.z = -b.z;
  *heading = std::atan2(-b.z, b.x) * DEGREES;
}

void cSceneTask::UpdateViewAngles() {
  // Reset before the early return below, so that a frame without a viewed soldier keeps no old
  // targets and FillHudTags stops after the tag's text.
  std::memset(static_cast<void*>(HudTargets), 0, sizeof HudTargets);
  HudTargetCount = 0;
  localBodyValid = 0;
  const sScenePlayer* viewed = view ? view->GetScenePlayer() : nullptr;
  const sSoldierRecord* record = viewed ? viewed->record : nullptr;
  auto* human = record ? dynamic_cast<cHumanControl*>(record->control) : nullptr;
  if (!human) return;
  float turn = -90.0f;
  // weaponHeading is in radians and the turn in degrees: a heading of 0.5 gives 28.65 - 90 =
  // -61.35.
  if (record->stance == SEAT_WITH_HEADING && record->vehicle) turn = record->vehicle->weaponHeading * DEGREES - 90.0f;
  cMatrix body;
  human->GetMatrix(body);
  localBody = TurnedBody(body, turn);
  localBodyValid = 1;
  LocalViewAngles(localBody, &LocalViewElevation, &LocalViewHeading);
  if (HudViewMode == 1 || HudViewMode == 2) HudViewMode = view->vehicleCamera ? 1 : 2;
}

void cSceneTask::FillHudTags(int index) {
  sScenePlayer& slot = ScenePlayers[index];
  const sSoldierRecord* record = slot.record;
  const sScenePlayer* viewed = view ? view->GetScenePlayer() : nullptr;
  if (&slot == viewed || slot.control || !record || !record->control) return;
  if (record->control->GetHealth() <= 0.0f) return;  // killed
  sNameLabel& tag = HudNameTags[index];
  // The name comes from the network and may fill its field without an ending zero: read no further than the field;
  // the tag's text is cut and always ended.
  const char* name = record->playerSlot ? record->playerSlot->name : "";
  const int length = record->playerSlot ? int(strnlen(name, sizeof record->playerSlot->name)) : 0;
  std::snprintf(tag.text, sizeof tag.text, "[%.*s]", length, name);
  if (!localBodyValid || !viewed) return;
  cVector size(0, 0, 0);
  record->control->GetSize(size);
  const cVector head = slot.position + cVector(0, size.y, 0);
  const bool canTarget = HudTargetCount < HUD_TARGETS;
  const int playerSlot = record->playerSlot ? record->playerSlot->id : -1;
  // Once the target list is full, a soldier in sight is handled like an unseen one: his tag gets
  // state 0 and no new distance.
  if (!cBase::IsPlayerInSight(playerSlot) || !canTarget) {
    if (canTarget) HudTargets[HudTargetCount].flag = 0;
    tag.state = 0;
    tag.world = head;
    tag.team = record->team;
    return;
  }
  const cVector local = viewed->position;
  const cVector rel = slot.position - local;
  cVector f = Applied(cVector(1, 0, 0), localBody) - localBody.GetTranslate();
  sHudTarget& target = HudTargets[HudTargetCount];
  target.health = record->control->GetHealth();
  // Both angles are 0 when the view axis points straight at the soldier. The first compares
  // directions in the y-z plane, the second in the x-z plane.
  target.angles = cVector((std::atan2(f.y, f.z) - std::atan2(rel.y, rel.z)) * DEGREES,
                          (std::atan2(f.x, f.z) - std::atan2(rel.x, rel.z)) * DEGREES, 0);
  target.world = slot.position + cVector(0, size.y * 0.5f, 0);
  target.distance = (target.world - (local + cVector(0, EYE_HEIGHT, 0))).Len();
  tag.state = 1;
  tag.world = head;
  tag.team = record->team;
  const cHud* hud = view->HudIfBuilt();
  // The factor stretches the distance itself: cast class 6 seen by side 1 at 10 units is handed
  // over as 32. Without a HUD the side is -1, which no row of TAG_SCALES has, so the factor stays
  // 1.
  tag.distance = rel.Len() * TagScale(record->castClass, hud ? hud->GetSide() : -1);
  ++HudTargetCount;
}

void cSceneTask::ProjectHudPoints() {
  if (!render || MenuActive == 1 || MenuActive == 2) return;
  ObjectiveMarkerScreen = render->Project(ObjectiveMarker, nullptr);
  for (int t = 0; t < HudTargetCount && t < HUD_TARGETS; ++t) {
    sHudTarget& target = HudTargets[t];
    target.screen = render->Project(target.world, nullptr);
    for (int k = 0; k < 2; ++k) target.cornerScreen[k] = render->Project(target.cornerWorld[k], nullptr);
  }
  for (sNameLabel& tag : HudNameTags) tag.screen = render->Project(tag.world, nullptr);
}
