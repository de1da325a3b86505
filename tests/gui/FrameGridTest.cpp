// The frame's four borders around its parent's position and size factors, and the minimap grid's lines against
// the HUD's values, staged into a layer on the recording device.
#include <cmath>
#include <algorithm>
#include <limits>
#include <vector>

#include "gui/Frame.h"
#include "gui/Grid.h"
#include "gui/Image.h"
#include "gui/MenuFlags.h"
#include "tests/gui/LayerFixture.h"

namespace {

// The box of each staged quad (two triangles, six vertices) in snapped pixels from the screen centre.
struct sBox {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  float cx() const { return (x0 + x1) / 2; }
  float cy() const { return (y0 + y1) / 2; }
};
std::vector<sBox> StagedQuads() {
  const auto v = test::StagedVertices();
  std::vector<sBox> out(v.size() / 6);
  for (size_t i = 0; i < v.size(); ++i) {
    sBox& b = out[i / 6];
    const float x = v[i].x - 399.5f, y = v[i].y - 299.5f;
    b.x0 = std::min(b.x0, x);
    b.x1 = std::max(b.x1, x);
    b.y0 = std::min(b.y0, y);
    b.y1 = std::max(b.y1, y);
  }
  return out;
}

class FrameGridTest : public test::tLayerTest<RenderTest> {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    layer = StartWithLayer("Atlas", "atlas.tga", 256, 128);
    GetMenuScreenScale(800, 600, &sx, &sy);
  }
  void TearDown() override {
    MinimapSpanX = MinimapSpanY = MinimapGridSpacingX = MinimapGridSpacingZ = 0;
    MinimapPan.Set(0, 0, 0);
    test::tLayerTest<RenderTest>::TearDown();
  }
  sFrameDesc FrameDesc(float w, float h) const {
    sFrameDesc d{};
    CopyTextField(d.name, "Frame");
    d.texBottomRight.Set(1, 1, 0);
    d.width = w;
    d.height = h;
    d.opacity = 200;
    d.visible = 1;
    d.color = 0x00FFFFFF;
    d.layer = layer;
    return d;
  }
  sGridDesc GridDesc(float w, float h) const {
    sGridDesc d{};
    CopyTextField(d.name, "Grid");
    d.texBottomRight.Set(16, 4, 0);
    d.width = w;
    d.height = h;
    d.opacity = 255;
    d.visible = 1;
    d.color = 0x00FF00;
    d.layer = layer;
    return d;
  }
  cLayer* layer = nullptr;
  float sx = 1, sy = 1;
};

TEST_F(FrameGridTest, FrameBordersFollowTheParent) {
  cFrame frame;
  frame.Init(FrameDesc(100, 50));
  cLayerManager::BeginFrame();
  frame.Render();
  struct sWant {
    float x, y, w, h;
  };
  const sWant alone[4] = {{-50 * sx, 0, 1, 50}, {50 * sx, 0, 1, 50}, {0, 25 * sx, 100, 1}, {0, -25 * sx, 100, 1}};
  for (int i = 0; i < 4; ++i) {
    const cImage* b = frame.GetBorder(i);
    EXPECT_NEAR(b->GetPosition().x, alone[i].x, 1e-6) << i;
    EXPECT_NEAR(b->GetPosition().y, alone[i].y, 1e-6) << i;
    EXPECT_FLOAT_EQ(b->GetWidth(), alone[i].w) << i;
    EXPECT_FLOAT_EQ(b->GetHeight(), alone[i].h) << i;
    EXPECT_EQ(b->GetParent(), &frame);
  }
  EXPECT_EQ(StagedQuads().size(), 4u);
  EXPECT_EQ(test::StagedVertices()[0].colour, 0xC8FFFFFFu);
  // A parent at (0.2, 0.1) with size factor x 0.5: the top and bottom are half as wide, the sides move in.
  cImage parent;
  sImageDesc pd{};
  pd.width = pd.height = 10;
  pd.layer = layer;
  parent.Init(pd);
  parent.SetPosition(0.2f, 0.1f, 0);
  parent.SetSizeFactor(0.5f, 1, 1);
  frame.SetParent(&parent);
  frame.Render();
  EXPECT_FLOAT_EQ(frame.GetBorder(2)->GetWidth(), 50);
  EXPECT_FLOAT_EQ(frame.GetBorder(3)->GetWidth(), 50);
  EXPECT_FLOAT_EQ(frame.GetBorder(0)->GetHeight(), 50);
  EXPECT_NEAR(frame.GetBorder(0)->GetPosition().x, 0.2f - 25 * sx, 1e-6);
  EXPECT_NEAR(frame.GetBorder(2)->GetPosition().y, 0.1f + 25 * sx, 1e-6);
  // Opacity and layer reach all four.
  frame.SetOpacity(77);
  cLayer* other = MakeLayer("Other", "atlas.tga");
  frame.SetLayer(other);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(frame.GetBorder(i)->opacity, 77);
    EXPECT_EQ(frame.GetBorder(i)->GetLayer(), other);
  }
  // So does the page's offset (a slide, a side column of the HUD on a wide picture).
  frame.SetPageOffset(2, -1, 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(frame.GetBorder(i)->GetPageOffset(), cVector(2, -1, 0)) << i;
  parent.Release();
  frame.Release();
}

