// The client part of the network game tick, on every machine that runs a game: queued reloads and weapon changes
// start, seat orders are applied (at once, or once both objects exist), and each vehicle's occupants and team are
// rebuilt from its physics seats.
#include "game/BaseWalk.h"
#include "game/ClientHandlers.h"
#include "game/ClientMessages.h"
#include "game/GameGlobals.h"
#include "game/LocalControls.h"
#include "game/ScopeView.h"
#include "game/SoldierSeats.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"
#include "physics/CarControl.h"
#include "physics/HumanControl.h"
#include "physics/PhObject.h"
#include "world/Gamma.h"

namespace {
constexpr int ACTION_RELOAD = 0;
constexpr float NO_DAMAGE_MAXIMUM = 0.0f;  // a protected seat: no damage up to this threshold
constexpr float NO_DAMAGE_THRESHOLD = 10000.0f;
constexpr int STANCE_DRIVER = 4;
constexpr int STANCE_PASSENGER = 5;
constexpr int STANCE_GUNNER = 6;
constexpr int BRANNOC_CLASS = 7;

bool IsLocal(const sSoldierRecord* s) { return s && s == cBase::LocalSoldier; }

bool ProtectedSeat(const sVehicleRecord* v, int seat) { return (v->protectedSeats & CarSeatBit(seat)) != 0; }

// The cast's own damage values, as a soldier outside a protected seat takes damage.
void CastDamage(sSoldierRecord* s) {
  if (s->control && s->cast) s->control->SetDamageMode(s->cast->maxDamage, s->cast->armor);
}

// The local soldier's scope ends: the overlay goes, and a soldier without its own sight gets the plain view back.
void EndLocalScope(const sSoldierRecord* s) {
  ScopeOverlay() = 0;
  HudVisionFlag = 0;
  if (s->team == TEAM_RED || s->castClass == BRANNOC_CLASS) return;
  SetGammaMode(GAMMA_MODE_NORMAL);
  ViewZoom = TargetZoom = 1.0f;
}

void EndLocalVision(const sSoldierRecord* s) {
  VisionModeOn = 0;
  EndLocalScope(s);
}

int StanceOfSeat(int seat) {
  if (seat == CAR_DRIVER) return STANCE_DRIVER;
  return seat == CAR_GUNNER ? STANCE_GUNNER : STANCE_PASSENGER;
}

void Post(u32 id, intptr_t value) { cGameEngine::AddEvent(id, reinterpret_cast<void*>(value)); }

// The vehicle's body id keys its sounds. They are posted through the client reader's room: seat orders come from
// the server's messages, as many as it sends.
void* EngineObjectId(const sVehicleRecord* v) {
  return reinterpret_cast<void*>(v->physObject ? intptr_t(v->physObject->id) : 0);
}

void ApplyPendingEntry(sSoldierRecord* s) {
  if (s->state != RECORD_BUILT || s->pendingVehicleId == 0) return;
  sVehicleRecord* v = cBase::FindVehicleById(s->pendingVehicleId);
  if (!v || v->state != RECORD_BUILT || !v->physObject) return;
  cHumanControl* human = dynamic_cast<cHumanControl*>(s->control);
  cCarControl* car = CarControlOf(v);
  if (human && car) human->EnterVehicle(car, s->pendingSeat);
  SetSeatDamageMode(s, v, s->pendingSeat);
  s->pendingVehicleId = 0;
}

void UpdateSoldier(sSoldierRecord* s) {
  ApplyPendingEntry(s);
  s->vehicle = nullptr;
  s->inVehicle = 0;
  if (const cHumanControl* human = s->control ? s->control->AsHuman() : nullptr) {
    const int stance = human->GetMoveMode();
    if (stance >= 0 && stance <= 3) s->stance = stance;
  } else if (!s->control && IsLocal(s)) {
    s->stance = cVariables::GetInt("Controls.AutoRun") != 0 ? 1 : 0;
  }
}

template <typename F>
void ForEachVehicleIn(sVehicleRecord* head, F visit) {
  for (sVehicleRecord* v = head; v; v = v->next) visit(v);
}
}  // namespace

void StopSoldierFiring(sSoldierRecord* s) {
  s->primaryFire = s->secondaryFire = 0;
  if (!s->control) return;
  s->control->StopShootPrimary();
  s->control->StopShootSecondary();
}

void SetSeatDamageMode(sSoldierRecord* s, const sVehicleRecord* v, int seat) {
  if (ProtectedSeat(v, seat)) {
    if (s->control) s->control->SetDamageMode(NO_DAMAGE_MAXIMUM, NO_DAMAGE_THRESHOLD);
    if (IsLocal(s)) ShowOwnHealth = 0;
  } else {
    CastDamage(s);
    if (IsLocal(s)) ShowOwnHealth = 1;
  }
}

