// Skinned models on the recording device: the model as a skeleton for the bone controller, processor skinning of
// its sub-meshes, and the regrouping into bone sets for vertex-shader skinning.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "Graphics_Engine/AnimController.h"
#include "Graphics_Engine/AnimManager.h"
#include "Graphics_Engine/ObjectFactory.h"
#include "Graphics_Engine/Primitive.h"
#include "Graphics_Engine/SkinController.h"
#include "Graphics_Engine/SkinRegroup.h"
#include "kernel/Timer.h"
#include "kernel/Variables.h"
#include "tests/Graphics_Engine/RenderFixture.h"
#include "tests/Graphics_Engine/SkinModelText.h"

namespace {

class PrimitiveSkinTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // Stand-ins for the four skinning shaders: a version token and the end token.
    std::filesystem::create_directories("Shaders");
    const DWORD tokens[] = {D3DVS_VERSION(1, 1), 0x0000FFFF};
    for (int n = 1; n <= 4; ++n)
      test::WriteFile("Shaders/vs" + std::to_string(n) + ".vso",
                      std::string(reinterpret_cast<const char*>(tokens), sizeof tokens));
    StartDisplay();
    cAnimManager::Init();
  }
  void TearDown() override {
    cAnimManager::Done();
    cObjectFactory::ClearCache();
    RenderTest::TearDown();
  }
  cPrimitive* Load(const std::string& text) {
    test::WriteFile("strip.sca", text);
    cObject* o = cObjectFactory::LoadStructure("strip.sca", nullptr);
    return o ? static_cast<cPrimitive*>(o->DynamicCast(&cPrimitive::myRTTI)) : nullptr;
  }
};

TEST_F(PrimitiveSkinTest, ModelBonesDriveTheProcessorSkinning) {
  cVariables::CreateAVar("Graphics.UseVSSkinning", 0);
  cPrimitive* p = Load(test::Strip(6, 4));
  ASSERT_NE(p, nullptr);
  cAnimController anim;
  anim.Init(p);
  ASSERT_TRUE(anim.HasBones());
  cSkinController skin;
  p->AttachSkinController(&skin);
  cSubMesh& sub = *p->meshes[0]->subMeshes[0];
  EXPECT_EQ(sub.weightsPerVertex, 4);
  EXPECT_EQ((*sub.packedIndices)[3], 0x0C090603u);  // vertex 3: bones 1..4
  // The bind pose leaves every vertex where it was read.
  cTimer::LastTime = 100;
  anim.Update(p);
  skin.Update(p);
  for (size_t i = 0; i < sub.positions->size(); ++i)
    EXPECT_NEAR((*sub.positions)[i], (*sub.restPositions)[i], 1e-5) << i;
  // An aimed bone turns the vertices it carries: vertex 0 follows b0 alone.
  p->bones[0].aim[2] = 1.5707964f;
  anim.Update(p);
  skin.Update(p);
  EXPECT_NEAR(std::fabs((*sub.positions)[4]), 1.0f, 1e-4);  // vertex 1, at x 1, turned onto y
  EXPECT_NEAR((*sub.positions)[3], 0.0f, 1e-4);
  EXPECT_EQ(p->bones[0].GetTime(), 0u);
  cTimer::LastTime = 120;
  anim.Update(p);
  EXPECT_EQ(p->bones[0].GetTime(), 4294967276u);
  anim.Done();
  skin.Done();
  p->SetSkinController(nullptr);
  delete p;
}

TEST_F(PrimitiveSkinTest, RegroupingSplitsWithinTheLimit) {
  cVariables::CreateAVar("Graphics.UseVSSkinning", 1);
  cPrimitive* p = Load(test::Strip(30, 30));
  ASSERT_NE(p, nullptr);
  cSkinController skin;
  rec->calls.clear();
  p->AttachSkinController(&skin);
  EXPECT_EQ(p->boneLimit, 24);
  cMesh& mesh = *p->meshes[0];
  ASSERT_GT(mesh.subMeshes.size(), 1u);
  EXPECT_EQ(mesh.subMeshCount, int(mesh.subMeshes.size()));
  int indices = 0;
  for (auto& sub : mesh.subMeshes) {
    indices += sub->indexCount;
    EXPECT_LE(sub->boneSet.size(), 24u);
    EXPECT_EQ(sub->weightMaps->size(), sub->boneSet.size());
    EXPECT_EQ(sub->positions, mesh.subMeshes[0]->positions);  // the vertex streams are shared
    EXPECT_NE(sub->vertexShader, 0u);
    EXPECT_EQ(sub->staticMask, 0xC013u);  // the layout the skinning shaders are declared for
    EXPECT_NE(sub->staticArray, nullptr);
    for (int i = 0; i < sub->indexCount; ++i) {
      const int v = (*sub->indices)[size_t(i)];
      const u32 packed = (*sub->packedIndices)[size_t(v)];
      std::vector<int> bones;  // the vertex's bones in weight-map order
      for (int k = 0; k < 1 + v % 4; ++k) bones.push_back((v / 2 + k) % 30);
      std::sort(bones.begin(), bones.end());
      for (size_t k = 0; k < bones.size(); ++k) {
        const int place = int((packed >> (8 * k)) & 0xFF) / 3;
        EXPECT_EQ(sub->boneSet[size_t(place)], bones[k]) << v << " " << k;
      }
    }
  }
  EXPECT_EQ(indices, 30 * 6);
  skin.Done();
  p->SetSkinController(nullptr);
  delete p;
}

