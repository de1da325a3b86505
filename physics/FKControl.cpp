/*
 * Fits the soldier's control to a hovering body by passing climb, descend and tilt requests on to
 * that body. Two sets of axes matter here: motion goes by axis, while the shot and the muzzle line
 * go by displayAxis, the tilted axes that are drawn.
 */
#include "physics/FKControl.h"

#include <cmath>

#include "physics/PhFK.h"

namespace {
constexpr float INPUT_FADE = 0.9f, INPUT_END = 0.01f;
constexpr float TILT_PER_TURN = 4.3f;

float FadeInput(float v) {
  v *= INPUT_FADE;
  return (v < INPUT_END && v > -INPUT_END) ? 0.0f : v;
}
}  // namespace

// The cast is unchecked, so the body given to this control has to be a cPhFK.
cPhFK* cFKControl::GetFK() const { return static_cast<cPhFK*>(GetHuman()); }

WeaponStates cFKControl::StartShootPrimary() {
  cPhFK* fk = GetFK();
  if (!fk) return cHumanControl::StartShootPrimary();
  // The drawn axes replace the body's own during the base call alone; without putting the old ones
  // back, the tilt would reach the motion as well.
  const cVector own[3] = {fk->axis[0], fk->axis[1], fk->axis[2]};
  for (int k = 0; k < 3; ++k) fk->axis[k] = fk->displayAxis[k];
  const WeaponStates result = cHumanControl::StartShootPrimary();
  for (int k = 0; k < 3; ++k) fk->axis[k] = own[k];
  return result;
}

void cFKControl::PostEvent(float dt) {
  // This goes past cHumanControl::PostEvent, whose fade by 0.8 would add to the one here. An input
  // of 1 fades by 0.9 a step and snaps to 0 at the 44th.
  cObjectControl::PostEvent(dt);
  if (!body) return;
  for (int k = 0; k < 3; ++k) view[k] = body->axis[k];
  forwardInput = FadeInput(forwardInput);
  sidewaysInput = FadeInput(sidewaysInput);
}

void cFKControl::UpdateMotion(float dt) {
  // Every surface is walkable for a hovering machine.
  maxSlope = -1.0f;
  cHumanControl::UpdateMotion(dt);
}

void cFKControl::Turn(float dYaw, float dPitch) {
  yaw += dYaw;
  cPhFK* fk = GetFK();
  if (!fk) return;
  fk->pitchRate += TILT_PER_TURN * dPitch;
  fk->UpdateOrientation();
}

bool cFKControl::Jump(bool up) {
  cPhFK* fk = GetFK();
  if (up) {
    if (fk) fk->climbRequest = 1.0f;
    return false;
  }
  if (fk) fk->descendRequest = 1.0f;
  return true;
}

float* cFKControl::GetHeightAboveGround() {
  cPhFK* fk = GetFK();
  return fk ? &fk->heightAboveGround : nullptr;
}

bool cFKControl::MuzzleLine(cVector& from, cVector& direction) const {
  const cPhFK* body = GetFK();
  if (!body) return false;
  const cVector* a = body->displayAxis;
  const cVector& p = body->locatorPoint[0];
  // A locator without a usable direction fires along the machine's own Z axis.
  const cVector d = body->locatorDirection[0].SqrLen() > 1e-6f ? body->locatorDirection[0] : cVector(0, 0, 1);
  const cVector along = a[0] * d.x + a[1] * d.y + a[2] * d.z;
  if (!std::isfinite(along.x) || !std::isfinite(along.y) || !std::isfinite(along.z) || along.SqrLen() < 1e-6f)
    return false;
  // Both outputs are already written when the last test fails, so they count only when the result
  // is true.
  from = body->position + a[0] * p.x + a[1] * p.y + a[2] * p.z;
  direction = ~along;
  return std::isfinite(from.x) && std::isfinite(from.y) && std::isfinite(from.z);
}
