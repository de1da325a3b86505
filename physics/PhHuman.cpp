#include "physics/PhHuman.h"

#include <algorithm>
#include <cmath>

#include "Graphics_Engine/Bone.h"
#include "kernel/Events.h"
#include "network/NetClient.h"
#include "physics/CarControl.h"
#include "physics/Collision.h"
#include "physics/ContactTests.h"
#include "physics/PhEngine.h"
#include "physics/PhProjectile.h"
#include "physics/PhRagdoll.h"
#include "physics/SegmentTests.h"
#include "physics/SphereSpace.h"
#include "physics/WeaponPush.h"

namespace {
constexpr u32 HUMAN_COLLIDE_MASK = 0x1D80000;
constexpr u32 SOLDIER_ONLY_FACE = 0x80007;  // soldier-only faces of material 7 cause no damage
constexpr float PUSH_SHARE = 0.9f;
constexpr float GUARD = 0.01f;
constexpr float STEP_HEIGHT = 0.25f;
constexpr float REST_SPEED_SQ = 0.009604f;  // 0.098 squared
constexpr float CAR_PUSH = 17.0f;
constexpr float IMPACT_FORCE = 300000.0f;
constexpr int RELEASE_STEPS = 20;
constexpr float NO_HIT = 10000.0f;
constexpr float SEPARATION = 0.35f;
constexpr float HIT_BOUNDS_MARGIN = 0.01f;  // metres around the hit shapes' box
constexpr float HIT_BOUNDS_SLACK = 1e-5f;   // and a share of the coordinates, for far-off places

cVector FlatUnit(const cVector& v) { return ~cVector(v.x, 0, v.z); }

// Where the segment a-b first enters the sphere, as a distance along it from a; -1 when it misses the sphere.
float SphereEntry(const cVector& a, const cVector& b, const cVector& centre, float r) {
  const cVector d = b - a;
  const float length = d.Len();
  if (!(length > 0)) return (centre - a).SqrLen() <= r * r ? 0.0f : -1.0f;
  const cVector u = d * (1.0f / length);
  const cVector m = a - centre;
  const float bq = m.Dotproduct(u);
  const float cq = m.SqrLen() - r * r;
  if (cq <= 0) return 0.0f;  // starts inside
  const float disc = bq * bq - cq;
  if (disc < 0) return -1.0f;
  const float t = -bq - std::sqrt(disc);
  return (t >= 0 && t <= length) ? t : -1.0f;
}

// How far a soldier's limbs may move, in metres, over the few frames the server holds his pose back.
constexpr float HELD_POSE_REACH = 0.5f;

// True only when the segment a-b surely passes outside the box; anything not finite answers false.
bool SegmentMissesBox(const cVector& a, const cVector& b, const cBox3d& box) {
  float t0 = 0.0f, t1 = 1.0f;
  for (int k = 0; k < 3; ++k) {
    const float d = b[k] - a[k];
    if (!(std::isfinite(a[k]) && std::isfinite(d) && box.min[k] <= box.max[k])) return false;
    if (d == 0.0f) {
      if (a[k] < box.min[k] || a[k] > box.max[k]) return true;
      continue;
    }
    float ta = (box.min[k] - a[k]) / d, tb = (box.max[k] - a[k]) / d;
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return true;
  }
  return false;
}
}  // namespace

cPhHuman::cPhHuman(u32 flags) {
  id = flags | PH_TYPE_HUMAN;
  collideMask = HUMAN_COLLIDE_MASK;
  radius = 1.0f;
  shapeMatrix.Ident();
  auto* c = new cHumanControl;
  SetControl(c);
  c->SetHuman(this);
  c->Set(this);
}

cPhHuman::~cPhHuman() {
  if (cHumanControl* c = Human()) {
    if (c->GetVehicleControl()) c->GetVehicleControl()->RemovePassanger(c, false);
  }
  if (parent) parent->RemoveWatcher(&parent);
  if (carrier) carrier->RemoveWatcher(&carrier);
  // Only a client still running holds the record; a closed session has dropped it already.
  if (netRegistered && netClient && ActiveNetClient() == netClient) netClient->RemoveInteligentObject(&network);
  // A ragdoll takes the control over (and joins the world) when ragdolls are on; else the control ends here.
  MakeRagdoll(*this);
}

