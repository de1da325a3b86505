// Loading a level on the real task engine, with the real physics task and the demo level from the assembled run
// folder: the chain's events in order, each step in a later engine step, one static physics object per hull mesh
// answered before the next is asked for, the level's files and settings; a level that cannot be played; and the
// routing of keys, menu events and network notices through the scene task.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Graphics_Engine/Primitive.h"
#include "game/Base.h"
#include "game/GameGlobals.h"
#include "gui/MenuFlags.h"
#include "kernel/Events.h"
#include "kernel/FileManager.h"
#include "kernel/GameEngine.h"
#include "kernel/Input.h"
#include "kernel/NetworkSend.h"
#include "kernel/TaskRegistry.h"
#include "kernel/Timer.h"
#include "kernel/Variables.h"
#include "menus/FrontEndGlobals.h"
#include "menus/GameMenu.h"
#include "menus/Hud.h"
#include "menus/HudGlobals.h"
#include "menus/HumanView.h"
#include "physics/HumanControl.h"
#include "physics/PhBase.h"
#include "physics/PPoly.h"
#include "physics/PhEngine.h"
#include "physics/PhGunBase.h"
#include "physics/PhTurretCar.h"
#include "physics/PhysicsTask.h"
#include "platform/win/Clock.h"
#include "tests/Graphics_Engine/FrameImages.h"
#include "tests/Graphics_Engine/RenderFixture.h"
#include "tests/physics/FatalReport.h"
#include "tests/world/RunFolderPacks.h"
#include "world/Gamma.h"
#include "world/WorldRequest.h"
#include "world/SceneTask.h"

