#include "ai/BotGrenades.h"

#include <cmath>

#include "ai/BotBody.h"
#include "ai/BotGeometry.h"
#include "ai/BotHearing.h"
#include "ai/BotLineOfFire.h"
#include "physics/PhEngine.h"
#include "physics/PhThrown.h"
#include "physics/Weapon.h"

namespace {
// A fuse longer than this is a mine's wait (PhThrown's windows): a mine is fled only once set off.
constexpr float LONGEST_FUSE = 10.0f;
// A grenade slower than this lies or rolls where it will burst; a faster one is still flying (from the thrower's
// hand, say) and bursts elsewhere.
constexpr float LYING_SPEED = 3.0f;  // m/s
constexpr float KNEE = 0.5f;  // the way out is looked along this high: low cover stops a runner too
// The ways tried, in turn: straight away, then turned off it to either side (radians), never back toward it.
constexpr float TURNS[] = {0.0f, 0.5236f, -0.5236f, 1.0472f, -1.0472f, 1.5708f, -1.5708f};

// A grenade on the ground still to burst, its fuse running: a hand grenade's or a charge's, or a mine's once set
// off.
bool Live(const cPhThrown& g) {
  return g.alive && !g.exploded && g.weaponType == WEAPON_GRANADE && std::isfinite(g.time) && g.time > 0.0f &&
         g.time <= LONGEST_FUSE && Finite(g.position) && Finite(g.velocity) &&
         g.velocity.SqrLen() < LYING_SPEED * LYING_SPEED;
}

cVector Turned(const cVector& flat, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return cVector(flat.x * c - flat.z * s, 0, flat.x * s + flat.z * c);
}
}  // namespace

bool GrenadeToFlee(const sBotWorld& w, const sSoldierRecord& s, const cVector& at, cVector& runTo) {
  if (!w.physics || !Finite(at) || s.inVehicle) return false;
  const cVector eye = BotEye(s, at);
  const cPhThrown* nearest = nullptr;
  float nearestDistance = 0, reach = 0;
  for (const cPhObject* b = w.physics->GetObjectA(); b; b = b->next) {
    if (!(b->id & PH_TYPE_PROJECTILE)) continue;
    const auto* g = dynamic_cast<const cPhThrown*>(b);
    if (!g || !Live(*g)) continue;
    const float blast = std::isfinite(g->outerRadius) ? std::clamp(g->outerRadius, 0.0f, MAX_GRENADE_BLAST) : 0.0f;
    const float d = FlatDistance(at, g->position);
    if (d > blast + GRENADE_MARGIN || (nearest && d >= nearestDistance)) continue;
    // Seen over the level, or heard rolling and bouncing.
    if (!ClearSight(w.physics, eye, g->position) && !Hears(w, eye, g->position)) continue;
    nearest = g;
    nearestDistance = d;
    reach = blast + GRENADE_MARGIN;
  }
  if (!nearest) return false;
  const cVector from = nearest->position;
  cVector away(at.x - from.x, 0, at.z - from.z);
  if (away.SqrLen() < 1e-4f) {
    const cVector facing = BotFacing(s);
    away = cVector(-facing.x, 0, -facing.z);  // on top of it: back the way it faces
  }
  if (away.SqrLen() < 1e-6f) away = cVector(0, 0, 1);
  away = ~away;
  const cVector knee(0, KNEE, 0);
  for (const float turn : TURNS) {
    const cVector way = Turned(away, turn);
    const cVector place = cVector(from.x, at.y, from.z) + way * (reach + 1.0f);
    if (ClearSight(w.physics, at + knee, place + knee)) {
      runTo = place;
      return true;
    }
  }
  runTo = cVector(from.x, at.y, from.z) + away * (reach + 1.0f);  // nothing clear: straight away, round what stands
  return true;
}
