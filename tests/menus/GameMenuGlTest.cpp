// The front end's start-up frame and its first page on the OpenGL device. With
// RAVX_KEEP_PICTURES set to a folder the frame is kept there to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/GameGlobals.h"
#include "gui/Layer.h"
#include "gui/LayerManager.h"
#include "gui/MenuPage.h"
#include "kernel/GameEngine.h"
#include "menus/FrontEndGlobals.h"
#include "menus/GameMenu.h"
#include "platform/win/Clock.h"
#include "tests/Graphics_Engine/FrameImages.h"
#include "tests/common/X11Display.h"
#include "tests/gui/LayerFixture.h"
#include "tests/menus/MenuAssets.h"
#include "tests/platform/d3d8/GlTestWindow.h"

namespace {

class GameMenuGl : public test::tLayerTest<GlRender> {
 protected:
  // The shipped page descriptions with the generated textures and the shipped
  // shaders, on a 640 x 480 screen unless another size is given.
  std::unique_ptr<cGameMenu> StartShippedMenu(int width = 640, int height = 480) {
    platform::SetD3D8Backend(platform::eD3D8Backend::OpenGL);
    WriteDisplayValues({{"D3D_Adapter", 0}, {"D3D_Width", width}, {"D3D_Height", height}, {"D3D_BitDepth", 32},
                        {"D3D_VSync", 0}, {"D3D_Trilinear", 1}});
    render->Init();
    EXPECT_EQ(render->InitDisplay(nullptr, 320, 240, 32, 24, 0, 0, 0, 0, "gl test", false), CR_OK);
    StartLayers();
    for (const char* curve : {"fv/menu/slide.fv", "fv/Menu/flash.fv", "fv/menu/menu_sinus.fv"}) test::WriteCurve(curve);
    test::CopyMenuAssets();
    const std::string data = RAVX_DATA_DIR;
    for (const char *name : {"MenuDatas/menu.dat", "MenuDatas/menu_main.inc"}) test::CopyFile(data + "/" + name, name);
    test::CopyFile(data + "/Game/Shaders/halvo_pr2.shd", "Shaders/halvo_pr2.shd");
    cVariables::CreateAVar("Gfx.Width", width);
    cVariables::CreateAVar("Gfx.Height", height);
    auto menu = std::make_unique<cGameMenu>();
    menu->Init("MenuDatas\\menu.dat");
    return menu;
  }
  // Two frames of the menu (the second shows what the first laid out), read back.
  std::vector<uint32_t> Draw(cGameMenu& menu, int width, int height) {
    for (int frame = 0; frame < 2; ++frame) {
      cLayerManager::BeginFrame();
      EXPECT_EQ(render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, sColor{0, 0, 0, 255}, 1.0f, 0), CR_OK);
      menu.Update();
      render->EndFrame();
      render->ShowFrame();
    }
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    EXPECT_TRUE(render->GetBackBuffer(pixels.data(), false));
    for (uint32_t &p : pixels) p &= 0xFFFFFF;
    return pixels;
  }
};

// The colour at a pixel of the 640 x 480 back buffer, counted from the top
// left.
uint32_t At(const std::vector<uint32_t> &pixels, int x, int y) { return pixels[size_t(y) * 640 + x] & 0xFFFFFF; }

// The start-up frame and the ProfileManager page drawn on the menu plane over
// the shipped description, with the generated atlas and glyph fonts: the panels
// cover the centre, the screen's edges stay clear, and the picture matches its
// reference in 4 x 4 averages (RAVX_UPDATE_GOLDEN=1 rewrites it). The tolerance
// takes in the rounding of filtering and blending that differs between renderer
// versions, not a moved or missing element or text.
TEST_F(GameMenuGl, TheProfileManagerIsDrawnOnTheMenuPlane) {
  auto menu = StartShippedMenu();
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
  for (uint32_t &p : pixels) p &= 0xFFFFFF;
  if (const char *keep = std::getenv("RAVX_KEEP_PICTURES"))
    test::WritePpm(std::string(keep) + "/ProfileManager.ppm", pixels, 640, 480);
  EXPECT_NE(At(pixels, 320, 240), 0u) << "the profile panel";
  EXPECT_NE(At(pixels, 160, 240), 0u) << "the panel's edge";
  for (const auto &[x, y] : {std::pair{5, 5}, {634, 5}, {5, 474}, {634, 474}, {60, 240}, {580, 240}})
    EXPECT_EQ(At(pixels, x, y), 0u) << x << "," << y;
  // One block in two hundred may be off: a caption moved by half its width
  // leaves one in sixty.
  test::CheckReference(test::Shrink(pixels, 640, 480), 160, 120,
                       std::string(RAVX_MENUS_TEST_DIR) + "/golden/ProfileManager.bmp", 24, 0.995);
  menu->Done();
}

