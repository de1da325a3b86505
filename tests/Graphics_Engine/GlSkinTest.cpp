// A posed skinned model on the OpenGL device: skinned on the processor and skinned by the game's vertex shaders
// (assembled from their sources, regrouped into bone sets, packed indices read back as a colour) it covers the
// same pixels.
#include <string>
#include <vector>

#include "Graphics_Engine/AnimController.h"
#include "Graphics_Engine/AnimManager.h"
#include "Graphics_Engine/ObjectFactory.h"
#include "Graphics_Engine/Primitive.h"
#include "Graphics_Engine/SkinController.h"
#include "Graphics_Engine/Viewport.h"
#include "kernel/Timer.h"
#include "kernel/Variables.h"
#include "platform/d3d8/ImageWriter.h"
#include "tests/Graphics_Engine/RenderFixture.h"
#include "tests/Graphics_Engine/SkinModelText.h"
#include "tests/Graphics_Engine/SkinShaders.h"

namespace {

constexpr sColor kClear{0x20, 0x40, 0x60, 0xFF};

class GlSkin : public GlRender {
 protected:
  void SetUp() override {
    GlRender::SetUp();
    test::WriteSkinningShaders(RAVX_SHADER_SOURCES);
    // Thirty bones: more than one vertex shader holds (24), so the vertex-shader model is split into bone sets.
    for (const char* name : {"cpu.sca", "vs.sca", "rest.sca"}) test::WriteFile(name, test::Strip(30, 30));
    // Lit: white, its colour all the lights'.
    const auto white = platform::image::Tga32(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFFu));
    test::WriteFile("white.tga", std::string(white.begin(), white.end()));
    for (const char* name : {"cpu_lit.sca", "vs_lit.sca"})
      test::WriteFile(name, test::Strip(30, 30, "Shader { Type DIFFUSE BaseTexture white.tga }"));
    cAnimManager::Init();
  }
  void TearDown() override {
    cAnimManager::Done();
    cObjectFactory::ClearCache();
    GlRender::TearDown();
  }

  // The model posed by its bone controller at a fixed time, turned by `turn` degrees about the vertical, drawn and
  // read back. Lit, it has a light of its own colour along each axis.
  std::vector<u32> DrawPosed(const char* file, int vsSkinning, bool posed = true, float turn = 0, bool lit = false) {
    cVariables::CreateAVar("Graphics.UseVSSkinning", vsSkinning);
    cObject* o = cObjectFactory::LoadStructure(file, nullptr);
    cPrimitive* p = o ? static_cast<cPrimitive*>(o->DynamicCast(&cPrimitive::myRTTI)) : nullptr;
    EXPECT_NE(p, nullptr);
    if (!p) return {};
    cAnimController anim;
    anim.Init(p);
    cSkinController skin;
    p->AttachSkinController(&skin);
    if (vsSkinning) {
      EXPECT_GT(p->meshes[0]->subMeshes.size(), 1u);
      for (auto& sub : p->meshes[0]->subMeshes) EXPECT_NE(sub->vertexShader, 0u);
    }
    if (posed) {
      p->bones[4].aim[2] = 0.3f;
      p->bones[12].aim[0] = 0.4f;
      p->bones[20].aim[2] = -0.3f;
    }
    cTimer::LastTime = 500;
    anim.Update(p);
    p->matrix.Yrotate(turn);

    cViewport v;
    v.Init();
    v.SetupViewport(1, 1000, 1, 60, 0, 0, 640, 480);
    v.SetPos(cVector(0.5f, 12.0f, -40.0f));
    v.SetTarget(cVector(0.5f, 12.0f, 0.0f));
    v.SetUpVector(cVector(0, 1, 0));
    EXPECT_EQ(render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, kClear, 1.0f, 0), CR_OK);
    render->SetViewport(&v);
    render->GetDevice()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    if (lit) {
      // Light i brightens the faces turned along axis i, as the skinning shaders' lights do.
      static const cVector axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
      static const float colours[6][3] = {{1, 0, 0}, {0, 1, 0}, {0.2f, 0.2f, 0.2f}, {0, 0, 0}, {0, 0, 1}, {1, 1, 0}};
      for (int i = 0; i < 6; ++i)
        render->SetDiffuseLight(i, axes[i] * -1.0f, colours[i][0] * 65535, colours[i][1] * 65535,
                                colours[i][2] * 65535);
    }
    p->Draw(nullptr);
    render->EndFrame();
    render->ShowFrame();
    std::vector<u32> pixels(640 * 480);
    EXPECT_TRUE(render->GetBackBuffer(pixels.data(), false));
    anim.Done();
    skin.Done();
    p->SetSkinController(nullptr);
    delete p;
    return pixels;
  }
};

bool Covered(u32 pixel) {
  const u32 clear = u32(kClear.r) << 16 | u32(kClear.g) << 8 | kClear.b;
  for (int shift : {0, 8, 16})
    if (std::abs(int((pixel >> shift) & 0xFF) - int((clear >> shift) & 0xFF)) > 8) return true;
  return false;
}

TEST_F(GlSkin, ProcessorAndVertexShaderSkinningCoverTheSamePixels) {
  StartGl();
  const std::vector<u32> cpu = DrawPosed("cpu.sca", 0);
  const std::vector<u32> vs = DrawPosed("vs.sca", 1);
  ASSERT_EQ(cpu.size(), vs.size());
  int covered = 0, differ = 0;
  for (size_t i = 0; i < cpu.size(); ++i) {
    covered += Covered(cpu[i]);
    differ += Covered(cpu[i]) != Covered(vs[i]);
  }
  EXPECT_GT(covered, 2000);
  EXPECT_LT(differ, covered / 50 + 20) << covered;  // edge pixels may round differently
  // The pose moves the picture by far more than that.
  const std::vector<u32> rest = DrawPosed("rest.sca", 1, false);
  int moved = 0;
  for (size_t i = 0; i < rest.size(); ++i) moved += Covered(rest[i]) != Covered(vs[i]);
  EXPECT_GT(moved, 4 * differ + 200);
}

// Turned half about the vertical and lit by six coloured axis lights, the shader-skinned model takes the colours
// of the processor-skinned one: the shaders get the lights in the model's own space.
TEST_F(GlSkin, ATurnedModelIsLitFromTheSameSidesByBothSkinnings) {
  StartGl();
  const std::vector<u32> cpu = DrawPosed("cpu_lit.sca", 0, true, 180, true);
  const std::vector<u32> vs = DrawPosed("vs_lit.sca", 1, true, 180, true);
  ASSERT_EQ(cpu.size(), vs.size());
  int both = 0;
  double apart = 0, red = 0, blue = 0;
  for (size_t i = 0; i < cpu.size(); ++i) {
    if (!Covered(cpu[i]) || !Covered(vs[i])) continue;
    ++both;
    for (int shift : {0, 8, 16}) apart += std::abs(int((cpu[i] >> shift) & 0xFF) - int((vs[i] >> shift) & 0xFF));
    red += (cpu[i] >> 16) & 0xFF;
    blue += cpu[i] & 0xFF;
  }
  ASSERT_GT(both, 2000);
  // Its normals, +z, now face -z: the yellow light's, not the blue one's.
  EXPECT_GT(red / both, 200);
  EXPECT_LT(blue / both, 50);
  EXPECT_LT(apart / both, 12) << "the mean channel difference of a covered pixel, summed over three channels";
}

}  // namespace
