// Contact tests of round shapes (sphere, capped cylinder, disc) against points, segments, triangles, spheres and
// oriented boxes. Each reads its shape from an sContact and writes what it finds there; the result is a depth
// (a distance along the segment for the cylinder), -1 when there is no contact. Pure functions.
#pragma once
#include "kernel/Vector.h"

class cPoly;

struct sContact {
  cVector position{0, 0, 0};  // sphere centre, cylinder base or disc centre
  cVector axis{0, 0, 0};      // unit cylinder axis or disc normal
  float radius = 0;
  float length = 0;           // cylinder length along the axis
  cVector normal{0, 0, 0};
  cVector point{0, 0, 0};
  cVector secondPoint{0, 0, 0};  // cylinder exit point
  float depth = 0;
  bool edgeContact = false;
};

// A squared distance at or below this leaves the normal zero and the depth radius minus the squared distance.
constexpr float CONTACT_SMALL_SQR = 0.0001f;

float ContactSegmentSphere(const cVector& a, const cVector& b, sContact& sphere);
float ContactTriangleSphere(const cPoly& tri, sContact& sphere, bool testEdges);
float ContactSphereSphere(sContact& a, const sContact& b);
float ContactBoxSphere(sContact& sphere, const cVector& centre, const cVector axes[3], const cVector& half);
float ContactSegmentCylinder(const cVector& a, const cVector& b, sContact& cylinder);
float ContactPointSphere(const cVector& x, sContact& sphere);
float ContactPointCylinder(const cVector& x, sContact& cylinder);
float ContactSegmentDisc(const cVector& a, const cVector& b, sContact& disc);
float ContactTriangleDisc(const cPoly& tri, sContact& disc, bool testEdges);
