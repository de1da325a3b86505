// Contact handling of the rigid body: level polygons near the body, its points sunk into them, body pairs through
// each other's boxes, and the impulses, corrections, collision damage and events that answer them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/Events.h"
#include "physics/BSPPrimitive.h"
#include "physics/BSPTree.h"
#include "physics/Collision.h"
#include "physics/ContactTests.h"
#include "physics/PhEngine.h"
#include "physics/PhObject.h"
#include "physics/PhProjectile.h"
#include "physics/SegmentTests.h"

namespace {
constexpr float LEVEL_CONTACT_DEPTH = 0.4f;
constexpr float SEPARATING_SPEED = 0.0001f;
constexpr float TANGENT_EPSILON = 1e-10f;
constexpr float COLLISION_DAMAGE_IMPULSE = 1000.0f;
constexpr float LEVEL_DAMAGE_SCALE = 0.02f;
constexpr float OBJECT_DAMAGE_SCALE = 0.1f;
constexpr float OBJECT_FRICTION = 0.6f;
constexpr float OBJECT_PUSH_APART = 0.1f;
constexpr float STATIC_RESTITUTION = 1.01f;
constexpr float QUERY_SPHERE_MARGIN = 1.01f;
constexpr u32 LEVEL_FACE_BITS = 0x4F0000;
// The shared impulses take back only part of each contact's approach; these passes take back the rest, with the
// velocity the step's forces are about to add, so that a body on ground it can stand on comes to rest.
constexpr int SETTLE_PASSES = 8;
// Points are pushed out to this depth, not to the plane, so that a resting point keeps its contact.
constexpr float CONTACT_SLOP = 0.002f;
// A pass that changes the body's speed by less than this ends the passes.
constexpr float SETTLE_CONVERGED = 1e-4f;

bool OwnerActive(const cBSPPrimitive& entry, const cPPoly& poly) {
  // Only polygons of static bodies carry PH_TYPE_STATIC_BODY, and their owner is the body.
  return static_cast<const cPhObject*>(poly.owner)->active;
}

// Gathers the polygons of a query's chain: each at most once (the query stamp), filtered by the body's mask.
// metStatic, when given, tells whether the chain held any polygon of a static body, taken or not.
int GatherPolygons(cBSPNode* chain, u32 stamp, u32 mask, cPPoly** out, int maximum, bool* metStatic = nullptr) {
  int n = 0;
  for (cBSPNode* node = chain; node; node = node->next) {
    for (sBSPLeaf* leaf = node->list; leaf; leaf = leaf->next) {
      cBSPPrimitive* entry = leaf->primitive;
      if (entry->stamp == stamp) continue;
      entry->stamp = stamp;
      if (metStatic && (entry->id & PH_TYPE_STATIC_BODY)) *metStatic = true;
      if (n >= maximum) continue;
      // The tree holds only level polygons: the world inserts primitives with face categories alone.
      cBSPPoly* poly = static_cast<cBSPPoly*>(entry);
      const u32 b = entry->id & mask & LEVEL_FACE_BITS;
      if (!b) continue;
      if ((b & PH_TYPE_STATIC_BODY) && !OwnerActive(*entry, *poly)) continue;
      out[n++] = poly;
    }
  }
  return n;
}

float Length(const cVector& v) { return v.Len(); }

// Scales a friction impulse (two tangent parts) back into the Coulomb cone of the given size.
void WithinCone(float j[2], float cap) {
  const float jl = std::sqrt(j[0] * j[0] + j[1] * j[1]);
  if (jl > cap) {
    const float scale = jl > 0.0f ? cap / jl : 0.0f;
    j[0] *= scale;
    j[1] *= scale;
  }
}
}  // namespace

cVector cPhObject::ApplyInverseInertia(cVector x) const {
  for (int k = 0; k < 3; ++k) x += axis[k] * ((inverseInertia[k] - 1.0f) * x.Dotproduct(axis[k]));
  return x;
}

float cPhObject::AngularPart(const cVector& r, const cVector& d) const {
  return d.Dotproduct(ApplyInverseInertia(r % d) % r);
}

void cPhObject::ApplyImpulseAtPoint(float x, float y, float z, const cVector& j) {
  velocity += j * inverseMass;
  const cVector r = cVector(x, y, z) - position;
  angularVelocity += ApplyInverseInertia(j % r);
}

