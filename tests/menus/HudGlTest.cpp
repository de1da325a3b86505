// The HUD's pages drawn on the OpenGL device over the shipped description, weapons table and language file, with
// the generated menu atlas and glyph fonts: the play HUD, the team and equipment screen and the game's end. With
// RAVX_KEEP_PICTURES set to a folder the frames are kept there to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Graphics_Engine/ObjectFactory.h"
#include "game/Base.h"
#include "game/GameGlobals.h"
#include "game/GameRecords.h"
#include "gui/3DObject.h"
#include "gui/Layer.h"
#include "gui/LayerManager.h"
#include "gui/MenuPage.h"
#include "gui/MenuUtils.h"
#include "gui/PopUpMenu.h"
#include "kernel/GameEngine.h"
#include "kernel/Variables.h"
#include "menus/FrontEndGlobals.h"
#include "menus/Hud.h"
#include "menus/HudGlobals.h"
#include "physics/ObjectControl.h"
#include "physics/PhObject.h"
#include "platform/win/Clock.h"
#include "platform/input/DirectInput.h"
#include "platform/d3d8/ImageWriter.h"
#include "platform/d3d8/ShaderAssembler.h"
#include "tests/gui/LayerFixture.h"
#include "tests/Graphics_Engine/FrameImages.h"
#include "tests/Graphics_Engine/LookAt.h"
#include "tests/Graphics_Engine/SkinModelText.h"
#include "tests/Graphics_Engine/SkinShaders.h"
#include "tests/common/X11Display.h"
#include "tests/menus/MenuAssets.h"
#include "tests/platform/d3d8/GlTestWindow.h"
#include "world/HudFrameData.h"

namespace {


constexpr int W = 800, H = 600;

// A true-colour TGA of size x size texels, its first row at the top as the level tool writes the minimap picture;
// `texel(col, row)` gives 0xRRGGBB.
template <class F>
void WritePicture(const std::string& path, int size, F texel) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, (unsigned char)size, (unsigned char)(size >> 8),
                                    (unsigned char)size, (unsigned char)(size >> 8), 24, 0x20};
  out.write(reinterpret_cast<const char*>(header), sizeof header);
  for (int row = 0; row < size; ++row)
    for (int col = 0; col < size; ++col) {
      const uint32_t c = texel(col, row);
      const char bgr[3] = {char(c & 0xFF), char(c >> 8 & 0xFF), char(c >> 16 & 0xFF)};
      out.write(bgr, 3);
    }
}

// Makes `picture` the scene's minimap picture and lets the HUD take it, as the scene's loading does.
void UseMinimapPicture(cHud& hud, const char* picture) {
  std::strcpy(SceneTable[0].displayName, "Demo");
  std::strcpy(SceneTable[0].minimapPicture, picture);
  std::strcpy(CurrentSceneName, "Demo");
  hud.PrepareEquipmentScreen();
}

class HudGl : public test::tLayerTest<GlRender> {
 protected:
  void SetUp() override {
    // The view's frame data that the pictures depend on starts as a game starts it, whatever ran before.
    kept = sFrameData{MinimapPlayerU, MinimapPlayerV, MinimapHeading, ChosenTeam};
    MinimapPlayerU = MinimapPlayerV = 0;
    MinimapHeading.Set(0, 0, 0);
    ChosenTeam = 1;
    // Pictures larger than the offscreen driver's screen are drawn on an X display of their size.
    if (width > 1024 || height > 768) {
      video = std::make_unique<test::cXvfbVideo>(width, height);
      ASSERT_TRUE(video->Started()) << "Xvfb did not start";
    }
    tLayerTest::SetUp();
    WriteDisplayValues({{"D3D_Adapter", 0}, {"D3D_Width", width}, {"D3D_Height", height}, {"D3D_BitDepth", 32},
                        {"D3D_VSync", 0}, {"D3D_Trilinear", 0}});
    render->Init();
    ASSERT_EQ(render->InitDisplay(nullptr, 320, 240, 32, 24, 0, 0, 0, 0, "hud", false), CR_OK);
    test::CopyMenuAssets();
    const std::string data = RAVX_DATA_DIR;
    test::CopyFile(data + "/MenuDatas/hud.dat", "MenuDatas/hud.dat");
    test::CopyFile(data + "/MenuDatas/hud_layers.inc", "MenuDatas/hud_layers.inc");
    test::CopyFile(data + "/Game/MenuDatas/Weapons.dat", "MenuDatas/Weapons.dat");
    for (const char* curve : {"fv/Menu/flash.fv", "fv/menu/slide.fv", "fv/menu/menu_sinus.fv"}) test::WriteCurve(curve);
    // The effect curves fall to 0 at their end, where a spent flash or darkening reads them.
    for (const char* curve : {"fv/HudEffect/Villan.fv", "fv/HudEffect/Hangya.fv", "fv/HudEffect/Sotet.fv"})
      test::WriteCurve(curve, 1, 0);
    cVariables::CreateAVar("Gfx.Width", width);
    cVariables::CreateAVar("Gfx.Height", height);
    cVariables::CreateAVar("GamePlay.GameMode", 0);
    StartLayers();
    cBase::ViewedSoldier = nullptr;
    hud = std::make_unique<cHud>();
    hud->Init("MenuDatas\\hud.dat");
    // A level seen from above: grass with a lighter lattice and a road across it.
    WritePicture("Scene/Demo/minimap.tga", 64, [](int col, int row) -> uint32_t {
      if (std::abs(row - 20 - col * 2 / 5) < 2) return 0x8C8066;
      return col % 8 == 0 || row % 8 == 0 ? 0x3A5C34 : 0x2A4A26;
    });
    UseMinimapPicture(*hud, "Scene\\Demo\\minimap.tga");
  }
  void TearDown() override {
    if (hud) hud->Done();
    hud.reset();
    tLayerTest::TearDown();
    video.reset();
    MinimapPlayerU = kept.playerU;
    MinimapPlayerV = kept.playerV;
    MinimapHeading = kept.heading;
    ChosenTeam = kept.team;
  }
  struct sFrameData {
    float playerU, playerV;
    cVector heading;
    int team;
  } kept{};
  // Two frames (the second shows what the first laid out), kept under the name when asked.
  std::vector<uint32_t> Draw(const char* name) {
    for (int frame = 0; frame < 2; ++frame) {
      cLayerManager::BeginFrame();
      EXPECT_EQ(render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, clear, 1.0f, 0), CR_OK);
      hud->Update();
      render->EndFrame();
      render->ShowFrame();
    }
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    EXPECT_TRUE(render->GetBackBuffer(pixels.data(), false));
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    if (const char* keep = std::getenv("RAVX_KEEP_PICTURES"))
      test::WritePpm(std::string(keep) + "/" + name + ".ppm", pixels, width, height);
    return pixels;
  }
  // The play HUD as in a game: the equipment screen first, then play, with a message and the readouts the view
  // writes.
  void ShowPlayHud() {
    hud->SetMode(1);
    hud->SetMode(0);
    hud->ShowWeaponPanel(1, "Human_Weapons");
    hud->AddTextLine("tl1", "Fk joined the green team");
    for (const auto& [name, text] : {std::pair{"Health_Prcent", "100"}, {"txtAmmoNum", "30"}, {"txtClips", "x 4"},
                                     {"txt2ndWeponNum", "2"}, {"txtScan", "SCAN"}, {"TimeLeft2", "09:45"}})
      hud->SetCaption(name == std::string("TimeLeft2") ? HUD_PAGE_MINIMAP : HUD_PAGE_HUD, name, text);
  }
  // The pixel under a point of the menu plane.
  static uint32_t At(const std::vector<uint32_t>& pixels, float x, float y) {
    float sx = 1, sy = 1;
    GetMenuScreenScale(W, H, &sx, &sy);
    return pixels[size_t(H / 2 - int(y / sy)) * W + size_t(W / 2 + int(x / sx))];
  }
  // The lit pixels of a screen rectangle (pixels, from the top left).
  static int Lit(const std::vector<uint32_t>& pixels, int x0, int y0, int x1, int y1) {
    int lit = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) lit += pixels[size_t(y) * W + size_t(x)] != 0;
    return lit;
  }
  std::unique_ptr<cHud> hud;
  int width = W, height = H;  // the picture's size
  std::unique_ptr<test::cXvfbVideo> video;
  sColor clear{0, 0, 0, 255};  // what the world would show behind the HUD
};

