// The effect families on the OpenGL device with the assembled pack and the shipped definition files: a glow, a grenade
// explosion, the placed effects, engine flames with light beams, a muzzle light on a wall and FK ground smoke at fixed
// simulated times against reference images, and for the first two a later time giving another picture.
// RAVX_EFFECT_IMAGES=<folder> saves the full frames for viewing; RAVX_UPDATE_GOLDEN=1 rewrites the references.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "effects/EffectFamilies.h"
#include "game/GameRecords.h"
#include "physics/HullBlock.h"
#include "physics/HumanControl.h"
#include "physics/PhEngine.h"
#include "physics/PhObject.h"
#include "tests/physics/PhysicsFixtures.h"
#include "world/SceneTask.h"
#include "kernel/GameEngine.h"
#include "kernel/Random.h"
#include "world/BulletNodes.h"
#include "platform/d3d8/BmpWriter.h"
#include "tests/Graphics_Engine/FrameImages.h"
#include "tests/Graphics_Engine/LookAt.h"
#include "tests/Graphics_Engine/RenderFixture.h"

namespace {

const std::string BUILD = std::filesystem::absolute("../..").string();
const std::string GOLDEN = std::string(RAVX_SOURCE_DIR) + "/tests/effects/golden/";
constexpr int W = 640, H = 480;

class EffectsGl : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (!test::PackValue(BUILD, &value)) GTEST_SKIP() << "the run folder is not assembled in this build";
    previous = std::filesystem::current_path().string();
    std::filesystem::current_path(BUILD + "/run");
    ASSERT_TRUE(cFileManager::AddPack("Game.Cod", value));
    StartGlDisplay();
    render->SetFogType(-1);
    cVariables::SetPtr("System.Render", render.get());
    cVariables::CreateAVar("Graphics.Effects", 1);
    cVariables::CreateAVar("Graphics.EffectQuality", 0);
    cVariables::CreateAVar("Camera.FovMUL", 1.0f);
    for (auto [name, v] : {std::pair{"Effects.LodLevel1", 1000}, {"Effects.LodLevel2", 2000}, {"Effects.LodLevel3", 3000}})
      cVariables::CreateAVar(name, v);
    cGameEngine::SimulatedTime = 10000;
    CrtSrand(1);
  }
  void TearDown() override {
    glow.Done();
    explosion.Done();
    if (render->GetDevice()) render->DeleteAllTexture();
    if (!previous.empty()) std::filesystem::current_path(previous);
    RenderTest::TearDown();
  }
  template <class Scene>
  std::vector<u32> Frame(const Scene& scene, const char* saveAs, const cVector& eye = cVector(0, 2, -12)) {
    EXPECT_EQ(render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, sColor{0x30, 0x38, 0x48, 0xFF}, 1.0f, 0), CR_OK);
    LookAt(*render, eye, cVector(0, 2, 0), 300, 1.333f, 60, W, H);
    scene();
    render->EndFrame();
    render->ShowFrame();
    std::vector<u32> frame(size_t(W * H));
    EXPECT_TRUE(render->GetBackBuffer(frame.data(), false));
    if (const char* folder = std::getenv("RAVX_EFFECT_IMAGES")) {
      const auto bmp = platform::d3d8::EncodeBmp(frame.data(), W, H);
      test::WriteFile(std::string(folder) + "/" + saveAs + ".bmp", std::string(bmp.begin(), bmp.end()));
    }
    return frame;
  }
  static void At(u32 milliseconds) { cGameEngine::SimulatedTime = 10000 + milliseconds; }
  void Check(const std::vector<u32>& frame, const std::string& name) {
    test::CheckReference(test::Shrink(frame, W, H), W / 4, H / 4, GOLDEN + name + ".bmp", 8, 0.97);
  }

  u32 value = 0;
  std::string previous;
  cGlow glow;
  cExplosion explosion;
};

// A dust family with its buffers.
bool StartDust(cDust& dust) {
  dust.Init(0);
  return dust.BuffersLive();
}