int cPhObject::QueryLevelSphere(const cVector& centre, float r, cPPoly** out, int maximum) {
  if (!engine || !engine->tree) return 0;
  cBSPNode* chain = engine->tree->GetNodesInSphere(centre, r);
  return GatherPolygons(chain, engine->NextQueryStamp(), collideMask, out, maximum);
}

int cPhObject::QueryLevelSegment(const cVector& start, const cVector& end, cPPoly** out, int maximum) {
  if (!engine || !engine->tree) return 0;
  cBSPNode* chain = engine->tree->GetNodesOnSegment(start, end);
  return GatherPolygons(chain, engine->NextQueryStamp(), collideMask, out, maximum);
}

int cPhObject::CollideWithLevel(cPPoly** out, int maximum) {
  if (!engine || !engine->tree) return 0;
  const cVector centre = position + boxCentreOffset;
  const float reach = radius * QUERY_SPHERE_MARGIN;
  sLevelCache& c = levelCache;
  if (c.tree == engine->tree && c.leafs == engine->tree->leafsUsed && c.mask == collideMask &&
      c.maximum == maximum && c.centre == centre && c.radius == reach) {
    std::copy(c.polygons.begin(), c.polygons.end(), out);
    return int(c.polygons.size());
  }
  // Static bodies move and switch on and off: a query that met one, taken or not, is not kept.
  bool metStatic = false;
  cBSPNode* chain = engine->tree->GetNodesInSphere(centre, reach);
  const int n = GatherPolygons(chain, engine->NextQueryStamp(), collideMask, out, maximum, &metStatic);
  c.tree = metStatic ? nullptr : engine->tree;
  c.leafs = engine->tree->leafsUsed;
  c.mask = collideMask;
  c.maximum = maximum;
  c.centre = centre;
  c.radius = reach;
  c.polygons.assign(out, out + n);
  c.contactsKnown = false;
  return n;
}

float cPhObject::PointBehindPolygon(const cVector& point, const cPPoly& poly) {
  const float d = (point - poly.p0).Dotproduct(poly.normal);
  if (d >= 0.0f || d <= -LEVEL_CONTACT_DEPTH) return 0.0f;
  return InsideProjectedTriangle(poly.p0, poly.p1, poly.p2, poly.normal, point) ? d : 0.0f;
}

int cPhObject::ResolveCollisions(cPPoly** polygons, int count) {
  if (!engine) return 0;
  cCollision* const remembered = engine->ring.GetCurrent();
  if (!(collisionFlags & PH_COLLIDE_LEVEL)) return 0;
  cPhBase* owner = nullptr;
  const int taken = GatherLevelContacts(polygons, count, engine->ring.GetCount() - 1, owner);
  ResolveLevelContacts(remembered, taken, owner);
  return 0;
}

int cPhObject::GatherPointContacts(cPPoly** polygons, int count, int room, cPhBase*& owner) {
  cCollisionRing& ring = engine->ring;
  int taken = 0;
  for (int p = 0; p < count && taken < room; ++p) {
    cPPoly* poly = polygons[p];
    if ((poly->p0 - boxCentre).Dotproduct(poly->normal) >= 0.0f) continue;
    for (int j = 0; j < pointCount && taken < room; ++j) {
      const float d = PointBehindPolygon(worldPoints[j], *poly);
      if (d == 0.0f) continue;
      cCollision* rec = ring.Next();
      rec->direction = poly->normal;
      rec->position = worldPoints[j];
      rec->depth = d;
      rec->pointIndex = j;
      rec->polygon = poly;
      owner = poly->owner;
      ++taken;
    }
  }
  return taken;
}

int cPhObject::GatherLevelContacts(cPPoly** polygons, int count, int room, cPhBase*& owner) {
  sLevelCache& c = levelCache;
  const bool cachedQuery = c.tree && c.tree == engine->tree && size_t(count) == c.polygons.size() &&
                           std::equal(polygons, polygons + count, c.polygons.begin());
  if (cachedQuery && c.contactsKnown && c.room == room && c.boxCentre == boxCentre &&
      c.points.size() == size_t(pointCount) && std::equal(worldPoints, worldPoints + pointCount, c.points.begin())) {
    cCollisionRing& ring = engine->ring;
    for (const sLevelContact& k : c.contacts) {
      cCollision* rec = ring.Next();
      rec->direction = k.polygon->normal;
      rec->position = worldPoints[k.point];
      rec->depth = k.depth;
      rec->pointIndex = k.point;
      rec->polygon = k.polygon;
    }
    if (!c.contacts.empty()) owner = c.owner;
    return int(c.contacts.size());
  }
  cCollision* const before = engine->ring.GetCurrent();
  const int taken = GatherPointContacts(polygons, count, room, owner);
  c.contactsKnown = cachedQuery;
  if (cachedQuery) {
    c.room = room;
    c.boxCentre = boxCentre;
    c.points.assign(worldPoints, worldPoints + pointCount);
    c.contacts.clear();
    cCollision* rec = before;
    for (int k = 0; k < taken; ++k) {
      rec = rec->next;
      c.contacts.push_back({rec->pointIndex, rec->depth, rec->polygon});
    }
    c.owner = owner;
  }
  return taken;
}

