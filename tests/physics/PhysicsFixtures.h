// Bodies and levels built in code for the physics tests and the benchmark.
#pragma once
#include <cmath>
#include <utility>
#include <vector>

#include "kernel/FileParser.h"
#include "kernel/Random.h"
#include "physics/ObjectControl.h"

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

// Gives a body the points and faces of a box of the given half sizes about its origin.
inline void SetBoxShape(cPhObject& body, const cVector& half) {
  std::vector<cVector> points;
  std::vector<u16> faces;
  BoxMesh(half, points, faces);
  body.SetPoints(points.data(), int(points.size()));
  body.SetFaces(faces.data(), int(faces.size()) / 4);
}

// A box body with the car's collide-with mask, level contacts and the sphere pre-test.
inline cPhObject* MakeBoxBody(const cVector& half, float mass) {
  auto* body = new cPhObject;
  SetBoxShape(*body, half);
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

// A closed box of the level between the two corners (a wall or a floor slab), its faces pointing out.
inline sHullMesh SlabMesh(const cVector& low, const cVector& high) {
  std::vector<cVector> corners;
  std::vector<u16> faces;
  const cVector half = (high - low) * 0.5f, centre = (high + low) * 0.5f;
  BoxMesh(half, corners, faces);
  for (auto& c : corners) c += centre;
  std::vector<sHullTriangle> triangles;
  for (size_t f = 0; f + 3 < faces.size(); f += 4) {
    sHullTriangle t{{faces[f], faces[f + 1], faces[f + 2]}, HULL_FLAG_ALL};
    const cVector &p0 = corners[t.index[0]], &p1 = corners[t.index[1]], &p2 = corners[t.index[2]];
    // The hull's normal is (p2 - p1) x (p1 - p0): turn the triangle round where that points in.
    if (((p2 - p1) % (p1 - p0)).Dotproduct(p0 + p1 + p2 - centre * 3.0f) < 0) std::swap(t.index[1], t.index[2]);
    triangles.push_back(t);
  }
  return WorldMesh(corners, triangles);
}

// A grid of nx by nz quads of the given size (two triangles each, split along the diagonal from (x + 1, z) to
// (x, z + 1)), with the corner heights height(x, z).
template <class Height>
sHullMesh GridMesh(int nx, int nz, float size, const Height& height) {
  std::vector<cVector> world;
  for (int z = 0; z <= nz; ++z) {
    for (int x = 0; x <= nx; ++x) world.push_back(cVector(x * size, height(x, z), z * size));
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

// A rolling hill field of n by n quads (a GridMesh) with slopes up to about 30 degrees.
struct sHillField {
  int n = 70;
  float cell = 2.0f;
  std::vector<float> heights;  // (n + 1) x (n + 1), row by row along z

  explicit sHillField(int n_ = 70, float cell_ = 2.0f) : n(n_), cell(cell_) {
    for (int z = 0; z <= n; ++z) {
      for (int x = 0; x <= n; ++x) {
        const float fx = x * cell, fz = z * cell;
        heights.push_back(2.5f * std::sin(fx * 0.11f) * std::cos(fz * 0.13f) + std::sin(fx * 0.31f + fz * 0.23f));
      }
    }
  }
  float Corner(int x, int z) const { return heights[size_t(z * (n + 1) + x)]; }
  // The height of the triangulated surface (not of the smooth function) above a point.
  float Height(float x, float z) const {
    const float gx = std::fmin(std::fmax(x / cell, 0.0f), n - 1e-3f);
    const float gz = std::fmin(std::fmax(z / cell, 0.0f), n - 1e-3f);
    const int ix = int(gx), iz = int(gz);
    const float u = gx - ix, v = gz - iz;
    const float a = Corner(ix, iz), b = Corner(ix + 1, iz), c = Corner(ix, iz + 1), d = Corner(ix + 1, iz + 1);
    // Triangles (a, b, c) and (b, d, c): the diagonal runs from b to c.
    return u + v <= 1.0f ? a + (b - a) * u + (c - a) * v : d + (c - d) * (1.0f - u) + (b - d) * (1.0f - v);
  }
  sHullMesh Mesh() const {
    return GridMesh(n, n, cell, [this](int x, int z) { return Corner(x, z); });
  }
  float Size() const { return n * cell; }
};

// Turns a body by three angles drawn from the generator state (a fixed seed gives the same turns every run).
inline void TurnRandomly(cPhObject& body, u32& seed) {
  const float a = RandomStep(seed) * (6.2831853f / RANDOM_MAX), b = RandomStep(seed) * (6.2831853f / RANDOM_MAX),
              c = RandomStep(seed) * (6.2831853f / RANDOM_MAX);
  const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cc = std::cos(c),
              sc = std::sin(c);
  // Rows of Rz(c) * Ry(b) * Rx(a).
  body.axis[0] = cVector(cc * cb, cc * sb * sa - sc * ca, cc * sb * ca + sc * sa);
  body.axis[1] = cVector(sc * cb, sc * sb * sa + cc * ca, sc * sb * ca - cc * sa);
  body.axis[2] = cVector(-sb, cb * sa, cb * ca);
}

// Boxes of 1 m and 10 kg on a square grid of the given spacing about (cx, cz), turned at random, dropped with their
// centres the given height above the ground height function (on a grid closer than a turned box's width, alternate
// boxes 1.8 m higher, so that no two start overlapping).
template <class Ground>
std::vector<cPhObject*> DropBoxes(cPhEngine& world, int count, float spacing, float cx, float cz, u32 seed,
                                  const Ground& ground, float height = 2.0f) {
  const float lift = spacing < 1.75f ? 1.8f : 0.0f;
  std::vector<cPhObject*> boxes;
  const int side = int(std::ceil(std::sqrt(float(count))));
  for (int i = 0; i < count; ++i) {
    const int ix = i % side, iz = i / side;
    cPhObject* body = MakeBoxBody(cVector(0.5f, 0.5f, 0.5f), 10);
    const float x = cx + (ix - (side - 1) * 0.5f) * spacing, z = cz + (iz - (side - 1) * 0.5f) * spacing;
    body->position.Set(x, ground(x, z) + height + lift * float((ix + iz) % 2), z);
    TurnRandomly(*body, seed);
    world.AddObject(body, true);
    boxes.push_back(body);
  }
  return boxes;
}

// Gives the body a control armed with one weapon block ("<slot> { key value ... }"), its slot selected.
template <class Control = cObjectControl>
Control* Arm(cPhObject* body, const char* weapon) {
  auto* control = new Control;
  body->SetControl(control);
  cFileParser parser;
  parser.Init(2048);
  parser.ParseString(weapon);
  control->AddOption("weapon", &parser);  // reading the block selects its slot
  return control;
}

// A soldier-typed body that a blast reaches only in part: it answers the exposure it is given and remembers the
// point asked about (the soldier body computes its own from its parts).
struct sPartlyExposed : cPhObject {
  explicit sPartlyExposed(float exposure) : share(exposure) {}
  float GetExposure(const cVector& from, bool weighted) override {
    askedFrom = from;
    askedWeighted = weighted;
    return share;
  }
  float share;
  cVector askedFrom{0, 0, 0};
  bool askedWeighted = true;
};

inline cPhBase* AddLevel(cPhEngine& world, const sHullMesh& mesh, std::vector<u8>& block) {
  block = WriteHullBlock(mesh);
  sObjectData request;
  request.block = block.data();
  request.blockSize = int(block.size());
  return world.CreateStaticObject(&request, false);
}

}  // namespace test
