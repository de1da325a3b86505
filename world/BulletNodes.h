// The tracer nodes of flying projectiles: one static pool with a free and an active list, and the nodes never
// handed out since the pool was built, which go out after the free list's in address order. The physics world takes
// a node through OnBulletFired when a weapon fires, writes the projectile's world matrix into it on every update,
// and gives it back through OnBulletHit; the frame draws the active nodes.
#pragma once
#include "kernel/Matrix.h"
#include "kernel/Types.h"

class cObject;
class cWeapon;

constexpr int BULLET_NODES = 16000;
// The translation and last position of a node the projectile has not placed yet.
constexpr float BULLET_UNPLACED = 1000000.0f;

struct sBulletNode {
  float lastPosition[3];
  cMatrix matrix;
  int weaponType;
  int weaponCode;
  cObject* model;  // the weapon's projectile model, or null: drawn as a tracer sprite
  sBulletNode* next;
  sBulletNode* previous;
  u8 active;  // in the active list; a node handed back twice is ignored the second time
};

// Clears the nodes handed out before and makes every node unused: no node is active or in the free list.
void BuildBulletPool();
sBulletNode* BulletPool();
sBulletNode* ActiveBullets();
// The nodes handed back, the latest first (taken before the unused ones).
sBulletNode* FreeBullets();

// The physics world's bullet callbacks; the identifier is the node's index in the pool.
cMatrix* OnBulletFired(cWeapon& weapon, unsigned long& identifier);
void OnBulletHit(cMatrix* matrix, unsigned long identifier);
