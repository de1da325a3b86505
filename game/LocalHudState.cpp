// The HUD's indicators of the local soldier (data pack, in an enemy base, at a health or ammo station) and the
// minimap icons of soldiers, bases and vehicles, brought up to date every frame.
#include <cmath>

#include "game/Base.h"
#include "game/LocalRules.h"
#include "kernel/ServerRole.h"
#include "physics/HumanControl.h"

namespace {

constexpr float RADIANS_TO_DEGREES = 57.29577951308232f;
constexpr int STANCE_GUNNER = 6;
constexpr float IN_BASE_RANGE_SQ = 8.0f * 8.0f;
constexpr float TINY_LENGTH = 1e-10f;
// Beyond this the X axis stands too steep to give a heading; the Z axis turned a quarter takes its place.
constexpr float STEEP_AXIS = 0.95f;

cHumanControl* HumanOf(const sSoldierRecord* s) { return s ? dynamic_cast<cHumanControl*>(s->control) : nullptr; }

float DistanceSq(const cVector& a, const cVector& b) {
  const cVector d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

cVector Normalised(const cVector& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return length < TINY_LENGTH ? cVector(0, 0, 0) : cVector(v.x / length, v.y / length, v.z / length);
}

// The matrix turned about Y first (degrees), then placed by `world`.
cMatrix Turned(float degrees, const cMatrix& world) {
  cMatrix r;
  r.Yrotate(degrees);
  r.Concat(world);
  return r;
}

// The unit heading in the ground plane, as (x, z): from the X axis, or from the Z axis turned by 90 degrees when
// the X axis is nearly vertical.
cVector Heading(const cMatrix& r) {
  cVector v = Normalised(r.Row(0));
  if (std::fabs(v.y) > STEEP_AXIS) {
    cMatrix quarter;
    quarter.Yrotate(90.0f);
    v = r.Row(2);
    v.Rotate_w0(quarter);
  }
  const float length = std::sqrt(v.x * v.x + v.z * v.z);
  return length < TINY_LENGTH ? cVector(0, 0, 0) : cVector(v.x / length, 0, v.z / length);
}

struct sStations {
  bool health = false;
  bool ammo = false;
};

// A health station helps only a wounded soldier of its own team; the first station in reach decides.
sStations StationsAt(const sSoldierRecord* s, const cHumanControl* human, const cVector& p) {
  sStations out;
  for (const sUploadStation* e = cBase::EnergyUploads; e; e = e->next) {
    if (DistanceSq(p, e->position) >= e->radius * e->radius) continue;
    out.health = e->team == s->team && human->GetHealth() < 1.0f;
    break;
  }
  for (const sUploadStation* w = cBase::WeaponUploads; w && !out.ammo; w = w->next)
    out.ammo = w->team == s->team && DistanceSq(p, w->position) < w->radius * w->radius;
  return out;
}

// The indicators of the local soldier; the pack and in-base ones only where there are bases to take.
void LocalIndicators(bool modeWithBases) {
  cGameHud* hud = cBase::Hud;
  const sSoldierRecord* s = cBase::LocalSoldier;
  if (!s || s->state != RECORD_BUILT) return;
  if (modeWithBases) {
    hud->ShowPackIndicator(s->pickupCarried != 0);
    hud->ShowInBase(false);
  }
  sStations stations;
  if (const cHumanControl* human = HumanOf(s)) {
    cMatrix m;
    human->GetMatrix(m);
    const cVector p = m.GetTranslate();
    if (modeWithBases)
      for (const sBaseRecord* b = cBase::Bases; b; b = b->next)
        if (b->capturable && b->team != s->team && DistanceSq(p, b->position) <= IN_BASE_RANGE_SQ) {
          hud->ShowInBase(true);
          break;
        }
    stations = StationsAt(s, human, p);
  }
  hud->SetInAmmoStation(stations.ammo);
  hud->SetInHealthStation(stations.health);
}

// A gunner's icon looks where the vehicle's gun points; everyone in a vehicle is hidden behind its icon.
void SoldierIcons(bool pickupMarkers) {
  for (int team = 0; team < TEAM_COUNT; ++team)
    for (sSoldierRecord* s = cBase::Teams[team].soldiers; s; s = s->next) {
      const cHumanControl* human = HumanOf(s);
      if (s->state != RECORD_BUILT || !human || !s->minimap) continue;
      cMatrix m;
      human->GetMatrix(m);
      float yaw = -90.0f;
      if (s->stance == STANCE_GUNNER && s->vehicle) yaw = s->vehicle->weaponHeading * RADIANS_TO_DEGREES - 90.0f;
      const cMatrix r = Turned(yaw, m);
      const cVector p = r.GetTranslate();
      if (pickupMarkers) cBase::Hud->SetPickupMarkerPosition(s->minimap, p);
      const cVector h = Heading(r);
      s->minimap->position = p;
      s->minimap->direction = cVector(h.x, 0, -h.z);
      s->minimap->shown = s->inVehicle ? 0 : 1;
    }
}

void VehicleIcons(sVehicleRecord* vehicles) {
  for (sVehicleRecord* v = vehicles; v; v = v->next) {
    if (v->state != RECORD_BUILT || !v->minimap || !v->matrix) continue;
    const cVector h = Heading(Turned(-180.0f, *v->matrix));
    v->minimap->position = v->matrix->GetTranslate();
    v->minimap->direction = cVector(h.x, 0, h.z);
    v->minimap->shown = v->alive ? 1 : 0;
  }
}

void BaseTeams() {
  for (sBaseRecord* b = cBase::Bases; b; b = b->next)
    if (b->minimap) b->minimap->team = b->team;
}

}  // namespace

// Nothing in play reads these: without a viewer they are left as they are.
void UpdateLocalHudState() {
  if (!cBase::Hud || NoViewer) return;
  LocalIndicators(true);
  SoldierIcons(true);
  BaseTeams();
  for (sBaseRecord* b = cBase::Bases; b; b = b->next) VehicleIcons(b->vehicles);
}

void UpdateTdmHudState() {
  if (!cBase::Hud || NoViewer) return;
  cBase::Hud->ShowInBase(false);
  LocalIndicators(false);
  SoldierIcons(false);
  BaseTeams();
  VehicleIcons(cBase::TdmBase.vehicles);
}
