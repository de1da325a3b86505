// The world-object queue on the real task engine: the game task, and a stand-in for the scene task that records
// each request and, when the test says so, answers it as the scene task does (binds its world object into the
// record, then replies).
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/GameTask.h"
#include "game/GameplayFiles.h"
#include "game/Server.h"
#include "kernel/TaskRegistry.h"
#include "kernel/Timer.h"
#include "kernel/Variables.h"
#include "physics/CarControl.h"
#include "platform/win/Clock.h"
#include "tests/game/GameFixture.h"
#include "tests/game/MessageTestSupport.h"
#include "tests/physics/CarFixtures.h"
#include "tests/physics/SoldierFixtures.h"
#include "world/WorldRequest.h"

namespace {

using Calls = std::vector<std::string>;

constexpr u32 SceneEvents[] = {EV_GAME_CREATE_SOLDIER,       EV_GAME_DELETE_SOLDIER,  EV_GAME_CREATE_VEHICLE,
                               EV_GAME_CREATE_HK,            EV_GAME_CREATE_MISSION_OBJECT,
                               EV_SESSION_WORLD_READY,       EV_SESSION_PHYSICS_READY};

struct sSceneRequest {
  u32 event;
  int id;  // the request's id when it arrived
  void* data;
};
std::vector<sSceneRequest> Requests;  // arrived, not yet answered
Calls SceneSeen;                      // every request and notice, in order of arrival

std::string Name(u32 event) {
  switch (event) {
    case EV_GAME_CREATE_SOLDIER: return "soldier";
    case EV_GAME_DELETE_SOLDIER: return "remove soldier";
    case EV_GAME_CREATE_VEHICLE: return "vehicle";
    case EV_GAME_CREATE_HK: return "hk";
    case EV_GAME_CREATE_MISSION_OBJECT: return "mission object";
    case EV_SESSION_WORLD_READY: return "world ready";
    case EV_SESSION_PHYSICS_READY: return "physics ready";
    default: return "?";
  }
}

void FakeScene(sEvent* e) {
  if (e->id == EV_SYS_INIT) {
    for (const u32 id : SceneEvents) cGameEngine::SubscribeToEvent(id);
    return;
  }
  if (std::find(std::begin(SceneEvents), std::end(SceneEvents), e->id) == std::end(SceneEvents)) return;
  int id = static_cast<int>(reinterpret_cast<intptr_t>(e->data));
  if (e->id == EV_GAME_CREATE_MISSION_OBJECT) id = static_cast<sMissionObjectRequest*>(e->data)->id;
  else if (e->id != EV_SESSION_WORLD_READY && e->id != EV_SESSION_PHYSICS_READY)
    id = static_cast<sWorldRequest*>(e->data)->id;
  if (e->id == EV_SESSION_PHYSICS_READY) {
    SceneSeen.push_back(Name(e->id));
    return;
  }
  SceneSeen.push_back(Name(e->id) + " " + std::to_string(id));
  if (e->id != EV_SESSION_WORLD_READY) Requests.push_back({e->id, id, e->data});
}

class CreationQueueTest : public testing::Test {
 protected:
  void SetUp() override {
    logOpen();
    cFileManager::Init(true);
    // The car control reads its curves when it is made.
    for (const char* key : {"kormany_szog.fv", "kormany_sebesseg.fv", "kormany_limit.fv", "kormany_visszahuzas.fv",
                            "fek_sebesseg.fv", "gaz_bill.fv", "fek_bill.fv", "kezifek_bill.fv"})
      test::WriteCurve(key, 0, 1, {0, 1});
    platform::UseManualClock(100000);
    cTimer::Restart();
    cGameEngine::Init();
    cGameEngine::InitTime();
    test::InstallPlugin(nullptr);
    test::PendingCalls().clear();
    PendingRulesProbe = [](const char* op, intptr_t value) {
      const std::string name = op;
      if (name == "EnableClient" || name == "AddSoldierToManagers" || name == "InitLocalControls")
        test::PendingCalls().push_back(name + " " + std::to_string(value));
    };
    Requests.clear();
    SceneSeen.clear();
    const sGameTaskType& type = GameTaskType(GAME_TASK_GAME);
    object = type.Create();
    cGameEngine::GenerateNewMailbox(type.handler, 500);
    cGameEngine::GenerateNewMailbox(FakeScene, 500);
    Settle();
    cBase::AttachHud(&hud);
    cVariables::SetPtr("Network.Send", &network);
    Begin();
  }
  void TearDown() override {
    cGameEngine::AddSystemEvent(EV_SYS_DONE, nullptr);
    cGameEngine::TickUntilDelivered(EV_SYS_DONE);
    GameTaskType(GAME_TASK_GAME).Free(object);
    cBase::AttachHud(nullptr);
    cVariables::SetPtr("Network.Send", nullptr);
    PendingRulesProbe = nullptr;
    IsServer = 0;
    LocalPlayerSlot = -1;
    cGameEngine::Done();
    platform::UseSystemClock();
    cFileManager::Done();
  }
  // A game as the session leaves it once the scene and its state are in: a cast, a base with a respawn point.
  void Begin() {
    ASSERT_EQ(AddCast(1, "Hunter", "CA\\Casts\\Hunter\\Fps\\", "CA\\Casts\\Hunter\\Tps\\", 0, nullptr, 100, 0, 1), 1);
    ASSERT_EQ(cBase::AddBase(2, "RedBase", 0, TEAM_RED, 0, 0, 0, 10), 2);
    ASSERT_EQ(cBase::AddRespawnPoint(3, "RedBase", 4, 1, 5, 0, 0, 1, TEAM_RED), 3);
    cBase::SceneLoaded = cBase::SceneStateLoaded = 1;
  }
  void Settle(int steps = 4) {
    for (int i = 0; i < steps; ++i) {
      platform::AdvanceManualClock(1);
      cGameEngine::Tick();
    }
  }
  // One run of the queue, as the network game tick makes it, and the requests it sent on their way.
  Calls Run() {
    SceneSeen.clear();
    cBase::ProcessCreationQueue();
    Settle();
    return SceneSeen;
  }
  sSoldierRecord* Soldier(int id, int respawnPoint = 3) {
    sSoldierRecord* s = nullptr;
    EXPECT_EQ(AddSoldier(id, "P", TEAM_RED, 1, &s, respawnPoint, false, id, nullptr), 0);
    return s;
  }
  sVehicleRecord* Vehicle(int id) {
    cBase::AddVehicle(id, "RedBase", "Car", cVector(1, 0, 1), cVector(0, 0, 1), 0, TEAM_RED, 1, 100, 0, 0, 0, "", 1);
    return cBase::FindVehicleById(id);
  }
  // The scene task's answer to the oldest request still open: the world object goes into the record first.
  void Answer() {
    ASSERT_FALSE(Requests.empty());
    const sSceneRequest r = Requests.front();
    Requests.erase(Requests.begin());
    u32 reply = 0;
    intptr_t data = 0;
    switch (r.event) {
      case EV_GAME_CREATE_SOLDIER: {
        auto* s = static_cast<sSoldierRecord*>(static_cast<sWorldRequest*>(r.data)->record);
        cPhHuman* body = barracks.Soldier(u32(r.id), cVector(0, 0, 0));
        body->Human()->AttachPointer(reinterpret_cast<void**>(&s->control));
        reply = EV_GAME_SOLDIER_CREATED;
        break;
      }
      case EV_GAME_DELETE_SOLDIER: {
        auto* s = static_cast<sSoldierRecord*>(static_cast<sWorldRequest*>(r.data)->record);
        if (s->control) s->control->DetachPointer(reinterpret_cast<void**>(&s->control));
        reply = EV_GAME_SOLDIER_DELETED;
        data = r.id;
        break;
      }
      case EV_GAME_CREATE_VEHICLE: {
        auto* v = static_cast<sVehicleRecord*>(static_cast<sWorldRequest*>(r.data)->record);
        bodies.push_back(std::make_unique<cPhObject>());
        bodies.back()->SetControl(new cCarControl());
        v->physObject = bodies.back().get();
        reply = EV_GAME_VEHICLE_CREATED;
        break;
      }
      case EV_GAME_CREATE_HK:
        static_cast<sHkRecord*>(static_cast<sWorldRequest*>(r.data)->record)->control = &hkControl;
        reply = EV_GAME_HK_CREATED;
        break;
      case EV_GAME_CREATE_MISSION_OBJECT:
        reply = EV_GAME_MISSION_OBJECT_CREATED;
        break;
      default:
        FAIL() << "no answer for " << Name(r.event);
    }
    cGameEngine::AddEvent(reply, reinterpret_cast<void*>(data));
    cGameEngine::TickUntilDelivered(reply);
  }
  // Where the soldier's body stands (its feet may rest a little above the point).
  static void ExpectAt(const sSoldierRecord* s, const cVector& at) {
    const cVector p = s->control->GetBody()->position;
    EXPECT_FLOAT_EQ(p.x, at.x);
    EXPECT_NEAR(p.y, at.y, 2.0f);
    EXPECT_FLOAT_EQ(p.z, at.z);
  }
  static sMissionObjectRecord* MissionObject(int id) {
    auto* m = new sMissionObjectRecord{};
    m->id = id;
    m->state = RECORD_WAITING;
    m->next = cBase::MissionObjects;
    cBase::MissionObjects = m;
    ++cBase::MissionObjectsWaiting;
    return m;
  }

