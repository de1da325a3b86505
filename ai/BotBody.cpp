#include "ai/BotBody.h"
#include "ai/BotGeometry.h"

#include <algorithm>
#include <cmath>

#include "physics/FKControl.h"
#include "physics/HumanControl.h"

namespace {
constexpr float PITCH_REACH = 1.2566371f;  // the control holds a soldier's pitch to 72 degrees

// Heights above the body's place, by stance: the eye, and the chest to aim at.
constexpr float EYE_HEIGHT[4] = {1.6f, 1.6f, 1.0f, 0.35f};
constexpr float CHEST_HEIGHT[4] = {1.2f, 1.2f, 0.8f, 0.25f};
constexpr float SEATED_EYE = 0.8f, SEATED_CHEST = 0.5f;

int FootStance(const cHumanControl& c) { return std::clamp(c.GetMoveMode(), 0, 3); }

// The view's side and forward axes: on foot from the yaw (current as soon as Turn returns), seated from the view
// that the control rebuilds each physics step from the seat and the gun.
void ViewAxes(const cHumanControl& c, cVector& side, cVector& up, cVector& forward) {
  if (!c.GetVehicleControl()) {
    const float y = c.GetYaw();
    forward.Set(-std::sin(y), 0, std::cos(y));
    up.Set(0, 1, 0);
    side = up % forward;
    return;
  }
  cMatrix m;
  c.GetMatrix(m);
  side = m.Row(0);
  up = m.Row(1);
  forward = m.Row(2);
}
}  // namespace

cHumanControl* BotControl(const sSoldierRecord* s) {
  if (!s || s->state != RECORD_BUILT || !s->control) return nullptr;
  return s->control->AsHuman();
}

bool BotPosition(const sSoldierRecord* s, cVector& at) {
  const cHumanControl* c = BotControl(s);
  if (!c) return false;
  at = c->GetPosition();
  return true;
}

cVector BotEye(const sSoldierRecord& s, const cVector& at) {
  const cHumanControl* c = BotControl(&s);
  const float h = !c ? EYE_HEIGHT[0] : c->GetVehicleControl() ? SEATED_EYE : EYE_HEIGHT[FootStance(*c)];
  return at + cVector(0, h, 0);
}

cVector BotFacing(const sSoldierRecord& s) {
  const cHumanControl* c = BotControl(&s);
  if (!c) return cVector(0, 0, 1);
  cVector side, up, forward;
  ViewAxes(*c, side, up, forward);
  forward.y = 0;
  const float len = forward.Len();
  return len > 1e-4f ? forward * (1.0f / len) : cVector(0, 0, 1);
}

float HeadingOf(const cVector& d) { return (d.x == 0 && d.z == 0) ? 0.0f : -std::atan2(d.x, d.z); }

float TurnNeeded(const sSoldierRecord& s, const cVector& d) {
  const cHumanControl* c = BotControl(&s);
  if (!c) return 0;
  cVector side, up, forward;
  ViewAxes(*c, side, up, forward);
  const float x = d.Dotproduct(side), z = d.Dotproduct(forward);
  return (x == 0 && z == 0) ? 0.0f : WrapAngle(-std::atan2(x, z));
}

float PitchNeeded(const sSoldierRecord& s, const cVector& d) {
  const cHumanControl* c = BotControl(&s);
  if (!c) return 0;
  cVector side, up, forward;
  ViewAxes(*c, side, up, forward);
  const float x = d.Dotproduct(side), y = d.Dotproduct(up), z = d.Dotproduct(forward);
  const float elevation = (x == 0 && y == 0 && z == 0) ? 0.0f : std::atan2(y, std::sqrt(x * x + z * z));
  if (c->GetVehicleControl()) return std::isfinite(elevation) ? elevation : 0.0f;  // the view already holds the gun's pitch
  const float want = std::clamp(elevation, -PITCH_REACH, PITCH_REACH);
  const float need = want - c->GetPitch();
  return std::isfinite(need) ? need : 0.0f;
}

float TurnToward(sSoldierRecord& s, const cVector& d, float maxTurn) {
  cHumanControl* c = BotControl(&s);
  if (!c) return 0;
  const float yaw = TurnNeeded(s, d);
  cCarControl* car = c->GetVehicleControl();
  if (car && c->GetSeat() != CAR_GUNNER) return yaw;
  const float limit = std::isfinite(maxTurn) ? std::max(maxTurn, 0.0f) : 0.0f;
  const float yawStep = std::clamp(yaw, -limit, limit);
  const float pitchStep = std::clamp(PitchNeeded(s, d), -limit, limit);
  // Turn subtracts its pitch argument; the FK machine's adds it to its tilt.
  const float pitchArg = dynamic_cast<cFKControl*>(c) ? pitchStep : -pitchStep;
  if (yawStep != 0 || pitchStep != 0) c->Turn(yawStep, pitchArg);
  return car ? yaw : yaw - yawStep;
}

bool BodyAimPoint(const sSoldierRecord* target, cVector& at) {
  const cHumanControl* c = BotControl(target);
  if (!c || !BotPosition(target, at)) return false;
  at.y += c->GetVehicleControl() ? SEATED_CHEST : CHEST_HEIGHT[FootStance(*c)];
  return true;
}
