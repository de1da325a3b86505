// Material drawing on the recording device: the state writes of every call and material type against golden
// traces, and the Part's edge cases as explicit checks.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>

#include "Graphics_Engine/ShaderData.h"
#include "platform/d3d8/ImageWriter.h"
#include "tests/Graphics_Engine/RenderFixture.h"

namespace {

const std::string GOLDEN = std::string(RAVX_GE_TEST_DIR) + "/golden/MaterialTraces.txt";

// Each test calls Start before it draws, because the display and the three textures in `data`
// exist only from then on. It then adjusts `data`, hands a draw to Trace and checks the lines that
// come back, so the checks concern the order and arguments of device calls, not pixels.
class MaterialTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
  }
  // The caps and the shader files have to be in place before StartDisplay, since the display
  // decides then whether to load the shaders. The defaults give pixel shaders 1.4 and eight
  // textures; Start(0, 2) gives a device without pixel shaders that takes two textures at once.
  void Start(DWORD pixelShader = D3DPS_VERSION(1, 4), DWORD textures = 8) {
    platform::RecordingSetup().adapters[0].caps.PixelShaderVersion = pixelShader;
    platform::RecordingSetup().adapters[0].caps.MaxSimultaneousTextures = textures;
    // The level's pixel shaders, which the display loads when the device runs pixel shaders.
    const DWORD tokens[] = {D3DPS_VERSION(1, 1), 0x0000FFFF};
    std::filesystem::create_directories("Shaders");
    for (const char* name : {"Shaders/lightmap.pso", "Shaders/DetailLightmap.pso"})
      test::WriteFile(name, std::string(reinterpret_cast<const char*>(tokens), sizeof tokens));
    StartDisplay();
    for (const char* name : {"base.tga", "light.tga", "detail.tga"}) {
      const auto tga = platform::image::Tga32(4, 4, std::vector<uint32_t>(16, 0xFF808080));
      test::WriteFile(name, std::string(tga.begin(), tga.end()));
    }
    data.baseTexture = render->LoadTexture("base.tga", 0);
    data.lightmapTexture = render->LoadTexture("light.tga", 0);
    data.detailTexture = render->LoadTexture("detail.tga", 0);
    data.baseSet = 1;
    data.lightmapSet = 2;
    data.color = 0x80402010;
    data.uOffset = 0.25f;
    data.vOffset = 0.5f;
    // Pointers change from run to run, so the traces carry these words instead. The key is the
    // device's texture, not the renderer's object around it.
    names[PointerText(data.baseTexture->texture)] = "base";
    names[PointerText(data.lightmapTexture->texture)] = "lightmap";
    names[PointerText(data.detailTexture->texture)] = "detail";
  }
  // The text of %p is up to the C library. The lookup in Trace works where it is 0x and lower-case
  // hex digits, the form its pattern finds.
  static std::string PointerText(const void* p) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
  }
  // The device calls `draw` makes, textures by name.
  std::vector<std::string> Trace(const std::function<void()>& draw) {
    rec->calls.clear();
    draw();
    std::vector<std::string> out;
    static const std::regex pointer("0x[0-9a-f]+");
    for (std::string line : rec->calls) {
      if (line.rfind("SetTexture ", 0) == 0) {
        std::smatch m;
        // If 0x5f10 is the lightmap's pointer, "SetTexture 2 0x5f10" becomes "SetTexture 2
        // lightmap"; a pointer missing from `names` leaves the name empty. The right side is
        // complete before `line` changes, which matters because `m` points into `line`.
        if (std::regex_search(line, m, pointer)) line = m.prefix().str() + names[m.str()];
      }
      // Material calls are dropped here, so neither the golden text nor a check sees them.
      if (line.rfind("SetMaterial", 0) == 0) continue;
      out.push_back(line);
    }
    return out;
  }
  static bool Has(const std::vector<std::string>& trace, const std::string& line) {
    return std::find(trace.begin(), trace.end(), line) != trace.end();
  }
  // Index of the first line starting with `prefix`, or -1.
  static int Find(const std::vector<std::string>& trace, const std::string& prefix) {
    for (size_t i = 0; i < trace.size(); ++i)
      if (trace[i].rfind(prefix, 0) == 0) return int(i);
    return -1;
  }
  cShaderData data;
  std::map<std::string, std::string> names;
  // Four vertices of six floats: position 12 bytes, colour 4 and one texture coordinate pair 8
  // make the stride of 24 the draws pass.
  const float quad[4 * 6] = {};
};

