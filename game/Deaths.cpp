// The server's death rules: who gets the credit for a kill, the soldiers' deaths, the HK machines' and the vehicles'
// wrecks and respawns, the damage that wears down a vehicle left far from its spawn point, and the death by the
// world of whatever left the level.
#include "game/BaseWalk.h"
#include "game/DeathRules.h"
#include "game/GameGlobals.h"
#include "game/GameIds.h"
#include "game/Missions.h"
#include "game/RecordList.h"
#include "game/ServerMessages.h"
#include "game/ServerRules.h"
#include "game/ServerTick.h"
#include "game/SoldierSeats.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "physics/CarControl.h"
#include "physics/HKControl.h"
#include "physics/PhEngine.h"
#include "physics/PhObject.h"

namespace {
constexpr int KILLER_UNKNOWN = -2;  // goes out as 0xFFFE: no player named
constexpr float ABANDON_DISTANCE2 = 45.0f * 45.0f;
constexpr u32 ABANDON_STEP_MS = 1200;
constexpr float ABANDON_DAMAGE = 0.01f;  // of the vehicle's capacity per step
// A body this far below the level's floor, or this far beyond its other faces, never comes back by itself.
constexpr float LOST_DEPTH = 100.0f;
constexpr float LOST_DISTANCE = 1000.0f;

cNetworkSend* Send() { return cGameEngine::NetworkRecord(); }
sNetMessage* Broadcast() { return &ServerBroadcastMessage; }

// A player slot by the player id + 1 that killer values carry; a free slot is no attacker (its player left).
sPlayerSlot* PlayerOfKiller(int k) {
  if (k <= 0 || k > MAX_PLAYERS) return nullptr;
  sPlayerSlot* slot = cBase::FindPlayerSlotById(k - 1);
  return slot && slot->name[0] ? slot : nullptr;
}

void Score(sPlayerSlot* slot, int team, int points) {
  cBase::AddPlayerScore(slot, points);
  cBase::AddTeamScore(team, points);
}

// The owner of the HK that a killer value names. An HK that cannot be resolved leaves the attacker unknown: its
// raw value would read as a player id on the clients' kill lines.
int HkOwner(int k) {
  const sHkRecord* hk = cBase::FindHkByObjectNumber(int(u32(k) - GAME_ID_HK));
  const cHKControl* control = hk ? dynamic_cast<const cHKControl*>(hk->control) : nullptr;
  if (control) return control->GetOwner();
  logWrite("***\tError: HK too complex. Fragger: 0x%x Hk: 0x%x Control: 0x%x", u32(k), Low32(hk), Low32(control));
  return KILLER_UNKNOWN;
}

// The player a vehicle stands for when it kills (running over, its gun): its driver, else its gunner. An empty
// vehicle rolling on kills for nobody.
int VehicleCrew(int k) {
  const sVehicleRecord* v = cBase::FindVehicleByObjectNumber(int(u32(k) - GAME_ID_VEHICLE));
  const cCarControl* car = v ? CarControlOf(v) : nullptr;
  if (!car) return KILLER_UNKNOWN;
  for (const car_passanger seat : {CAR_DRIVER, CAR_GUNNER}) {
    const cObjectControl* c = car->GetPassanger(seat);
    const sSoldierRecord* s = c ? cBase::FindSoldierByControl(c) : nullptr;
    if (s && s->playerSlot && s->playerSlot->name[0]) return s->playerSlot->id + 1;
  }
  return KILLER_UNKNOWN;
}

enum eDeathCause { DEATH_KILL, DEATH_TEAM_KILL, DEATH_SUICIDE, DEATH_WORLD };

eDeathCause ScoreKill(const sSoldierRecord* victim, int k) {
  sPlayerSlot* own = victim->playerSlot;
  if (k == 0 || (own && k > 0 && k - 1 == own->id)) {
    Score(own, victim->team, -1);
    return DEATH_SUICIDE;
  }
  sPlayerSlot* killer = PlayerOfKiller(k);
  if (!killer) return DEATH_WORLD;
  const bool team = killer->team == victim->team;
  Score(killer, killer->team, team ? -1 : 1);
  return team ? DEATH_TEAM_KILL : DEATH_KILL;
}

// Every death in the log with its cause, so that the kills, team kills, suicides and deaths by the world add up to
// the deaths on the board.
void LogDeath(const sSoldierRecord* victim, int k, eDeathCause cause) {
  const sPlayerSlot* own = victim->playerSlot;
  const int slot = own ? own->id : -1;
  const char* name = own ? own->name : "";
  const sPlayerSlot* killer = cause == DEATH_KILL || cause == DEATH_TEAM_KILL ? PlayerOfKiller(k) : nullptr;
  switch (cause) {
    case DEATH_KILL:
    case DEATH_TEAM_KILL:
      logWrite("---\tDeath: slot %d \"%.*s\" %s slot %d \"%.*s\".", slot, PLAYER_NAME_SIZE - 1, name,
               cause == DEATH_KILL ? "killed by" : "team kill by", killer->id, PLAYER_NAME_SIZE - 1, killer->name);
      return;
    case DEATH_SUICIDE:
      logWrite("---\tDeath: slot %d \"%.*s\" suicide.", slot, PLAYER_NAME_SIZE - 1, name);
      return;
    case DEATH_WORLD:
      logWrite("---\tDeath: slot %d \"%.*s\" by the world.", slot, PLAYER_NAME_SIZE - 1, name);
      return;
  }
}

// A shot-down HK counts for a green shooter and against anyone else.
void ScoreHkKill(const sHkRecord* hk) {
  sPlayerSlot* shooter = PlayerOfKiller(int(hk->control->GetFragger()));
  if (shooter) Score(shooter, shooter->team, shooter->team == TEAM_GREEN ? 1 : -1);
}

bool Reached(u32 now, u32 time) { return time != 0 && now >= time; }

bool Occupied(const sVehicleRecord* v) {
  const cCarControl* car = CarControlOf(v);
  if (!car) return false;
  for (int seat = 0; seat < CAR_SEATS; ++seat)
    if ((v->seatMask & CarSeatBit(seat)) && car->GetPassanger(car_passanger(seat))) return true;
  return false;
}

// An empty vehicle left more than 45 m from its spawn point loses 1 % of its capacity every 1.2 s.
void WearAbandoned(sVehicleRecord* v, cObjectControl* control, u32 now) {
  if (Occupied(v) || (v->physObject->position - v->spawnPosition).SqrLen() <= ABANDON_DISTANCE2) {
    v->abandonTimer = 0;
    return;
  }
  if (v->abandonTimer == 0) v->abandonTimer = now + ABANDON_STEP_MS;
  if (now < v->abandonTimer) return;
  control->AddDamage(ABANDON_DAMAGE, true, ~0ul);
  v->abandonTimer = now + ABANDON_STEP_MS;
}

void PutOutPassengers(const sVehicleRecord* v) {
  const cCarControl* car = CarControlOf(v);
  if (!car) return;
  for (int seat = 0; seat < CAR_SEATS; ++seat) {
    if (!(v->seatMask & CarSeatBit(seat))) continue;
    const cObjectControl* passenger = car->GetPassanger(car_passanger(seat));
    if (!passenger) continue;
    const sSoldierRecord* s = cBase::FindSoldierByControl(passenger);
    if (!s) {
      logWrite("***\tVehicleDeath: unknown passanger in the car!");
      continue;
    }
    ServerExitVehicle(Send(), Broadcast(), s->id, v->id);
  }
}

// Out of the level for good; written so that a position that is not finite is lost too. Without a level nothing is.
bool Lost(const cVector& p) {
  const cPhEngine* world = PhysicsEngine;
  if (!world || !world->levelBox.valid) return false;
  const cBox3d& b = world->levelBox;
  const bool inside = p.y >= b.min.y - LOST_DEPTH && p.y <= b.max.y + LOST_DISTANCE &&
                      p.x >= b.min.x - LOST_DISTANCE && p.x <= b.max.x + LOST_DISTANCE &&
                      p.z >= b.min.z - LOST_DISTANCE && p.z <= b.max.z + LOST_DISTANCE;
  return !inside;
}

bool LostVehicle(const sVehicleRecord* v) { return v && v->physObject && Lost(v->physObject->position); }

void UpdateVehicle(sVehicleRecord* v, const sBaseRecord* base, u32 now) {
  cObjectControl* control = v->physObject->GetControl();
  if (!control) return;
  if (!v->alive) {
    if (base && v->team != TEAM_SPECTATOR && v->team != base->team) {
      v->respawnTimer = int(now + u32(v->respawnTime));  // waits until its team holds the base again
      return;
    }
    if (!Reached(now, u32(v->respawnTimer))) return;
    ServerSendVehicleRespawn(Send(), Broadcast(), v->id);
    v->respawnTimer = 0;
    return;
  }
  WearAbandoned(v, control, now);
  if (control->GetHealth() > 0.0f) return;
  PutOutPassengers(v);
  ServerSendVehicleDestroyed(Send(), Broadcast(), v->id);
  v->alive = 0;
  v->respawnTimer = int(now + u32(v->respawnTime));
}
}  // namespace

