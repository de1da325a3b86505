// The pipe, the value bar and the menulap drawn on the OpenGL device under the front end's menu camera: each piece
// shows its own texture where the element places it, and the menulap's caption shows on the layer it names.
#include <cmath>
#include <filesystem>
#include <functional>

#include "Graphics_Engine/Viewport.h"
#include "gui/HPipe.h"
#include "gui/MenuControll.h"
#include "gui/MenuDescs.h"
#include "gui/MenuElementFactory.h"
#include "gui/MenuLap.h"
#include "gui/MenuPage.h"
#include "gui/ValueBar.h"
#include "kernel/GameEngine.h"
#include "kernel/Timer.h"
#include "platform/input/DirectInput.h"
#include "tests/gui/LayerFixture.h"
#include "tests/platform/d3d8/GlTestWindow.h"

namespace {

constexpr int W = 800, H = 600;
constexpr uint32_t RED = 0xE02010, GREEN = 0x20C040, BLUE = 0x2040E0, CYAN = 0x20E0E0, YELLOW = 0xF0E020,
                   MAGENTA = 0xE020E0, WHITE = 0xFFFFFF;

class ValueElementsGl : public test::tLayerTest<GlRender> {
 protected:
  void SetUp() override {
    GlRender::SetUp();
    WriteDisplayValues({{"D3D_Adapter", 0}, {"D3D_Width", W}, {"D3D_Height", H}, {"D3D_BitDepth", 32},
                        {"D3D_VSync", 0}, {"D3D_Trilinear", 0}});
    render->Init();
    ASSERT_EQ(render->InitDisplay(nullptr, 320, 240, 32, 24, 0, 0, 0, 0, "value elements", false), CR_OK);
    StartLayers();
    for (const char* curve : {"fv/Menu/flash.fv", "fv/menu/slide.fv", "fv/menu/menu_sinus.fv"}) test::WriteCurve(curve);
    // The front end's camera: the menu plane at z 0, seen from 18.8 units in front.
    viewport.Ident();
    viewport.SetupViewport(0.1f, 100.0f, 1.33f, 60.0f, 0, 0, float(W), float(H));
    viewport.SetPos(cVector(0, 0, -18.8f));
    viewport.SetTarget(cVector(0, 0, 0));
    viewport.SetUpVector(cVector(0, 1, 0));
    render->SetViewport(&viewport, 1.0f, nullptr);
    cGameEngine::SimulatedTime = 1000;
  }
  // A texture of `rows` bands from the top, one colour each.
  static void WriteBands(const std::string& path, UINT w, UINT h, const std::vector<uint32_t>& rows) {
    std::vector<uint32_t> argb(size_t(w) * h);
    for (UINT y = 0; y < h; ++y)
      for (UINT x = 0; x < w; ++x) argb[size_t(y) * w + x] = 0xFF000000u | rows[y * rows.size() / h];
    const auto bytes = platform::image::Tga32(w, h, argb);
    test::WriteFile(path, std::string(bytes.begin(), bytes.end()));
  }
  std::vector<uint32_t> Frame(const std::function<void()>& draw) {
    std::vector<uint32_t> pixels(W * H);
    for (int frame = 0; frame < 2; ++frame) {
      EXPECT_EQ(render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, sColor{0, 0, 0, 255}, 1.0f, 0), CR_OK);
      cLayerManager::BeginFrame();
      draw();
      render->EndFrame();
      render->ShowFrame();
    }
    EXPECT_TRUE(render->GetBackBuffer(pixels.data(), false));
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    return pixels;
  }
  // The pixel at a point of the menu plane.
  static uint32_t At(const std::vector<uint32_t>& pixels, float x, float y) {
    const int col = 400 + int(std::lround(x / test::UnitsX(1))), row = 300 - int(std::lround(y / test::UnitsY(1)));
    if (col < 0 || col >= W || row < 0 || row >= H) return 0xDEAD;
    return pixels[size_t(row) * W + size_t(col)];
  }
  // Channels within a small tolerance: filtering and blending round a little on the device.
  static bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift <= 16; shift += 8)
      if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 6) return false;
    return true;
  }
  cViewport viewport;
};

TEST_F(ValueElementsGl, ThePipeShowsItsKnobAndItsRod) {
  WriteBands("knob.tga", 16, 32, {RED});
  WriteBands("rod.tga", 1024, 8, {GREEN});
  cMenuPage page;
  page.Init();
  sHPipeDesc d{};
  CopyTextField(d.name, "Pipe");
  CopyTextField(d.sliderFile, "knob.tga");
  CopyTextField(d.rodFile, "rod.tga");
  d.position.Set(12, 5, 0);
  d.outPosition.Set(40, 5, 0);
  auto* pipe = dynamic_cast<cHPipe*>(cMenuElementFactory::Default().Create(&page, MENU_TYPE_HPIPE, &d));
  ASSERT_NE(pipe, nullptr);
  const auto pixels = Frame([&] { pipe->Process(); });
  if (const char* keep = std::getenv("RAVX_KEEP_PICTURES")) test::WritePpm(std::string(keep) + "/pipe.ppm", pixels, W, H);
  EXPECT_TRUE(Near(At(pixels, 12, 5), RED)) << std::hex << At(pixels, 12, 5);
  // The rod is 36.6 units long and centred 30 units left of the knob, lowered by half the height difference.
  const float rodY = 5 - (32 - 8) * 0.5f * 0.06f;
  for (float x : {-13.0f, -5.0f, 0.0f}) EXPECT_TRUE(Near(At(pixels, x, rodY), GREEN)) << x;
  EXPECT_EQ(At(pixels, 6, rodY), 0u);  // past the rod's right end
  EXPECT_EQ(At(pixels, 0, 2), 0u);
  page.Done();
}