TEST_F(EffectsGl, GrenadeGlow) {
  glow.Init(64);
  ASSERT_TRUE(glow.BuffersLive());
  const float at[3] = {0, 2, 0}, none[3] = {0, 0, 0};
  glow.Spawn(1, at, none, nullptr);
  const auto empty = Frame([] {}, "glow_empty");
  At(100);
  const auto early = Frame([&] { glow.Draw(); }, "glow_early");
  At(300);
  const auto late = Frame([&] { glow.Draw(); }, "glow_late");
  const auto small = test::Shrink(early, W, H);
  EXPECT_LT(test::Agreement(small, test::Shrink(empty, W, H), 6), 0.97) << "the glow lights the middle";
  EXPECT_LT(test::Agreement(small, test::Shrink(late, W, H), 6), 0.99) << "it fades";
  Check(early, "glow_grenade");
  const std::string log = test::ReadFile(previous + "/debug.log");
  EXPECT_EQ(log.find("***"), std::string::npos) << log;
}

TEST_F(EffectsGl, GrenadeExplosion) {
  explosion.Init(64);
  ASSERT_TRUE(explosion.BuffersLive());
  explosion.Spawn(EXPLOSION_GRENADE, cVector(0, 0.5f, 0), cVector(0, 1, 0), cVector(0, 0, 0), false);
  const auto empty = Frame([] {}, "explosion_empty");
  At(300);
  const auto early = Frame([&] { explosion.Draw(); }, "explosion_early");
  At(1200);
  const auto late = Frame([&] { explosion.Draw(); }, "explosion_late");
  const std::string log = test::ReadFile(previous + "/debug.log");
  EXPECT_EQ(log.find("***"), std::string::npos) << log;
  const auto small = test::Shrink(early, W, H);
  EXPECT_LT(test::Agreement(small, test::Shrink(empty, W, H), 6), 0.97) << "fire and smoke fill part of the frame";
  EXPECT_LT(test::Agreement(small, test::Shrink(late, W, H), 6), 0.99) << "the particles move on";
  Check(early, "explosion_grenade");
}

// The shot families with the shipped files, the camera as above: each family is ended by its test.
TEST_F(EffectsGl, ConcreteImpact) {
  cVariables::CreateAVar("Effects.TimeDiv", 2.0f);
  cVariables::CreateAVar("Effects.Distance", 0.5f);
  cVariables::CreateAVar("Effects.DistanceScaleClamp", 100);
  cBulletHit hits;
  hits.Init(64);
  ASSERT_TRUE(hits.BuffersLive());
  const float at[3] = {0, 1.5f, 0}, towards[3] = {0, 0.3f, -1};
  const cVector near(0, 2, -4);
  LookAt(*render, near, cVector(0, 2, 0), 300, 1.333f, 60, W, H);
  hits.Spawn(-1, 6, at, towards);
  hits.Spawn(-1, 7, at, towards);
  hits.Spawn(-1, 2, at, towards);
  At(150);
  const auto frame = Frame([&] { hits.Draw(); }, "bullethit_concrete", near);
  At(2000);
  const auto gone = Frame([&] { hits.Draw(); }, "bullethit_gone", near);
  hits.Done();
  EXPECT_LT(test::Agreement(test::Shrink(frame, W, H), test::Shrink(gone, W, H), 6), 0.995) << "dust and chips";
  Check(frame, "bullethit_concrete");
  const std::string log = test::ReadFile(previous + "/debug.log");
  EXPECT_EQ(log.find("***"), std::string::npos) << log;
}

TEST_F(EffectsGl, MuzzleFlash) {
  cMuzzleFire fire;
  fire.Init(64);
  const float muzzle[3] = {0, 2, 0}, barrel[3] = {1, 0, -0.4f};
  fire.Spawn(0, 2, 0, muzzle, barrel, false);
  const cVector near(-0.5f, 2.3f, -3);
  At(30);
  const auto frame = Frame([&] { fire.Draw(); }, "muzzle_flash", near);
  At(200);
  const auto gone = Frame([&] { fire.Draw(); }, "muzzle_gone", near);
  fire.Done();
  EXPECT_LT(test::Agreement(test::Shrink(frame, W, H), test::Shrink(gone, W, H), 6), 0.995) << "streak and star";
  Check(frame, "muzzle_flash");
}

