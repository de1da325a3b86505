// The front end's start-up frame and its first page on the OpenGL device. With RAVX_KEEP_PICTURES set to a folder the
// frame is kept there to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gui/LayerManager.h"
#include "kernel/GameEngine.h"
#include "menus/GameMenu.h"
#include "tests/Graphics_Engine/FrameImages.h"
#include "tests/gui/LayerFixture.h"
#include "tests/menus/MenuAssets.h"
#include "tests/platform/d3d8/GlTestWindow.h"

namespace {

using GameMenuGl = test::tLayerTest<GlRender>;

// The colour at a pixel of the 640 x 480 back buffer, counted from the top left.
uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[size_t(y) * 640 + x] & 0xFFFFFF; }

// The start-up frame and the ProfileManager page drawn on the menu plane over the shipped description, with the
// generated atlas and glyph fonts: the panels cover the centre, the screen's edges stay clear, and the picture matches
// its reference in 4 x 4 averages (RAVX_UPDATE_GOLDEN=1 rewrites it). The tolerance takes in the rounding of
// filtering and blending that differs between renderer versions, not a moved or missing element or text.
TEST_F(GameMenuGl, TheProfileManagerIsDrawnOnTheMenuPlane) {
  StartGl();
  StartLayers();
  test::WriteCurve("fv/menu/slide.fv");
  test::WriteCurve("fv/Menu/flash.fv");
  test::CopyMenuAssets();
  const std::string data = RAVX_DATA_DIR;
  for (const char* name : {"MenuDatas/menu.dat", "MenuDatas/menu_main.inc"}) test::CopyFile(data + "/" + name, name);
  cVariables::CreateAVar("Gfx.Width", 640);
  cVariables::CreateAVar("Gfx.Height", 480);
  auto menu = std::make_unique<cGameMenu>();
  menu->Init("MenuDatas\\menu.dat");
  std::vector<uint32_t> pixels(640 * 480);
  ASSERT_TRUE(render->GetBackBuffer(pixels.data(), false));
  EXPECT_NE(At(pixels, 320, 240), 0u) << "the start-up loading page covers the screen";

  for (int frame = 0; frame < 2; ++frame) {
    cLayerManager::BeginFrame();
    ASSERT_EQ(render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, sColor{0, 0, 0, 255}, 1.0f, 0), CR_OK);
    menu->Update();
    render->EndFrame();
    render->ShowFrame();
  }
  ASSERT_TRUE(render->GetBackBuffer(pixels.data(), false));
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  if (const char* keep = std::getenv("RAVX_KEEP_PICTURES"))
    test::WritePpm(std::string(keep) + "/ProfileManager.ppm", pixels, 640, 480);
  EXPECT_NE(At(pixels, 320, 240), 0u) << "the profile panel";
  EXPECT_NE(At(pixels, 160, 240), 0u) << "the panel's edge";
  for (const auto& [x, y] : {std::pair{5, 5}, {634, 5}, {5, 474}, {634, 474}, {60, 240}, {580, 240}})
    EXPECT_EQ(At(pixels, x, y), 0u) << x << "," << y;
  // One block in two hundred may be off: a caption moved by half its width leaves one in sixty.
  test::CheckReference(test::Shrink(pixels, 640, 480), 160, 120,
                       std::string(RAVX_MENUS_TEST_DIR) + "/golden/ProfileManager.bmp", 24, 0.995);
  menu->Done();
}

}  // namespace
