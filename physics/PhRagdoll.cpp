/*
 * Replaces a dead soldier by a chain of jointed bodies and moves them. MakeRagdoll hands the
 * control over and calls TakeOver, which copies the soldier's pose, builds bodies along the
 * skeleton, reads the bone set-up file and applies the last blow. That order matters: file entries
 * refer to bodies by index, and the blow uses limits and enabled flags the file may change.
 * Afterwards Integrate moves the bodies and lets SolveJoints pull them together with impulses,
 * while ApplyForces and ResolveCollisions pass the work on to each body. Once alive is 0 these
 * steps return at once.
 */
#include "physics/PhRagdoll.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "Graphics_Engine/Bone.h"
#include "kernel/FileParser.h"
#include "kernel/Log.h"
#include "kernel/Random.h"
#include "kernel/ServerRole.h"
#include "kernel/Variables.h"
#include "physics/ContactTests.h"
#include "physics/HumanControl.h"
#include "physics/PhEngine.h"
#include "physics/PhRagdollBone.h"

namespace {
constexpr u32 RAGDOLL_COLLIDE_MASK = 0xF0000;
constexpr u32 VISIT_LIMIT = 100;
constexpr float QUARTER_TURN = 1.5707964f;
constexpr float ROOT_MASS = 100.0f, LIMB_MASS = 50.0f;
constexpr float JOINT_PULL = 300.0f, JOINT_PULL_MAX = 350.0f;
constexpr float CONE_GAIN = 50.0f, TWIST_GAIN = 20.0f;
constexpr float EXTRA_BLOW = 0.23f;
// Bounds on a bone set-up file's numbers: far beyond any body, yet no overflow or absurd step.
constexpr float SETUP_VALUE_BOUND = 1e6f;
constexpr int BONE_ENTRY_NUMBERS = 12;
const cVector kCorners[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                             {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};

cVector ThroughFrame(const cMatrix& m, const cVector& p) {
  return m.Row(0) * p.x + m.Row(1) * p.y + m.Row(2) * p.z + m.Row(3);
}

// A body's point velocity at a world point.
cVector VelocityAt(const cPhObject& b, const cVector& p) { return b.velocity + (p - b.position) % b.angularVelocity; }

void Push(cPhObject& b, const cVector& at, const cVector& j) { b.ApplyImpulseAtPoint(at.x, at.y, at.z, j); }

// Four impulses that turn the body one way and the partner the other with no net push.
void Couple(cPhObject& body, cPhObject& partner, const cVector& centre, const cVector& arm, const cVector& t) {
  // The pushes on each body cancel out and leave a turn: body gets t at +arm and -t at -arm, and
  // the partner gets the same pair with the ends swapped, hence the opposite turn.
  Push(body, centre + arm, t);
  Push(partner, centre - arm, t);
  Push(body, centre - arm, -t);
  Push(partner, centre + arm, -t);
}

void SkipEntry(cFileParser& p) {
  while (p.GetToken(true))
    if (std::string(p.Token()) == "}") return;
}
}  // namespace

cPhRagdoll::cPhRagdoll() : cPhHuman(0) {
  // With id 0, IsSoldierBody is false for the rag doll.
  id = 0;
  frame.Ident();
  inverseFrame.Ident();
}

cPhRagdoll::~cPhRagdoll() {
  // The rag doll owns the bodies that AddBody creates.
  for (int i = 0; i < bodyCount; ++i) delete bodies[i];
  bodyCount = 0;
}

void cPhRagdoll::SetControl(cObjectControl* c) {
  cPhObject::SetControl(c);
  if (auto* h = dynamic_cast<cHumanControl*>(c)) h->SetHuman(this);
}

cBone* cPhRagdoll::FindBoneByNumber(cBone* bone, int number, int depth_) {
  // The depth limit ends the search even if the bone links form a loop.
  if (!bone || depth_ > int(VISIT_LIMIT)) return nullptr;
  if (bone->id == number) return bone;
  for (cBone* child : bone->childs)
    if (cBone* found = FindBoneByNumber(child, number, depth_ + 1)) return found;
  return nullptr;
}

cPhRagdollBone* cPhRagdoll::AddBody(const cVector& start, const cVector& end, const cVector& direction, float r,
                                    const cVector& jointPoint, cPhRagdollBone* parentBody) {
  if (bodyCount >= RAGDOLL_BODIES) return nullptr;
  auto* b = new cPhRagdollBone(this);
  b->engine = engine;
  b->parent = this;
  b->SetCollisionFlags(PH_COLLIDE_LEVEL);
  b->gravity.Set(0, -9.8f, 0);
  b->friction = 1.0f;
  b->rotationalDrag = 0.1f;
  cVector size;
  // No length means a ball, as for the root; otherwise the body is a box whose own X axis runs
  // along the limb.
  if (start == end) {
    b->sphere = 1;
    b->collisionRadius = r;
    b->radius = 2 * r;
    b->mass = ROOT_MASS;
    b->inertia.Set(60, 60, 60);
    b->halfExtents.Set(r, r, r);
    size.Set(r, r, r);
  } else {
    const float L = (end - start).Len();
    b->sphere = 0;
    // Keeps the ball used against other limbs no longer than the limb: r = 0.2 on a length of 0.3
    // becomes 0.15.
    b->collisionRadius = std::min(r, L / 2);
    b->radius = std::sqrt(2 * r * r + L * L) / 2;
    b->mass = LIMB_MASS;
    b->inertia.Set(40, 60, 60);
    b->halfExtents.Set(L / 2, r, r);
    size.Set(L / 2, r, r);
  }
  b->SetBox(cVector(-size.x, -size.y, -size.z), size);
  const cVector X = ~direction;
  cVector Z = axis[2];
  // Z must not lie close to X, or little would be left after taking out the part along X. Above
  // 0.9 the two are within about 26 degrees, and another axis of the rag doll is tried.
  if (std::fabs(Z.Dotproduct(X)) > 0.9f) Z = axis[0];
  if (std::fabs(Z.Dotproduct(X)) > 0.9f) Z = axis[1];
  Z = ~(Z - X * Z.Dotproduct(X));
  b->axis[0] = X;
  b->axis[2] = Z;
  b->axis[1] = Z % X;
  cVector points[8];
  for (int k = 0; k < 8; ++k) points[k] = kCorners[k] * size;
  b->SetPoints(points, 8);
  b->position = (start + end) * 0.5f;
  b->velocity.Set(0, 0, 0);
  b->angularVelocity.Set(0, 0, 0);
  b->UpdateMass();
  b->Integrate(0);
  // The joint point is given in world coordinates but the anchor is kept in the body's own, so
  // position and axes must be set before this.
  if (parentBody) b->SetJoint(parentBody, jointPoint);
  b->jointImpulse.Set(0, 0, 0);
  // The order of creation is the body index that the set-up file's entries use.
  bodies[bodyCount++] = b;
  return b;
}

void cPhRagdoll::BuildBodies(const cVector& start_, cBone* bone, cPhRagdollBone* parentBody) {
  // Counts the recursion depth up here and down again on every way out, the early return included.
  struct sDepth {
    int& d;
    explicit sDepth(int& d_) : d(d_) { ++d; }
    ~sDepth() { --d; }
  } guard(depth);
  // The limit on visits ends the walk even if the bone links form a loop.
  if (!bone || visits >= VISIT_LIMIT) return;
  ++visits;
  cVector start = bone == root ? frame.Row(3) : start_;
  const cVector P = ThroughFrame(frame, bone->worldMatrix.Row(3));
  cPhRagdollBone* body = nullptr;
  const float r = cVector(bone->vectors[3], bone->vectors[4], bone->vectors[5]).Len();
  if (bone == root) {
    // A root at the very origin of the frame would give a zero direction; lowering start makes it
    // point straight up.
    if (start == P) start.y -= 1.0f;
    // Equal ends make AddBody build a ball.
    body = AddBody(P, P, P - start, r * bone->sphereSize, start, parentBody);
    if (body) body->bone = bone;
  } else if (bone->cylinder) {
    const cVector d = P - start;
    body = AddBody(start, start + d * bone->length, d, r, start, parentBody);
    // The body spans from the parent bone's joint to this one, so it stands for the parent bone.
    if (body) body->bone = bone->parent;
  }
  // A bone without a body passes its parent's body on, so its children are jointed to the nearest
  // body above them.
  cPhRagdollBone* passed = body ? body : parentBody;
  // If the bone last hit has no body of its own, the nearest body above it takes the blow.
  if (bone == lastHitBone) hitBody = passed;
  for (cBone* child : bone->childs) {
    if (!child) continue;
    // Must come before the recursion, which reads the child's parent when it makes a limb.
    child->parent = bone;
    BuildBodies(P, child, passed);
  }
}

void cPhRagdoll::SetupBodies() {
  cMatrix m;
  m.Ident();
  if (auto* h = dynamic_cast<cHumanControl*>(control)) h->GetMatrix(m);
  m.RotateByAxis(cVector(0, 1, 0), QUARTER_TURN);
  frame = m;
  cMatrix rotation = m;
  // The translation is dropped before inverting, so inverseFrame undoes only the turn.
  rotation.SetTranslate(cVector(0, 0, 0));
  inverseFrame = rotation.Invert();
  SetBox(cVector(0, 0, 0), cVector(0, 0, 0));
  depth = 0;
  BuildBodies(frame.Row(3), root, nullptr);
}

bool cPhRagdoll::TakeOver(cPhHuman* soldier) {
  if (!soldier) return false;
  position = soldier->position;
  for (int k = 0; k < 3; ++k) axis[k] = soldier->axis[k];
  lastForcePoint = soldier->lastForcePoint;
  lastForce = soldier->lastForce;
  lastHitBone = soldier->lastHitBone;
  root = soldier->GetSkeleton();
  alive = 1;
  lifetime = 0;
  id = 0;
  hitBody = nullptr;
  bodyCount = 0;
  visits = 0;
  collideMask = RAGDOLL_COLLIDE_MASK;
  SetupBodies();
  // Defaults for the set-up file to replace; a value it lacks or gives badly stays as set here.
  hitMin = 6000.0f;
  hitMax = 25000.0f;
  scale = 0.3f;
  angleDamp = 50.0f;
  const std::string path = std::string("Ca\\Bone\\") + (control ? control->GetCastName() : "") + ".bon";
  // Fails only when the file cannot be parsed; single bad entries are skipped inside.
  if (!ReadBoneSetup(path.c_str())) {
    logWrite("Missing bonesetup ! <%s>", path.c_str());
    alive = 0;
    return false;
  }
  ApplyBlow();
  return true;
}

void cPhRagdoll::ApplyBlow() {
  if (bodyCount == 0) return;
  cVector F = lastForce;
  const float L = F.Len();
  F = ~F;
  // With the defaults a force of 1000 is raised to 6000 and gives 1800, and 40000 is cut to 25000
  // and gives 7500. A zero force is not raised.
  if (L != 0) F = F * (std::min(std::max(L, hitMin), hitMax) * scale);
  const cVector& at = lastForcePoint;
  if (hitBody && hitBody->enabled) {
    Push(*hitBody, at, F);
    return;
  }
  // A single body takes the blow itself.
  Push(*bodies[bodyCount > 1 ? 1 : 0], at, F);
  // The extra blows are only for a hit whose body is unknown. Their signs alternate, so together
  // they add no net push to the whole.
  if (hitBody || bodyCount < 2) return;
  for (const float factor : {EXTRA_BLOW, -EXTRA_BLOW, EXTRA_BLOW, -EXTRA_BLOW}) {
    // In double: the single-precision product reaches the count itself for the top draw.
    const int k = std::min(int(double(bodyCount) * double(RandomDraw()) / 32767.0), bodyCount - 1);
    cPhRagdollBone& b = *bodies[std::max(k, 0)];
    // Moving the point by the body's offset from body 0 gives every body the same lever arm, from
    // body 0's centre to the blow.
    Push(b, at + (b.position - bodies[0]->position), F * factor);
  }
}

bool cPhRagdoll::ReadBoneSetup(const char* path) {
  cFileParser p;
  p.Init(2048);
  if (!p.ParseFile(path)) return false;
  const auto next = [&p](float& out) {
    if (!p.GetToken(true)) return false;
    char* end = nullptr;
    out = std::strtof(p.Token(), &end);
    // Refuses a token with no number at its start, an infinite or NaN value, and one beyond the
    // bound.
    return end != p.Token() && std::isfinite(out) && std::fabs(out) <= SETUP_VALUE_BOUND;
  };
  bool first = true;
  while (p.GetToken(true)) {
    std::string key = p.Token();
    if (first) {
      first = false;
      // Steps over the heading, even a repeated one, and leaves key on the token after it.
      while (key == "cBoneSetup") {
        if (!p.GetToken(true)) return true;
        key = p.Token();
      }
      // The token after the heading (its brace) is skipped.
      continue;
    }
    float v = 0;
    if (key == "hitMin" || key == "hitMax" || key == "scale" || key == "angleDamp") {
      if (!next(v)) {
        logWrite("***\tPHYSICS: %s: bad value of %s, ignored", path, key.c_str());
        continue;
      }
      (key == "hitMin" ? hitMin : key == "hitMax" ? hitMax : key == "scale" ? scale : angleDamp) = v;
      continue;
    }
    if (key != "bone") continue;
    if (!p.GetToken(true)) break;  // the brace
    float n[BONE_ENTRY_NUMBERS];
    int got = 0;
    bool sound = true;
    for (; got < BONE_ENTRY_NUMBERS; ++got) {
      if (!p.GetToken(true)) break;
      if (std::string(p.Token()) == "}") break;
      char* end = nullptr;
      n[got] = std::strtof(p.Token(), &end);
      // A bad number only marks the entry; reading goes on so that the parser keeps its place
      // among the twelve.
      if (end == p.Token() || !std::isfinite(n[got]) || std::fabs(n[got]) > SETUP_VALUE_BOUND) sound = false;
    }
    const bool closed = got < BONE_ENTRY_NUMBERS;  // the entry's brace or the file ended early
    if (got < BONE_ENTRY_NUMBERS || !sound) {
      logWrite("***\tPHYSICS: %s: bone entry cut short or with a bad number, skipped", path);
      // If the closing brace was already read, skipping again would swallow the next entry.
      if (!closed) SkipEntry(p);
      continue;
    }
    // The bound on the values keeps these conversions within the range of int.
    const int index = int(n[0]), number = int(n[1]), partner = int(n[2]);
    if (index < 0 || index >= bodyCount) {
      logWrite("***\tPHYSICS: %s: bone entry for body %d of %d, skipped", path, index, bodyCount);
      SkipEntry(p);
      continue;
    }
    cPhRagdollBone& b = *bodies[index];
    // A negative bone number switches the body off, and joints and level contacts then pass it
    // over.
    if (number < 0) {
      b.enabled = 0;
      SkipEntry(p);
      continue;
    }
    cBone* bone = FindBoneByNumber(root, number);
    // A negative partner is allowed and keeps the joint made while building.
    if (!bone || partner >= bodyCount) {
      logWrite("***\tPHYSICS: %s: bone entry names bone %d or partner %d that is missing, skipped", path, number,
               partner);
      SkipEntry(p);
      continue;
    }
    b.enabled = 1;
    b.bone = bone;
    bone->freeOrientation = 1;
    cVector axes[3], boneScale;
    bone->worldMatrix.Extract(axes[0], axes[1], axes[2], boneScale);
    for (int k = 0; k < 3; ++k) {
      cVector w = axes[k];
      w.Rotate_w0(frame);
      // Stored in the body's own axes, the bone's orientation can be found again however the body
      // turns.
      b.boneAxis[k] = b.WorldToLocalDir(w);
    }
    b.boneScale = boneScale;
    if (bone->id == 0) {
      b.rootAnchorWorld = ThroughFrame(frame, bone->worldMatrix.Row(3));
      // Integrate follows this point to move the rag doll's own position.
      b.rootAnchor = b.WorldToLocal(b.rootAnchorWorld);
    }
    // Changes the partner but keeps the joint at the same world point.
    if (partner >= 0) b.SetJoint(bodies[partner], b.LocalToWorld(b.jointAnchor));
    // Entries take effect in file order, so this sees a partner that an earlier entry switched
    // off.
    if (b.jointPartner && !static_cast<cPhRagdollBone*>(b.jointPartner)->enabled) b.jointPartner = nullptr;
    // Mass and inertia replace the built values, while box and collision radius are multiplied by
    // theirs.
    b.mass = n[3];
    const cVector s(n[4], n[5], n[6]);
    b.localBox.min = b.localBox.min * s;
    b.localBox.max = b.localBox.max * s;
    b.boxSize = b.boxSize * s;
    b.inertia.Set(n[7], n[8], n[9]);
    b.UpdateMass();
    b.collisionRadius *= n[10];
    // Degrees to radians: 45 becomes about 0.785. A negative limit means no cone or twist
    // correction.
    b.angleLimit = n[11] * 0.017453292519932995f;
    if (b.angleLimit >= 0 && b.jointPartner) {
      // The pose as built is the rest pose: both directions are kept in the partner's axes, and
      // SolveJoints measures bend and twist from them.
      b.referenceX = b.jointPartner->WorldToLocalDir(b.axis[0]);
      b.previousX = b.referenceX;
      b.referenceZ = b.jointPartner->WorldToLocalDir(b.axis[2]);
    }
    SkipEntry(p);
  }
  return true;
}

void cPhRagdoll::Integrate(float dt) {
  if (!alive) return;
  lifetime += dt;
  if (lifetime > RAGDOLL_LIFETIME) {
    alive = 0;
    return;
  }
  for (int i = 0; i < bodyCount; ++i) {
    cPhRagdollBone& b = *bodies[i];
    b.Integrate(dt);
    if (b.enabled && b.bone && b.bone->id == 0) {
      const cVector anchorNow = b.LocalToWorld(b.rootAnchor);
      // The rag doll moves by exactly as much as the root bone's anchor did in this step.
      position += anchorNow - b.rootAnchorWorld;
      b.rootAnchorWorld = anchorNow;
    }
  }
  // Comes after the loop, so that both ends of every joint have moved before their gap is
  // measured.
  SolveJoints();
}

void cPhRagdoll::SolveJoints() {
  for (int i = 1; i < bodyCount; ++i) {
    cPhRagdollBone& b = *bodies[i];
    if (!b.enabled) continue;
    auto* partner = static_cast<cPhRagdollBone*>(b.jointPartner);
    const cVector X = b.axis[0], Z = b.axis[2];
    if (partner) {
      const cVector p1 = b.LocalToWorld(b.jointAnchor);
      const cVector p2 = partner->LocalToWorld(b.jointPartnerAnchor);
      const cVector m = (p1 + p2) * 0.5f;
      const cVector s = p2 - p1;
      b.jointSeparation = s;
      cVector vr = VelocityAt(*partner, p2) - VelocityAt(b, p1);
      // When the relative velocity turns against the last one, a quarter of their sum damps the
      // swing: 4 then -3 gives 0.25. The zero before the first solve also takes this way.
      if (vr.Dotproduct(b.jointVelocity) <= 0) vr = (vr + b.jointVelocity) * 0.25f;
      b.jointVelocity = vr;
      const float d = s.Len();
      const cVector n = d < 1e-10f ? cVector(0, 0, 0) : s / d;
      cVector J(0, 0, 0);
      if (d > 0) {
        // The pull grows with the gap and stops at 350, reached at a gap of about 1.17; a gap of
        // 0.5 gives 150.
        const float k = std::min(JOINT_PULL * d, JOINT_PULL_MAX);
        const float vn = n.Dotproduct(vr);
        // n points from this body's anchor to the partner's, so a positive vn means the gap is
        // opening, and that is answered far more strongly than closing.
        J = n * (vn * (vn <= 0 ? 1.1f : 37.0f)) + n * k;
        if (J.Dotproduct(b.jointImpulse) < 0) J = (J + b.jointImpulse) * 0.5f;
        const float along = n.Dotproduct(J);
        // Removes any part that would push the two ends apart; a joint only pulls.
        if (along < 0) J -= n * along;
      }
      b.jointImpulse = J;
      Push(b, p1, J);
      Push(*partner, p2, -J);

      cVector u(0, 0, 0);
      if (b.angleLimit >= 0) {
        const cVector a = partner->LocalToWorldDir(b.referenceX);
        // Rounding can bring the product just past 1, where acos gives NaN.
        const float theta = std::acos(std::clamp(a.Dotproduct(X), -1.0f, 1.0f));
        if (theta - b.angleLimit > 0) {
          u = ~(a - X);
          // Turns X back towards the rest direction by the excess only: at 60 degrees with a limit
          // of 45 the excess is 0.262 and the push 13.1.
          Couple(b, *partner, m, X, u * ((theta - b.angleLimit) * CONE_GAIN));
        }
        cVector z = partner->LocalToWorldDir(b.referenceZ);
        // Below this angle a and X are too close for their cross product to give a steady axis,
        // and z is used unturned.
        if (theta > 0.01f) {
          const cVector k = ~(a % X);
          const cVector zp = z - k * z.Dotproduct(k);
          // Rodrigues' formula: z is turned about k by minus theta, with zp the part of z
          // perpendicular to k.
          z = z + (k % zp) * std::sin(-theta) + zp * (std::cos(-theta) - 1.0f);
        }
        Couple(b, *partner, b.position, Z, (z - Z) * TWIST_GAIN);
      }
      // previousX is kept in the partner's axes, so this holds only the turn relative to the
      // partner since the last solve. It damps that turn.
      cVector e = (partner->LocalToWorldDir(b.previousX) - X) * angleDamp;
      const float eu = e.Dotproduct(u);
      // Where the damping works against the cone's push, that part is taken out, so it does not
      // hold the limb past its limit.
      if (eu < 0) e -= u * eu;
      Couple(b, *partner, m, X, e);
      b.previousX = partner->WorldToLocalDir(X);
    }
    if (b.sphere) continue;
    // Every other limb is tried for each i, so a pair is met twice, each time with the other body
    // as the ball.
    for (int j = 1; j < bodyCount; ++j) {
      cPhRagdollBone& o = *bodies[j];
      if (j == i || o.sphere || !o.enabled) continue;
      sContact a;
      a.position = b.position;
      a.radius = b.radius;
      sContact c;
      c.position = o.position;
      c.radius = std::max(b.collisionRadius, o.radius);
      // A cheap sphere test first; the box test runs only for pairs that pass it.
      if (!(ContactSphereSphere(a, c) > 0)) continue;
      sContact ball;
      ball.position = b.position;
      ball.radius = b.collisionRadius;
      const float depth_ = ContactBoxSphere(ball, o.position, o.axis, o.halfExtents);
      if (!(depth_ > 0)) continue;
      const cVector vr = VelocityAt(b, ball.point) - VelocityAt(o, ball.point);
      // Only velocity along the normal counts, so sliding is not braked. The depth term adds 35 at
      // a depth of 0.1.
      const cVector J = ball.normal * (31.0f * ball.normal.Dotproduct(vr) - JOINT_PULL_MAX * depth_);
      Push(o, ball.point, J);
      Push(b, ball.point, -J);
    }
  }
}

void cPhRagdoll::ApplyForces(float dt) {
  if (!alive) return;
  // The qualified call runs the base version even if the bone class overrides it.
  for (int i = 0; i < bodyCount; ++i) bodies[i]->cPhObject::ApplyForces(dt);
}

int cPhRagdoll::ResolveCollisions(cPPoly**, int) {
  if (!alive || !engine) return 0;
  // The root body is left out of level contacts unless it is the only one.
  for (int i = bodyCount > 1 ? 1 : 0; i < bodyCount; ++i) {
    cPhRagdollBone& b = *bodies[i];
    if (!b.enabled) continue;
    // The polygons passed in are not used; each body asks for those around itself. The scratch
    // array is shared, so it must be used up before the next body's query fills it again.
    const int n = engine->GetPolygons(b.position, b.radius + 0.1f, engine->scratch, PH_SCRATCH_POLYGONS);
    b.cPhObject::ResolveCollisions(engine->scratch, n);
  }
  return 0;
}

cPhRagdoll* MakeRagdoll(cPhHuman& soldier) {
  cObjectControl* c = soldier.GetControl();
  // A rag doll only shows a death; nobody looks at a dedicated server's world ("Debug.ViewerWork" 2 makes them
  // there all the same, to compare matches).
  const bool unseen = IsDedicatedServer && cVariables::GetInt("Debug.ViewerWork") < 2;
  if ((soldier.id & PH_TYPE_MASK) != PH_TYPE_HUMAN || !soldier.engine || !c || !c->GetRagDoll() || unseen ||
      cVariables::GetInt("Graphics.Ragdoll") == 0 || !soldier.GetSkeleton())
    return nullptr;
  auto* ragdoll = new cPhRagdoll;
  soldier.engine->AddObject(ragdoll, true);
  // The control must be in place before TakeOver, which takes the body matrix and the name of the
  // set-up file from it.
  ragdoll->SetControl(c);
  // The control now belongs to the rag doll, so the soldier lets go of it.
  soldier.control = nullptr;
  // If the set-up fails, the rag doll is still returned, with alive at 0.
  ragdoll->TakeOver(&soldier);
  return ragdoll;
}