constexpr u32 Types[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};

TEST_F(MaterialTest, EveryCallAndTypeMatchesItsGoldenTrace) {
  Start();
  std::string text;
  auto add = [&](const std::string& title, const std::vector<std::string>& trace) {
    text += "== " + title + "\n";
    for (const auto& line : trace) text += line + "\n";
  };
  for (u32 type : Types) {
    data.type = type;
    add("ShowPrimitive " + std::to_string(type), Trace([&] { render->ShowPrimitive(&data, 1, 2, 0); }));
    add("ShowIndexedPrimitive " + std::to_string(type),
        Trace([&] { render->ShowIndexedPrimitive(&data, 1, 0, 2, 0, 4); }));
    add("ShowPrimitiveUM " + std::to_string(type),
        Trace([&] { render->ShowPrimitiveUM(&data, 2, VF_POSITION | VF_DIFFUSE | VF_TEX1, quad, 24, 2); }));
  }
  data.type = MATERIAL_ADDITIVE;
  add("Particles", Trace([&] {
        render->StartParticles(VF_POSITION | VF_DIFFUSE | VF_TEX1, true, false, true);
        render->ShowParticle(&data, 2, quad, 24);
        render->EndParticles();
      }));
  add("PointSprite", Trace([&] {
        render->SetPointSprite(true);
        render->SetPointSprite(false);
      }));
  add("ColorWrite", Trace([&] {
        render->ColorWrite(false);
        render->ColorWrite(true);
      }));
  if (std::getenv("RAVX_UPDATE_GOLDEN")) {
    std::ofstream(GOLDEN) << text;
    // A run that writes the file has compared nothing, so it ends as skipped, not passed.
    GTEST_SKIP() << "golden traces written to " << GOLDEN;
  }
  EXPECT_EQ(text, test::ReadFile(GOLDEN)) << "run with RAVX_UPDATE_GOLDEN=1 to write the traces again";
}

TEST_F(MaterialTest, TypesThatDrawNothingStillCount) {
  Start();
  // For these two types the renderer makes no device draw, yet the statistics still gain one batch
  // and the 7 primitives asked for.
  for (u32 type : {4u, 6u}) {
    data.type = type;
    render->ResetStat();
    const auto trace = Trace([&] { render->ShowPrimitive(&data, 1, 7, 0); });
    EXPECT_EQ(Find(trace, "Draw"), -1);
    EXPECT_EQ(render->GetBatches(), 1);
    EXPECT_EQ(render->GetTPF(), 7);
  }
  render->ResetStat();
  // The primitive count is 0 here, and such a draw must not count as a batch.
  render->DrawIndexedPrimitive(1, 0, 0, 0, 3);
  EXPECT_EQ(render->GetBatches(), 0);
}

TEST_F(MaterialTest, LightmapWithTwoTexturesNeverTouchesStageTwo) {
  // The material has three textures and this device takes two, so the lightmap must not end up on
  // stage 2, the third stage.
  Start(0, 2);
  data.type = MATERIAL_LIGHTMAP;
  const auto trace = Trace([&] { render->ShowIndexedPrimitive(&data, 1, 0, 2, 0, 4); });
  for (const auto& line : trace)
    if (line.rfind("SetTextureStageState 2 ", 0) == 0)
      EXPECT_TRUE(line.rfind("SetTextureStageState 2 16 ", 0) == 0 || line.rfind("SetTextureStageState 2 17 ", 0) == 0 ||
                  line.rfind("SetTextureStageState 2 18 ", 0) == 0 || line.rfind("SetTextureStageState 2 24 ", 0) == 0)
          << line;  // only the filters and transform flags every indexed draw sets
  EXPECT_FALSE(Has(trace, "SetTexture 2 lightmap"));
}