// In play the minimap sits top right, the readouts along the bottom, the messages top left, and the middle of the
// screen stays clear for the world.
TEST_F(HudGl, ThePlayHudFramesTheScreenAndLeavesTheMiddleClear) {
  ShowPlayHud();
  auto pixels = Draw("HudPlay");
  test::CheckReference(test::CentreBlocks(pixels, W, H), 160, 120,
                       std::string(RAVX_MENUS_TEST_DIR) + "/golden/HudPlay.bmp", 24, 0.99);
  EXPECT_GT(Lit(pixels, 600, 0, 800, 200), 4000) << "the minimap";
  EXPECT_GT(Lit(pixels, 0, 540, 800, 600), 2000) << "the readouts";
  EXPECT_GT(Lit(pixels, 0, 0, 300, 60), 50) << "the message line";
  EXPECT_EQ(Lit(pixels, 300, 200, 500, 400) - Lit(pixels, 380, 280, 420, 320), 0) << "the middle";
  EXPECT_GT(Lit(pixels, 380, 280, 420, 320), 20) << "the crosshair";

  // The chat box opens over the play HUD with its prompt.
  const int before = Lit(pixels, 0, 400, 400, 480);
  hud->OpenChatToAll();
  pixels = Draw("HudChat");
  EXPECT_GT(Lit(pixels, 0, 400, 400, 480), before + 50) << "the chat prompt";

  // Choosing a weapon shows the strip of the soldier's weapons over the readouts, the marker under the third.
  sSoldierRecord soldier{};
  sWeaponRecord weapons[3]{};
  const char* names[3] = {"M4", "DESERTEAGLE", "GRENADE"};
  for (sWeaponPair& pair : soldier.weapons) pair = sWeaponPair{-1, nullptr};
  for (int k = 0; k < 3; ++k) {
    weapons[k].name = const_cast<char*>(names[k]);
    soldier.weapons[k] = sWeaponPair{k, &weapons[k]};
  }
  soldier.currentWeapon = 0;
  soldier.secondWeapon = -1;
  soldier.pendingWeapon = 2;
  cBase::ViewedSoldier = &soldier;
  const int beforeStrip = Lit(pixels, 300, 440, 500, 500);
  pixels = Draw("HudWeaponStrip");
  cBase::ViewedSoldier = nullptr;
  EXPECT_GT(Lit(pixels, 300, 440, 500, 500), beforeStrip + 1500) << "the weapon strip";
  // Three pictures 60 pixels apart, centred on the strip's place: the marker frames the third one.
  auto amber = [&](int x0, int x1) {
    int n = 0;
    for (int y = 450; y < 500; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint32_t p = pixels[size_t(y) * W + size_t(x)];
        n += (p >> 16 & 0xFF) > 100 && (p & 0xFF) < 60;
      }
    return n;
  };
  EXPECT_GT(amber(425, 485), 150);
  EXPECT_EQ(amber(305, 365), 0);
}

// The match clock under the minimap stays readable where the world behind it is light (sand, sky): light digits of
// the readouts' large size on a dark backdrop, at both usual picture sizes.
class HudGlClock : public HudGl, public testing::WithParamInterface<std::pair<int, int>> {
 protected:
  void SetUp() override {
    width = GetParam().first;
    height = GetParam().second;
    HudGl::SetUp();
    clear = sColor{200, 185, 150, 255};  // sand
    // A ten-minute match 15 s old: the HUD reads the clock from the match on every update.
    cBase::TimeLimit = 10 * 60 * 1000;
    cBase::MatchStartTime = timeGetTime() - 15000;
  }
  void TearDown() override {
    cBase::TimeLimit = cBase::MatchStartTime = 0;
    HudGl::TearDown();
  }
};

TEST_P(HudGlClock, TheMatchClockStandsOutOnALightWorld) {
  ShowPlayHud();
  const auto pixels = Draw("HudClock");
  const float k = float(width) / 800.0f;
  // The band under the minimap's frame (200 layout pixels high, top right), where the clock and the frags are.
  const int x0 = int(600 * k), x1 = width, y0 = int(201 * k), y1 = int(240 * k);
  const auto rgb = [&](int x, int y, int c) {
    return int(pixels[size_t(y) * size_t(width) + size_t(x)] >> (16 - 8 * c) & 0xFF);
  };
  const auto white = [&](int x, int y) { return std::min({rgb(x, y, 0), rgb(x, y, 1), rgb(x, y, 2)}) > 200; };
  int top = height, bottom = -1, left = width, right = -1;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (white(x, y)) {
        top = std::min(top, y), bottom = std::max(bottom, y);
        left = std::min(left, x), right = std::max(right, x);
      }
  ASSERT_GE(bottom, 0) << "no clock digits";
  EXPECT_GE(bottom - top + 1, int(14 * k)) << "the digits are too small";
  // Around the digits (a few pixels out) the backdrop is dark, whatever the world shows: the middle brightness of
  // what is not a digit (the digits' soft edges lie on either side of it).
  std::vector<int> around;
  for (int y = std::max(y0, top - 3); y <= std::min(y1 - 1, bottom + 3); ++y)
    for (int x = std::max(x0, left - 3); x <= std::min(x1 - 1, right + 3); ++x)
      if (!white(x, y)) around.push_back(rgb(x, y, 0) + rgb(x, y, 1) + rgb(x, y, 2));
  ASSERT_FALSE(around.empty());
  std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
  EXPECT_LT(around[around.size() / 2], 3 * 110) << "the backdrop is as light as the world";
}

INSTANTIATE_TEST_SUITE_P(Sizes, HudGlClock, testing::Values(std::pair{800, 600}, std::pair{1024, 768}),
                         [](const auto& info) { return std::to_string(info.param.first); });

