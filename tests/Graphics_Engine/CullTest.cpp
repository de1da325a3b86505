// Frustum box tests, the occluders' shadow volumes and the radix sorter, on the recording device where a camera is
// needed.
#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>

#include "Graphics_Engine/Frustum.h"
#include "Graphics_Engine/OcclusionCuller.h"
#include "Graphics_Engine/Radix.h"
#include "Graphics_Engine/Viewport.h"
#include "kernel/FileParser.h"
#include "tests/Graphics_Engine/LookAt.h"
#include "tests/Graphics_Engine/RenderFixture.h"

namespace {

cBox3d Box(float x0, float y0, float z0, float x1, float y1, float z1) {
  return cBox3d(cVector(x0, y0, z0), cVector(x1, y1, z1));
}

// A closed box occluder of 8 vertices and 6 quads facing outwards.
std::string BoxOccluder(float x0, float y0, float z0, float x1, float y1, float z1) {
  char text[1024];
  std::snprintf(text, sizeof text,
                "cOccluder { Name w VertexNumber 8 Coordinates { %g %g %g %g %g %g %g %g %g %g %g %g %g %g %g %g %g "
                "%g %g %g %g %g %g %g } FaceNumber 6 Indices { 4 1 3 2 0 4 6 7 5 4 4 2 6 4 0 4 5 7 3 1 4 4 5 1 0 4 "
                "3 7 6 2 } }\n",
                x0, y0, z0, x1, y0, z0, x0, y1, z0, x1, y1, z0, x0, y0, z1, x1, y0, z1, x0, y1, z1, x1, y1, z1);
  return text;
}

// A strip of 1000 vertices at depth z from y to y + 2, its triangles winding alternately.
std::string Strip(float y, float z) {
  std::string s = "cOccluder { VertexNumber 1000 Coordinates {";
  for (int i = 0; i < 500; ++i)
    for (int k = 0; k < 2; ++k) s += " " + std::to_string(-25 + i * 0.1) + " " + std::to_string(y + 2 * k) + " " +
                                     std::to_string(z);
  s += " } FaceNumber 998 Indices {";
  for (int k = 0; k < 998; ++k)
    s += " 3 " + std::to_string(k) + " " + std::to_string(k + 1) + " " + std::to_string(k + 2);
  return s + " } }\n";
}

std::string Occluders(const std::vector<std::string>& blocks, int count = -1) {
  std::string s = "cOccluders { Version 1 Name level OccluderNumber " +
                  std::to_string(count < 0 ? int(blocks.size()) : count) + "\n";
  for (const auto& b : blocks) s += b;
  return s + "}\n";
}

class CullTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    StartDisplay();
    Look(cVector(0, 0, 0), cVector(0, 0, 1));
  }
  // A 90-degree square view from `eye`, near 1, far 100.
  void Look(const cVector& eye, const cVector& target) {
    LookAt(*render, eye, target, 100, 1, 90, 240, 240);
    render->MakeFrustrum(&frustum);
  }
  void LoadOccluders(const std::string& text) {
    test::WriteFile("level.ocl", text);
    culler.Load("level.ocl");
  }
  sFrustrum frustum;
  cOcclusionCuller culler;
};

TEST_F(CullTest, BoxesAgainstTheFrustum) {
  struct {
    const char* what;
    cBox3d box;
    int expected;
  } cases[] = {
      {"inside", Box(-1, -1, 10, 1, 1, 12), CULL_INSIDE},
      {"behind the camera", Box(-1, -1, -5, 1, 1, -3), CULL_OUTSIDE},
      {"far to the right", Box(50, -1, 10, 60, 1, 12), CULL_OUTSIDE},
      {"beyond the far plane", Box(-1, -1, 120, 1, 1, 130), CULL_OUTSIDE},
      {"across the near plane", Box(-1, -1, 0.5f, 1, 1, 2), CULL_INTERSECTING},
      {"across the left side", Box(-20, -1, 10, 0, 1, 12), CULL_INTERSECTING},
      {"holding the camera", Box(-200, -200, -200, 200, 200, 200), CULL_INTERSECTING},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(frustum.CullBBox(c.box), c.expected);
  }
  // Touching exactly: a frustum of one plane x >= 0 (the others all zero keep everything).
  sFrustrum half{};
  for (cPlane& p : half.planes) p.Set(0, 0, 0, 0);
  half.planes[0].Set(1, 0, 0, 0);
  half.SetupSides();
  EXPECT_EQ(half.CullBBox(Box(0, 0, 0, 1, 1, 1)), CULL_INSIDE);         // touching from inside
  EXPECT_EQ(half.CullBBox(Box(-1, 0, 0, 0, 1, 1)), CULL_INTERSECTING);  // touching from outside is not outside
  EXPECT_EQ(half.CullBBox(Box(-2, 0, 0, -1, 1, 1)), CULL_OUTSIDE);
}