namespace {

const std::string BUILD = std::filesystem::absolute("../..").string();

struct sSeen {
  u32 id;
  std::string text;  // the cast of a precache step
  u32 time;
};
std::vector<sSeen> seen;
std::vector<sEvent> replies;

constexpr u32 CHAIN_EVENTS[] = {EV_GAME_LEVEL_NAME,     EV_GAME_LOAD_SCENE,    EV_GAME_PRECACHE_WEAPONS,
                                EV_GAME_PRECACHE_CAST,  EV_GAME_BUILD_PHYSICS, EV_OBJ_CREATE_STATIC,
                                EV_OBJ_CREATED,         EV_SESSION_SCENE_LOADED, EV_NET_LOGOUT};
// The scene task's replies to the game rules' requests.
constexpr u32 REPLY_EVENTS[] = {EV_GAME_SOLDIER_CREATED, EV_GAME_SOLDIER_DELETED, EV_GAME_VEHICLE_CREATED,
                                EV_GAME_HK_CREATED};

void Watcher(sEvent* event) {
  if (event->id == EV_SYS_INIT) {
    for (u32 id : CHAIN_EVENTS) cGameEngine::SubscribeToEvent(id);
    for (u32 id : REPLY_EVENTS) cGameEngine::SubscribeToEvent(id);
    return;
  }
  if (EventGroup(event->id) == EV_GROUP_SYS) return;
  for (u32 id : REPLY_EVENTS)
    if (event->id == id) return replies.push_back(*event);
  const bool named = event->id == EV_GAME_PRECACHE_CAST && event->data;
  seen.push_back({event->id, named ? static_cast<const char*>(event->data) : "", cGameEngine::GetSimulatedTime()});
}

// A soldier of a demo cast as the game rules request it, with the records the request points to.
struct sRequestedSoldier {
  sRequestedSoldier(const char* castName, int number, int castClass)
      : name(castName), tps(std::string("CA\\Casts\\") + castName + "\\Tps\\") {
    cast = sCastRecord{1, name.data(), 1, nullptr, tps.data(), 0, {}, 100.0f, 20.0f, nullptr};
    soldier.id = soldier.objectNumber = number;
    soldier.cast = &cast;
    soldier.castClass = castClass;
    soldier.playerSlot = &player;
    request.id = number;
    std::snprintf(request.path, sizeof request.path, "CA\\Casts\\%s\\Tps", castName);
    request.record = &soldier;
  }
  sRequestedSoldier(const sRequestedSoldier&) = delete;
  std::string name, tps;
  sCastRecord cast{};
  sPlayerSlot player{};
  sSoldierRecord soldier{};
  sWorldRequest request{};
};

// What the population test hands the scene: the scene keeps pointers to these until its shutdown in the teardown,
// so they live in the fixture, not on the stack of a body an assertion may leave early.
struct sDemoRequests {
  sRequestedSoldier hunter{"Hunter", 11, 2};
  sRequestedSoldier fk{"Fk", 12, 8};
  char carName[4] = "Car", gunName[7] = "M2_360";
  sWeaponRecord gun{};
  sVehicleRecord vehicles[2] = {};
  sWorldRequest vehicleRequests[2] = {{21, "Vehicles\\Car", &vehicles[0]}, {22, "Vehicles\\Gunbase", &vehicles[1]}};
  sHkRecord hk{};
  sWorldRequest hkRequest{31, "Vehicles\\HK", &hk};
};

// The scene task, the physics task and a watcher on the engine, with the packs of the assembled run folder.
class SceneLoadingTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (!test::PackValue(BUILD, &packValue)) GTEST_SKIP() << "the run folder is not assembled in this build";
    test::OpenRunFolderPacks(BUILD, packValue);
    if (HasFatalFailure()) return;
    cVariables::CreateAVar("Graphics.UseVSSkinning", 0);
    StartDisplay();
    cVariables::SetPtr("System.Render", render.get());
    cVariables::SetPtr("Network.Send", &send);
    platform::UseManualClock(1000);
    cTimer::Restart();
    cGameEngine::Init();
    cGameEngine::InitTime();
    seen.clear();
    cBase::SceneCastSet = 0;
    GammaMode = GAMMA_MODE_HUMAN;
    GammaEnabled = 1;
    ASSERT_EQ(EngineTaskHandler(ENGINE_TASK_PHYSICS), &PhysicsTaskHandler);
    physicsBox = cGameEngine::GenerateNewMailbox(EngineTaskHandler(ENGINE_TASK_PHYSICS), 500);
    const sGameTaskType& type = GameTaskType(GAME_TASK_SCENE);
    task = static_cast<cSceneTask*>(type.Create());
    sceneBox = cGameEngine::GenerateNewMailbox(type.handler, SCENE_TASK_MAILBOX);
    cGameEngine::GenerateNewMailbox(Watcher, 500);
    Advance(5);
    ASSERT_NE(task->GetMenu(), nullptr);
  }
  void TearDown() override {
    if (task) {
      // As the game ends: the done event (the scene frees its managers), then the shutdown (the physics world).
      for (u32 id : {EV_SYS_DONE, EV_SYS_SHUTDOWN}) {
        cGameEngine::AddSystemEvent(id, nullptr);
        cGameEngine::TickUntilDelivered(id);
      }
      GameTaskType(GAME_TASK_SCENE).Free(task);
    }
    cGameEngine::Done();
    platform::UseSystemClock();
    cVariables::SetPtr("System.Render", nullptr);
    cVariables::SetPtr("Network.Send", nullptr);
    MenuActive = 0;
    IsServer = 0;
    GammaMode = GammaEnabled = 0;
    RenderTest::TearDown();
  }
  static void Advance(int ms) {
    for (int i = 0; i < ms; ++i) {
      platform::AdvanceManualClock(1);
      cGameEngine::Tick();
    }
  }
  // Ticks until the scene reports itself loaded; false when it does not within the bound.
  bool LoadLevel(const char* name, int bound = 5000) {
    std::snprintf(level, sizeof level, "%s", name);
    cGameEngine::AddEvent(EV_GAME_LEVEL_NAME, level);
    for (int i = 0; i < bound && !task->sceneLoaded; ++i) Advance(1);
    return task->sceneLoaded != 0;
  }
  std::vector<u32> Ids() const {
    std::vector<u32> ids;
    for (const sSeen& s : seen) ids.push_back(s.id);
    return ids;
  }

  u32 packValue = 0;
  cNetworkSend send{false, false, nullptr};
  cSceneTask* task = nullptr;
  int physicsBox = -1, sceneBox = -1;
  char level[64] = {};
  std::unique_ptr<sDemoRequests> requests;
};

