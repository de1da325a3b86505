// The demo level on the OpenGL device, end to end: the real task engine with the physics task and the scene task
// loads the level, the test plays the game rules' part by posting the requests that build a soldier and a car, the
// engine's own frames draw the world, and the picture is compared with a stored reference; and the gun base's mounted
// gun is drawn on its pit.
// RAVX_LEVEL_IMAGES=<folder> saves the full frame for viewing; RAVX_UPDATE_GOLDEN=1 rewrites the reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Graphics_Engine/Camera.h"
#include "game/GameGlobals.h"
#include "game/GameRecords.h"
#include "kernel/Events.h"
#include "kernel/FileManager.h"
#include "kernel/GameEngine.h"
#include "kernel/NetworkSend.h"
#include "kernel/TaskRegistry.h"
#include "kernel/Timer.h"
#include "kernel/Variables.h"
#include "menus/FrontEndGlobals.h"
#include "menus/Hud.h"
#include "menus/HumanView.h"
#include "physics/PhysicsTask.h"
#include "platform/d3d8/BmpWriter.h"
#include "platform/win/Clock.h"
#include "tests/Graphics_Engine/FrameImages.h"
#include "tests/Graphics_Engine/RenderFixture.h"
#include "tests/world/RunFolderPacks.h"
#include "physics/CarControl.h"
#include "physics/CarSeats.h"
#include "physics/HumanControl.h"
#include "physics/ObjectControl.h"
#include "physics/PhObject.h"
#include "world/SceneFrame.h"
#include "world/SceneTask.h"
#include "world/SoldierAnimController.h"
#include "world/WorldRequest.h"

