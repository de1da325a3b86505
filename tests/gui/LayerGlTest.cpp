// Layers drawn on the OpenGL device: quads staged on two layers with two textures, each layer one draw, read back
// and compared with the picture the staged rectangles make on the 800 x 600 menu screen.
#include <cstdlib>

#include "gui/MenuControll.h"
#include "gui/MenuPage.h"
#include "kernel/Function.h"
#include "kernel/GameEngine.h"
#include "tests/gui/LayerFixture.h"
#include "tests/platform/d3d8/GlTestWindow.h"

namespace {

class LayerGl : public test::tLayerTest<GlRender> {};

struct sRect {
  int x0, y0, x1, y1;  // pixels from the screen centre, y up
  uint32_t rgb;
};

// The colour of each pixel of an 800 x 600 frame (rows from the top) after the rectangles in order over black.
// The staging's -0.5 sits on pixel centres in x; with y up it moves a rectangle's rows one down, as on the
// device the menus were made for.
std::vector<uint32_t> Expected(const std::vector<sRect>& rects) {
  std::vector<uint32_t> out(800 * 600, 0);
  for (const sRect& r : rects)
    for (int row = 301 - r.y1; row < 301 - r.y0; ++row)
      for (int col = 400 + r.x0; col < 400 + r.x1; ++col) out[size_t(row) * 800 + col] = r.rgb;
  return out;
}

TEST_F(LayerGl, TwoLayersDrawTheirQuadsWithTheirTextures) {
  WriteDisplayValues({{"D3D_Adapter", 0}, {"D3D_Width", 800}, {"D3D_Height", 600}, {"D3D_BitDepth", 32},
                      {"D3D_VSync", 0}, {"D3D_Trilinear", 0}});
  render->Init();
  ASSERT_EQ(render->InitDisplay(nullptr, 320, 240, 32, 24, 0, 0, 0, 0, "layers", false), CR_OK);
  test::WriteLayerTexture("Graphics/red.tga", 8, 8, 0xFFE02010);
  test::WriteLayerTexture("Graphics/blue.tga", 8, 8, 0xFF1040E0);
  StartLayers();
  cLayer* red = MakeLayer("Red", "Graphics/red.tga");
  cLayer* blue = MakeLayer("Blue", "Graphics/blue.tga");
  ASSERT_NE(red->GetTexture(), nullptr);
  ASSERT_NE(blue->GetTexture(), nullptr);

  const std::vector<sRect> rects = {{-300, -200, 100, 50, 0xE02010}, {-50, -100, 250, 220, 0x1040E0},
                                    {200, -280, 380, -150, 0xE02010}};
  ASSERT_EQ(render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, sColor{0, 0, 0, 255}, 1.0f, 0), CR_OK);
  cLayerManager::BeginFrame();
  test::AddQuad(blue->layerIndex, -50, -100, 250, 220);  // staged first, drawn after the red layer
  test::AddQuad(red->layerIndex, -300, -200, 100, 50);
  test::AddQuad(red->layerIndex, 200, -280, 380, -150);
  red->Process();
  blue->Process();
  render->EndFrame();
  render->ShowFrame();
  std::vector<uint32_t> pixels(800 * 600);
  ASSERT_TRUE(render->GetBackBuffer(pixels.data(), false));
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
    EXPECT_LE(test::CompareImages("layers", pixels, Expected(rects), 800, 600, 4), 4);
}

}  // namespace

namespace {

// The demo page of images and a grid, loaded from its description and drawn by the page's frame pass on a
// generated atlas (a gradient, so turned and stretched pieces show); written to "GuiDemo.ppm" for a look.
TEST_F(LayerGl, TheDemoPageDraws) {
  WriteDisplayValues({{"D3D_Adapter", 0}, {"D3D_Width", 800}, {"D3D_Height", 600}, {"D3D_BitDepth", 32},
                      {"D3D_VSync", 0}, {"D3D_Trilinear", 0}});
  render->Init();
  ASSERT_EQ(render->InitDisplay(nullptr, 320, 240, 32, 24, 0, 0, 0, 0, "demo page", false), CR_OK);
  std::vector<uint32_t> atlas(256 * 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) atlas[size_t(y) * 256 + x] = 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | 0x60;
  const auto bytes = platform::image::Tga32(256, 256, atlas);
  std::filesystem::create_directories("Graphics/MenuTextures");
  test::WriteFile("Graphics/MenuTextures/HUD_all.tga", std::string(bytes.begin(), bytes.end()));
  test::WriteCurve("fv/Menu/flash.fv");
  test::WriteCurve("fv/menu/slide.fv");
  test::WriteCurve("fv/menu/menu_sinus.fv");
  std::filesystem::create_directories("MenuDatas");
  std::filesystem::copy_file(std::string(RAVX_MENU_DATA) + "/GuiDemo.dat", "MenuDatas/GuiDemo.dat");
  StartLayers();
  cMenuPage page;
  page.Init();
  cMenuControll controll;
  controll.LoadMenu("MenuDatas\\GuiDemo.dat", &page);
  ASSERT_NE(page.FindByName("DemoPanel"), nullptr);
  page.SetActive(true);
  cGameEngine::SimulatedTime = 350;
  for (int frame = 0; frame < 2; ++frame) {
    ASSERT_EQ(render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, sColor{0, 0, 0, 255}, 1.0f, 0), CR_OK);
    page.Process(350, 0, 0);
    render->EndFrame();
    render->ShowFrame();
  }
  std::vector<uint32_t> pixels(800 * 600);
  ASSERT_TRUE(render->GetBackBuffer(pixels.data(), false));
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  test::WritePpm("GuiDemo.ppm", pixels, 800, 600);
  if (const char* keep = std::getenv("RAVX_KEEP_PICTURES")) test::WritePpm(std::string(keep) + "/GuiDemo.ppm", pixels, 800, 600);
  // The picture's centre: x_pos -6 is about 166 pixels left of the centre, y_pos 3 about 83 up.
  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  const int px = 400 + int(-6 / sx), py = 300 - int(3 / sy);
  EXPECT_NE(pixels[size_t(py) * 800 + px], 0u);
  EXPECT_EQ(pixels[5 * 800 + 5], 0u);
  page.Done();
}

}  // namespace