void cPhObject::ResolveLevelContacts(cCollision* remembered, int taken, cPhBase* owner) {
  cCollisionRing& ring = engine->ring;
  if (!taken) {
    warmContacts.clear();
    return;
  }

  float S = 0;
  cCollision* E = remembered->next;
  for (cCollision* rec = remembered->next;; rec = rec->next) {
    S += rec->depth;
    if (rec->depth > E->depth) E = rec;
    if (rec == ring.GetCurrent()) break;
  }
  const float w = S != 0.0f ? 1.0f / S : 0.0f;
  for (cCollision* rec = remembered->next;; rec = rec->next) {
    if (SolveLevelContact(rec, friction) == 1) {
      const cVector& p = rec->position;
      ApplyImpulseAtPoint(p.x, p.y, p.z, rec->impulse * (w * rec->depth));
      if (rec->depth < -CONTACT_SLOP) SetPositionCorrection(rec->direction, -rec->depth - CONTACT_SLOP);
      const float excess = Length(rec->impulse) - COLLISION_DAMAGE_IMPULSE;
      if (excess > 0.0f && (id & PH_ID_NETMAIN)) {
        Damage(excess * LEVEL_DAMAGE_SCALE / mass * collisionDamageFactor + damageThreshold, 1.0f, 0, false, &p,
               &rec->impulse);
      }
    }
    if (rec == ring.GetCurrent()) break;
  }
  SettleLevelContacts(remembered->next, ring.GetCurrent(), taken, w);
  if (id != 0) {
    E->id = id;
    E->gameId = gameId;
    E->otherId = owner ? owner->id : 0;
    engine->PostCollision(EV_COLL_COLLISION, E);
  }
}

void cPhObject::SettleLevelContacts(cCollision* first, cCollision* last, int count, float share) {
  std::vector<sContactImpulse>& states = engine->contactImpulses;
  const size_t base = states.size();
  states.resize(base + size_t(count));
  // The passes work on the velocity after the step's forces (ApplyForces adds them next) and take them off again
  // at the end, so that the forces are balanced by the contacts instead of pressing the body in for a step.
  cVector dv, dw;
  PendingVelocity(dv, dw);
  cVector v = velocity + dv, w = angularVelocity + dw;
  int live = 0;
  bool warm = restSteps > 0;
  for (cCollision* rec = first;; rec = rec->next) {
    sContactImpulse& s = states[base + size_t(live)];
    s.point = rec->pointIndex;
    s.polygon = rec->polygon;
    s.n = rec->direction;
    s.r = rec->position - position;
    // What the shared pass gave along the normal (nothing for a contact that was separating).
    const float given = rec->impulse.Dotproduct(s.n) * (share * rec->depth);
    s.given = given > 0.0f ? given : 0.0f;
    s.added = 0.0f;
    s.friction[0] = s.friction[1] = 0.0f;
    // A tangent basis of the contact and the response of the point to a unit impulse along each direction.
    s.t[0] = ~(std::fabs(s.n.x) < 0.57735f ? cVector(1, 0, 0) % s.n : cVector(0, 1, 0) % s.n);
    s.t[1] = s.n % s.t[0];
    // The point's speed along d is v.d + w.(d x r); with W the spin of a unit impulse along d, that impulse
    // changes the speed by 1/m + W.(d x r).
    s.an = s.n % s.r;
    s.wn = ApplyInverseInertia(s.an);
    const float kn = inverseMass + s.wn.Dotproduct(s.an);
    if (kn > 0.0f) {
      s.kn = 1.0f / kn;
      for (int k = 0; k < 2; ++k) {
        s.at[k] = s.t[k] % s.r;
        s.wt[k] = ApplyInverseInertia(s.at[k]);
        const float kt = inverseMass + s.wt[k].Dotproduct(s.at[k]);
        s.kt[k] = kt > 0.0f ? 1.0f / kt : 0.0f;
      }
      // A contact that the last step had too starts from what the passes gave it then: a resting body needs
      // the same every step, and the passes then end at once.
      bool known = false;
      for (const sWarmContact& c : warmContacts) {
        if (c.point != s.point || c.polygon != s.polygon) continue;
        known = true;
        s.added = c.added;
        const float cap = friction * (s.given + s.added);
        const float fl = std::sqrt(c.friction[0] * c.friction[0] + c.friction[1] * c.friction[1]);
        const float scale = fl > cap ? (fl > 0.0f ? cap / fl : 0.0f) : 1.0f;
        s.friction[0] = c.friction[0] * scale;
        s.friction[1] = c.friction[1] * scale;
        v += (s.n * s.added + s.t[0] * s.friction[0] + s.t[1] * s.friction[1]) * inverseMass;
        w += s.wn * s.added + s.wt[0] * s.friction[0] + s.wt[1] * s.friction[1];
        break;
      }
      warm = warm && known;
      ++live;  // an immovable body takes no impulse
    }
    if (rec == last) break;
  }
  states.resize(base + size_t(live));
  // A resting body whose contacts all carry last step's impulses is left to the world's passes, which see every
  // group's impulses of this step at once: passes here would settle it against neighbours that have not had theirs
  // yet (a box leaning on another, both on the ground, then took some ninety world passes every step).
  for (int pass = 0; pass < SETTLE_PASSES && !warm; ++pass) {
    if (LevelPass(&states[base], live, v, w, pass & 1) < SETTLE_CONVERGED) break;
  }
  velocity = v - dv;
  angularVelocity = w - dw;
  engine->contactGroups.push_back({this, nullptr, base, size_t(live)});
  KeepLevelContacts(&states[base], live);
}

