// The client's handling of the server's seat, vehicle, HK machine, weapon, station and pickup messages. Every
// soldier, vehicle and HK machine a message names is looked up first: an unknown one refuses the message whole.
// On the server's own client the seat orders and the pickup drop were applied when the server decided them; the
// respawns are applied again to the shared records, the server's own bodies being the main copies.
#include <algorithm>

#include "game/Base.h"
#include "game/ClientHandlers.h"
#include "game/GameGlobals.h"
#include "game/LocalControls.h"
#include "game/Missions.h"
#include "game/SoldierSeats.h"
#include "kernel/Events.h"
#include "physics/CarControl.h"
#include "game/BaseWalk.h"
#include "physics/HumanControl.h"
#include "physics/PhObject.h"

namespace {
constexpr float MAX_STATION_RADIUS = 10000.0f;

sSoldierRecord* Soldier(const sGameMessage& m, int field) {
  const int id = int(m.GetU(field));
  sSoldierRecord* s = cBase::FindSoldierById(id);
  // A soldier that died a moment ago: the message came late. Before this client has the game state (joining, or
  // loading the next map, while the server's broadcasts go on) it came early: the state brings the soldier with its
  // weapon choice. The server's own client reads what the server sent from these very records: a soldier gone from
  // them since (a death, a release, the next map's reset) makes the message late, never wrong.
  if (!s && !IsServer && cBase::SceneStateLoaded && !SoldierRecentlyReleased(id)) ClientRefuse(m.id, DROP_SOLDIER);
  return s;
}

sVehicleRecord* Vehicle(const sGameMessage& m, int field) {
  sVehicleRecord* v = cBase::FindVehicleById(int(m.GetU(field)));
  if (!v) ClientRefuse(m.id, DROP_RANGE);
  return v;
}

sHkRecord* Hk(const sGameMessage& m, int field) {
  sHkRecord* h = cBase::FindHkById(int(m.GetU(field)));
  if (!h) ClientRefuse(m.id, DROP_RANGE);
  return h;
}

// Health, refill and blast fractions: the run reader passes only finite values; beyond -1..1 they are held to it.
float Fraction(const sGameMessage& m, int field) { return std::clamp(m.GetF(field), -1.0f, 1.0f); }

// The soldier's body id keys its sounds.
void* EngineObjectId(const sSoldierRecord* s) { return reinterpret_cast<void*>(intptr_t(s->control->id)); }

bool IsLocal(const sSoldierRecord* s) { return s == cBase::LocalSoldier; }

cObjectControl* WorldControl(const sVehicleRecord* v) { return v->physObject ? v->physObject->GetControl() : nullptr; }

void VehicleEnter(const sGameMessage& m, int) {
  if (IsServer) return;
  if (!Soldier(m, 0) || !Vehicle(m, 1)) return;
  ApplyVehicleEnter(int(m.GetU(0)), int(m.GetU(1)), int(m.GetU(2)));
}

void VehicleExit(const sGameMessage& m, int) {
  if (IsServer) return;
  if (!Soldier(m, 0) || !Vehicle(m, 1)) return;
  ApplyVehicleExit(int(m.GetU(0)), int(m.GetU(1)));
}

void SeatChange(const sGameMessage& m, int) {
  sSoldierRecord* s = Soldier(m, 0);
  sVehicleRecord* v = s ? Vehicle(m, 1) : nullptr;
  if (!v) return;
  const int seat = int(m.GetU(2));  // three bits: always a seat index
  StopSoldierFiring(s);
  const bool seated = s->vehicle == v;
  if (v->id != s->pendingVehicleId && !seated) return;
  cHumanControl* human = dynamic_cast<cHumanControl*>(s->control);
  if (seated && human && s->state == RECORD_BUILT && v->state == RECORD_BUILT && v->physObject) {
    // A seat that is taken here after all leaves the soldier where it sat, with that seat's damage.
    if (human->ChangeSeat(seat, IsServer != 0)) SetSeatDamageMode(s, v, seat);
  } else {
    // Until both are built (or the soldier is seated) the order waits, with its newest seat.
    s->pendingVehicleId = v->id;
    s->pendingSeat = seat;
  }
  if (IsLocal(s)) SetVehicleCamera(seat == CAR_GUNNER ? 0 : 1);
}

void VehicleDestroyed(const sGameMessage& m, int) {
  sVehicleRecord* v = Vehicle(m, 0);
  if (!v) return;
  v->alive = 0;
  if (cCarControl* car = dynamic_cast<cCarControl*>(WorldControl(v))) {
    car->StopEngine();
    car->SetActive(false, true);
  }
}

void VehicleRespawn(const sGameMessage& m, int) {
  sVehicleRecord* v = Vehicle(m, 0);
  if (!v) return;
  v->alive = 1;
  cObjectControl* c = WorldControl(v);
  if (!c) return;
  cVector position = v->spawnPosition, direction = v->spawnDirection;
  c->Place(position, direction);
  c->SetDamage(0);
  if (cCarControl* car = dynamic_cast<cCarControl*>(c))
    car->SetActive(true, false);
  else
    c->SetActive(true);
  c->ReloadAll(-1);
  c->SetNETMAIN(IsServer != 0);
}

void WeaponSelect(const sGameMessage& m, int) {
  sSoldierRecord* s = Soldier(m, 0);
  if (!s) return;
  const u32 entry = m.GetU(1);
  if (entry >= u32(WEAPON_PAIRS)) {
    ClientRefuse(m.id, DROP_RANGE);
    return;
  }
  if (!s->weapons[entry].weapon) return;
  if (!s->control) {
    s->currentWeapon = int(entry);
    return;
  }
  if (ClientActionRoom(m.id)) cBase::QueueWeaponSelect(s, int(entry));
}

void Reload(const sGameMessage& m, int) {
  sSoldierRecord* s = Soldier(m, 0);
  if (!s) return;
  const int entry = s->currentWeapon;
  if (entry < 0 || entry >= WEAPON_PAIRS || !s->weapons[entry].weapon) return;
  if (ClientActionRoom(m.id)) cBase::QueueReload(s);
}

// Both kinds of upload station: id, team, position, radius.
void AddStation(const sGameMessage& m, int (*add)(int, int, float, float, float, float)) {
  if (!ClientTeam(m.id, m.GetU(1))) return;
  const float radius = m.GetF(5);
  if (!(radius >= 0.0f && radius <= MAX_STATION_RADIUS)) {
    ClientRefuse(m.id, DROP_RANGE);
    return;
  }
  add(int(m.GetU(0)), int(m.GetU(1)), m.GetF(2), m.GetF(3), m.GetF(4), radius);
}

void CreateWeaponUpload(const sGameMessage& m, int) { AddStation(m, cBase::AddWeaponUpload); }
void CreateEnergyUpload(const sGameMessage& m, int) { AddStation(m, cBase::AddEnergyUpload); }

void AmmoRefill(const sGameMessage& m, int) {
  sSoldierRecord* s = Soldier(m, 0);
  if (!s || !s->control) return;
  s->control->ReloadAll(Fraction(m, 1));
  PostClientSound(EV_SFX_ADD_AMMO, EngineObjectId(s));
}

void HealthChange(const sGameMessage& m, int) {
  sSoldierRecord* s = Soldier(m, 0);
  if (!s || !s->control) return;
  s->control->AddDamage(Fraction(m, 1), true, 0);
  PostClientSound(EV_SFX_ADD_HEALTH, EngineObjectId(s));
}

void BlastDamage(const sGameMessage& m, int) {
  sSoldierRecord* s = Soldier(m, 0);
  if (s && s->control) s->control->AddDamage(Fraction(m, 2), true, m.GetU(1));
}

void HkDestroyed(const sGameMessage& m, int) {
  sHkRecord* h = Hk(m, 0);
  if (!h) return;
  h->alive = 0;
  if (h->control) h->control->SetActive(false);
}

void HkRespawn(const sGameMessage& m, int) {
  sHkRecord* h = Hk(m, 0);
  if (!h) return;
  h->alive = 1;
  cObjectControl* c = h->control;
  if (!c) return;
  cVector position = h->spawnPosition, direction = h->spawnDirection;
  c->Place(position, direction);
  c->SetDamage(0);
  c->SetActive(true);
  c->ReloadAll(-1);
}

void PickupDropped(const sGameMessage& m, int) {
  if (IsServer) return;
  if (sSoldierRecord* s = Soldier(m, 0)) DropPickup(s);
}

void PickupTaken(const sGameMessage& m, int) {
  sSoldierRecord* s = Soldier(m, 0);
  if (!s || s->state != RECORD_BUILT) return;
  s->pickupCarried = 1;
  cGameHud* hud = cBase::Hud;
  if (!hud) return;
  if (IsLocal(s)) {
    int titleSlot = -1;
    sBaseRecord* base = nullptr;
    if (FirstOpenDownloadObjective(&titleSlot, &base) && base && base->minimap)
      hud->SetObjectiveIcon(titleSlot, base->minimap, -1);
    return;
  }
  if (!s->minimap) return;
  if (!s->minimap->pickupMarker) hud->CreatePickupMarker(s->minimap);
  hud->ShowPickupMarker(s->minimap, true);
}

// Markers are keyed by the id of the soldier that dropped the data. On the server's own client the server's rules
// have freed the marker already, so an id without a marker is no fault.
void PickupRemoved(const sGameMessage& m, int) {
  const int id = int(m.GetU(0));
  for (sPickupMarker& marker : cBase::PickupMarkers) {
    if (marker.id != id) continue;
    marker.id = -1;
    if (cBase::Hud && marker.minimap) cBase::Hud->ReleasePickupMarker(marker.minimap);
    return;
  }
}

void CallHkResult(const sGameMessage& m, int) {
  sSoldierRecord* s = Soldier(m, 0);
  if (s && s->control) PostClientSound(m.GetU(1) ? EV_SFX_CALL_HK_OK : EV_SFX_CALL_HK_CLICK, EngineObjectId(s));
}

constexpr struct {
  int id;
  tGameMessageHandler handler;
} Handlers[] = {
    {MSG_SV_VEHICLE_ENTER, VehicleEnter},
    {MSG_SV_VEHICLE_EXIT, VehicleExit},
    {MSG_SV_SEAT_CHANGE, SeatChange},
    {MSG_SV_VEHICLE_DESTROYED, VehicleDestroyed},
    {MSG_SV_VEHICLE_RESPAWN, VehicleRespawn},
    {MSG_SV_WEAPON_SELECT, WeaponSelect},
    {MSG_SV_RELOAD, Reload},
    {MSG_SV_CREATE_WEAPON_UPLOAD, CreateWeaponUpload},
    {MSG_SV_CREATE_ENERGY_UPLOAD, CreateEnergyUpload},
    {MSG_SV_AMMO_REFILL, AmmoRefill},
    {MSG_SV_HEALTH_CHANGE, HealthChange},
    {MSG_SV_BLAST_DAMAGE, BlastDamage},
    {MSG_SV_HK_DESTROYED, HkDestroyed},
    {MSG_SV_HK_RESPAWN, HkRespawn},
    {MSG_SV_PICKUP_DROPPED, PickupDropped},
    {MSG_SV_PICKUP_TAKEN, PickupTaken},
    {MSG_SV_PICKUP_REMOVED, PickupRemoved},
    {MSG_SV_CALL_HK_RESULT, CallHkResult},
};
}  // namespace

void AddClientVehicleHandlers(sGameMessageHandlers& table) {
  for (const auto& h : Handlers) table.handlers[h.id] = h.handler;
}
