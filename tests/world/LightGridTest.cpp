// The light grid over "scene.dyn" images written by the tests: B-spline
// sampling, the axis-light choice, point lights, the renderer's lights, and
// headers that must be refused.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>

#include "tests/Graphics_Engine/RenderFixture.h"
#include "tests/world/LightGridFixture.h"
#include "world/LightGrid.h"

namespace {

using test::cDynImage;

std::unique_ptr<cLightGrid> Loaded(const cDynImage& image) {
  auto grid = std::make_unique<cLightGrid>();
  grid->Init();
  EXPECT_TRUE(grid->Parse(image.bytes.data(), image.bytes.size()));
  return grid;
}

void ExpectColour(const cVector& c, float r, float g, float b, float tolerance = 1e-3f) {
  EXPECT_NEAR(c.x, r, tolerance);
  EXPECT_NEAR(c.y, g, tolerance);
  EXPECT_NEAR(c.z, b, tolerance);
}

TEST(LightGrid, OneColourEverywhereSamplesTwiceThatColourInsideAndOutside) {
  // The cells span -4 to 4 on each axis, so the last two points lie outside. With one colour in
  // all 64 cells the spline's weights, which sum to 1, give that colour back at any point, and
  // (10, 20, 30) doubled is (20, 40, 60).
  cDynImage image(2.0f, -4, -4, -4, 4, 4, 4);
  image.Palette(7, 10, 20, 30);
  image.Cells(64, 7);
  auto grid = Loaded(image);
  const cVector points[] = {{0, 0, 0}, {1.3f, -2.7f, 0.4f}, {-3.9f, 3.9f, 3.9f}, {-20, 0, 0}, {0, 14, -17}};
  for (const cVector& p : points) {
    cVector colours[6];
    grid->Sample(p, colours);
    for (const cVector& c : colours) ExpectColour(c, 20, 40, 60, 0.05f);
  }
}

TEST(LightGrid, OneCellGridSamplesItsCellForEveryNeighbour) {
  cDynImage image(1.0f, 0, 0, 0, 1, 1, 1);
  // Light m takes palette entry m + 1, so a mixed-up index shows: m = 5 gives red 2 * 60 = 120 and
  // blue 2 * 6 = 12. A neighbour read as black instead of this cell would darken the sum.
  const u8 lights[6] = {1, 2, 3, 4, 5, 6};
  for (int i = 1; i <= 6; ++i) image.Palette(i, u8(i * 10), 0, u8(i));
  image.Cells(1, lights);
  auto grid = Loaded(image);
  cVector colours[6];
  grid->Sample(cVector(0.5f, 0.25f, 0.75f), colours);
  for (int m = 0; m < 6; ++m) ExpectColour(colours[m], 20.0f * (m + 1), 0, 2.0f * (m + 1));
}

TEST(LightGrid, ShortFileReadsMissingCellsAsPaletteZeroAndNanSamplesCellZero) {
  cDynImage image(1.0f, 0, 0, 0, 3, 2, 1);
  // The header asks for 6 cells and the file has none, yet it is accepted. Entry 0 is not black,
  // so the doubled result of 2 can be told from a plain zero.
  image.Palette(0, 1, 1, 1);  // no cell is in the file
  auto grid = Loaded(image);
  cVector far[6], nan[6];
  grid->Sample(cVector(50, 0, 0), far);
  ExpectColour(far[0], 2, 2, 2);
  // C++ defines no result for converting a NaN to an integer index, so the test pins what comes
  // out: the same colours as at the origin.
  const float q = std::numeric_limits<float>::quiet_NaN();
  grid->Sample(cVector(q, q, q), nan);
  cVector atZero[6];
  grid->Sample(cVector(0, 0, 0), atZero);
  for (int m = 0; m < 6; ++m) ExpectColour(nan[m], atZero[m].x, atZero[m].y, atZero[m].z);
  // Far beyond any float's reach of the spline: no NaN comes out.
  cVector huge[6];
  grid->Sample(cVector(3e38f, 0, 0), huge);
  cVector light;
  grid->LightAt(cVector(3e38f, 0, 0), cVector(1, 0, 0), &light);
  EXPECT_FALSE(std::isnan(light.x));
}

TEST(LightGrid, LightAtPicksTheAxisLightWithTiesToXThenY) {
  cDynImage image(1.0f, 0, 0, 0, 1, 1, 1);
  const u8 lights[6] = {0, 1, 2, 3, 4, 5};
  for (int i = 0; i < 6; ++i) image.Palette(i, u8(10 * (i + 1)), 0, 0);
  image.Cells(1, lights);
  auto grid = Loaded(image);
  // The component of largest size picks the axis, x before y before z on a tie, and its sign picks
  // one light of the pair: 2 * axis, plus 1 unless it is negative. (0, -0.5, -0.5) ties y with z,
  // so y wins and gives light 2; the zero normal ties all three and gives light 1. The normal need
  // not have length 1.
  const struct {
    cVector normal;
    int light;
  } cases[] = {{{0, 1, 0}, 3}, {{0.6f, 0.6f, 0}, 1}, {{0, -0.5f, -0.5f}, 2}, {{-1, 0, 0}, 0},
               {{0, 0, 1}, 5}, {{0, 0, -2}, 4},      {{0, 0, 0}, 1}};
  for (const auto& c : cases) {
    cVector colour(-1, -1, -1);
    grid->LightAt(cVector(0, 0, 0), c.normal, &colour);
    EXPECT_NEAR(colour.x, 20.0f * (c.light + 1), 1e-3f) << c.normal.x << " " << c.normal.y << " " << c.normal.z;
  }
  cLightGrid empty;
  empty.Init();
  // Without cells LightAt leaves the output as it was, so a caller must set a default beforehand.
  cVector untouched(-7, -7, -7);
  empty.LightAt(cVector(0, 0, 0), cVector(0, 1, 0), &untouched);
  ExpectColour(untouched, -7, -7, -7);
}

TEST(LightGrid, LightAtClampsTo255) {
  cDynImage image(1.0f, 0, 0, 0, 1, 1, 1);
  image.Palette(1, 200, 0, 0);
  image.Cells(1, 1);
  cVector colour;
  Loaded(image)->LightAt(cVector(0, 0, 0), cVector(0, 1, 0), &colour);
  ExpectColour(colour, 255, 0, 0);
}

TEST(LightGrid, HostileHeadersAreRefusedAndKeepTheGridLoadedBefore) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Some counts aim at the multiplication: 0x40000000 * 4 is 2^32 and 65536^3 is 2^48, both 0 in
  // 32 bits, so a 32-bit product would look small. 2048 * 2048 * 2 = 8,388,608 does not wrap and
  // is refused for its size. 1e-45 is above zero, but its reciprocal overflows a float.
  const struct {
    const char* what;
    float size, ox;
    s32 nx, ny, nz;
  } cases[] = {
      {"negative count", 1, 0, -1, 1, 1},
      {"zero count", 1, 0, 1, 0, 1},
      {"huge counts", 1, 0, 65536, 65536, 65536},
      {"product above the cap", 1, 0, 2048, 2048, 2},
      {"wrapping product", 1, 0, 0x40000000, 4, 1},
      {"zero cell size", 0, 0, 1, 1, 1},
      {"negative cell size", -1, 0, 1, 1, 1},
      {"NaN cell size", nan, 0, 1, 1, 1},
      {"tiny cell size", 1e-45f, 0, 1, 1, 1},
      {"infinite origin", 1, inf, 1, 1, 1},
      {"NaN origin", 1, nan, 1, 1, 1},
  };
  cDynImage good(1.0f, 0, 0, 0, 1, 1, 1);
  good.Palette(3, 50, 60, 70);
  good.Cells(1, 3);
  auto grid = Loaded(good);
  for (const auto& c : cases) {
    cDynImage bad(c.size, c.ox, 0, 0, c.nx, c.ny, c.nz);
    bad.Cells(2, 1);
    // Exactly the bytes of the image, so that ASan sees any read past them.
    std::vector<u8> exact(bad.bytes);
    EXPECT_FALSE(grid->Parse(exact.data(), exact.size())) << c.what;
    cVector colours[6];
    grid->Sample(cVector(0, 0, 0), colours);
    ExpectColour(colours[0], 100, 120, 140);
  }
  // A file that lacks only cells is accepted, but one cut to 803 bytes is refused, and the good
  // grid stays loaded.
  const std::vector<u8> shortHeader(good.bytes.begin(), good.bytes.begin() + 803);
  EXPECT_FALSE(grid->Parse(shortHeader.data(), shortHeader.size()));
  EXPECT_TRUE(grid->HasCells());
}

