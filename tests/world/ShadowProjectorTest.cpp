// The shadow projector's box clipper and fan: plane order, NaN corners, the corner counts of cut polygons, the
// up-facing test, the tile's texture coordinates and the 256-vertex limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "world/ShadowProjector.h"

namespace {

constexpr float Nan = std::numeric_limits<float>::quiet_NaN();

// A floor triangle (facing up) that covers the square |x|, |z| <= size at height y.
void Floor(float size, float y, cVector out[3]) {
  out[0] = cVector(-2 * size, y, -2 * size);
  out[1] = cVector(6 * size, y, -2 * size);
  out[2] = cVector(-2 * size, y, 6 * size);
}

std::unique_ptr<cShadowProjector> Box(const cVector& extent) {
  auto projector = std::make_unique<cShadowProjector>();
  projector->SetBox(cVector(0, 0, 0), extent);
  return projector;
}

TEST(ShadowClipper, ClipToPlaneCountsNanCornersAsOutside) {
  const cPlane plane(cVector(1, 0, 0), 0);  // inside: x >= 0
  const struct {
    const char* what;
    std::vector<cVector> in;
    int corners;
  } cases[] = {
      {"all inside", {{1, 0, 0}, {2, 0, 0}, {1, 0, 1}}, 3},
      {"all outside", {{-1, 0, 0}, {-2, 0, 0}, {-1, 0, 1}}, 0},
      {"one corner out: a quad", {{1, 0, 0}, {-1, 0, 0}, {1, 0, 1}}, 4},
      {"two corners out: a triangle", {{1, 0, 0}, {-1, 0, 0}, {-1, 0, 1}}, 3},
      {"every corner NaN", {{Nan, 0, 0}, {Nan, 0, 0}, {Nan, 0, 0}}, 0},
      // The corner on the plane is inside; its two edges' cut points fall on it as well.
      {"a corner on the plane is inside", {{0, 0, 0}, {-1, 0, 0}, {-1, 0, 1}}, 3},
  };
  for (const auto& c : cases) {
    cVector out[SHADOW_CLIP_MAX_CORNERS];
    EXPECT_EQ(cShadowProjector::ClipToPlane(plane, int(c.in.size()), c.in.data(), out), c.corners) << c.what;
  }
  // A NaN corner is left out, and so are the cut points of its edges (they would be NaN): the finite inside
  // corners stay, and nothing else.
  const cVector withNan[3] = {{1, 0, 0}, {Nan, 0, 0}, {2, 0, 1}};
  cVector out[SHADOW_CLIP_MAX_CORNERS];
  const int n = cShadowProjector::ClipToPlane(plane, 3, withNan, out);
  ASSERT_EQ(n, 2);
  for (int i = 0; i < n; ++i) EXPECT_TRUE(std::isfinite(out[i].x) && out[i].x >= 0) << i;
}

// The box clip of a triangle with one NaN corner (the bullet marks clip such polygons too, as their facing test
// lets a test without a number pass) leaves fewer than three corners, all finite, and adds no shadow vertices.
TEST(ShadowClipper, ATriangleWithANanCornerLeavesNoPolygon) {
  auto projector = Box(cVector(2, 2, 2));
  for (int at = 0; at < 3; ++at) {
    SCOPED_TRACE(at);
    cVector in[SHADOW_CLIP_MAX_CORNERS] = {{0.5f, 0, 0.5f}, {0.2f, 0, -0.5f}, {-0.5f, 0, 0.2f}};
    in[at].x = Nan;
    cVector out[SHADOW_CLIP_MAX_CORNERS];
    const int n = cShadowProjector::ClipToBox(projector->Planes(), 3, in, out);
    EXPECT_LT(n, 3);
    for (int i = 0; i < n; ++i) EXPECT_TRUE(std::isfinite(out[i].x) && std::isfinite(out[i].z)) << i;
  }
  // Such a triangle is skipped, and the floor after it still casts its square.
  cVector floor[3];
  Floor(1, 0, floor);
  const cVector triangles[2][3] = {{{0.5f, 0, 0.5f}, {Nan, 0, 0}, {-0.5f, 0, 0.2f}}, {floor[0], floor[1], floor[2]}};
  projector->ClipPolygons(triangles, 2);
  EXPECT_EQ(projector->VertexCount(), 6);
}

TEST(ShadowClipper, ClipToBoxAppliesThePlanesInItsOrder) {
  auto projector = Box(cVector(2, 2, 2));
  // A triangle crossing two side planes: the corner sequence shows the order.
  const cVector triangle[3] = {{-3, 0, 0.2f}, {0.5f, 0, -3}, {0.5f, 0, 3}};
  cVector in[SHADOW_CLIP_MAX_CORNERS] = {triangle[0], triangle[1], triangle[2]};
  cVector out[SHADOW_CLIP_MAX_CORNERS];
  const int n = cShadowProjector::ClipToBox(projector->Planes(), 3, in, out);
  cVector a[SHADOW_CLIP_MAX_CORNERS] = {triangle[0], triangle[1], triangle[2]}, b[SHADOW_CLIP_MAX_CORNERS];
  int m = 3;
  for (int plane : {2, 3, 1, 0, 5, 4}) {
    m = cShadowProjector::ClipToPlane(projector->Planes()[plane], m, a, b);
    for (int i = 0; i < m; ++i) a[i] = b[i];
  }
  ASSERT_EQ(n, m);
  for (int i = 0; i < n; ++i) {
    EXPECT_FLOAT_EQ(out[i].x, a[i].x) << i;
    EXPECT_FLOAT_EQ(out[i].z, a[i].z) << i;
  }
}

TEST(ShadowClipper, CornerCountsAfterClippingAndTheFanSize) {
  // An equilateral triangle whose edges each cut one corner of the 2 x 2 square: a heptagon.
  cVector heptagon[3];
  for (int k = 0; k < 3; ++k) {
    const float angle = float((105.0 + 120.0 * k) * M_PI / 180.0);
    heptagon[k] = cVector(2.4f * std::cos(angle), 0, 2.4f * std::sin(angle));
  }
  cVector floor[3];
  Floor(1, 0, floor);
  cVector above[3], below[3];
  Floor(1, 1.5f, above);
  Floor(1, -1.5f, below);
  const struct {
    const char* what;
    const cVector* triangle;
    int vertices;
  } cases[] = {
      {"heptagon", heptagon, 15},
      {"floor covering the box", floor, 6},
      {"above the box", above, 0},
      {"below the box", below, 0},
  };
  for (const auto& c : cases) {
    auto projector = Box(cVector(2, 2, 2));
    const cVector(*one)[3] = reinterpret_cast<const cVector(*)[3]>(c.triangle);
    ASSERT_TRUE(cShadowProjector::FacesUp(c.triangle[0], c.triangle[1], c.triangle[2])) << c.what;
    projector->ClipPolygons(one, 1);
    EXPECT_EQ(projector->VertexCount(), c.vertices) << c.what;
  }
}

TEST(ShadowClipper, OnlyPolygonsFacingUpCastShadows) {
  cVector floor[3];
  Floor(1, 0, floor);
  const cVector wall[3] = {{0, -5, -5}, {0, 5, -5}, {0, -5, 5}};
  const cVector fromBelow[3] = {floor[0], floor[2], floor[1]};
  const cVector nanFloor[3] = {{Nan, 0, 0}, floor[1], floor[2]};
  EXPECT_TRUE(cShadowProjector::FacesUp(floor[0], floor[1], floor[2]));
  EXPECT_FALSE(cShadowProjector::FacesUp(wall[0], wall[1], wall[2]));
  EXPECT_FALSE(cShadowProjector::FacesUp(wall[0], wall[2], wall[1]));
  EXPECT_FALSE(cShadowProjector::FacesUp(fromBelow[0], fromBelow[1], fromBelow[2]));
  EXPECT_FALSE(cShadowProjector::FacesUp(nanFloor[0], nanFloor[1], nanFloor[2]));
  const cVector triangles[3][3] = {
      {wall[0], wall[1], wall[2]}, {fromBelow[0], fromBelow[1], fromBelow[2]}, {nanFloor[0], nanFloor[1], nanFloor[2]}};
  auto projector = Box(cVector(2, 2, 2));
  projector->ClipPolygons(triangles, 3);
  EXPECT_EQ(projector->VertexCount(), 0);
}

TEST(ShadowClipper, AFloorCoveringTheBoxSpansExactlyTheTile) {
  auto projector = std::make_unique<cShadowProjector>();
  projector->SetBox(cVector(10, 5, -20), cVector(4, 6, 8));
  cVector floor[3];
  Floor(20, 4, floor);
  for (cVector& q : floor) q = q + cVector(10, 0, -20);
  const cVector(*one)[3] = &floor;
  projector->ClipPolygons(one, 1);
  ASSERT_EQ(projector->VertexCount(), 6);
  float uMin = 1e9f, uMax = -1e9f, vMin = 1e9f, vMax = -1e9f;
  for (int i = 0; i < 6; ++i) {
    float u, v;
    projector->TexCoords(i, 0.25f, 0.5f, 0.25f, 0.5f, &u, &v);
    uMin = std::min(uMin, u), uMax = std::max(uMax, u), vMin = std::min(vMin, v), vMax = std::max(vMax, v);
    // u grows with world x, v with world -z.
    const cShadowProjector::sVertex& q = projector->Vertices()[i];
    EXPECT_FLOAT_EQ(u, ((q.x - 10) / 8 + 0.5f) * 0.5f + 0.5f);
    EXPECT_FLOAT_EQ(v, ((-20 - q.z) / 4 + 0.5f) * 0.25f + 0.25f);
  }
  EXPECT_FLOAT_EQ(uMin, 0.5f);
  EXPECT_FLOAT_EQ(uMax, 1.0f);
  EXPECT_FLOAT_EQ(vMin, 0.25f);
  EXPECT_FLOAT_EQ(vMax, 0.5f);
}

TEST(ShadowClipper, MoreGeometryThan256VerticesKeepsThePolygonsThatFitted) {
  std::vector<std::array<cVector, 3>> floors(50);
  for (auto& t : floors) Floor(1, 0, t.data());
  auto projector = Box(cVector(2, 2, 2));
  projector->ClipPolygons(reinterpret_cast<const cVector(*)[3]>(floors.data()), int(floors.size()));
  EXPECT_EQ(projector->VertexCount(), 42 * 6);
  const cVector square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
  EXPECT_FALSE(projector->AddPolygon(4, square));
  EXPECT_EQ(projector->VertexCount(), 42 * 6);
  EXPECT_TRUE(projector->AddPolygon(3, square));
  EXPECT_EQ(projector->VertexCount(), 255);
}

TEST(ShadowClipper, ModeFromTheReportedCaps) {
  const struct {
    float version;
    int textures;
    int mode;
  } cases[] = {{1.4f, 8, 2}, {1.4f, 5, 2}, {1.4f, 4, 1}, {1.1f, 4, 1},
               {2.0f, 4, 1}, {1.1f, 3, 0}, {1.0f, 8, 0}, {0.0f, 8, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(cShadowProjector::ModeForCaps(c.version, c.textures), c.mode) << c.version << " " << c.textures;
}

}  // namespace