int CreditKill(sSoldierRecord* victim) {
  if (!victim) return 0;
  int k = victim->control ? int(victim->control->GetFragger()) : 0;
  if (k == -1) k = KILLER_UNKNOWN;
  if (k != KILLER_UNKNOWN) {
    const u32 tag = u32(k) & GAME_ID_TAG_MASK;
    if (tag == GAME_ID_HK) k = HkOwner(k);
    else if (tag == GAME_ID_VEHICLE) k = VehicleCrew(k);
    else if (tag != 0) k = KILLER_UNKNOWN;  // a mission object
  }
  LogDeath(victim, k, ScoreKill(victim, k));
  return k;
}

bool IsDying(const sSoldierRecord* s) {
  return s && s->state == RECORD_BUILT && !s->dead && s->control && s->control->GetHealth() <= 0.0f;
}

void AnnounceKill(sSoldierRecord* s) {
  const int k = CreditKill(s);
  s->dead = 1;
  ServerSendKill(Send(), Broadcast(), s->id, k);
}

// A soldier dies once: its record stays until the kill message removes it, and a second kill before then (a
// repeated suicide, a death found by the rules) would score and announce it again.
void ServerKillSoldier(sSoldierRecord* s) {
  if (!s || s->dead) return;
  if (s->pickupCarried) {
    ServerSendPickupDropped(Send(), Broadcast(), s->id);
    DropPickup(s);
  }
  AnnounceKill(s);
}