class LightGridRender : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    StartDisplay();
    cLightGrid::SetRenderForTests(render.get());
    grid.Init();
  }
  void TearDown() override {
    // The renderer pointer is static, shared by all grids, so it must not outlive this fixture's
    // renderer.
    cLightGrid::SetRenderForTests(nullptr);
    grid.Done();
    RenderTest::TearDown();
  }
  void LoadGrey(u8 level) {
    // One cell makes the sample 2 * level wherever it is taken. The image is gone when this
    // returns, so the tests rely on the grid keeping its own copy of the data.
    cDynImage image(1.0f, -10, -10, -10, 1, 1, 1);
    image.Palette(1, level, level, level);
    image.Cells(1, 1);
    ASSERT_TRUE(grid.Parse(image.bytes.data(), image.bytes.size()));
  }
  // The diffuse red of light m as the renderer holds it, back in the palette's
  // scale.
  float Red(int m) const { return render->GetLight(m)->Diffuse.r * 65535.0f / 255.0f; }
  cLightGrid grid;
};

TEST_F(LightGridRender, SetupLightsSetsSixAxisLightsAndTheSpecularLight) {
  LoadGrey(30);
  grid.SetupLights(cVector(0, 0, 0), 1.0f);
  for (int m = 0; m < 6; ++m) {
    ASSERT_TRUE(render->GetLightEnable(m));
    const D3DLIGHT8* light = render->GetLight(m);
    EXPECT_EQ(light->Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(light->Direction.x, cLightGrid::AxisDirections[m].x);
    EXPECT_FLOAT_EQ(light->Direction.y, cLightGrid::AxisDirections[m].y);
    EXPECT_FLOAT_EQ(light->Direction.z, cLightGrid::AxisDirections[m].z);
    EXPECT_NEAR(Red(m), 60.0f, 0.01f);
  }
  const sSpecularLight& specular = render->GetSpecularLight();
  // The specular light stays at 255 although the grid samples only 60 here.
  EXPECT_FLOAT_EQ(specular.direction.y, -1.0f);
  EXPECT_FLOAT_EQ(specular.r, 255.0f);
}

TEST_F(LightGridRender, WithoutCellsNothingIsSet) {
  grid.SetupLights(cVector(0, 0, 0), 1.0f);
  for (int m = 0; m < 6; ++m) EXPECT_FALSE(render->GetLightEnable(m));
}

TEST_F(LightGridRender, PointLightsAtTheirRangeOrAtThePointAddNothing) {
  LoadGrey(10);
  // The grid alone gives 2 * 10 = 20 for each light. A light exactly at the point has no direction
  // to normalise, so that case also guards against a division by zero.
  const struct {
    const char* what;
    cVector position;
    float range;
    float red[6];
  } cases[] = {
      {"at its range", {-4, 0, 0}, 4.0f, {20, 20, 20, 20, 20, 20}},
      {"at the point", {0, 0, 0}, 4.0f, {20, 20, 20, 20, 20, 20}},
      // Half its range away along -x: the light travels +x, so only light 0
      // gains 0.5 x 100.
      {"half range", {-2, 0, 0}, 4.0f, {70, 20, 20, 20, 20, 20}},
  };
  for (const auto& c : cases) {
    grid.ClearPointLights();
    grid.AddPointLight(c.position, c.range, 100, 0, 0);
    grid.SetupLights(cVector(0, 0, 0), 1.0f);
    for (int m = 0; m < 6; ++m) EXPECT_NEAR(Red(m), c.red[m], 0.01f) << c.what << " light " << m;
  }
}

TEST_F(LightGridRender, BrightnessScalesBeforeTheClamp) {
  LoadGrey(200);  // samples 400
  // 400 * 0.2 = 80. Clamping first would give 255 * 0.2 = 51, so the result shows the order.
  grid.SetupLights(cVector(0, 0, 0), 0.2f);
  EXPECT_NEAR(Red(0), 80.0f, 0.01f);
  grid.SetupLights(cVector(0, 0, 0), 1.0f);
  EXPECT_NEAR(Red(0), 255.0f, 0.01f);
}

TEST(LightGridLists, The501stPointLightIsDropped) {
  auto grid = std::make_unique<cLightGrid>();
  // The list holds 500 lights; the extra one is ignored without disturbing the count.
  for (int i = 0; i < 501; ++i) grid->AddPointLight(cVector(0, 0, 0), 1, 1, 1, 1);
  EXPECT_EQ(grid->PointLightCount(), 500);
  grid->ClearPointLights();
  EXPECT_EQ(grid->PointLightCount(), 0);
}

TEST_F(LightGridRender, LoadReadsTheSceneFileAndAMissingOneKeepsTheGrid) {
  cDynImage image(1.0f, 0, 0, 0, 1, 1, 1);
  image.Palette(2, 40, 0, 0);
  image.Cells(1, 2);
  std::filesystem::create_directories(dir.File("Scene/Demo"));
  test::WriteFile(dir.File("Scene/Demo/scene.dyn"), std::string(image.bytes.begin(), image.bytes.end()));
  grid.Load("Demo");
  ASSERT_TRUE(grid.HasCells());
  // The failed load must leave the first grid in place: the red of 80 below is still 2 * 40.
  grid.Load("Nowhere");
  grid.SetupLights(cVector(0, 0, 0), 1.0f);
  EXPECT_NEAR(Red(0), 80.0f, 0.01f);
}

// The demo level's grid as its tool writes it: accepted, and brighter from above than from below everywhere.
TEST_F(LightGridRender, DemoGridIsLitFromAbove) {
  const std::string tool = std::string(RAVX_TOOLS_FOLDER) + "/ravx_lightgrid";
  ASSERT_EQ(std::system((tool + " Scene/Demo/scene.dyn").c_str()), 0);
  grid.Load("Demo");
  ASSERT_TRUE(grid.HasCells());
  // The upward normal reads light 3 and the downward one light 2. LightAt clamps at 255, so the
  // margin of 50 also needs the light from below to stay under 205.
  for (const cVector& p : {cVector(0, 0, 0), cVector(-200, 90, 150), cVector(250, -30, -250)}) {
    cVector up, down;
    grid.LightAt(p, cVector(0, 1, 0), &up);
    grid.LightAt(p, cVector(0, -1, 0), &down);
    EXPECT_GT(up.x, down.x + 50.0f);
    EXPECT_GT(up.y, down.y + 50.0f);
  }
}

}  // namespace