void cPhHuman::SetSkeleton(cBone* root) {
  skeleton = root;
  shapeCount = builtCount = 0;
  walked = false;
}

void cPhHuman::Place(const cVector* position_, const cVector* direction) {
  PlaceAt(position_ ? *position_ : position, direction ? *direction : cVector(0, 0, 1), true);
}

void cPhHuman::AddForceAtPoint(float x, float y, float z, const cVector* f) {
  lastForcePoint.Set(x, y, z);
  lastForce = f ? *f : cVector(0, 0, 0);
}

void cPhHuman::UpdateOrientation() {
  cHumanControl* c = Human();
  cVector y(0, 1, 0), z(0, 0, 1);
  if (c && c->GetMoveMode() == STANCE_LIE && c->GetViewUp().SqrLen() > 0) {
    y = ~c->GetViewUp();
    z = ~(z - y * z.Dotproduct(y));
    if (z.SqrLen() == 0) z = ~cVector(0, -y.z, y.y);
  }
  z = TurnAbout(z, y, c ? -c->GetYaw() : 0.0f);
  axis[1] = y;
  axis[2] = z;
  axis[0] = y % z;
}

void cPhHuman::PlaceAt(const cVector& where, const cVector& direction, bool drop) {
  ResetMotion();
  position = where;
  if (drop) position.y += 2.0f;
  cHumanControl* c = Human();
  const cVector d = ~direction;
  if (c) c->SetYaw(0);
  UpdateOrientation();
  if (c) c->SetYaw(-std::atan2(d.Dotproduct(axis[0]), d.Dotproduct(axis[2])));
  UpdateOrientation();
  previousPosition = position;
  if (drop && engine) {
    cVector start = position;
    if (engine->GetNearestPoint(start, cVector(0, -1, 0), 10.0f) >= 0) {
      position = start + cVector(0, 0.1f, 0);
    } else {
      position = previousPosition;
    }
  }
  awake = HUMAN_AWAKE_STEPS;
  motionInterpolator.Force(position, velocity);
  if (c) {
    pitchInterpolator.Force(c->GetPitch());
    yawInterpolator.Force(c->GetYaw());
  }
  UpdateShape();
  savedCentre = boxCentre;
  previousPosition = position;
}

// Hit shapes and the box.

void cPhHuman::AddShape(int kind, const cVector& a, const cVector& b, float r, const sShapeSource& source) {
  if (shapeCount >= HUMAN_HIT_SHAPES) return;
  sHitShape& s = modelShapes[shapeCount++];
  s.kind = kind;
  s.a = a;
  s.b = b;
  s.radius = r;
  s.factor = source.factor;
  s.bone = source.bone;
}

void cPhHuman::ListShapeSources(const cBone* bone) {
  for (cBone* child : bone->childs) {
    if (!child) continue;
    if (child->CarriesHitShape()) {
      const float r = cVector(child->vectors[3], child->vectors[4], child->vectors[5]).Len();
      shapeSources.push_back({bone, child, r, child->length, child->spherePos, child->sphereSize, child->zoneFactor,
                              child->cylinder != 0, child->sphere != 0});
    }
    ListShapeSources(child);
  }
}

void cPhHuman::AddBoneShapes(bool& boxEmpty) {
  const auto grow = [&](const cVector& v) {
    if (boxEmpty) {
      localBox.min = localBox.max = v;
      boxEmpty = false;
      return;
    }
    for (int k = 0; k < 3; ++k) {
      localBox.min[k] = std::min(localBox.min[k], v[k]);
      localBox.max[k] = std::max(localBox.max[k], v[k]);
    }
  };
  for (const sShapeSource& source : shapeSources) {
    if (shapeCount >= HUMAN_HIT_SHAPES) return;
    const cVector p = source.from->worldMatrix.GetTranslate();
    const cVector q = source.bone->worldMatrix.GetTranslate();
    if (source.cylinder) {
      const cVector end = p + (q - p) * source.length;
      AddShape(1, p, end, source.radius, source);
      grow(p);
      grow(end);
    }
    if (source.sphere && shapeCount < HUMAN_HIT_SHAPES) {
      const float rs = source.radius * source.sphereSize;
      const cVector k = q + (q - p) * source.spherePos;
      AddShape(0, k, k, rs, source);
      grow(k + cVector(rs, rs, rs));
      grow(k - cVector(rs, rs, rs));
    }
  }
}