TEST_F(MaterialTest, LightmapPixelShaderFollowsTheDetailSetting) {
  Start(D3DPS_VERSION(1, 1));
  data.type = MATERIAL_LIGHTMAP;
  ASSERT_GE(render->SearchShader("Shaders/lightmap.pso"), 0);
  // The setting is changed between draws without restarting the display. Both values must set a
  // pixel shader before the draw and clear it as the very last call, so that later draws do not
  // run through it.
  for (int detail : {0, 1}) {
    cVariables::CreateAVar("Graphics.DetailTexture", detail);
    const auto trace = Trace([&] { render->ShowIndexedPrimitive(&data, 1, 0, 2, 0, 4); });
    const int set = Find(trace, "SetPixelShader");
    const int draw = Find(trace, "DrawIndexedPrimitive");
    ASSERT_GE(set, 0);
    EXPECT_LT(set, draw);
    EXPECT_EQ(trace.back(), "SetPixelShader 0x0");
    EXPECT_TRUE(Has(trace, "SetTexture 2 detail"));
  }
}

TEST_F(MaterialTest, DecalDrawsWithTheBiasedProjection) {
  Start();
  data.type = MATERIAL_DECAL;
  const auto trace = Trace([&] { render->ShowPrimitive(&data, 1, 2, 0); });
  const int draw = Find(trace, "DrawPrimitive");
  int before = -1, after = -1;
  // Transform 3 is Direct3D's projection. The trace holds no matrix, so the test checks the order
  // alone: one write before the draw for the bias and one after it to put the projection back.
  // Without a draw, `before` stays -1 and the test fails.
  for (int i = 0; i < int(trace.size()); ++i)
    if (trace[size_t(i)] == "SetTransform 3") (i < draw ? before : after) = i;
  EXPECT_GE(before, 0);
  EXPECT_GT(after, draw);
  EXPECT_TRUE(Has(trace, "SetRenderState 20 3"));  // destination x source colour
}

TEST_F(MaterialTest, UvTransformFollowsTheVertexShader) {
  Start();
  data.type = MATERIAL_BASE;
  EXPECT_TRUE(Has(Trace([&] { render->ShowPrimitive(&data, 1, 2, 0); }), "SetTextureStageState 0 24 2"));
  // Stage state 24 holds the texture transform flags: 2 transforms two coordinates, 0 turns the
  // transform off. With a vertex shader set, the renderer has to write 0; the handle's value
  // itself does not matter.
  render->SetVertexShader(0x1234);
  EXPECT_TRUE(Has(Trace([&] { render->ShowPrimitive(&data, 1, 2, 0); }), "SetTextureStageState 0 24 0"));
  render->SetVertexShader(0);
}

TEST_F(MaterialTest, ANullBaseTextureKeepsTheStageAndOverlayLeavesDepthOff) {
  Start();
  data.type = MATERIAL_OVERLAY;
  data.baseTexture = nullptr;
  const auto trace = Trace([&] { render->ShowPrimitive(&data, 1, 2, 0); });
  EXPECT_EQ(Find(trace, "SetTexture 0"), -1);
  const int draw = Find(trace, "DrawPrimitive");
  // Render state 7 is the depth test. The space after the 7 keeps states such as 70 from matching.
  for (int i = draw; i < int(trace.size()); ++i) EXPECT_NE(trace[size_t(i)].rfind("SetRenderState 7 ", 0), 0u);
  // The next draw that does not set depth keeps it off.
  data.type = MATERIAL_BASE;
  EXPECT_EQ(Find(Trace([&] { render->ShowPrimitive(&data, 1, 2, 0); }), "SetRenderState 7 "), -1);
}

}  // namespace
