// The muzzle light: the clipper, the patches gathered from a level of the physics world, their expiry and drawing,
// and the devices on which the family does nothing.
#include <gtest/gtest.h>

#include "physics/HullBlock.h"
#include "physics/PhEngine.h"
#include "tests/effects/SceneEffectsFixture.h"
#include "tests/physics/PhysicsFixtures.h"

namespace {

struct sLightVertex {
  float x, y, z, mx, my, mz;
  u32 colour;
};

std::string LightFile(float opacity, float distance, float size, float life) {
  return "MuzzleFireLight { Opacity " + std::to_string(opacity) + " Distance " + std::to_string(distance) +
         " LightSize " + std::to_string(size) + " Lifespan " + std::to_string(life) + " }";
}

// A floor at y = 0 and a wall at x = 2 around the origin, each two triangles of the given hull flags.
sHullMesh WallAndFloor(u16 floorFlags, u16 wallFlags) {
  // Points 0 to 3 are the floor and 4 to 7 the wall. Both reach 20 units out, far past the cubes
  // used here, so what ends up in a patch has been cut by the clipper and has no original corner
  // left.
  return test::WorldMesh({{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20},
                          {2, -20, -20}, {2, 20, -20}, {2, 20, 20}, {2, -20, 20}},
                         {{{0, 2, 1}, floorFlags}, {{0, 3, 2}, floorFlags},
                          {{4, 5, 6}, wallFlags}, {{4, 6, 7}, wallFlags}});
}

// s is half the cube's edge, so a LightSize of 3 spans 6 units. The slack of 1e-4 takes up the
// rounding of cut points, and a NaN coordinate fails the comparisons and counts as outside.
bool InCube(const cVector& p, const cVector& c, float s) {
  const float e = 1e-4f;
  return p.x >= c.x - s - e && p.x <= c.x + s + e && p.y >= c.y - s - e && p.y <= c.y + s + e && p.z >= c.z - s - e &&
         p.z <= c.z + s + e;
}

}  // namespace

// ClipPolygon works in place: count and points are both input and result. The plane keeps points
// with x >= 0. In "first corner out" the edge from (-1,0,0) to (1,0,0) is cut at (0,0,0), and the
// edge from (1,1,0) back to (-1,0,0) halfway, at (0,0.5,0). The rows also fix the order of the
// result, because points are compared index by index.
TEST(MuzzleFireLightClip, Polygons) {
  const cPlane xAtLeast0(cVector(1, 0, 0), 0);
  const struct {
    const char* name;
    std::vector<cVector> in, out;
  } rows[] = {
      {"inside", {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}}, {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}}},
      {"outside", {{-1, 0, 0}, {-2, 0, 0}, {-1, 1, 0}}, {}},
      {"first corner out", {{-1, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0.5f, 0}}},
      {"last corner out", {{1, 0, 0}, {1, 1, 0}, {-1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}, {0, 0.5f, 0}, {0, 0, 0}}},
      {"on the plane is in", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
  };
  for (const auto& row : rows) {
    // The array has the clipper's full capacity, not the size of the input, because a cut can add
    // a corner: the triangle with one corner out comes back with four points.
    cVector points[MUZZLE_LIGHT_CLIP_POINTS];
    int count = int(row.in.size());
    for (int i = 0; i < count; ++i) points[i] = row.in[size_t(i)];
    cMuzzleFireLight::ClipPolygon(xAtLeast0, count, points);
    // This has to stop the test on a mismatch, as the next loop indexes row.out by count.
    ASSERT_EQ(count, int(row.out.size())) << row.name;
    for (int i = 0; i < count; ++i) EXPECT_EQ(points[i], row.out[size_t(i)]) << row.name << " point " << i;
  }
  // A large triangle through the middle of a cube, cut by all six planes in turn.
  const cVector c(0, 0, 0);
  const float s = 1;
  // Each plane's normal points into the cube. The first gives -x + (c.x + s) >= 0, which is x <= 1
  // here, and the second x + (s - c.x) >= 0, which is x >= -1; y and z follow in the same pairs.
  const cPlane planes[6] = {cPlane(cVector(-1, 0, 0), c.x + s), cPlane(cVector(1, 0, 0), s - c.x),
                            cPlane(cVector(0, -1, 0), c.y + s), cPlane(cVector(0, 1, 0), s - c.y),
                            cPlane(cVector(0, 0, -1), c.z + s), cPlane(cVector(0, 0, 1), s - c.z)};
  // All three corners lie outside the cube, so none survives. The edge between the first two
  // crosses y = -1 at x = 0 and x = 1 at y = -0.9, which takes one corner off the square section
  // and leaves five points.
  cVector points[MUZZLE_LIGHT_CLIP_POINTS] = {{-5, -1.5f, 0.4f}, {5, -0.5f, -0.6f}, {0.2f, 6, 0.3f}};
  int count = 3;
  for (const cPlane& plane : planes) cMuzzleFireLight::ClipPolygon(plane, count, points);
  EXPECT_GE(count, 5);
  // A convex polygon gains at most one corner from each plane, so a triangle has no more than nine
  // after six.
  EXPECT_LE(count, MUZZLE_LIGHT_CLIP_POINTS);
  for (int i = 0; i < count; ++i) EXPECT_TRUE(InCube(points[i], c, s)) << i;
  // A corner without a number: no cut point is made towards it.
  cVector broken[MUZZLE_LIGHT_CLIP_POINTS] = {{1, 0, 0}, {std::nanf(""), 0, 0}, {1, 1, 0}};
  // The previous clipping left its own result in count, so it is set again before the next
  // polygon.
  count = 3;
  cMuzzleFireLight::ClipPolygon(xAtLeast0, count, broken);
  // Only the two numbered corners remain. A cut interpolated towards the NaN corner would itself
  // be NaN and would spread into the patch's vertices.
  EXPECT_EQ(count, 2);
}

