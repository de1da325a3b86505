#include "ai/BotGiveWay.h"

#include <cmath>

#include "ai/BotBody.h"
#include "ai/BotGeometry.h"
#include "ai/BotLineOfFire.h"

namespace {
// Whether `at` lies within GIVE_WAY_SPAWN_REACH of a respawn point of a base of `team` (the points a respawn of the
// team may take). The point lists come from the game's files and messages: the walk stops at the game's own limit.
bool NearOwnRespawn(const sBotWorld& w, int team, const cVector& at) {
  for (const sBaseRecord* b : w.bases) {
    if (!b || IsTdmPseudoBase(b) || b->team != team) continue;
    int n = 0;
    for (const sRespawnPoint* r = b->respawnPoints; r && n < MAX_RESPAWN_POINTS; r = r->next, ++n)
      if ((r->team == team || r->team == TEAM_SPECTATOR) && Finite(r->position) &&
          FlatDistance(r->position, at) <= GIVE_WAY_SPAWN_REACH)
        return true;
  }
  return false;
}
}  // namespace

sDriveCommand GiveWay(const sBotWorld& w, const sPlayerSlot& self, const cVector& at, const cVector& forward,
                      const cVector& velocity, const sDriveCommand& wanted) {
  if (!FightingTeam(self.team) || !Finite(at)) return wanted;
  const cVector flat = ~cVector(forward.x, 0, forward.z);
  if (flat.SqrLen() < 0.5f) return wanted;
  const cVector moving = Finite(velocity) ? cVector(velocity.x, 0, velocity.z) : cVector(0, 0, 0);
  const float speed = moving.Dotproduct(flat);  // along the car's axis, where throttle and brakes act
  const float pace = moving.Len();
  // Standing, the car will go the way the throttle asks.
  const float sign =
      std::fabs(speed) > GIVE_WAY_CREEP ? (speed > 0 ? 1.0f : -1.0f) : (wanted.throttle < 0 ? -1.0f : 1.0f);
  const cVector travel = pace > GIVE_WAY_CREEP ? moving * (1.0f / pace) : flat * sign;
  const cVector turnSide(-travel.z, 0, travel.x);  // where a positive turn swings the travel direction
  const float stopping = pace * pace / (2 * GIVE_WAY_DECELERATION);
  const float reach = GIVE_WAY_CAR_REACH + stopping + 2 * GIVE_WAY_MARGIN;
  bool found = false;
  float nearest = 0, side = 0;
  for (const sPlayerSlot* p : w.players) {
    if (!p || p == &self || p->team != self.team || !p->soldier) continue;
    const sSoldierRecord& o = *p->soldier;
    cVector there(0, 0, 0);
    if (o.dead || o.inVehicle || !BotPosition(&o, there) || !Finite(there)) continue;
    const cVector r(there.x - at.x, 0, there.z - at.z);
    const float along = r.Dotproduct(travel);
    const float off = r.Dotproduct(turnSide);
    if (along < 0 || along > reach || std::fabs(off) > GIVE_WAY_CORRIDOR) continue;
    if (!found || along < nearest) {
      found = true;
      nearest = along;
      side = off;
    }
  }
  // Stopping: the brakes against the motion along the axis; with none to brake, no throttle.
  const float brake = std::fabs(speed) > GIVE_WAY_CREEP ? -sign : 0.0f;
  sDriveCommand out = wanted;
  if (pace > GIVE_WAY_SPAWN_PACE && NearOwnRespawn(w, self.team, at)) out.throttle = brake;
  if (!found) return out;
  // Away from the teammate: the travel direction turns to the other side (backing up, the steering acts reversed).
  out.steer = (side > 0 ? -1.0f : 1.0f) * sign;
  // Too near to pass: stop, and stay stopped while it stands there.
  if (nearest - GIVE_WAY_CAR_REACH <= stopping + GIVE_WAY_MARGIN) out.throttle = brake;
  return out;
}
