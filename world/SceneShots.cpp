// What the player sees of shots and hits: cartridge cases, muzzle flashes and their light for launched projectiles;
// impact particles by surface, blood or steel, the hit direction, explosions, glows and the EMP blast for hits.
#include <cmath>

#include "Graphics_Engine/Primitive.h"
#include "game/Base.h"
#include "game/GameRecords.h"
#include "kernel/ServerRole.h"
#include "menus/HumanView.h"
#include "physics/Collision.h"
#include "physics/HumanControl.h"
#include "physics/ObjectControl.h"
#include "physics/PhBase.h"
#include "physics/PhObject.h"
#include "world/SceneTask.h"

namespace {

constexpr int CAST_FK = 8, CAST_GORRAN = 9;
constexpr int KIND_MISSILE = 1, KIND_HOMING = 2, KIND_BULLET = 3, KIND_GRENADE = 4, KIND_EMP = 7;
constexpr int HK_GUN_CODE = 1000;
constexpr int IMPACT_STEEL = 2, IMPACT_BLOOD = 10;
constexpr int CASE_LOCATOR = 6;
constexpr u32 VEHICLE_TYPES = PH_TYPE_CAR | PH_TYPE_GUNBASE;

// The impacts of a level or object face by its material: up to two types, the second against the direction.
struct sImpacts {
  int first, second;
};
constexpr sImpacts MATERIAL_IMPACTS[10] = {
    {-1, -1}, {3, -1}, {6, 7}, {4, 5}, {2, -1}, {8, -1}, {9, -1}, {-1, -1}, {0, 1}, {2, -1}};
// Only aluminium sends its second impact back along the shot.
constexpr bool SECOND_REVERSED[10] = {false, false, false, false, false, false, false, false, true, false};

bool PlasmaWeapon(int code) {
  for (int plasma : {0, 1, 11, 12, 15, 16, 18, 19})
    if (code == plasma) return true;
  return false;
}

bool Machine(int castClass) { return castClass == CAST_FK || castClass == CAST_GORRAN; }

void ToFloats(const cVector& v, float out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

cVector SoldierVelocity(cObjectControl* control) {
  auto* human = dynamic_cast<cHumanControl*>(control);
  return human ? human->GetVelocity() : cVector(0, 0, 0);
}

// The vehicle's world matrix moved to its weight point; false when the vehicle has no body to read.
bool VehicleFrame(const sVehicleRecord* vehicle, cMatrix& frame, cObjectControl*& control) {
  if (!vehicle || !vehicle->physObject) return false;
  control = vehicle->physObject->GetControl();
  if (!control) return false;
  if (vehicle->matrix)
    frame = *vehicle->matrix;
  else
    frame.Ident();
  frame.Translate(control->GetWeightPoint());
  return true;
}

void Through(const cMatrix& frame, cVector& position, cVector& direction) {
  position.Rotate(frame);
  direction.Rotate_w0(frame);
}

}  // namespace

// ---- launched projectiles ----

void cSceneTask::OnProjectileLaunched(const cCollision* shot) {
  if (!shot) return;
  if (view) view->KickFromShot(*shot);
  if (!ScenePlayers) return;
  const u32 shooter = shot->id;
  const int code = shot->subtype;
  float pos[3], dir[3], vel[3];
  if (shooter & PH_TYPE_HUMAN) {
    sScenePlayer* slot = nullptr;
    for (int i = 0; i < SCENE_PLAYERS && !slot; ++i) {
      sScenePlayer& s = ScenePlayers[i];
      const sSoldierRecord* r = s.record;
      if (!r || r->id == -1 || !r->control || Machine(r->castClass)) continue;
      if (r->viewState == 0 && !(view && view->GetScenePlayer() == &s)) continue;
      if ((r->objectNumber & 0xff) == int(shooter & 0xff)) slot = &s;
    }
    if (!slot) return;
    const int index = int(slot - ScenePlayers);
    sSoldierRecord* record = slot->record;
    ToFloats(SoldierVelocity(record->control), vel);
    const bool firstPerson = view && view->GetScenePlayer() == slot;
    cVector at(0, 0, 0), towards(0, 0, 1);
    if (!record->inVehicle) {
      if (firstPerson) {
        // The first-person weapon is not drawn: no case, flash or light.
        const s32* shown = view->GetShowFpsView();
        if (!shown || *shown != 1) return;
        view->fpsController.GetCaseEjectPoint(at, towards);
      } else {
        slot->controller.GetCaseEjectPoint(at, towards);
      }
      ToFloats(at, pos);
      ToFloats(towards, dir);
      cases.Spawn(index, code, 0, pos, dir, vel);
      if (firstPerson)
        view->fpsController.GetMuzzlePoint(at, towards);
      else
        slot->controller.GetMuzzlePoint(at, towards);
    } else {
      cMatrix frame;
      cObjectControl* vehicleControl = nullptr;
      if (!VehicleFrame(record->vehicle, frame, vehicleControl)) return;
      sSceneVehicle* vehicleSlot = FindVehicleSlot(record->vehicle->id);
      auto* gun = vehicleSlot && vehicleSlot->weapon ? dynamic_cast<cPrimitive*>(vehicleSlot->weapon->model) : nullptr;
      if (gun) {
        gun->GetLocator(CASE_LOCATOR, &at, &towards);
        Through(frame, at, towards);
        ToFloats(at, pos);
        ToFloats(towards, dir);
        cases.Spawn(index, code, 0, pos, dir, vel);
      }
      vehicleControl->GetLocator(0, at, towards);
      Through(frame, at, towards);
    }
    ToFloats(at, pos);
    ToFloats(towards, dir);
    muzzleFire.Spawn(index, code, 0, pos, dir, firstPerson);
    muzzleFireLight.Spawn(index, code, pos, physics);
    return;
  }
  if (!(shooter & VEHICLE_TYPES)) return;
  int vehicleSlot = -1;
  const int index = VehicleGunner(shooter, vehicleSlot);
  if (index < 0) return;
  cMatrix frame;
  cObjectControl* vehicleControl = nullptr;
  if (!VehicleFrame(vehicles[vehicleSlot].record, frame, vehicleControl)) return;
  cVector at, towards;
  vehicleControl->GetLocator(0, at, towards);
  Through(frame, at, towards);
  ToFloats(at, pos);
  ToFloats(towards, dir);
  const bool firstPerson = view && view->GetScenePlayer() == &ScenePlayers[index];
  muzzleFire.Spawn(index, code, 0, pos, dir, firstPerson);
  muzzleFireLight.Spawn(index, code, pos, physics);
}

// The first scene player carried by a living vehicle whose object number is the shooter's whole number (numbers run
// to 254: a narrower match would hand one vehicle's shots to another).
int cSceneTask::VehicleGunner(u32 shooter, int& vehicleSlot) const {
  if (!vehicles || !ScenePlayers) return -1;
  for (int v = 0; v < SCENE_VEHICLES; ++v) {
    const sVehicleRecord* vehicle = vehicles[v].record;
    if (vehicles[v].id == -1 || !vehicle || !vehicle->alive || !vehicle->physObject) continue;
    if ((vehicle->objectNumber & 0xff) != int(shooter & 0xff)) continue;
    for (int i = 0; i < SCENE_PLAYERS; ++i) {
      const sSoldierRecord* r = ScenePlayers[i].record;
      if (!r || !r->inVehicle || r->vehicle != vehicle) continue;
      vehicleSlot = v;
      return i;
    }
  }
  return -1;
}

// The scene player that stands for the shooter of a hit, the last in slot order; -1 for none.
int cSceneTask::ShooterSlot(u32 shooter) const {
  if (!ScenePlayers) return -1;
  int found = -1;
  if (shooter & PH_TYPE_HUMAN) {
    for (int i = 0; i < SCENE_PLAYERS; ++i) {
      const sSoldierRecord* r = ScenePlayers[i].record;
      if (r && r->id != -1 && (r->objectNumber & 0xff) == int(shooter & 0xff) && !Machine(r->castClass)) found = i;
    }
    return found;
  }
  if (!(shooter & VEHICLE_TYPES) || !vehicles) return -1;
  for (int v = 0; v < SCENE_VEHICLES; ++v) {
    const sVehicleRecord* vehicle = vehicles[v].record;
    if (vehicles[v].id == -1 || !vehicle || (vehicle->objectNumber & 0xff) != int(shooter & 0xff)) continue;
    for (int i = 0; i < SCENE_PLAYERS; ++i) {
      const sSoldierRecord* r = ScenePlayers[i].record;
      if (r && r->inVehicle && r->vehicle == vehicle) found = i;
    }
  }
  return found;
}

// ---- hits ----

void cSceneTask::OnHit(const cCollision* hit) {
  if (!hit) return;
  if (view) view->ShakeFromImpact(*hit);
  const int shooter = ShooterSlot(hit->id);
  const bool face = (hit->otherId & PH_FACE_CATEGORIES) != 0;
  // Nobody sees a mark on a dedicated server: there it only takes its draw of the shared random sequence, which
  // play draws from as well, and looks for no faces to lie on.
  if (face && hit->kind == KIND_BULLET) bulletMarks.AddMark(hit, NoViewer ? nullptr : physics);
  if (hit->kind >= KIND_MISSILE && hit->kind <= KIND_GRENADE) SpawnImpacts(*hit, shooter);

  const cVector up(0, 1, 0), still(0, 0, 0);
  if (hit->kind == KIND_BULLET && hit->subtype == HK_GUN_CODE)
    SpawnBlast(EXPLOSION_HKBULLETHIT, hit->position, up, still);
  switch (hit->kind) {
    case KIND_MISSILE:
    case KIND_HOMING:
      SpawnBlast(EXPLOSION_MISSILE, hit->position, up, still);
      break;
    case KIND_GRENADE:
      SpawnBlast(EXPLOSION_GRENADE, hit->position, up, still);
      break;
    case KIND_EMP: {
      float radius = 0;
      empExplosion.Spawn(hit->position.x, hit->position.y, hit->position.z, &radius);
      float at[3] = {hit->position.x, hit->position.y + radius, hit->position.z};
      const float none[3] = {0, 0, 0};
      glow.Spawn(GLOW_EMP, at, none, physics);
      break;
    }
    case PH_COLL_CAR_EXPLOSION:
      SpawnBlast(EXPLOSION_CAR, hit->position, up, still);
      break;
    case PH_COLL_HK_KILLED:
    case PH_COLL_HK_CRASH: {
      const int kind = hit->kind == PH_COLL_HK_KILLED ? EXPLOSION_HK : EXPLOSION_HKFINAL;
      const cObjectControl* machine = hks && hks[0].record ? hks[0].record->control : nullptr;
      explosion.Spawn(kind, machine ? machine->GetLocation() : hit->position, up,
                      machine ? machine->GetSpeed() : still, false);
      float at[3], none[3] = {0, 0, 0};
      ToFloats(hit->position, at);
      glow.Spawn(kind, at, none, physics);
      break;
    }
    default:
      break;
  }
}

void cSceneTask::SpawnBlast(int kind, const cVector& at, const cVector& normal, const cVector& velocity) {
  explosion.Spawn(kind, at, normal, velocity, false);
  float where[3], none[3] = {0, 0, 0};
  ToFloats(at, where);
  glow.Spawn(kind, where, none, physics);
}

void cSceneTask::SpawnImpacts(const cCollision& hit, int shooter) {
  const int base = PlasmaWeapon(hit.subtype) ? BULLETHIT_PLASMA : 0;
  float pos[3], along[3], back[3];
  ToFloats(hit.position, pos);
  ToFloats(hit.direction, along);
  ToFloats(-hit.direction, back);
  const u32 target = hit.otherId;
  if (target & PH_FACE_CATEGORIES) {
    const u32 material = target & 0xffff;
    if (material >= 10) return;
    const sImpacts& impacts = MATERIAL_IMPACTS[material];
    if (impacts.first >= 0) bulletHit.Spawn(shooter, base + impacts.first, pos, along);
    if (impacts.second >= 0) bulletHit.Spawn(shooter, base + impacts.second, pos, SECOND_REVERSED[material] ? back : along);
    return;
  }
  if (!(target & PH_TYPE_HUMAN)) {
    bulletHit.Spawn(shooter, base + IMPACT_STEEL, pos, along);
    return;
  }
  sSoldierRecord* victim = cBase::FindSoldierByObjectId(int(target & 0xff));
  if (!victim) return;
  sSoldierRecord* attacker = cBase::FindSoldierByObjectId(int(hit.id & 0xff));
  const sScenePlayer* viewed = view ? view->GetScenePlayer() : nullptr;
  if (victim->control && attacker && attacker->control && viewed && viewed->record == victim) {
    cVector forward(0, 0, 1);
    if (auto* human = dynamic_cast<cHumanControl*>(victim->control)) {
      cMatrix m;
      human->GetMatrix(m);
      forward.Rotate_w0(m);
    }
    const cVector d = attacker->control->GetLocation() - victim->control->GetLocation();
    float angle = (std::atan2(forward.z, forward.x) - std::atan2(d.z, d.x)) * 180.0f / 3.14159265358979f - 90.0f;
    if (angle < 0) angle += 360.0f;
    hitDirection = angle;
    hitDirectionTeam = victim->team;
    view->ShowHitDirection(angle, victim->team);
  }
  // Seen through his own eye the viewer's body is not drawn, and its spray would burst right before the eye and hide
  // the middle of the view: the hit flash and the direction marker show his hits.
  if (viewed && viewed->record == victim && view->vehicleCamera == 0) return;
  const int c = victim->castClass;
  if (c == 4 || c == 5 || Machine(c)) {
    bulletHit.Spawn(shooter, base + IMPACT_STEEL, pos, along);
  } else {
    bulletHit.Spawn(shooter, base + IMPACT_BLOOD, pos, along);
    bulletHit.Spawn(shooter, base + IMPACT_BLOOD + 1, pos, back);
  }
}