TEST_F(SceneLoadingTest, DemoLevelLoadsThroughTheChainToItsStaticObjects) {
  ASSERT_TRUE(LoadLevel("Demo"));
  // The level's hull meshes: its floor and twelve blocks.
  constexpr int HULLS = 13;
  std::vector<u32> expected = {EV_GAME_LEVEL_NAME, EV_GAME_LOAD_SCENE, EV_GAME_PRECACHE_WEAPONS};
  for (int i = 0; i < 9; ++i) expected.push_back(EV_GAME_PRECACHE_CAST);
  expected.push_back(EV_GAME_BUILD_PHYSICS);
  for (int i = 0; i < HULLS; ++i) {
    expected.push_back(EV_OBJ_CREATE_STATIC);
    expected.push_back(EV_OBJ_CREATED);
  }
  expected.push_back(EV_SESSION_SCENE_LOADED);
  Advance(20);
  EXPECT_EQ(Ids(), expected);

  std::vector<std::string> casts;
  for (const sSeen& s : seen)
    if (s.id == EV_GAME_PRECACHE_CAST) casts.push_back(s.text);
  EXPECT_EQ(casts, (std::vector<std::string>{"Hunter", "HeavyHunter", "Supply", "Scout", "VarkonS", "Infiltrator",
                                              "VarkonHeavy", "Fk", "Brannoc"}));
  // Each step runs in a later engine step than the one that posted it (one per millisecond here): an event is seen
  // when its poster's step ran, and the physics step follows the weapons and the nine casts.
  ASSERT_EQ(seen.size(), expected.size());
  EXPECT_GT(seen[2].time, seen[1].time) << "the scene's files load a step after its model";
  EXPECT_GE(seen[13].time, seen[12].time + 11) << "a step each for the weapons, the nine casts and the physics";
  for (size_t i = 13; i + 2 < seen.size(); i += 2) {
    EXPECT_GT(seen[i + 1].time, seen[i].time) << "the physics task answers in its own step";
    EXPECT_EQ(seen[i + 2].time, seen[i + 1].time) << "the next hull is asked for on the answer";
  }
  // Every hull answer is a static object of the physics world; all of them are in.
  for (const sSeen& s : seen) EXPECT_NE(s.id, EV_NET_LOGOUT);
  ASSERT_NE(task->physics, nullptr);
  EXPECT_EQ(task->physics->triangleCount, HULLS * 12) << "the floor slab and twelve blocks, 12 triangles each";
  EXPECT_TRUE(task->physics->levelBox.valid);
  EXPECT_FLOAT_EQ(task->physics->levelBox.max.y, 8.0f) << "the tallest building";
  // The faces carry the surface they look like: what a shot or a foot meets from above, by the face flags.
  const struct {
    const char* what;
    cVector above;
    u32 flags;
  } surfaces[] = {{"the yard's grass", {30, 5, -30}, 0xF0001}, {"a wall", {0, 9, -40.5f}, 0xF0002},
                  {"the wooden house", {-7, 9, 11}, 0xF0006},  {"the steel hall", {11, 9, -15}, 0xF0004},
                  {"the bunker", {14, 9, -32}, 0xF0002},      {"the metal crate", {21.5f, 9, 21.5f}, 0xF0008}};
  for (const auto& s : surfaces) {
    SCOPED_TRACE(s.what);
    cVector at = s.above;
    cPPoly* face = nullptr;
    ASSERT_GE(task->physics->GetNearestPoint(at, cVector(0, -1, 0), 20, face), 0.0f);
    ASSERT_TRUE(face && face->owner);
    EXPECT_EQ(face->owner->id, s.flags);
  }

  // The level's files: its model, details, sky and settings; the weapon and cast models; gamma off until play.
  EXPECT_NE(task->scene, nullptr);
  EXPECT_NE(task->detail, nullptr);
  EXPECT_NE(task->sky, nullptr);
  EXPECT_EQ(task->fogEnd, 450.0f) << "the level's own settings file";
  EXPECT_EQ(task->backgroundBlue, 190);
  EXPECT_NE(task->FindWeaponModel(102), nullptr) << "M4 with its projectile";
  EXPECT_NE(task->casts, nullptr);
  EXPECT_EQ(GammaMode, GAMMA_MODE_NORMAL);
  EXPECT_EQ(GammaEnabled, 0);
  EXPECT_STREQ(task->GetSceneName(), "Demo");
  EXPECT_NE(Log().find("---\tScene-tree uploading..."), std::string::npos);
  EXPECT_NE(Log().find("---\tScene-tree done."), std::string::npos);
  EXPECT_EQ(Log().find("SCENE NOT FOUND"), std::string::npos);
}

