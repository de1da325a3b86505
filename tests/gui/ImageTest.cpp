// Images and image grids staged into the layer manager on the recording device: placement, clipping, texture
// coordinates, the flash, the hit test, and the grid's cells, layout, alignment and bounds.
#include <cmath>
#include <filesystem>

#include "gui/Image.h"
#include "gui/ImageGrid.h"
#include "gui/Label.h"
#include "gui/MenuControll.h"
#include "gui/MenuPage.h"
#include "gui/ScrollBar.h"
#include "kernel/Function.h"
#include "kernel/GameEngine.h"
#include "tests/gui/LayerFixture.h"

namespace {

class ImageTest : public test::tLayerTest<RenderTest> {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    layer = StartWithLayer("Atlas", "atlas.tga", 256, 128);
    GetMenuScreenScale(800, 600, &sx, &sy);
    cGameEngine::SimulatedTime = 0;
  }
  void TearDown() override {
    images.clear();
    grids.clear();
    test::tLayerTest<RenderTest>::TearDown();
  }
  sImageDesc Desc(float w, float h) const {
    sImageDesc d{};
    CopyTextField(d.name, "Img");
    CopyTextField(d.group, "NULL");
    d.texTopLeft.Set(0, 0, 0);
    d.texBottomRight.Set(64, 32, 0);
    d.width = w;
    d.height = h;
    d.opacity = 255;
    d.visible = 1;
    d.color = 0x00FFFFFF;
    d.layer = layer;
    d.clipRect[0] = -50;
    d.clipRect[1] = 50;
    d.clipRect[2] = 50;
    d.clipRect[3] = -50;
    return d;
  }
  cImage* Image(const sImageDesc& d) {
    images.push_back(std::make_unique<cImage>());
    images.back()->Init(d);
    return images.back().get();
  }
  cImageGrid* Grid(int rows, int columns, int hAlign = 0) {
    sImageGridDesc d{};
    CopyTextField(d.name, "Grid");
    CopyTextField(d.group, "NULL");
    d.visible = d.enabled = 1;
    d.rows = rows;
    d.columns = columns;
    d.hAlign = hAlign;
    d.color = 0x00FFFFFF;
    d.layer = layer;
    grids.push_back(std::make_unique<cImageGrid>());
    grids.back()->Init(d);
    return grids.back().get();
  }

  cLayer* layer = nullptr;
  float sx = 1, sy = 1;
  std::vector<std::unique_ptr<cImage>> images;
  std::vector<std::unique_ptr<cImageGrid>> grids;
};

TEST_F(ImageTest, CornersByAnchorRotationParentAndPage) {
  cImage* image = Image(Desc(100, 50));
  image->SetPosition(1, 2, 0);
  struct sCase {
    cVector anchor;
    float angle;
    float dx, dy;  // expected centre shift in menu units
  };
  const float hw = 50 * sx, hh = 25 * sy;
  for (const sCase& c : {sCase{{1, 1, 1}, 0, 0, 0}, sCase{{0, 0, 0}, 0, hw, -hh}, sCase{{2, 2, 2}, 0, -hw, hh}}) {
    image->SetAnchor(c.anchor.x, c.anchor.y, c.anchor.z);
    image->SetAngle(c.angle);
    cLayerManager::BeginFrame();
    image->Render();
    const sMenuVertex* q = cImage::GetTemplate();
    EXPECT_NEAR(q[0].x, 1 - hw + c.dx, 1e-4);
    EXPECT_NEAR(q[0].y, 2 - hh + c.dy, 1e-4);
    EXPECT_NEAR(q[2].x, 1 + hw + c.dx, 1e-4);
    EXPECT_NEAR(q[2].y, 2 + hh + c.dy, 1e-4);
  }
  // 90 degrees turns the first corner (-w/2, -h/2) to (h/2, -w/2) about the position.
  image->SetAnchor(1, 1, 1);
  image->SetAngle(90);
  image->Render();
  EXPECT_NEAR(cImage::GetTemplate()[0].x, 1 + hh, 1e-4);
  EXPECT_NEAR(cImage::GetTemplate()[0].y, 2 - hw, 1e-4);
  // One parent level and the page offset; the grandparent is not added.
  cImage* grandparent = Image(Desc(1, 1));
  cImage* parent = Image(Desc(1, 1));
  grandparent->SetPosition(100, 100, 0);
  parent->SetPosition(3, 0, 0);
  parent->SetParent(grandparent);
  image->SetParent(parent);
  image->SetAngle(0);
  image->SetPageOffset(0, -1, 0);
  image->Render();
  EXPECT_NEAR(cImage::GetTemplate()[0].x, 4 - hw, 1e-4);
  EXPECT_NEAR(cImage::GetTemplate()[0].y, 1 - hh, 1e-4);
}

