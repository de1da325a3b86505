// The world's drawers on the OpenGL device with the assembled pack: the demo level's detail objects against a
// reference image (and visibly on top of the level), a bullet mark blended onto a floor, and the projected shadow
// multiplying the frame in each of its three modes. RAVX_LEVEL_IMAGES=<folder> saves the full frames for viewing;
// RAVX_UPDATE_GOLDEN=1 rewrites the references.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Graphics_Engine/Camera.h"
#include "Graphics_Engine/ObjectFactory.h"
#include "Graphics_Engine/Primitive.h"
#include "Graphics_Engine/VertexFormat.h"
#include "physics/Collision.h"
#include "platform/d3d8/BmpWriter.h"
#include "tests/Graphics_Engine/FrameImages.h"
#include "tests/Graphics_Engine/LookAt.h"
#include "tests/world/WorldRenderFixture.h"
#include "world/BulletMarks.h"
#include "world/DetailObjects.h"
#include "world/ShadowProjector.h"

namespace {

const std::string BUILD = std::filesystem::absolute("../..").string();
const std::string GOLDEN = std::string(RAVX_SOURCE_DIR) + "/tests/world/golden/";
constexpr int W = 640, H = 480;

int Channel(u32 p, int c) { return int((p >> (8 * c)) & 0xFF); }
int Brightness(u32 p) { return (Channel(p, 0) + Channel(p, 1) + Channel(p, 2)) / 3; }

class WorldGl : public WorldRenderTest {
 protected:
  void StartRenderer() override {
    if (!test::PackValue(BUILD, &value)) return;
    previous = std::filesystem::current_path().string();
    std::filesystem::current_path(BUILD + "/run");
    ASSERT_TRUE(cFileManager::AddPack("Game.Cod", value));
    StartGlDisplay();
  }
  void SetUp() override {
    WorldRenderTest::SetUp();
    if (!value) GTEST_SKIP() << "the run folder is not assembled in this build";
    render->SetFogType(-1);
  }
  void TearDown() override {
    details.Done();
    marks.Done();
    projector.Release();
    cShadowProjector::ForceCapsForTests(-1.0f, 0);
    delete level;
    delete structure;
    cObjectFactory::ClearCache();
    if (render->GetDevice()) render->DeleteAllTexture();
    if (!previous.empty()) std::filesystem::current_path(previous);
    WorldRenderTest::TearDown();
  }
  template <class Scene>
  std::vector<u32> Frame(const cVector& eye, const cVector& target, const Scene& scene, const char* saveAs) {
    EXPECT_EQ(render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, sColor{0x60, 0x80, 0xA0, 0xFF}, 1.0f, 0), CR_OK);
    LookAt(*render, eye, target, 300, 1.333f, 60, W, H);
    scene();
    render->EndFrame();
    render->ShowFrame();
    std::vector<u32> frame(size_t(W * H));
    EXPECT_TRUE(render->GetBackBuffer(frame.data(), false));
    if (const char* folder = std::getenv("RAVX_LEVEL_IMAGES")) {
      const auto bmp = platform::d3d8::EncodeBmp(frame.data(), W, H);
      test::WriteFile(std::string(folder) + "/" + saveAs + ".bmp", std::string(bmp.begin(), bmp.end()));
    }
    return frame;
  }
  // A white floor quad at height 0 over |x|, |z| <= 5.
  void WhiteFloor() {
    const float quad[4][3] = {{-5, 0, 5}, {5, 0, 5}, {-5, 0, -5}, {5, 0, -5}};
    cShaderData flat;
    flat.type = MATERIAL_COLOR;
    flat.color = 0xFFFFFFFF;
    cMatrix identity;
    identity.Ident();
    render->SetObjectMatrix(&identity);
    render->ShowPrimitiveUM(&flat, 2, VF_POSITION, quad, 12, 2);
  }
  static u32 At(const std::vector<u32>& frame, int x, int y) { return frame[size_t(y * W + x)]; }

  u32 value = 0;
  std::string previous;
  cPrimitive* level = nullptr;
  cPrimitive* structure = nullptr;
  cDetailObjects details;
  cBulletMarks marks;
  cShadowProjector projector;
};

