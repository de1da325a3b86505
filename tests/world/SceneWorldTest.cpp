// The scene task with the real physics task on the task engine and the demo vehicles: a test harness posts the game
// rules' requests, the physics world builds the bodies, and every request gets its reply; a restart tears the
// world down under living soldiers, a corpse, cars, a gun base and an HK and the next world builds again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/TaskRegistry.h"
#include "kernel/Timer.h"
#include "physics/CarControl.h"
#include "physics/HullBlock.h"
#include "physics/HumanControl.h"
#include "physics/PhEngine.h"
#include "physics/PhysicsTask.h"
#include "platform/win/Clock.h"
#include "tests/physics/DemoData.h"
#include "tests/physics/PhysicsFixtures.h"
#include "tests/world/SceneTaskFixture.h"

namespace {

std::vector<sEvent> Replies;

// A game task's own notice to itself that the session moves to another map.
constexpr u32 CHANGE_MAP = 0x7f000001;

// The game task changing the map: it restarts the world for a level change and puts every task to sleep for the
// rest of the step, as the session does.
void MapChanger(sEvent* event) {
  if (event->id != CHANGE_MAP) return;
  cGameEngine::AddEvent(EV_NET_RESTART, reinterpret_cast<void*>(intptr_t(-1)));
  cGameEngine::SleepAllTask();
}

void Harness(sEvent* event) {
  if (event->id == EV_SYS_INIT) {
    for (u32 id : {EV_GAME_SOLDIER_CREATED, EV_GAME_SOLDIER_DELETED, EV_GAME_VEHICLE_CREATED, EV_GAME_HK_CREATED,
                   EV_GAME_VEHICLE_DELETED, EV_GAME_HK_DELETED})
      cGameEngine::SubscribeToEvent(id);
    return;
  }
  if (EventGroup(event->id) != EV_GROUP_SYS) Replies.push_back(*event);
}

class SceneWorldTest : public SceneTaskTest {
 protected:
  void SetUp() override {
    platform::UseManualClock(1000);
    SceneTaskTest::SetUp();
    cTimer::Restart();
    cGameEngine::InitTime();
    Replies.clear();
    IsServer = 1;
    ASSERT_EQ(test::CopyDemoData(), "");
    const std::string tools = RAVX_TOOLS_FOLDER;
    const std::string sources = std::string(RAVX_DATA_FOLDER) + "/Sources/";
    for (const char* car : {"Car/car.txt Car", "Gunbase/gunbase.txt Gunbase"}) {
      const std::string description = std::string(car).substr(0, std::string(car).find(' '));
      const std::string folder = std::string(car).substr(std::string(car).find(' ') + 1);
      const std::string command = tools + "/ravx_car " + sources + description + " blocks.phy Vehicles/" + folder;
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    test::WriteFile("Vehicles/HK/body.sca", weapon::HKModelText());
    WriteCast("Hunter", "Tps");
    physicsTask = cGameEngine::GenerateNewMailbox(EngineTaskHandler(ENGINE_TASK_PHYSICS), 500);
    Start();
    harness = cGameEngine::GenerateNewMailbox(Harness, 500);
    BuildLevel();
  }
  void TearDown() override {
    // The physics world goes first, as when the program ends.
    if (cGameEngine::Mailbox[physicsTask].isUsed()) {
      cGameEngine::AddSystemEvent(EV_SYS_SHUTDOWN, nullptr);
      cGameEngine::TickUntilDelivered(EV_SYS_SHUTDOWN);
    }
    SceneTaskTest::TearDown();
    platform::UseSystemClock();
    IsServer = 0;
  }
  // A floor for the bodies to stand on.
  void BuildLevel() {
    PhysicsTask->engine->Init(cBox3d(cVector(-60, -10, -60), cVector(60, 30, 60)), 1000, 10000);
    level = WriteHullBlock(test::FloorAndRamp(5));
    floor.block = level.data();
    floor.blockSize = int(level.size());
    cGameEngine::AddEvent(EV_OBJ_CREATE_STATIC, &floor);
    Run(2);
  }
  static void Run(int ms) {
    for (int i = 0; i < ms; ++i) {
      platform::AdvanceManualClock(1);
      cGameEngine::Tick();
    }
  }
  // Posts a request as the game rules do and runs until its reply comes (or a second passes).
  sEvent Ask(u32 id, void* data, u32 reply) {
    Replies.clear();
    cGameEngine::AddEvent(id, data);
    for (int i = 0; i < 1000; ++i) {
      Run(1);
      for (const sEvent& e : Replies)
        if (e.id == reply) return e;
    }
    return sEvent{0, 0, nullptr};
  }
  void Soldier(sSoldierRecord& record, int number) {
    record.id = number;
    record.objectNumber = number;
    record.cast = &cast;
    record.castClass = 2;
    record.playerSlot = &player;
  }
  // Builds a soldier, a car, the gun base and the HK; the first soldier is removed again and stays as a corpse.
  void Populate() {
    for (int i = 0; i < 2; ++i) {
      Soldier(soldiers[i], 11 + i);
      soldierRequests[i] = Request(11 + i, "CA\\Casts\\Hunter\\Tps", &soldiers[i]);
      const sEvent reply = Ask(EV_GAME_CREATE_SOLDIER, &soldierRequests[i], EV_GAME_SOLDIER_CREATED);
      ASSERT_EQ(reply.data, &soldiers[i]);
      ASSERT_NE(soldiers[i].control, nullptr) << i;
    }
    const char* const paths[] = {"Vehicles\\Car", "Vehicles\\Car", "Vehicles\\Gunbase"};
    for (int i = 0; i < 3; ++i) {
      vehicles[i].objectNumber = 21 + i;
      vehicles[i].wheelCount = i < 2 ? 4 : 0;
      vehicles[i].alive = 1;
      vehicles[i].maxDamage = 100;
      vehicles[i].name = const_cast<char*>("Car");
      vehicleRequests[i] = Request(21 + i, paths[i], &vehicles[i]);
      const sEvent reply = Ask(EV_GAME_CREATE_VEHICLE, &vehicleRequests[i], EV_GAME_VEHICLE_CREATED);
      ASSERT_EQ(reply.data, &vehicles[i]);
      ASSERT_NE(vehicles[i].physObject, nullptr) << i;
    }
    hk.objectNumber = 2;
    hk.spawnPosition = cVector(0, 20, 0);
    hkRequest = Request(31, "Vehicles\\HK", &hk);
    ASSERT_EQ(Ask(EV_GAME_CREATE_HK, &hkRequest, EV_GAME_HK_CREATED).data, &hk);
    ASSERT_NE(hk.control, nullptr);
    const sEvent deleted = Ask(EV_GAME_DELETE_SOLDIER, &soldierRequests[0], EV_GAME_SOLDIER_DELETED);
    EXPECT_EQ(intptr_t(deleted.data), 11);
    Run(50);
  }

  int physicsTask = -1, harness = -1;
  std::vector<u8> level;
  sObjectData floor;
  char castName[8] = "Hunter";
  char tps[32] = "CA\\Casts/Hunter/Tps\\";
  sCastRecord cast{1, castName, 1, nullptr, tps, 0, {}, 100.0f, 20.0f, nullptr};
  sPlayerSlot player{};
  sSoldierRecord soldiers[2] = {};
  sWorldRequest soldierRequests[2] = {};
  sVehicleRecord vehicles[3] = {};
  sWorldRequest vehicleRequests[3] = {};
  sHkRecord hk{};
  sWorldRequest hkRequest{};
  sSoldierRecord next{};
};

TEST_F(SceneWorldTest, RequestsBuildBodiesAndEveryOneIsAnswered) {
  Populate();
  if (HasFatalFailure()) return;
  // The car keeps its four wheels and revives with its blocks gone.
  sSceneVehicle* car = task->FindVehicleSlot(21);
  ASSERT_NE(car, nullptr);
  EXPECT_TRUE(car->blocks.empty());
  EXPECT_NE(PhysicsTask->engine->FindObject(PH_TYPE_CAR | 21), nullptr);
  EXPECT_NE(PhysicsTask->engine->FindObject(PH_TYPE_GUNBASE | 23), nullptr);
  // The HK's removal by the physics world finds its slot by the key.
  Replies.clear();
  cGameEngine::AddEvent(EV_OBJ_DELETE_HK, reinterpret_cast<void*>(uintptr_t(PH_TYPE_HK | 0x100 | 2)));
  Run(5);
  ASSERT_EQ(Replies.size(), 1u);
  EXPECT_EQ(Replies[0].id, EV_GAME_HK_DELETED);
  EXPECT_EQ(intptr_t(Replies[0].data), 31);
  EXPECT_EQ(task->FindHKSlot(31), nullptr);
  // A physics restart keeps the cars; their slots stay.
  PhysicsTask->engine->Restart();
  Run(30);
  EXPECT_EQ(task->FindVehicleSlot(21), car);
}

// The demo gun base offers its gunner's seat alone (the game offers a seat whose locator lies within 100 m of the
// body on some axis), and its gunner sits at that seat in the world, not at the base's origin on the ground.
TEST_F(SceneWorldTest, TheGunBasesGunnerSitsAtItsSeat) {
  Populate();
  if (HasFatalFailure()) return;
  cPhObject* base = vehicles[2].physObject;
  auto* gun = dynamic_cast<cCarControl*>(base->GetControl());
  auto* soldier = dynamic_cast<cHumanControl*>(soldiers[1].control);
  ASSERT_NE(gun, nullptr);
  ASSERT_NE(soldier, nullptr);
  for (int seat = 0; seat < CAR_SEATS; ++seat) {
    const cVector& p = base->locatorPoint[8 + seat];
    const bool offered = std::fabs(p.x) < 100 || std::fabs(p.y) < 100 || std::fabs(p.z) < 100;
    EXPECT_EQ(offered, seat == CAR_GUNNER) << seat;
  }

  ASSERT_TRUE(soldier->EnterVehicle(gun, CAR_GUNNER));
  Run(50);
  cVector seat, facing;
  gun->GetLocatorWorld(8 + CAR_GUNNER, seat, facing);
  cMatrix body;
  soldier->GetMatrix(body);
  const cVector at = body.GetTranslate();
  EXPECT_LT((at - seat).Len(), 0.01f) << at.x << " " << at.y << " " << at.z;
  // The seat is on top of the 1 m of sandbags, 0.3 m back from the base's origin: not inside them.
  EXPECT_NEAR(at.y - base->position.y, 1.0f, 0.01f);
  EXPECT_NEAR(std::hypot(at.x - base->position.x, at.z - base->position.z), 0.3f, 0.01f);
  soldier->ExitVehicle(false);
}

TEST_F(SceneWorldTest, RestartTearsThePhysicsDownBeforeTheSceneAndTheNextWorldBuilds) {
  Populate();
  if (HasFatalFailure()) return;
  // The physics task rebuilds its world on the restart; the scene task's Done and Init follow.
  cGameEngine::AddEvent(EV_NET_RESTART, reinterpret_cast<void*>(intptr_t(1)));
  cGameEngine::TickUntilDelivered(EV_NET_RESTART);
  EXPECT_EQ(soldiers[1].control, nullptr) << "the body's pointer went with it";
  task->Done();
  task->Init();
  Run(20);
  BuildLevel();
  Soldier(next, 14);
  sWorldRequest request = Request(14, "CA\\Casts\\Hunter\\Tps", &next);
  EXPECT_EQ(Ask(EV_GAME_CREATE_SOLDIER, &request, EV_GAME_SOLDIER_CREATED).data, &next);
  EXPECT_NE(next.control, nullptr);
}

// The same teardown started by a game task in the middle of the engine's step: the physics task and the scene task
// both see the restart in a later step, the physics world first; nothing of the old world is touched afterwards
// (ASan), no late answer can match a stored request, and the next level builds.
TEST_F(SceneWorldTest, MapChangeFromAGameTaskTearsTheWorldDownAndTheNextLevelBuilds) {
  const int game = cGameEngine::GenerateNewMailbox(MapChanger, 50);
  Populate();
  if (HasFatalFailure()) return;
  // A living soldier beside a killed one whose body falls as a ragdoll.
  Soldier(next, 13);
  sWorldRequest living = Request(13, "CA\\Casts\\Hunter\\Tps", &next);
  ASSERT_EQ(Ask(EV_GAME_CREATE_SOLDIER, &living, EV_GAME_SOLDIER_CREATED).data, &next);
  ASSERT_NE(next.control, nullptr);
  soldiers[1].control->SetRagDoll(true);
  Run(20);
  for (const int kind : {REQUEST_CREATE_SOLDIER, REQUEST_CREATE_VEHICLE, REQUEST_CREATE_HK})
    ASSERT_NE(task->requests[kind].id, 0) << kind;
  const sEvent change{CHANGE_MAP, cGameEngine::GetSimulatedTime(), nullptr};
  cGameEngine::Mailbox[game].AddEvent(&change);
  cGameEngine::TickUntilDelivered(EV_NET_RESTART);
  Run(20);
  for (const int kind : {REQUEST_CREATE_SOLDIER, REQUEST_CREATE_VEHICLE, REQUEST_CREATE_HK})
    EXPECT_EQ(task->requests[kind].id, 0) << kind;
  EXPECT_EQ(soldiers[0].control, nullptr);
  EXPECT_EQ(soldiers[1].control, nullptr);
  EXPECT_EQ(next.control, nullptr);
  EXPECT_EQ(task->FindVehicleSlot(21), nullptr);
  EXPECT_EQ(task->FindHKSlot(31), nullptr);
  EXPECT_NE(task->GetView(), nullptr) << "the empty world is built again";
  BuildLevel();
  Soldier(soldiers[0], 14);
  sWorldRequest request = Request(14, "CA\\Casts\\Hunter\\Tps", &soldiers[0]);
  EXPECT_EQ(Ask(EV_GAME_CREATE_SOLDIER, &request, EV_GAME_SOLDIER_CREATED).data, &soldiers[0]);
  EXPECT_NE(soldiers[0].control, nullptr);
  Run(50);
}

}  // namespace
