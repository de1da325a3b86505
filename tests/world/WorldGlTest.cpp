// The world's drawers on the OpenGL device with the assembled pack, against reference images: the demo level's
// detail objects (visibly on top of the level, and covering the same pixels as the same instances drawn one by
// one), a bullet mark blended onto a floor, a hand-filled shadow tile multiplying the frame in each of the
// projector's three modes, debug lines over a scene, the shipped identity ramp against a tinted one, the generated
// box models seen from outside and inside and the first-person arms with the rifle. RAVX_LEVEL_IMAGES=<folder> saves the full frames for viewing;
// RAVX_UPDATE_GOLDEN=1 rewrites the references.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Graphics_Engine/Camera.h"
#include "Graphics_Engine/ObjectFactory.h"
#include "Graphics_Engine/Primitive.h"
#include "Graphics_Engine/VertexFormat.h"
#include "kernel/Events.h"
#include "kernel/GameEngine.h"
#include "kernel/TaskRegistry.h"
#include "physics/Collision.h"
#include "platform/d3d8/ImageWriter.h"
#include "platform/d3d8/BmpWriter.h"
#include "tests/Graphics_Engine/FrameImages.h"
#include "tests/Graphics_Engine/LookAt.h"
#include "tests/world/WorldRenderFixture.h"
#include "world/BulletMarks.h"
#include "world/DebugLines.h"
#include "world/DetailObjects.h"
#include "world/Gamma.h"
#include "world/ShadowProjector.h"
#include "world/SoldierAnimController.h"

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
    cViewport v;
    v.Init();
    v.SetupViewport(1, 300, 1.333f, 60, 0, 0, W, H);
    return Frame(v, eye, target, cVector(0, 1, 0), scene, saveAs);
  }
  // The frame seen through `v` from `eye` towards `target`.
  template <class Scene>
  std::vector<u32> Frame(cViewport v, const cVector& eye, const cVector& target, const cVector& up, const Scene& scene,
                         const char* saveAs) {
    EXPECT_EQ(render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, sColor{0x60, 0x80, 0xA0, 0xFF}, 1.0f, 0), CR_OK);
    v.SetPos(eye);
    v.SetTarget(target);
    v.SetUpVector(up);
    render->SetViewport(&v);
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
  void Check(const std::vector<u32>& frame, const std::string& name) {
    test::CheckReference(test::Shrink(frame, W, H), W / 4, H / 4, GOLDEN + name + ".bmp", 8, 0.97);
  }
  void LoadDemo() {
    cObject* o = cObjectFactory::LoadStructure("Scene/Demo/scene.sca", nullptr);
    ASSERT_NE(o, nullptr);
    level = static_cast<cPrimitive*>(o->DynamicCast(&cPrimitive::myRTTI));
    o = cObjectFactory::LoadStructure("Scene/Demo/scene.det", nullptr);
    ASSERT_NE(o, nullptr);
    structure = static_cast<cPrimitive*>(o->DynamicCast(&cPrimitive::myRTTI));
    ASSERT_NE(structure, nullptr);
    cVariables::CreateAVar("Graphics.EffectQuality", 3);
    cVariables::CreateAVar("Details.LOD1", 40.0f);
    details.SetUp(structure, 1.0f, 1.0f, 1.0f);
    details.ApplySettings();
    ASSERT_TRUE(details.Enabled());
  }
  void DrawLevel() {
    level->Update();
    level->Draw(nullptr);
  }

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
  LoadDemo();
  EXPECT_GE(structure->instances.size(), 2000u);
  ASSERT_EQ(details.Groups().size(), 2u);
  const cVector eye(-30, 1.7f, -32), target(-10, 0.5f, -12);
  cCamera camera;
  camera.position = eye;
  camera.direction = (target - eye) * (1.0f / std::sqrt((target - eye).Dotproduct(target - eye)));
  Frame(eye, target, [&] { DrawLevel(); }, "details_warmup");
  const auto alone = Frame(eye, target, [&] { DrawLevel(); }, "details_level_only");
  int batches = 0;
  const auto withDetails = Frame(eye, target, [&] {
    DrawLevel();
    const int before = render->GetBatches();
    render->SetProjectionMatrix(0.00025f);
    details.Draw(&camera);
    render->SetProjectionMatrix(0.0f);
    batches = render->GetBatches() - before;
  }, "details");
  EXPECT_LT(test::Agreement(test::Shrink(withDetails, W, H), test::Shrink(alone, W, H), 6), 0.9)
      << "the details cover part of the ground";
  EXPECT_LT(batches, 60) << "one draw per batch, not per instance";
  Check(withDetails, "details");
  // The frame draws the grass before the level, so that the rasteriser skips the ground under the blades: both are
  // opaque and depth-tested, and the picture is the same.
  const auto grassFirst = Frame(eye, target, [&] {
    render->SetProjectionMatrix(0.00025f);
    details.Draw(&camera);
    render->SetProjectionMatrix(0.0f);
    DrawLevel();
  }, "details_first");
  EXPECT_GE(test::Agreement(grassFirst, withDetails, 0), 0.999) << "the grass drawn first";
  const std::string log = test::ReadFile(previous + "/debug.log");  // the log stays in the test's own folder
  EXPECT_EQ(log.find("***"), std::string::npos) << log;

  // The same instances drawn one by one through their meshes (the model's own draw, all of them: the camera's
  // distance then reaches every cell) cover the same pixels; their lighting is the fixed pipeline's, so only the
  // coverage is compared.
  cVariables::CreateAVar("Details.LOD1", 1000.0f);
  details.ApplySettings();
  camera.direction = cVector(0, -1, 0);  // faces every way: every cell is drawn
  const auto instanced = Frame(eye, target, [&] {
    DrawLevel();
    details.Draw(&camera);
  }, "details_instanced");
  const auto oneByOne = Frame(eye, target, [&] {
    DrawLevel();
    structure->Draw(nullptr);
  }, "details_one_by_one");
  size_t covered = 0, same = 0;
  for (size_t i = 0; i < alone.size(); ++i) {
    const bool a = instanced[i] != alone[i], b = oneByOne[i] != alone[i];
    covered += a || b;
    same += a && b;
  }
  ASSERT_GT(covered, 5000u);
  EXPECT_GE(double(same) / double(covered), 0.9);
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
  Check(frame, "bullet_mark");
}