// The HUD's other texts over the world stand on dark panels as the clock does, readable over a light floor: the
// respawn wait's key hint and countdown, team deathmatch's way back to the equipment screen, the team-command menu
// and a machine's target scan.
TEST_F(HudGl, TheTextsOverTheWorldStandOnDarkPanels) {
  clear = sColor{200, 185, 150, 255};  // sand
  test::CopyFile(std::string(RAVX_DATA_DIR) + "/Language/MenuDatas/PopUp_English_green.mnu",
                 "MenuDatas/PopUp_English_green.mnu");
  auto* popUp = dynamic_cast<cPopUpMenu*>(hud->Find(HUD_PAGE_HUD, "popup1"));
  ASSERT_NE(popUp, nullptr);
  popUp->Load("MenuDatas/PopUp_English_green.mnu");
  const auto play = [&](int castType) {
    HudCastType = castType;
    hud->SetMode(1);
    hud->SetMode(0);
  };
  struct sCase {
    const char* name;
    std::function<void()> show;
    float x, y;  // the middle of the text as drawn, on the menu plane
    int halfWidth, halfHeight;
    int brightest;  // the backdrop's highest middle brightness (the sum of the channels)
  } const cases[] = {
      {"wait hint", [&] { hud->SetMode(2); }, 0, -7.6f, 90, 5, 3 * 110},
      {"wait countdown", [&] { hud->SetMode(2), hud->SetTimeToJoin(11); }, 0, -8.45f, 25, 6, 3 * 110},
      {"back to equipment", [&] { hud->SetMode(5); }, 0, -2.05f, 80, 4, 3 * 110},
      // The menu's thin grey capitals need a darker backing than the panels' white and amber texts.
      {"team commands", [&] { play(0), popUp->OnKey(DIK_F1, 1, 0); }, -11.7f, -1.3f, 45, 4, 3 * 60},
      {"target scan", [&] { play(3); }, -10.6f, -7.6f, 45, 7, 3 * 110},
  };
  float sx = 1, sy = 1;
  GetMenuScreenScale(W, H, &sx, &sy);
  for (const sCase& c : cases) {
    c.show();
    const auto pixels = Draw(c.name);
    if (popUp->GetList(0)->open) popUp->OnKey(DIK_F12, 1, 0);
    // The middle brightness of the text's box: the backdrop, whatever the glyphs add.
    const int cx = W / 2 + int(c.x / sx), cy = H / 2 - int(c.y / sy);
    std::vector<int> box;
    for (int y = cy - c.halfHeight; y <= cy + c.halfHeight; ++y)
      for (int x = cx - c.halfWidth; x <= cx + c.halfWidth; ++x) {
        const uint32_t p = pixels[size_t(y) * W + size_t(x)];
        box.push_back(int(p >> 16 & 0xFF) + int(p >> 8 & 0xFF) + int(p & 0xFF));
      }
    std::nth_element(box.begin(), box.begin() + box.size() / 2, box.end());
    EXPECT_LT(box[box.size() / 2], c.brightest) << c.name << ": the backdrop is as light as the world";
  }
  HudCastType = 0;
}

// On a 16:9 picture the play HUD reaches the picture's edges: the messages and the health top and bottom left, the
// minimap and the ammunition on the right, each as large as on 4:3 (the minimap's frame square), while the scores
// and the crosshair stay in the middle and the middle stays clear for the world.
class HudGlWide : public HudGl {
 protected:
  void SetUp() override {
    width = 1280;
    height = 720;
    HudGl::SetUp();
  }
  int LitWide(const std::vector<uint32_t>& pixels, int x0, int y0, int x1, int y1) const {
    int lit = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) lit += pixels[size_t(y) * size_t(width) + size_t(x)] != 0;
    return lit;
  }
};

TEST_F(HudGlWide, ThePlayHudReachesTheEdgesOfAWidePicture) {
  ShowPlayHud();
  const auto pixels = Draw("HudPlayWide");
  // The 4:3 layout would leave 160 pixels on either side empty.
  EXPECT_GT(LitWide(pixels, 0, 0, 150, 30), 50) << "the message line";
  EXPECT_GT(LitWide(pixels, 0, 620, 150, 700), 1000) << "the health";
  EXPECT_GT(LitWide(pixels, 1130, 630, 1280, 680), 50) << "the ammunition";
  // The minimap's orange frame: square, its right side at the picture's right edge.
  const auto orange = [&](int x, int y) {
    const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
    return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 120 && (p >> 8 & 0xFF) < 210 && (p & 0xFF) < 90;
  };
  int left = width, right = -1, top = height, bottom = -1;
  for (int x = width / 2; x < width; ++x)
    if (orange(x, 20)) left = std::min(left, x), right = std::max(right, x);
  for (int y = 0; right > 0 && y < height / 2; ++y)
    if (orange(right - 1, y)) top = std::min(top, y), bottom = std::max(bottom, y);
  EXPECT_GT(right, width - 16) << "the minimap at the right edge";
  EXPECT_NEAR(right - left, bottom - top, 3) << "the minimap's frame keeps its shape";
  // The middle: the scores either side of the centre line, the crosshair, and nothing else.
  EXPECT_NEAR(LitWide(pixels, 540, 0, 640, 30), LitWide(pixels, 640, 0, 740, 30), 150) << "the scores";
  EXPECT_EQ(LitWide(pixels, 400, 200, 880, 520) - LitWide(pixels, 610, 330, 670, 390), 0) << "the middle";
  EXPECT_GT(LitWide(pixels, 610, 330, 670, 390), 20) << "the crosshair";
  test::CheckReference(test::Blocks(pixels, width, 0, 0, 8, width / 8, height / 8), width / 8, height / 8,
                       std::string(RAVX_MENUS_TEST_DIR) + "/golden/HudPlayWide.bmp", 24, 0.99);

  // The equipment screen stays one 4:3 layout in the middle: nothing of its panel or map lies beside it.
  hud->SetMode(1);
  const auto screen = Draw("HudEquipmentWide");
  EXPECT_EQ(LitWide(screen, 0, 0, 150, height) + LitWide(screen, 1130, 0, width, height), 0);
  EXPECT_GT(LitWide(screen, 180, 40, 460, 680), 40000) << "the choice panel";
}