class MuzzleFireLightTest : public SceneEffectsTest {
 protected:
  void SetUp() override {
    SceneEffectsTest::SetUp();
    world.Init(cBox3d(cVector(-200, -50, -200), cVector(200, 50, 200)), 300000, 700000);
  }
  // The light is shut down first, while the scene and renderer of the base fixture are still
  // there.
  void TearDown() override {
    light.Done();
    SceneEffectsTest::TearDown();
  }
  // Both files must exist before Init, which reads them. The colours come from the weapon's entry
  // in MuzzleFire.dat, while opacity, distance, size and lifespan come from MuzzleFireLight.dat.
  void Start(const std::string& lightFile = LightFile(0.5f, 4, 3, 0.2f)) {
    WriteFile("Particles/MuzzleFire.dat", "Weapon_M4 { FrontTexture a.tga LightRed 1 LightGreen 0.5 LightBlue 0.25 }");
    WriteFile("Particles/MuzzleFireLight.dat", lightFile);
    light.Init(64);
  }
  // The default code 2 is the slot of Weapon_M4, the one entry Start writes, so a shot without a
  // code has the colours 1, 0.5 and 0.25.
  void Shoot(int slot, cVector at, int code = 2) {
    const float p[3] = {at.x, at.y, at.z};
    light.Spawn(slot, code, p, &world);
  }
  cPhEngine world;
  std::vector<u8> block;
  cMuzzleFireLight light;
};