// The demo level's grass and stones seen from the yard: the frame matches its reference, differs from the level
// alone where the details stand, and takes few draws for thousands of instances.
TEST_F(WorldGl, DemoLevelDetails) {
  cObject* o = cObjectFactory::LoadStructure("Scene/Demo/scene.sca", nullptr);
  ASSERT_NE(o, nullptr);
  level = static_cast<cPrimitive*>(o->DynamicCast(&cPrimitive::myRTTI));
  o = cObjectFactory::LoadStructure("Scene/Demo/scene.det", nullptr);
  ASSERT_NE(o, nullptr);
  structure = static_cast<cPrimitive*>(o->DynamicCast(&cPrimitive::myRTTI));
  ASSERT_NE(structure, nullptr);
  EXPECT_GE(structure->instances.size(), 2000u);
  cVariables::CreateAVar("Graphics.EffectQuality", 3);
  cVariables::CreateAVar("Details.LOD1", 40.0f);
  details.SetUp(structure, 1.0f, 1.0f, 1.0f);
  details.ApplySettings();
  ASSERT_TRUE(details.Enabled());
  ASSERT_EQ(details.Groups().size(), 2u);

  const cVector eye(-30, 1.7f, -32), target(-10, 0.5f, -12);
  cCamera camera;
  camera.position = eye;
  camera.direction = (target - eye) * (1.0f / std::sqrt((target - eye).Dotproduct(target - eye)));
  auto drawLevel = [&] {
    level->Update();
    level->Draw(nullptr);
  };
  Frame(eye, target, drawLevel, "details_warmup");
  const auto alone = Frame(eye, target, drawLevel, "details_level_only");
  int batches = 0;
  const auto withDetails = Frame(eye, target, [&] {
    drawLevel();
    const int before = render->GetBatches();
    render->SetProjectionMatrix(0.00025f);
    details.Draw(&camera);
    render->SetProjectionMatrix(0.0f);
    batches = render->GetBatches() - before;
  }, "details");
  const auto small = test::Shrink(withDetails, W, H);
  EXPECT_LT(test::Agreement(small, test::Shrink(alone, W, H), 6), 0.9) << "the details cover part of the ground";
  EXPECT_LT(batches, 60) << "one draw per batch, not per instance";
  test::CheckReference(small, W / 4, H / 4, GOLDEN + "details.bmp", 8, 0.97);
}

// A bullet mark on a white floor seen from above: its dark core is blended in at the marks' half alpha (so about
// half of the white shows through), the floor around it is untouched.
TEST_F(WorldGl, BulletMarkBlendsOntoTheFloor) {
  AddLevel(Floor());
  marks.Init(nullptr);
  cCollision hit;
  hit.otherId = 0x80000 | 1;
  hit.position = cVector(0, 0, 0);
  hit.direction = cVector(0, 3, 0);
  marks.AddMark(&hit, &world);
  const auto frame = Frame(cVector(0, 2, 0.5f), cVector(0, 0, 0), [&] {
    WhiteFloor();
    render->SetProjectionMatrix(0.0005f);
    marks.Draw();
    render->SetProjectionMatrix(0.0f);
  }, "bullet_mark");
  EXPECT_NEAR(Brightness(At(frame, W / 2, H / 2)), 128, 25) << "the hole's core";
  EXPECT_GT(Brightness(At(frame, 20, 20)), 250) << "the floor away from the mark";
}

// The shadow atlas projected onto a white floor in the one-tap, four-tap and five-tap modes: the frame is darkened
// under the projector's box only, and the three modes agree but for the edges the taps soften.
TEST_F(WorldGl, ShadowProjectedInEachMode) {
  AddLevel(Floor());
  sTexture* atlas = render->LoadTexture("Textures\\Particles\\lovesnyom02.tga", 0);
  ASSERT_NE(atlas, nullptr);
  std::vector<std::vector<u32>> frames;
  const struct {
    float version;
    int textures;
    int mode;
  } modes[] = {{0.0f, 2, 0}, {1.1f, 4, 1}, {1.4f, 6, 2}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.mode);
    cShadowProjector::ForceCapsForTests(m.version, m.textures);
    projector.Init(1.0f / 256.0f);
    ASSERT_EQ(projector.Mode(), m.mode);
    projector.Project(cVector(0, 1, 0), atlas, &world, cVector(2, 2, 2), 0, 0, 1, 1);
    frames.push_back(Frame(cVector(0, 3, 0.001f), cVector(0, 0, 0), [&] {
      WhiteFloor();
      projector.Draw();
    }, m.mode == 0 ? "shadow_mode0" : m.mode == 1 ? "shadow_mode1" : "shadow_mode2"));
    const auto& frame = frames.back();
    EXPECT_GT(Brightness(At(frame, 10, 10)), 250) << "outside the box";
    int dark = 0;
    for (int y = H / 2 - 60; y < H / 2 + 60; ++y)
      for (int x = W / 2 - 60; x < W / 2 + 60; ++x) dark += Brightness(At(frame, x, y)) < 60;
    EXPECT_GT(dark, 400) << "hole cores under the box";
  }
  render->ReleaseTexture(atlas);
  for (int i = 1; i < 3; ++i)
    EXPECT_GE(test::Agreement(test::Shrink(frames[0], W, H), test::Shrink(frames[size_t(i)], W, H), 40), 0.9);
}

}  // namespace