// A hand-filled shadow tile (white with a black square in its middle half) projected onto a white floor in the
// one-tap, four-tap and five-tap modes: the frame is darkened under the square only, and the taps (a sixteenth of
// the tile apart here) soften the square's edge in modes 1 and 2.
TEST_F(WorldGl, ShadowProjectedInEachMode) {
  AddLevel(Floor());
  std::vector<uint32_t> texels(16 * 16, 0xFFFFFFFF);
  for (int y = 4; y < 12; ++y)
    for (int x = 4; x < 12; ++x) texels[size_t(y * 16 + x)] = 0xFF000000;
  const auto tga = platform::image::Tga32(16, 16, texels);
  const std::string file = previous + "/tile.tga";
  test::WriteFile(file, std::string(tga.begin(), tga.end()));
  sTexture* atlas = render->LoadTexture(file.c_str(), 0);
  ASSERT_NE(atlas, nullptr);
  const struct {
    float version;
    int textures;
    int mode;
    const char* name;
  } modes[] = {{0.0f, 2, 0, "shadow_mode0"}, {1.1f, 4, 1, "shadow_mode1"}, {1.4f, 6, 2, "shadow_mode2"}};
  int softMode0 = 0;
  for (const auto& m : modes) {
    SCOPED_TRACE(m.mode);
    cShadowProjector::ForceCapsForTests(m.version, m.textures);
    projector.Init(1.0f / 16.0f);
    ASSERT_EQ(projector.Mode(), m.mode);
    projector.Project(cVector(0, 1, 0), atlas, &world, cVector(2, 2, 2), 0, 0, 1, 1);
    const auto frame = Frame(cVector(0, 3, 0.001f), cVector(0, 0, 0), [&] {
      WhiteFloor();
      projector.Draw();
    }, m.name);
    EXPECT_GT(Brightness(At(frame, 10, 10)), 250) << "outside the box";
    EXPECT_LT(Brightness(At(frame, W / 2, H / 2)), 10) << "under the square";
    int soft = 0;
    for (u32 p : frame) soft += Brightness(p) > 30 && Brightness(p) < 225;
    if (m.mode == 0)
      softMode0 = soft;
    else
      EXPECT_GT(soft, softMode0 + 500) << "a softer edge than one tap";
    Check(frame, m.name);
  }
  render->ReleaseTexture(atlas);
}