// The loading page of a level: the cells drawn straight through the renderer
// land on the menu plane where the page places them (lit ones bright, the rest
// dim), and the frame round the level's description shows. Steps closer together
// than the page's frame interval light their cells without drawing; the next
// frame drawn shows them, and the wait for the start key is drawn at once.
TEST_F(GameMenuGl, TheLoadingPageShowsItsProgressCellsAndFrame) {
  platform::UseManualClock(1000);
  struct sSystemClockAfter {
    ~sSystemClockAfter() { platform::UseSystemClock(); }
  } systemClockAfter;
  // The cell texture: the upper half the empty cell, the lower half the filled one.
  std::vector<uint32_t> cells(32 * 64, 0xFF303848u);
  std::fill(cells.begin() + 32 * 32, cells.end(), 0xFFE0F0FFu);
  const auto tga = platform::image::Tga32(32, 64, cells);
  test::WriteFile("Graphics/MenuTextures/ProgressCells.tga", std::string(tga.begin(), tga.end()));
  auto menu = StartShippedMenu();
  menu->OnLevelChange();
  menu->PrepareSceneLoading(nullptr);
  std::vector<uint32_t> pixels(640 * 480);
  // 480 / 21.7 pixels a unit: the bar's top left corner at (-8.64, -8.2), cells
  // 0.72 units square.
  const float unit = 480.0f / 21.71f;
  const auto cell = [&](int i) {
    return At(pixels, int(320 + (-8.64f + 0.72f * (float(i) + 0.5f)) * unit), int(240 + (8.2f + 0.36f) * unit));
  };
  const auto bright = [](uint32_t c) { return (c & 0xFF) > 0xC0 && (c >> 8 & 0xFF) > 0xC0; };
  for (int step = 0; step < 5; ++step) menu->ShowLoadingText("%s", "step");
  ASSERT_TRUE(render->GetBackBuffer(pixels.data(), false));
  EXPECT_TRUE(bright(cell(0))) << "the first step is drawn at once";
  EXPECT_FALSE(bright(cell(3))) << "steps within the interval are not drawn: " << std::hex << cell(3);
  platform::AdvanceManualClock(cGameMenu::LOADING_PAGE_FRAME_MS);
  menu->ShowLoadingText("%s", "step");
  ASSERT_TRUE(render->GetBackBuffer(pixels.data(), false));
  if (const char *keep = std::getenv("RAVX_KEEP_PICTURES"))
    test::WritePpm(std::string(keep) + "/Loading.ppm", pixels, 640, 480);
  for (int i : {0, 3, 5}) EXPECT_TRUE(bright(cell(i))) << "lit cell " << i << ": " << std::hex << cell(i);
  for (int i : {7, 12, 23}) {
    EXPECT_NE(cell(i), 0u) << "dim cell " << i;
    EXPECT_FALSE(bright(cell(i))) << "dim cell " << i << ": " << std::hex << cell(i);
  }
  EXPECT_EQ(At(pixels, int(320 + 9.5f * unit), int(240 + 8.56f * unit)), 0u) << "right of the bar";
  // The frame's lower edge, a line of about one pixel 55 pixels of 800 x 600
  // below its centre (-6).
  const int edge = int(240 + (6 + 55 * 21.71f / 600) * unit);
  bool frame = false;
  for (int y = edge - 3; y <= edge + 3; ++y) frame = frame || At(pixels, int(320 + 5 * unit), y) != 0;
  EXPECT_TRUE(frame) << "the frame's lower edge near row " << edge;

  menu->ShowLoadingText("%s", "step");
  menu->WaitForStartKey();
  ASSERT_TRUE(render->GetBackBuffer(pixels.data(), false));
  for (int i : {7, 23}) EXPECT_TRUE(bright(cell(i))) << "the start key's wait lights every cell: " << std::hex << cell(i);
  menu->Done();
}