void UpdateHkDeaths(bool score) {
  const u32 now = cGameEngine::SimulatedTime;
  for (sHkRecord* hk = cBase::Hks; hk; hk = hk->next) {
    if (hk->state != RECORD_BUILT || !hk->control) continue;
    if (hk->alive && hk->control->GetHealth() <= 0.0f) {
      if (score) ScoreHkKill(hk);
      ServerSendHkDestroyed(Send(), Broadcast(), hk->id);
      hk->alive = 0;
      hk->respawnTime = now + u32(hk->respawnDelay);
    } else if (!hk->alive && Reached(now, hk->respawnTime)) {
      ServerSendHkRespawn(Send(), Broadcast(), hk->id);
      hk->respawnTime = 0;
    }
  }
}

void KillLostSoldiers() {
  ForEachSoldier([](sSoldierRecord* s) {
    if (s->state != RECORD_BUILT || s->dead || !s->control || !s->control->GetBody()) return;
    // A rider goes with its vehicle, wherever its own body was left.
    const bool riding = s->inVehicle && LostVehicle(s->vehicle);
    if (riding || Lost(s->control->GetBody()->position)) s->control->AddDamage(1.0f, true, PH_NO_ATTACKER);
  });
}

void KillLostVehicles(sVehicleRecord* vehicles) {
  for (sVehicleRecord* v = vehicles; v; v = v->next) {
    if (v->state != RECORD_BUILT || !v->alive || !LostVehicle(v)) continue;
    if (cObjectControl* control = v->physObject->GetControl()) control->AddDamage(1.0f, true, PH_NO_ATTACKER);
  }
}

void UpdateVehicleDeaths(sVehicleRecord* vehicles, const sBaseRecord* base) {
  const u32 now = cGameEngine::SimulatedTime;
  for (sVehicleRecord* v = vehicles; v; v = v->next)
    if (v->state == RECORD_BUILT && v->physObject) UpdateVehicle(v, base, now);
}

void CheckDeaths() {
  KillLostSoldiers();
  for (sBaseRecord* b = cBase::Bases; b; b = b->next) KillLostVehicles(b->vehicles);
  ForEachSoldier([](sSoldierRecord* s) {
    if (!IsDying(s)) return;
    const bool leader = LeaderPlayerId != -1 && s->playerSlot && s->playerSlot->id == LeaderPlayerId;
    if (cBase::CurrentGameMode == GAME_MODE_DOMINATION && leader) {
      LeaderPlayerId = -1;
      ServerSendLeader(Send(), Broadcast(), -1);
    }
    ServerKillSoldier(s);
  });
  UpdateHkDeaths(true);
  for (sBaseRecord* b = cBase::Bases; b; b = b->next) UpdateVehicleDeaths(b->vehicles, b);
}
