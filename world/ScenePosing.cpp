// The frame's posing: the vehicles' turret muzzles and the characters' controllers are brought up to the physics
// bodies and the game records before anything is drawn, and the parts hanging on a vehicle's pose are drawn.
#include <algorithm>
#include <cmath>

#include "Graphics_Engine/Primitive.h"
#include "game/GameGlobals.h"
#include "game/GameRecords.h"
#include "kernel/Variables.h"
#include "menus/HumanView.h"
#include "physics/CarControl.h"
#include "physics/HumanControl.h"
#include "physics/PhObject.h"
#include "world/HudFrameData.h"
#include "world/SceneFrame.h"
#include "world/SceneTask.h"

namespace {

constexpr float DEGREES = 57.29577951308232f;
const cVector X_AXIS(1, 0, 0), Y_AXIS(0, 1, 0);
constexpr int SEAT_WITH_HEADING = 6;

cPrimitive* AsPrimitive(cObject* model) {
  return model ? static_cast<cPrimitive*>(model->DynamicCast(&cPrimitive::myRTTI)) : nullptr;
}

// p, turned about x by ud around q, then about y by `turn`, then moved by the mount (x and z taken off).
cVector TurretPoint(cVector p, const cVector& q, float upDown, float turn, const cVector& mount) {
  p -= q;
  p.Forgat(X_AXIS, upDown);
  p += q;
  p.Forgat(Y_AXIS, turn);
  return cVector(p.x - mount.x, p.y + mount.y, p.z - mount.z);
}

cVector TurretDirection(cVector d, float upDown, float turn) {
  d.Forgat(X_AXIS, upDown);
  d.Forgat(Y_AXIS, turn);
  return d;
}

cVector Mirrored(const cVector& v) { return cVector(-v.x, v.y, v.z); }
// Model space and physics space differ in the sign of x (and the muzzles go back with z as well).
cVector ToPhysicsXZ(const cVector& v) { return cVector(-v.x, v.y, -v.z); }

void Locator(cPrimitive* model, int id, cVector* position, cVector* direction) {
  *position = cVector(0, 0, 0);
  *direction = cVector(0, 0, 0);
  if (model) model->GetLocator(id, position, direction);
}

cObjectControl* BodyControl(const sVehicleRecord* record) {
  return record && record->physObject ? record->physObject->GetControl() : nullptr;
}

}  // namespace

sTurretMuzzles TurretMuzzles(const sTurretAim& a) {
  float r = 0.0f;
  if (a.dualFire && a.udMax != 0.0f) r = std::clamp(a.upDown / a.udMax, -1.0f, 0.0f) * a.spread;
  const float turn = a.leftRight + a.heading;
  sTurretMuzzles m;
  m.position[0] = TurretPoint(a.p, a.q, a.upDown, turn, a.mount);
  m.direction[0] = TurretDirection(a.d, a.upDown, r + turn);
  m.position[1] = TurretPoint(Mirrored(a.p), a.q, a.upDown, turn, a.mount);
  m.direction[1] = TurretDirection(Mirrored(a.d), a.upDown, turn - r);
  return m;
}

cMatrix SteeringWheelMatrix(float steering, const cVector& locator, const cVector& direction, const cMatrix& vehicle) {
  cMatrix m;
  m.Zrotate(steering * 90.0f);
  const float up = std::clamp(direction.Dotproduct(Y_AXIS), -1.0f, 1.0f);
  m.RotateByAxis(X_AXIS, 1.5707963267948966f - std::acos(up));
  m.Translate(locator);
  m.Concat(vehicle);
  return m;
}

cMatrix TurnedBody(const cMatrix& body, float degrees) {
  cMatrix m;
  m.Yrotate(degrees);
  m.Concat(body);
  return m;
}

