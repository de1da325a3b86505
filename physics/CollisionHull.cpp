/*
 * Turns a serialized hull block into world-space triangles and lets objects collide with them.
 * Read checks the input and fills flat corner and flag arrays, BuildPolygons turns these into
 * polygons registered with the engine and then drops the arrays, and Collide works through the
 * contact records of one object. The transform and position must be set before Read, because the
 * points are transformed as they are read.
 */
#include "physics/CollisionHull.h"

#include <cmath>

#include "kernel/Log.h"
#include "physics/BlockWriter.h"
#include "physics/Collision.h"
#include "physics/PhEngine.h"
#include "physics/PhObject.h"
#include "physics/PhysicsEvents.h"

namespace {
// Coordinates, scales and factors beyond this in a hull block are refused as absurd.
constexpr float HULL_MAX_COORD = 1e6f;
constexpr float HULL_COLLIDE_PUSH = 0.01f;

bool Sane(float v) { return std::isfinite(v) && std::fabs(v) <= HULL_MAX_COORD; }
bool Sane(const cVector& v) { return Sane(v.x) && Sane(v.y) && Sane(v.z); }

bool ReadVector(cFileInfo* r, cVector& v) { return SerializeValue(r, v.x) && SerializeValue(r, v.y) && SerializeValue(r, v.z); }
}  // namespace

cCollisionHull::cCollisionHull() {
  stamp = PH_STAMP_NEVER;
  matrixCopy.Ident();
}

cCollisionHull::~cCollisionHull() { delete[] polygons; }

void cCollisionHull::TransformPoint(cVector& out, const cVector& in) const {
  out = in;
  out.Rotate(matrixCopy);
}

bool cCollisionHull::Read(cFileInfo* r, void* unused, float scale) {
  box.Invalidate();
  corners.clear();
  flags.clear();
  triangleCount = 0;
  // Failure can come halfway through the triangles, so the partial arrays are dropped and the box
  // shrinks to the position. The triangle count is still 0 here, as it is set after the last
  // triangle has passed.
  const auto refuse = [&](const char* why) {
    logWrite("***\tPHYSICS: collision hull refused: %s", why);
    corners.clear();
    flags.clear();
    box.Invalidate();
    box.Add(position);
    return false;
  };
  if (!Sane(scale)) return refuse("bad scale");
  bool ok = SerializeValue(r, header.word1) && SerializeValue(r, header.word2) && SerializeValue(r, header.word3) &&
            ReadVector(r, header.v4) && ReadVector(r, header.v5) && ReadVector(r, header.v6);
  if (!ok) return refuse("header cut short");
  if (!Sane(header.v6.x)) return refuse("bad response factor");

  u16 n = 0;
  if (!SerializeValue(r, n)) return refuse("point count cut short");
  std::vector<cVector> points(n);
  for (auto& p : points) {
    cVector raw;
    if (!ReadVector(r, raw)) return refuse("points cut short");
    if (!Sane(raw)) return refuse("bad point");
    // Negating both x and z is a half turn about y, not a mirroring, so the corner order keeps its
    // facing. With scale 2, raw (1, 2, 3) becomes (-2, 4, -6) before the transform.
    TransformPoint(p, cVector(-raw.x, raw.y, -raw.z) * scale);
    // Checked again because a raw value and a scale that are both in range can multiply to as much
    // as 1e12.
    if (!Sane(p)) return refuse("point out of range");
    box.Add(p);
  }
  if (n == 0) box.Add(position);

  u16 t = 0;
  if (!SerializeValue(r, t)) return refuse("triangle count cut short");
  corners.reserve(size_t(t) * 9);
  flags.reserve(t);
  for (int i = 0; i < t; ++i) {
    u16 w[4];
    for (auto& word : w) {
      if (!SerializeValue(r, word)) return refuse("triangles cut short");
    }
    if (w[0] >= n || w[1] >= n || w[2] >= n) {
      logWrite("Ervenytelen pont-index");
      return refuse("triangle names a missing point");
    }
    for (int k = 0; k < 3; ++k) {
      const cVector& p = points[w[k]];
      corners.insert(corners.end(), {p.x, p.y, p.z});
    }
    flags.push_back(w[3]);
  }
  triangleCount = t;
  return true;
}

void cCollisionHull::BuildPolygons(cPhBase* owner, bool ofBody) {
  delete[] polygons;
  polygons = triangleCount ? new cBSPPoly[triangleCount] : nullptr;
  for (int i = 0; i < triangleCount; ++i) {
    cBSPPoly& poly = polygons[i];
    const float* c = &corners[size_t(i) * 9];
    poly.id = HullFaceFlags(flags[i]);
    poly.SetCorners(cVector(c[0], c[1], c[2]), cVector(c[3], c[4], c[5]), cVector(c[6], c[7], c[8]));
    if (engine) engine->AddCollObject(&poly);
    poly.owner = owner ? owner : static_cast<cPhBase*>(&poly);
    if (ofBody) poly.id |= PH_TYPE_STATIC_BODY;
    if (engine) {
      engine->levelBox.Add(poly.p0);
      engine->levelBox.Add(poly.p1);
      engine->levelBox.Add(poly.p2);
      ++engine->triangleCount;
    }
  }
  // Assigning new vectors gives the memory back, which clear() would not. The triangle count
  // stays, so another build needs a fresh Read first.
  corners = std::vector<float>();
  flags = std::vector<u16>();
}

// Walks the chain from the record after before to last inclusive; equal pointers mean no contacts.
// Every solved contact applies its impulse, but just the record with the largest impulse shifts
// the object and is posted. The starting value of -1 lets a zero impulse qualify, and on a tie the
// earlier record stays.
void cCollisionHull::Collide(cPhObject* object, cCollision* before, cCollision* last) {
  const float factor = object->friction * header.v6.x;
  cCollision* kept = nullptr;
  float keptSq = -1.0f;
  for (cCollision* rec = before; rec != last;) {
    rec = rec->next;
    if (object->SolveLevelContact(rec, factor)) {
      object->ApplyImpulseAtPoint(rec->position.x, rec->position.y, rec->position.z, rec->impulse);
    }
    if (rec->impulse.SqrLen() > keptSq) {
      keptSq = rec->impulse.SqrLen();
      kept = rec;
    }
  }
  if (!kept) return;
  // Depth is negative for a point inside, so the subtraction moves the object along the direction:
  // a depth of -0.5 shifts it by 0.005.
  object->position -= kept->direction * (HULL_COLLIDE_PUSH * kept->depth);
  kept->id = object->id;
  kept->otherId = id;
  if (engine) engine->PostCollision(EV_COLL_COLLISION, kept);
}

// The box, id and matrix are taken from the body once, here, and do not follow it later. A null
// body leaves the identity matrix.
cBodyCollisionHull::cBodyCollisionHull(cPhObject* body_) : body(body_) {
  bodyMatrix.Ident();
  if (!body) return;
  body->GetWorldBox(box);
  id = body->id;
  bodyMatrix = *body->GetMatrix();
}

cBodyCollisionHull::~cBodyCollisionHull() { delete body; }
