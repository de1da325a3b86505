// The demo level drawn on the OpenGL device from the assembled pack: two viewpoints against reference images, in
// the lightmap shader path and in the fixed path (the renderer's shader caps lowered), and the two paths agreeing,
// also under fog. References are 160 x 120 averages of the 640 x 480 frame; RAVX_UPDATE_GOLDEN=1 rewrites them and
// RAVX_LEVEL_IMAGES=<folder> saves the full frames for viewing.
#include <cstdlib>
#include <string>
#include <filesystem>
#include <vector>

#include "Graphics_Engine/ObjectFactory.h"
#include "Graphics_Engine/Primitive.h"
#include "Graphics_Engine/Viewport.h"
#include "kernel/OneZipFile.h"
#include "kernel/Timer.h"
#include "platform/d3d8/BmpWriter.h"
#include "tests/Graphics_Engine/FrameImages.h"
#include "tests/Graphics_Engine/LookAt.h"
#include "tests/Graphics_Engine/RenderFixture.h"

namespace {

const std::string BUILD = std::filesystem::absolute("../..").string();
const std::string GOLDEN = std::string(RAVX_SOURCE_DIR) + "/tests/Graphics_Engine/golden/";
constexpr int W = 640, H = 480, SW = 160, SH = 120;

struct sView {
  const char* name;
  cVector eye, target;
};
const sView Views[] = {{"level_outside", {0, 30, -75}, {0, 0, 0}}, {"level_inside", {-30, 2, -32}, {10, 1.5f, 6}}};

class LevelGl : public GlRender {
 protected:
  void SetUp() override {
    GlRender::SetUp();
    if (!test::PackValue(BUILD, &value)) GTEST_SKIP() << "the run folder is not assembled in this build";
    previous = std::filesystem::current_path().string();
    std::filesystem::current_path(BUILD + "/run");
    if (packAfterDisplay) StartGl();
    ASSERT_TRUE(cFileManager::AddPack("Game.Cod", value));  // first: the display loads the lightmap pixel shaders
    if (!packAfterDisplay) StartGl();
    cObject* o = cObjectFactory::LoadStructure("Scene/Demo/scene.sca", nullptr);
    ASSERT_NE(o, nullptr);
    level = static_cast<cPrimitive*>(o->DynamicCast(&cPrimitive::myRTTI));
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->tree, nullptr);
    render->SetFogType(-1);  // no fog unless a test turns it on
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
    return test::Shrink(frame, W, H);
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
    test::CheckReference(small, SW, SH, GOLDEN + name + ".bmp", 6, 0.98);
  }

  bool packAfterDisplay = false;  // the display finds no lightmap pixel shaders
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
      EXPECT_GE(test::Agreement(shader, fixed, 12), 0.95);
      render->d3dCaps = saved;
    }
  }
}

// The bunker's screen plays its video on the engine's clock: seen face on at two times a second apart, it shows two
// different pictures, and the level's other faces stay as they were.
TEST_F(LevelGl, TheBunkersScreenPlaysItsVideo) {
  const sView screen{"level_screen", {14, 1.5f, -22}, {14, 1.5f, -28}};
  std::vector<u32> frames[2];
  for (int i = 0; i < 2; ++i) {
    cTimer::LastTime = u32(5000 + i * 1000);
    frames[i] = Draw(screen, "level_screen" + std::to_string(i));
  }
  int changed = 0, edgesChanged = 0;
  for (int y = 0; y < SH; ++y)
    for (int x = 0; x < SW; ++x) {
      const size_t k = size_t(y * SW + x);
      const bool differs = test::Agreement({frames[0][k]}, {frames[1][k]}, 12) < 1.0;
      if (std::abs(x - SW / 2) < 15 && std::abs(y - SH / 2) < 15) changed += differs;  // on the screen
      if (std::abs(x - SW / 2) >= 40 || std::abs(y - SH / 2) >= 35) edgesChanged += differs;  // well off it
    }
  EXPECT_GT(changed, 30);
  EXPECT_EQ(edgesChanged, 0);
  const std::string log = test::ReadFile(previous + "/debug.log");
  EXPECT_EQ(log.find("Wrong Avi Texture"), std::string::npos);
}

// A display that found no lightmap pixel shaders draws the level through the fixed path from the first batch of the
// first frame on: no batch is left to the stage operations of whatever drew before it.
class LevelGlWithoutPixelShaders : public LevelGl {
 protected:
  void SetUp() override {
    packAfterDisplay = true;
    LevelGl::SetUp();
  }
};

TEST_F(LevelGlWithoutPixelShaders, TheFirstFrameEqualsTheSecond) {
  const auto first = Draw(Views[1], "");
  const auto second = Draw(Views[1], "");
  EXPECT_EQ(test::Agreement(first, second, 0), 1.0);
}

}  // namespace
