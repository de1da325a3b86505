// A car carrying a turret body of its own: the turret sits at the car's locator 9, turns with the primary aim's
// left-right angle, adds its points and faces to the car's and collides with bodies and the level.
#pragma once
#include "physics/PhCar.h"

class cPhTurretCar : public cPhCar {
 public:
  // A car of the request's number whose control fires both weapons together.
  explicit cPhTurretCar(u32 number);
  ~cPhTurretCar() override;

  // Reads the turret (a plain body block, within size bytes) in place of any earlier one; false, with the car left
  // without a turret, when the block is refused.
  bool LoadTurret(const void* block, int size);
  cPhCar* Turret() const { return turret; }
  // The vehicle's fixed heading of its mounted weapon (radians), added to the aim's left-right angle; a value that
  // is not finite leaves the heading as it was.
  void SetWeaponHeading(float radians);
  float WeaponHeading() const { return weaponHeading; }

  int GetPointCount() override { return pointCount + (turret ? turret->GetPointCount() : 0); }
  int GetFaceCount() override { return faceCount + (turret ? turret->GetFaceCount() : 0); }
  cPPoly* GetFace(int i) override { return i < faceCount || !turret ? cPhCar::GetFace(i) : turret->GetFace(i - faceCount); }
  cVector* GetPoint(int i) override {
    return i < pointCount || !turret ? cPhCar::GetPoint(i) : turret->GetPoint(i - pointCount);
  }
  // The car's step, then the turret's pose.
  void Integrate(float dt) override;
  void UpdateFaces() override;
  // The pair test with the turret's box and points included on both sides.
  int CollideWithObject(cPhObject* other) override;
  // The car's contacts, then the turret's own level contacts.
  int ResolveCollisions(cPPoly** polygons, int count) override;
  void UpdateBox() override;
  // The extents stay the car's own; the centre and the radius cover the turret too.
  void UpdateRadius() override;

 private:
  void PoseTurret();
  // Adds the contacts of points against the box of this car and of its turret.
  int PointsInBoxes(const cVector* points, int count, float normalSign, cCollision** batch, int n, int maximum,
                    const cVector* carNormal);
  cPhCar* turret = nullptr;
  float weaponHeading = 0;  // radians, within -pi..pi
  u32 lastContactId = 0;  // the body of the last contact logged
};