float cPhObject::LevelPass(sContactImpulse* states, int count, cVector& v, cVector& w, bool backwards) const {
  float largest = 0.0f;
  for (int k = 0; k < count; ++k) {
    sContactImpulse& s = states[backwards ? count - 1 - k : k];
    const float vn = v.Dotproduct(s.n) + w.Dotproduct(s.an);
    float added = s.added - vn * s.kn;
    if (added < 0.0f) added = 0.0f;
    const float dn = added - s.added;
    s.added = added;
    v += s.n * (dn * inverseMass);
    w += s.wn * dn;
    // Friction of these passes within the Coulomb cone of the whole normal impulse.
    float j[2];
    for (int k = 0; k < 2; ++k) j[k] = s.friction[k] - (v.Dotproduct(s.t[k]) + w.Dotproduct(s.at[k])) * s.kt[k];
    const float cap = friction * (s.given + s.added);
    WithinCone(j, cap);
    const float d0 = j[0] - s.friction[0], d1 = j[1] - s.friction[1];
    s.friction[0] = j[0];
    s.friction[1] = j[1];
    v += (s.t[0] * d0 + s.t[1] * d1) * inverseMass;
    w += s.wt[0] * d0 + s.wt[1] * d1;
    largest = std::fmax(largest, (std::fabs(dn) + std::fabs(d0) + std::fabs(d1)) * inverseMass);
  }
  return largest;
}

void cPhObject::KeepLevelContacts(const sContactImpulse* states, int count) {
  warmContacts.clear();
  for (int i = 0; i < count; ++i) {
    const sContactImpulse& s = states[i];
    warmContacts.push_back({s.point, s.polygon, s.added, {s.friction[0], s.friction[1]}});
  }
}

void cPhObject::PendingVelocity(cVector& dv, cVector& dw) const {
  cVector f = force, t = torque;
  if (contactCount != 0) {
    f += contactForce / contactCount;
    t += contactTorque / contactCount;
  }
  dv = f * (PH_STEP * inverseMass);
  dw = ApplyInverseInertia(t * PH_STEP);
}

namespace {
// The relative speed of a pair's contact point along the direction, and a push of j along it (on B, its opposite
// on A), on the velocities the passes work with.
float PairSpeed(const sPairDirection& x, const cVector& vA, const cVector& wA, const cVector& vB, const cVector& wB) {
  return (vB - vA).Dotproduct(x.d) + wB.Dotproduct(x.b) - wA.Dotproduct(x.a);
}
}  // namespace