TEST_F(PrimitiveSkinTest, ExactlyTheLimitIsCopiedAndClonesOnlyLoadShaders) {
  cVariables::CreateAVar("Graphics.UseVSSkinning", 1);
  test::WriteFile("strip.sca", test::Strip(24, 30));
  cObject* first = cObjectFactory::CreateObject("strip.sca");
  ASSERT_NE(first, nullptr);
  auto* source = static_cast<cPrimitive*>(cObjectFactory::FindCached("strip.sca"));
  auto* clone = static_cast<cPrimitive*>(first);
  cSkinController skin, cloneSkin;
  source->AttachSkinController(&skin);
  ASSERT_EQ(source->meshes[0]->subMeshes.size(), 1u);
  EXPECT_EQ(source->meshes[0]->subMeshes[0]->boneSet.size(), 24u);
  clone->AttachSkinController(&cloneSkin);
  EXPECT_EQ(clone->meshes[0]->subMeshes.size(), 1u);
  EXPECT_NE(clone->meshes[0]->subMeshes[0]->vertexShader, 0u);
  source->SetSkinController(nullptr);
  clone->SetSkinController(nullptr);
  first->Release();
  cObjectFactory::ClearCache();
  delete first;
}

// The demo character's model plays its library: every joint one of its bones, the walk's footsteps reported, and
// its vertices back where they were read when the idle loop's first frame is shown.
TEST_F(PrimitiveSkinTest, DemoCharacterPlaysItsLibrary) {
  cVariables::CreateAVar("Graphics.UseVSSkinning", 0);
  std::filesystem::copy(RAVX_DEMO_CHARACTER, dir.Path(), std::filesystem::copy_options::recursive);
  cObject* o = cObjectFactory::LoadStructure("CA\\Casts\\Brannoc\\Tps\\model.sca", nullptr);
  cPrimitive* p = o ? static_cast<cPrimitive*>(o->DynamicCast(&cPrimitive::myRTTI)) : nullptr;
  ASSERT_NE(p, nullptr);
  cAnimController anim;
  anim.Init(p);
  for (const char* state : {"IDLE", "WALK", "HAND_M4_RELOAD"}) anim.AddAnimState(anim.GetAnimStateNum(), state);
  anim.AddAnimState(-1, "END");
  anim.LoadAnimationLib("CA\\Casts\\Brannoc\\Tps\\anim.lib");
  ASSERT_EQ(anim.GetAnimNum(), 3u);
  EXPECT_EQ(Log().find("bone not found!"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("ANM file not found!"), std::string::npos) << Log();
  cSkinController skin;
  p->AttachSkinController(&skin);
  cTimer::LastTime = 1000;
  ASSERT_TRUE(anim.SetAnim(0, 0, ANIM_PLAY_LOOP));
  anim.Update(p);
  skin.Update(p);
  const cSubMesh& sub = *p->meshes[0]->subMeshes[0];
  for (size_t i = 0; i < sub.positions->size(); ++i)
    EXPECT_NEAR((*sub.positions)[i], (*sub.restPositions)[i], 1e-3) << i;
  ASSERT_TRUE(anim.BlendToAnim(0, 1, ANIM_PLAY_LOOP, 100));
  int kinds = 0;
  for (u32 t = 1020; t <= 2000; t += 20) {
    cTimer::LastTime = t;
    anim.Update(p);
    for (sNotifyHit* h = anim.GetNotifies(); h; h = h->next) kinds |= 1 << h->kind;
  }
  EXPECT_EQ(kinds, (1 << 1) | (1 << 2));  // both footsteps
  anim.Done();
  skin.Done();
  p->SetSkinController(nullptr);
  delete p;
}

}  // namespace
