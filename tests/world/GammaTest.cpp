// Gamma ramps from profile values, and the mode changes as the renderer
// receives them.
#include <filesystem>
#include <string>

#include "tests/Graphics_Engine/RenderFixture.h"
#include "world/Gamma.h"

namespace {

const char* const Channels[3] = {"R", "G", "B"};

// Writes the same values to all three channels. A test that needs one channel to differ overwrites
// that channel's variable afterwards, since CreateAVar on an existing name replaces the value.
void SetProfile(const std::string& prefix, float gamma, float brightness, float contrast, float overbright) {
  for (const char* c : Channels) {
    cVariables::CreateAVar((prefix + ".Gamma_" + c).c_str(), gamma);
    cVariables::CreateAVar((prefix + ".Brightness_" + c).c_str(), brightness);
    cVariables::CreateAVar((prefix + ".Contrast_" + c).c_str(), contrast);
    cVariables::CreateAVar((prefix + ".Overbright_" + c).c_str(), overbright);
  }
}

void SetFactors() {
  cVariables::CreateAVar("Graphics.Gamma", 1.0f);
  cVariables::CreateAVar("Graphics.Brightness", 1.0f);
  cVariables::CreateAVar("Graphics.Contrast", 1.0f);
}

class GammaRamp : public testing::Test {
 protected:
  void TearDown() override { cVariables::UnregisterAll(); }
};

TEST_F(GammaRamp, ProfileValuesGiveTheseEntries) {
  // With overbright 1 the entries fit ((x * contrast) ^ gamma + brightness + 0.5) * 65280, where x
  // = (index + 0.5) / 255.5, cut to an integer. Neutral entry 128 is (0.50294 + 0.5) * 65280 =
  // 65471.6, so 65471; entry 129 comes to about 65727 and clamps. Contrast -1 makes the base
  // negative: squared, it adds only 0.25 to 32640, but to the power 0.5 it is not a number and the
  // entry becomes 0.
  const struct {
    const char* what;
    float gamma, brightness, contrast, overbright;
    int index;
    u16 entry;
  } cases[] = {
      {"neutral, entry 0", 1, 0, 1, 1, 0, 32767},
      {"neutral, entry 128", 1, 0, 1, 1, 128, 65471},
      {"neutral, entry 129 clamps", 1, 0, 1, 1, 129, 65535},
      {"neutral, entry 255 clamps", 1, 0, 1, 1, 255, 65535},
      {"identity, entry 0", 1, -0.5f, 1, 1, 0, 127},
      {"identity, entry 255", 1, -0.5f, 1, 1, 255, 65280},
      {"overbright 0", 1, 0, 1, 0, 200, 0},
      {"negative clamps to 0", 1, -2, 1, 1, 255, 0},
      {"negative contrast, fractional gamma (not a number)", 0.5f, 0, -1, 1, 10, 0},
      {"negative contrast, whole gamma", 2, 0, -1, 1, 0, 32640},
  };
  SetFactors();
  for (const auto& c : cases) {
    SetProfile("Gamma", c.gamma, c.brightness, c.contrast, c.overbright);
    sGammaRamp ramp;
    ComputeGammaRamp("Gamma", &ramp);
    EXPECT_EQ(ramp.red[c.index], c.entry) << c.what;
    EXPECT_EQ(ramp.green[c.index], c.entry) << c.what;
    EXPECT_EQ(ramp.blue[c.index], c.entry) << c.what;
  }
}

TEST_F(GammaRamp, ChannelsAndGlobalFactorsAreSeparate) {
  SetFactors();
  SetProfile("Gamma", 1, -0.5f, 1, 1);
  // Green alone loses its overbright and drops to 0. The brightness factor below cancels the
  // profile's -0.5, which lifts entry 0 of red and blue from 127 to 32767.
  cVariables::CreateAVar("Gamma.Overbright_G", 0.0f);
  cVariables::CreateAVar("Graphics.Brightness",
                         0.0f);  // brightness factor 0: every channel's b = 0
  sGammaRamp ramp;
  ComputeGammaRamp("Gamma", &ramp);
  EXPECT_EQ(ramp.red[0], 32767);
  EXPECT_EQ(ramp.green[0], 0);
  EXPECT_EQ(ramp.blue[0], 32767);
}

class GammaModes : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    StartDisplay();
    SetGammaRenderForTests(render.get());
    GammaMode = 0;
    GammaEnabled = 1;
    SetFactors();
    // The four profiles differ in brightness alone, so entry 0 tells which one was sent:
    // (brightness + 0.5) * 65280 + 127.75, cut to an integer. For -0.25 that is 16320 + 127.75, so
    // 16447.
    SetProfile("Gamma", 1, -0.5f, 1, 1);           // entry 0: 127
    SetProfile("Synthar_Gamma", 1, -0.25f, 1, 1);  // 16447
    SetProfile("Human_Gamma", 1, 0, 1, 1);         // 32767
    SetProfile("Gorran_Gamma", 1, 0.25f, 1, 1);    // 49087
  }
  void TearDown() override {
    // The gamma code was given a raw pointer to the fixture's renderer, so it is cleared before
    // the base class tears down.
    SetGammaRenderForTests(nullptr);
    GammaMode = 0;
    GammaEnabled = 1;
    RenderTest::TearDown();
  }
  // Entry 0 of the red ramp the device holds, and how many ramps it was given.
  u16 Entry0() {
    D3DGAMMARAMP ramp{};
    render->GetDevice()->GetGammaRamp(&ramp);
    return ramp.red[0];
  }
  size_t Sets() { return Calls("SetGammaRamp").size(); }
};

