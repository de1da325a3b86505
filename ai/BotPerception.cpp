#include "ai/BotPerception.h"
#include "ai/BotGeometry.h"

#include <cmath>

#include "ai/BotBody.h"
#include "game/GameIds.h"
#include "physics/Collision.h"

namespace {
bool Playing(int team) { return team == TEAM_RED || team == TEAM_GREEN; }

// The built soldier of player slot `n` when that slot plays against `self`; null otherwise. Slot numbers come from
// game ids of the physics world and the sight tables, so any number may arrive.
const sSoldierRecord* EnemySoldier(const sBotWorld& w, const sPlayerSlot& self, s64 n) {
  if (n < 0 || n >= MAX_PLAYERS || n == self.id || !Playing(self.team)) return nullptr;
  for (const sPlayerSlot* p : w.players) {
    if (!p || p->id != n || !p->name[0]) continue;
    if (!Playing(p->team) || p->team == self.team) return nullptr;
    const sSoldierRecord* s = p->soldier;
    return s && !s->dead && BotControl(s) ? s : nullptr;
  }
  return nullptr;
}

// The player slot a soldier's game id names, or -1.
s64 SlotOfGameId(u32 gameId) {
  return gameId >= SoldierGameId(0) && gameId <= SoldierGameId(MAX_PLAYERS - 1) ? s64(gameId) - 1 : -1;
}

}  // namespace

s32 cBotPerception::Age(const sKnownEnemy& k) const { return s32(now - k.lastPerceived); }

sKnownEnemy* cBotPerception::Entry(int slot) {
  for (sKnownEnemy& k : known)
    if (k.slot == slot) return &k;
  return nullptr;
}

void cBotPerception::Perceived(int slot, const cVector& at, u32 when, bool inSight) {
  sKnownEnemy* k = Entry(slot);
  if (!k) {
    known.emplace_back();
    k = &known.back();
    k->slot = slot;
  }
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
  for (int n = 0; n < MAX_PLAYERS; ++n) {
    if (!self.seenSoldiers[n]) continue;
    const sSoldierRecord* enemy = EnemySoldier(w, self, n);
    cVector at;
    if (!enemy || !BotPosition(enemy, at)) continue;
    sKnownEnemy* k = Entry(n);
    if (k && k->soldierId != enemy->id) k->inSight = false;
    Perceived(n, at, now, true);
    Entry(n)->soldierId = enemy->id;
  }
  std::erase_if(known, [&](const sKnownEnemy& k) {
    const sSoldierRecord* enemy = EnemySoldier(w, self, k.slot);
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
  Perceived(int(n), at, w.now, false);
  Entry(int(n))->soldierId = enemy->id;
}

void cBotPerception::OnShotHeard(const sBotWorld& w, const sPlayerSlot& self, const cCollision& shot) {
  cVector me;
  if (!BotPosition(self.soldier, me) || !Finite(shot.position)) return;
  if ((shot.position - me).SqrLen() > HEARING_RANGE * HEARING_RANGE) return;
  const s64 n = SlotOfGameId(shot.gameId);
  const sSoldierRecord* enemy = EnemySoldier(w, self, n);
  if (!enemy) return;
  Perceived(int(n), shot.position, w.now, false);
  Entry(int(n))->soldierId = enemy->id;
}

const sKnownEnemy* cBotPerception::Target(const cVector& from) const {
  const sKnownEnemy* best = nullptr;
  float bestDistance = 0;
  for (const bool sight : {true, false}) {
    for (const sKnownEnemy& k : known) {
      if (sight ? !k.inSight : Age(k) > s32(ALERT_MS)) continue;
      const float d = (k.lastPosition - from).SqrLen();
      if (!best || d < bestDistance) best = &k, bestDistance = d;
    }
    if (best) return best;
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