namespace {

const std::string BUILD = std::filesystem::absolute("../..").string();
constexpr int W = 640, H = 480;

std::vector<sEvent> replies;

void Watcher(sEvent* event) {
  if (event->id == EV_SYS_INIT) {
    for (u32 id : {EV_GAME_SOLDIER_CREATED, EV_GAME_VEHICLE_CREATED}) cGameEngine::SubscribeToEvent(id);
    return;
  }
  if (EventGroup(event->id) != EV_GROUP_SYS) replies.push_back(*event);
}

class DemoFrameGl : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (!test::PackValue(BUILD, &packValue)) GTEST_SKIP() << "the run folder is not assembled in this build";
    test::OpenRunFolderPacks(BUILD, packValue);
    if (HasFatalFailure()) return;
    cVariables::CreateAVar("Graphics.UseVSSkinning", 0);
    StartGlDisplay();
    cVariables::SetPtr("System.Render", render.get());
    cVariables::SetPtr("Network.Send", &send);
    platform::UseManualClock(1000);
    cTimer::Restart();
    cGameEngine::Init();
    cGameEngine::InitTime();
    replies.clear();
    // Naming both tasks' code links their registrations in.
    ASSERT_EQ(EngineTaskHandler(ENGINE_TASK_PHYSICS), &PhysicsTaskHandler);
    const char* const* casts = nullptr;
    ASSERT_GT(cSceneTask::SceneCasts(0, &casts), 0);
    cGameEngine::GenerateNewMailbox(EngineTaskHandler(ENGINE_TASK_PHYSICS), 500);
    // With no soldier of its own the view's camera stands where these values put it.
    const std::pair<const char*, float> eye[] = {{"Head_Pos_X", 0},      {"Head_Pos_Y", 3},      {"Head_Pos_Z", 10},
                                                 {"Head_Rotate_X", 0.25f},{"Head_Rotate_Y", 3.1416f}, {"Head_Rotate_Z", 0}};
    for (const auto& [name, value] : eye) cVariables::CreateAVar(name, value);
    const sGameTaskType& type = GameTaskType(GAME_TASK_SCENE);
    task = static_cast<cSceneTask*>(type.Create());
    cGameEngine::GenerateNewMailbox(type.handler, SCENE_TASK_MAILBOX);
    cGameEngine::GenerateNewMailbox(Watcher, 500);
    Advance(5);
    ASSERT_NE(task, nullptr);
  }
  void TearDown() override {
    if (task) {
      cGameEngine::AddSystemEvent(EV_SYS_SHUTDOWN, nullptr);
      cGameEngine::TickUntilDelivered(EV_SYS_SHUTDOWN);
      GameTaskType(GAME_TASK_SCENE).Free(task);
    }
    cGameEngine::Done();
    platform::UseSystemClock();
    cVariables::SetPtr("System.Render", nullptr);
    cVariables::SetPtr("Network.Send", nullptr);
    MenuActive = 0;
    IsServer = 0;
    if (render && render->GetDevice()) render->DeleteAllTexture();
    RenderTest::TearDown();
  }
  static void Advance(int ms) {
    for (int i = 0; i < ms; ++i) {
      platform::AdvanceManualClock(1);
      cGameEngine::Tick();
    }
  }
  // Posts a request as the game rules do and runs until its reply names the record.
  static bool Ask(u32 id, sWorldRequest* request, u32 reply) {
    replies.clear();
    cGameEngine::AddEvent(id, request);
    for (int i = 0; i < 1000; ++i) {
      Advance(1);
      for (const sEvent& e : replies)
        if (e.id == reply) return e.data == request->record;
    }
    return false;
  }

  u32 packValue = 0;
  cNetworkSend send{true, false, nullptr};
  cSceneTask* task = nullptr;
  char level[64] = "Demo";
  // The game rules' records: the scene holds them until its shutdown, after the test's body.
  char castName[8] = "Hunter";
  char tps[32] = "CA\\Casts\\Hunter\\Tps\\";
  sCastRecord cast{1, castName, 1, nullptr, tps, 0, {}, 100.0f, 20.0f, nullptr};
  // Loads the demo level and lets it settle; the frame is the server's.
  void LoadLevelAsServer() {
    cGameEngine::AddEvent(EV_GAME_LEVEL_NAME, level);
    for (int i = 0; i < 5000 && !task->sceneLoaded; ++i) Advance(1);
    ASSERT_TRUE(task->sceneLoaded);
    Advance(20);
    IsServer = 1;
  }

  // The game rules' soldier (a Hunter) and the demo car, built through the requests the rules post.
  void BuildSoldierAndCar() {
    soldier.id = soldier.objectNumber = 11;
    soldier.cast = &cast;
    soldier.castClass = 2;
    soldier.playerSlot = &player;
    soldier.currentWeapon = -1;
    sWorldRequest soldierRequest{11, "CA\\Casts\\Hunter\\Tps", &soldier};
    ASSERT_TRUE(Ask(EV_GAME_CREATE_SOLDIER, &soldierRequest, EV_GAME_SOLDIER_CREATED));
    car.objectNumber = 21;
    car.wheelCount = 4;
    car.alive = 1;
    car.maxDamage = 100;
    car.name = carName;
    sWorldRequest carRequest{21, "Vehicles\\Car", &car};
    ASSERT_TRUE(Ask(EV_GAME_CREATE_VEHICLE, &carRequest, EV_GAME_VEHICLE_CREATED));
  }
  // Lets the engine draw a few frames and takes the last; RAVX_LEVEL_IMAGES keeps it as `name`.bmp.
  void Shoot(std::vector<u32>& frame, const std::string& name) {
    const u32 frames = FrameCounter;
    Advance(60);
    ASSERT_GT(FrameCounter, frames) << "no world frame was drawn";
    frame.assign(size_t(W * H), 0);
    ASSERT_TRUE(render->GetBackBuffer(frame.data(), false));
    if (const char* folder = std::getenv("RAVX_LEVEL_IMAGES")) {
      const auto bmp = platform::d3d8::EncodeBmp(frame.data(), W, H);
      test::WriteFile(std::string(folder) + "/" + name + ".bmp", std::string(bmp.begin(), bmp.end()));
    }
  }
  // Pixels that differ between two frames, the box around them, and how many lie within a box of the picture.
  struct sDiff {
    int count = 0, x0 = W, y0 = H, x1 = -1, y1 = -1, within = 0;
  };
  static sDiff Diff(const std::vector<u32>& a, const std::vector<u32>& b, int left = 0, int top = 0, int right = W,
                    int bottom = H) {
    sDiff d;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const u32 p = a[size_t(y * W + x)], q = b[size_t(y * W + x)];
        int far = 0;
        for (int k = 0; k < 24; k += 8) far = std::max(far, std::abs(int((p >> k) & 0xFF) - int((q >> k) & 0xFF)));
        if (far < 24) continue;
        ++d.count;
        d.within += x >= left && x < right && y >= top && y < bottom;
        d.x0 = std::min(d.x0, x), d.y0 = std::min(d.y0, y), d.x1 = std::max(d.x1, x), d.y1 = std::max(d.y1, y);
      }
    return d;
  }

  sPlayerSlot player{};
  sSoldierRecord soldier{};
  sVehicleRecord car{};
  char carName[4] = "Car";
};

