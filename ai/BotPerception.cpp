#include "ai/BotPerception.h"
#include "ai/BotGeometry.h"

#include <algorithm>
#include <cmath>

#include "ai/BotBody.h"
#include "ai/BotDriving.h"
#include "game/CastClasses.h"
#include "game/GameIds.h"
#include "physics/Collision.h"
#include "physics/ObjectControl.h"
#include "physics/PhEngine.h"
#include "physics/PhObject.h"

namespace {
bool Playing(int team) { return team == TEAM_RED || team == TEAM_GREEN; }

// The first named player of slot `n`, or null. Slot numbers come from game ids of the physics world and the sight
// tables, so any number may arrive.
const sPlayerSlot* SlotPlayer(const sBotWorld& w, s64 n) {
  if (n < 0 || n >= MAX_PLAYERS) return nullptr;
  for (const sPlayerSlot* p : w.players)
    if (p && p->id == n && p->name[0]) return p;
  return nullptr;
}

// The built soldier of player `p` (of slot `n`) when it plays against `self`; null otherwise.
const sSoldierRecord* EnemySoldierOf(const sPlayerSlot& self, s64 n, const sPlayerSlot* p) {
  if (!p || n == self.id || !Playing(self.team)) return nullptr;
  if (!Playing(p->team) || p->team == self.team) return nullptr;
  const sSoldierRecord* s = p->soldier;
  return s && !s->dead && BotControl(s) ? s : nullptr;
}

const sSoldierRecord* EnemySoldier(const sBotWorld& w, const sPlayerSlot& self, s64 n) {
  return EnemySoldierOf(self, n, SlotPlayer(w, n));
}

// Every slot's player, found in one pass over the world's list: a bot's update asks for each slot, some twice.
struct sSlotPlayers {
  const sPlayerSlot* bySlot[MAX_PLAYERS] = {};
  explicit sSlotPlayers(const sBotWorld& w) {
    for (auto it = w.players.rbegin(); it != w.players.rend(); ++it) {
      const sPlayerSlot* p = *it;  // backwards, so that the first of a slot's players is the one kept
      if (p && p->id >= 0 && p->id < MAX_PLAYERS && p->name[0]) bySlot[p->id] = p;
    }
  }
  const sSoldierRecord* Enemy(const sPlayerSlot& self, s64 n) const {
    return n >= 0 && n < MAX_PLAYERS ? EnemySoldierOf(self, n, bySlot[n]) : nullptr;
  }
};

constexpr float VEHICLE_AIM_LIFT = 0.5f;  // above the body's centre, where the crew sits
constexpr float OBJECT_AIM_LIFT = 1.0f;   // a mission object's place is its foot
constexpr float OBJECT_SIGHT_SLACK = 2.5f;  // a ray stopped this near the object struck the object itself

// The sight tables' counts come from the game: never past the tables.
template <class T, size_t N>
int TableCount(int count, T (&)[N]) {
  return count < 0 ? 0 : count > int(N) ? int(N) : count;
}

// A vehicle carries an enemy of `team`: the game marks its crew's team and seats on every machine each tick.
bool EnemyCrew(const sVehicleRecord& v, int team) {
  return v.alive && v.occupiedSeats != 0 && Playing(v.team) && v.team != team;
}

// Whether the eye sees `at` over the level: nothing in between, or only what stands within the slack of it.
bool InLineOfSight(cPhEngine& physics, const cVector& eye, const cVector& at) {
  const cVector d = at - eye;
  const float length = d.Len();
  if (!(length > 1e-3f)) return true;
  cVector start = eye;
  const float hit = physics.GetNearestPoint(start, d / length, length);
  return hit < 0 || hit >= length - OBJECT_SIGHT_SLACK;
}

// A target's id: the tag over its own number, never over another tag.
int ObjectId(u32 tag, int number) { return int(tag | (u32(number) & ~GAME_ID_TAG_MASK)); }

// Keeps the nearest candidate within range.
struct sNearest {
  const cVector& eye;
  float range2;
  sObjectTarget& out;
  bool found = false;
  void Offer(int id, const cVector& at) {
    if (!Finite(at)) return;
    const float d = (at - eye).SqrLen();
    if (d > range2 || (found && d >= (out.at - eye).SqrLen())) return;
    out.id = id;
    out.at = at;
    found = true;
  }
};

// The player slot a soldier's game id names, or -1.
s64 SlotOfGameId(u32 gameId) {
  return gameId >= SoldierGameId(0) && gameId <= SoldierGameId(MAX_PLAYERS - 1) ? s64(gameId) - 1 : -1;
}

bool FlyingMachine(const sSoldierRecord& s) {
  return s.castClass == CAST_CLASS_FK || s.castClass == CAST_CLASS_GORRAN;
}

}  // namespace

s32 cBotPerception::Age(const sKnownEnemy& k) const { return s32(now - k.lastPerceived); }

sKnownEnemy* cBotPerception::Entry(int slot) {
  for (sKnownEnemy& k : known)
    if (k.slot == slot) return &k;
  return nullptr;
}

void cBotPerception::Perceived(int slot, const sSoldierRecord& enemy, const cVector& at, u32 when, bool inSight) {
  sKnownEnemy* k = Entry(slot);
  if (!k) {
    known.emplace_back();
    k = &known.back();
    k->slot = slot;
  }
  if (k->soldierId != enemy.id) k->inSight = false;
  k->soldierId = enemy.id;
  k->machine = FlyingMachine(enemy);
  k->lastPosition = at;
  k->lastPerceived = when;
  k->inSight = k->inSight || inSight;
}

