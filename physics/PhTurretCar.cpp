#include "physics/PhTurretCar.h"

#include <cmath>

#include "kernel/Log.h"
#include "kernel/MemoryReader.h"
#include "kernel/Variables.h"
#include "physics/CarControl.h"
#include "physics/PhEngine.h"

namespace {
constexpr int TURRET_LOCATOR = 9;
}  // namespace

cPhTurretCar::cPhTurretCar(u32 number) : cPhCar(number) {
  if (cCarControl* control = Control()) control->SetDualFire(true);
}

cPhTurretCar::~cPhTurretCar() {
  delete turret;
  turret = nullptr;
}

bool cPhTurretCar::LoadTurret(const void* block, int size) {
  delete turret;
  turret = nullptr;
  if (!block || size <= 0) return false;
  cMemoryReader reader(block, size);
  auto* body = new cPhCar;
  body->engine = engine;
  body->id = id;
  body->gameId = gameId;
  // A plain body block: its locators are not mirrored and it names no wheels.
  if (!body->cPhObject::Serialize(&reader)) {
    logWrite("***\tcPhTurretCar: turret of car %u refused, the car runs without it", id & 0xFFFF);
    delete body;
  } else {
    turret = body;
    for (int i = 0; i < turret->GetFaceCount(); ++i) turret->GetFace(i)->owner = this;
    turret->UpdateMass();
    turret->UpdateBox();
    turret->UpdateRadius();
  }
  // Both world point arrays hold the car's own points followed by the turret's.
  for (auto& buffer : worldPointBuffers) buffer.assign(size_t(GetPointCount()), cVector(0, 0, 0));
  worldPoints = worldPointBuffers[0].data();
  previousWorldPoints = worldPointBuffers[1].data();
  return turret != nullptr;
}

void cPhTurretCar::SetWeaponHeading(float radians) {
  if (!std::isfinite(radians)) return;
  weaponHeading = std::remainder(radians, 2.0f * float(M_PI));
}

void cPhTurretCar::Integrate(float dt) {
  cPhCar::Integrate(dt);
  PoseTurret();
}

void cPhTurretCar::PoseTurret() {
  if (!turret) return;
  cVector direction;
  if (cCarControl* control = Control()) {
    control->GetLocatorWorld(TURRET_LOCATOR, turret->position, direction);
  } else {
    turret->position = LocalToWorld(locatorPoint[TURRET_LOCATOR]);
  }
  const cVector& y = axis[1];
  cVector x = -axis[0], z = -axis[2];
  float upDown = 0, leftRight = 0;
  if (Control()) Control()->GetAimPrimary(upDown, leftRight);
  // Only the left-right aim turns the turret, about the car's up axis, from the weapon's fixed heading on: the
  // drawn stand turns by the same sum.
  const float theta = -(leftRight + weaponHeading);
  const auto turn = [&](cVector& a) {
    const cVector v = a - y * a.Dotproduct(y);
    a = a + v * (std::cos(theta) - 1.0f) + (y % v) * std::sin(theta);
  };
  turn(x);
  turn(z);
  turret->axis[0] = x;
  turret->axis[1] = y;
  turret->axis[2] = z;
  turret->UpdateWorldPoints();
  const int own = pointCount;
  const int extra = turret->GetPointCount();
  for (int i = 0; i < extra && own + i < int(worldPointBuffers[0].size()); ++i) worldPoints[own + i] = turret->worldPoints[i];
  turret->facesUpToDate = false;
  turret->UpdateBoxFromWorldPoints(turret->pointCount);
}

void cPhTurretCar::UpdateFaces() {
  cPhCar::UpdateFaces();
  if (turret) turret->UpdateFaces();
}

int cPhTurretCar::PointsInBoxes(const cVector* points, int count, float normalSign, cCollision** batch, int n,
                                int maximum, const cVector* carNormal) {
  n = PointsInBox(boxCentre, axis, boxSize * 0.5f, points, count, normalSign, batch, n, maximum, carNormal);
  if (turret) {
    n = PointsInBox(turret->boxCentre, turret->axis, turret->boxSize * 0.5f, points, count, normalSign, batch, n,
                    maximum);
  }
  return n;
}

int cPhTurretCar::CollideWithObject(cPhObject* other) {
  if (!engine) return 0;
  if (other->id & (PH_TYPE_HUMAN | PH_TYPE_PROJECTILE)) return other->CollideWithObject(this);
  if ((collisionFlags & PH_COLLIDE_SPHERE_PRETEST) && (other->collisionFlags & PH_COLLIDE_SPHERE_PRETEST)) {
    const float reach = radius + other->radius;
    if (reach * reach < (boxCentre - other->boxCentre).SqrLen()) return 0;
  }
  cCollision** batch = engine->batch;
  const int room = engine->ring.GetCount() - 1;
  const int otherPoints = other->GetPointCount();
  // Where the two car boxes meet, their contacts take the pair's normal; the turret boxes keep their nearest faces.
  cVector normal;
  const cVector* carNormal = PairNormal(*other, normal) ? &normal : nullptr;
  int n = PointsInBoxes(other->worldPoints, otherPoints, 1.0f, batch, 0, room, carNormal);
  // Another turret car is met by its car box and by its turret box.
  auto* otherTurretCar = otherPoints != other->pointCount ? dynamic_cast<cPhTurretCar*>(other) : nullptr;
  if (otherTurretCar) {
    n = otherTurretCar->PointsInBoxes(worldPoints, GetPointCount(), -1.0f, batch, n, room, carNormal);
  } else {
    n = PointsInBox(other->boxCentre, other->axis, other->boxSize * 0.5f, worldPoints, GetPointCount(), -1.0f, batch,
                    n, room, carNormal);
  }
  // "Debug.LogVehicleContacts" logs each body the car starts touching (a test run's view of vehicle contacts).
  if (n > 0 && other->id != lastContactId) {
    lastContactId = other->id;
    if (cVariables::GetInt("Debug.LogVehicleContacts") > 0) {
      logWrite("---\tTurret car %u touches body %x.", id & 0xFFFF, other->id);
    }
  }
  return AnswerPairContacts(other, batch, n);
}

int cPhTurretCar::ResolveCollisions(cPPoly** polygons, int count) {
  const int result = cPhCar::ResolveCollisions(polygons, count);
  if (!turret) return result;
  // The turret answers the level with the car's settings; its pose is set again at the next step.
  turret->collisionFlags = collisionFlags;
  turret->collideMask = collideMask;
  turret->id = id;
  turret->gameId = gameId;
  const int n = turret->CollideWithLevel(polygons, CAR_SCRATCH_POLYGONS);
  return n > 0 ? turret->ResolveCollisions(polygons, n) : result;
}

void cPhTurretCar::UpdateBox() {
  cPhCar::UpdateBox();
  if (turret) turret->UpdateBox();
}

void cPhTurretCar::UpdateRadius() {
  // The box over every point, the turret's placed at locator 9 as it stands with the aim straight ahead.
  cBox3d box;
  for (const auto& p : localPoints) box.Add(p - weightPoint);
  for (int i = 0; turret && i < turret->pointCount; ++i) {
    const cVector& p = turret->localPoints[size_t(i)];
    box.Add(locatorPoint[TURRET_LOCATOR] + cVector(-p.x, p.y, -p.z));
  }
  if (box.IsEmpty()) box.Add(cVector(0, 0, 0));
  SetBox(box.min, box.max);
  radius = boxSize.Len() * 0.5f;
  const cVector centre = localBoxCentre;
  UpdateBox();
  localBoxCentre = centre;
}