// On a 16:9 picture the full-screen effects cover all of it, the hit flash's bands lie along its edges, and a sight
// keeps its 4:3 shape in the middle with black beside it (the world, here grey, shows nowhere around it).
TEST_F(HudGlWide, TheFullScreenEffectsAndSightsCoverAWidePicture) {
  clear = sColor{128, 128, 128, 255};
  const auto pixel = [&](const std::vector<uint32_t>& p, int x, int y) {
    return p[size_t(y) * size_t(width) + size_t(x)];
  };
  const auto channels = [](uint32_t p) {
    return std::array<int, 3>{int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
  };
  const int edgeX[] = {0, width / 2, width - 1}, edgeY[] = {0, height / 2, height - 1};
  hud->SetMode(0);

  // Each cover at its strongest, as the effect that shows it leaves it.
  struct sCover {
    const char* name;
    void (*start)(cHud& hud, bool on);
    bool (*shows)(int r, int g, int b);
  };
  const sCover covers[] = {
      {"Feher", [](cHud& h, bool on) { h.SetOpacity(HUD_PAGE_FOREGROUND, "Feher", on ? 255 : 0); },
       [](int r, int g, int b) { return r > 220 && g > 220 && b > 220; }},
      {"Fekete", [](cHud& h, bool on) { h.SetOpacity(HUD_PAGE_FOREGROUND, "Fekete", on ? 255 : 0); },
       [](int r, int g, int b) { return r + g + b < 30; }},
      {"Noise2", [](cHud& h, bool on) { h.SetNoiseLevel(on ? 1 : 0, on); },
       [](int r, int g, int b) { return b > r + 40; }},
      {"Sotetites", [](cHud& h, bool on) { h.Darkening = on ? 1 : 0; },
       [](int r, int g, int b) { return r + g + b < 3 * 100; }},
  };
  for (const sCover& c : covers) {
    c.start(*hud, true);
    const auto pixels = Draw(c.name);
    for (int x : edgeX)
      for (int y : edgeY) {
        if (x == width / 2 && y == height / 2) continue;  // the crosshair
        const auto [r, g, b] = channels(pixel(pixels, x, y));
        EXPECT_TRUE(c.shows(r, g, b)) << c.name << " at " << x << "," << y << ": " << r << " " << g << " " << b;
      }
    c.start(*hud, false);
  }

  // The scanning bar, made plain and moved to the middle, runs from edge to edge.
  cMenuObject* bar = hud->Find(HUD_PAGE_FOREGROUND, "Bar");
  ASSERT_NE(bar, nullptr);
  bar->SetOpacity(255);
  bar->SetPosition(0, 0, bar->GetPosition().z);
  auto pixels = Draw("Bar");
  const auto blue = [&](int x, int y) {
    const auto [r, g, b] = channels(pixel(pixels, x, y));
    return b > r + 40;
  };
  int row = 0;
  while (row < height - 1 && !blue(width / 4, row)) ++row;
  EXPECT_TRUE(blue(0, row) && blue(width - 1, row)) << "the bar ends short of the edges in row " << row;
  bar->SetOpacity(0);

  // The hit flash: red along each edge of the picture, none in the middle.
  hud->StartRedFlash(1);
  hud->UpdateScreenEffects();
  pixels = Draw("HitFlashWide");
  const auto red = [&](int x, int y) {
    const auto [r, g, b] = channels(pixel(pixels, x, y));
    return r > g + 40 && r > b + 40;
  };
  for (const auto& [x, y] :
       {std::pair{2, height / 2}, {width - 3, height / 2}, {width / 2, 2}, {width / 2, height - 3}})
    EXPECT_TRUE(red(x, y)) << "no flash at " << x << "," << y;
  EXPECT_FALSE(red(width / 2 + 60, height / 2 + 60)) << "the middle stays clear";
  hud->StartRedFlash(0);
  hud->UpdateScreenEffects();

  // The sight: its window as wide against its height as on 4:3, centred, black beyond the 4:3 picture on either
  // side (the minimap stays over it, as on 4:3).
  ZoomMode = 1;
  pixels = Draw("ScopeWide");
  ZoomMode = 0;
  const auto grey = [&](int x, int y) {
    const auto [r, g, b] = channels(pixel(pixels, x, y));
    return r > 100 && g > 100 && b > 100;
  };
  int left = width, right = -1, top = height, bottom = -1;
  for (int x = 0; x < width; ++x)
    if (grey(x, height / 2 - 40)) left = std::min(left, x), right = std::max(right, x);
  for (int y = 0; y < height; ++y)
    if (grey(width / 2 - 40, y)) top = std::min(top, y), bottom = std::max(bottom, y);
  ASSERT_GT(right, left);
  EXPECT_NEAR(left + right, width, 4) << "centred";
  EXPECT_NEAR(double(right - left) / double(bottom - top), 4.0 / 3.0, 0.05) << "the 4:3 shape";
  const int side = (width - height * 4 / 3) / 2;
  int world = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < side; ++x) world += grey(x, y) + (y > 280 && grey(width - 1 - x, y));  // the minimap over it
  EXPECT_EQ(world, 0) << "the world shows beside the sight";
  // The picture left of the minimap, whose map picture is not what this test is about.
  test::CheckReference(test::Blocks(pixels, width, 0, 0, 8, (width - 320) / 8, height / 8), (width - 320) / 8,
                       height / 8, std::string(RAVX_MENUS_TEST_DIR) + "/golden/HudScopeWide.bmp", 24, 0.99);
}

// Counts the pixels of a rectangle whose colour passes a test.
template <class Test>
int Count(const std::vector<uint32_t>& pixels, int x0, int y0, int x1, int y1, Test test) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint32_t p = pixels[size_t(y) * W + size_t(x)];
      n += test(int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF));
    }
  return n;
}

// A machine cast in play: the lock frame and its tunnel around the nearest target with the distance and the health
// bar, the corner marks; a red name over an enemy and a green one over a friend.
TEST_F(HudGl, TheMachineCastLocksOnAndNamesThePlayers) {
  hud->SetMode(1);
  hud->SetMode(0);
  HudCastType = 1;
  hud->UpdateCrosshair(1);
  HudTargetCount = 2;
  HudTargets[0].screen.Set(0.3f, 0.2f, 0.5f);  // 120 pixels right of the middle and 60 up
  HudTargets[0].distance = 10;
  HudTargets[0].health = 0.6f;
  HudTargets[1].screen.Set(-0.5f, -0.5f, 0.5f);
  HudTargets[1].distance = 60;
  sNameLabel& enemy = HudNameTags[0];
  std::strcpy(enemy.text, "[Fk]");
  enemy.screen.Set(-0.6f, 0.5f, 2);
  enemy.distance = 8;
  enemy.state = 1;
  enemy.team = 0;
  sNameLabel& friendly = HudNameTags[1];
  std::strcpy(friendly.text, "[Ann]");
  friendly.screen.Set(-0.6f, -0.3f, 2);
  friendly.distance = 8;
  friendly.state = 1;
  friendly.team = 1;
  auto pixels = Draw("HudLock");
  // The lock frame is 100 x 75 around (520, 240); the tunnel's frames are larger and the screen's middle lies
  // inside them, the far target gets no frame.
  auto red = [](int r, int g, int b) { return r > 150 && g < 120 && b < 100; };
  auto green = [](int r, int g, int b) { return g > 150 && r < 100 && b < 100; };
  EXPECT_GT(Count(pixels, 465, 195, 575, 285, red), 150) << "the lock frame";
  EXPECT_EQ(Count(pixels, 495, 220, 545, 260, red), 0) << "inside the frame";
  EXPECT_GT(Count(pixels, 440, 200, 470, 280, green), 20) << "the health bar left of the frame";
  EXPECT_GT(Count(pixels, 160, 130, 320, 170, red), 20) << "the enemy's name";
  EXPECT_GT(Count(pixels, 160, 370, 320, 410, green), 20) << "the friend's name";
  EXPECT_EQ(Count(pixels, 160, 420, 360, 500, red), 0) << "no frame on the far target";
  test::CheckReference(test::Shrink(pixels, W, H), W / 4, H / 4,
                       std::string(RAVX_MENUS_TEST_DIR) + "/golden/HudLock.bmp", 24, 0.995);
  HudTargetCount = 0;
  ResetHudNameTags();
}