// Options from the equipment screen: the level's loading let go of the pages' textures, and the options page opened
// over the game takes them back, so it draws its panel, its entries and the Resume and Disconnect row (not a flat
// colour); Back from it hands the screen back to the game.
TEST_F(GameMenuGl, TheOptionsPageOpensOverTheGameAndGoesBack) {
  auto menu = StartShippedMenu();
  menu->OnLevelChange();
  menu->PrepareSceneLoading(nullptr);
  menu->CloseLoadingScreen();
  ASSERT_EQ(MenuActive, 0);
  // What the equipment screen's Options asks for, as the frame takes it.
  MenuPageRequest = SLOT_OPTIONS_MAIN;
  MenuActive = 1;
  menu->OpenPage(MenuPageRequest);
  EXPECT_EQ(MenuPageRequest, -1);
  const auto pixels = Draw(*menu, 640, 480);
  if (const char *keep = std::getenv("RAVX_KEEP_PICTURES"))
    test::WritePpm(std::string(keep) + "/OptionsInGame.ppm", pixels, 640, 480);
  std::set<uint32_t> colours(pixels.begin(), pixels.end());
  EXPECT_GT(colours.size(), 50u) << "a page drawn without its textures is one or two flat colours";
  // The entries' column, and the in-game row below it.
  int entries = 0, row = 0;
  for (int y = 120; y < 300; ++y)
    for (int x = 200; x < 440; ++x) entries += At(pixels, x, y) != 0;
  for (int y = 380; y < 420; ++y)
    for (int x = 220; x < 420; ++x) row += At(pixels, x, y) != 0;
  EXPECT_GT(entries, 4000);
  EXPECT_GT(row, 2000) << "Resume and Disconnect";
  test::CheckReference(test::Shrink(pixels, 640, 480), 160, 120,
                       std::string(RAVX_MENUS_TEST_DIR) + "/golden/OptionsInGame.bmp", 24, 0.99);

  sMenuNode *back = menu->Pages[SLOT_OPTIONS_MAIN]->FindByName("txtOptionsMainBack");
  ASSERT_NE(back, nullptr);
  menu->OnControlEvent("txtOptionsMainBack", MENU_EVENT_CLICK, back->element);
  EXPECT_EQ(MenuActive, 0) << "back to the equipment screen";
  EXPECT_FALSE(menu->Pages[SLOT_OPTIONS_MAIN]->IsVisible());
  menu->Done();
}

}  // namespace

// The Controls page shows each group of bindings under its tab: each tab's picture matches its reference, and the
// rows of no two tabs look alike (a group left hidden leaves its tab's rows as another's or empty).
TEST_F(GameMenuGl, TheControlsPageShowsEachGroupUnderItsTab) {
  auto menu = StartShippedMenu();
  menu->SwitchPage(nullptr, SLOT_CONTROLLS);
  std::vector<std::vector<uint32_t>> shown;
  for (const char *tab : {"tabMovement", "tabFK", "tabVehicles", "tabAction", "tabOther"}) {
    SCOPED_TRACE(tab);
    sMenuNode *node = menu->Pages[SLOT_CONTROLLS]->FindByName(tab);
    ASSERT_NE(node, nullptr);
    menu->OnControlEvent(tab, MENU_EVENT_CLICK, node->element);
    const auto pixels = Draw(*menu, 640, 480);
    if (const char *keep = std::getenv("RAVX_KEEP_PICTURES"))
      test::WritePpm(std::string(keep) + "/Controls-" + tab + ".ppm", pixels, 640, 480);
    const auto blocks = test::Shrink(pixels, 640, 480);
    // The names and keys under the tabs, small and dim: counted by pixel.
    for (const auto &other : shown) {
      int differ = 0;
      for (int y = 70; y < 280; ++y)
        for (int x = 100; x < 560; ++x) differ += pixels[size_t(y) * 640 + x] != other[size_t(y) * 640 + x];
      EXPECT_GT(differ, 500);
    }
    test::CheckReference(blocks, 160, 120, std::string(RAVX_MENUS_TEST_DIR) + "/golden/Controls-" + tab + ".bmp", 24,
                         0.99);
    shown.push_back(pixels);
  }
  menu->Done();
}

