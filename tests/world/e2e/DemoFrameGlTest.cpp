// The demo level on the OpenGL device, end to end: the real task engine with the physics task and the scene task
// loads the level, the test plays the game rules' part by posting the requests that build a soldier and a car, the
// engine's own frames draw the world, and the picture is compared with a stored reference.
// RAVX_LEVEL_IMAGES=<folder> saves the full frame for viewing; RAVX_UPDATE_GOLDEN=1 rewrites the reference.
#include <gtest/gtest.h>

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
#include "world/SceneFrame.h"
#include "world/SceneTask.h"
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
  sPlayerSlot player{};
  sSoldierRecord soldier{};
  sVehicleRecord car{};
  char carName[4] = "Car";
};

TEST_F(DemoFrameGl, SoldierAndCarOnTheLitLevel) {
  cGameEngine::AddEvent(EV_GAME_LEVEL_NAME, level);
  for (int i = 0; i < 5000 && !task->sceneLoaded; ++i) Advance(1);
  ASSERT_TRUE(task->sceneLoaded);
  Advance(20);
  IsServer = 1;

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

}  // namespace