// The mission information over play: the objectives with their numbered headings, the done one green and the open
// one red, on a frame that holds them.
TEST_F(HudGl, TheMissionInformationListsTheObjectives) {
  hud->SetMode(1);
  hud->SetMode(0);
  cBase::MissionTitleCount = 2;
  cBase::MissionTitles[0] = sMissionTitle{3, "Take the bridge before the machines close the valley road", 1, nullptr};
  cBase::MissionTitles[1] = sMissionTitle{4, "Hold the radar station", 0, nullptr};
  hud->ShowMissionInfo(1);
  auto pixels = Draw("HudMissionInfo");
  auto red = [](int r, int g, int b) { return r > 150 && g < 100 && b < 100; };
  auto green = [](int r, int g, int b) { return g > 150 && r < 100 && b < 100; };
  EXPECT_GT(Count(pixels, 150, 150, 650, 450, green), 30) << "the done objective";
  EXPECT_GT(Count(pixels, 150, 150, 650, 450, red), 30) << "the open objective";
  EXPECT_GT(Lit(pixels, 150, 200, 650, 400), 60000) << "the frame";
  test::CheckReference(test::Shrink(pixels, W, H), W / 4, H / 4,
                       std::string(RAVX_MENUS_TEST_DIR) + "/golden/HudMissionInfo.bmp", 24, 0.995);
  cBase::MissionTitleCount = 0;
}

// The team and equipment screen: the panel on the left, the whole map on the right, the cursor in the middle.
TEST_F(HudGl, TheEquipmentScreenShowsItsPanelAndTheWholeMap) {
  hud->SetMode(1);
  auto pixels = Draw("HudEquipment");
  EXPECT_GT(Lit(pixels, 20, 40, 300, 560), 40000) << "the choice panel";
  EXPECT_GT(Lit(pixels, 360, 60, 760, 520), 60000) << "the whole map";
  EXPECT_NE(At(pixels, 0, 0), 0u) << "the cursor";
}

// The equipment screen's cast and weapon previews are skinned models drawn at rest, with processor skinning and with
// the skinning vertex shaders alike. The previews are made as the HUD starts, before any game model sets up its
// skinning.
class HudGlPreviews : public HudGl {
 protected:
  void SetUp() override {
    test::WriteSkinningShaders(RAVX_SHADER_SOURCES);
    // A white three-bone strip, one unit wide and two high, for the models the first cast's screen shows.
    const auto white = platform::image::Tga32(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFFu));
    test::WriteFile("white.tga", std::string(white.begin(), white.end()));
    const std::string strip = test::Strip(3, 2, "Shader { Type DIFFUSE BaseTexture white.tga }");
    for (const char* folder : MODEL_FOLDERS) {
      std::filesystem::create_directories(folder);
      test::WriteFile(std::string(folder) + "/model.sca", strip);
    }
    HudGl::SetUp();
  }
  void TearDown() override {
    HudGl::TearDown();
    cObjectFactory::ClearCache();
    cVariables::UnregisterAVar("Graphics.UseVSSkinning");
  }
  // A HUD made anew over the models as they are now, showing the equipment screen and its previews.
  void RestartOnEquipmentScreen() {
    hud->Done();
    cObjectFactory::ClearCache();
    hud = std::make_unique<cHud>();
    hud->Init("MenuDatas\\hud.dat");
    hud->SetMode(1);
    hud->ShowEquipmentPreviews();
  }
  static constexpr const char* MODEL_FOLDERS[] = {"Weapons/M4", "Weapons/DESERTEAGLE", "CA/Casts/Brannoc/Tps"};
};

TEST_F(HudGlPreviews, TheEquipmentPreviewsDrawWithEitherSkinning) {
  // The previews turn with the time: half a turn shows the strip's front to the menu camera.
  const u32 time = cGameEngine::SimulatedTime;
  cGameEngine::SimulatedTime = 900;
  int covered[2] = {};
  for (int vs : {0, 1}) {
    cVariables::CreateAVar("Graphics.UseVSSkinning", vs);
    RestartOnEquipmentScreen();
    const auto shown = Draw(vs ? "HudPreviewsVs" : "HudPreviews");
    for (const char* element : {"3D_Class", "3D_Primary", "3D_Secondary"})
      if (auto* object = dynamic_cast<c3DObject*>(hud->Find(HUD_PAGE_MINIMAP, element))) {
        ASSERT_NE(object->GetObject(), nullptr) << element;
        object->SetObject(nullptr);
      }
    const auto bare = Draw("HudPreviewsBare");
    for (size_t i = 0; i < shown.size(); ++i) covered[vs] += shown[i] != bare[i];
  }
  cGameEngine::SimulatedTime = time;
  EXPECT_GT(covered[0], 2000) << "processor skinning";
  EXPECT_GT(covered[1], covered[0] * 8 / 10) << "vertex-shader skinning";
  EXPECT_LT(covered[1], covered[0] * 12 / 10) << "vertex-shader skinning";
}

// The previews are drawn over the world's frame, after its soldiers and wrecks set the lights for their own places:
// they show the same lit models whether the last of those stood in a dark corner, under a red light or unlit.
TEST_F(HudGlPreviews, ThePreviewsKeepTheirLightWhateverTheWorldLeft) {
  const u32 time = cGameEngine::SimulatedTime;
  cGameEngine::SimulatedTime = 900;
  const auto worldLights = [&](float r, float g, float b) {
    render->LightOff();
    for (int i = 0; i < 6; ++i) render->SetDiffuseLight(i, cVector(0, -1, 0), r, g, b);
  };
  for (int vs : {0, 1}) {
    cVariables::CreateAVar("Graphics.UseVSSkinning", vs);
    RestartOnEquipmentScreen();
    std::vector<cObject*> models;
    for (const char* element : {"3D_Class", "3D_Primary", "3D_Secondary"})
      if (auto* object = dynamic_cast<c3DObject*>(hud->Find(HUD_PAGE_MINIMAP, element))) {
        models.push_back(object->GetObject());
        object->SetObject(nullptr);
      }
    ASSERT_EQ(models.size(), 3u);
    const auto bare = Draw("HudPreviewsUnlitBare");
    int i = 0;
    for (const char* element : {"3D_Class", "3D_Primary", "3D_Secondary"})
      dynamic_cast<c3DObject*>(hud->Find(HUD_PAGE_MINIMAP, element))->SetObject(models[size_t(i++)]);
    std::vector<uint32_t> first;
    for (const auto& [name, r, g, b] : {std::tuple{"dark", 0.0f, 0.0f, 0.0f}, {"red", 65025.0f, 0.0f, 0.0f},
                                         {"bright", 65025.0f, 65025.0f, 65025.0f}}) {
      worldLights(r, g, b);
      const auto shown = Draw("HudPreviewsLit");
      int lit = 0;
      for (size_t p = 0; p < shown.size(); ++p) {
        const uint32_t c = shown[p];
        const int lowest = std::min({int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)});
        lit += c != bare[p] && lowest > 0x60;
      }
      EXPECT_GT(lit, 1500) << name << " vs " << vs;
      if (first.empty()) first = shown;
      else EXPECT_EQ(shown, first) << name << " vs " << vs;
    }
  }
  cGameEngine::SimulatedTime = time;
}