// Headless, end to end on the demo content: the level loads, and the requests a game would post build a soldier,
// a car, the gun base and the HK in the physics world; each is answered with its record, and the soldier is removed
// again.
TEST_F(SceneLoadingTest, DemoLevelIsPopulatedFromTheGameRulesRequests) {
  ASSERT_TRUE(LoadLevel("Demo"));
  Advance(20);
  IsServer = 1;
  // Posts a request as the game rules do and runs until its reply comes; the reply, or an empty event.
  const auto ask = [](u32 id, void* data, u32 reply) {
    seen.clear();
    replies.clear();
    cGameEngine::AddEvent(id, data);
    for (int i = 0; i < 1000; ++i) {
      Advance(1);
      for (const sEvent& e : replies)
        if (e.id == reply) return e;
    }
    return sEvent{0, 0, nullptr};
  };
  requests = std::make_unique<sDemoRequests>();
  sRequestedSoldier& hunter = requests->hunter;
  sSoldierRecord& soldier = hunter.soldier;
  sWorldRequest& soldierRequest = hunter.request;
  ASSERT_EQ(ask(EV_GAME_CREATE_SOLDIER, &hunter.request, EV_GAME_SOLDIER_CREATED).data, &soldier);
  ASSERT_NE(soldier.control, nullptr);
  // Placed at a respawn point of the yard, the soldier stands on its floor for good.
  auto* human = dynamic_cast<cHumanControl*>(soldier.control);
  ASSERT_NE(human, nullptr);
  cVector point(35, 1, 30), heading(-1, 0, -1);
  human->Place(point, heading);
  Advance(2000);
  cMatrix placed;
  human->GetMatrix(placed);
  // On the floor's top face (y 0), not through it onto the slab's underside a metre down.
  EXPECT_GT(placed.GetTranslate().y, -0.3f) << "fell through the floor";
  EXPECT_NEAR(placed.GetTranslate().x, 35.0f, 0.5f);

  sVehicleRecord* vehicles = requests->vehicles;
  sWorldRequest* vehicleRequests = requests->vehicleRequests;
  sWeaponRecord& gun = requests->gun;
  gun.name = requests->gunName;
  for (int i = 0; i < 2; ++i) {
    vehicles[i].weapon = &gun;  // the demo vehicles' gun
    vehicles[i].objectNumber = 21 + i;
    vehicles[i].wheelCount = i == 0 ? 4 : 0;
    vehicles[i].alive = 1;
    vehicles[i].maxDamage = 100;
    vehicles[i].name = requests->carName;
    ASSERT_EQ(ask(EV_GAME_CREATE_VEHICLE, &vehicleRequests[i], EV_GAME_VEHICLE_CREATED).data, &vehicles[i]) << i;
    EXPECT_NE(vehicles[i].physObject, nullptr) << i;
  }
  sHkRecord& hk = requests->hk;
  hk.objectNumber = 2;
  hk.spawnPosition = cVector(0, 20, 0);
  sWorldRequest& hkRequest = requests->hkRequest;
  ASSERT_EQ(ask(EV_GAME_CREATE_HK, &hkRequest, EV_GAME_HK_CREATED).data, &hk);
  EXPECT_NE(hk.control, nullptr);
  // The FK machine and the HK take the bodies their models carry.
  sRequestedSoldier& fk = requests->fk;
  ASSERT_EQ(ask(EV_GAME_CREATE_SOLDIER, &fk.request, EV_GAME_SOLDIER_CREATED).data, &fk.soldier);
  EXPECT_NE(fk.soldier.control, nullptr);
  EXPECT_NE(Log().find("---\tFK fizika : 0x"), std::string::npos);
  EXPECT_NE(Log().find("---\tHK fizika : 0x"), std::string::npos);
  EXPECT_EQ(Log().find("fizika : (nil)"), std::string::npos);

  cPhEngine* world = PhysicsTask->engine;
  // The gun's model carries the turret body: the car is a turret car, the gun base stays a gun base.
  const auto* turretCar = dynamic_cast<cPhTurretCar*>(world->FindObject(PH_TYPE_CAR | 21));
  ASSERT_NE(turretCar, nullptr);
  EXPECT_NE(turretCar->Turret(), nullptr);
  EXPECT_NE(dynamic_cast<cPhGunBase*>(world->FindObject(PH_TYPE_GUNBASE | 22)), nullptr);
  // The soldier goes again: the reply names its request, and its body leaves the physics world.
  const sEvent deleted = ask(EV_GAME_DELETE_SOLDIER, &soldierRequest, EV_GAME_SOLDIER_DELETED);
  EXPECT_EQ(deleted.id, EV_GAME_SOLDIER_DELETED);
  EXPECT_EQ(intptr_t(deleted.data), 11);
  Advance(20);
  EXPECT_EQ(soldier.control, nullptr);
  // The FK machine goes too: the scene must not keep a record that ends with this test.
  ask(EV_GAME_DELETE_SOLDIER, &fk.request, EV_GAME_SOLDIER_DELETED);
  Advance(20);
  EXPECT_EQ(fk.soldier.control, nullptr);
  IsServer = 0;
}