TEST_F(MuzzleFireLightTest, AShotNextToAWallAndAFloorLightsBothWithinTheCube) {
  Start();
  ASSERT_TRUE(cMuzzleFireLight::CapableDevice());
  EXPECT_FLOAT_EQ(light.lightRed[2], 1.0f);
  EXPECT_FLOAT_EQ(light.lightBlue[2], 0.25f);
  test::AddLevel(world, WallAndFloor(HULL_FLAG_ALL, HULL_FLAG_ALL), block);
  // With a LightSize of 3 the cube runs from -2 to 4 in x and y, so it takes in both the floor at
  // y = 0 and the wall at x = 2.
  const cVector muzzle(1, 1, 0);
  Shoot(5, muzzle);
  Shoot(6, muzzle, 55);  // no weapon slot: nothing
  const sLightPatch* patch = light.PatchOfSlot(5);
  ASSERT_NE(patch, nullptr);
  EXPECT_EQ(light.PatchOfSlot(6), nullptr);
  ASSERT_GT(patch->count, 0);
  EXPECT_EQ(patch->count % 3, 0);
  bool floor = false, wall = false;
  for (int i = 0; i < patch->count; ++i) {
    const cVector& p = patch->points[i];
    EXPECT_TRUE(InCube(p, muzzle, 3)) << i;
    // Exact comparison works here: each surface has one constant coordinate, and interpolating
    // between two equal values gives that value back.
    floor = floor || p.y == 0.0f;
    wall = wall || p.x == 2.0f;
  }
  EXPECT_TRUE(floor);
  EXPECT_TRUE(wall);

  // Camera 2 from the muzzle, half the distance of 4: half the opacity of 0.5.
  LookFrom(cVector(1, 1, 2), cVector(1, 1, 0));
  DrawInScene([&] { light.Draw(); });
  ASSERT_EQ(rec->draws.size(), 1u);
  const auto& d = rec->draws[0];
  EXPECT_EQ(d.call.primitiveCount, u32(patch->count / 3));
  const auto v = VertexAs<sLightVertex>(d, 0);
  EXPECT_EQ(cVector(v.mx, v.my, v.mz), muzzle);
  // The opacity is 0.5 x 2 / 4 = 0.25 and the products are truncated: 63.75 becomes 63, 31.875
  // becomes 31 and 15.9375 becomes 15. The fade is multiplied into the colour itself, and the top
  // byte stays zero.
  const u32 c = u32(0.25f * 255.0f);
  EXPECT_EQ(v.colour, (c << 16) | (u32(0.25f * 0.5f * 255.0f) << 8) | u32(0.25f * 0.25f * 255.0f));
  EXPECT_FLOAT_EQ(d.state.vertexConstant[4][0], 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(d.state.vertexConstant[4][1], 0.5f);
  // Far away: the full opacity.
  LookFrom(cVector(1, 1, 40), cVector(1, 1, 0));
  DrawInScene([&] { light.Draw(); });
  ASSERT_EQ(rec->draws.size(), 1u);
  // At distance 40 the ratio to 4 is capped at one, so red is 127.5 cut to 127. The shift alone
  // isolates red because nothing is stored above it.
  EXPECT_EQ(VertexAs<sLightVertex>(rec->draws[0], 0).colour >> 16, u32(0.5f * 255.0f));
}

TEST_F(MuzzleFireLightTest, VehicleAndSoldierFacesAreLeftOut) {
  Start();
  // The flags are not tested bit by bit: HUMAN alone is left out, yet THROWN with HUMAN is lit,
  // and so is CAR with HUMAN. With THROWN, CAR and HUMAN all set, the low value decides: 4 is out,
  // 3 is in.
  const struct {
    u16 flags;
    bool lit;
  } rows[] = {{HULL_FLAG_CAR, false}, {HULL_FLAG_HUMAN, false}, {HULL_FLAG_THROWN | HULL_FLAG_CAR | HULL_FLAG_HUMAN | 4, false},
              {HULL_FLAG_CAR | HULL_FLAG_HUMAN, true}, {HULL_FLAG_THROWN | HULL_FLAG_CAR | HULL_FLAG_HUMAN | 3, true},
              {HULL_FLAG_THROWN | HULL_FLAG_HUMAN, true}};
  int slot = 0;
  for (const auto& row : rows) {
    cPhEngine level;
    level.Init(cBox3d(cVector(-200, -50, -200), cVector(200, 50, 200)), 4000, 4000);
    std::vector<u8> bytes;
    test::AddLevel(level, WallAndFloor(row.flags, row.flags), bytes);
    const float p[3] = {1, 1, 0};
    // Each row has its own level and its own slot. A shot that gathers nothing leaves the slot's
    // earlier patch alive, so a shared slot could show a patch from another row.
    light.Spawn(slot, 2, p, &level);
    const sLightPatch* patch = light.PatchOfSlot(slot);
    EXPECT_EQ(patch && patch->count > 0, row.lit) << std::hex << row.flags;
    ++slot;
  }
}

TEST_F(MuzzleFireLightTest, LifespanReplacementAndAnEmptyCube) {
  Start();
  test::AddLevel(world, WallAndFloor(HULL_FLAG_ALL, HULL_FLAG_ALL), block);
  Shoot(3, cVector(1, 1, 0));
  const sLightPatch* first = light.PatchOfSlot(3);
  ASSERT_NE(first, nullptr);
  SetSeconds(0.1);
  Shoot(3, cVector(-10, 1, 0));  // only the floor
  // The cube around x = -10 ends at x = -7 and misses the wall. Because the patch is rebuilt at
  // the same address, the old pointer shows the new points and start time below.
  EXPECT_EQ(light.PatchOfSlot(3), first) << "rebuilt in place";
  for (int i = 0; i < first->count; ++i) EXPECT_EQ(first->points[i].y, 0.0f);
  EXPECT_FLOAT_EQ(first->start, 0.1f);
  // No polygon in the cube: the patch lives on.
  cPhEngine empty;
  empty.Init(cBox3d(cVector(-200, -50, -200), cVector(200, 50, 200)), 4000, 4000);
  const float far[3] = {50, 30, 0};
  light.Spawn(3, 2, far, &empty);
  // The muzzle is unchanged too, so the failed shot touched no part of the patch, not just its
  // points.
  EXPECT_EQ(first->muzzle, cVector(-10, 1, 0));
  // The patch started at 0.1 and lives 0.2 seconds: at 0.25 it is 0.15 old and drawn, at 0.31 it
  // is 0.21 old and gone.
  SetSeconds(0.25);
  DrawInScene([&] { light.Draw(); });
  EXPECT_EQ(rec->draws.size(), 1u);
  SetSeconds(0.31);
  DrawInScene([&] { light.Draw(); });
  EXPECT_TRUE(rec->draws.empty()) << "older than the lifespan";
  EXPECT_EQ(light.PatchOfSlot(3), nullptr);
}

TEST_F(MuzzleFireLightTest, PolygonAndPointCapsAndTwoRunsPastTheVertexArray) {
  // A fine floor grid: 2 x 24 x 24 triangles within the cube, far more than 512.
  Start(LightFile(1, 1, 30, 1));
  std::vector<cVector> points;
  std::vector<sHullTriangle> triangles;
  const int n = 24;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) points.push_back(cVector(float(x) - n / 2, 0, float(z) - n / 2));
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      // The corners of one cell in a row-major grid of 25 points a row. For x = 2, z = 1 they are
      // a = 27, b = 28, c = 52 and e = 53; the two triangles share the edge from b to c.
      const u16 a = u16(z * (n + 1) + x), b = u16(a + 1), c = u16(a + n + 1), e = u16(c + 1);
      triangles.push_back({{a, c, b}, HULL_FLAG_ALL});
      triangles.push_back({{b, c, e}, HULL_FLAG_ALL});
    }
  test::AddLevel(world, test::WorldMesh(points, triangles), block);
  Shoot(0, cVector(0, 1, 0));
  const sLightPatch* patch = light.PatchOfSlot(0);
  ASSERT_NE(patch, nullptr);
  EXPECT_EQ(patch->count, 512 * 3) << "the first 512 polygons, each whole inside the cube";

  // Five patches of 1536 points fit one run; seventeen make 26112 points: two runs.
  for (int slot = 1; slot < 17; ++slot) Shoot(slot, cVector(0, 1, 0));
  DrawInScene([&] { light.Draw(); });
  ASSERT_EQ(rec->draws.size(), 2u);
  // A patch is not split between runs: sixteen patches, 24576 points, go into the first draw, and
  // the seventeenth goes whole into the second.
  EXPECT_EQ(rec->draws[0].call.primitiveCount, 16u * 512);
  EXPECT_EQ(rec->draws[1].call.primitiveCount, 512u);
}

