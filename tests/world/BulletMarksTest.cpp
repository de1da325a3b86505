// Bullet marks on the recording device over a real physics world: the type table, the mark on a floor, the basis
// and colour rules, and the rings (dropping the oldest, a mark split across the end and drawn in one call, the two
// textures' rings ageing out on their own).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/Random.h"
#include "physics/Collision.h"
#include "tests/world/WorldRenderFixture.h"
#include "world/BulletMarks.h"

namespace {

class BulletMarksTest : public WorldRenderTest {
 protected:
  void SetUp() override {
    WorldRenderTest::SetUp();
    AddLevel(Floor());  // far larger than any mark
    marks.Init(nullptr);
  }
  void TearDown() override {
    marks.Done();
    WorldRenderTest::TearDown();
  }
  void Hit(u32 surface, const cVector& at = cVector(1, 0, 2)) {
    cCollision hit;
    hit.otherId = 0x80000 | surface;
    hit.position = at;
    hit.direction = cVector(0, 3, 0);
    marks.AddMark(&hit, &world);
  }
  std::vector<sBulletMarkVertex> Triangles(int count) const {
    std::vector<sBulletMarkVertex> out(size_t(count) * 3);
    for (size_t i = 0; i < out.size(); ++i) out[i] = {float(i), 0, 0, 0, 0, 0};
    return out;
  }
  // The x of the first vertex of ring triangle t, read back from the ring's array.
  float StoredX(cBulletMarks::sRing* ring, int t) {
    void* data = nullptr;
    render->LockVertexArray(ring->vertices, &data);
    const float x = data ? static_cast<const sBulletMarkVertex*>(data)[t * 3].x : -1.0f;
    render->UnlockVertexArray(ring->vertices);
    return x;
  }
  void DrawInScene() {
    WorldRenderTest::DrawInScene([this] { marks.Draw(); });
  }

  cBulletMarks marks;
};

TEST_F(BulletMarksTest, TypeBySurfaceMaterial) {
  // -1: no mark; otherwise the ring (0 or 1) and the row.
  const int ring[16] = {-1, 0, 0, 0, 1, 1, 0, -1, 0, -1, -1, -1, -1, -1, -1, -1};
  const int row[16] = {0, 1, 2, 1, 0, 1, 3, 0, 0};
  for (int m = 0; m < 16; ++m) {
    SCOPED_TRACE(m);
    const auto* type = marks.TypeOf(m);
    if (ring[m] < 0) {
      EXPECT_EQ(type, nullptr);
      Hit(u32(m));
      EXPECT_EQ(marks.VertexTotal(), 0);
      continue;
    }
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->ring, marks.Rings()[size_t(ring[m])].get());
    EXPECT_EQ(type->row, row[m]);
  }
  EXPECT_EQ(marks.Rings()[0]->liveCount + marks.Rings()[1]->liveCount, 0);
}

// A hit on the floor: one square of two triangles, the size and column from one draw of the shared generator, u
// spanning one column and v one row, the unlit colour.
TEST_F(BulletMarksTest, AMarkOnAFloorIsOneSquareOfOneCell) {
  for (u32 seed : {1u, 777u, 123456u}) {
    SCOPED_TRACE(seed);
    RandomSeed = seed;
    u32 copy = seed;
    const float r = float(RandomStep(copy)) / RANDOM_MAX;
    Hit(2);  // concrete: row 2 of 4, size 0.1 + r 0.1
    ASSERT_EQ(marks.VertexTotal(), 6);
    const float size = 0.1f + r * 0.1f;
    const float cu = std::floor(r * 4) / 4, cv = 0.5f;
    // The corners come from clipping a floor 100 units across: float steps of about 1e-5 there.
    float minX = 1e9f, maxX = -1e9f, minU = 1e9f, maxU = -1e9f, minV = 1e9f, maxV = -1e9f;
    for (int i = 0; i < 6; ++i) {
      const sBulletMarkVertex& v = marks.Staging()[i];
      EXPECT_EQ(v.colour, 0x7F3F3F3Fu);
      EXPECT_NEAR(v.y, 0.0f, 1e-6f);
      minX = std::fmin(minX, v.x), maxX = std::fmax(maxX, v.x);
      minU = std::fmin(minU, v.u), maxU = std::fmax(maxU, v.u);
      minV = std::fmin(minV, v.v), maxV = std::fmax(maxV, v.v);
    }
    EXPECT_NEAR(maxX - minX, size, 1e-4f);
    EXPECT_NEAR(minU, cu, 1e-4f);
    EXPECT_NEAR(maxU, cu + 0.25f, 1e-4f);
    EXPECT_NEAR(minV, cv, 1e-4f);
    EXPECT_NEAR(maxV, cv + 0.25f, 1e-4f);
  }
  EXPECT_EQ(marks.Rings()[0]->liveCount, 6);
}