void cPhHuman::UpdateShape() {
  cMatrix view;
  if (cHumanControl* c = Human()) {
    c->GetMatrix(view);
  } else {
    view.Ident();
    view.SetTranslate(position);
  }
  // The model's quarter turn about the vertical, worked out once: every soldier asks for it every step.
  static const cMatrix QUARTER_TURN = [] {
    cMatrix m;
    m.Ident();
    m.RotateByAxis(cVector(0, 1, 0), 1.5707964f);
    return m;
  }();
  shapeMatrix = QUARTER_TURN;
  shapeMatrix.Concat(view);
  const bool withParent = parent != nullptr;
  const u32 poses = skeleton ? skeleton->posesWritten : 0;
  if (!walked || walkedPoses != poses || walkedSkeleton != skeleton || walkedWithParent != withParent) {
    bool boxEmpty = true;
    if (!parent) {
      localBox.min = localBox.max = cVector(0, 0, 0);
      boxEmpty = false;
    }
    shapeCount = 0;
    if (walkedSkeleton != skeleton || !walked) {
      shapeSources.clear();
      if (skeleton) ListShapeSources(skeleton);
    }
    AddBoneShapes(boxEmpty);
    if (boxEmpty) localBox.min = localBox.max = cVector(0, 0, 0);
    modelBox = localBox;
    builtCount = shapeCount;
    walked = true;
    walkedPoses = poses;
    walkedSkeleton = skeleton;
    walkedWithParent = withParent;
  }
  shapeCount = builtCount;
  shapesPlaced = false;
  // Model space to body space: the model's Z runs along the body's -X, its X along the body's Z.
  const cBox3d model = modelBox;
  localBox = model;
  localBox.min.x = -model.max.z;
  localBox.max.x = -model.min.z;
  localBox.min.z = model.min.x;
  localBox.max.z = model.max.x;
  boxSize = localBox.max - localBox.min;
  localBoxCentre = (localBox.max + localBox.min) * 0.5f;
  boxCentreOffset = LocalToWorldDir(localBoxCentre);
  boxCentre = position + boxCentreOffset;
}

void cPhHuman::PlaceShapes() {
  if (shapesPlaced) return;
  cVector lo(0, 0, 0), hi(0, 0, 0);
  for (int i = 0; i < builtCount; ++i) {
    sHitShape& s = shapes[i];
    s = modelShapes[i];
    s.a.Rotate(shapeMatrix);
    if (s.kind == 1) {
      s.b.Rotate(shapeMatrix);
    } else {
      s.b = s.a;
    }
    for (int k = 0; k < 3; ++k) {
      const float low = std::min(s.a[k], s.b[k]) - s.radius, high = std::max(s.a[k], s.b[k]) + s.radius;
      lo[k] = i == 0 ? low : std::min(lo[k], low);
      hi[k] = i == 0 ? high : std::max(hi[k], high);
    }
  }
  // The shape tests round: the margin keeps a grazing hit inside the box. A shape with NaN parts never hits.
  for (int k = 0; k < 3; ++k) {
    const float margin = HIT_BOUNDS_MARGIN + HIT_BOUNDS_SLACK * std::max(std::fabs(lo[k]), std::fabs(hi[k]));
    lo[k] -= margin;
    hi[k] += margin;
  }
  shapesBounds = cBox3d(lo, hi);
  shapesPlaced = true;
}

float cPhHuman::GetExposure(const cVector& from, bool weighted) {
  if (skeleton && skeleton->CatchUpPose()) shapeCount = 0;
  if (builtCount == 0 || shapeCount == 0) UpdateShape();
  PlaceShapes();
  float total = 0, visible = 0;
  for (int i = 0; i < shapeCount; ++i) {
    const sHitShape& s = shapes[i];
    const cVector point = s.kind == 1 ? (s.a + s.b) * 0.5f : s.a;
    const float w = weighted ? s.factor : 1.0f;
    total += w;
    if (!engine || !engine->IsBlocked(from, point - from, 1.0f)) visible += w;
  }
  return (shapeCount == 0 || total == 0) ? 1.0f : visible / total;
}


