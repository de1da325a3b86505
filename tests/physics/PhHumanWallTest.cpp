// A soldier against the level's closed blocks, as the level writer makes them: whatever way he runs into a building
// or a thin pillar, and however he turns with his back to a wall, he never stands inside one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/physics/DemoSkeleton.h"
#include "tests/physics/SoldierFixtures.h"

using test::sBarracks;

namespace {

struct sBlock {
  const char* what;
  float x0, z0, x1, z1;
  // How far (x, z) lies inside the block's footprint; negative outside.
  float Depth(const cVector& p) const { return std::min(std::min(p.x - x0, x1 - p.x), std::min(p.z - z0, z1 - p.z)); }
};

// A closed box 6 m high, wound as the level writer winds it (clockwise seen from outside), in the hull reader's
// coordinates (x and z negated).
sHullMesh BoxHull(const sBlock& b) {
  sHullMesh mesh;
  for (int i = 0; i < 8; ++i)
    mesh.points.push_back(cVector(-(i & 1 ? b.x1 : b.x0), i & 2 ? 6.0f : 0.0f, -(i & 4 ? b.z1 : b.z0)));
  constexpr u16 QUADS[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& q : QUADS) {
    mesh.triangles.push_back({{q[0], q[2], q[1]}, HULL_FLAG_ALL});
    mesh.triangles.push_back({{q[0], q[3], q[2]}, HULL_FLAG_ALL});
  }
  return mesh;
}

// The demo yard's wooden house and a pillar thinner than a soldier is wide, by its north face.
constexpr sBlock HOUSE{"house", -12, 8, -2, 14}, PILLAR{"pillar", -10.2f, 13.6f, -9.6f, 14.0f};

}  // namespace

TEST(PhHumanWall, RunningIntoABlockAtAnyHeadingNeverEntersIt) {
  for (const sBlock& block : {HOUSE, PILLAR})
    for (float startX : {-9.8f, -12.5f, -1.5f})
      for (int heading = 0; heading < 16; ++heading) {
        SCOPED_TRACE(std::string(block.what) + " from x " + std::to_string(startX) + ", heading " +
                     std::to_string(heading));
        sBarracks b;
        std::vector<u8> hull;
        test::AddLevel(b.world, BoxHull(block), hull);
        const float yaw = float(heading) * 0.3926991f;
        const cVector start(startX, 0, 16.0f);
        cPhHuman* s = b.Soldier(1, start);
        s->PlaceAt(start, cVector(std::sin(yaw), 0, -std::cos(yaw)), false);
        s->Human()->SetStance(STANCE_RUN);
        float deepest = -1e9f;
        for (int i = 0; i < 200; ++i) {
          s->Human()->MoveForward(1);
          b.Steps(1);
          deepest = std::max(deepest, block.Depth(s->position));
        }
        // The fixture soldier is 0.3 m wide: his middle stays more than 0.1 m off every face.
        EXPECT_LT(deepest, -0.1f);
      }
}

// The demo soldier's skeleton at rest: its box reaches 0.4 m ahead of his feet and 0.12 m behind, so turning about
// with his back to a wall swings the box into it.
TEST(PhHumanWall, TurningAboutWithTheBackToAWallPushesTheDemoSoldierOut) {
  cPrimitive model;
  cBone* root = test::DemoSkeleton(model, "Brannoc");
  ASSERT_NE(root, nullptr);
  sBarracks b;
  std::vector<u8> hull;
  test::AddLevel(b.world, BoxHull(HOUSE), hull);
  cPhHuman* s = b.Soldier(1, cVector(-9.8f, 0, 16), false, true);
  s->SetSkeleton(root);
  s->PlaceAt(cVector(-9.8f, 0, 16), cVector(0, 0, 1), false);
  s->Human()->SetStance(STANCE_RUN);
  for (int i = 0; i < 200; ++i) {
    s->Human()->MoveForward(-1);
    b.Steps(1);
  }
  ASSERT_LT(s->position.z - HOUSE.z1, 0.2f) << "backed up to the north face";
  const float front = s->localBox.max.z;  // how far the box reaches ahead of his feet
  for (int k = 0; k < 20; ++k) {
    s->Human()->SetYaw(s->Human()->GetYaw() + 3.1415927f / 20);
    s->UpdateOrientation();
    s->Human()->MoveForward(0.01f);
    b.Steps(1);
    EXPECT_GT(s->boxCentre.z, HOUSE.z1) << k;
  }
  for (int i = 0; i < 100; ++i) {
    s->Human()->MoveForward(1);
    b.Steps(1);
    EXPECT_GT(s->boxCentre.z, HOUSE.z1) << i;
  }
  EXPECT_NEAR(s->position.z, HOUSE.z1 + front, 0.05f) << "facing the wall, his box's front rests on it";
  s->SetSkeleton(nullptr);
}
