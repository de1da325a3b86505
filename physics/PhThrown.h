// A thrown projectile (grenade, ammunition and medical packs, EMP charge): it falls, bounces or sticks, runs its
// fuse (or explodes on impact), and explodes into a blast that grows from the inner to the outer radius in 0.3 s,
// damaging each body it reaches once and pushing cars and soldiers at every step.
#pragma once
#include <vector>

#include "physics/PhProjectile.h"

constexpr float THROWN_SETTLE_TIME = 5.0f;
constexpr float BLAST_TIME = 0.3f;
constexpr float MINE_TRIGGER_FUSE = 1.0f;

// A fuse above 10 makes a mine. It counts down from 15 to the three windows of an armed mine: in (10, 10.5) it
// waits; in (10, 11) a car or soldier within reach and in sight triggers it; in (10, 11] a body touching it sets it
// off. The windows overlap, so a mine still counting down from 11 to 10.5 already triggers.
inline bool IsMineWaiting(float fuse) { return fuse > 10.0f && fuse < 10.5f; }
inline bool IsArmedMine(float fuse) { return fuse > 10.0f && fuse < 11.0f; }
inline bool IsMineTouchArmed(float fuse) { return fuse > 10.0f && fuse <= 11.0f; }

// A thrown projectile meeting a face with the unit normal `normal` (either side): lifted off it by `lift`, its speed
// into the face turned back by half again and then all of it halved. True when it is then slow enough to lie still
// (the rule for faces of the level; a soldier's body keeps it moving).
bool BounceOffFace(cVector& position, cVector& velocity, cVector normal, float lift);

class cPhThrown : public cPhProjectile {
 public:
  ~cPhThrown() override;
  // The set-up after the launch: the weapon's fuse, game radius and gravity.
  void SetUp(const cWeapon& weapon);
  void Integrate(float dt) override;
  void ApplyForces(float dt) override;
  int CollideWithObject(cPhObject* other) override;
  int ResolveCollisions(cPPoly** polygons, int count) override;
  void Draw(int) override {}
  // An armed mine reaches for cars and soldiers within its inner radius.
  void UpdatePairReach();
  // Stuck on a face with the unit normal n: Y along n, X the old X across n, Z pointing down rather than up.
  void Stick(const cVector& n);

  u8 landed = 0;
  u8 triggered = 0;
  float settleTimer = THROWN_SETTLE_TIME;
  cVector lastNormal{0, 0, 0};
  bool bounced = false;
  cVector firstBounce{0, 0, 0};
  // Bodies the blast has damaged (their serials): each at most once, however many it reaches.
  std::vector<u32> damaged;

 private:
  void Blast(cPhObject& other);
};