void cPhObject::PairPush(const sPairDirection& x, float j, cPhObject& other, cVector* vw) const {
  vw[2] += x.d * (j * other.inverseMass);
  vw[3] += x.wb * j;
  vw[0] -= x.d * (j * inverseMass);
  vw[1] -= x.wa * j;
}

float cPhObject::PairPass(sPairImpulse* states, int count, cPhObject& other, cVector* vw, bool backwards) const {
  float largest = 0.0f;
  for (int i = 0; i < count; ++i) {
    sPairImpulse& s = states[backwards ? count - 1 - i : i];
    // The shared pass pushed each contact on its own, one after the other: these passes may take back what it
    // gave, down to no push at all, so that a contact it pushed too hard does not leave the pair turning.
    float added = s.added - PairSpeed(s.n, vw[0], vw[1], vw[2], vw[3]) * s.n.k;
    if (added < -s.given) added = -s.given;
    const float dn = added - s.added;
    s.added = added;
    PairPush(s.n, dn, other, vw);
    float j[2];
    for (int k = 0; k < 2; ++k) j[k] = s.friction[k] - PairSpeed(s.t[k], vw[0], vw[1], vw[2], vw[3]) * s.t[k].k;
    const float cap = OBJECT_FRICTION * (s.given + s.added);
    WithinCone(j, cap);
    const float d0 = j[0] - s.friction[0], d1 = j[1] - s.friction[1];
    s.friction[0] = j[0];
    s.friction[1] = j[1];
    PairPush(s.t[0], d0, other, vw);
    PairPush(s.t[1], d1, other, vw);
    largest = std::fmax(largest, (std::fabs(dn) + std::fabs(d0) + std::fabs(d1)) *
                                     std::fmax(inverseMass, other.inverseMass));
  }
  return largest;
}

void cPhObject::SettlePairContacts(cPhObject* other, cCollision** batch, int n) {
  std::vector<sPairImpulse>& states = engine->pairImpulses;
  const size_t base = states.size();
  states.resize(base + size_t(n));
  cVector dvA, dwA, dvB, dwB;
  PendingVelocity(dvA, dwA);
  other->PendingVelocity(dvB, dwB);
  // Velocity and spin of A, then of B, after the step's forces.
  cVector vw[4] = {velocity + dvA, angularVelocity + dwA, other->velocity + dvB, other->angularVelocity + dwB};
  const auto direction = [&](sPairDirection& x, const cVector& d, const cVector& rA, const cVector& rB) {
    x.d = d;
    x.a = d % rA;
    x.b = d % rB;
    x.wa = ApplyInverseInertia(x.a);
    x.wb = other->ApplyInverseInertia(x.b);
    const float k = inverseMass + other->inverseMass + x.wa.Dotproduct(x.a) + x.wb.Dotproduct(x.b);
    x.k = k > 0.0f ? 1.0f / k : 0.0f;
  };
  const u32 step = engine->stepCount;
  int live = 0;
  bool warm = restSteps > 0 && other->restSteps > 0;
  for (int i = 0; i < n; ++i) {
    const cCollision* rec = batch[i];
    sPairImpulse& s = states[base + size_t(live)];
    const int point = rec->pointIndex;
    // The shared pass records B's points in A's box first, with the point's own position.
    s.point = point;
    s.side = point < other->GetPointCount() && rec->position == other->worldPoints[point] ? 1 : -1;
    const cVector& p = rec->position;
    const cVector rA = p - position, rB = p - other->position;
    direction(s.n, rec->direction, rA, rB);
    if (!(s.n.k > 0.0f)) continue;  // two immovable bodies exchange nothing
    const cVector& nd = rec->direction;
    const cVector t0 = ~(std::fabs(nd.x) < 0.57735f ? cVector(1, 0, 0) % nd : cVector(0, 1, 0) % nd);
    direction(s.t[0], t0, rA, rB);
    direction(s.t[1], nd % t0, rA, rB);
    // The shared pass gave A the impulse and B its opposite.
    const float given = -rec->impulse.Dotproduct(nd);
    s.given = given > 0.0f ? given : 0.0f;
    // The passes start from the whole push the contact had in the last step (none for a new one), taking back
    // the shared pass's: pushed point by point, that pass leaves the pair turning.
    float total = 0.0f;
    s.friction[0] = s.friction[1] = 0.0f;
    bool known = false;
    for (const sWarmPairContact& c : warmPairContacts) {
      if (c.other != other || c.step + 1 != step || c.point != s.point || c.side != s.side) continue;
      known = true;
      total = c.added;
      const float cap = OBJECT_FRICTION * total;
      const float fl = std::sqrt(c.friction[0] * c.friction[0] + c.friction[1] * c.friction[1]);
      const float scale = fl > cap ? (fl > 0.0f ? cap / fl : 0.0f) : 1.0f;
      s.friction[0] = c.friction[0] * scale;
      s.friction[1] = c.friction[1] * scale;
      PairPush(s.t[0], s.friction[0], *other, vw);
      PairPush(s.t[1], s.friction[1], *other, vw);
      break;
    }
    s.added = total - s.given;
    PairPush(s.n, s.added, *other, vw);
    warm = warm && known;
    ++live;
  }
  states.resize(base + size_t(live));
  // As for the level contacts: a resting pair whose contacts all carry last step's impulses settles in the world's
  // passes.
  for (int pass = 0; pass < SETTLE_PASSES && !warm; ++pass) {
    if (PairPass(&states[base], live, *other, vw, pass & 1) < SETTLE_CONVERGED) break;
  }
  velocity = vw[0] - dvA;
  angularVelocity = vw[1] - dwA;
  other->velocity = vw[2] - dvB;
  other->angularVelocity = vw[3] - dwB;
  engine->contactGroups.push_back({this, other, base, size_t(live)});
  KeepPairContacts(other, &states[base], live);
}