  void* object = nullptr;
  test::cTempDir dir;
  test::cRecordingHud hud;
  test::sBarracks barracks;
  std::vector<std::unique_ptr<cPhObject>> bodies;
  cObjectControl hkControl;
  cNetworkSend network{};
  test::cRecordingSender sent;
};

TEST_F(CreationQueueTest, NothingIsRequestedBeforeTheSceneAndItsState) {
  // A vehicle's registration runs the queue at once.
  cBase::SceneLoaded = 0;
  Soldier(10);
  Vehicle(20);
  for (const auto& loaded : {std::pair<u8, u8>{0, 0}, {1, 0}, {0, 1}}) {
    cBase::SceneLoaded = loaded.first;
    cBase::SceneStateLoaded = loaded.second;
    EXPECT_EQ(Run(), Calls{}) << int(loaded.first) << int(loaded.second);
  }
  cBase::SceneLoaded = cBase::SceneStateLoaded = 1;
  EXPECT_EQ(Run(), (Calls{"soldier 10", "vehicle 20"}));
}

TEST_F(CreationQueueTest, OneRequestOfEachKindAtATimeAndTheWorldReadyOnce) {
  sSoldierRecord* first = Soldier(10);
  sSoldierRecord* second = Soldier(11);
  sVehicleRecord* car = Vehicle(20);
  ASSERT_EQ(cBase::AddHk(30, 0, 50, 0, 1, 0, 0, 1), 30);
  // Soldiers team by team from the list's head: the newest first.
  EXPECT_EQ(Run(), (Calls{"soldier 11", "vehicle 20", "hk 30"}));
  EXPECT_STREQ(cBase::SoldierRequest.path, "CA\\Casts\\Hunter\\Tps\\");
  EXPECT_STREQ(cBase::VehicleRequest.path, "Vehicles\\Car");
  EXPECT_STREQ(cBase::HkRequest.path, "Vehicles\\HK");
  EXPECT_EQ(Run(), Calls{}) << "each kind waits for its reply";
  Answer();
  EXPECT_EQ(second->state, RECORD_BUILT);
  EXPECT_EQ(first->state, RECORD_WAITING);
  EXPECT_EQ(Run(), Calls{"soldier 10"});
  Answer();
  Answer();
  EXPECT_EQ(Run(), Calls{}) << "the HK machine still holds the world back";
  Answer();
  EXPECT_EQ(car->state, RECORD_BUILT);
  EXPECT_EQ(cBase::FindHkById(30)->state, RECORD_BUILT);
  EXPECT_EQ(Run(), (Calls{"world ready 0", "physics ready"}));
  EXPECT_EQ(cBase::WorldReady, 1);
  EXPECT_EQ(Run(), Calls{});
  // A soldier added later is built without a second world-ready step.
  Soldier(12);
  EXPECT_EQ(Run(), Calls{"soldier 12"});
  Answer();
  EXPECT_EQ(Run(), Calls{});
}

TEST_F(CreationQueueTest, OnlyVehiclesHkMachinesAndMissionObjectsHoldBackTheWorld) {
  const struct {
    const char* what;
    std::function<void()> add;
    Calls first;
  } cases[] = {
      {"soldiers counted as waiting without a waiting record", [] { cBase::SoldiersWaiting = 3; },
       {"world ready 0", "physics ready"}},
      {"a vehicle", [this] { Vehicle(20); }, {"vehicle 20"}},
      {"an HK machine", [] { cBase::AddHk(30, 0, 50, 0, 1, 0, 0, 1); }, {"hk 30"}},
      {"a mission object", [] { MissionObject(40); }, {"mission object 40"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cBase::Done();
    cBase::Init();
    cBase::AttachHud(&hud);
    Begin();
    c.add();
    EXPECT_EQ(Run(), c.first);
    if (Requests.empty()) continue;
    Answer();
    EXPECT_EQ(Run(), (Calls{"world ready 0", "physics ready"}));
  }
}

TEST_F(CreationQueueTest, WorldReadyTellsTheNetworkOncePerGameStart) {
  const struct {
    const char* what;
    u8 server;
    int localSlot;
    int sceneReadyRuns;
    Calls pending;
  } cases[] = {
      {"a client sends the scene-ready message", 0, 2, 1, {}},
      {"a host enables its own client", 1, 2, 0, {"EnableClient 2"}},
      {"a dedicated server has no own client", 1, -1, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (int start = 0; start < 2; ++start) {
      cBase::Done();
      cBase::Init();
      cBase::AttachHud(&hud);
      Begin();
      IsServer = c.server;
      LocalPlayerSlot = c.localSlot;
      network.ClientActive = !c.server;
      sent.runs.clear();
      test::PendingCalls().clear();
      cBase::GameOverFlag = 1;
      EXPECT_EQ(Run(), (Calls{"world ready 1", "physics ready"}));
      EXPECT_EQ(Run(), Calls{});
      ASSERT_EQ(int(sent.runs.size()), c.sceneReadyRuns);
      for (const test::sSentRun& r : sent.runs)
        EXPECT_EQ(r.bits.substr(MSG_CHANNEL_BITS, MSG_ID_BITS), test::Bits(MSG_CL_SCENE_READY, MSG_ID_BITS));
      EXPECT_EQ(test::PendingCalls(), c.pending);
    }
  }
}

TEST_F(CreationQueueTest, SoldierRepliesPlaceReleaseAndRemove) {
  cBase::PlayerSlots[0].soldier = nullptr;
  sSoldierRecord* parked = Soldier(10, 0);
  IsServer = 1;
  Run();
  // Each body is built where it is then placed, never at the world's origin, where shots fly meanwhile.
  EXPECT_EQ(cBase::SoldierRequest.start, cVector(-100000, -100000, -100000));
  Answer();
  ASSERT_NE(parked->control, nullptr);
  ExpectAt(parked, cVector(-100000, -100000, -100000));
  EXPECT_EQ(test::PendingCalls(), Calls{"AddSoldierToManagers 10"});
  ASSERT_NE(parked->minimap, nullptr);
  EXPECT_EQ(parked->minimap->kind, 2);
  EXPECT_EQ(parked->minimap->own, 0);
  // At its respawn point, and the local player's own icon.
  sSoldierRecord* local = Soldier(11);
  cBase::LocalSoldier = local;
  Run();
  EXPECT_EQ(cBase::SoldierRequest.start, cVector(4, 1, 5));
  Answer();
  ExpectAt(local, cVector(4, 1, 5));
  EXPECT_EQ(local->minimap->own, 1);
  EXPECT_EQ(ViewZoom, 1.0f);
  EXPECT_EQ(TargetZoom, 0.5f);  // red team

  // Killed while its build is in flight: released at once, and removed when the build reply comes.
  sSoldierRecord* early = Soldier(12);
  Run();
  EXPECT_EQ(cBase::KillSoldier(12, 0, true), 0);
  EXPECT_EQ(early->state, RECORD_RELEASED);
  Answer();
  EXPECT_EQ(early->state, RECORD_TO_REMOVE);
  EXPECT_EQ(Run(), Calls{"remove soldier 12"});
  sSoldierRecord* const freeHead = cBase::FreeSoldiers;
  Answer();
  EXPECT_EQ(cBase::FreeSoldiers, early) << "back on the free list";
  EXPECT_EQ(early->next, freeHead);
  EXPECT_EQ(early->id, 0);
  EXPECT_EQ(early->control, nullptr);
  EXPECT_EQ(cBase::FindSoldierById(12), nullptr);
  EXPECT_EQ(cBase::SoldierRequest.id, 0);
  // A built soldier that dies goes through the removal request the same way.
  EXPECT_EQ(cBase::KillSoldier(10, 0, true), 0);
  EXPECT_EQ(Run(), Calls{"remove soldier 10"});
  Answer();
  EXPECT_EQ(cBase::FreeSoldiers, parked);
  EXPECT_EQ(cBase::SoldiersToRemove, 0);
}

}  // namespace