// A level whose model has no mesh with physics data is loaded as soon as the physics step runs: no static request.
TEST_F(SceneLoadingTest, LevelWithoutHullsIsLoadedAtTheBuildStep) {
  std::filesystem::create_directories("Scene/Flat");
  test::WriteFile("Scene/Flat/scene.sca", "cPrimitive {\n Name \"flat\"\n Version 1.0\n}\n");
  ASSERT_TRUE(LoadLevel("Flat"));
  Advance(20);
  const std::vector<u32> ids = Ids();
  const auto build = std::find(ids.begin(), ids.end(), EV_GAME_BUILD_PHYSICS);
  ASSERT_NE(build, ids.end());
  EXPECT_EQ(std::vector<u32>(build, ids.end()), (std::vector<u32>{EV_GAME_BUILD_PHYSICS, EV_SESSION_SCENE_LOADED}));
  EXPECT_EQ(task->physics->triangleCount, 0);
}

// The other cast set precaches its four casts and the single-player one.
TEST_F(SceneLoadingTest, CastSetsChooseTheCasts) {
  const struct {
    int set;
    std::vector<std::string> casts;
  } cases[] = {{0, {"Hunter", "HeavyHunter", "Supply", "Scout", "VarkonS", "Infiltrator", "VarkonHeavy", "Fk",
                    "Brannoc"}},
               {2, {"Gorran", "Fk", "Hunter_Present", "HeavyHunter_Present", "Brannoc"}}};
  for (const auto& c : cases) {
    const char* const* names = nullptr;
    const int count = cSceneTask::SceneCasts(c.set, &names);
    EXPECT_EQ(std::vector<std::string>(names, names + count), c.casts) << c.set;
  }
}

// A level that a joined client cannot play (a name that is no plain folder name, or a level it does not have)
// makes it leave the session; nothing of the refused name is loaded and the chain stops.
TEST_F(SceneLoadingTest, JoinedClientLeavesOnALevelItCannotPlay) {
  send.ClientActive = true;
  for (const char* name : {"../Demo", "Missing", ""}) {
    seen.clear();
    std::snprintf(level, sizeof level, "%s", name);
    cGameEngine::AddEvent(EV_GAME_LEVEL_NAME, level);
    Advance(50);
    int logouts = 0;
    for (const sSeen& s : seen) {
      logouts += s.id == EV_NET_LOGOUT;
      EXPECT_NE(s.id, EV_GAME_PRECACHE_WEAPONS) << name;
      EXPECT_NE(s.id, EV_SESSION_SCENE_LOADED) << name;
    }
    EXPECT_EQ(logouts, 1) << name;
    EXPECT_EQ(task->sceneLoaded, 0) << name;
    EXPECT_EQ(task->scene, nullptr) << name;
  }
  EXPECT_NE(Log().find("*** SCENE NOT FOUND: Missing"), std::string::npos);
}