// A machine nobody watches passes no world: play draws from the same sequence, so a hit on a surface that takes a
// mark still takes exactly its one draw there, and lays nothing.
TEST_F(BulletMarksTest, WithoutAWorldAHitTakesOnlyItsDraw) {
  for (const u32 surface : {0u, 2u, 4u}) {
    SCOPED_TRACE(surface);
    RandomSeed = 99;
    u32 expected = 99;
    if (marks.TypeOf(int(surface))) RandomStep(expected);
    cCollision hit;
    hit.otherId = 0x80000 | surface;
    hit.position = cVector(1, 0, 2);
    hit.direction = cVector(0, 3, 0);
    marks.AddMark(&hit, nullptr);
    EXPECT_EQ(RandomSeed, expected);
    EXPECT_EQ(marks.VertexTotal(), 0);
  }
  EXPECT_EQ(marks.Rings()[0]->liveCount + marks.Rings()[1]->liveCount, 0);
}

TEST_F(BulletMarksTest, BasisForDirectionsNearEachAxis) {
  const cVector directions[] = {{1, 0, 0}, {-1, 0.05f, 0}, {0, 1, 0}, {0.05f, -1, 0}, {0, 0, 1}, {0.6f, 0.8f, 0}};
  for (const cVector& d : directions) {
    const cVector n = d * (1.0f / std::sqrt(d.Dotproduct(d)));
    cVector a1, a2;
    cBulletMarks::Basis(n, &a1, &a2);
    EXPECT_NEAR(a1.Dotproduct(a1), 1.0f, 1e-5f);
    EXPECT_NEAR(a2.Dotproduct(a2), 1.0f, 1e-5f);
    EXPECT_NEAR(a1.Dotproduct(n), 0.0f, 1e-5f);
    EXPECT_NEAR(a2.Dotproduct(a1), 0.0f, 1e-5f);
  }
  cVector a1, a2;
  cBulletMarks::Basis(cVector(0, 0, 0), &a1, &a2);  // a zero direction keeps (1, 0, 0) and has no A2
  EXPECT_EQ(a1.x, 1.0f);
  EXPECT_EQ(a2.Dotproduct(a2), 0.0f);
}

TEST_F(BulletMarksTest, ColourFromTheLightGrid) {
  struct sCase {
    cVector light;
    u32 colour;
  };
  const sCase cases[] = {{{0, 0, 0}, 0x7F3F3F3F}, {{255, 100, 1}, 0x7FFE8A3F}, {{2, 3, 4}, 0x7F404142}};
  for (const auto& c : cases) EXPECT_EQ(cBulletMarks::MarkColour(c.light), c.colour);
}

TEST_F(BulletMarksTest, AFullRingDropsItsOldestTriangles) {
  cBulletMarks::sRing* ring = marks.Rings()[0].get();
  ring->liveCount = 9998;
  const auto two = Triangles(2);
  cBulletMarks::AddTriangles(ring, two.data(), 2);
  EXPECT_EQ(ring->firstLive, 2);
  EXPECT_EQ(ring->liveCount, 9998);
  // Refused: no vertices, no triangles, more than one call's worth.
  cBulletMarks::AddTriangles(ring, nullptr, 2);
  cBulletMarks::AddTriangles(ring, two.data(), 0);
  const auto many = Triangles(33);
  cBulletMarks::AddTriangles(ring, many.data(), 33);
  EXPECT_EQ(ring->liveCount, 9998);
}

// Triangles reaching past the ring's end: the first part fills the end, the rest starts at 0, and the draw covers
// every live triangle in one indexed call through the doubled index sequence.
TEST_F(BulletMarksTest, AMarkAcrossTheRingsEndIsSplitAndDrawnInOneCall) {
  cBulletMarks::sRing* ring = marks.Rings()[1].get();
  ring->firstLive = 9000;
  ring->liveCount = 998;
  const auto four = Triangles(4);
  cBulletMarks::AddTriangles(ring, four.data(), 4);
  EXPECT_EQ(ring->liveCount, 1002);
  EXPECT_EQ(StoredX(ring, 9998), 0.0f);
  EXPECT_EQ(StoredX(ring, 9999), 3.0f);
  EXPECT_EQ(StoredX(ring, 0), 6.0f);
  EXPECT_EQ(StoredX(ring, 1), 9.0f);
  DrawInScene();
  ASSERT_EQ(rec->draws.size(), 1u);
  const auto& draw = rec->draws[0];
  EXPECT_TRUE(draw.call.indexed);
  EXPECT_EQ(draw.call.primitiveCount, 1002u);
  EXPECT_EQ(draw.call.stride, 24u);
  EXPECT_EQ(draw.call.startIndex, UINT(ring->firstIndex + 3 * 9000));
}

// Steel marks go to the second texture's ring and age out there only.
TEST_F(BulletMarksTest, TheTwoRingsAgeOutIndependently) {
  cBulletMarks::sRing* soil = marks.Rings()[0].get();
  cBulletMarks::sRing* steel = marks.Rings()[1].get();
  Hit(1);
  EXPECT_EQ(soil->liveCount, 2);
  steel->liveCount = 9999;
  Hit(4);
  EXPECT_EQ(steel->firstLive, 2);
  EXPECT_EQ(steel->liveCount, 9999);
  EXPECT_EQ(soil->firstLive, 0);
  EXPECT_EQ(soil->liveCount, 2);
  DrawInScene();
  EXPECT_EQ(rec->draws.size(), 2u);
}

}  // namespace