TEST_F(CullTest, MaskedTestTriesTheLastFailingPlaneFirstThenForgetsIt) {
  // Planes: 0 near, 1 far, 2..5 the sides. A box far to the right and beyond the far plane fails two planes.
  const cBox3d twice = Box(500, -1, 300, 510, 1, 310);
  int out = -7, last = -1;
  EXPECT_EQ(frustum.CullBBox(twice, 63, &out, &last), CULL_OUTSIDE);
  const int first = last;
  ASSERT_GE(first, 0);
  EXPECT_EQ(out, 0);  // cleared before the loop
  // With the other failing plane remembered, that one answers without the loop touching `last`.
  int other = -1;
  for (int i = 0; i < 6; ++i)
    if (i != first && frustum.planes[i].DistanceToPoint(cVector(510, 1, 310)) < 0 &&
        frustum.planes[i].DistanceToPoint(cVector(500, 1, 300)) < 0)
      other = i;
  ASSERT_GE(other, 0);
  last = other;
  EXPECT_EQ(frustum.CullBBox(twice, 63, &out, &last), CULL_OUTSIDE);
  EXPECT_EQ(last, other);
  // A visible box forgets it and reports the straddled planes.
  const cBox3d acrossNear = Box(-0.2f, -0.2f, 0.5f, 0.2f, 0.2f, 2);
  EXPECT_EQ(frustum.CullBBox(acrossNear, 63, &out, &last), CULL_INTERSECTING);
  EXPECT_EQ(last, -1);
  EXPECT_EQ(out, 1);  // the near plane only
  // Planes outside the mask are not tested, even the remembered one.
  last = first;
  EXPECT_EQ(frustum.CullBBox(twice, 63 & ~(1 << first) & ~(1 << other), &out, &last), CULL_INSIDE);
  EXPECT_EQ(last, -1);
}

TEST_F(CullTest, SetupSidesPicksEachSelectorRow) {
  const int table[8][6] = {{1, 1, 1, 0, 0, 0}, {1, 1, 0, 0, 0, 1}, {1, 0, 1, 0, 1, 0}, {1, 0, 0, 0, 1, 1},
                           {0, 1, 1, 1, 0, 0}, {0, 1, 0, 1, 0, 1}, {0, 0, 1, 1, 1, 0}, {0, 0, 0, 1, 1, 1}};
  for (int row = 0; row < 8; ++row) {
    SCOPED_TRACE(row);
    sFrustrum f{};
    const float nx = (row & 4) ? -1.0f : 1.0f, ny = (row & 2) ? -1.0f : 1.0f, nz = (row & 1) ? -1.0f : 1.0f;
    for (cPlane& p : f.planes) p.Set(nx, ny, nz, 0);
    f.SetupSides();
    EXPECT_EQ(0, std::memcmp(f.sides[0], table[row], sizeof table[row]));
    // The chosen corners are the box's extremes along and against the normal.
    const cBox3d unit = Box(-1, -1, -1, 1, 1, 1);
    EXPECT_EQ(f.CullBBox(unit), CULL_INTERSECTING);
    cBox3d shifted = unit;
    shifted.min += cVector(nx, ny, nz) * 1.01f;
    shifted.max += cVector(nx, ny, nz) * 1.01f;
    EXPECT_EQ(f.CullBBox(shifted), CULL_INSIDE);
  }
}

TEST_F(CullTest, ReadingOccluders) {
  // Two triangles sharing the edge 1-2, and a face of 20 indices read as 16 with the rest read as the next face.
  LoadOccluders(Occluders({"cOccluder { Name a VertexNumber 4 Coordinates { 0 0 0 2 0 0 0 2 0 2 2 2 } FaceNumber 2 "
                           "Indices { 3 0 1 2 3 2 1 3 } }\n",
                           "cOccluder { VertexNumber 3 Coordinates { 0 0 0 1 0 0 0 1 0 } FaceNumber 2 Indices { 20 "
                           "0 1 2 0 1 2 0 1 2 0 1 2 0 1 2 0 3 0 1 2 } }\n"}));
  ASSERT_EQ(culler.GetOccluderCount(), 2);
  const sOcculder& a = culler.GetOccluder(0);
  ASSERT_EQ(a.edgeCount, 5);
  int shared = 0;
  for (const sEdgeInfo& e : a.edges) {
    const bool isShared = (e.first == 1 && e.second == 2) || (e.first == 2 && e.second == 1);
    shared += isShared;
    if (isShared) {
      EXPECT_EQ(e.face1, 0);
      EXPECT_EQ(e.face2, 1);
    } else {
      EXPECT_EQ(e.face1, e.face2);
    }
  }
  EXPECT_EQ(shared, 1);
  EXPECT_EQ(a.edges[0].first, 0);  // {second vertex, first vertex, ...}
  EXPECT_EQ(a.edges[0].second, 1);
  // Normal unit((W - U) x (V - U)) of the first face: (0,2,0) x (2,0,0) = (0,0,-4).
  EXPECT_NEAR(a.normals[0].z, -1.0f, 1e-6);
  EXPECT_NEAR(a.centre.x, 1.0f, 1e-6);
  EXPECT_NEAR(a.centre.z, 0.5f, 1e-6);
  EXPECT_EQ(a.box.max.z, 2.0f);
  const sOcculder& b = culler.GetOccluder(1);
  EXPECT_EQ(b.faces[0].count, 16);
  EXPECT_EQ(b.faces[1].count, 3);  // "3 0 1 2" left over from the long face
  EXPECT_EQ(b.faces[1].index[2], 2);
}