TEST_F(DemoFrameGl, SoldierAndCarOnTheLitLevel) {
  ASSERT_NO_FATAL_FAILURE(LoadLevelAsServer());
  ASSERT_NO_FATAL_FAILURE(BuildSoldierAndCar());

  // The session runs with the menu down: the engine's frames draw the world.
  *task->enableRender = 1;
  MenuActive = 0;
  // As the menu's start does for the level it loaded: the minimap takes the level's picture.
  SceneTable[0] = sSceneData{};
  std::strcpy(SceneTable[0].displayName, "Demo");
  std::strcpy(SceneTable[0].minimapPicture, "Scene\\Demo\\minimap.tga");
  std::strcpy(CurrentSceneName, "Demo");
  task->GetView()->PrepareEquipmentScreen();
  task->GetView()->GetHud()->SetMode(0);
  const u32 frames = FrameCounter;
  Advance(100);
  ASSERT_GT(FrameCounter, frames) << "no world frame was drawn";
  EXPECT_NE(car.physObject, nullptr);
  EXPECT_NE(soldier.control, nullptr);

  std::vector<u32> frame(size_t(W * H));
  ASSERT_TRUE(render->GetBackBuffer(frame.data(), false));
  if (const char* folder = std::getenv("RAVX_LEVEL_IMAGES")) {
    const auto bmp = platform::d3d8::EncodeBmp(frame.data(), W, H);
    test::WriteFile(std::string(folder) + "/demo_frame.bmp", std::string(bmp.begin(), bmp.end()));
  }
  test::CheckReference(test::Shrink(frame, W, H), W / 4, H / 4,
                       std::string(RAVX_SOURCE_DIR) + "/tests/world/golden/demo_frame.bmp", 24, 0.97);
}