void cPhObject::KeepPairContacts(const cPhObject* other, const sPairImpulse* states, int count) {
  const u32 step = engine->stepCount;
  std::erase_if(warmPairContacts, [&](const sWarmPairContact& c) { return c.other == other || c.step + 1 < step; });
  for (int i = 0; i < count; ++i) {
    const sPairImpulse& s = states[i];
    warmPairContacts.push_back({other, step, s.point, s.side, s.given + s.added, {s.friction[0], s.friction[1]}});
  }
}

float cPhObject::SettleGroup(const sContactGroup& group, bool keep, bool backwards) {
  cVector dvA, dwA;
  PendingVelocity(dvA, dwA);
  if (!group.other) {
    sContactImpulse* states = &engine->contactImpulses[group.first];
    if (keep) {
      KeepLevelContacts(states, int(group.count));
      return 0.0f;
    }
    cVector v = velocity + dvA, w = angularVelocity + dwA;
    const float change = LevelPass(states, int(group.count), v, w, backwards);
    velocity = v - dvA;
    angularVelocity = w - dwA;
    return change;
  }
  cPhObject& other = *group.other;
  sPairImpulse* states = &engine->pairImpulses[group.first];
  if (keep) {
    KeepPairContacts(&other, states, int(group.count));
    return 0.0f;
  }
  cVector dvB, dwB;
  other.PendingVelocity(dvB, dwB);
  cVector vw[4] = {velocity + dvA, angularVelocity + dwA, other.velocity + dvB, other.angularVelocity + dwB};
  const float change = PairPass(states, int(group.count), other, vw, backwards);
  velocity = vw[0] - dvA;
  angularVelocity = vw[1] - dwA;
  other.velocity = vw[2] - dvB;
  other.angularVelocity = vw[3] - dwB;
  return change;
}

int cPhObject::SolveLevelContact(cCollision* rec, float mu) {
  const cVector& n = rec->direction;
  const cVector r = rec->position - position;
  const cVector u = PointVelocity(r);
  const float vn = u.Dotproduct(n);
  if (vn > SEPARATING_SPEED) return 0;
  const float kn = AngularPart(r, n) + inverseMass;
  // Guard: an immovable body (no inverse mass or inertia) takes no impulse.
  if (!(kn > 0.0f)) return 0;
  const float Kn = -1.0f / kn;
  rec->impulse = n * (Kn * vn);
  const cVector t = u - n * vn;
  const float tl = t.Len();
  if (tl < TANGENT_EPSILON) return 1;
  const cVector th = t * (1.0f / tl);
  const float kt = AngularPart(r, th) + inverseMass;
  float jt = kt > 0.0f ? -tl / kt : 0.0f;
  if (jt < Kn * mu) jt = Kn * mu;
  rec->impulse += th * jt;
  return 1;
}