using SceneLoadingDeathTest = SceneLoadingTest;

// On this machine's own level a missing level cannot be played around: the three lines and the fatal stop.
TEST_F(SceneLoadingDeathTest, MissingOwnLevelIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string folder = std::filesystem::current_path().string();
  EXPECT_DEATH(
      {
        test::ReportFatal(folder);
        LoadLevel("Missing", 200);
      },
      "\\[fatal The level .Missing. cannot be loaded: Scene/Missing/scene.sca is missing in Game.Cod.\\]");
}

// A level whose entry in the pack is damaged (a byte of its data changed, the directory intact): the box names the
// entry and the pack.
TEST_F(SceneLoadingDeathTest, DamagedLevelEntryNamesTheEntry) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string folder = std::filesystem::current_path().string();
  EXPECT_DEATH(
      {
        test::ReportFatal(folder);
        std::string pack = test::ReadFile("Game.Cod");
        const std::string name = "Scene/Demo/scene.sca";
        const size_t at = pack.find(name);  // the first match is the local header's name, before its data
        if (at == std::string::npos || at < 2) std::abort();
        const size_t extra = u8(pack[at - 2]) | size_t(u8(pack[at - 1])) << 8;
        std::fstream file("Game.Cod", std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(std::streamoff(at + name.size() + extra + 40));
        file.put(char(pack[at + name.size() + extra + 40] ^ 0x5A));
        file.close();
        LoadLevel("Demo", 200);
      },
      "\\[fatal The level .Demo. cannot be loaded: the entry Scene/Demo/scene.sca in [^ ]*Game.Cod \\(.*\\) is "
      "damaged.\\]");
}

// A restart queued behind the level's name lands in the middle of the chain: it drops the steps still queued, so
// the new empty world loads nothing of the old level.
TEST_F(SceneLoadingTest, RestartDuringTheChainDropsItsSteps) {
  std::snprintf(level, sizeof level, "Demo");
  cGameEngine::AddEvent(EV_GAME_LEVEL_NAME, level);
  cGameEngine::AddEvent(EV_NET_RESTART, reinterpret_cast<void*>(intptr_t(-1)));
  Advance(300);
  EXPECT_EQ(task->sceneLoaded, 0);
  EXPECT_EQ(task->scene, nullptr);
  EXPECT_EQ(Log().find("SCENE NOT FOUND"), std::string::npos);
}

// Keys: a swallowed release is dropped once; Escape in the in-game menu returns to the game; on the HUD Escape in a
// waiting mode resumes play only once the player is deployed, and the view gets every release.
TEST_F(SceneLoadingTest, KeyReleasesFollowTheMenuAndTheHud) {
  // The fixture's record: it outlives the body, and the teardown's engine steps read it.
  send = cNetworkSend{true, true, nullptr};
  SessionStarted = 1;
  MenuActive = 1;
  SwallowNextKeyUp = 1;
  sEvent escape{EV_INPUT_KEY_UP, 0, reinterpret_cast<void*>(intptr_t(DIK_ESCAPE))};
  task->HandleEvent(&escape);
  EXPECT_EQ(SwallowNextKeyUp, 0);
  EXPECT_EQ(MenuActive, 1) << "the swallowed release does nothing else";
  task->HandleEvent(&escape);
  EXPECT_EQ(MenuActive, 0) << "back to the game";

  cHud* hud = task->GetView()->GetHud();
  const struct {
    int mode, deployed, after;
  } cases[] = {{5, 0, 5}, {5, 1, 0}, {1, 1, 0}, {3, 1, 0}, {2, 1, 2}};
  for (const auto& c : cases) {
    hud->SetMode(c.mode);
    LocalPlayerDeployed = u8(c.deployed);
    GammaEnabled = 0;
    task->HandleEvent(&escape);
    EXPECT_EQ(HudMode, c.after) << c.mode << c.deployed;
    EXPECT_EQ(GammaEnabled, c.after == 0 ? 1 : 0) << c.mode << c.deployed;
  }
  LocalPlayerDeployed = 0;
  SessionStarted = 0;
}

