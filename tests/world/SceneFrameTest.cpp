// The scene task's frame: the rules it applies (smoke, fog, distance factor, flags, turret muzzles, the hand wheel,
// the view angles, the shadow tiles and fade), the order of one world frame on the recording device against a
// stored trace, its gates, the menu-only and dedicated frames, and the screenshot numbering.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Graphics_Engine/Camera.h"
#include "game/Base.h"
#include "gui/MenuObject.h"
#include "gui/MenuPage.h"
#include "menus/HumanView.h"
#include "physics/HumanControl.h"
#include "physics/PhObject.h"
#include "tests/world/SceneTaskFixture.h"
#include "world/Gamma.h"
#include "world/HudFrameData.h"
#include "world/ObjectShadows.h"
#include "world/SceneFrame.h"
#include "world/WorldRender.h"

namespace {

constexpr float PI = 3.14159265358979f;

void ExpectNear(const cVector& a, const cVector& b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(VehicleSmoke, HealthStepsAndNamesInAnyCase) {
  struct sCase {
    const char* name;
    float health;
    bool smokes;
    int type;
  };
  const sCase cases[] = {{"Car", 0.7f, false, 0},    {"Car", 0.6f, true, 0},     {"Car", 0.4f, true, 1},
                         {"Car", 0.1f, true, 2},     {"cAR", 0.6f, true, 0},     {"hmlav_M2", 0.4f, true, 4},
                         {"APC", 0.1f, true, 8},     {"Gunbase", 0.1f, false, 0}, {"Car", std::nanf(""), false, 0},
                         {nullptr, 0.1f, false, 0}};
  for (const sCase& c : cases) {
    cVector point(9, 9, 9);
    int type = -1;
    EXPECT_EQ(VehicleSmoke(c.name, c.health, &point, &type), c.smokes) << (c.name ? c.name : "null") << c.health;
    if (c.smokes) {
      EXPECT_EQ(type, c.type) << c.name << c.health;
    }
  }
  cVector point;
  int type;
  ASSERT_TRUE(VehicleSmoke("car", 0.3f, &point, &type));
  ExpectNear(point, cVector(-0.621f, 0.47f, -1.232f));
}

TEST(FrameRules, FogDistanceFlagsAndMovingParts) {
  EXPECT_EQ(DrawnFogEnd(0), 180.0f);
  EXPECT_EQ(DrawnFogEnd(450), 450.0f);
  const std::pair<float, float> zooms[] = {{0.98f, 3.0f}, {0.99f, 1.5f}, {1.0f, 1.5f}, {0.0f, 1.5f}};
  for (const auto& [zoom, factor] : zooms) EXPECT_EQ(FrameDistanceFactor(1.5f, zoom), factor) << zoom;
  EXPECT_STREQ(BaseFlagFile(0), "Bases\\red.sca");
  EXPECT_STREQ(BaseFlagFile(1), "Bases\\green.sca");
  EXPECT_STREQ(BaseFlagFile(2), "Bases\\none.sca");
  EXPECT_EQ(BaseFlagFile(3), nullptr);
  EXPECT_EQ(BaseFlagFile(-1), nullptr);
  EXPECT_FLOAT_EQ(MovingPartsAdvance(1500, 1000, 2.0f, false), 1.0f);
  EXPECT_FLOAT_EQ(MovingPartsAdvance(1500, 1000, 2.0f, true), -1.0f);
}

// The angle of a direction about y, measured as the muzzle math turns it.
float Heading(const cVector& d) { return std::atan2(d.x, d.z); }

TEST(TurretMuzzles, DualFireSpreadsTheTwoDirectionsOnlyWhenAimingDown) {
  sTurretAim aim{};
  aim.upDown = 0;
  aim.leftRight = 0.3f;
  aim.heading = 0.2f;
  aim.udMax = 0.5f;
  aim.spread = 0.1f;
  aim.p = cVector(0.4f, 1, 2);
  aim.d = cVector(0, 0, 1);
  aim.q = cVector(0, 1, 0);
  aim.mount = cVector(1, 2, 3);

  cVector base = aim.d;
  base.Forgat(cVector(0, 1, 0), 0.5f);
  const sTurretMuzzles single = TurretMuzzles(aim);
  ExpectNear(single.direction[0], base);
  ExpectNear(single.direction[1], base);  // d mirrored in x is d itself here

  aim.dualFire = true;
  aim.upDown = -0.5f;  // ud / UDMAX = -1
  const sTurretMuzzles dual = TurretMuzzles(aim);
  cVector down = aim.d;
  down.Forgat(cVector(1, 0, 0), -0.5f);
  cVector left = down, right = down;
  left.Forgat(cVector(0, 1, 0), 0.5f - 0.1f);
  right.Forgat(cVector(0, 1, 0), 0.5f + 0.1f);
  ExpectNear(dual.direction[0], left);
  ExpectNear(dual.direction[1], right);

  aim.upDown = 0.25f;  // a positive ratio: no spread
  const sTurretMuzzles up = TurretMuzzles(aim);
  EXPECT_NEAR(Heading(up.direction[0]), Heading(up.direction[1]), 1e-5f);

  // The two muzzle points mirror each other before the turn; with no aim the mount moves them by (-x, +y, -z).
  sTurretAim still{};
  still.p = cVector(0.4f, 1, 2);
  still.mount = cVector(1, 2, 3);
  const sTurretMuzzles placed = TurretMuzzles(still);
  ExpectNear(placed.position[0], cVector(-0.6f, 3, -1));
  ExpectNear(placed.position[1], cVector(-1.4f, 3, -1));
}

TEST(SteeringWheel, TurnsBySteeringTiltsToTheLocatorAndMovesIntoTheVehicle) {
  cMatrix vehicle;
  vehicle.Ident();
  vehicle.SetTranslate(cVector(10, 0, 0));
  // An upright locator direction: the wheel lies flat (tilted a quarter turn about x).
  const cMatrix flat = SteeringWheelMatrix(0, cVector(0, 1, 0.5f), cVector(0, 1, 0), vehicle);
  ExpectNear(flat.GetTranslate(), cVector(10, 1, 0.5f));
  cVector axis(0, 0, 1);
  axis.Rotate_w0(flat);
  EXPECT_NEAR(std::fabs(axis.y), 1.0f, 1e-5f);
  // Half steering turns the wheel by 45 degrees about its own axis first.
  const cMatrix steered = SteeringWheelMatrix(0.5f, cVector(0, 0, 0), cVector(0, 0, 1), vehicle);
  cVector spoke(1, 0, 0);
  spoke.Rotate_w0(steered);
  EXPECT_NEAR(spoke.Len(), 1.0f, 1e-5f);
  EXPECT_NEAR(std::fabs(spoke.x), std::sqrt(0.5f), 1e-4f);
}

TEST(LocalViewAngles, LevelUpAndDown) {
  struct sCase {
    cVector up, forward;
    float elevation;
  };
  // The body's z axis (where it looks) and y axis: level, straight up, straight down.
  const sCase cases[] = {{{0, 1, 0}, {0, 0, 1}, 90}, {{0, 0, -1}, {0, 1, 0}, 0}, {{0, 0, 1}, {0, -1, 0}, 180}};
  for (const sCase& c : cases) {
    cMatrix body;
    body.Ident();
    body.SetRow(1, c.up);
    body.SetRow(2, c.forward);
    body.SetTranslate(cVector(5, 6, 7));
    float elevation = -1, heading = -1;
    LocalViewAngles(body, &elevation, &heading);
    EXPECT_NEAR(elevation, c.elevation, 1e-3f) << c.elevation;
    EXPECT_NEAR(heading, 0.0f, 1e-3f);
  }
  cMatrix turned;
  turned.Yrotate(90);
  float elevation, heading;
  LocalViewAngles(turned, &elevation, &heading);
  EXPECT_NEAR(std::fabs(heading), 90.0f, 1e-3f);
}

TEST(ShadowAtlas, TilesRunDownTheColumnsAndFadeToWhite) {
  struct sCase {
    int tile, x, y;
    float u, v;
  };
  const sCase tiles[] = {{0, 0, 0, 0, 0}, {2, 0, 128, 0, 0.5f}, {5, 64, 64, 0.25f, 0.25f}, {15, 192, 192, 0.75f, 0.75f}};
  for (const sCase& c : tiles) {
    const sShadowTile t = ShadowTile(c.tile);
    EXPECT_EQ(t.x, c.x) << c.tile;
    EXPECT_EQ(t.y, c.y) << c.tile;
    EXPECT_FLOAT_EQ(t.u, c.u) << c.tile;
    EXPECT_FLOAT_EQ(t.v, c.v) << c.tile;
  }
  struct sFade {
    float nearD, farD, distance;
    u32 colour;
  };
  const sFade fades[] = {{10, 50, 50, 0xFFFFFF},  {10, 50, 10, 0x141428}, {10, 50, 2, 0x141428},
                         {10, 50, 30, 0x898993},   {20, 20, 20, 0x141428}, {30, 20, 25, 0x141428},
                         {10, 50, std::nanf(""), 0x141428}};
  for (const sFade& f : fades)
    EXPECT_EQ(ShadowFadeColour(20, 20, 40, f.nearD, f.farD, f.distance), f.colour) << f.nearD << " " << f.farD
                                                                                    << " " << f.distance;
}

// Soldiers on bodies the test places; a slot with only a control is a corpse.
struct sCasterScene {
  sCasterScene() {
    for (int i = 0; i < 4; ++i) {
      bodies[i].position = cVector(float(10 - 2 * i), 0, 0);
      bodies[i].boxSize = cVector(1, 2, 1);
      controls[i].Set(&bodies[i]);
      records[i] = sSoldierRecord{};
      records[i].control = &controls[i];
      records[i].currentWeapon = -1;
      players[i].model = &models[i];
      players[i].record = &records[i];
    }
    // Slot 3 is the nearest, but a corpse.
    players[3].record = nullptr;
    players[3].control = &controls[3];
  }
  ~sCasterScene() {
    for (int i = 0; i < 4; ++i) {
      controls[i].Set(nullptr);
      players[i].model = nullptr;
    }
  }
  cPhObject bodies[4];
  cHumanControl controls[4];
  sSoldierRecord records[4];
  cPrimitive models[4];
  sScenePlayer players[SCENE_PLAYERS];
};

class ShadowCastersTest : public SceneTaskTest {
 protected:
  void SetUp() override {
    SceneTaskTest::SetUp();
    SetWorldRenderForTests(render.get());
    camera.position = cVector(0, 0, 0);
    camera.direction = cVector(1, 0, 0);
  }
  void TearDown() override {
    SetWorldRenderForTests(nullptr);
    SceneTaskTest::TearDown();
  }
  cCamera camera;
};

TEST_F(ShadowCastersTest, CorpsesSortLastAndPlayersTakeTheTilesAfterTheVehicles) {
  sCasterScene scene;
  cObjectShadows shadows;
  shadows.Init(SCENE_PLAYERS, SHADOW_PROJECTORS, nullptr);
  shadows.SetShadowColour(20, 20, 40, 10, 50);
  shadows.SortCasters(scene.players, camera.position, 2);
  EXPECT_EQ(shadows.GetCaster(0), 2);
  EXPECT_EQ(shadows.GetCaster(1), 1);
  EXPECT_EQ(shadows.GetCaster(2), 0);
  // The corpse and the empty slots share the unsorted distance and keep slot order.
  EXPECT_EQ(shadows.GetCaster(3), 3);
  EXPECT_EQ(shadows.GetCaster(4), 4);

  shadows.RenderCaster(scene.players, 2, &camera);
  EXPECT_EQ(shadows.GetTile(2), 0);
  const cViewport* viewport = render->GetViewport();
  EXPECT_EQ(viewport->GetXpos(), 0.0f);
  EXPECT_EQ(viewport->GetYpos(), 128.0f);
  EXPECT_EQ(viewport->GetWidht(), 63.0f);
  const sShadowTile tile = ShadowTile(shadows.GetFirstTile() + shadows.GetTile(2));
  EXPECT_EQ(tile.u, 0.0f);
  EXPECT_EQ(tile.v, 0.5f);

  // Behind the camera, or beyond the far distance: no tile.
  camera.direction = cVector(-1, 0, 0);
  shadows.RenderCaster(scene.players, 1, &camera);
  EXPECT_EQ(shadows.GetTile(1), -1);
  camera.direction = cVector(1, 0, 0);
  shadows.SetShadowColour(20, 20, 40, 1, 5);
  shadows.RenderCaster(scene.players, 0, &camera);
  EXPECT_EQ(shadows.GetTile(0), -1);
  // The corpse still gets one while the budget lasts.
  shadows.SetShadowColour(20, 20, 40, 10, 50);
  shadows.RenderCaster(scene.players, 3, &camera);
  EXPECT_EQ(shadows.GetTile(3), 1);
  EXPECT_EQ(shadows.GetDrawnCount(), 2);

  // A new sort forgets the tiles.
  shadows.SortCasters(scene.players, camera.position, 0);
  EXPECT_EQ(shadows.GetTile(2), -1);
  EXPECT_EQ(shadows.GetTile(3), -1);
}

TEST_F(ShadowCastersTest, AnAtlasThatCannotBeTheTargetDrawsNothingAndGivesTheBackBufferBack) {
  cVehicleShadows shadows;
  shadows.Init(SCENE_VEHICLES, SHADOW_PROJECTORS, nullptr);
  sSceneVehicle slots[SCENE_VEHICLES];
  for (int i = 0; i < SCENE_VEHICLES; ++i) slots[i].matrix.Ident();
  shadows.SortCasters(slots, camera.position);
  // Unused slots all lie at the origin: equal distances keep slot order.
  for (int j = 0; j < SCENE_VEHICLES; ++j) EXPECT_EQ(shadows.GetCaster(j), j);
  rec->ClearRecording();
  EXPECT_FALSE(shadows.BeginRender());
  shadows.EndRender();
  for (int j = 0; j < SCENE_VEHICLES; ++j) EXPECT_EQ(shadows.GetTile(j), -1);
  EXPECT_TRUE(Calls("Clear").empty());
  EXPECT_TRUE(Calls("EndScene").empty());
}

// The AI plug-in's drawing, noted in the device's call log.
class cTracingAi : public cAIPlugin {
 public:
  void Release() override {}
  void Draw() override {
    if (log) log->push_back("ai Draw");
  }
  std::vector<std::string>* log = nullptr;
};

std::vector<std::string>* EffectLog = nullptr;
void NoteEffect(const char* operation, intptr_t value) {
  if (EffectLog) EffectLog->push_back("fx " + std::string(operation) + " " + std::to_string(value));
}

// The render states and device calls the frame's order shows.
bool Traced(const std::string& call) {
  static const char* const kept[] = {"fx ",   "ai ",    "BeginScene", "EndScene", "Clear ", "Present",
                                     "SetRenderState 28 ", "SetRenderState 34 ", "SetRenderState 35 ",
                                     "SetRenderState 36 ", "SetRenderState 37 ", "SetRenderState 38 ",
                                     "SetTransform 3",     "LightEnable ",       "SetGammaRamp"};
  for (const char* k : kept)
    if (call.rfind(k, 0) == 0) return true;
  return false;
}

class SceneFrameTest : public SceneTaskTest {
 protected:
  void SetUp() override {
    SceneTaskTest::SetUp();
    CopyHudFiles();
    Start();
    ai.log = &rec->calls;
    AiPlugin = &ai;
    EffectLog = &rec->calls;
    EffectsProbe = NoteEffect;
    cVariables::SetPtr("Network.Send", &send);
    *task->enableRender = 1;
    MenuActive = 0;
    IsDedicatedServer = 0;
  }
  void TearDown() override {
    EffectsProbe = nullptr;
    EffectLog = nullptr;
    AiPlugin = nullptr;
    IsDedicatedServer = 0;
    NoViewer = 0;
    cVariables::SetPtr("Network.Send", nullptr);
    SceneTaskTest::TearDown();
  }
  std::vector<std::string> Frame() {
    rec->ClearRecording();
    Handle(EV_SYS_FRAME);
    std::vector<std::string> out;
    for (const std::string& call : rec->calls)
      if (Traced(call)) out.push_back(call);
    return out;
  }
  static bool Has(const std::vector<std::string>& trace, const std::string& call) {
    for (const std::string& c : trace)
      if (c == call) return true;
    return false;
  }

  cNetworkSend send{false, true, nullptr};
  cTracingAi ai;
};

TEST_F(SceneFrameTest, AWorldFrameDrawsInItsFixedOrder) {
  task->fogEnd = 0;
  task->effectsSwitch = 1;
  const u32 frames = FrameCounter;
  cGameEngine::SimulatedTime = 5000;
  const std::vector<std::string> trace = Frame();
  EXPECT_EQ(FrameCounter, frames + 1);
  std::string text;
  for (const std::string& call : trace) text += call + "\n";
  const std::string golden = std::string(RAVX_WORLD_TEST_DIR) + "/golden/world_frame.txt";
  if (std::getenv("RAVX_UPDATE_GOLDEN")) test::WriteFile(golden, text);
  EXPECT_EQ(text, test::ReadFile(golden));
  // The fog ends at 180 when the level gives 0.
  EXPECT_TRUE(Has(trace, "SetRenderState 37 " + std::to_string(std::bit_cast<u32>(180.0f)))) << text;
  // The particle families draw in their order inside the bracket, the AI after them, and the HUD last of all.
  const char* const order[] = {"fx FKSmoke.Draw 0", "fx Effects.Draw 0", "fx HKVolumeLight.Draw 0",
                               "fx MuzzleFireLight.Draw 0", "fx BulletHit.Draw 0", "fx FKEngine.Draw 0",
                               "fx Dust.Draw 0", "fx CarSmoke.Stop 31", "fx CarSmoke.Draw 0",
                               "fx EMPExplosion.Draw 0", "fx MissileSmoke.Draw 0", "fx Cases.Draw 0",
                               "fx MuzzleFire.Draw 0", "fx FiredBullet.Draw 0", "ai Draw",
                               "EndScene", "Present"};
  size_t at = 0;
  for (const char* step : order) {
    while (at < trace.size() && trace[at] != step) ++at;
    EXPECT_LT(at, trace.size()) << step << " missing or out of order\n" << text;
  }
}

TEST_F(SceneFrameTest, GatesMenuFramesAndTheDedicatedFrame) {
  const u32 frames = FrameCounter;
  // A lost device skips the whole frame.
  render->deviceLost = true;
  platform::RecordingSetup().cooperativeLevels = {D3DERR_DEVICELOST};
  EXPECT_TRUE(Frame().empty());
  render->deviceLost = false;
  platform::RecordingSetup().cooperativeLevels = {D3D_OK};

  // A failed BeginFrame shows nothing.
  platform::RecordingSetup().cooperativeLevels = {D3DERR_DEVICELOST};
  std::vector<std::string> trace = Frame();
  EXPECT_FALSE(Has(trace, "Present"));
  EXPECT_EQ(FrameCounter, frames);
  render->deviceLost = false;
  platform::RecordingSetup().cooperativeLevels = {D3D_OK};

  // No rendering and no menu: nothing at all.
  *task->enableRender = 0;
  MenuActive = 0;
  EXPECT_FALSE(Has(Frame(), "BeginScene"));

  // The menu-only frame, the gamma of the mode applied once after the first.
  MenuActive = 1;
  task->gammaPending = 1;
  GammaEnabled = 1;
  GammaMode = GAMMA_MODE_NORMAL;
  cVariables::CreateAVar("Graphics.Gamma", 1.0f);
  cVariables::CreateAVar("Gamma.Gamma_R", 1.0f);
  SetGammaRenderForTests(render.get());
  trace = Frame();
  EXPECT_TRUE(Has(trace, "BeginScene") && Has(trace, "Present"));
  EXPECT_TRUE(Has(trace, "Clear 0 0x3 0xFF102040 1 0"));
  EXPECT_EQ(task->gammaPending, 0);
  EXPECT_FALSE(Has(trace, "ai Draw"));
  const auto gammaAfter = [](const std::vector<std::string>& t) {
    return std::find(t.begin(), t.end(), "SetGammaRamp 1") != t.end() ||
           std::find(t.begin(), t.end(), "SetGammaRamp 0") != t.end();
  };
  EXPECT_TRUE(gammaAfter(trace));
  EXPECT_FALSE(gammaAfter(Frame())) << "applied once";
  SetGammaRenderForTests(nullptr);

  // A session with the menu up: the sky and the menu, no world.
  *task->enableRender = 1;
  trace = Frame();
  EXPECT_TRUE(Has(trace, "Present"));
  EXPECT_FALSE(Has(trace, "ai Draw"));
  EXPECT_FALSE(Has(trace, "fx FiredBullet.Draw 0"));
  EXPECT_EQ(FrameCounter, frames);

  // The dedicated server: a black frame with the menu, no world.
  MenuActive = 0;
  IsDedicatedServer = 1;
  trace = Frame();
  EXPECT_TRUE(Has(trace, "Clear 0 0x3 0x00000000 1 0")) << trace.size();
  EXPECT_FALSE(Has(trace, "ai Draw"));
  EXPECT_EQ(FrameCounter, frames);

  // Nobody at its screen: no frame at all, and the status goes to the log, once in a while.
  NoViewer = 1;
  cGameEngine::SimulatedTime = 100000;
  trace = Frame();
  EXPECT_FALSE(Has(trace, "Clear 0 0x3 0x00000000 1 0"));
  EXPECT_FALSE(Has(trace, "Present"));
  const std::string log = test::ReadFile("debug.log");
  EXPECT_NE(log.find("---\tServer: map "), std::string::npos);
  cGameEngine::SimulatedTime = 101000;
  Frame();
  EXPECT_EQ(test::ReadFile("debug.log"), log) << "not every pass";
  NoViewer = 0;
}

// A loaded level waiting for the start key meets its effects' draw states once, on the menu's frame and with no
// effect spawned, so that the device builds their code before play; the next wait meets them again.
TEST_F(SceneFrameTest, TheWaitForTheStartKeyWarmsTheEffectsOnce) {
  *task->enableRender = 1;
  task->effectsSwitch = 1;
  MenuActive = 1;
  // The warming draws: one triangle each, from the first index of a family's arrays.
  const auto warmingDraws = [&] {
    Frame();
    int n = 0;
    for (const std::string& call : rec->calls)
      n += call.rfind("DrawIndexedPrimitive 4 0 3 ", 0) == 0 && call.substr(call.size() - 2) == " 1";
    return n;
  };
  const auto warmedLines = [] {
    const std::string log = test::ReadFile("debug.log");
    int n = 0;
    for (size_t at = log.find("---\tDraw states warmed in "); at != std::string::npos;
         at = log.find("---\tDraw states warmed in ", at + 1))
      ++n;
    return n;
  };
  WaitingForStartKey = 0;
  EXPECT_EQ(warmingDraws(), 0) << "no level waits";
  WaitingForStartKey = 1;
  const int first = warmingDraws();
  EXPECT_GT(first, 0) << "a draw for each material of each family with buffers";
  EXPECT_EQ(warmedLines(), 1);
  EXPECT_EQ(warmingDraws(), 0) << "once a wait";
  EXPECT_FALSE(Has(Frame(), "fx FiredBullet.Draw 0")) << "the world is not drawn";
  WaitingForStartKey = 0;
  Frame();
  WaitingForStartKey = 1;
  EXPECT_EQ(warmingDraws(), first);
  EXPECT_EQ(warmedLines(), 2);
  WaitingForStartKey = 0;
}

TEST_F(SceneFrameTest, AScreenshotTakesTheNextFreeNumberAndHidesTheHud) {
  cHud* hud = task->GetView()->GetHud();
  cGameEngine::SimulatedTime = 5000;
  Frame();
  ASSERT_EQ(hud->LastUpdateTime, 5000u);
  ScreenshotCounter = 3;
  task->screenshotRequest = 1;
  cGameEngine::SimulatedTime = 6000;
  Frame();
  EXPECT_TRUE(Logged("---\tScreenshot: ScreenShot_3.bmp"));
  EXPECT_EQ(ScreenshotCounter, 4);
  EXPECT_EQ(task->screenshotRequest, 0);
  EXPECT_EQ(hud->LastUpdateTime, 5000u) << "no HUD in the frame of the screenshot";

  // An earlier run's pictures are never overwritten.
  std::filesystem::remove("ScreenShot_3.bmp");
  for (const char* name : {"ScreenShot_0.bmp", "ScreenShot_1.bmp", "ScreenShot_2.bmp"}) test::WriteFile(name, "x");
  ScreenshotCounter = 0;
  task->screenshotRequest = 1;
  Frame();
  EXPECT_EQ(ScreenshotCounter, 4) << "written as ScreenShot_3.bmp";
  EXPECT_EQ(test::ReadFile("ScreenShot_0.bmp"), "x");
}

// What the frames hand the HUD about the other soldiers: the viewed soldier in slot 0, the one in sight in slot 1 and
// the one out of sight in slot 2.
TEST_F(SceneFrameTest, HudTagsAndTargetsOfTheOtherSoldiers) {
  cPhObject bodies[3];
  cHumanControl controls[3];
  sSoldierRecord records[3] = {};
  sPlayerSlot slots[3] = {};
  cPrimitive models[3];
  for (int i = 0; i < 3; ++i) {
    bodies[i].position = cVector(0, 0, float(5 * i));
    bodies[i].boxSize = cVector(1, 2, 1);
    controls[i].Set(&bodies[i]);
    slots[i].id = i;
    records[i].control = &controls[i];
    records[i].currentWeapon = -1;
    records[i].playerSlot = &slots[i];
    records[i].team = 1;
    ScenePlayers[i].record = &records[i];
    ScenePlayers[i].model = &models[i];
  }
  records[0].cast = FpsCast();
  task->GetView()->AttachScenePlayer(&ScenePlayers[0]);
  // A name that fills its field without an ending zero: the tag takes the field and stops there.
  std::memset(slots[1].name, 'n', sizeof slots[1].name);
  slots[1].local = 1;
  std::snprintf(slots[2].name, sizeof slots[2].name, "far");
  cBase::LocalSight[1] = 1;
  cBase::LocalSight[2] = 0;

  Frame();
  EXPECT_EQ(std::string(HudNameTags[1].text), "[" + std::string(sizeof slots[1].name, 'n') + "]");
  EXPECT_EQ(HudNameTags[1].state, 1);
  ASSERT_EQ(HudTargetCount, 1);
  EXPECT_NEAR(HudTargets[0].world.z, 5.0f, 1e-3f);
  EXPECT_EQ(HudNameTags[2].state, 0);
  EXPECT_EQ(HudNameTags[2].distance, 100000.0f);
  EXPECT_NEAR(HudNameTags[2].world.y, 2.0f, 1e-4f) << "the head of the soldier out of sight";
  EXPECT_NEAR(HudNameTags[2].world.z, 10.0f, 1e-3f);
  EXPECT_EQ(HudNameTags[2].team, 1);
  // The list starts again each frame.
  Frame();
  EXPECT_EQ(HudTargetCount, 1);

  // While the menu is up the screen points stand still.
  const cVector marked(7, 7, 7);
  HudNameTags[1].screen = marked;
  MenuActive = 1;
  Frame();
  EXPECT_EQ(HudNameTags[1].screen.x, marked.x);
  MenuActive = 0;
  Frame();
  EXPECT_NE(HudNameTags[1].screen.x, marked.x);

  task->GetView()->AttachScenePlayer(nullptr);
  for (int i = 0; i < 3; ++i) {
    cBase::LocalSight[i] = 0;
    controls[i].Set(nullptr);
    ScenePlayers[i].record = nullptr;
    ScenePlayers[i].model = nullptr;
  }
}

// The scoreboard is refreshed in every frame while it is shown, in the form its page was opened with.
TEST_F(SceneFrameTest, AShownScoreBoardFollowsItsFormEachFrame) {
  cMenuPage* page = task->GetView()->GetHud()->GetScoreBoard();
  ASSERT_NE(page, nullptr);
  sMenuNode* node = page->FindByName("txtIntermediate");
  ASSERT_NE(node, nullptr);
  cMenuObject* intermediate = node->element;
  intermediate->SetVisible(false);
  page->SetVisible(false);
  page->OpenedInGame = 1;
  Frame();
  EXPECT_FALSE(intermediate->IsVisible()) << "a hidden scoreboard is left alone";
  page->SetVisible(true);
  Frame();
  EXPECT_TRUE(intermediate->IsVisible());
  page->OpenedInGame = 0;
  Frame();
  EXPECT_FALSE(intermediate->IsVisible());
  page->SetVisible(false);
}

}  // namespace