TEST_F(ValueElementsGl, TheValueBarShowsItsLevelAndItsFocusRow) {
  WriteBands("bar.tga", 64, 48, {BLUE, CYAN, 0x808080});
  WriteBands("barknob.tga", 16, 48, {YELLOW, WHITE, 0x404040});
  cMenuPage page;
  page.Init();
  cValueBar* bar = page.AddValueBar("Level", "bar.tga", "barknob.tga", 0, -3, 0, 10, 1);
  bar->SetFocus(false);
  bar->SetValue(75);
  auto plain = Frame([&] { bar->Process(); });
  if (const char* keep = std::getenv("RAVX_KEEP_PICTURES")) test::WritePpm(std::string(keep) + "/valuebar.ppm", plain, W, H);
  EXPECT_TRUE(Near(At(plain, -3, -3), BLUE)) << std::hex << At(plain, -3, -3);
  EXPECT_TRUE(Near(At(plain, 2.5f, -3), YELLOW)) << std::hex << At(plain, 2.5f, -3);
  EXPECT_TRUE(Near(At(plain, 4.5f, -3), BLUE));
  EXPECT_EQ(At(plain, 5.5f, -3), 0u);
  EXPECT_EQ(At(plain, 0, -4), 0u);

  // With the focus the second row shows, pulsing; at the pulse's top it is opaque. The knob follows the keys.
  cTimer::LastTime = 236;  // sin(236 x 0.00667) is 1
  bar->SetFocus(true);
  for (int i = 0; i < 50; ++i) bar->OnKey(DIK_LEFT, 1, 0);
  EXPECT_EQ(bar->event, MENU_EVENT_CHANGED);
  auto focused = Frame([&] { bar->Process(); });
  EXPECT_TRUE(Near(At(focused, 2.5f, -3), CYAN)) << std::hex << At(focused, 2.5f, -3);
  EXPECT_TRUE(Near(At(focused, -2.5f, -3), WHITE)) << std::hex << At(focused, -2.5f, -3);
  page.Done();
}

TEST_F(ValueElementsGl, TheMenulapShowsItsCaptionOnItsLayerAndTheKnobOfItsState) {
  const std::string textures = RAVX_MENU_TEXTURES;
  for (const char* name : {"font_armor.tga", "font_armor.fa"}) {
    std::filesystem::create_directories("Graphics/MenuTextures");
    std::filesystem::copy_file(textures + "/" + name, std::string("Graphics/MenuTextures/") + name,
                               std::filesystem::copy_options::overwrite_existing);
  }
  WriteBands("mark.tga", 16, 16, {MAGENTA});
  WriteBands("markopen.tga", 16, 16, {CYAN});
  std::filesystem::create_directories("MenuDatas");
  test::WriteFile("MenuDatas/Lap.dat",
                  "BEGIN LapPage\n"
                  "  layer LapText\n    texture \"Graphics\\MenuTextures\\font_armor.tga\"\n"
                  "    shader \"shaders\\halvo_pr.shd \"\n    visible 1\n  }\n"
                  "  { menulap LapTab layer LapText x_pos -6 y_pos 2 width 120 height 32 type 0 caption \"MOVEMENT\"\n"
                  "    fontattrib_file_name \"Graphics\\MenuTextures\\font_armor.fa\" caption_color 0xFFFFFFFF\n"
                  "    slider_texture \"mark.tga\" o_slider_texture \"markopen.tga\" enabled 1 states 2 }\n"
                  "END\n");
  cMenuPage page;
  page.Init();
  cMenuControll controll;
  controll.LoadMenu("MenuDatas\\Lap.dat", &page);
  sMenuNode* node = page.FindByName("LapTab");
  ASSERT_NE(node, nullptr);
  auto* lap = dynamic_cast<cMenuLap*>(node->element);
  ASSERT_NE(lap, nullptr);
  page.SetActive(true);
  // The knob sits its own width left of the row, centred on the row's 32 pixels.
  const float knobX = -6 - 16 * 0.06f, knobY = 2 - (32 - 16) * 0.5f * 0.06f;
  auto closed = Frame([&] { page.Process(1000, 0, 0); });
  if (const char* keep = std::getenv("RAVX_KEEP_PICTURES")) test::WritePpm(std::string(keep) + "/menulap.ppm", closed, W, H);
  EXPECT_TRUE(Near(At(closed, knobX, knobY), MAGENTA)) << std::hex << At(closed, knobX, knobY);
  // The caption: at the row's x + 0.4, 1.7 units below it, in the layer's glyphs.
  int lit = 0;
  for (float x = -5.6f; x < -1.0f; x += 0.05f)
    for (float y = 2 - 1.7f - 0.5f; y < 2 - 1.7f + 0.5f; y += 0.05f) lit += At(closed, x, y) != 0;
  EXPECT_GT(lit, 100);
  lap->SetOpen(1);
  auto open = Frame([&] { page.Process(1000, 0, 0); });
  EXPECT_TRUE(Near(At(open, knobX, knobY), CYAN)) << std::hex << At(open, knobX, knobY);
  page.Done();
}

}  // namespace
