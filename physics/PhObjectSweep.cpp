// Fast bodies: a body whose travel in one step is long for its size is swept along it, against the level and
// against other bodies, and taken back to where it first meets them. The contacts of the step then answer it as
// they answer any touching body, so that nothing fast passes a wall, a floor or another body.
#include <cmath>

#include "physics/BSPPrimitive.h"
#include "physics/PhEngine.h"
#include "physics/PhObject.h"
#include "physics/SegmentTests.h"

namespace {
// Sweeps start at a travel of this share of the body's smallest extent (against the level), or of the smaller of
// the two bodies' (pairs: the shared pass holds slower pairs).
constexpr float LEVEL_SWEEP_SHARE = 0.25f;
constexpr float PAIR_SWEEP_SHARE = 0.1f;
// Bodies thinner than this sweep as if they were this thick.
constexpr float SWEEP_MIN_EXTENT = 0.01f;
// A point that ends no deeper behind a level polygon than this (and than its share of the body) is the level
// contacts' to answer; deeper ones are taken back.
constexpr float LEVEL_SWEEP_DEPTH = 0.2f;
// How far past the polygon a swept point is left, so that its level contact holds it.
constexpr float SWEEP_OVERSHOOT = 0.001f;
// Cross products of box axes shorter than this give no separating axis (the axes are parallel).
constexpr float PARALLEL_AXES = 1e-6f;

// An edge axis (a cross product) is the contact normal only where it shows clearly less penetration than the best
// face axis: the point contacts answer faces, and nearly parallel faces give edge axes of no meaning.
constexpr float EDGE_AXIS_BIAS = 1.05f;
constexpr float EDGE_AXIS_MARGIN = 0.001f;

float SmallestExtent(const cPhObject& b) {
  return std::fmax(std::fmin(b.boxSize.x, std::fmin(b.boxSize.y, b.boxSize.z)), SWEEP_MIN_EXTENT);
}

// The box's half extent along the unit direction d.
float Reach(const cPhObject& b, const cVector& d) {
  return 0.5f * (b.boxSize.x * std::fabs(b.axis[0].Dotproduct(d)) + b.boxSize.y * std::fabs(b.axis[1].Dotproduct(d)) +
                 b.boxSize.z * std::fabs(b.axis[2].Dotproduct(d)));
}

// The separating axes of two boxes: the three of each (the first six), then the cross products of two that are not
// parallel. Returns their number.
int SeparatingAxes(const cPhObject& a, const cPhObject& b, cVector axes[15]) {
  int m = 0;
  for (int k = 0; k < 3; ++k) {
    axes[m++] = a.axis[k];
    axes[m++] = b.axis[k];
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const cVector c = a.axis[i] % b.axis[j];
      if (c.SqrLen() > PARALLEL_AXES) axes[m++] = ~c;
    }
  }
  return m;
}
}  // namespace

bool cPhObject::PairNormal(const cPhObject& other, cVector& normal) const {
  const cVector between = other.boxCentre - boxCentre;
  cVector axes[15];
  const int m = SeparatingAxes(*this, other, axes);
  float least = INFINITY;
  for (int k = 0; k < m; ++k) {
    const cVector& d = axes[k];
    const float s = between.Dotproduct(d);
    float penetration = Reach(*this, d) + Reach(other, d) - std::fabs(s);
    if (penetration < 0.0f) return false;
    if (k >= 6) penetration = penetration * EDGE_AXIS_BIAS + EDGE_AXIS_MARGIN;
    if (penetration < least) {
      least = penetration;
      normal = s < 0.0f ? -d : d;
    }
  }
  return true;
}

void cPhObject::ShiftBy(const cVector& d) {
  position += d;
  for (int i = 0; i < GetPointCount(); ++i) worldPoints[i] += d;
  boxCentre += d;
  facesUpToDate = false;
  CarryAttachments();
}

bool cPhObject::SweepAgainstLevel() {
  const cVector travel = position - previousPosition;
  const float extent = SmallestExtent(*this);
  if (!engine || !engine->tree || !(travel.Len() > LEVEL_SWEEP_SHARE * extent)) return false;
  const float deep = std::fmin(LEVEL_SWEEP_DEPTH, LEVEL_SWEEP_SHARE * extent);
  cPPoly** found = engine->scratch;
  const int count = QueryLevelSphere(boxCentre - travel * 0.5f, radius + travel.Len() * 0.5f, found,
                                     PH_SCRATCH_POLYGONS);
  // The earliest crossing of a polygon's front by one of the points, over the step's straight travel.
  float first = 2.0f, across = 0.0f;
  for (int p = 0; p < count; ++p) {
    const cPPoly& poly = *found[p];
    if (!(travel.Dotproduct(poly.normal) < 0.0f)) continue;
    for (int i = 0; i < pointCount; ++i) {
      const cVector& b = worldPoints[i];
      const cVector a = b - travel;
      const float da = (a - poly.p0).Dotproduct(poly.normal), db = (b - poly.p0).Dotproduct(poly.normal);
      if (da < 0.0f || db >= -deep) continue;
      const float t = da / (da - db);
      if (t >= first || !InsideProjectedTriangle(poly.p0, poly.p1, poly.p2, poly.normal, a + travel * t)) continue;
      first = t;
      across = da - db;
    }
  }
  if (first > 1.0f) return false;
  ShiftBy(travel * (std::fmin(first + SWEEP_OVERSHOOT / across, 1.0f) - 1.0f));
  return true;
}

bool cPhObject::SweepAgainstObject(cPhObject* other) {
  const cVector ownTravel = position - previousPosition, otherTravel = other->position - other->previousPosition;
  const cVector travel = otherTravel - ownTravel;
  if (!(travel.Len() > PAIR_SWEEP_SHARE * std::fmin(SmallestExtent(*this), SmallestExtent(*other)))) return false;
  // The other box's centre seen from this one's over the step (orientations as they are now); the boxes overlap
  // while they overlap along each of the 15 separating axes, so they first meet when the last of those begins.
  const cVector end = other->boxCentre - boxCentre, start = end - travel;
  cVector axes[15];
  const int m = SeparatingAxes(*this, *other, axes);
  float enter = -INFINITY, leave = INFINITY;
  cVector normal(0, 0, 0);
  for (int k = 0; k < m; ++k) {
    const cVector& d = axes[k];
    const float reach = Reach(*this, d) + Reach(*other, d);
    const float s = start.Dotproduct(d), ds = travel.Dotproduct(d);
    if (std::fabs(ds) < 1e-9f) {
      if (std::fabs(s) >= reach) return false;
      continue;
    }
    float t0 = (-reach - s) / ds, t1 = (reach - s) / ds;
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) {
      enter = t0;
      normal = s < 0.0f ? -d : d;
    }
    leave = std::fmin(leave, t1);
  }
  // Overlapping at the start is the contacts' to answer; meeting after the step is the next step's.
  if (!(enter > 0.0f && enter <= 1.0f && enter < leave)) return false;
  ShiftBy(ownTravel * (enter - 1.0f));
  other->ShiftBy(otherTravel * (enter - 1.0f));
  // Where they meet, their approach along the normal ends (momentum kept); the contacts carry on from there.
  const float vn = (other->velocity - velocity).Dotproduct(normal);
  const float k = inverseMass + other->inverseMass;
  if (vn < 0.0f && k > 0.0f) {
    const float j = -vn / k;
    velocity -= normal * (j * inverseMass);
    other->velocity += normal * (j * other->inverseMass);
  }
  return true;
}