void RunSoldierActions(sSoldierRecord* s) {
  if (!s || s->secondWeapon != -1 || s->reloading || !s->actions) return;
  sSoldierAction* action = s->actions;
  s->actions = action->next;
  if (action->kind == ACTION_RELOAD) {
    Post(EV_GAME_RELOAD_WEAPON, s->id);
  } else {
    // The change in progress; the player's own choice (pendingWeapon) is a separate field that the local controls
    // send and clear, so a change never looks like an unsent choice.
    s->secondWeapon = action->value;
    Post(EV_GAME_CHANGE_WEAPON, s->id);
    if (IsLocal(s) && !VisionModeOn) EndLocalScope(s);
  }
  delete action;
}

void UpdateVehicleOccupants(sVehicleRecord* v) {
  cCarControl* car = v && v->state == RECORD_BUILT ? CarControlOf(v) : nullptr;
  if (!car) return;
  v->team = TEAM_SPECTATOR;
  v->occupiedSeats = 0;
  for (int seat = 0; seat < CAR_SEATS; ++seat) {
    if (!(v->seatMask & CarSeatBit(seat))) continue;
    const cObjectControl* passenger = car->GetPassanger(car_passanger(seat));
    sSoldierRecord* s = passenger ? cBase::FindSoldierByControl(passenger) : nullptr;
    if (!s) continue;
    v->occupiedSeats |= CarSeatBit(seat);
    v->team = s->team;
    if (s->state == RECORD_BUILT && s->minimap) s->minimap->shown = 0;
    s->stance = StanceOfSeat(seat);
    s->vehicle = v;
    s->inVehicle = 1;
    if (IsLocal(s)) EndLocalVision(s);
  }
  if (v->minimap) v->minimap->team = v->team;
}

void UpdateSoldierVehicleStates() {
  ForEachSoldier(UpdateSoldier);
  for (sBaseRecord* b = cBase::Bases; b; b = b->next) ForEachVehicleIn(b->vehicles, UpdateVehicleOccupants);
}

void UpdateTdmSoldierVehicleStates() {
  ForEachSoldier(UpdateSoldier);
  ForEachVehicleIn(cBase::TdmBase.vehicles, UpdateVehicleOccupants);
}

void ClientTick() {
  ForEachSoldier(RunSoldierActions);
  if (cBase::CurrentGameMode == GAME_MODE_TDM) {
    UpdateTdmSoldierVehicleStates();
  } else if (cBase::CurrentGameMode >= GAME_MODE_DOMINATION && cBase::CurrentGameMode <= GAME_MODE_SINGLEPLAYER) {
    UpdateSoldierVehicleStates();
  }
  FlushClientMessages(cGameEngine::NetworkRecord(), &ClientMessageBuffer);
}

void ApplyVehicleEnter(int soldierId, int vehicleId, int seat) {
  sSoldierRecord* s = soldierId != 0 ? cBase::FindSoldierById(soldierId) : nullptr;
  if (!s) return;
  // The seat comes from the server's message: it indexes the seat masks.
  if (seat < 0 || seat >= CAR_SEATS) {
    logWrite("***\tApplyVehicleEnter: seat %d refused.", seat);
    return;
  }
  StopSoldierFiring(s);
  sVehicleRecord* v = vehicleId != 0 ? cBase::FindVehicleById(vehicleId) : nullptr;
  if (!v || s->state != RECORD_BUILT || v->state != RECORD_BUILT || !v->physObject || !s->control) {
    s->pendingVehicleId = vehicleId;
    s->pendingSeat = seat;
    return;
  }
  cHumanControl* human = dynamic_cast<cHumanControl*>(s->control);
  cCarControl* car = CarControlOf(v);
  if (human && car) human->EnterVehicle(car, seat);
  if (ProtectedSeat(v, seat)) {
    s->control->SetDamageMode(NO_DAMAGE_MAXIMUM, NO_DAMAGE_THRESHOLD);
    if (IsLocal(s)) ShowOwnHealth = 0;
  }
  if (IsLocal(s)) {
    PostClientSound(EV_SFX_USE, EngineObjectId(v));
    EndLocalVision(s);
    SetVehicleCamera(seat == CAR_GUNNER ? 0 : 1);
  }
  s->vehicle = v;
  s->inVehicle = 1;
}

void ApplyVehicleExit(int soldierId, int vehicleId) {
  sSoldierRecord* s = soldierId != 0 ? cBase::FindSoldierById(soldierId) : nullptr;
  if (!s) return;
  StopSoldierFiring(s);
  sVehicleRecord* v = vehicleId != 0 ? cBase::FindVehicleById(vehicleId) : nullptr;
  const bool pendingHere = s->pendingVehicleId != 0 && s->pendingVehicleId == vehicleId;
  if (!pendingHere && (!v || s->vehicle != v)) return;
  // An exit also cancels a seat order for this vehicle that still waits: the soldier must not be seated later.
  if (pendingHere) s->pendingVehicleId = 0;
  if (v && s->state == RECORD_BUILT && s->control) {
    if (IsLocal(s)) PostClientSound(EV_SFX_RELEASE, EngineObjectId(v));
    if (cHumanControl* human = dynamic_cast<cHumanControl*>(s->control)) human->ExitVehicle(IsServer != 0);
    if (IsLocal(s)) ShowOwnHealth = 1;
    CastDamage(s);
  } else {
    s->pendingVehicleId = 0;
  }
  if (IsLocal(s)) SetVehicleCamera(0);
}