// In play a hand weapon's model is drawn with its x axis mirrored (its +x lies at the soldier's left), a cast's
// model as it is. The previews show them so: at rest they are seen from behind, as the first-person view sees the
// gun, and a quad on the model's +x side lies left of the preview's place for the weapons, right of it for the cast.
TEST_F(HudGlPreviews, HeldWeaponPreviewsShowTheWeaponAsInPlay) {
  // A white quad one unit wide on the +x side and two high, seen from both faces.
  const std::string quad =
      "cPrimitive { Name quad MeshNumber 1 cMesh { Name m SubMeshNumber 1 cSubMesh { Name s "
      "Shader { Type DIFFUSE BaseTexture white.tga } Type TriangleList VertexNumber 4 "
      "Coordinates { 0 0 0 1 0 0 0 2 0 1 2 0 } Normals { 0 0 1 0 0 1 0 0 1 0 0 1 } Textcoord0 { 0 0 0 0 0 0 0 0 } "
      "IndexNumber 12 Indices { 0 1 2 1 3 2 0 2 1 1 2 3 } } } }\n";
  for (const char* folder : MODEL_FOLDERS)
    test::WriteFile(std::string(folder) + "/model.sca", quad);
  RestartOnEquipmentScreen();
  const u32 time = cGameEngine::SimulatedTime;
  cGameEngine::SimulatedTime = 0;
  Draw("HudPreviewsHeld");
  std::vector<c3DObject*> previews;
  for (const char* element : {"3D_Class", "3D_Primary", "3D_Secondary"}) {
    auto* object = dynamic_cast<c3DObject*>(hud->Find(HUD_PAGE_MINIMAP, element));
    ASSERT_NE(object, nullptr) << element;
    ASSERT_NE(object->GetObject(), nullptr) << element;
    previews.push_back(object);
  }
  // Each preview alone over the bare screen: the columns it covers, against the column of its place.
  std::vector<cObject*> models;
  for (c3DObject* p : previews) models.push_back(p->GetObject());
  for (c3DObject* p : previews) p->SetObject(nullptr);
  const auto bare = Draw("HudPreviewsHeldBare");
  float sx = 1, sy = 1;
  GetMenuScreenScale(W, H, &sx, &sy);
  struct sCase {
    const char* element;
    bool leftOfPlace;
  } const cases[] = {{"3D_Class", false}, {"3D_Primary", true}, {"3D_Secondary", true}};
  for (size_t i = 0; i < previews.size(); ++i) {
    previews[i]->SetObject(models[i]);
    const auto alone = Draw("HudPreviewsHeldAlone");
    previews[i]->SetObject(nullptr);
    const int place = W / 2 + int(previews[i]->GetPosition().x / sx);
    int left = 0, right = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (alone[size_t(y) * W + size_t(x)] != bare[size_t(y) * W + size_t(x)]) (x < place ? left : right)++;
    EXPECT_GT(left + right, 50) << cases[i].element;
    EXPECT_LT(cases[i].leftOfPlace ? right : left, (left + right) / 10) << cases[i].element;
  }
  for (size_t i = 0; i < previews.size(); ++i) previews[i]->SetObject(models[i]);
  cGameEngine::SimulatedTime = time;
}

// The game's end: the scoreboard with the winner's line over a dark screen.
TEST_F(HudGl, TheScoreBoardShowsTheWinner) {
  struct sPlayer {
    const char* name;
    int team, score, deaths;
  };
  const sPlayer players[] = {{"Ann", 1, 12, 3}, {"Bob", 1, 4, 4}, {"Fk", 0, 9, 2}, {"Hunter", 0, 2, 6}};
  for (int i = 0; i < 4; ++i) {
    sPlayerSlot& slot = cBase::PlayerSlots[i];
    std::strcpy(slot.name, players[i].name);
    slot.team = players[i].team;
    slot.score = players[i].score;
    slot.deaths = players[i].deaths;
    slot.ping = 20;
  }
  hud->ShowWinner(1, 1);
  hud->SetMode(4);
  auto pixels = Draw("HudScoreBoard");
  for (sPlayerSlot& slot : cBase::PlayerSlots) slot = sPlayerSlot{};
  EXPECT_GT(Lit(pixels, 100, 60, 700, 540), 60000) << "the board";
  EXPECT_EQ(Lit(pixels, 0, 0, 40, 40), 0) << "the corner";
  // Each faction's rows in their list, below the column headings: the machine side left, the human side right.
  auto light = [](int r, int g, int b) { return r > 180 && g > 180 && b > 160; };
  EXPECT_GT(Count(pixels, 130, 193, 390, 210, light), 40) << "the machine side's first row";
  EXPECT_GT(Count(pixels, 410, 193, 670, 210, light), 40) << "the human side's first row";
  test::CheckReference(test::Shrink(pixels, W, H), W / 4, H / 4,
                       std::string(RAVX_MENUS_TEST_DIR) + "/golden/HudScoreBoard.bmp", 24, 0.995);
}

// The markers in the world: a pickup's arrow and an objective's bar, upright and facing the camera, over a
// grey ground; the two minimap records draw their icons on the minimap in the same frame's HUD pass.
TEST_F(HudGl, PickupAndObjectiveMarkersStandInTheWorld) {
  // The marker shader as the build assembles it.
  std::ifstream source(std::string(RAVX_DATA_DIR) + "/Game/Shaders/GameImage.vsh");
  const std::string text((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
  std::vector<DWORD> tokens;
  std::string error;
  ASSERT_TRUE(platform::d3d8::AssembleShader(text.data(), text.size(), &tokens, &error)) << error;
  std::filesystem::create_directories("Shaders");
  test::WriteFile("Shaders/GameImage.vso", std::string(reinterpret_cast<const char*>(tokens.data()),
                                                       tokens.size() * sizeof(DWORD)));

  sMinimapObject* pickup = hud->AddMinimapObject(16, false, 2, true, cVector(0, 0, 0));
  sMinimapObject* objective = hud->AddMinimapObject(17, false, 1, true, cVector(0, 0, 0));
  hud->CreatePickupMarker(pickup);
  hud->CreateObjectiveMarker(objective);
  hud->SetPickupMarkerPosition(pickup, cVector(-0.6f, -0.2f, 0));  // drawn 2 higher
  hud->SetObjectiveMarkerPosition(objective, cVector(0.7f, 2.3f, 0));
  hud->SetObjectiveMarkerScale(objective, cVector(1, 2, 1));
  hud->ShowPickupMarker(pickup, true);
  hud->ShowObjectiveMarker(objective, true);

  std::vector<uint32_t> pixels(W * H);
  for (int frame = 0; frame < 2; ++frame) {
    ASSERT_EQ(render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, sColor{60, 60, 60, 255}, 1.0f, 0), CR_OK);
    LookAt(*render, cVector(0, 2, -4), cVector(0, 2, 0), 100, float(W) / float(H), 60, W, H);
    hud->DrawGameImages();
    render->EndFrame();
    render->ShowFrame();
  }
  ASSERT_TRUE(render->GetBackBuffer(pixels.data(), false));
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  if (const char* keep = std::getenv("RAVX_KEEP_PICTURES")) test::WritePpm(std::string(keep) + "/Markers.ppm", pixels, W, H);
  // The arrow left of the middle is amber; the objective bar right of it is whiter than the ground.
  int amber = 0, light = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const uint32_t p = pixels[size_t(y) * W + size_t(x)];
      const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
      amber += x < W / 2 && r > 200 && g > 150 && b < 100;
      light += x > W / 2 && r > 150 && g > 150 && b > 150;
    }
  EXPECT_GT(amber, 100);
  EXPECT_GT(light, 1000);
  test::CheckReference(test::Shrink(pixels, W, H), W / 4, H / 4, std::string(RAVX_MENUS_TEST_DIR) + "/golden/Markers.bmp",
                       24, 0.995);
  hud->RemoveMinimapObject(pickup);
  hud->RemoveMinimapObject(objective);
}

