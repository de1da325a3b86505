// What every machine does to a soldier as a seat order reaches it: the soldier stops shooting, and takes the damage
// of its seat (none in a protected seat, where the local player's own health is hidden; else the cast's).
#pragma once

struct sSoldierRecord;
struct sVehicleRecord;
class cCarControl;

// The vehicle's car control, or null for none (no body yet, or a body of another kind).
cCarControl* CarControlOf(const sVehicleRecord* vehicle);

// Whether the vehicle has a seat for the soldier: a free one, or for a human player one that a bot holds.
bool SeatOpenTo(const sSoldierRecord* requester, const sVehicleRecord* vehicle);

void StopSoldierFiring(sSoldierRecord* soldier);
void SetSeatDamageMode(sSoldierRecord* soldier, const sVehicleRecord* vehicle, int seat);
