#include "physics/PhMissile.h"

#include <cmath>

namespace {
constexpr float DROP_TIME = 0.3f, CLIMB_TIME = 0.5f, LEVEL_TIME = 2.0f;
constexpr float DROP = -3.0f, CLIMB = 3.5f;
constexpr float THRUST = 25.0f, THRUST_SPEED = 150.0f;
constexpr float UPRIGHT = 0.99f, KEEP_ROLL = 0.7f;
}  // namespace

void cPhMissile::SetUpMissile() {
  flightTime = 0;
  lateralDamping = MISSILE_LATERAL_DAMPING;
}

void cPhMissile::Integrate(float dt) {
  cPhThrown::Integrate(dt);
  if (exploded) return;
  flightTime += dt;
  if (flightTime < DROP_TIME) {
    gravity.Set(0, DROP, 0);
  } else if (flightTime < CLIMB_TIME) {
    gravity.Set(0, CLIMB, 0);
  } else if (flightTime < LEVEL_TIME) {
    gravity.Set(0, 0, 0);
  }
  if (velocity.Dotproduct(launchDirection) < THRUST_SPEED) velocity += launchDirection * (THRUST * dt);
  const cVector along = launchDirection * velocity.Dotproduct(launchDirection);
  cVector lateral = velocity - along;
  const float sideways = lateral.Len();
  const float kept = std::fmax(sideways - lateralDamping * dt, 0.0f);
  lateral = sideways > 0.0f ? lateral * (kept / sideways) : lateral;
  velocity = along + lateral;
}

void cPhMissile::UpdateGraphics() {
  if (!graphicsTarget) return;
  // A missile at rest has no flight direction: its model keeps its last one.
  const float speed = velocity.Len();
  if (speed > 0.0f) {
    const cVector z = -(velocity * (1.0f / speed));
    cVector y = std::fabs(z.y) > UPRIGHT ? cVector(1, 0, 0) : cVector(0, 1, 0);
    y = y - z * y.Dotproduct(z);
    y.Norm();
    // Keep the roll steady: a Y axis far from the last one is turned a quarter about Z, and never flips.
    if (std::fabs(y.Dotproduct(axis[1])) < KEEP_ROLL) y = z % y;
    if (y.Dotproduct(axis[1]) < 0.0f) y = -y;
    axis[2] = z;
    axis[1] = y;
    axis[0] = y % z;
  }
  cPhObject::UpdateGraphics();
}