// The minimap in play: the own arrow in the middle, the bases, a friend, a car, a gun base and a pickup around it,
// each in its side's colour, and an enemy soldier left off.
TEST_F(HudGl, TheMinimapShowsItsIcons) {
  hud->SetMode(1);
  hud->SetMode(0);
  MinimapPlayerU = MinimapPlayerV = 0.5f;
  MinimapHeading.Set(1, 0, 0);
  ChosenTeam = 1;
  struct sIcon {
    int kind, team;
    bool own;
    float x, z;
  } icons[] = {{2, 1, true, 256, 256},  {15, 1, false, 240, 272}, {0, 0, false, 274, 240}, {0, 2, false, 270, 270},
               {2, 1, false, 244, 246}, {13, 1, false, 268, 254}, {1, 1, false, 242, 262}, {16, 2, false, 262, 240},
               {2, 0, false, 250, 270}};
  std::vector<sMinimapObject*> records;
  for (const sIcon& i : icons) {
    records.push_back(hud->AddMinimapObject(i.kind, i.own, i.team, true, cVector(i.x, 0, i.z)));
    records.back()->direction.Set(0, 0, 1);
  }
  auto pixels = Draw("MinimapIcons");
  // The enemy base tints the green map red; the neutral ones lighten it grey.
  int red = 0, grey = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 600; x < W; ++x) {
      const uint32_t p = pixels[size_t(y) * W + size_t(x)];
      const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
      red += r > g + 30 && r > b + 30;
      grey += r > 90 && g > 90 && b > 90 && std::abs(r - b) < 30;
    }
  EXPECT_GT(red, 20);
  EXPECT_GT(grey, 20);
  test::CheckReference(test::Shrink(pixels, W, H), W / 4, H / 4,
                       std::string(RAVX_MENUS_TEST_DIR) + "/golden/MinimapIcons.bmp", 24, 0.995);
  for (sMinimapObject* r : records) hud->RemoveMinimapObject(r);
}

// The map picture turns and zooms with its icons: a friend standing on the picture's red mark is drawn on the mark
// in play at every heading and zoom, and on the team screen's whole map.
TEST_F(HudGl, TheMapPictureFollowsTheZoomAndHeadingOfItsIcons) {
  // Black but for a red square whose middle is at u 0.625, v 0.375 (up and right of the middle).
  WritePicture("Scene/Mark/minimap.tga", 64,
               [](int col, int row) -> uint32_t { return col >= 38 && col < 42 && row >= 22 && row < 26 ? 0xFF0000 : 0; });
  UseMinimapPicture(*hud, "Scene\\Mark\\minimap.tga");
  ChosenTeam = 1;
  sMinimapObject* friendly =
      hud->AddMinimapObject(2, false, 1, true, cVector(0.625f * MinimapWorldSizeX, 0, 0.625f * MinimapWorldSizeZ));
  friendly->direction.Set(0, 0, 1);
  // The centres of the mark's red pixels and of the icon's other lit pixels inside a screen rectangle.
  struct sSpot {
    double x = 0, y = 0;
    int n = 0;
  };
  auto spots = [](const std::vector<uint32_t>& pixels, int x0, int y0, int x1, int y1) {
    sSpot mark, icon;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint32_t p = pixels[size_t(y) * W + size_t(x)];
        const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        sSpot* s = r > 80 && g < 40 && b < 40 ? &mark : g > 40 ? &icon : nullptr;
        if (s) s->x += x, s->y += y, ++s->n;
      }
    for (sSpot* s : {&mark, &icon})
      if (s->n) s->x /= s->n, s->y /= s->n;
    return std::make_pair(mark, icon);
  };
  auto expectTogether = [&](const std::vector<uint32_t>& pixels, int x0, int y0, int x1, int y1, const char* what) {
    auto [mark, icon] = spots(pixels, x0, y0, x1, y1);
    EXPECT_GT(mark.n, 4) << what << ": the mark is on the map";
    EXPECT_GT(icon.n, 4) << what << ": the icon is on the map";
    EXPECT_NEAR(mark.x, icon.x, 4) << what;
    EXPECT_NEAR(mark.y, icon.y, 4) << what;
    return mark;
  };

  hud->SetMode(1);
  hud->SetMode(0);
  hud->SetOpacity(HUD_PAGE_MINIMAP, "Grid1", 0);
  MinimapPlayerU = MinimapPlayerV = 0.5f;
  struct sView {
    float zoom, hx, hz;
  } views[] = {{1, 1, 0}, {2, 1, 0}, {2, 0, 1}, {2, -1, 0}, {1.5f, 0.6f, -0.8f}};
  std::pair<double, double> first{}, zoomed{};
  for (const sView& v : views) {
    MinimapZoom = v.zoom;
    MinimapHeading.Set(v.hx, v.hz, 0);
    char what[64];
    std::snprintf(what, sizeof what, "zoom %.1f heading (%.1f, %.1f)", v.zoom, v.hx, v.hz);
    const std::string name = "MinimapTurned" + std::to_string(&v - views);
    const sSpot mark = expectTogether(Draw(name.c_str()), 606, 8, 790, 192, what);
    if (&v == &views[0]) first = {mark.x, mark.y};
    if (&v == &views[1]) zoomed = {mark.x, mark.y};
  }
  // The zoom moves the mark away from the middle of the map (the player's place) by its factor.
  const double cx = 700, cy = 100;
  EXPECT_NEAR(std::hypot(zoomed.first - cx, zoomed.second - cy), 2 * std::hypot(first.first - cx, first.second - cy), 6);

  hud->SetMode(1);
  hud->SetOpacity(HUD_PAGE_MINIMAP, "Grid1", 0);
  hud->Pages[HUD_PAGE_CURSOR]->SetVisible(false);
  expectTogether(Draw("MinimapWhole"), 380, 80, 760, 520, "the whole map");
  hud->RemoveMinimapObject(friendly);
}

