// The demo level drawn on the OpenGL device from the assembled pack: two viewpoints against reference images, in
// the lightmap shader path and in the fixed path (the renderer's shader caps lowered), and the two paths agreeing,
// also under fog. References are 160 x 120 averages of the 640 x 480 frame; RAVX_UPDATE_GOLDEN=1 rewrites them and
// RAVX_LEVEL_IMAGES=<folder> saves the full frames for viewing.
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Graphics_Engine/ObjectFactory.h"
#include "Graphics_Engine/Primitive.h"
#include "Graphics_Engine/Viewport.h"
#include "kernel/OneZipFile.h"
#include "platform/d3d8/BmpWriter.h"
#include "tests/Graphics_Engine/BmpRead.h"
#include "tests/Graphics_Engine/LookAt.h"
#include "tests/Graphics_Engine/RenderFixture.h"

namespace {

const std::string BUILD = std::filesystem::absolute("../..").string();
const std::string GOLDEN = std::string(RAVX_SOURCE_DIR) + "/tests/Graphics_Engine/golden/";
constexpr int W = 640, H = 480, SW = 160, SH = 120;

bool PackValue(u32* value) {
  const std::string header = test::ReadFile(BUILD + "/generated/GameCodIntegrityValue.h");
  const size_t at = header.find("GAME_COD_INTEGRITY ");
  if (at == std::string::npos || !std::filesystem::exists(BUILD + "/run/Game.Cod")) return false;
  *value = static_cast<u32>(std::strtoul(header.c_str() + at + 19, nullptr, 16));
  return true;
}

struct sView {
  const char* name;
  cVector eye, target;
};
const sView Views[] = {{"level_outside", {0, 30, -75}, {0, 0, 0}}, {"level_inside", {-30, 2, -32}, {10, 1.5f, 6}}};

// 4 x 4 averages, red, green and blue in the low 24 bits.
std::vector<u32> Shrink(const std::vector<u32>& frame) {
  std::vector<u32> out(size_t(SW * SH));
  for (int y = 0; y < SH; ++y)
    for (int x = 0; x < SW; ++x) {
      u32 sum[3] = {0, 0, 0};
      for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx) {
          const u32 p = frame[size_t((y * 4 + dy) * W + x * 4 + dx)];
          for (int c = 0; c < 3; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
        }
      out[size_t(y * SW + x)] = (sum[2] / 16) << 16 | (sum[1] / 16) << 8 | sum[0] / 16;
    }
  return out;
}

// The share of pixels whose channels all lie within `tolerance`.
double Agreement(const std::vector<u32>& a, const std::vector<u32>& b, int tolerance) {
  size_t same = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    bool near = true;
    for (int c = 0; c < 3; ++c)
      near = near && std::abs(int((a[i] >> (8 * c)) & 0xFF) - int((b[i] >> (8 * c)) & 0xFF)) <= tolerance;
    same += near;
  }
  return double(same) / double(a.size());
}