void cSceneTask::PoseVehicles() {
  if (!vehicles) return;
  for (int i = 0; i < SCENE_VEHICLES; ++i) {
    sSceneVehicle& v = vehicles[i];
    cObjectControl* control = BodyControl(v.record);
    if (!v.body || !control) continue;
    v.body->Update();
    if (v.record->alive)
      for (int w = 0; v.wheels && w < v.wheelCount; ++w)
        if (v.wheels[w].model) v.wheels[w].model->Update();
    if (!v.record->alive && !control->GetActive()) continue;
    if (!v.weapon || !v.weapon->model) continue;
    v.weapon->model->Update();
    cPrimitive* gun = AsPrimitive(v.weapon->model);
    sTurretAim aim{};
    control->GetAimPrimary(aim.upDown, aim.leftRight);
    aim.heading = v.record->weaponHeading;
    aim.udMax = control->GetUDMAX();
    aim.dualFire = control->GetDualFire();
    aim.spread = v.record->weapon ? v.record->weapon->convergence : 0.0f;
    cVector unused;
    Locator(gun, 0, &aim.p, &aim.d);
    Locator(gun, 1, &aim.q, &unused);
    aim.q.z = -aim.q.z;
    control->GetLocator(9, aim.mount, unused);
    const sTurretMuzzles muzzles = TurretMuzzles(aim);
    for (int k = 0; k < 2; ++k) control->SetLocator(k, ToPhysicsXZ(muzzles.position[k]), ToPhysicsXZ(muzzles.direction[k]));
  }
}

void cSceneTask::PoseScenePlayers() {
  viewedZoom = 0;
  if (!ScenePlayers) return;
  for (int i = 0; i < SCENE_PLAYERS; ++i) {
    sScenePlayer& slot = ScenePlayers[i];
    sNameLabel& tag = HudNameTags[i];
    tag.distance = SCENE_OUT_OF_SIGHT;
    tag.state = 0;
    if (HudTargetCount < HUD_TARGETS) HudTargets[HudTargetCount].flag = 0;
    const bool corpse = slot.control != nullptr;
    cObjectControl* control = corpse ? slot.control : slot.record ? slot.record->control : nullptr;
    cHumanControl* human = control ? control->AsHuman() : nullptr;
    if (!slot.model || !human) continue;
    if (corpse && NoViewer) continue;  // a body's frozen pose only shows
    sSoldierRecord* record = slot.record;

    float turn = -90.0f;
    if (record && record->stance == SEAT_WITH_HEADING && record->vehicle)
      turn = record->vehicle->weaponHeading * DEGREES - 90.0f;
    cMatrix body;
    human->GetMatrix(body);
    const cMatrix m = TurnedBody(body, turn);
    slot.position = m.GetTranslate();

    cSoldierAnimController& c = slot.controller;
    c.SetBodyMatrix(m);
    if (record) c.SetOwnerId(record->objectNumber);
    c.SetAimPitch(human->GetPitchRatio());
    c.SetYaw(human->GetYaw());
    c.SetVelocity(human->GetVelocity());
    c.SetMoving(human->IsMoving());
    c.SetInput(sSoldierInput{human->GetForwardInput(), human->GetSidewaysInput(), u8(human->IsJumping())});
    if (corpse || !record)
      c.Freeze();
    else
      c.Animate(record, true, false, false);
    if (IsDedicatedServer && !corpse) c.HoldPoseForPlay(record);
    slot.model->Update();

    const bool viewed = view && view->GetScenePlayer() == &slot;
    if (viewed && record) {
      sSceneVehicle* seat = record->vehicle ? FindVehicleSlot(record->vehicle->id) : nullptr;
      view->Update(seat);
      if (!seat) viewedZoom = ViewZoom;
    }
    const bool firstPerson = viewed && !corpse;
    if (record) PoseWeaponInHand(i, firstPerson);

    if (!corpse && record) {
      c.SpawnShot(record);
    }
    // The muzzle flash and the name tags are for a viewer.
    if (!corpse && record && !NoViewer) {
      cVector point(0, 0, 0), direction(0, 0, 1);
      cObjectControl* carControl = record->inVehicle ? BodyControl(record->vehicle) : nullptr;
      if (carControl && record->vehicle->physObject->GetMatrix()) {
        cMatrix v = *record->vehicle->physObject->GetMatrix();
        v.Translate(carControl->GetWeightPoint());  // the body matrix places the model, not the centre of mass
        carControl->GetLocator(0, point, direction);
        point.Rotate(v);
        direction.Rotate_w0(v);
      } else if (firstPerson) {
        view->GetMuzzlePoint(point, direction);
      } else {
        c.GetMuzzlePoint(point, direction);
      }
      const float p[3] = {point.x, point.y, point.z}, d[3] = {direction.x, direction.y, direction.z};
      muzzleFire.Move(i, 0, p, d);
    }
    if (!NoViewer) FillHudTags(i);
  }
  cVariables::CreateAVar("Camera.FovMUL", viewedZoom > 0 ? viewedZoom : 1.0f);
}