// The step.

void cPhHuman::Integrate(float dt) {
  shapeCount = 0;
  if (damage < maxDamage) lastHitBone = nullptr;
  if (!(awake != 0 || (settle != 0 && parent))) return;
  stoodOn = nullptr;
  UpdateShape();
  savedAxis[0] = axis[0];
  savedAxis[1] = axis[2];
  MoveByControl(dt);
}

void cPhHuman::MoveByControl(float dt) {
  if (cHumanControl* c = Human()) c->UpdateMotion(dt);
  position += velocity * dt;
  boxCentre = position + boxCentreOffset;
  groundNormal.Set(0, 0, 0);
  inAir = 1;
  onGround = 0;
  groundOwner = 0;
}

int cPhHuman::CollideWithLevel(cPPoly** out, int maximum) {
  const bool gather = parent ? (maxDamage > 0 && !(parent->id & PH_TYPE_GUNBASE)) : awake != 0;
  if (!gather) return 0;
  return QueryLevelSphere(boxCentre, radius * 1.01f, out, std::min(maximum, PH_SCRATCH_POLYGONS));
}

// Inline: the level contacts turn every face corner into sphere space, each soldier each step.
inline cVector cPhHuman::ToSphere(const cVector& v) const {
  return ScaleAlongAxes(v, axis[0], sphereScale[0], axis[2], sphereScale[1]);
}

inline cVector cPhHuman::FromSphere(const cVector& v) const {
  return ScaleAlongAxes(v, axis[0], 1.0f / sphereScale[0], axis[2], 1.0f / sphereScale[1]);
}

std::vector<cPhHuman::sFaceCopy>& cPhHuman::Scratch() {
  thread_local std::vector<sFaceCopy> faces(PH_SCRATCH_POLYGONS);
  return faces;
}

int cPhHuman::ResolveCollisions(cPPoly** polygons, int count) {
  count = std::min(count, PH_SCRATCH_POLYGONS);
  std::vector<sFaceCopy>& scratch = Scratch();
  int n = 0;
  for (int i = 0; i < count; ++i) {
    scratch[size_t(n)].source = polygons[i];
    scratch[size_t(n)].body = nullptr;
    scratch[size_t(n)].owner = polygons[i]->owner ? polygons[i]->owner->id : 0;
    scratch[size_t(n)].flip = false;
    ++n;
  }
  return ResolveFaces(n, savedCentre);
}

int cPhHuman::ResolveFaces(int count, const cVector& saved) {
  if (count <= 0) return 0;
  std::vector<sFaceCopy>& scratch = Scratch();
  cHumanControl* control_ = Human();
  const float maxSlope = control_ ? control_->maxSlope : 0.70710677f;
  savedHeight = position.y;
  cVector c = position + boxCentreOffset;
  const float dx = boxSize.x, dy = boxSize.y, dz = boxSize.z;
  sphereScale[0] = SphereScale(dy, dx);
  sphereScale[1] = SphereScale(dy, dz);
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    // The fields the copy keeps, not the whole record: its sphere-space face is written below.
    const sFaceCopy& in = scratch[size_t(i)];
    const cPPoly& f = *in.source;
    const bool flip = in.flip;
    const cVector normal = flip ? -f.normal : f.normal;
    if ((saved - f.p0).Dotproduct(normal) <= 0) continue;
    const u32 owner = in.owner;
    cPhObject* const body = in.body;
    sFaceCopy& copy = scratch[size_t(kept++)];
    copy.source = &f;
    copy.owner = owner;
    copy.body = body;
    copy.flip = flip;
    copy.normal = normal;
    copy.face.owner = f.owner;
    // The corners and the face normal only: the contact tests read no edge normals.
    copy.face.p0 = ToSphere(f.p0);
    copy.face.p1 = ToSphere(flip ? f.p2 : f.p1);
    copy.face.p2 = ToSphere(flip ? f.p1 : f.p2);
    copy.face.CalcNormal();
    copy.responded = false;
  }
  c = ToSphere(c);
  const float r = dy * 0.5f;
  bool any = false;
  if (r > 0) {
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i < kept; ++i) {
        sFaceCopy& copy = scratch[size_t(i)];
        if (pass == 1 && copy.responded) continue;
        sContact s;
        s.position = c;
        s.radius = r;
        if (!(ContactTriangleSphere(copy.face, s, pass == 1) > 0)) continue;
        RespondToContact(s, copy, copy.normal.y > maxSlope, c);
        copy.responded = true;
        any = true;
      }
    }
  }
  c = FromSphere(c);
  for (int i = 0; i < kept; ++i) {
    const sFaceCopy& copy = scratch[size_t(i)];
    cVector h;
    float t;
    if (!SegmentHitsPolygon(saved, c, *copy.source, h, t)) continue;
    c = (saved - h).Dotproduct(copy.normal) >= GUARD ? saved : saved + copy.normal * GUARD;
  }
  position = c - boxCentreOffset;
  boxCentre = c;
  return any ? 2 : 0;
}