TEST_F(FrameGridTest, GridLinesFollowTheMinimapValues) {
  cGrid minus;
  minus.Init(GridDesc(-1, -1));
  EXPECT_FLOAT_EQ(minus.GetWidth(), 16);
  EXPECT_FLOAT_EQ(minus.GetHeight(), 4);

  cGrid grid;
  grid.Init(GridDesc(200, 100));
  MinimapSpanX = 100;
  MinimapGridSpacingX = 25;  // three a side: k = 0, +-1, +-2
  MinimapSpanY = 100;
  MinimapGridSpacingZ = 50;  // two a side: k = 0, +-1
  cLayerManager::BeginFrame();
  grid.Render();
  const auto q = StagedQuads();
  ASSERT_EQ(q.size(), 5u + 3u);
  EXPECT_EQ(test::StagedVertices()[0].colour, 0xFF00FF00u);
  // In pixels: vertical lines 25 apart (height 100 x 25 / 100), 100 long and one thick.
  const float xs[5] = {0, 25, -25, 50, -50};
  for (int line = 0; line < 5; ++line) {
    EXPECT_NEAR(q[line].cx(), xs[line], 1) << line;
    EXPECT_NEAR(q[line].cy(), 0, 1) << line;
    EXPECT_NEAR(q[line].y1 - q[line].y0, 100, 1);
    EXPECT_LE(q[line].x1 - q[line].x0, 2);
  }
  // Horizontal lines 100 apart (width 200 x 50 / 100), turned to lie along x.
  const float ys[3] = {0, 100, -100};
  for (int line = 5; line < 8; ++line) {
    EXPECT_NEAR(std::fabs(q[line].cy()), std::fabs(ys[line - 5]), 1) << line;
    EXPECT_NEAR(q[line].x1 - q[line].x0, 200 * sy / sx, 1);
    EXPECT_LE(q[line].y1 - q[line].y0, 2);
  }
  EXPECT_NEAR(q[6].cy(), -q[7].cy(), 1e-3);
  // The pan offset moves the lattice.
  MinimapPan.Set(10 * sx, 20 * sy, 0);
  cLayerManager::BeginFrame();
  grid.Render();
  EXPECT_NEAR(StagedQuads()[0].cx(), 10, 1);
  EXPECT_NEAR(std::fabs(StagedQuads()[5].cy()), 20, 1);

  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float bad[][2] = {{0, 25}, {100, 0}, {-100, 25}, {100, -25}, {nan, 25}, {100, nan}, {inf, 25}, {0, 0}};
  for (const auto& b : bad) {
    MinimapSpanX = b[0];
    MinimapGridSpacingX = b[1];
    cLayerManager::BeginFrame();
    grid.Render();
    EXPECT_EQ(cLayerManager::GetStagedVertexCount(), 0) << b[0] << " " << b[1];
  }
  // A tiny cell is bounded to 256 lines a side.
  MinimapSpanX = 1e9f;
  MinimapGridSpacingX = 1;
  MinimapGridSpacingZ = 1e9f;
  cLayerManager::BeginFrame();
  grid.Render();
  EXPECT_EQ(StagedQuads().size(), 2u * 256 - 1 + 1);
}

}  // namespace