void cPhObject::ImpulseAgainstObject(cVector& j, const cVector& n, float x, float y, float z, cPhObject* other) {
  const cVector p(x, y, z);
  const cVector rA = p - position;
  const cVector rB = p - other->position;
  const cVector rel = PointVelocity(rA) - other->PointVelocity(rB);
  const float vn = rel.Dotproduct(n);
  j.Set(0, 0, 0);
  if (vn >= 0.0f) return;
  const float K = AngularPart(rA, n) + other->AngularPart(rB, n) + inverseMass + other->inverseMass;
  // Guard: two immovable bodies exchange nothing.
  if (!(K > 0.0f)) return;
  // Each part changes the point's relative speed by at most 1, and never by more than that speed: a larger push
  // would throw slowly meeting bodies apart (stacked ones bounce, turn and topple). The settling passes give
  // faster contacts the rest.
  const float Kn = -std::fmin(-vn, 1.0f) / K;
  const cVector t = rel - n * vn;
  const float tl = t.Len();
  float jt = 0.0f;
  if (tl >= TANGENT_EPSILON) {
    const cVector th = t * (1.0f / tl);
    const float Kt = AngularPart(rA, th) + other->AngularPart(rB, th) + inverseMass + other->inverseMass;
    jt = Kt > 0.0f ? -std::fmin(tl, 1.0f) / Kt : 0.0f;
    if (jt < OBJECT_FRICTION * Kn) jt = OBJECT_FRICTION * Kn;
    j = n * Kn - th * jt;
    return;
  }
  j = n * Kn;
}

void cPhObject::ImpulseAgainstStatic(cVector& j, const cVector& n, float x, float y, float z) {
  const cVector r = cVector(x, y, z) - position;
  const float vn = PointVelocity(r).Dotproduct(n);
  const float k = inverseMass + AngularPart(r, n);
  j = k > 0.0f ? n * (-STATIC_RESTITUTION * vn / k) : cVector(0, 0, 0);
}

void cPhObject::ImpulseAlongRelativeVelocity(cVector& j, float x, float y, float z, cPhObject* other) {
  const cVector p(x, y, z);
  const cVector rA = p - position;
  const cVector rB = p - other->position;
  const cVector rel = PointVelocity(rA) - other->PointVelocity(rB);
  j.Set(0, 0, 0);
  if (rel.Len() < TANGENT_EPSILON) return;
  const cVector d = ~rel;
  const float k = inverseMass + other->inverseMass + AngularPart(rA, d) + other->AngularPart(rB, d);
  if (k > 0.0f) j = d * (-1.0f / k);
}

int cPhObject::SphereAgainstFaceEdges(int face, const cVector& centre, float r) {
  if (!engine || face < 0 || face >= faceCount) return 0;
  UpdateFaces();
  const cPPoly& f = faceRecords[face];
  const cVector* corners[3] = {&f.p0, &f.p1, &f.p2};
  int found = 0;
  for (int i = 0; i < 3; ++i) {
    sContact sphere;
    sphere.position = centre;
    sphere.radius = r;
    if (!(ContactSegmentSphere(*corners[i], *corners[(i + 1) % 3], sphere) > 0.0f)) continue;
    cCollision* rec = engine->ring.Next();
    rec->position = sphere.point;
    rec->direction = sphere.normal;
    rec->depth = sphere.depth;
    rec->pointIndex = i;
    rec->polygon = &faceRecords[face];
    ++found;
  }
  return found;
}

int cPhObject::PointsInBox(const cVector& centre, const cVector axes[3], const cVector& half, const cVector* points,
                           int count, float normalSign, cCollision** batch, int n, int maximum,
                           const cVector* pairNormal) {
  if (pairNormal) {
    // Out of the box towards the points' body, and how far the box reaches that way.
    const cVector out = *pairNormal * normalSign;
    const float reach = half.x * std::fabs(axes[0].Dotproduct(out)) + half.y * std::fabs(axes[1].Dotproduct(out)) +
                        half.z * std::fabs(axes[2].Dotproduct(out));
    for (int i = 0; i < count && n < maximum; ++i) {
      const cVector rel = points[i] - centre;
      // A point on the box's side, a rounding error outside it, still meets the face it rests on.
      bool inside = true;
      for (int k = 0; k < 3 && inside; ++k) inside = std::fabs(rel.Dotproduct(axes[k])) <= half[k] + CONTACT_SLOP;
      const float depth = reach - rel.Dotproduct(out);
      if (!inside || !(depth > 0.0f)) continue;
      cCollision* rec = engine->ring.Next();
      rec->position = points[i];
      rec->direction = *pairNormal;
      rec->depth = -depth;
      rec->pointIndex = i;
      rec->polygon = nullptr;
      batch[n++] = rec;
    }
    return n;
  }
  for (int i = 0; i < count && n < maximum; ++i) {
    sContact probe;
    probe.position = points[i];
    probe.radius = 0.0f;
    const float d = ContactBoxSphere(probe, centre, axes, half);
    if (!(d > 0.0f)) continue;
    cCollision* rec = engine->ring.Next();
    rec->position = probe.position;
    rec->direction = probe.normal * normalSign;
    rec->depth = -d;
    rec->pointIndex = i;
    rec->polygon = nullptr;
    batch[n++] = rec;
  }
  return n;
}

