// A bullet: a straight path each step, its first contact (the nearest, level or body) ends it, as do 2 s of flight.
#pragma once
#include "physics/PhProjectile.h"

constexpr float BULLET_LIFETIME = 2.0f;

class cPhBullet : public cPhProjectile {
 public:
  cPhBullet() = default;
  void Integrate(float dt) override;
  void ApplyForces(float dt) override;
  int CollideWithObject(cPhObject* other) override;
  int ResolveCollisions(cPPoly** polygons, int count) override;
  void Draw(int) override {}

 private:
  // The step's path meets the other body: where and with which normal (the path's end moves to the hit).
  bool PathHits(cPhObject& other, cVector& normal);
};