void cPhHuman::RespondToContact(const sContact& contact, sFaceCopy& copy, bool walkable, cVector& c) {
  cHumanControl* h = Human();
  const cVector push = contact.normal * contact.depth;
  c += push * PUSH_SHARE;
  const float pen = FromSphere(push).Len();
  inAir = 0;
  cVector nw = copy.normal;
  if (contact.edgeContact) {
    nw = ToSphere(contact.normal);
    nw = nw.SqrLen() < 1e-20f ? cVector(0, 0, 0) : ~nw;
  }
  const cVector point = FromSphere(contact.point);
  const u32 owner = copy.owner;
  cPhObject* ownerBody = copy.body;
  const float maxSlope = h ? h->maxSlope : 0.70710677f;
  float u;
  if ((owner & PH_TYPE_CAR) && ownerBody) {
    u = nw.Dotproduct(velocity - ownerBody->velocity);
    if (nw.y > maxSlope) stoodOn = ownerBody;
    if (!(id & PH_FLAG_FK)) {
      cVector f(0, 0, 0);
      // A soldier who runs, falls or is thrown into a car pushes it. He stops against it, so he gives it at most his
      // own momentum along the contact, and never more than a hit would (one thrown at 16 m/s gave it nearly three
      // times his momentum and shoved it off).
      if (u < -1.0f) {
        const float share = std::min(WEAPON_PUSH_SPEED, mass * -u * ownerBody->inverseMass);
        f = WeaponPush(*ownerBody, nw * (-CAR_PUSH * mass * u * u), share);
      }
      const float gn = gravity.Dotproduct(nw);
      if (gn < 0) f += nw * (mass * gn);
      ownerBody->AddForceAtPoint(point.x, point.y, point.z, &f);
    }
  } else {
    u = nw.Dotproduct(velocity);
  }
  if (u < 0) velocity -= nw * u;
  if (h) {
    const float e = u + h->minDamageSpeed;
    float s = 0;
    if (owner >= 0x100000 && settle == 0 && ownerBody && ownerBody->velocity.SqrLen() > 0.01f) s = pen - h->minDamageDepth;
    if (owner < 0x100000 && parent && settle == 0) s = pen - h->minDamageDepth;
    float amount = 0;
    if (e < 0 || s > 0) amount = std::max(-std::min(e, 0.0f) * h->damageScale, std::max(s, 0.0f) * h->staticDamageScale);
    if (owner != SOLDIER_ONLY_FACE) {
      // The level (a landing, a seated soldier scraped against it) hurts as no attacker, which the rules score as
      // the victim's own doing.
      u32 source = 0;
      if (owner > 0x100000 && ownerBody && ownerBody->GetControl()) source = u32(ownerBody->GetControl()->GetFragID());
      if (id & PH_ID_NETMAIN) Damage(amount * maxDamage, 1.0f, source, true, &boxCentre, &nw);
      const cVector f = nw * (amount * IMPACT_FORCE);
      AddForceAtPoint(boxCentre.x, boxCentre.y, boxCentre.z, &f);
    }
    if (amount > 0 && engine) {
      cCollision* rec = engine->GetNextCollision();
      rec->id = id;
      rec->gameId = gameId;
      rec->otherId = owner;
      rec->otherGameId = ownerBody ? ownerBody->gameId : 0;
      rec->position = point;
      rec->direction = nw;
      rec->impulse.Set(0, 0, 0);
      rec->kind = 0;
      rec->subtype = 0;
      rec->depth = amount;
      rec->value = amount;
      rec->polygon = nullptr;
      engine->PostCollision(EV_COLL_COLLISION, rec);
    }
  }
  if (nw.y > groundNormal.y) {
    groundNormal = nw;
    groundOwner = owner;
  }
  if (nw.y > maxSlope) {
    onGround = 1;
  } else if (walkable) {
    const float rise = point.y - savedHeight;
    if (rise > 0 && rise < STEP_HEIGHT) onGround = 1;
  }
}