TEST_F(MuzzleFireLightTest, HexagonsFillThePatchToItsLastPoint) {
  // Large triangles across the cube's diagonal: each clips to a hexagon, four triangles, twelve points.
  Start(LightFile(1, 1, 0.5f, 1));
  std::vector<cVector> points;
  std::vector<sHullTriangle> triangles;
  for (int i = 0; i < 600; ++i) {
    // The three corners lie in the plane x + y + z = 3k, and 3k runs from -0.24 to about 0.239.
    // Such a plane cuts a cube of half edge 0.5 in a hexagon while the sum stays within 0.5 of
    // zero, so all 600 triangles yield one.
    const float k = (0.0008f * float(i) - 0.24f) / 3.0f;
    // Taken before the three corners are appended, so it is the index of the first of them.
    const u16 base = u16(points.size());
    points.insert(points.end(), {cVector(10 + k, -5 + k, -5 + k), cVector(-5 + k, 10 + k, -5 + k),
                                 cVector(-5 + k, -5 + k, 10 + k)});
    triangles.push_back({{base, u16(base + 1), u16(base + 2)}, HULL_FLAG_ALL});
  }
  test::AddLevel(world, test::WorldMesh(points, triangles), block);
  Shoot(0, cVector(0, 0, 0));
  const sLightPatch* patch = light.PatchOfSlot(0);
  ASSERT_NE(patch, nullptr);
  EXPECT_EQ(patch->count, MUZZLE_LIGHT_POINTS);
  for (int i = 0; i < patch->count; ++i) ASSERT_TRUE(InCube(patch->points[i], cVector(0, 0, 0), 0.5f)) << i;
}