// Debug lines from the running task drawn over a scene: a red line across the white floor, in the line's colour.
TEST_F(WorldGl, DebugLinesOverAScene) {
  cVariables::SetPtr("System.Render", render.get());
  cGameEngine::Init();
  const sGameTaskType& type = GameTaskType(GAME_TASK_DEBUG_LINES);
  void* task = type.Create();
  cGameEngine::GenerateNewMailbox(type.handler, 500);
  cGameEngine::TickUntilDelivered(EV_SYS_INIT);
  const cVector from(-2, 0.01f, 0), to(2, 0.01f, 0);
  cDebugLines::AddLine(&from, &to, 0xFF0000);
  const auto frame = Frame(cVector(0, 3, 0.001f), cVector(0, 0, 0), [&] {
    WhiteFloor();
    cDebugLines::Draw();
  }, "debug_lines");
  cGameEngine::AddSystemEvent(EV_SYS_DONE, nullptr);
  cGameEngine::TickUntilDelivered(EV_SYS_DONE);
  type.Free(task);
  cGameEngine::Done();
  cVariables::SetPtr("System.Render", nullptr);
  int red = 0;
  for (int y = H / 2 - 3; y <= H / 2 + 3; ++y) {
    const u32 p = At(frame, W / 2, y);
    red += Channel(p, 2) > 200 && Channel(p, 1) < 60 && Channel(p, 0) < 60;
  }
  EXPECT_GE(red, 1) << "the line crosses the middle";
  EXPECT_GT(Brightness(At(frame, W / 2, H / 2 - 40)), 250) << "the floor beside it";
  Check(frame, "debug_lines");
}

// The shipped plain profile is the identity ramp: the frame read back through it is the frame; a tinted vision
// profile read back through its ramp changes the channels apart.
TEST_F(WorldGl, IdentityRampAgainstATintedRamp) {
  ASSERT_TRUE(cVariables::AddCfgFile("Autoexec\\Autoexec.cfg"));
  LoadDemo();
  const cVector eye(-30, 1.7f, -32), target(-10, 0.5f, -12);
  Frame(eye, target, [&] { DrawLevel(); }, "gamma_warmup");
  sGammaRamp plain, human;
  ComputeGammaRamp("Gamma", &plain);
  ComputeGammaRamp("Human_Gamma", &human);
  std::vector<u32> raw(size_t(W * H)), identity(size_t(W * H)), tinted(size_t(W * H));
  render->SetGamma(&plain);
  Frame(eye, target, [&] { DrawLevel(); }, "gamma_plain");
  ASSERT_TRUE(render->GetBackBuffer(raw.data(), false));
  ASSERT_TRUE(render->GetBackBuffer(identity.data(), true));
  EXPECT_GE(test::Agreement(raw, identity, 1), 0.999);
  render->SetGamma(&human);
  ASSERT_TRUE(render->GetBackBuffer(tinted.data(), true));
  render->SetGamma(&plain);
  EXPECT_LT(test::Agreement(raw, tinted, 6), 0.5);
  Check(tinted, "gamma_human");
  cVariables::DeleteCfgFiles();
}

// The generated box models show their outside only, as the renderer culls the faces that turn away from the eye:
// seen from outside they cover their shape, seen from inside (the seat of a car, a camera in a wall) nothing of them
// is drawn. The held weapon is drawn through the x mirror of the soldier's weapon matrix, and shows its outside
// through it alike (G3's stock box: the carried weapons are boxes in boxes, whose insides see each other's outside).
// Boxes wound inside out drew their inner walls around a seated driver.
TEST_F(WorldGl, GeneratedBoxModelsShowOnlyTheirOutside) {
  cMatrix plain, mirrored;
  plain.Ident();
  mirrored.Ident();
  mirrored.SetRow(0, cVector(-1, 0, 0));
  struct {
    const char* file;
    cMatrix matrix;
    cVector inside, outside;
  } cases[] = {
      {"Vehicles\\Car\\body.sca", plain, {0, 0.6f, 0}, {4, 2.5f, -7}},
      {"Vehicles\\Gunbase\\wrecked.sca", plain, {0, 0.2f, 0}, {2, 2, -3}},
      {"Weapons\\G3\\model.sca", mirrored, {0, -0.01f, 0.1f}, {0.6f, 0.4f, -0.9f}},
  };
  for (auto& c : cases) {
    cObject* object = cObjectFactory::CreateObject(c.file);
    auto* model = object ? static_cast<cPrimitive*>(object->DynamicCast(&cPrimitive::myRTTI)) : nullptr;
    ASSERT_NE(model, nullptr) << c.file;
    model->Update();
    cViewport near;
    near.Init();
    near.SetupViewport(0.05f, 300, 1.333f, 60, 0, 0, W, H);
    const auto empty = Frame(near, c.outside, c.inside, cVector(0, 1, 0), [] {}, "box_empty");
    const auto outside = Frame(near, c.outside, c.inside, cVector(0, 1, 0), [&] { model->Draw(&c.matrix); }, "box_outside");
    int covered = 0;
    for (size_t i = 0; i < empty.size(); ++i) covered += outside[i] != empty[i];
    EXPECT_GT(covered, 500) << c.file << ": seen from outside";
    // From inside, along each axis both ways.
    for (const cVector& look : {cVector(1, 0, 0), cVector(-1, 0, 0), cVector(0, 0, 1), cVector(0, 0, -1)}) {
      const auto inside = Frame(near, c.inside, c.inside + look, cVector(0, 1, 0), [&] { model->Draw(&c.matrix); },
                                "box_inside");
      int drawn = 0;
      for (size_t i = 0; i < empty.size(); ++i) drawn += inside[i] != empty[i];
      EXPECT_EQ(drawn, 0) << c.file << ": seen from inside along " << look.x << " " << look.z;
    }
    object->Release();
    delete object;
  }
}