int cPhHuman::CollideWithObject(cPhObject* other) {
  if (!other || !engine) return 0;
  if (parent && (other == parent || !(maxDamage > 0))) return 0;
  int result = 0;
  if (other->id & PH_TYPE_PROJECTILE) {
    result = CollideWithProjectile(other);
  } else {
    if ((collisionFlags & PH_COLLIDE_SPHERE_PRETEST) && (other->collisionFlags & PH_COLLIDE_SPHERE_PRETEST)) {
      const float reach = radius + other->radius;
      if ((boxCentre - (other->position + other->boxCentreOffset)).SqrLen() > reach * reach) return 0;
      if (other->id & PH_TYPE_HUMAN) {
        cPhHuman* soldier = other->AsHuman();
        result = soldier ? PushApart(*soldier) : 0;
        // A contact wakes both: the one asleep did not move in this push, it moves from the next step on.
        if (result) awake = soldier->awake = HUMAN_AWAKE_STEPS;
        return result;
      }
    }
    if (other->id & PH_TYPE_HUMAN) return 0;  // soldiers only push apart
    other->UpdateFaces();
    // At most as many faces as the level gathering takes.
    const int n = std::min(other->GetFaceCount(), PH_SCRATCH_POLYGONS);
    // A body's faces are taken facing out of it (its face records carry no fixed winding).
    const cVector centre = other->position + other->boxCentreOffset;
    std::vector<sFaceCopy>& scratch = Scratch();
    for (int i = 0; i < n; ++i) {
      sFaceCopy& copy = scratch[size_t(i)];
      copy.source = other->GetFace(i);
      copy.owner = other->id;
      copy.body = other;
      copy.flip = (copy.source->p0 - centre).Dotproduct(copy.source->normal) < 0;
    }
    result = ResolveFaces(n, savedCentre);
  }
  if (result) awake = HUMAN_AWAKE_STEPS;
  return result;
}

int cPhHuman::CollideWithProjectile(cPhObject* other) {
  cPhProjectile* shot = other->AsProjectile();
  if (!shot) return 0;
  // Its own shots pass through it, but not its own ammunition, health and EMP packs.
  if (shot->shooterId == id && !(shot->weaponType >= WEAPON_AMMO && shot->weaponType <= WEAPON_EMP)) return 0;
  if (shapeCount == 0) UpdateShape();
  PlaceShapes();
  const cVector a = shot->previousPosition, b = shot->position;
  // Most shots the broad phase pairs with a soldier pass beside him: one box test instead of every shape's. Where
  // the server held his pose back a few frames, the box is widened by what his limbs move meanwhile, and a shot
  // inside it gets the hit zones of his pose as it is now.
  const bool poseBehind = skeleton && skeleton->IsPoseBehind();
  cBox3d bounds = shapesBounds;
  if (poseBehind) {
    bounds.min -= cVector(HELD_POSE_REACH, HELD_POSE_REACH, HELD_POSE_REACH);
    bounds.max += cVector(HELD_POSE_REACH, HELD_POSE_REACH, HELD_POSE_REACH);
  }
  if (builtCount > 0 && SegmentMissesBox(a, b, bounds)) return 0;
  if (poseBehind && skeleton->CatchUpPose()) {
    UpdateShape();
    PlaceShapes();
    if (builtCount > 0 && SegmentMissesBox(a, b, shapesBounds)) return 0;
  }
  float best = NO_HIT;
  int hit = -1;
  cVector point;
  for (int i = 0; i < shapeCount; ++i) {
    const sHitShape& s = shapes[i];
    float t;
    cVector at;
    if (s.kind == 1) {
      sContact cyl;
      cyl.position = s.a;
      cyl.length = (s.b - s.a).Len();
      cyl.axis = ~(s.b - s.a);
      cyl.radius = s.radius;
      if (!(cyl.length > 0)) continue;
      t = ContactSegmentCylinder(a, b, cyl);
      at = cyl.point;
    } else {
      // The distance along the path where it enters the sphere, as for the capsule.
      t = SphereEntry(a, b, s.a, s.radius);
      at = a + (~(b - a)) * t;
    }
    if (t < 0 || !(t < best)) continue;
    best = t;
    hit = i;
    point = at;
  }
  if (hit < 0) return 0;
  const sHitShape& s = shapes[hit];
  lastHitBone = s.bone;
  cCollision* rec = engine->GetNextCollision();
  rec->position = point;
  rec->direction = ~(b - a);
  rec->impulse.Set(0, 0, 0);
  rec->depth = s.factor;  // the projectile's damage factor
  rec->value = s.factor;
  rec->polygon = nullptr;
  rec->kind = 0;
  rec->subtype = 0;
  shot->AddContact(this, rec);
  return 2;
}