TEST_F(EffectsGl, Tracer) {
  cFiredBullet tracers;
  tracers.Init(64);
  sBulletNode node{};
  node.matrix.Ident();
  node.matrix.m[8] = -1;  // flying along +x
  node.matrix.m[10] = 0;
  node.matrix.m[12] = -4;
  node.matrix.m[13] = 2;
  for (float& c : node.lastPosition) c = BULLET_UNPLACED;
  node.weaponCode = 2;
  tracers.Add(&node);
  Frame([&] { tracers.Draw(); }, "tracer_first");
  node.matrix.m[12] = 2;
  tracers.Add(&node);
  const auto frame = Frame([&] { tracers.Draw(); }, "tracer");
  const auto empty = Frame([&] { tracers.Draw(); }, "tracer_empty");
  tracers.Done();
  EXPECT_LT(test::Agreement(test::Shrink(frame, W, H), test::Shrink(empty, W, H), 2), 1.0) << "a streak";
  Check(frame, "tracer");
}

TEST_F(EffectsGl, MissileTrail) {
  cMissileSmoke smoke;
  smoke.Init(50);
  sBulletNode node{};
  node.matrix.Ident();
  node.matrix.m[13] = 2;
  std::vector<u32> frame;
  for (int step = 0; step <= 60; ++step) {
    At(u32(step * 20));
    node.matrix.m[12] = -5.0f + 0.15f * float(step);
    node.matrix.m[13] = 1.0f + 0.03f * float(step);
    if (step == 0) smoke.AttachTrail(&node);
    if (step < 60) smoke.Draw();
  }
  frame = Frame([&] { smoke.Draw(); }, "missile_trail");
  const auto empty = Frame([] {}, "missile_empty");
  smoke.Done();
  EXPECT_LT(test::Agreement(test::Shrink(frame, W, H), test::Shrink(empty, W, H), 6), 0.97) << "a trail of puffs";
  Check(frame, "missile_trail");
}

// The families that follow vehicles, weapons, hits and feet, each at a fixed simulated time, with the shipped
// definition files: the picture differs from the empty frame and matches its reference.
TEST_F(EffectsGl, CarSmokeCasesEmpBlastAndDust) {
  const std::string log = previous + "/debug.log";
  const auto empty = test::Shrink(Frame([] {}, "families_empty"), W, H);
  // The share of the shrunk frame left as it was: the small cases change only a few of its pixels.
  auto expect = [&](const std::vector<u32>& frame, const char* name, double unchanged = 0.995) {
    EXPECT_LT(test::Agreement(test::Shrink(frame, W, H), empty, 6), unchanged) << name << " draws something";
    Check(frame, name);
  };

  // A damaged car driving across, its smoke left behind.
  cCarSmoke smoke;
  smoke.Init(32);
  ASSERT_TRUE(smoke.BuffersLive());
  for (int step = 0; step <= 40; ++step) {
    At(u32(step * 50));
    const float at[3] = {-4.0f + 0.2f * float(step), 0.5f, 0};
    smoke.Update(0, CARSMOKE_MEDIUM + 2, at);
  }
  expect(Frame([&] { smoke.Draw(); }, "carsmoke"), "carsmoke");
  smoke.Done();

  // A burst of ten M4 cases thrown up and to the right, two metres in front of the camera.
  cCases cases;
  cases.Init(64, 64);
  ASSERT_TRUE(cases.BuffersLive());
  for (int shot = 0; shot < 10; ++shot) {
    At(u32(3000 + shot * 50));
    const float at[3] = {-0.6f, 2.2f, -10}, dir[3] = {0.5f, 0.8f, 0.2f}, still[3] = {0, 0, 0};
    cases.Spawn(0, 2, 0, at, dir, still);
  }
  At(3500);
  expect(Frame([&] { cases.Draw(); }, "cases"), "cases", 0.9995);
  cases.Done();

  // An EMP blast on the ground.
  cEMPExplosion emp;
  emp.Init(32);
  ASSERT_TRUE(emp.BuffersLive());
  At(5000);
  float height = 0;
  emp.Spawn(0, 0, 0, &height);
  EXPECT_GT(height, 0.0f);
  At(5250);
  expect(Frame([&] { emp.Draw(); }, "emp"), "emp");
  emp.Done();

  // A soldier running across soft soil, and a wheel rolling behind.
  cDust dust;
  ASSERT_TRUE(StartDust(dust));
  for (int step = 0; step < 20; ++step) {
    At(u32(7000 + step * 50));
    dust.Spawn(DUST_HUMAN_RUN, 0x20001, cVector(-4.0f + 0.4f * float(step), 0, 0), 5);
    dust.Spawn(DUST_VEHICLE_ROLL, 0x40003, cVector(-5.0f + 0.3f * float(step), 0, 2), 4);
  }
  At(8100);
  expect(Frame([&] { dust.Draw(); }, "dust"), "dust");
  dust.Done();
  EXPECT_EQ(test::ReadFile(log).find("***"), std::string::npos) << test::ReadFile(log);
}

