// A physics world with a small generated level for the bot tests: a square floor, a wall across it with a way round
// its end, and a ramp up to a platform too high to step onto. Every piece is a closed solid with outward faces, as
// the level tool makes the demo's, and sits on the floor. The edges inside the floor lie off the even metres, so
// that no column of a 2 m grid runs down a face.
#pragma once
#include <utility>
#include <vector>

#include "kernel/Box.h"
#include "physics/PhEngine.h"
#include "tests/physics/PhysicsFixtures.h"

namespace test {

struct sProbeLevel {
  // The floor's top is y = 0 over x and z in [-FLOOR, FLOOR], a slab 1 m deep.
  static constexpr float FLOOR = 20;
  // The wall runs along z at x = 0, WALL_HALF either side, from the floor's edge up to z = WALL_END; past that end
  // is the way round.
  static constexpr float WALL_HALF = 0.2f, WALL_END = 11, WALL_HEIGHT = 3;
  // The platform: x in [PLATFORM_X0, PLATFORM_X1], z in [PLATFORM_Z0, PLATFORM_Z1], PLATFORM_HEIGHT high.
  static constexpr float PLATFORM_X0 = 9, PLATFORM_X1 = 19, PLATFORM_Z0 = -19, PLATFORM_Z1 = -9;
  static constexpr float PLATFORM_HEIGHT = 3;
  // The ramp climbs from the floor at z = RAMP_FOOT to the platform's edge at z = PLATFORM_Z1, over x in
  // [RAMP_X0, RAMP_X1] (about 21 degrees).
  static constexpr float RAMP_X0 = 11, RAMP_X1 = 17, RAMP_FOOT = -1;

  // Faces look out of their solids, or in (as the level tool writes the demo's).
  explicit sProbeLevel(bool facesIn = false) : inward(facesIn) {
    world.Init(cBox3d(cVector(-30, -5, -30), cVector(30, 10, 30)), 1000, 10000);
    Add(SlabMesh(cVector(-FLOOR, -1, -FLOOR), cVector(FLOOR, 0, FLOOR)));
    Add(SlabMesh(cVector(-WALL_HALF, 0, -FLOOR), cVector(WALL_HALF, WALL_HEIGHT, WALL_END)));
    Add(SlabMesh(cVector(PLATFORM_X0, 0, PLATFORM_Z0), cVector(PLATFORM_X1, PLATFORM_HEIGHT, PLATFORM_Z1)));
    Add(RampMesh());
  }

  // A closed box more, for a test's own pieces.
  void AddSlab(const cVector& low, const cVector& high) { Add(SlabMesh(low, high)); }

  static bool InWall(const cVector& p) { return p.x >= -WALL_HALF && p.x <= WALL_HALF && p.z <= WALL_END; }
  static bool OnPlatform(const cVector& p) {
    return p.x >= PLATFORM_X0 && p.x <= PLATFORM_X1 && p.z >= PLATFORM_Z0 && p.z <= PLATFORM_Z1;
  }
  static bool OnRamp(const cVector& p) {
    return p.x >= RAMP_X0 && p.x <= RAMP_X1 && p.z >= PLATFORM_Z1 && p.z <= RAMP_FOOT;
  }
  // The height of the level's top surface over a point of the floor.
  static float Top(const cVector& p) {
    if (InWall(p)) return WALL_HEIGHT;
    if (OnPlatform(p)) return PLATFORM_HEIGHT;
    if (OnRamp(p)) return PLATFORM_HEIGHT * (RAMP_FOOT - p.z) / (RAMP_FOOT - PLATFORM_Z1);
    return 0;
  }

  const bool inward;
  // The hull blocks outlive the world that read them.
  std::vector<std::vector<u8>> blocks;
  cPhEngine world;

 private:
  // The ramp as a wedge: the slope, its underside on the floor, its back against the platform and two sides.
  static sHullMesh RampMesh() {
    const std::vector<cVector> corners = {{RAMP_X0, 0, RAMP_FOOT},
                                          {RAMP_X1, 0, RAMP_FOOT},
                                          {RAMP_X0, PLATFORM_HEIGHT, PLATFORM_Z1},
                                          {RAMP_X1, PLATFORM_HEIGHT, PLATFORM_Z1},
                                          {RAMP_X0, 0, PLATFORM_Z1},
                                          {RAMP_X1, 0, PLATFORM_Z1}};
    const u16 faces[8][3] = {{0, 1, 3}, {0, 3, 2}, {0, 1, 5}, {0, 5, 4}, {4, 5, 3}, {4, 3, 2}, {0, 4, 2}, {1, 5, 3}};
    cVector centre(0, 0, 0);
    for (const cVector& c : corners) centre += c * (1.0f / corners.size());
    std::vector<sHullTriangle> triangles;
    for (const auto& f : faces) {
      sHullTriangle t{{f[0], f[1], f[2]}, HULL_FLAG_ALL};
      const cVector &p0 = corners[f[0]], &p1 = corners[f[1]], &p2 = corners[f[2]];
      // The hull's normal is (p2 - p1) x (p1 - p0): turn the triangle round where that points in.
      if (((p2 - p1) % (p1 - p0)).Dotproduct(p0 + p1 + p2 - centre * 3.0f) < 0) std::swap(t.index[1], t.index[2]);
      triangles.push_back(t);
    }
    return WorldMesh(corners, triangles);
  }
  void Add(sHullMesh mesh) {
    if (inward)
      for (sHullTriangle& t : mesh.triangles) std::swap(t.index[1], t.index[2]);
    blocks.emplace_back();
    AddLevel(world, mesh, blocks.back());
  }
};

}  // namespace test
