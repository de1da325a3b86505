#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "gui/LayerManager.h"
#include "kernel/GameEngine.h"
#include "menus/GameMenu.h"
#include "tests/gui/LayerFixture.h"
#include "tests/platform/d3d8/GlTestWindow.h"

namespace {

using GameMenuGl = test::tLayerTest<GlRender>;

constexpr uint32_t ATLAS = 0xFFC08040;

// The colour at a pixel of the 640 x 480 back buffer, counted from the top left.
uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[size_t(y) * 640 + x] & 0xFFFFFF; }

// The start-up frame and the ProfileManager page drawn on the menu plane over the shipped description, with a
// one-colour atlas: the panels cover the centre, the screen's edges stay clear.
TEST_F(GameMenuGl, TheProfileManagerIsDrawnOnTheMenuPlane) {
  StartGl();
  StartLayers();
  test::WriteCurve("fv/menu/slide.fv");
  test::WriteCurve("fv/Menu/flash.fv");
  test::WriteLayerTexture("Graphics/MenuTextures/HUD_all.tga", 256, 256, ATLAS);
  std::filesystem::create_directories("MenuDatas");
  const std::string data = RAVX_DATA_DIR;
  for (const char* name : {"MenuDatas/menu.dat", "MenuDatas/menu_main.inc"})
    std::filesystem::copy_file(data + "/" + name, name);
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
  if (const char* keep = std::getenv("RAVX_KEEP_PICTURES")) test::WritePpm(std::string(keep) + "/ProfileManager.ppm", pixels, 640, 480);
  EXPECT_NE(At(pixels, 320, 240), 0u) << "the profile panel";
  EXPECT_NE(At(pixels, 160, 240), 0u) << "the panel's edge";
  EXPECT_NE(At(pixels, 320, 95), At(pixels, 160, 240)) << "the opaque title bar over the translucent panel";
  for (const auto& [x, y] : {std::pair{5, 5}, {634, 5}, {5, 474}, {634, 474}, {60, 240}, {580, 240}})
    EXPECT_EQ(At(pixels, x, y), 0u) << x << "," << y;
  menu->Done();
}

}  // namespace