class LevelGl : public GlRender {
 protected:
  void SetUp() override {
    GlRender::SetUp();
    if (!PackValue(&value)) GTEST_SKIP() << "the run folder is not assembled in this build";
    previous = std::filesystem::current_path().string();
    std::filesystem::current_path(BUILD + "/run");
    ASSERT_TRUE(cFileManager::AddPack("Game.Cod", value));  // first: the display loads the lightmap pixel shaders
    StartGl();
    cObject* o = cObjectFactory::LoadStructure("Scene/Demo/scene.sca", nullptr);
    ASSERT_NE(o, nullptr);
    level = static_cast<cPrimitive*>(o->DynamicCast(&cPrimitive::myRTTI));
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->tree, nullptr);
    render->SetFogType(-1);  // no fog unless a test turns it on
    // The device's first batch through the lightmap vertex shader comes out white (a fault of the GL stand-in,
    // not of the level); one frame first keeps it out of the comparisons.
    Draw(Views[0], "");
  }
  void TearDown() override {
    delete level;
    level = nullptr;
    cObjectFactory::ClearCache();
    if (render->GetDevice()) render->DeleteAllTexture();
    if (!previous.empty()) std::filesystem::current_path(previous);
    GlRender::TearDown();
  }
  std::vector<u32> Draw(const sView& view, const std::string& saveAs) {
    EXPECT_EQ(render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, sColor{0x60, 0x80, 0xA0, 0xFF}, 1.0f, 0), CR_OK);
    LookAt(*render, view.eye, view.target, 300, 1.333f, 60, W, H);
    level->Update();
    level->Draw(nullptr);
    render->EndFrame();
    render->ShowFrame();
    std::vector<u32> frame(size_t(W * H));
    EXPECT_TRUE(render->GetBackBuffer(frame.data(), false));
    if (const char* folder = std::getenv("RAVX_LEVEL_IMAGES"); folder && !saveAs.empty()) {
      const auto bmp = platform::d3d8::EncodeBmp(frame.data(), W, H);
      test::WriteFile(std::string(folder) + "/" + saveAs + ".bmp", std::string(bmp.begin(), bmp.end()));
    }
    return Shrink(frame);
  }
  void Fog() {
    render->SetFogColor(0xFF808890);
    render->SetFogType(2);
    render->SetFogStart(20.0f);
    render->SetFogEnd(90.0f);
  }
  void Fixed() {
    render->d3dCaps.VertexShaderVersion = 0;
    render->d3dCaps.PixelShaderVersion = 0;
  }
  // Compares with the stored reference, or writes it.
  void Check(const std::vector<u32>& small, const std::string& name) {
    const std::string path = GOLDEN + name + ".bmp";
    const char* update = std::getenv("RAVX_UPDATE_GOLDEN");
    if ((update && *update == '1') || !std::filesystem::exists(path)) {
      const auto bmp = platform::d3d8::EncodeBmp(small.data(), SW, SH);
      test::WriteFile(path, std::string(bmp.begin(), bmp.end()));
      if (!(update && *update == '1')) ADD_FAILURE() << "reference written: " << path;
      return;
    }
    const sBmp reference = ReadBmp(test::ReadFile(path));
    ASSERT_EQ(reference.width, SW);
    std::vector<u32> expected(size_t(SW * SH));
    for (int y = 0; y < SH; ++y)
      for (int x = 0; x < SW; ++x) expected[size_t(y * SW + x)] = reference.Pixel(x, y);
    EXPECT_GE(Agreement(small, expected, 6), 0.98) << name;
  }

  u32 value = 0;
  std::string previous;
  cPrimitive* level = nullptr;
};

TEST_F(LevelGl, ShaderPathMatchesItsReferences) {
  int drawn = 0;
  for (const sView& view : Views) {
    Check(Draw(view, std::string(view.name) + "_shader"), std::string(view.name) + "_shader");
    drawn += cVariables::GetInt("TRINUM");
  }
  EXPECT_GT(drawn, 0);
  const std::string log = test::ReadFile(previous + "/debug.log");  // the log stays in the test's own folder
  EXPECT_EQ(log.find("***"), std::string::npos) << log;
}

TEST_F(LevelGl, FixedPathMatchesItsReferencesAndTheShaderPath) {
  for (const bool fog : {false, true}) {
    if (fog) Fog();
    for (const sView& view : Views) {
      SCOPED_TRACE(std::string(view.name) + (fog ? " fogged" : ""));
      const std::string suffix = fog ? "_fog" : "";
      const auto shader = Draw(view, std::string(view.name) + "_shader" + suffix);
      const D3DCAPS8 saved = render->d3dCaps;
      Fixed();
      const auto fixed = Draw(view, std::string(view.name) + "_fixed" + suffix);
      if (!fog) Check(fixed, std::string(view.name) + "_fixed");
      EXPECT_GE(Agreement(shader, fixed, 12), 0.95);
      render->d3dCaps = saved;
    }
  }
}

}  // namespace
