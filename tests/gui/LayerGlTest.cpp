// Layers drawn on the OpenGL device: quads staged on two layers with two textures, each layer one draw, read back
// and compared with the picture the staged rectangles make on the 800 x 600 menu screen.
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