// The front end on pictures of other shapes. The 4:3 layout is drawn centred with its shape kept (circles stay round,
// letters keep their width) and the rest of a wider or taller picture stays clear: the centred 4:3 area of every
// size matches the page's one reference in 160 x 120 block averages. A layout stretched to the picture's shape
// matches on 4:3 alone.
class GameMenuGlShape : public GameMenuGl, public testing::WithParamInterface<std::pair<int, int>> {
 protected:
  void SetUp() override {
    const auto [width, height] = GetParam();
    if (width > 1024 || height > 768) {
      video = std::make_unique<test::cXvfbVideo>(width, height);
      ASSERT_TRUE(video->Started()) << "Xvfb did not start";
    }
    GameMenuGl::SetUp();
  }
  void TearDown() override {
    GameMenuGl::TearDown();
    video.reset();
  }
  std::unique_ptr<test::cXvfbVideo> video;
};

TEST_P(GameMenuGlShape, ThePagesKeepTheirShapeOnPicturesOfEveryShape) {
  const auto [width, height] = GetParam();
  auto menu = StartShippedMenu(width, height);
  const int cw = std::min(width, height * 4 / 3), ch = cw * 3 / 4;
  const int left = (width - cw) / 2, top = (height - ch) / 2;
  for (const auto &[slot, name] : {std::pair{-1, "ProfileManager"}, {int(SLOT_MENU), "MainMenu"}}) {
    SCOPED_TRACE(name);
    if (slot >= 0) menu->SwitchPage(nullptr, slot);
    const auto pixels = Draw(*menu, width, height);
    if (const char *keep = std::getenv("RAVX_KEEP_PICTURES"))
      test::WritePpm(std::string(keep) + "/" + name + std::to_string(width) + "x" + std::to_string(height) + ".ppm",
                     pixels, width, height);
    int outside = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        outside += (x < left || x >= left + cw || y < top || y >= top + ch) && pixels[size_t(y) * width + x] != 0;
    EXPECT_EQ(outside, 0) << "lit pixels beside the layout";
    test::CheckReference(test::CentreBlocks(pixels, width, height), 160, 120,
                         std::string(RAVX_MENUS_TEST_DIR) + "/golden/" + name + ".bmp", 24, 0.99);
  }
  menu->Done();
}

// The loading page's picture covers the whole screen on every shape, its sides included: nothing of what was drawn
// before (the world's sky colour) shows beside the 4:3 layout.
TEST_P(GameMenuGlShape, TheLoadingPictureCoversTheWholePicture) {
  const auto [width, height] = GetParam();
  const auto tga = platform::image::Tga32(16, 16, std::vector<uint32_t>(16 * 16, 0xFF8090A0u));
  test::WriteFile("Graphics/MenuTextures/LoadingTest.tga", std::string(tga.begin(), tga.end()));
  auto menu = StartShippedMenu(width, height);
  cMenuObject *picture = menu->Find(SLOT_LOADING, "bck");
  ASSERT_NE(picture, nullptr);
  auto *layer = dynamic_cast<cLayer *>(picture->GetLayer());
  ASSERT_NE(layer, nullptr);
  layer->SetTexture("Graphics\\MenuTextures\\LoadingTest.tga");
  menu->SwitchPage(nullptr, SLOT_LOADING);
  const auto pixels = Draw(*menu, width, height);
  if (const char *keep = std::getenv("RAVX_KEEP_PICTURES"))
    test::WritePpm(std::string(keep) + "/Loading" + std::to_string(width) + "x" + std::to_string(height) + ".ppm",
                   pixels, width, height);
  const auto covered = [&](int x, int y) {
    const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
    return (p >> 16 & 0xFF) > 0x60 && (p & 0xFF) > 0x80;
  };
  int bare = 0;
  for (int y : {0, height / 4, height / 2, height - 1})
    for (int x : {0, 1, width / 16, width - width / 16, width - 2, width - 1}) bare += !covered(x, y);
  for (int x : {0, width / 2, width - 1}) bare += !covered(x, 0) + !covered(x, height - 1);
  EXPECT_EQ(bare, 0) << "screen edges the loading picture leaves bare";
  menu->Done();
}

INSTANTIATE_TEST_SUITE_P(Sizes, GameMenuGlShape,
                         testing::Values(std::pair{640, 480}, std::pair{1280, 720}, std::pair{1280, 1024}),
                         [](const auto &info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });
