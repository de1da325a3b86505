/*
 * Finds where round shapes touch other geometry, and returns a depth together with a normal and
 * point in the contact record. The triangle tests first try the plane and the inside of the face,
 * then on request fall back to the three edges through BestEdgeContact, which runs the matching
 * segment test on copies. Some tests write the point or normal before they know the outcome, and
 * some return the depth without storing it, so callers should go by the returned value.
 */
#include "physics/ContactTests.h"

#include <cmath>

#include "kernel/Poly.h"
#include "physics/SegmentTests.h"

namespace {
// Normal and depth from the vector d pointing from the contact towards the shape's centre.
float RoundDepth(const cVector& d, float radius, cVector& normal) {
  const float sq = d.SqrLen();
  // Dividing by a tiny length would give an unreliable normal, so within 0.01 of the centre it
  // stays zero.
  if (sq <= CONTACT_SMALL_SQR) {
    normal.Set(0, 0, 0);
    return radius - sq;
  }
  const float len = std::sqrt(sq);
  normal = d * (1.0f / len);
  return radius - len;
}

// Runs an edge test on a copy of the record for the edges p0-p1, p1-p2, p2-p0; a deeper result replaces the
// record's point, normal and depth, so a worse edge never overwrites a better one.
void BestEdgeContact(const cPoly& tri, sContact& record, float (*test)(const cVector&, const cVector&, sContact&)) {
  // A miss returns -1, which is not greater than this start, so if all three edges miss, the depth
  // stays -1 and the point and normal are untouched.
  record.depth = -1.0f;
  const cVector* corners[3] = {&tri.p0, &tri.p1, &tri.p2};
  for (int i = 0; i < 3; ++i) {
    sContact edge = record;
    const float d = test(*corners[i], *corners[(i + 1) % 3], edge);
    if (d > record.depth) {
      record.point = edge.point;
      record.normal = edge.normal;
      record.depth = d;
    }
  }
}

// Accepting either sign makes the test independent of the corner order. A point exactly on an edge
// gives a zero and so counts as outside.
bool AllSameStrictSign(const float c[3]) {
  return (c[0] > 0.0f && c[1] > 0.0f && c[2] > 0.0f) || (c[0] < 0.0f && c[1] < 0.0f && c[2] < 0.0f);
}
}  // namespace

// Takes the point of the segment nearest to the centre, clamped to its ends. For a segment from
// (0,0,0) to (4,0,0) and a centre (1,2,0) with radius 3, t is 1, the point is (1,0,0) and the
// depth is 1.
float ContactSegmentSphere(const cVector& a, const cVector& b, sContact& s) {
  const cVector u = ~(b - a);
  const float L = (b - a).Len();
  const float t = (s.position - a).Dotproduct(u);
  cVector q = b;
  if (t < 0.0f) {
    q = a;
  } else if (t <= L) {
    q = a + u * t;
  }
  s.point = q;
  const cVector d = s.position - q;
  if (d.SqrLen() > s.radius * s.radius) return -1.0f;
  s.depth = RoundDepth(d, s.radius, s.normal);
  return s.depth;
}

float ContactTriangleSphere(const cPoly& tri, sContact& s, bool testEdges) {
  const cVector& n = tri.normal;
  const float dist = (s.position - tri.p0).Dotproduct(n);
  if (dist > s.radius || dist < -s.radius) return -1.0f;
  const cVector q = s.position - n * dist;
  s.point = q;
  float c[3];
  ProjectedCrosses(tri.p0, tri.p1, tri.p2, n, q, c);
  if (AllSameStrictSign(c)) {
    s.normal = n;
    // The distance is signed, so a centre behind the face gives more than the radius: radius 1 at
    // -0.25 gives 1.25, enough to bring the sphere back out to the front.
    s.depth = s.radius - dist;
    s.edgeContact = false;
    return s.depth;
  }
  if (!testEdges) return -1.0f;
  BestEdgeContact(tri, s, ContactSegmentSphere);
  if (s.depth > 0.0f) s.edgeContact = true;
  return s.depth;
}

// The normal runs from a to b. When the spheres are apart the result is the difference of squares,
// not -1: radii 1 and 1 at distance 3 give 4 - 9 = -5. The normal is then left unnormalized.
float ContactSphereSphere(sContact& a, const sContact& b) {
  const cVector d = b.position - a.position;
  a.normal = d;
  const float S = a.radius + b.radius;
  const float gap = S * S - d.SqrLen();
  if (gap <= 0.0f) {
    a.depth = gap;
    return gap;
  }
  const cVector n = ~d;
  a.normal = n;
  a.depth = S - d.Len();
  a.point = ((a.position + n * a.radius) + (b.position - n * b.radius)) * 0.5f;
  return a.depth;
}

// Works in the box's own axes, which must be unit length and perpendicular. A centre outside is
// measured to the nearest point of the box; a centre inside is pushed out through the nearest
// face, so its depth is the distance to that face plus the radius.
float ContactBoxSphere(sContact& s, const cVector& centre, const cVector axes[3], const cVector& half) {
  s.depth = -1.0f;
  const cVector rel = s.position - centre;
  const cVector l(rel.Dotproduct(axes[0]), rel.Dotproduct(axes[1]), rel.Dotproduct(axes[2]));
  cVector clamped = l;
  int outside = 0;
  for (int k = 0; k < 3; ++k) {
    if (std::fabs(l[k]) > half[k]) {
      clamped[k] = std::copysign(half[k], l[k]);
      ++outside;
    }
  }
  const auto toWorld = [&](const cVector& v) { return axes[0] * v.x + axes[1] * v.y + axes[2] * v.z; };
  if (outside) {
    const cVector k = l - clamped;
    if (k.SqrLen() >= s.radius * s.radius) return -1.0f;
    const float len = k.Len();
    s.depth = s.radius - len;
    s.normal = toWorld(k * (1.0f / len));
    s.point = centre + toWorld((l + clamped) * 0.5f);
    return s.depth;
  }
  const float dx = half.x - std::fabs(l.x);
  const float dy = half.y - std::fabs(l.y);
  const float dz = half.z - std::fabs(l.z);
  int face = 2;
  // With half sizes (2, 1, 3) and a local centre (0.5, -0.8, 0) the distances are 1.5, 0.2 and 3,
  // so y wins and the normal is -y. A tie between x and y goes to y, and one with z for the
  // smallest goes to z.
  if (dy > dx && dz > dx) {
    face = 0;
  } else if (dy <= dx && dz > dy) {
    face = 1;
  }
  const float dists[3] = {dx, dy, dz};
  s.normal = axes[face] * (std::signbit(l[face]) ? -1.0f : 1.0f);
  s.depth = dists[face] + s.radius;
  s.point = s.position;
  return s.depth;
}

float ContactSegmentCylinder(const cVector& a, const cVector& b, sContact& c) {
  const cVector& p = c.position;
  const cVector& w = c.axis;
  const float r = c.radius;
  const float L = c.length;
  cVector A = a - p;
  cVector B = b - p;
  const cVector u = ~(B - A);
  const float hA = A.Dotproduct(w);
  const float hB = B.Dotproduct(w);
  if ((hA < 0.0f && hB < 0.0f) || (hA > L && hB > L)) return -1.0f;
  const float uw = u.Dotproduct(w);
  // An end outside the slab means the segment is not parallel to the caps, so uw is not 0 there.
  const auto clip = [&](cVector& E, float h) {
    // Slides the end along the segment onto the cap: with L = 2, h = 3 and uw = -0.5 it moves 2
    // units along u, which lowers it by 1.
    if (h > L) E -= u * ((h - L) / uw);
    if (h < 0.0f) E -= u * (h / uw);
  };
  clip(A, hA);
  clip(B, hB);
  const cVector Ap = A - w * A.Dotproduct(w);
  const cVector Bp = B - w * B.Dotproduct(w);
  const float r2 = r * r;
  // Both clipped ends lie within the radius, so the side wall is not crossed: the two points are
  // filled in, but the result is no contact.
  if (Ap.SqrLen() < r2 && Bp.SqrLen() < r2) {
    c.point = A + p;
    c.secondPoint = B + p;
    return -1.0f;
  }
  const bool capEntry = Ap.SqrLen() < r2;
  const cVector e = ~(Bp - Ap);
  const float M = (Bp - Ap).Len();
  const float tc = -e.Dotproduct(Ap);
  const float D = r2 - (Ap + e * tc).SqrLen();
  if (D <= 0.0f) return -1.0f;
  float entry = tc - std::sqrt(D);
  float exit = tc + std::sqrt(D);
  if (!(exit >= 0.0f && entry <= M)) return -1.0f;
  if (entry < 0.0f) entry = 0.0f;
  if (exit > M) exit = M;
  const float eu = e.Dotproduct(u);
  if (eu == 0.0f) return -1.0f;  // guard: a segment along the axis has no side entry
  // Entry and exit are measured across the axis; dividing by eu converts them to lengths along the
  // segment. With eu = 0.5, an entry of 1 lies 2 units along u.
  c.point = p + A + u * (entry / eu);
  c.secondPoint = p + A + u * (exit / eu);
  if (capEntry) {
    c.normal = (c.point - p - w * (L * 0.5f)).Dotproduct(w) >= 0.0f ? w : -w;
  } else {
    const cVector rel = c.point - p;
    c.normal = (rel - w * rel.Dotproduct(w)) * (1.0f / r);
  }
  // Measured from the original start a, not from the clipped end.
  return u.Dotproduct(c.point - a);
}

float ContactPointSphere(const cVector& x, sContact& s) {
  const cVector d = s.position - x;
  if (d.SqrLen() > s.radius * s.radius) return -1.0f;
  return RoundDepth(d, s.radius, s.normal);
}

// The depth is purely radial: a point 0.25 from the axis of a cylinder of radius 1 gives 0.75,
// however close it is to a cap.
float ContactPointCylinder(const cVector& x, sContact& c) {
  // The height is measured from the base along the axis, as the cylinder runs from its base towards +axis.
  const float g = (x - c.position).Dotproduct(c.axis);
  if (g < 0.0f || g > c.length) return -1.0f;
  const cVector d = c.position - x;
  const cVector k = d - c.axis * d.Dotproduct(c.axis);
  if (k.SqrLen() > c.radius * c.radius) return -1.0f;
  return RoundDepth(k, c.radius, c.normal);
}

float ContactSegmentDisc(const cVector& a, const cVector& b, sContact& disc) {
  const cVector& c = disc.position;
  const cVector& w = disc.axis;
  const float ga = (a - c).Dotproduct(w);
  const float gb = (b - c).Dotproduct(w);
  if (!(ga * gb < 0.0f)) return -1.0f;
  // t is the weight of a: heights 3 and -1 give t = 0.25, and 0.75 * -1 + 0.25 * 3 = 0 puts the
  // point on the disc's plane.
  const float t = gb / (gb - ga);
  if (t < 0.0f || t > 1.0f) return -1.0f;
  const cVector m = b * (1.0f - t) + a * t;
  const cVector v = m - c;
  if (v.SqrLen() > disc.radius * disc.radius) return -1.0f;
  const float vl = v.Len();
  // Guard: a crossing exactly at the centre has no direction to the rim.
  const cVector k = vl > 0.0f ? v * ((disc.radius - vl) / vl) : cVector(0, 0, 0);
  const cVector s = ~(b - a);
  const cVector toCentre = (c - a) - s * (c - a).Dotproduct(s);
  cVector n = ~toCentre;
  // The normal is forced upwards. If that turns it away from the disc's centre, the depth below
  // comes out negative and the edge does not count as a contact.
  if (n.y < 0.0f) n = -n;
  disc.normal = n;
  disc.point = m;
  return -n.Dotproduct(k);
}

float ContactTriangleDisc(const cPoly& tri, sContact& disc, bool testEdges) {
  const cVector& n = tri.normal;
  const cVector& w = disc.axis;
  // This double cross product is the part of n that lies in the disc's plane, so E1 is the rim
  // point farthest to the front of the triangle and E2 the one deepest behind it.
  const cVector v = ~(w % ((n % w) + w * 0.001f));
  const cVector E1 = disc.position + v * disc.radius;
  const cVector E2 = disc.position - v * disc.radius;
  const float base = tri.p0.Dotproduct(n);
  const float W1 = E1.Dotproduct(n) - base;
  const float W2 = E2.Dotproduct(n) - base;
  if (W1 * W2 >= 0.0f && (W1 >= 0.0f || W2 >= 0.0f)) return -1.0f;
  // Guard: both ends on the plane side below it with W1 == W2 would divide by zero.
  if (W2 == W1) return -1.0f;
  const float s = W2 / (W2 - W1);
  // Two ends behind the plane also fail here: W1 = -1 and W2 = -3 give s = 1.5.
  if (s < 0.0f || s > 1.0f) return -1.0f;
  const cVector m = E2 * (1.0f - s) + E1 * s;
  if (tri.IsInside(m)) {
    disc.normal = n;
    disc.point = m;
    float d = W2 >= 0.0f ? std::fabs(W1) : std::fabs(W2);
    // Damps large depths: 0.9 stays as it is, while 1.5 becomes 0.15.
    if (d > 1.0f) d *= 0.1f;
    return d;
  }
  if (!testEdges) return -1.0f;
  BestEdgeContact(tri, disc, ContactSegmentDisc);
  if (disc.depth > 1.0f) disc.depth *= 0.1f;
  if (disc.depth > 0.0f && n.Dotproduct(disc.normal) < 0.0f) disc.normal = -disc.normal;
  return disc.depth;
}
