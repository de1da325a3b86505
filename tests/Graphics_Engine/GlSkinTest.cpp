// A posed skinned model on the OpenGL device: skinned on the processor and skinned by the game's vertex shaders
// (assembled from their sources, regrouped into bone sets, packed indices read back as a colour) it covers the
// same pixels.
#include <filesystem>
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
#include "platform/d3d8/D3DX8Shader.h"
#include "tests/Graphics_Engine/RenderFixture.h"
#include "tests/Graphics_Engine/SkinModelText.h"

namespace {

constexpr sColor kClear{0x20, 0x40, 0x60, 0xFF};

class GlSkin : public GlRender {
 protected:
  void SetUp() override {
    GlRender::SetUp();
    std::filesystem::create_directories("Shaders");
    for (int n = 1; n <= 4; ++n) {
      const std::string text = test::ReadFile(std::string(RAVX_SHADER_SOURCES) + "/vs" + std::to_string(n) + ".vsh");
      LPD3DXBUFFER tokens = nullptr;
      ASSERT_EQ(D3DXAssembleShader(text.data(), UINT(text.size()), 0, nullptr, &tokens, nullptr), D3D_OK) << n;
      test::WriteFile("Shaders/vs" + std::to_string(n) + ".vso",
                      std::string(static_cast<const char*>(tokens->GetBufferPointer()), tokens->GetBufferSize()));
      tokens->Release();
    }
    // Thirty bones: more than one vertex shader holds (24), so the vertex-shader model is split into bone sets.
    for (const char* name : {"cpu.sca", "vs.sca", "rest.sca"}) test::WriteFile(name, test::Strip(30, 30));
    cAnimManager::Init();
  }
  void TearDown() override {
    cAnimManager::Done();
    cObjectFactory::ClearCache();
    GlRender::TearDown();
  }

  // The model posed by its bone controller at a fixed time, drawn and read back.
  std::vector<u32> DrawPosed(const char* file, int vsSkinning, bool posed = true) {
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

    cViewport v;
    v.Init();
    v.SetupViewport(1, 1000, 1, 60, 0, 0, 640, 480);
    v.SetPos(cVector(0.5f, 12.0f, -40.0f));
    v.SetTarget(cVector(0.5f, 12.0f, 0.0f));
    v.SetUpVector(cVector(0, 1, 0));
    EXPECT_EQ(render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, kClear, 1.0f, 0), CR_OK);
    render->SetViewport(&v);
    render->GetDevice()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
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

}  // namespace
