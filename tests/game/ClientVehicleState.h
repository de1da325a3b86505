// The client's view of what the seat, vehicle, HK machine, weapon, station and pickup messages change, as text:
// seats and seat orders, weapons in use, bodies, stations and pickup markers.
#pragma once
#include <cstdio>
#include <string>

#include "game/Base.h"
#include "game/LocalControls.h"
#include "physics/CarControl.h"
#include "physics/PhObject.h"

namespace test {
namespace client_vehicle_state {
inline std::string Num(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}
inline std::string Body(const cObjectControl* c) {
  const cPhObject* b = c ? c->GetBody() : nullptr;
  if (!b) return " no body";
  return " active " + std::to_string(b->active) + " damage " + Num(b->damage) + "/" + Num(b->maxDamage) + "/" +
         Num(b->damageThreshold) + " by " + std::to_string(b->lastAttacker) + " netmain " +
         std::to_string((b->id & PH_ID_NETMAIN) ? 1 : 0) + " at " + Num(b->position.x) + "," + Num(b->position.y) +
         "," + Num(b->position.z);
}
}  // namespace client_vehicle_state

// Who sits where in the vehicle's physics seats, by soldier id ("-" a free seat).
inline std::string VehicleSeats(const sVehicleRecord* v) {
  const cCarControl* car = v->physObject ? dynamic_cast<const cCarControl*>(v->physObject->GetControl()) : nullptr;
  std::string s;
  for (int seat = 0; car && seat < CAR_SEATS; ++seat) {
    const cObjectControl* p = car->GetPassanger(car_passanger(seat));
    const sSoldierRecord* x = p ? cBase::FindSoldierByControl(p) : nullptr;
    s += (seat ? " " : "") + (x ? std::to_string(x->id) : std::string("-"));
  }
  return s;
}

inline std::string ClientVehicleState() {
  using client_vehicle_state::Body;
  using client_vehicle_state::Num;
  std::string s = "\ncamera " + std::to_string(VehicleCameraMode);
  for (int t = 0; t < TEAM_COUNT; ++t)
    for (const sSoldierRecord* x = cBase::Teams[t].soldiers; x; x = x->next) {
      const cWeapon* w = x->control ? x->control->GetPrimary() : nullptr;
      s += "\nsoldier " + std::to_string(x->id) + " order " + std::to_string(x->pendingVehicleId) + "/" +
           std::to_string(x->pendingSeat) + " weapon " + std::to_string(x->currentWeapon) + "/" +
           std::to_string(x->secondWeapon) + " actions " + std::to_string(x->actions ? 1 : 0) + " ammo " +
           std::to_string(w ? w->bullets : -1) + Body(x->control);
    }
  for (const sBaseRecord* b = cBase::Bases; b; b = b->next)
    for (const sVehicleRecord* v = b->vehicles; v; v = v->next) {
      const cObjectControl* c = v->physObject ? v->physObject->GetControl() : nullptr;
      s += "\nvehicle " + std::to_string(v->id) + Body(c) + " seats " + VehicleSeats(v);
    }
  for (const sHkRecord* h = cBase::Hks; h; h = h->next) s += "\nhk " + std::to_string(h->id) + Body(h->control);
  for (const sUploadStation* u = cBase::WeaponUploads; u; u = u->next)
    s += "\nweapon upload " + std::to_string(u->id) + " team " + std::to_string(u->team) + " radius " + Num(u->radius);
  for (const sUploadStation* u = cBase::EnergyUploads; u; u = u->next)
    s += "\nenergy upload " + std::to_string(u->id) + " team " + std::to_string(u->team) + " radius " + Num(u->radius);
  for (const sPickupMarker& m : cBase::PickupMarkers)
    if (m.id != -1) s += "\npickup marker " + std::to_string(m.id);
  return s;
}

}  // namespace test