int cPhHuman::PushApart(cPhHuman& other) {
  if (position.y > other.position.y + other.boxSize.y || other.position.y > position.y + boxSize.y) return 0;
  const float r1 = std::min(boxSize.x, boxSize.y), r2 = std::min(other.boxSize.x, other.boxSize.y);
  cVector n(position.x - other.position.x, 0, position.z - other.position.z);
  const float dist = n.Len();
  const float reach = SEPARATION * (r1 + r2);
  if (dist >= reach) return 0;
  n = dist > 0 ? n * (1.0f / dist) : cVector(1, 0, 0);
  const float L = dist - reach;
  const bool meAwake = awake != 0, otherAwake = other.awake != 0;
  if (meAwake) {
    const float nv = n.Dotproduct(velocity);
    if (nv < 0) velocity -= n * nv;
    position -= n * (otherAwake ? L * 0.5f : L);
  }
  if (otherAwake) {
    const float nv = n.Dotproduct(other.velocity);
    if (nv > 0) other.velocity -= n * nv;
    other.position += n * (meAwake ? L * 0.5f : L);
  }
  boxCentre = position + boxCentreOffset;
  other.boxCentre = other.position + other.boxCentreOffset;
  return 2;
}

void cPhHuman::RideCarrier() {
  if (stoodOn) {
    release = RELEASE_STEPS;
    if (stoodOn != carrier) {
      if (carrier) carrier->RemoveWatcher(&carrier);
      // Kept only while the carrier watches the reference.
      if (stoodOn->AddWatcher(&carrier)) {
        anchor = carrier->WorldToLocal(position);
        anchorWorld = position;
        carrierHeading = carrier->WorldToLocalDir(axis[2]);
        headingWorld = axis[2];
      }
    }
  } else if (release != 0) {
    --release;
  }
  if (release == 0 && carrier) {
    velocity += carrier->PointVelocity(carrier->LocalToWorldDir(anchor));
    carrier->RemoveWatcher(&carrier);
  }
  if (!carrier) return;
  const cVector w = carrier->LocalToWorld(anchor);
  position += w - anchorWorld;
  anchor = carrier->WorldToLocal(position);
  anchorWorld = position;
  const cVector b = FlatUnit(carrier->LocalToWorldDir(carrierHeading));
  const cVector a = FlatUnit(headingWorld);
  const cVector axb = a % b;
  float angle = std::asin(std::min(axb.Len(), 1.0f));
  if (axb.y < 0) angle = -angle;
  if (cHumanControl* c = Human()) {
    c->SetYaw(c->GetYaw() - angle);
    UpdateOrientation();
  }
  headingWorld = carrier->LocalToWorldDir(carrierHeading);
  boxCentre = position + boxCentreOffset;
}

void cPhHuman::ApplyForces(float dt) {
  RideCarrier();
  if (onGround && velocity.SqrLen() < REST_SPEED_SQ) {
    velocity.Set(0, 0, 0);
    // Counts down only while it stands still on the ground without a carrier.
    if (!carrier && awake > 0) --awake;
  }
  if (awake) {
    previousPosition = position;
    savedCentre = boxCentre;
  }
  if (cHumanControl* c = Human()) c->PostEvent(dt);
  if (engine && engine->netPacking) PackState();
  if (settle > 0) --settle;
}