// The gun base away from the world's origin, seen from behind: its mounted gun stands on the pit and turns with the
// gunner's aim. The picture with the gun differs from the one without it only about the pit (the gun is drawn from
// the body's place, not from the origin, which lies behind the camera), and turning the aim moves the barrel.
TEST_F(DemoFrameGl, TheGunBaseShowsItsMountedGunOnThePit) {
  ASSERT_NO_FATAL_FAILURE(LoadLevelAsServer());
  // The camera 3.5 m from the pit at (3.5, 0, 14), looking along +x (the head matrix's first row) at the gun's
  // height, with the barrel across the view; the world's origin lies square to its left, out of view.
  const std::pair<const char*, float> eye[] = {{"Head_Pos_X", 0},      {"Head_Pos_Y", 1.8f}, {"Head_Pos_Z", 14},
                                               {"Head_Rotate_X", 0},   {"Head_Rotate_Y", 0}, {"Head_Rotate_Z", 0}};
  for (const auto& [name, value] : eye) cVariables::CreateAVar(name, value);
  char gunName[8] = "M2_360", baseName[8] = "Gunbase";
  sWeaponRecord gun{};
  gun.name = gunName;
  gun.maxRotate = 360;  // the demo gun's limits
  gun.maxRotateY = 30;
  sVehicleRecord base{};
  base.objectNumber = 22;
  base.alive = 1;
  base.maxDamage = 100;
  base.name = baseName;
  base.weapon = &gun;
  sWorldRequest request{22, "Vehicles\\Gunbase", &base};
  ASSERT_TRUE(Ask(EV_GAME_CREATE_VEHICLE, &request, EV_GAME_VEHICLE_CREATED));
  ASSERT_NE(base.physObject, nullptr);
  cObjectControl* control = base.physObject->GetControl();
  ASSERT_NE(control, nullptr);
  cVector at(3.5f, 0.5f, 14), ahead(0, 0, 1);
  control->Place(at, ahead);
  *task->enableRender = 1;
  MenuActive = 0;
  task->GetView()->GetHud()->SetMode(0);

  std::vector<u32> withGun, turned, without;
  ASSERT_NO_FATAL_FAILURE(Shoot(withGun, "gunbase_0"));
  control->SetAimPrimary(0.0f, 0.8f);
  ASSERT_NO_FATAL_FAILURE(Shoot(turned, "gunbase_1"));
  sWeaponModel* const mounted = task->vehicles[0].weapon;
  ASSERT_NE(mounted, nullptr) << "the gun base has its weapon model";
  task->vehicles[0].weapon = nullptr;  // drawn without its gun
  ASSERT_NO_FATAL_FAILURE(Shoot(without, "gunbase_2"));
  task->vehicles[0].weapon = mounted;

  const sDiff gunShows = Diff(withGun, without);
  EXPECT_GT(gunShows.count, 300) << "the mounted gun is not drawn in view";
  // The pit stands in the middle of the picture: the gun is drawn about it, not elsewhere.
  EXPECT_GT(gunShows.x0, W / 4);
  EXPECT_LT(gunShows.x1, W * 3 / 4);
  EXPECT_GT(Diff(withGun, turned).count, 100) << "the gun does not turn with the aim";
}

// A driver seated in the demo car, seen from beside the car: his head and shoulders show above the roof, where the
// same car without him shows the yard behind it.
TEST_F(DemoFrameGl, ASeatedDriverIsDrawnInHisCar) {
  ASSERT_NO_FATAL_FAILURE(LoadLevelAsServer());
  // The camera 4 m from the car's side at (4, 0, 14), a little above the roof, looking along +x.
  const std::pair<const char*, float> eye[] = {{"Head_Pos_X", 0},    {"Head_Pos_Y", 1.6f}, {"Head_Pos_Z", 14},
                                               {"Head_Rotate_X", 0}, {"Head_Rotate_Y", 0}, {"Head_Rotate_Z", 0}};
  for (const auto& [name, value] : eye) cVariables::CreateAVar(name, value);
  ASSERT_NO_FATAL_FAILURE(BuildSoldierAndCar());
  auto* driver = dynamic_cast<cHumanControl*>(soldier.control);
  auto* carControl = car.physObject ? dynamic_cast<cCarControl*>(car.physObject->GetControl()) : nullptr;
  ASSERT_NE(driver, nullptr);
  ASSERT_NE(carControl, nullptr);
  cVector at(4, 0.5f, 14), ahead(0, 0, 1);
  carControl->Place(at, ahead);
  cVector away(-30, 0, -30), north(0, 0, 1);
  driver->Place(away, north);
  *task->enableRender = 1;
  MenuActive = 0;
  task->GetView()->GetHud()->SetMode(0);

  std::vector<u32> empty, seated;
  ASSERT_NO_FATAL_FAILURE(Shoot(empty, "car_empty"));
  ASSERT_TRUE(driver->EnterVehicle(carControl, CAR_DRIVER));
  soldier.vehicle = &car;
  soldier.inVehicle = 1;
  soldier.seat = CAR_DRIVER;
  soldier.stance = SOLDIER_DRIVER;
  ASSERT_NO_FATAL_FAILURE(Shoot(seated, "car_driver"));

  // The driver shows in the middle of the picture's upper half, above the car's roof.
  const sDiff shown = Diff(empty, seated, W / 4, 0, W * 3 / 4, H / 2);
  EXPECT_GT(shown.within, 300) << "no driver shows above the car's roof (" << shown.count << " pixels changed)";
}

}  // namespace