// The scene task's later families, each drawn alone at a fixed simulated time.
template <class Family>
struct sDoneAtEnd {
  Family& family;
  ~sDoneAtEnd() { family.Done(); }
};

// Puffs kicked up just in front of the eye (a soldier running past the camera) would together cover the view; the
// nearest fade or are not drawn, so most of the view stays as it was, while the same puffs a few metres off show.
TEST_F(EffectsGl, DustCloseToTheEyeIsNotDrawnOverTheView) {
  cDust dust;
  sDoneAtEnd<cDust> done{dust};
  ASSERT_TRUE(StartDust(dust));
  const cVector eye(0, 2, -12);
  auto puffsAt = [&](float ahead, const char* saveAs) {
    return Frame(
        [&] {
          for (int step = 0; step < 10; ++step) {
            At(u32(20000 + step * 50));
            dust.Spawn(DUST_HUMAN_RUN, 0x20001, cVector(0.05f * float(step), 1.8f, -12 + ahead), 5);
          }
          At(20500);
          dust.Draw();
        },
        saveAs, eye);
  };
  const auto empty = test::Shrink(Frame([] {}, "dust_close_empty", eye), W, H);
  EXPECT_GT(test::Agreement(test::Shrink(puffsAt(1.2f, "dust_close"), W, H), empty, 6), 0.8) << "most of the view stays";
  EXPECT_LT(test::Agreement(test::Shrink(puffsAt(4.0f, "dust_further"), W, H), empty, 6), 0.995) << "the puffs further off show";
}

// The fragments the rasteriser shaded for what `draw` sent, alpha-tested ones included (the GL device's context is
// this thread's).
template <class Draw>
GLuint64 ShadedFragments(const Draw& draw) {
  GLuint query = 0;
  glGenQueries(1, &query);
  glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, query);
  draw();
  glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
  GLuint64 fragments = 0;
  glGetQueryObjectui64v(query, GL_QUERY_RESULT, &fragments);
  glDeleteQueries(1, &query);
  return fragments;
}

// A trail at the very end of its fade blends below half a step of an 8-bit channel: the picture is the empty one to
// the bit, and not one fragment is shaded for it; earlier in its life the same trail shows.
TEST_F(EffectsGl, FaintDustIsNotRasterised) {
  cDust dust;
  sDoneAtEnd<cDust> done{dust};
  ASSERT_TRUE(StartDust(dust));
  constexpr u32 SOFT_SOIL = 0x20001;
  const auto empty = Frame([] {}, "faint_dust_empty");
  // A run's puffs with intensity 5 live 5 x 0.35 s: at 98 % of it their opacity is 0.04 %, at half of it 25 %.
  At(30000);
  for (int i = 0; i < 10; ++i) dust.Spawn(DUST_HUMAN_RUN, SOFT_SOIL, cVector(-3.0f + 0.6f * float(i), 1, 0), 5);
  GLuint64 shaded = 0;
  auto at = [&](u32 ms, const char* saveAs) {
    At(30000 + ms);
    return Frame([&] { shaded = ShadedFragments([&] { dust.Draw(); }); }, saveAs);
  };
  const auto late = at(1715, "faint_dust_late");
  EXPECT_EQ(shaded, 0u) << "puffs nobody can see are rasterised";
  EXPECT_TRUE(late == empty) << "faint puffs changed the picture";
  const auto middle = at(875, "faint_dust_middle");
  EXPECT_GT(shaded, 10000u) << "the trail is drawn while it shows";
  EXPECT_FALSE(middle == empty);
}