void cBotPerception::Update(const sBotWorld& w, const sPlayerSlot& self) {
  now = w.now;
  if (!BotControl(self.soldier)) {
    known.clear();
    return;
  }
  for (sKnownEnemy& k : known) k.inSight = false;
  const sSlotPlayers slots(w);
  for (int n = 0; n < MAX_PLAYERS; ++n) {
    if (!self.seenSoldiers[n]) continue;
    const sSoldierRecord* enemy = slots.Enemy(self, n);
    cVector at;
    if (!enemy || !BotPosition(enemy, at)) continue;
    Perceived(n, *enemy, at, now, true);
  }
  std::erase_if(known, [&](const sKnownEnemy& k) {
    const sSoldierRecord* enemy = slots.Enemy(self, k.slot);
    return !enemy || enemy->id != k.soldierId || (!k.inSight && Age(k) > s32(MEMORY_MS));
  });
}

void cBotPerception::OnHit(const sBotWorld& w, const sPlayerSlot& self, const cCollision& hit) {
  if (!BotControl(self.soldier) || self.id < 0 || self.id >= MAX_PLAYERS) return;
  if (hit.otherGameId != SoldierGameId(self.id)) return;
  const s64 n = SlotOfGameId(hit.gameId);
  const sSoldierRecord* enemy = EnemySoldier(w, self, n);
  cVector at;
  if (!enemy || !BotPosition(enemy, at)) return;
  Perceived(int(n), *enemy, at, w.now, false);
}

void cBotPerception::OnShotHeard(const sBotWorld& w, const sPlayerSlot& self, const cCollision& shot) {
  cVector me;
  if (!BotPosition(self.soldier, me) || !Finite(shot.position)) return;
  const s64 n = SlotOfGameId(shot.gameId);
  const sSoldierRecord* enemy = EnemySoldier(w, self, n);
  if (!enemy) return;
  if (const sKnownEnemy* k = Entry(int(n)); k && k->soldierId == enemy->id &&
                                            (k->inSight || s32(w.now - k->lastPerceived) < s32(HEARD_AGAIN_MS)))
    return;
  if (!Hears(w, BotEye(*self.soldier, me), shot.position)) return;
  Perceived(int(n), *enemy, shot.position, w.now, false);
}

const sKnownEnemy* cBotPerception::Target(const cVector& from) const {
  const sKnownEnemy* best = nullptr;
  float bestDistance = 0;
  for (const bool sight : {true, false}) {
    for (const bool machine : {false, true}) {
      for (const sKnownEnemy& k : known) {
        if (k.machine != machine || (sight ? !k.inSight : Age(k) > s32(ALERT_MS))) continue;
        const float d = (k.lastPosition - from).SqrLen();
        if (!best || d < bestDistance) best = &k, bestDistance = d;
      }
      if (best) return best;
    }
  }
  return nullptr;
}

const sKnownEnemy* cBotPerception::Nearest(const cVector& from) const {
  const sKnownEnemy* best = nullptr;
  float bestDistance = 0;
  for (const sKnownEnemy& k : known) {
    const float d = (k.lastPosition - from).SqrLen();
    if (!best || d < bestDistance) best = &k, bestDistance = d;
  }
  return best;
}

bool FindObjectTarget(const sBotWorld& w, const sPlayerSlot& self, const cVector& eye, float range,
                      sObjectTarget& out) {
  if (!BotControl(self.soldier) || !Playing(self.team) || !Finite(eye) || !(range > 0)) return false;
  sNearest nearest{eye, range * range, out};
  for (int i = 0; i < TableCount(self.seenVehicleCount, self.seenVehicles); ++i) {
    const sVehicleRecord* v = self.seenVehicles[i];
    cVector at;
    if (v && v != self.soldier->vehicle && EnemyCrew(*v, self.team) && VehiclePosition(*v, at))
      nearest.Offer(ObjectId(GAME_ID_VEHICLE, v->objectNumber), at + cVector(0, VEHICLE_AIM_LIFT, 0));
  }
  // The HK machines fight for the machine side: the tables list them for the human side only.
  if (self.team == TEAM_GREEN) {
    for (int i = 0; i < TableCount(self.seenHkCount, self.seenHks); ++i) {
      const sHkRecord* h = self.seenHks[i];
      const cPhObject* body = h && h->alive && h->control ? h->control->GetBody() : nullptr;
      if (body) nearest.Offer(ObjectId(GAME_ID_HK, h->objectNumber), body->position);
    }
  }
  // A mission's targets to destroy, for the attackers (every side without a mission team).
  const bool attacker = w.missionTeam == self.team || w.missionTeam == TEAM_SPECTATOR;
  const bool mission = w.gameMode == GAME_MODE_MISSION || w.gameMode == GAME_MODE_SINGLEPLAYER;
  if (mission && attacker && w.objectives && w.physics) {
    const int count = w.objectiveCount < 0 ? 0 : std::min(w.objectiveCount, MAX_MISSION_OBJECTIVES);
    for (int i = 0; i < count; ++i) {
      const sMissionObjective& o = w.objectives[i];
      if (o.done) continue;
      for (const sMissionObjectRecord* m : w.missionObjects) {
        if (o.type != OBJECTIVE_TERMINATE) break;
        if (!m || m->id != o.missionObjectId || !m->active || !m->control || !(m->control->GetHealth() > 0)) continue;
        const cVector at = m->matrix.GetTranslate() + cVector(0, OBJECT_AIM_LIFT, 0);
        if (Finite(at) && (at - eye).SqrLen() <= range * range && InLineOfSight(*w.physics, eye, at))
          nearest.Offer(ObjectId(GAME_ID_MISSION_OBJECT, m->id), at);
      }
      // In an ordered mission only the current objective (the first not done) can be hurt.
      if (w.missionOrder) break;
    }
  }
  return nearest.found;
}