void cSceneTask::PoseWeaponInHand(int index, bool firstPerson) {
  sScenePlayer& slot = ScenePlayers[index];
  sSoldierRecord* record = slot.record;
  const int current = record->currentWeapon;
  if (current < 0 || current >= SCENE_WEAPONS || !record->weapons[current].weapon) return;
  sWeaponModel* weapon = HeldWeaponModel(slot);
  if (!weapon || !weapon->model) return;
  cSoldierAnimController& source = firstPerson ? view->GetFpsController() : slot.controller;
  cWeaponAnimController& w = weapon->controller;
  const int fire = source.GetFireState();
  w.reloading = source.IsReloadRunning() ? 1 : 0;
  record->weaponBusy = fire != 0;
  w.primaryFire = fire == 1;
  w.secondaryFire = fire == 2;
  // The weapon's own animation (bolt, magazine) only shows: its shot points are fixed in the model.
  if (!NoViewer) {
    w.Animate(record, !firstPerson);
    weapon->model->Update();
  }

  if (!weapon->pointsRead) {
    cPrimitive* model = AsPrimitive(weapon->model);
    for (int id = 0; id < WEAPON_POINTS; ++id) {
      sWeaponPoint& out = weapon->points[id];
      Locator(model, id, &out.position, &out.direction);
      out.position.x = -out.position.x;
      out.direction.x = -out.direction.x;
    }
    weapon->pointsRead = 1;
  }
  const sWeaponPoint* point = weapon->points;
  const sWeaponPoint& muzzle = point[0];
  const sWeaponPoint& eject = point[6];
  if (firstPerson) {
    view->SetMuzzleLocator(muzzle.position.x, muzzle.position.y, muzzle.position.z, muzzle.direction.x,
                           muzzle.direction.y, muzzle.direction.z);
    view->SetCaseEjectLocator(eject.position.x, eject.position.y, eject.position.z, eject.direction.x,
                              eject.direction.y, eject.direction.z);
  } else {
    source.muzzle = muzzle;
    source.caseEject = eject;
  }
  // The shots leave from the soldier's own controller (SpawnShot) in either view: in first person it gets the
  // weapon's shot points too, else its locators would aim nowhere (the HK call's ray among them).
  for (cSoldierAnimController* c : {&source, &slot.controller}) {
    c->primaryStand = point[2];
    c->secondaryStand = point[3];
    c->primaryLie = point[4];
    c->secondaryLie = point[5];
  }
}

void cSceneTask::DrawVehicleParts(sSceneVehicle& v) {
  cObjectControl* control = BodyControl(v.record);
  if (!control) return;
  cMatrix frame = v.matrix;
  frame.Translate(control->GetWeightPoint());  // from the model's origin to the centre of mass
  if (v.steeringWheel) {
    cVector s, t;
    control->GetLocator(6, s, t);
    auto* car = dynamic_cast<cCarControl*>(control);
    cMatrix m = SteeringWheelMatrix(car ? car->steering : 0.0f, s, t, frame);
    v.steeringWheel->Draw(&m);
  }
  for (int w = 0; v.wheels && w < v.wheelCount; ++w) {
    cPrimitive* wheel = AsPrimitive(v.wheels[w].model);
    if (!wheel) continue;
    wheel->SetLODMode(frameDistanceFactor);
    wheel->SetActLODLevel(-1);
    wheel->Draw(&v.wheels[w].matrix);
  }
  cPrimitive* gun = v.weapon ? AsPrimitive(v.weapon->model) : nullptr;
  if (!gun) return;
  gun->SetLODMode(frameDistanceFactor);
  gun->SetActLODLevel(-1);
  float upDown = 0, leftRight = 0;
  control->GetAimPrimary(upDown, leftRight);
  gun->DrawMesh("Foot", &frame);
  cVector mount, unused, pivot;
  control->GetLocator(9, mount, unused);
  cMatrix stand;
  stand.Ident();
  stand.RotateByAxis(Y_AXIS, leftRight + v.record->weaponHeading);
  stand.Translate(mount);
  stand.Concat(frame);
  gun->DrawMesh("Stand", &stand);
  Locator(gun, 1, &pivot, &unused);
  cMatrix barrel;
  barrel.Ident();
  barrel.SetTranslate(-pivot);
  cMatrix tilt;
  tilt.Ident();
  tilt.RotateByAxis(cVector(-1, 0, 0), upDown);
  tilt.SetTranslate(pivot);
  barrel.Concat(tilt);
  barrel.Concat(stand);
  gun->DrawMesh("Gun", &barrel);
}