TEST_F(CullTest, HostileOccluderFilesAreBounded) {
  struct {
    const char* what;
    std::string text;
    int kept;
    const char* log;
  } cases[] = {
      {"a face of two vertices", Occluders({"cOccluder { VertexNumber 3 Coordinates { 0 0 0 1 0 0 0 1 0 } FaceNumber 1 "
                                            "Indices { 2 0 1 } }\n",
                                            BoxOccluder(0, 0, 0, 1, 1, 1)}),
       1, "a face of 2 vertices"},
      {"an index past the vertices", Occluders({BoxOccluder(0, 0, 0, 1, 1, 1),
                                               "cOccluder { VertexNumber 3 Coordinates { 0 0 0 1 0 0 0 1 0 } "
                                               "FaceNumber 1 Indices { 3 0 1 3 } }\n"}),
       1, "vertex index 3 out of range"},
      {"a negative index", Occluders({"cOccluder { VertexNumber 3 Coordinates { 0 0 0 1 0 0 0 1 0 } FaceNumber 1 "
                                      "Indices { 3 0 -1 2 } }\n"}),
       0, "vertex index -1 out of range"},
      {"blocks beyond the count", Occluders({BoxOccluder(0, 0, 0, 1, 1, 1), BoxOccluder(2, 0, 0, 3, 1, 1)}, 1), 1,
       "OccluderNumber too small"},
      {"an occluder before the count", "cOccluders { " + BoxOccluder(0, 0, 0, 1, 1, 1) + "}", 0,
       "OccluderNumber unknown"},
      {"a huge vertex count", "cOccluders { OccluderNumber 1 cOccluder { VertexNumber 99999999 } }", 0,
       "VertexNumber 99999999 out of range"},
      {"a face count beyond its run", Occluders({"cOccluder { VertexNumber 3 Coordinates { 0 0 0 1 0 0 0 1 0 } "
                                                 "FaceNumber 3 Indices { 3 0 1 2 } }\n"}),
       0, "a face of 0 vertices"},
      {"too few coordinates", Occluders({"cOccluder { VertexNumber 3 Coordinates { 0 0 1 0 0 0 1 0 } }"}), 0,
       "8 numbers instead of 9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    culler.Done();
    culler.Init();
    LoadOccluders(c.text);
    EXPECT_EQ(culler.GetOccluderCount(), c.kept);
    EXPECT_NE(Log().find(c.log), std::string::npos);
  }
}

TEST_F(CullTest, ShadowVolumesHideWhatLiesBehindAWall) {
  culler.InitFrame(&frustum);
  EXPECT_EQ(culler.IsOccludee(Box(-1, -1, 20, 1, 1, 22)), 1);  // no occluders
  LoadOccluders(Occluders({BoxOccluder(-5, -5, 10, 5, 5, 11), BoxOccluder(-2, -2, 30, 2, 2, 31)}));
  culler.InitFrame(&frustum);
  // The far block lies inside the wall's volume: only the wall is active, with its front face and 4 silhouettes.
  ASSERT_EQ(culler.GetActiveCount(), 1);
  EXPECT_EQ(culler.GetPlaneCount(), 5);
  EXPECT_EQ(culler.IsOccludee(culler.GetOccluder(1)), -1);
  struct {
    const char* what;
    cBox3d box;
    int expected;
  } cases[] = {
      {"behind", Box(-1, -1, 20, 1, 1, 22), -1},
      {"beside", Box(30, -1, 20, 32, 1, 22), 1},
      {"in front", Box(-1, -1, 3, 1, 1, 4), 1},
      {"half behind", Box(3, -1, 20, 12, 1, 22), 0},
      {"the wall's own box, flush with its faces", Box(-5, -5, 10, 5, 5, 11), 0},
  };
  tOccluderMask all;
  all.set();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(culler.IsOccludee(c.box), c.expected);
    tOccluderMask out;
    EXPECT_EQ(culler.IsOccludee(c.box, all, &out), c.expected);
    EXPECT_EQ(out.test(0), c.expected == 0);
    EXPECT_EQ(culler.IsOccludee(c.box, tOccluderMask(), &out), 1);  // nothing left to test
  }
  // The volume lies on the positive side of its planes and contains the points behind the wall.
  for (int i = 0; i < culler.GetPlaneCount(); ++i) EXPECT_GT(culler.GetPlane(i).DistanceToPoint(cVector(0, 0, 50)), 0);
  // Looking away, the wall is outside the frustum and nothing is active.
  Look(cVector(0, 0, 0), cVector(0, 0, -1));
  culler.InitFrame(&frustum);
  EXPECT_EQ(culler.GetActiveCount(), 0);
}