TEST_F(GammaModes, ModeChangesReachTheRendererOnlyWhenEnabled) {
  GammaEnabled = 0;
  // While gamma is disabled the mode is only remembered; ApplyGammaMode sends its ramp later.
  SetGammaMode(2);
  EXPECT_EQ(Sets(), 0u);
  EXPECT_EQ(GammaMode, 2);
  GammaEnabled = 1;
  ApplyGammaMode();
  EXPECT_EQ(Sets(), 1u);
  EXPECT_EQ(Entry0(), 32767);  // "Human_Gamma"
  SetGammaMode(2);             // the same mode again
  EXPECT_EQ(Sets(), 1u);
}

TEST_F(GammaModes, ColourProfilesFollowGraphicsColorGamma) {
  // Modes 1 and 3 use their own profile with ColorGamma 1 and fall back to "Gamma" with 0; mode 2
  // gets "Human_Gamma" even at 0.
  const struct {
    int colorGamma;
    unsigned mode;
    u16 entry0;
  } cases[] = {{0, 3, 127}, {1, 3, 49087}, {0, 1, 127}, {1, 1, 16447}, {0, 2, 32767}, {1, 0, 127}};
  for (const auto& c : cases) {
    cVariables::CreateAVar("Graphics.ColorGamma", c.colorGamma);
    // No case uses mode -1, so SetGammaMode sees a change. Mode 3 comes twice in a row, and the
    // second call would otherwise send nothing.
    GammaMode = -1;
    const size_t before = Sets();
    SetGammaMode(c.mode);
    EXPECT_EQ(Sets(), before + 1) << c.mode;
    EXPECT_EQ(Entry0(), c.entry0) << "mode " << c.mode << " ColorGamma " << c.colorGamma;
  }
  GammaMode = 0;
  const size_t before = Sets();
  SetGammaMode(7);  // no ramp for an unknown mode
  EXPECT_EQ(Sets(), before);
}

TEST_F(GammaModes, TheShippedPlainProfileIsTheIdentityAndTheVisionProfilesTint) {
  // SetUp's own "Gamma" profile is the identity too, so it is removed first; otherwise the test
  // could pass without the file's values.
  cVariables::UnregisterAll();
  std::filesystem::create_directories(dir.File("Autoexec"));
  test::WriteFile(dir.File("Autoexec/Autoexec.cfg"),
                  test::ReadFile(std::string(RAVX_SOURCE_DIR) + "/data/Autoexec/Autoexec.cfg"));
  ASSERT_TRUE(cVariables::AddCfgFile("Autoexec\\Autoexec.cfg"));
  sGammaRamp plain, human;
  ComputeGammaRamp("Gamma", &plain);
  for (int i = 0; i < 256; ++i) {
    const u16 identity = u16((i + 0.5) * 0.003913894324853229 * 65280.0);
    ASSERT_EQ(plain.red[i], identity) << i;
    ASSERT_EQ(plain.green[i], identity) << i;
    ASSERT_EQ(plain.blue[i], identity) << i;
  }
  ComputeGammaRamp("Human_Gamma", &human);
  EXPECT_GT(human.green[128], human.red[128]);
  cVariables::DeleteCfgFiles();
}

}  // namespace