TEST_F(ImageTest, SizesTextureCoordinatesAndClipping) {
  cImage* image = Image(Desc(-1, -1));
  EXPECT_FLOAT_EQ(image->GetWidth(), 64);
  EXPECT_FLOAT_EQ(image->GetHeight(), 32);
  image->SetTextureLimits(10.7f, 0, 0, 0, -20, 0);
  EXPECT_FLOAT_EQ(image->GetWidth(), 10);
  EXPECT_FLOAT_EQ(image->GetHeight(), 20);
  image->SetTextureLimits(0, 0, 0, 64, 32, 0);
  cLayerManager::BeginFrame();
  image->Render();
  const sMenuVertex* q = cImage::GetTemplate();
  EXPECT_FLOAT_EQ(q[0].u, 0);
  EXPECT_FLOAT_EQ(q[1].u, 0.25f);
  EXPECT_FLOAT_EQ(q[0].v, 0.25f);
  EXPECT_FLOAT_EQ(q[2].v, 0);
  EXPECT_EQ(q[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(cLayerManager::GetStagedVertexCount(), 6);

  // The sentinel draws unclipped; one value off clips (here at the centre line).
  sImageDesc d = Desc(100, 100);
  d.clipRect[3] = 0;
  cImage* clipped = Image(d);
  cLayerManager::BeginFrame();
  clipped->Render();
  for (const sMenuVertex& v : test::StagedVertices()) EXPECT_GE(v.y, 299.0f);
  EXPECT_FALSE(cLayerManager::clipEnabled);

  // A layer without a texture gives texture coordinates 0.
  cLayer* bare = MakeLayer("Bare", "NULL");
  d = Desc(10, 10);
  d.layer = bare;
  cImage* plain = Image(d);
  plain->Render();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cImage::GetTemplate()[i].u + cImage::GetTemplate()[i].v, 0.0f);
}

TEST_F(ImageTest, FlashAlphaAcrossPeriods) {
  sImageDesc d = Desc(10, 10);
  d.flash = 1;
  d.opacity = 10;
  cImage* image = Image(d);
  struct sCase {
    u32 ms;
    u32 alpha;
  };
  // A linear curve over 0.7 s: 0.35 s is half way; 1.05 s is 0.35 s into the second period; 0.7 s is its end.
  for (const sCase& c : {sCase{0, 0}, {350, 127}, {690, 251}, {1050, 127}, {70000 + 350, 127}}) {
    cGameEngine::SimulatedTime = c.ms;
    image->Render();  // the clock is one frame late
    image->Render();
    EXPECT_NEAR(double(cImage::GetTemplate()[0].colour >> 24), double(c.alpha), 1.0) << c.ms;
    EXPECT_EQ(cImage::GetTemplate()[0].colour & 0xFFFFFF, 0xFFFFFFu);
  }
  // A curve value of 1 gives 255.
  test::WriteCurve("fv/Menu/one.fv", 1, 1);
  CopyTextField(d.curve, "Menu\\one.fv");
  cImage* full = Image(d);
  full->Render();
  EXPECT_EQ(cImage::GetTemplate()[0].colour >> 24, 255u);
}

TEST_F(ImageTest, HitTestEdgesAndScrollBand) {
  cImage* image = Image(Desc(100, 100));
  const float hw = 50 * sx, hh = 50 * sy;
  EXPECT_EQ(image->HitTest(0, 0), 1);
  EXPECT_EQ(image->HitTest(hw, 0), 0) << "on the edge";
  EXPECT_EQ(image->HitTest(0, -hh), 0);
  EXPECT_EQ(image->HitTest(hw * 0.99f, hh * 0.99f), 1);
  cScrollBar bar;
  bar.SetBand(hh * 0.5f, -10);
  bar.SetMaxValue(10);
  bar.SetValue(2);  // one unit up
  image->yScroll = &bar;
  EXPECT_EQ(image->HitTest(0, hh * 0.6f), 0) << "clamped into the band";
  EXPECT_EQ(image->HitTest(0, -hh + 1.05f), 1) << "moved up by 0.5 per step";
  image->OnMouseButton(0, 0, 0, 1);
  EXPECT_EQ(image->GetEvent(), MENU_EVENT_CLICK);
}

// The tooltip goes into the monitor once as the pointer enters; leaving clears the monitor only while it still
// shows this tooltip, and only while the owner page is active does the pointer count.
TEST_F(ImageTest, TooltipIntoTheMonitor) {
  test::WriteCurve("fv/menu/slide.fv");
  cMenuPage page;
  page.Init();
  page.SetActive(true);
  sLabelDesc m{};
  CopyTextField(m.group, "NULL");
  m.layer = layer;
  m.lengthLimit = 128;
  m.visible = m.enabled = 1;
  cLabel monitor;
  monitor.Init(m);
  sImageDesc d = Desc(100, 100);
  CopyTextField(d.tooltip, "Tip");
  d.tooltipMonitor = &monitor;
  d.page = &page;
  cImage* image = Image(d);
  struct sStep {
    float mouseX;
    const char* monitorBefore;  // nullptr: left as it is
    const char* monitorAfter;
  };
  const sStep steps[] = {
      {0, nullptr, "Tip"},        // entering writes the tooltip
      {0, "Other", "Other"},      // written once: another text stays while the pointer rests
      {10, nullptr, "Other"},     // leaving does not clear another element's text
      {0, nullptr, "Tip"},        // entering again
      {10, nullptr, ""},          // leaving clears its own tooltip
  };
  MenuMouseY = 0;
  for (const sStep& s : steps) {
    if (s.monitorBefore) monitor.SetCaption(s.monitorBefore);
    MenuMouseX = s.mouseX;
    image->Render();
    EXPECT_STREQ(monitor.GetCaption(), s.monitorAfter) << s.mouseX;
  }
  page.SetActive(false);
  MenuMouseX = 0;
  image->Render();
  EXPECT_STREQ(monitor.GetCaption(), "") << "an inactive page shows no tooltip";
  monitor.Done();
  page.Done();
}

TEST_F(ImageTest, GridCellsLayoutAndBounds) {
  cImageGrid* grid = Grid(2, 3);
  for (int i = 0; i < 6; ++i) {
    const sImageGridCell cell{0, 0, float(10 + i), float(20 + i), 255, 0, 0, 0};
    grid->AddCell(cell, -1, i == 1 ? 40 : -1, 0);
  }
  sImageGridCell c{};
  ASSERT_TRUE(grid->GetCell(&c, 2, 0));
  EXPECT_EQ(c.width, 12) << "row 0 is filled first";
  EXPECT_EQ(c.height, 22);
  EXPECT_FLOAT_EQ(grid->GetColumnWidth(0), 13);
  EXPECT_FLOAT_EQ(grid->GetColumnWidth(1), 40);
  EXPECT_FLOAT_EQ(grid->GetRowHeight(1), 25);
  EXPECT_NEAR(grid->GetWidth(), (13 + 40 + 15) * sx, 1e-4);
  // Full: a seventh cell changes nothing.
  grid->AddCell(sImageGridCell{0, 0, 99, 99, 255, 0, 0, 0}, -1, -1, 0);
  EXPECT_FLOAT_EQ(grid->GetColumnWidth(0), 13);
  EXPECT_FALSE(grid->GetCell(&c, 20, 0));
  grid->SetCellWidth(-1, 0, 5);
  grid->SetCellHeight(0, 20, 5);
  grid->SetCellTexture(20, 20, 0, 0, 1, 1, true);

  cLayerManager::BeginFrame();
  grid->Render();
  EXPECT_EQ(cLayerManager::GetStagedVertexCount(), 6 * 6);
  grid->SetEnabled(false);
  cLayerManager::BeginFrame();
  grid->Render();
  EXPECT_EQ(test::StagedVertices()[0].colour & 0xFFFFFF, 0x999999u);
  // The page's offset (a slide, a side column of the HUD on a wide picture) moves the cells with the grid.
  const float before = test::StagedVertices()[0].x;
  grid->SetPageOffset(2, 0, 0);
  cLayerManager::BeginFrame();
  grid->Render();
  EXPECT_NEAR(test::StagedVertices()[0].x - before, 2 / sx, 1);
  grid->SetRows(0);
  cLayerManager::BeginFrame();
  grid->Render();
  EXPECT_EQ(cLayerManager::GetStagedVertexCount(), 0);

  // A 20 x 20 grid takes 400 cells; the 401st is dropped.
  cImageGrid* big = Grid(25, 20);
  EXPECT_EQ(big->GetRows(), 20);
  for (int i = 0; i < 401; ++i) big->AddCell(sImageGridCell{0, 0, 1, 1, 255, 0, 0, 0}, 1, 1, 0);
  ASSERT_TRUE(big->GetCell(&c, 19, 19));
  EXPECT_EQ(c.width, 1);
}

TEST_F(ImageTest, CentredGridSitsOnItsPosition) {
  cImageGrid* grid = Grid(1, 2, 1);
  grid->AddCell(sImageGridCell{0, 0, 10, 10, 255, 0, 0, 0}, -1, -1, 0);
  grid->AddCell(sImageGridCell{0, 0, 10, 10, 255, 0, 0, 0}, -1, -1, 0);
  grid->SetPosition(3, 0, 0);
  cLayerManager::BeginFrame();
  grid->Render();
  // The second cell's top-left corner is at the position: the grid is 20 pixels wide, centred on x = 3.
  const sMenuVertex* q = cImage::GetTemplate();
  EXPECT_NEAR(q[0].x, 3.0f, 1e-4);
  EXPECT_NEAR(q[1].x, 3.0f + 10 * sx, 1e-4);
}

TEST_F(ImageTest, DescriptionBlocksMakeImagesAndGrids) {
  cMenuPage page;
  test::WriteCurve("fv/menu/slide.fv");
  page.Init();
  test::WriteFile("page.dat", "INC_BEGIN\n layer L texture atlas.tga shader \"shaders\\\\halvo_pr.shd \" visible 1 }\n { image Pic layer L width -1 height 10"
                              " texture_limits 0 0 32 16 pingpong 1 }\n"
                              " imagegrid G layer L rows 1 columns 2 cells { 0 0 4 4 200 -1 -1 0 0 8 8 255 -1 -1 }\n }\n"
                              "END\n");
  cMenuControll controll;
  controll.LoadMenu("page.dat", &page);
  sMenuNode* pic = page.FindByName("Pic");
  sMenuNode* grid = page.FindByName("G");
  ASSERT_NE(pic, nullptr);
  ASSERT_NE(grid, nullptr);
  EXPECT_FLOAT_EQ(pic->element->GetWidth(), 32);
  EXPECT_EQ(pic->element->runtimeCreated, 0);
  sImageGridCell c{};
  ASSERT_TRUE(static_cast<cImageGrid*>(grid->element)->GetCell(&c, 1, 0));
  EXPECT_EQ(c.width, 8);
  EXPECT_EQ(c.alpha, 255);
  // The page draws them on its layer.
  page.SetActive(true);
  ASSERT_EQ(render->BeginFrame(CLEAR_TARGET, sColor{0, 0, 0, 255}, 1.0f, 0), CR_OK);
  page.Process(0, 0, 0);
  EXPECT_GT(rec->draws.size(), 0u);
  page.Done();
}

}  // namespace
