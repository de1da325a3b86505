// The demo page drawn on the OpenGL device with the generated menu atlas and glyph fonts, against the picture its
// staged triangles make: each layer's triangles in drawing order, textured with filtered texels, tinted by the
// vertex colour and blended over what is below, as the menu layer effect draws them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "gui/Button.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "gui/MenuControll.h"
#include "gui/MenuPage.h"
#include "gui/MenuUtils.h"
#include "kernel/FileManager.h"
#include "kernel/GameEngine.h"
#include "platform/d3d8/ImageReader.h"
#include "tests/gui/LayerFixture.h"
#include "tests/platform/d3d8/GlTestWindow.h"

namespace {

namespace fs = std::filesystem;

constexpr int W = 800, H = 600;

class LabelGl : public test::tLayerTest<GlRender> {};

struct sTexture {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;  // top row first
};

sTexture ReadTexture(const std::string& path) {
  const std::string bytes = test::ReadFile(path);
  platform::d3d8::sImageData image;
  sTexture t;
  if (!platform::d3d8::ReadImage(bytes.data(), bytes.size(), false, &image)) return t;
  t.width = int(image.info.Width);
  t.height = int(image.info.Height);
  const auto& level = image.Level(0, 0);
  t.argb.resize(level.size() / 4);
  std::memcpy(t.argb.data(), level.data(), t.argb.size() * 4);
  return t;
}

// Edge function of (a, b) at p: positive on the left of a -> b.
float Edge(float ax, float ay, float bx, float by, float px, float py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// A pixel centre on an edge belongs to the triangle when the edge is a left or a bottom edge (window y up), so
// quads that share an edge cover each pixel once.
bool Inside(float e, float ax, float ay, float bx, float by, bool clockwise) {
  if (e != 0) return clockwise ? e < 0 : e > 0;
  const float dx = bx - ax, dy = by - ay;
  const bool leftOrBottom = clockwise ? (dy > 0 || (dy == 0 && dx < 0)) : (dy < 0 || (dy == 0 && dx > 0));
  return leftOrBottom;
}

uint32_t Modulate(uint32_t a, uint32_t b, int shift) {
  return ((a >> shift & 0xFF) * (b >> shift & 0xFF) + 127) / 255;
}

// The texture filtered between its four nearest texels, the edges clamped, as the layers sample their textures.
uint32_t Sample(const sTexture& tex, float u, float v) {
  const float x = u * float(tex.width) - 0.5f, y = v * float(tex.height) - 0.5f;
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  const float fx = x - float(x0), fy = y - float(y0);
  auto at = [&](int tx, int ty) {
    tx = std::clamp(tx, 0, tex.width - 1);
    ty = std::clamp(ty, 0, tex.height - 1);
    return tex.argb[size_t(ty) * size_t(tex.width) + size_t(tx)];
  };
  const uint32_t c00 = at(x0, y0), c10 = at(x0 + 1, y0), c01 = at(x0, y0 + 1), c11 = at(x0 + 1, y0 + 1);
  uint32_t out = 0;
  for (int shift = 0; shift <= 24; shift += 8) {
    auto ch = [shift](uint32_t c) { return float(c >> shift & 0xFF); };
    const float top = ch(c00) + (ch(c10) - ch(c00)) * fx, bottom = ch(c01) + (ch(c11) - ch(c01)) * fx;
    out |= uint32_t(std::lround(top + (bottom - top) * fy)) << shift;
  }
  return out;
}

// Draws one staged triangle (pixel coordinates, y up from the bottom row) into `frame` (rows from the top). The
// device keeps the screen convention the menus were made for, pixel centres on whole coordinates: half a pixel
// right and down of the window's.
void DrawTriangle(std::vector<uint32_t>& frame, const sMenuVertex* corners, const sTexture& tex) {
  sMenuVertex v[3] = {corners[0], corners[1], corners[2]};
  for (sMenuVertex& c : v) {
    c.x += 0.5f;
    c.y -= 0.5f;
  }
  const float area = Edge(v[0].x, v[0].y, v[1].x, v[1].y, v[2].x, v[2].y);
  if (area == 0 || tex.width == 0) return;
  const bool clockwise = area < 0;
  const float minX = std::min({v[0].x, v[1].x, v[2].x}), maxX = std::max({v[0].x, v[1].x, v[2].x});
  const float minY = std::min({v[0].y, v[1].y, v[2].y}), maxY = std::max({v[0].y, v[1].y, v[2].y});
  for (int wy = std::max(0, int(std::floor(minY)) - 1); wy <= std::min(H - 1, int(std::ceil(maxY))); ++wy)
    for (int wx = std::max(0, int(std::floor(minX)) - 1); wx <= std::min(W - 1, int(std::ceil(maxX))); ++wx) {
      const float px = float(wx) + 0.5f, py = float(wy) + 0.5f;
      const float e0 = Edge(v[1].x, v[1].y, v[2].x, v[2].y, px, py);
      const float e1 = Edge(v[2].x, v[2].y, v[0].x, v[0].y, px, py);
      const float e2 = Edge(v[0].x, v[0].y, v[1].x, v[1].y, px, py);
      if (!Inside(e0, v[1].x, v[1].y, v[2].x, v[2].y, clockwise) ||
          !Inside(e1, v[2].x, v[2].y, v[0].x, v[0].y, clockwise) ||
          !Inside(e2, v[0].x, v[0].y, v[1].x, v[1].y, clockwise))
        continue;
      const float b0 = e0 / area, b1 = e1 / area, b2 = e2 / area;
      const float u = b0 * v[0].u + b1 * v[1].u + b2 * v[2].u, t = b0 * v[0].v + b1 * v[1].v + b2 * v[2].v;
      const uint32_t texel = Sample(tex, u, t);
      const uint32_t colour = v[0].colour;  // every element gives its four corners one colour
      const uint32_t alpha = Modulate(texel, colour, 24);
      uint32_t& dst = frame[size_t(H - 1 - wy) * W + size_t(wx)];
      uint32_t out = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t src = Modulate(texel, colour, shift), below = dst >> shift & 0xFF;
        out |= ((src * alpha + below * (255 - alpha) + 127) / 255) << shift;
      }
      dst = out;
    }
}

void Copy(const std::string& from, const std::string& to) {
  fs::create_directories(fs::path(to).parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

TEST_F(LabelGl, TheDemoPageMatchesItsStagedPicture) {
  WriteDisplayValues({{"D3D_Adapter", 0}, {"D3D_Width", W}, {"D3D_Height", H}, {"D3D_BitDepth", 32},
                      {"D3D_VSync", 0}, {"D3D_Trilinear", 0}});
  render->Init();
  ASSERT_EQ(render->InitDisplay(nullptr, 320, 240, 32, 24, 0, 0, 0, 0, "demo page", false), CR_OK);
  const std::string textures = RAVX_MENU_TEXTURES;
  for (const char* name : {"HUD_all.tga", "font_armor.tga", "font_armor.fa", "font7s.fa"})
    Copy(textures + "/" + name, std::string("Graphics/MenuTextures/") + name);
  Copy(std::string(RAVX_DATA) + "/Language/MenuDatas/English.lng", "MenuDatas/English.lng");
  Copy(std::string(RAVX_DATA) + "/Game/Menu/round.msk", "Menu/round.msk");
  Copy(std::string(RAVX_DATA) + "/Game/Menu/RunningCode.txt", "Menu/RunningCode.txt");
  Copy(std::string(RAVX_MENU_DATA) + "/GuiDemo.dat", "MenuDatas/GuiDemo.dat");
  test::WriteCurve("fv/Menu/flash.fv");
  test::WriteCurve("fv/menu/slide.fv");
  test::WriteCurve("fv/menu/menu_sinus.fv");
  StartLayers();
  cMenuPage page;
  page.Init();
  cMenuControll controll;
  controll.LoadMenu("MenuDatas\\GuiDemo.dat", &page);
  auto find = [&](const char* n) { return page.FindByName(n) ? page.FindByName(n)->element : nullptr; };
  for (const char* name : {"DemoMonitor", "DemoTitle", "DemoLeft", "DemoCentre", "DemoRight", "DemoJustified",
                           "DemoUpper", "DemoSmall", "DemoPicture", "DemoFlash", "DemoClipped", "DemoTurned",
                           "DemoPanel", "DemoPush", "DemoToggle", "DemoRadioA", "DemoRadioB", "DemoLabelButton"})
    ASSERT_NE(find(name), nullptr) << name;
  for (const char* name : {"DemoServerBar", "DemoServers", "DemoMaps", "DemoVolume", "DemoChat", "DemoCode"})
    ASSERT_NE(find(name), nullptr) << name;
  auto* upper = dynamic_cast<cLabel*>(find("DemoUpper"));
  EXPECT_STREQ(upper->GetCaption(), "upper-cased caption");
  auto* monitor = dynamic_cast<cLabel*>(find("DemoMonitor"));
  // The viewer's settings: the clipped picture keeps its left half, the toggle is down, and the pointer rests on
  // the first picture, so its tooltip shows in the monitor.
  auto* clipped = dynamic_cast<cImage*>(find("DemoClipped"));
  clipped->SetClipRect(-3.0f, 4.5f, -0.4f, -0.5f);
  dynamic_cast<cButton*>(find("DemoToggle"))->Check();
  // Chat from other players, wrapped and coloured, and the map list.
  page.SetTextManagerText("DemoChat", "\xA7" "clGreen\xA7" "Vorn:\xA7\xA7 anyone for a round on the harbour map? "
                                      "\xA7" "clRed\xA7" "Miss:\xA7\xA7 ready when you are");
  for (const char* map : {"Harbour", "Quarry", "Old Town", "Canyon"}) page.AddTextListItem("DemoMaps", map);
  dynamic_cast<cListBox*>(find("DemoServers"))->SelectByText("Canyon", 0);
  MenuMouseX = -11.2f;
  MenuMouseY = 2.2f;
  page.SetActive(true);
  cGameEngine::SimulatedTime = 350;
  std::vector<sMenuVertex> staged;
  for (int frame = 0; frame < 2; ++frame) {
    ASSERT_EQ(render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, sColor{0, 0, 0, 255}, 1.0f, 0), CR_OK);
    page.Process(350, 0, 0);
    staged = test::StagedVertices();
    render->EndFrame();
    render->ShowFrame();
  }
  EXPECT_STREQ(monitor->GetCaption(), "A landscape from the menu atlas");
  std::vector<uint32_t> pixels(W * H);
  ASSERT_TRUE(render->GetBackBuffer(pixels.data(), false));
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  const char* keep = std::getenv("RAVX_KEEP_PICTURES");  // a folder to keep the frame and its expected picture in
  if (keep) test::WritePpm(std::string(keep) + "/GuiDemo.ppm", pixels, W, H);

  // The expected picture: the layers in the page's order, each with its texture.
  std::map<int, sTexture> texture;
  std::vector<int> order;
  for (sMenuNode* node = page.head; node; node = node->next)
    if (auto* layer = dynamic_cast<cLayer*>(node->element)) {
      order.push_back(layer->layerIndex);
      const bool text = std::strstr(layer->GetName(), "Text") != nullptr;
      texture[layer->layerIndex] = ReadTexture(std::string("Graphics/MenuTextures/") +
                                               (text ? "font_armor.tga" : "HUD_all.tga"));
    }
  ASSERT_EQ(order.size(), 3u);
  ASSERT_GT(staged.size(), 300u);
  std::vector<uint32_t> expected(W * H, 0);
  for (int layer : order)
    for (size_t i = 0; i + 2 < staged.size(); i += 3)
      if (int(staged[i].nx) == layer) DrawTriangle(expected, &staged[i], texture[layer]);
  if (keep) test::WritePpm(std::string(keep) + "/GuiDemo.expected.ppm", expected, W, H);
  // A few points of the page as placed in its description, which the staged picture takes on trust: the amber
  // and the tinted fill, the clipped picture's kept and dropped halves, and the monitor's line showing text.
  float sx = 1, sy = 1;
  GetMenuScreenScale(W, H, &sx, &sy);
  auto at = [&](float x, float y) { return pixels[size_t(300 - int(y / sy)) * W + size_t(400 + int(x / sx))]; };
  EXPECT_EQ(at(8.6f, 2), 0xFFB020u);
  EXPECT_EQ(at(12.8f, 2), 0xE04040u);
  EXPECT_NE(at(-1.9f, 2.2f), 0u);
  EXPECT_EQ(at(1.1f, 2.2f), 0u);
  int lit = 0;
  for (int col = 250; col < 550; ++col) lit += pixels[size_t(300 - int(-10.0f / sy)) * W + size_t(col)] != 0;
  EXPECT_GT(lit, 20);
  // Filtering and blending round a little differently on the device.
  EXPECT_LE(test::CompareImages("GuiDemo", pixels, expected, W, H, 8), 8);
  page.Done();
}

// The pop-up menu draws its frame stretched from the atlas texel (150, 491): white there and on every texel the
// filtering reaches from that rectangle.
TEST(MenuAtlas, PopUpFrameTexelIsWhite) {
  const sTexture atlas = ReadTexture(std::string(RAVX_MENU_TEXTURES) + "/HUD_all.tga");
  ASSERT_EQ(atlas.width, 512);
  ASSERT_EQ(atlas.height, 512);
  for (int y = 490; y <= 492; ++y)
    for (int x = 149; x <= 151; ++x) EXPECT_EQ(atlas.argb[size_t(y) * 512 + size_t(x)], 0xFFFFFFFFu) << x << "," << y;
}

}  // namespace
