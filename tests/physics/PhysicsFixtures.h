// Bodies and levels built in code for the physics tests and the benchmark.
#pragma once
#include <vector>

#include "physics/HullBlock.h"
#include "physics/PhEngine.h"
#include "physics/PhObject.h"

namespace test {

// The corners of an axis-aligned box of the given half sizes about the origin, and its 12 outward triangles.
inline void BoxMesh(const cVector& half, std::vector<cVector>& points, std::vector<u16>& faces) {
  points.clear();
  for (int i = 0; i < 8; ++i) {
    points.push_back(cVector(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z));
  }
  // Each quad as two triangles; the fourth word is unused.
  const u16 quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  faces.clear();
  for (const auto& q : quads) {
    faces.insert(faces.end(), {q[0], q[1], q[2], 0, q[0], q[2], q[3], 0});
  }
}

// A box body with the car's collide-with mask, level contacts and the sphere pre-test.
inline cPhObject* MakeBoxBody(const cVector& half, float mass) {
  auto* body = new cPhObject;
  std::vector<cVector> points;
  std::vector<u16> faces;
  BoxMesh(half, points, faces);
  body->SetPoints(points.data(), int(points.size()));
  body->SetFaces(faces.data(), int(faces.size()) / 4);
  body->mass = mass;
  const cVector s = half * 2.0f;
  body->inertia.Set(mass / 12 * (s.y * s.y + s.z * s.z), mass / 12 * (s.x * s.x + s.z * s.z),
                    mass / 12 * (s.x * s.x + s.y * s.y));
  body->UpdateMass();
  body->UpdateRadius();
  body->SetCollisionFlags(PH_COLLIDE_LEVEL | PH_COLLIDE_SPHERE_PRETEST);
  body->collideMask = 0x1D40000;
  body->id = PH_TYPE_CAR | PH_ID_NETMAIN;
  return body;
}

// Points given in world space; the hull reader negates x and z, so the block stores them negated.
inline sHullMesh WorldMesh(const std::vector<cVector>& world, const std::vector<sHullTriangle>& triangles) {
  sHullMesh mesh;
  for (const auto& p : world) mesh.points.push_back(cVector(-p.x, p.y, -p.z));
  mesh.triangles = triangles;
  return mesh;
}

// A flat floor at y = 0 over x in [-20, 0] and a ramp rising along +x from x = 0 to x = 20 (up to y = h).
inline sHullMesh FloorAndRamp(float h) {
  const std::vector<cVector> world = {{-20, 0, -10}, {0, 0, -10}, {0, 0, 10},  {-20, 0, 10},
                                      {20, h, -10},  {20, h, 10}};
  // Corner orders chosen so that the (p2 - p1) x (p1 - p0) rule gives upward normals.
  return WorldMesh(world, {{{0, 1, 2}, HULL_FLAG_ALL}, {{0, 2, 3}, HULL_FLAG_ALL},
                           {{1, 4, 5}, HULL_FLAG_ALL}, {{1, 5, 2}, HULL_FLAG_ALL}});
}

// A floor grid of nx by nz quads of the given size (two triangles each) with gentle bumps.
inline sHullMesh BumpyGrid(int nx, int nz, float size) {
  std::vector<cVector> world;
  for (int z = 0; z <= nz; ++z) {
    for (int x = 0; x <= nx; ++x) {
      const float bump = ((x * 7 + z * 13) % 5) * 0.05f;
      world.push_back(cVector(x * size, bump, z * size));
    }
  }
  std::vector<sHullTriangle> triangles;
  for (int z = 0; z < nz; ++z) {
    for (int x = 0; x < nx; ++x) {
      const u16 a = u16(z * (nx + 1) + x), b = u16(a + 1), c = u16(a + nx + 1), d = u16(c + 1);
      triangles.push_back({{a, b, c}, HULL_FLAG_ALL});
      triangles.push_back({{b, d, c}, HULL_FLAG_ALL});
    }
  }
  return WorldMesh(world, triangles);
}

inline cPhBase* AddLevel(cPhEngine& world, const sHullMesh& mesh, std::vector<u8>& block) {
  block = WriteHullBlock(mesh);
  sObjectData request;
  request.block = block.data();
  request.blockSize = int(block.size());
  return world.CreateStaticObject(&request, false);
}

}  // namespace test