// Refusing devices: the family reads, builds, draws and opens nothing.
class MuzzleFireLightRefusedTest : public MuzzleFireLightTest, public testing::WithParamInterface<int> {
 protected:
  void StartRenderer() override {
    auto& setup = platform::RecordingSetup();
    // Each parameter spoils one capability and leaves the others alone, so each check must refuse
    // the device by itself. The caps have to be changed before StartDisplay brings the device up.
    if (GetParam() == 0) {
      setup.adapters[0].caps.DevCaps &= ~DWORD(D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    }
    if (GetParam() == 1) setup.adapters[0].caps.VertexShaderVersion = 0;
    if (GetParam() == 2) setup.adapters[0].caps.PixelShaderVersion = D3DPS_VERSION(1, 0);
    StartDisplay();
  }
};

TEST_P(MuzzleFireLightRefusedTest, NothingHappens) {
  cVariables::CreateAVar("Effects.MuzzleFireLightSetup", 1);
  Start();
  EXPECT_FALSE(cMuzzleFireLight::CapableDevice());
  // Start did write a red of 1 and a lifespan of 0.2, so zeros here mean that Init returned before
  // reading.
  EXPECT_EQ(light.lightRed[2], 0.0f) << "no file read";
  EXPECT_EQ(light.lifespan, 0.0f);
  EXPECT_FALSE(light.BuffersLive());
  test::AddLevel(world, WallAndFloor(HULL_FLAG_ALL, HULL_FLAG_ALL), block);
  Shoot(0, cVector(1, 1, 0));
  // Applying the settings is another way to the buffers, so BuffersLive is checked again after it
  // and the draw.
  light.ApplySettings();
  DrawInScene([&] { light.Draw(); });
  EXPECT_TRUE(rec->draws.empty());
  EXPECT_FALSE(light.BuffersLive());
}
// The values are the cases StartRenderer tells apart. Any other number would leave the device
// capable and fail the test.
INSTANTIATE_TEST_SUITE_P(SoftwareMixedAndPixelShader10, MuzzleFireLightRefusedTest, testing::Values(0, 1, 2));