// A run's trail passing the eye: its nearest puffs, faded to a fifth of their opacity or less, are the largest and
// are not rasterised (a trail 2 m off shaded 1.6 screens of fragments for a veil of a few steps), while the trail
// still shows there and further off.
TEST_F(EffectsGl, DustBesideTheEyeSkipsItsFaintestPuffs) {
  cDust dust;
  sDoneAtEnd<cDust> done{dust};
  constexpr u32 SOFT_SOIL = 0x20001;
  const cVector eye(0, 2, -12);
  const auto empty = test::Shrink(Frame([] {}, "dust_beside_empty", eye), W, H);
  struct {
    float ahead;
    double mostScreens;  // of shaded fragments
    double agreementBelow;  // with the empty view: the trail shows
    const char* saveAs;
  } const trails[] = {{2.0f, 1.2, 0.95, "dust_beside_2m"}, {5.0f, 1.3, 0.9, "dust_beside_5m"}};
  for (const auto& t : trails) {
    ASSERT_TRUE(StartDust(dust));
    At(40000);
    for (int i = 0; i < 10; ++i)
      dust.Spawn(DUST_HUMAN_RUN, SOFT_SOIL, cVector(-1.5f + 0.3f * float(i), 1.6f, -12 + t.ahead), 5);
    At(40000 + 875);
    GLuint64 shaded = 0;
    const auto frame = Frame([&] { shaded = ShadedFragments([&] { dust.Draw(); }); }, t.saveAs, eye);
    EXPECT_LE(double(shaded), t.mostScreens * W * H) << t.ahead << " m";
    EXPECT_LT(test::Agreement(test::Shrink(frame, W, H), empty, 6), t.agreementBelow) << t.ahead << " m";
    dust.Done();
  }
}

// A puff's texture is a disc inside its square: the square's corners are clear, and the puff is drawn as the
// octagon about the disc. Trails near and far (large and small puffs, mipmapped), mid-life: the picture is the one the
// squares drew (the reference), while fewer fragments are shaded than the squares' 636,592.
TEST_F(EffectsGl, DustShadesOnlyAboutItsDisc) {
  cDust dust;
  sDoneAtEnd<cDust> done{dust};
  ASSERT_TRUE(StartDust(dust));
  constexpr u32 SOFT_SOIL = 0x20001;
  At(50000);
  for (int i = 0; i < 12; ++i) {
    dust.Spawn(DUST_HUMAN_RUN, SOFT_SOIL, cVector(-2.0f + 0.35f * float(i), 1.4f, -8.5f), 5);
    dust.Spawn(DUST_HUMAN_WALK, SOFT_SOIL, cVector(-6.0f + 1.0f * float(i), 0.5f, 8.0f), 5);
  }
  At(50000 + 700);
  GLuint64 shaded = 0;
  const auto frame = Frame([&] { shaded = ShadedFragments([&] { dust.Draw(); }); }, "dust_disc");
  // The corners of the puffs that reach past the view's edge were never shaded: the cut is less than the corners'
  // eighth of the area here (about 7 %).
  EXPECT_LT(double(shaded), 0.95 * 636592) << "the clear corners are shaded";
  EXPECT_GT(double(shaded), 0.86 * 636592) << "part of a disc is missing";
  test::CheckReference(test::Shrink(frame, W, H), W / 4, H / 4, GOLDEN + "dust_disc.bmp", 1, 1.0);
}

TEST_F(EffectsGl, PlacedEffects) {
  cEffects effects;
  sDoneAtEnd<cEffects> done{effects};
  effects.Init(0);
  const std::string placements =
      "cEffects { cFire { Position { -4 0 0 } Size 500 } cSmoke { Position { -4 1 0 } Size 400 Type 0 }"
      " cSmoke { Position { 4 3 6 } Size 400 Type 1 } cElectric { Position { 0 3 0 } Size 300 }"
      " cBoom { Position { 4 1 0 } Size 300 Type 0 } cBoom { Position { 0 0 3 } Size 500 Type 1 } }";
  effects.LoadPlacementText(placements.data(), int(placements.size()));
  EXPECT_GT(effects.fire.Arrays().triangles, 0);
  EXPECT_GT(effects.signal.Arrays().triangles, 0);
  const auto empty = Frame([] {}, "placed_empty");
  At(700);
  const auto frame = Frame([&] { effects.Draw(); }, "placed_effects");
  EXPECT_LT(test::Agreement(test::Shrink(frame, W, H), test::Shrink(empty, W, H), 6), 0.97);
  Check(frame, "placed_effects");
}