int cPhObject::CollideWithObject(cPhObject* other) {
  if (!engine) return 0;
  // A projectile handles the pair itself, once: the pair handling below would answer the same contacts a second
  // time. Two projectiles would hand the pair back and forth, so a projectile keeps a pair with another.
  if ((other->id & PH_TYPE_PROJECTILE) && !(id & PH_TYPE_PROJECTILE)) return other->CollideWithObject(this);
  // A soldier meets bodies with its own ellipsoid.
  if (IsSoldierBody(other->id) && !IsSoldierBody(id)) return other->CollideWithObject(this);
  // A body whose point count is not its own carries a turret: only it knows both of its boxes.
  if (other->GetPointCount() != other->pointCount && GetPointCount() == pointCount) {
    return other->CollideWithObject(this);
  }
  if ((collisionFlags & PH_COLLIDE_SPHERE_PRETEST) && (other->collisionFlags & PH_COLLIDE_SPHERE_PRETEST)) {
    const float reach = radius + other->radius;
    if (reach * reach < (boxCentre - other->boxCentre).SqrLen()) return 0;
  }
  cVector normal;
  if (!PairNormal(*other, normal)) return 0;
  cCollision** batch = engine->batch;
  const int room = engine->ring.GetCount() - 1;
  int n = PointsInBox(boxCentre, axis, boxSize * 0.5f, other->worldPoints, other->pointCount, 1.0f, batch, 0, room,
                      &normal);
  n = PointsInBox(other->boxCentre, other->axis, other->boxSize * 0.5f, worldPoints, pointCount, -1.0f, batch, n, room,
                  &normal);
  return AnswerPairContacts(other, batch, n);
}

int cPhObject::AnswerPairContacts(cPhObject* other, cCollision** batch, int n) {
  if (!n) return 0;
  cCollision* strongest = nullptr;
  float strongestSq = -1.0f;
  for (int i = 0; i < n; ++i) {
    cCollision* rec = batch[i];
    const cVector& p = rec->position;
    cVector J;
    other->ImpulseAgainstObject(J, rec->direction, p.x, p.y, p.z, this);
    ApplyImpulseAtPoint(p.x, p.y, p.z, J);
    other->ApplyImpulseAtPoint(p.x, p.y, p.z, -J);
    rec->impulse = J;
    if (J.SqrLen() > strongestSq) {
      strongestSq = J.SqrLen();
      strongest = rec;
    }
    const float excess = J.Len() - COLLISION_DAMAGE_IMPULSE;
    if (excess > 0.0f) {
      const float S = excess * OBJECT_DAMAGE_SCALE;
      const cVector minusJ = -J;
      // A body without mass takes no damage from a push.
      if ((id & PH_ID_NETMAIN) && mass > 0.0f) {
        Damage(S / mass * collisionDamageFactor + damageThreshold, 1.0f, other->gameId, false, &p, &J);
      }
      if ((other->id & PH_ID_NETMAIN) && other->mass > 0.0f) {
        other->Damage(S / other->mass * other->collisionDamageFactor + other->damageThreshold, 1.0f, gameId, false,
                      &p, &minusJ);
      }
    }
    SetPositionCorrection(rec->direction, OBJECT_PUSH_APART * rec->depth);
    other->SetPositionCorrection(rec->direction, -OBJECT_PUSH_APART * rec->depth);
  }
  SettlePairContacts(other, batch, n);
  strongest->id = id;
  strongest->gameId = gameId;
  strongest->otherId = other->id;
  strongest->otherGameId = other->gameId;
  engine->PostCollision(EV_COLL_COLLISION, strongest);
  return 2;
}