TEST_F(CullTest, ManyOccludersStayWithinTheLimits) {
  // 150 small walls in view, nearest first, then one occluder with many silhouette edges (a 16-sided prism
  // repeated), so the planes run out before the occluders do.
  std::vector<std::string> blocks;
  for (int i = 0; i < 150; ++i) {
    const float x = float(i % 15) * 4.0f - 30.0f, y = float(i / 15) * 4.0f - 20.0f;
    blocks.push_back(BoxOccluder(x, y, 40.0f + float(i % 7), x + 1, y + 1, 41.0f + float(i % 7)));
  }
  LoadOccluders(Occluders(blocks));
  ASSERT_EQ(culler.GetOccluderCount(), 150);
  culler.InitFrame(&frustum);
  EXPECT_EQ(culler.GetActiveCount(), OCCLUDER_MAX_ACTIVE);
  EXPECT_LE(culler.GetPlaneCount(), OCCLUDER_MAX_PLANES);
  for (int a = 1; a < culler.GetActiveCount(); ++a)
    EXPECT_LE(culler.GetActive(a - 1).sortKey, culler.GetActive(a).sortKey);

  // Two strips of 998 triangles with alternating facing: each needs 499 front planes and 997 silhouette planes,
  // so the second does not fit beside the first and is skipped, while a small block farther away still fits.
  culler.Done();
  culler.Init();
  LoadOccluders(Occluders({Strip(-1, 20), Strip(3, 20.5f), BoxOccluder(-1, 10, 60, 1, 12, 61)}));
  ASSERT_EQ(culler.GetOccluderCount(), 3);
  culler.InitFrame(&frustum);
  ASSERT_EQ(culler.GetActiveCount(), 2);
  EXPECT_EQ(culler.GetActive(0).planeCount, 499 + 997);
  EXPECT_EQ(culler.GetActive(1).firstPlane, 499 + 997);
  EXPECT_EQ(culler.GetActive(1).planeCount, 2 + 6);  // seen from below: front and bottom faces, 6 silhouettes
}

TEST(RadixTest, SortsAStablePermutation) {
  cRadix radix;
  const u32 two[] = {256, 1};
  radix.Sort(0, two, sizeof(u32), 2);
  EXPECT_EQ(radix.GetIndex(0), 1);
  EXPECT_EQ(radix.GetIndex(1), 0);
  radix.Reset();
  const u32 ordered[] = {1, 5, 5, 9};
  radix.Sort(0, ordered, sizeof(u32), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(radix.GetIndex(i), i);
  radix.Sort(3, two, sizeof(u32), 2);  // other key types change nothing
  EXPECT_EQ(radix.GetIndex(0), 0);

  // Random records sorted by two keys chained (the last call's key most significant) against std::stable_sort;
  // the low key shares its upper bytes, so passes are skipped.
  struct sRecord {
    u32 low, high;
  };
  std::mt19937 random(7);
  for (int n : {1, 3, 100, 5000}) {
    SCOPED_TRACE(n);
    std::vector<sRecord> records(static_cast<size_t>(n), sRecord{});
    for (sRecord& r : records) r = {u32(random() & 0xff), u32(random() % 50) * 0x01010101u};
    cRadix sorter;
    sorter.Sort(0, &records[0].low, sizeof(sRecord), n).Sort(0, &records[0].high, sizeof(sRecord), n);
    std::vector<int> expected(static_cast<size_t>(n), 0);
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
      return records[size_t(a)].high != records[size_t(b)].high ? records[size_t(a)].high < records[size_t(b)].high
                                                                  : records[size_t(a)].low < records[size_t(b)].low;
    });
    EXPECT_EQ(std::vector<int>(sorter.GetIndices(), sorter.GetIndices() + n), expected);
  }
}

}  // namespace