TEST_F(EffectsGl, EngineFlamesAndBeams) {
  cFKEngine flames;
  cHKVolumeLight beams;
  sDoneAtEnd<cFKEngine> doneFlames{flames};
  sDoneAtEnd<cHKVolumeLight> doneBeams{beams};
  flames.Init(0);
  beams.Init(6);
  cMatrix hk, fk;
  hk.Ident();
  hk.SetTranslate(cVector(0, 10, 45));
  fk.Ident();
  fk.Yrotate(90);
  fk.SetTranslate(cVector(-2, 2, -7));
  At(400);
  const auto frame = Frame([&] {
    flames.Add(hk, 1);
    flames.Add(fk, 0);
    flames.Draw();
    const float origin[3] = {2, 6, 3};
    const float dirs[3][3] = {{0, -1, 0}, {0.6f, -1, 0}, {-0.5f, -1, 0.3f}};
    const float lengths[3] = {6, 9, 40};
    for (int i = 0; i < 3; ++i) beams.Add(origin, dirs[i], lengths[i]);
    beams.Draw();
  }, "engine_flames_beams");
  Check(frame, "engine_flames_beams");
}

TEST_F(EffectsGl, MuzzleLightOnAWall) {
  cMuzzleFireLight light;
  sDoneAtEnd<cMuzzleFireLight> done{light};
  light.Init(64);
  ASSERT_TRUE(light.BuffersLive()) << "hardware processing and pixel shader 1.4 on the GL device";
  // The colours of the muzzle-flash file's M4 entry.
  light.lightRed[2] = 1.0f;
  light.lightGreen[2] = 0.8f;
  light.lightBlue[2] = 0.5f;
  cPhEngine world;
  world.Init(cBox3d(cVector(-200, -50, -200), cVector(200, 50, 200)), 300000, 700000);
  std::vector<u8> block;
  // A wall across z = 2 facing the camera and the floor before it.
  test::AddLevel(world, test::WorldMesh({{-10, 0, 2}, {10, 0, 2}, {10, 8, 2}, {-10, 8, 2}, {-10, 0, -10}, {10, 0, -10}},
                                        {{{0, 2, 1}, HULL_FLAG_ALL}, {{0, 3, 2}, HULL_FLAG_ALL},
                                         {{4, 0, 1}, HULL_FLAG_ALL}, {{4, 1, 5}, HULL_FLAG_ALL}}),
                 block);
  const float muzzle[3] = {0.5f, 1.5f, 0.8f};
  light.Spawn(0, 2, muzzle, &world);
  ASSERT_NE(light.PatchOfSlot(0), nullptr);
  At(20);
  const auto frame = Frame([&] { light.Draw(); }, "muzzle_light");
  Check(frame, "muzzle_light");
}

TEST_F(EffectsGl, FKGroundSmoke) {
  cPhEngine world;
  world.Init(cBox3d(cVector(-200, -50, -200), cVector(200, 50, 200)), 300000, 700000);
  std::vector<u8> block;
  test::AddLevel(world, test::WorldMesh({{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}},
                                        {{{0, 2, 1}, HULL_FLAG_ALL}, {{0, 3, 2}, HULL_FLAG_ALL}}),
                 block);
  std::unique_ptr<sScenePlayer[]> players(new sScenePlayer[64]);
  sScenePlayer* table = players.get();
  cPhEngine* engine = &world;
  sCastRecord cast{};
  cast.name = const_cast<char*>("Fk");
  sSoldierRecord record{};
  record.id = 1;
  record.cast = &cast;
  cPhObject body;
  body.position = cVector(0, 1.5f, 0);
  body.axis[0] = cVector(1, 0, 0);
  body.axis[1] = cVector(0, 1, 0);
  body.axis[2] = cVector(0, 0, 1);
  body.velocity = cVector(2, 0, 0);
  cHumanControl control;
  control.Set(&body);
  record.control = &control;
  players[0].record = &record;
  cFKSmoke smoke;
  sDoneAtEnd<cFKSmoke> done{smoke};
  smoke.Init(&engine, &table);
  std::vector<u32> frame;
  for (int f = 0; f < 24; ++f) {
    At(u32(40 * f));
    body.position.x = -3 + 0.25f * float(f);
    frame = Frame([&] { smoke.Draw(); }, "fk_smoke");
  }
  control.Set(nullptr);
  Check(frame, "fk_smoke");
}
}  // namespace
