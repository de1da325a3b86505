// A stationary gun base: to the rest of the game a car (its control, seats, weapons and data block are the car's),
// but without wheels and never moving; its step only runs its control. Cars and soldiers meet it as an immovable
// solid, its gunner excepted; the level and projectiles pass it by.
#pragma once
#include "physics/PhCar.h"

// Cars and soldiers (the FK machine among them) stop at a gun base.
constexpr u32 GUNBASE_COLLIDE_MASK = PH_TYPE_CAR | PH_TYPE_HUMAN;

class cPhGunBase : public cPhCar {
 public:
  // The request's flags and number; the id carries PH_TYPE_GUNBASE.
  explicit cPhGunBase(u32 flags);
  // A body without a control, for the content tools that write the block.
  cPhGunBase() {
    id = PH_TYPE_GUNBASE;
    Anchor();
  }

  // The gun base's block: the car block's layout, its vector kept as the body's and never applied as a weight
  // point; the wheel count read makes that many wheels. A damaged block is fatal. The box of the points read is
  // the solid that cars and soldiers meet.
  bool Serialize(cFileInfo* stream) override;
  // Count wheels bound to the gun base; false when they cannot be made.
  bool CreateWheels(int count);

  void UpdateMass() override {}
  // Refills the control's meter by one and gives its weapons a new magazine from the spare bullets.
  void ResetMotion() override;
  void Place(const cVector* position_, const cVector* direction) override;
  void SetPosition(const cVector* p) override { position = *p; }
  void Move(const cVector* d) override { position += *d; }
  void SetWeightPoint(const cVector* w) override {}
  // Only the world points and the box follow the position.
  void Integrate(float dt) override;
  void ApplyForces(float dt) override;
  // A car or a soldier meets the gun base by its own test, which knows its own shape (a turret, an ellipsoid).
  int CollideWithObject(cPhObject* other) override;
  int CollideWithLevel(cPPoly** out, int maximum) override { return 0; }
  int ResolveCollisions(cPPoly** polygons, int count) override { return 0; }
  void UpdateGraphics() override { cPhObject::UpdateGraphics(); }
  float GetSpeedLength() override { return 0; }
  void Explode() override {}
  u32 Revive() override { return id; }

 private:
  // No mass and no give: a push moves and turns it by nothing, and it takes no damage from one.
  void Anchor();
};