// Network notices: the silent server shows its line only while a network level loads; a restart and a server stop
// rebuild the world, and only a session's end clears the return-to-menu request and the pending create requests.
TEST_F(SceneLoadingTest, NetworkNoticesReachTheMenuAndRebuildTheWorld) {
  const struct {
    int loaded, single;
    bool shown;
  } silent[] = {{0, 0, true}, {1, 0, false}, {0, 1, false}};
  for (const auto& c : silent) {
    task->sceneLoaded = u8(c.loaded);
    cVariables::CreateAVar("GamePlay.Single", c.single);
    task->ShowLoadingText("%s", "before");
    sEvent event{EV_NET_SERVER_SILENT, 0, nullptr};
    task->HandleEvent(&event);
    EXPECT_EQ(std::strstr(task->GetLoadingText(), "Waiting for the server") != nullptr, c.shown)
        << c.loaded << c.single;
  }

  for (const intptr_t reason : {intptr_t(-1), intptr_t(0)}) {
    ReturnToMenuRequest = 1;
    task->requests[REQUEST_CREATE_SOLDIER].id = 7;
    task->requests[REQUEST_DELETE_SOLDIER].id = 8;
    task->vehicles[0].id = 9;
    sEvent event{EV_NET_RESTART, 0, reinterpret_cast<void*>(reason)};
    task->HandleEvent(&event);
    EXPECT_NE(task->GetView(), nullptr);
    EXPECT_EQ(task->vehicles[0].id, -1) << "a new world";
    EXPECT_EQ(ReturnToMenuRequest, reason == -1 ? 1 : 0) << reason;
    EXPECT_EQ(task->requests[REQUEST_CREATE_SOLDIER].id, 0) << reason;
    EXPECT_EQ(task->requests[REQUEST_DELETE_SOLDIER].id, 8) << reason;
  }
  ReturnToMenuRequest = 1;
  task->requests[REQUEST_CREATE_HK].id = 5;
  sEvent shutdown{EV_NET_SERVER_SHUTDOWN, 0, nullptr};
  task->HandleEvent(&shutdown);
  EXPECT_EQ(ReturnToMenuRequest, 0);
  EXPECT_EQ(task->requests[REQUEST_CREATE_HK].id, 5) << "a server stop keeps the request copies";
  ReturnToMenuRequest = 0;
}

// The world becomes visible when it is ready; a finished game goes back to the menu at once; the start of play
// switches the vision mode's gamma on.
TEST_F(SceneLoadingTest, WorldReadyAndStartOfPlay) {
  *task->enableRender = 0;
  MenuActive = 1;
  // A game still to be played waits on the loading screen for the start key.
  sEvent waiting{EV_SESSION_WORLD_READY, 0, nullptr};
  task->HandleEvent(&waiting);
  EXPECT_EQ(*task->enableRender, 1);
  Advance(5);
  EXPECT_EQ(MenuActive, 1) << "the loading screen waits";
  *task->enableRender = 0;
  sEvent ready{EV_SESSION_WORLD_READY, 0, reinterpret_cast<void*>(intptr_t(1))};
  task->HandleEvent(&ready);
  EXPECT_EQ(*task->enableRender, 1);
  Advance(5);
  EXPECT_EQ(MenuActive, 0) << "the loading screen closed";
  EXPECT_EQ(HudMode, 4) << "the scoreboard";

  for (const int mode : {GAMMA_MODE_NORMAL, GAMMA_MODE_GORRAN}) {
    GammaEnabled = 0;
    GammaMode = mode;
    sEvent start{EV_MENU_START_GAME, 0, nullptr};
    task->HandleEvent(&start);
    EXPECT_EQ(GammaEnabled, 1);
  }
  cVariables::CreateAVar("Graphics.EffectQuality", 2);
  cVariables::CreateAVar("Graphics.GraphicsQuality", 3);
  sEvent video{EV_MENU_VIDEO_APPLIED, 0, nullptr};
  task->HandleEvent(&video);
  EXPECT_EQ(task->objectShadowBudget, 2);
  EXPECT_EQ(task->vehicleShadowBudget, 1);
  EXPECT_EQ(task->distanceFactor, 5.0f);
}

}  // namespace
