#include "ai/BotGiveWay.h"

#include <cmath>

#include "ai/BotBody.h"
#include "ai/BotGeometry.h"
#include "ai/BotLineOfFire.h"

sDriveCommand GiveWay(const sBotWorld& w, const sPlayerSlot& self, const cVector& at, const cVector& forward,
                      float speed, const sDriveCommand& wanted) {
  if (!FightingTeam(self.team) || !Finite(at)) return wanted;
  if (!std::isfinite(speed)) speed = 0;
  const cVector flat = ~cVector(forward.x, 0, forward.z);
  if (flat.SqrLen() < 0.5f) return wanted;
  // Standing, the car will go the way the throttle asks.
  const float sign =
      std::fabs(speed) > GIVE_WAY_CREEP ? (speed > 0 ? 1.0f : -1.0f) : (wanted.throttle < 0 ? -1.0f : 1.0f);
  const cVector travel = flat * sign;
  const cVector turnSide(-travel.z, 0, travel.x);  // where a positive turn swings the travel direction
  const float stopping = speed * speed / (2 * GIVE_WAY_DECELERATION);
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
  if (!found) return wanted;
  sDriveCommand out = wanted;
  // Away from the teammate: the travel direction turns to the other side (backing up, the steering acts reversed).
  out.steer = (side > 0 ? -1.0f : 1.0f) * sign;
  if (nearest - GIVE_WAY_CAR_REACH <= stopping + GIVE_WAY_MARGIN) {
    // Too near to pass: stop, and stay stopped while it stands there.
    out.throttle = std::fabs(speed) > GIVE_WAY_CREEP ? -sign : 0.0f;
  }
  return out;
}