// The first-person arms hold the rifle in view: drawn from the arms' head bone as the game draws them (the near
// plane 0.09 further out), the rifle at the weapon matrix adds a good share of the picture, in the lower right
// quarter, with its muzzle in the frame; the middle of the view, where the crosshair is, stays clear. A rifle laid
// inside the forearm or below the frame adds next to nothing.
TEST_F(WorldGl, TheFirstPersonRifleShowsInTheLowerRight) {
  cVariables::CreateAVar("Graphics.UseVSSkinning", 0);
  auto load = [](const char* file) {
    cObject* o = cObjectFactory::CreateObject(file);
    return o ? static_cast<cPrimitive*>(o->DynamicCast(&cPrimitive::myRTTI)) : nullptr;
  };
  cPrimitive* arms = load("CA\\Casts\\Brannoc\\Fps\\model.sca");
  cPrimitive* rifle = load("Weapons\\M4\\model.sca");
  ASSERT_NE(arms, nullptr);
  ASSERT_NE(rifle, nullptr);
  cSoldierAnimController hands;
  hands.AttachModel(arms);
  cMatrix body;
  body.Ident();
  hands.SetBodyMatrix(body);
  arms->matrix.Ident();
  arms->Update();
  rifle->Update();
  const cBone* head = arms->SearchBoneLocalName("head");
  ASSERT_NE(head, nullptr);
  const cMatrix eye = head->GetWorldMatrix();
  const cVector at = eye.GetTranslate(), forward = ~eye.Row(2), up = ~eye.Row(1);
  cViewport view;
  view.Init();
  view.SetupViewportEx(0.1f + 0.09f, 300, 1.333f, 90, 70, 0, 0, W, H);
  const cMatrix weapon = hands.GetWeaponMatrix();
  const auto alone = Frame(view, at, at + forward, up, [&] { arms->Draw(nullptr); }, "fps_arms");
  const auto held = Frame(view, at, at + forward, up, [&] {
    arms->Draw(nullptr);
    cMatrix m = weapon;
    rifle->Draw(&m);
  }, "fps_rifle");
  int shown = 0, lowerRight = 0, middle = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      if (At(held, x, y) == At(alone, x, y)) continue;
      ++shown;
      lowerRight += x >= W / 2 && y >= H / 2;
    }
  for (int y = H / 2 - 40; y < H / 2 + 40; ++y)
    for (int x = W / 2 - 40; x < W / 2 + 40; ++x) middle += At(held, x, y) != At(held, 0, 0);
  EXPECT_GT(shown, W * H / 50) << "the rifle shows";
  EXPECT_GT(lowerRight, shown * 8 / 10) << "in the lower right";
  EXPECT_EQ(middle, 0) << "the middle stays clear";
  // The muzzle (the model's first locator, read with x negated as the shots are) lies ahead, inside the frame.
  cVector muzzle, direction;
  rifle->GetLocator(0, &muzzle, &direction);
  muzzle.x = -muzzle.x;
  direction.x = -direction.x;
  hands.muzzle = {direction, muzzle};
  cVector from, along;
  hands.GetMuzzlePoint(from, along);
  const cVector d = from - at;
  const float ahead = d.Dotproduct(forward);
  EXPECT_GT(ahead, 0.4f);
  EXPECT_LT(std::fabs(d.Dotproduct(up)) / ahead, std::tan(35 * 3.14159f / 180)) << "the muzzle is in the frame";
  EXPECT_GT(along.Dotproduct(forward), 0.95f) << "and points along the view";
  hands.Detach();
  for (cPrimitive* m : {arms, rifle}) {
    m->Release();
    delete m;
  }
  cVariables::UnregisterAVar("Graphics.UseVSSkinning");
}

}  // namespace
