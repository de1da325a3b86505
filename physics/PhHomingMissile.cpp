#include "physics/PhHomingMissile.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float SOLDIER_REACH = 0.8f;  // of the inner radius


}  // namespace

cPhHomingMissile::~cPhHomingMissile() { SetTarget(nullptr); }

void cPhHomingMissile::SetUpHoming() {
  SetTarget(nullptr);
  turnRate = HOMING_TURN_RATE;
}

void cPhHomingMissile::SetTarget(cPhObject* body) {
  if (body == target) return;
  if (target) target->RemoveWatcher(&target);
  target = nullptr;
  if (body && !body->AddWatcher(&target)) target = nullptr;
}

void cPhHomingMissile::Integrate(float dt) {
  cPhMissile::Integrate(dt);
  if (exploded || !target) return;
  cVector w = target->position + target->boxCentreOffset - position;
  if (!(w.SqrLen() > 0.0f)) return;  // on the target: nothing to turn to
  w.Norm();
  const float a = std::acos(std::clamp(w.Dotproduct(launchDirection), -1.0f, 1.0f));
  const float step = turnRate * dt;
  if (a <= step) {
    launchDirection = w;
    return;
  }
  cVector k = launchDirection % w;
  // A target straight behind gives no axis: any one perpendicular to the flight turns towards it.
  if (k.SqrLen() < 1e-12f) k = PerpendicularTo(launchDirection);
  k.Norm();
  const float c = std::cos(step), s = std::sin(step);
  launchDirection = launchDirection * c + (k % launchDirection) * s + k * (k.Dotproduct(launchDirection) * (1 - c));
  launchDirection.Norm();
}

int cPhHomingMissile::CollideWithObject(cPhObject* other) {
  if (other != target || exploded || !IsSoldierBody(other->id) || !engine || alive == 0) {
    return cPhMissile::CollideWithObject(other);
  }
  // The closest point of the step's path to the soldier's position.
  const cVector path = position - previousPosition;
  const float dd = path.SqrLen();
  float t = dd > 0.0f ? (other->position - previousPosition).Dotproduct(path) / dd : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  const cVector closest = previousPosition + path * t;
  const float reach = SOLDIER_REACH * innerRadius;
  if ((other->position - closest).SqrLen() >= reach * reach) return 0;
  position = closest;
  hitId = other->id;
  hitGameId = other->gameId;
  Explode();
  return 0;
}
