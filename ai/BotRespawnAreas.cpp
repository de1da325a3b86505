/*
 * Learns where red and green soldiers first appear, and from that tells whether a place lies by an
 * enemy respawn and whether an enemy there may be chased. Learn feeds both answers: the places it
 * gathers join the respawn points of fixed bases, and the times it notes measure how long a
 * soldier has been out.
 */
#include "ai/BotRespawnAreas.h"
#include "ai/BotGeometry.h"

#include "ai/BotBody.h"
#include "ai/BotLineOfFire.h"

namespace {
bool Near(const cVector& a, const cVector& b, float r) { return FlatDistance(a, b) <= r; }
}  // namespace

void cRespawnAreas::Learn(const sBotWorld& w) {
  for (const sPlayerSlot* p : w.players) {
    if (!p || p->id < 0 || p->id >= MAX_PLAYERS) continue;
    const sSoldierRecord* s = p->soldier;
    cVector at;
    if (!s || s->dead || !BotPosition(s, at) || !Finite(at)) continue;
    int& noted = soldierOf[size_t(p->id)];
    if (noted == s->id) continue;
    // Noted before the checks below, so a soldier first seen in a vehicle never adds a place after
    // climbing out.
    noted = s->id;
    notedAt[size_t(p->id)] = w.now;
    // The first call only notes who is already out, as they may have walked far from where they
    // appeared.
    if (!started || !FightingTeam(p->team) || s->inVehicle) continue;
    std::vector<cVector>& list = places[p->team == TEAM_GREEN ? 1 : 0];
    bool known = false;
    for (const cVector& q : list) known = known || Near(q, at, RESPAWN_MERGE);
    if (!known && int(list.size()) < MAX_RESPAWN_PLACES) list.push_back(at);
  }
  started = true;
}

bool cRespawnAreas::NearEnemyRespawn(const sBotWorld& w, int team, const cVector& at) const {
  if (!FightingTeam(team) || !Finite(at)) return false;
  const int enemy = team == TEAM_RED ? TEAM_GREEN : TEAM_RED;
  for (const cVector& q : Places(enemy))
    if (Near(q, at, RESPAWN_KEEP_OFF)) return true;
  for (const sBaseRecord* b : w.bases) {
    // Capturable bases are left out, whoever holds them.
    if (!b || IsTdmPseudoBase(b) || b->capturable || b->team != enemy) continue;
    for (const sRespawnPoint* r = b->respawnPoints; r; r = r->next)
      if (Finite(r->position) && Near(r->position, at, RESPAWN_KEEP_OFF)) return true;
  }
  return false;
}

bool cRespawnAreas::MayChase(const sBotWorld& w, int team, const sKnownEnemy& enemy) const {
  if (!NearEnemyRespawn(w, team, enemy.lastPosition)) return true;
  if (enemy.slot < 0 || enemy.slot >= MAX_PLAYERS) return false;
  // A soldier not noted yet is a new one; a clock that went back shelters it again.
  const size_t i = size_t(enemy.slot);
  return soldierOf[i] == enemy.soldierId && s32(w.now - notedAt[i]) > s32(SPAWN_SHELTER_MS);
}