// A level without a minimap picture: the map shows its grid and nothing of the icon atlas that is its layer's own
// texture.
TEST_F(HudGl, WithoutAMapPictureTheMinimapShowsItsGrid) {
  UseMinimapPicture(*hud, "");
  hud->SetMode(1);
  hud->SetMode(0);
  const auto grid = Draw("MinimapWithoutPicture");
  hud->SetOpacity(HUD_PAGE_MINIMAP, "Grid1", 0);
  const auto bare = Draw("MinimapWithoutPictureOrGrid");
  // Inside the frame: dark but for the faint scan line that crosses the whole HUD.
  const auto bright = [](int r, int g, int b) { return r > 40 || g > 40 || b > 40; };
  EXPECT_EQ(Count(bare, 606, 12, 790, 188, bright), 0);
  EXPECT_GT(Count(grid, 606, 12, 790, 188, [](int r, int g, int b) { return g > 40 && g > r + 20 && g > b + 20; }),
            1000);
}

// The indicators over the play HUD: a hit from the front right, the two stations, the data upload half done, the
// seat diagram of the car the player drives and the team-command pop-up open on its first menu.
TEST_F(HudGl, TheIndicatorsShowOverThePlayHud) {
  hud->SetMode(1);
  hud->SetMode(0);
  const auto before = Draw("HudNoIndicators");
  hud->ShowHitDirection(45, 1);
  hud->SetInHealthStation(true);
  hud->SetInAmmoStation(true);
  hud->SetDataLoadProgress(0.5f);
  sSoldierRecord soldier{};
  sVehicleRecord car{};
  cPhObject body;
  char carName[] = "Car";
  car.name = carName;
  car.physObject = &body;
  soldier.vehicle = &car;
  soldier.inVehicle = 1;
  soldier.seat = 0;
  cObjectControl control;
  soldier.control = &control;
  for (sWeaponPair& pair : soldier.weapons) pair = sWeaponPair{-1, nullptr};
  soldier.currentWeapon = soldier.secondWeapon = soldier.pendingWeapon = -1;
  cBase::ViewedSoldier = &soldier;
  test::CopyFile(std::string(RAVX_DATA_DIR) + "/Language/MenuDatas/PopUp_English_green.mnu",
                 "MenuDatas/PopUp_English_green.mnu");
  auto* popUp = dynamic_cast<cPopUpMenu*>(hud->Find(HUD_PAGE_HUD, "popup1"));
  ASSERT_NE(popUp, nullptr);
  popUp->Load("MenuDatas/PopUp_English_green.mnu");
  popUp->OnKey(DIK_F1, 1, 0);
  popUp->OnKey(DIK_F1, 1, 0);
  const auto after = Draw("HudIndicators");
  cBase::ViewedSoldier = nullptr;

  float sx = 1, sy = 1;
  GetMenuScreenScale(W, H, &sx, &sy);
  // The lit pixels that the indicators added around a point of the menu plane.
  auto added = [&](float x, float y, int halfWidth, int halfHeight) {
    const int cx = W / 2 + int(x / sx), cy = H / 2 - int(y / sy);
    return Lit(after, cx - halfWidth, cy - halfHeight, cx + halfWidth, cy + halfHeight) -
           Lit(before, cx - halfWidth, cy - halfHeight, cx + halfWidth, cy + halfHeight);
  };
  EXPECT_GT(added(5.5f, 0, 12, 90), 400) << "the hit from the right";
  EXPECT_GT(added(0, 4, 90, 12), 400) << "the hit from the front";
  EXPECT_EQ(added(-5.5f, 0, 12, 90), 0) << "nothing from the left";
  EXPECT_EQ(added(0, -4, 90, 12), 0) << "nothing from behind";
  EXPECT_GT(added(-3.6f, -9.4f, 30, 14), 200) << "the stations";
  EXPECT_GT(added(-12.4f, -5.2f, 31, 31), 1000) << "the seat diagram";
  EXPECT_GT(added(-12.0f, 1, 60, 60), 500) << "the pop-up";
  // The meter keeps its right half: amber there, none on the left.
  auto amber = [&](float x0, float x1) {
    const int y = H / 2 - int(-8.6f / sy);
    return Count(after, W / 2 + int(x0 / sx), y - 2, W / 2 + int(x1 / sx), y + 2,
                 [](int r, int g, int b) { return r > 150 && g > 80 && b < 90; });
  };
  EXPECT_GT(amber(0.3f, 3.3f), 100) << "the upload meter";
  EXPECT_EQ(amber(-3.3f, -0.3f), 0) << "the upload meter's empty half";
}

}  // namespace

namespace {
// The play HUD on pictures of several sizes and shapes: the message lines, however long and many, keep clear of the
// team scores.
class HudGlSizes : public HudGl, public testing::WithParamInterface<std::pair<int, int>> {
 protected:
  void SetUp() override {
    std::tie(width, height) = GetParam();
    HudGl::SetUp();
  }
};

TEST_P(HudGlSizes, TheMessagesKeepClearOfTheScores) {
  clear = sColor{128, 128, 128, 255};  // a bright world, on which the dark panels show
  ShowPlayHud();
  hud->SetGreenTeamValue(9999);
  hud->SetRedTeamValue(9999);
  const std::string name = "HudSizes" + std::to_string(width) + "x" + std::to_string(height);
  // The messages' backing and lines off, then on and full of long lines: what changes is theirs.
  hud->SetVisible(HUD_PAGE_HUD, "MessageAlap", false);
  hud->SetVisible(HUD_PAGE_HUD, "tl1", false);
  const auto quiet = Draw((name + "Quiet").c_str());
  hud->SetVisible(HUD_PAGE_HUD, "MessageAlap", true);
  hud->SetVisible(HUD_PAGE_HUD, "tl1", true);
  for (const char* line : {"Fk joined the green team", "Brannoc_the_long_named_player killed Quickfingers with a grenade",
                           "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "Dara captured the north base",
                           "Quickfingers: everyone to the bridge, the red team is coming over the hill"})
    hud->AddTextLine("tl1", line);
  const auto busy = Draw(name.c_str());
  // The scores' panel: 150 x 26 layout pixels round (0, 10.05) of the plane, which keeps its shape on any picture.
  const float pixelsPerUnit = float(height) / (2 * HUD_PLANE_Y);
  const float layoutPixel = 2 * HUD_PLANE_X / 800;
  const int x0 = int(float(width) / 2 - 75 * layoutPixel * pixelsPerUnit) - 1;
  const int x1 = int(float(width) / 2 + 75 * layoutPixel * pixelsPerUnit) + 1;
  const int y0 = std::max(0, int(float(height) / 2 - (10.05f + 13 * layoutPixel) * pixelsPerUnit) - 1);
  const int y1 = int(float(height) / 2 - (10.05f - 13 * layoutPixel) * pixelsPerUnit) + 1;
  int changed = 0, shown = 0;
  for (int y = 0; y < height / 4; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t i = size_t(y) * size_t(width) + size_t(x);
      if (busy[i] == quiet[i]) continue;
      ++shown;
      changed += x >= x0 && x <= x1 && y >= y0 && y <= y1;
    }
  EXPECT_GT(shown, 2000) << "the messages";
  EXPECT_EQ(changed, 0) << "the messages run into the scores";
}

INSTANTIATE_TEST_SUITE_P(Sizes, HudGlSizes,
                         testing::Values(std::pair{800, 600}, std::pair{1024, 768}, std::pair{1280, 720}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });
}  // namespace
