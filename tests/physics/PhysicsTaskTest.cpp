// The physics task on the real task engine with the injected clock: its tick, pause and resume, the world's
// rebuild, the create and delete requests, and its end.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kernel/GameEngine.h"
#include "kernel/TaskRegistry.h"
#include "kernel/Timer.h"
#include "physics/PhCar.h"
#include "physics/PhEngine.h"
#include "physics/PhGunBase.h"
#include "physics/PhFK.h"
#include "physics/PhObject.h"
#include "physics/PhysicsTask.h"
#include "platform/win/Clock.h"
#include "tests/common/TestCommon.h"
#include "tests/physics/CarFixtures.h"
#include "tests/physics/PhysicsFixtures.h"

namespace {
struct sSeen {
  u32 id;
  void* data;
  u32 time;
};
std::vector<sSeen> seen;
std::vector<u32> stepTimes;

// A task that watches what the physics task tells the others.
void Watcher(sEvent* event) {
  if (event->id == EV_SYS_INIT) {
    for (u32 id : {EV_OBJ_PHYSICS_ENGINE, EV_OBJ_CREATED, EV_OBJ_DELETED, EV_OBJ_HIT, EV_COLL_COLLISION, EV_OBJ_SHOT,
                   EV_WHEEL_STATE, EV_OBJ_PROJECTILE_LAUNCHED, EV_OBJ_CREATE_REFUSED}) {
      cGameEngine::SubscribeToEvent(id);
    }
    return;
  }
  if (EventGroup(event->id) != EV_GROUP_SYS) seen.push_back({event->id, event->data, cGameEngine::GetSimulatedTime()});
}

void CountStep(float) { stepTimes.push_back(cGameEngine::GetSimulatedTime()); }

class PhysicsTaskTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::UseManualClock(1000);
    cTimer::Restart();
    cGameEngine::Init();
    cGameEngine::InitTime();
    seen.clear();
    stepTimes.clear();
    ASSERT_EQ(EngineTaskHandler(ENGINE_TASK_PHYSICS), &PhysicsTaskHandler);
    physics = cGameEngine::GenerateNewMailbox(EngineTaskHandler(ENGINE_TASK_PHYSICS), 500);
    watcher = cGameEngine::GenerateNewMailbox(Watcher, 500);
    start = cGameEngine::GetSimulatedTime();
    ASSERT_NE(PhysicsTask->engine, nullptr);
    PhysicsTask->engine->RegisterCallBack(CountStep);
  }
  void TearDown() override {
    if (cGameEngine::Mailbox[physics].isUsed()) {
      cGameEngine::AddSystemEvent(EV_SYS_SHUTDOWN, nullptr);
      cGameEngine::TickUntilDelivered(EV_SYS_SHUTDOWN);
    }
    cGameEngine::Done();
    platform::UseSystemClock();
  }
  // Runs the engine for the given simulated milliseconds, one at a time.
  static void Advance(int ms) {
    for (int i = 0; i < ms; ++i) {
      platform::AdvanceManualClock(1);
      cGameEngine::Tick();
    }
  }
  static void Post(u32 id, void* data) {
    cGameEngine::AddEvent(id, data);
    Advance(1);
  }
  std::vector<u32> Since(u32 from) const {
    std::vector<u32> out;
    for (u32 t : stepTimes) {
      if (t >= from) out.push_back(t - from);
    }
    return out;
  }
  int physics = -1, watcher = -1;
  u32 start = 0;
  test::cTempDir dir;
};

std::vector<u32> Ticks(u32 first, int count) {
  std::vector<u32> out;
  for (int i = 0; i < count; ++i) out.push_back(first + 10 * i);
  return out;
}
}  // namespace

TEST_F(PhysicsTaskTest, TicksEvery10msTheFirst11msAfterStart) {
  Advance(45);
  EXPECT_EQ(Since(start), Ticks(11, 4));
  // A session restart and a resume start the count again: the next tick 11 ms later.
  for (u32 id : {EV_SESSION_RESTART, EV_SESSION_PHYSICS_RESUME}) {
    SCOPED_TRACE(id);
    cGameEngine::AddEvent(id, nullptr);
    const u32 at = cGameEngine::GetSimulatedTime();
    stepTimes.clear();
    Advance(35);
    // The event is handled in the first step after it was posted.
    EXPECT_EQ(Since(at), Ticks(12, 3));
  }
}

TEST_F(PhysicsTaskTest, PauseHoldsWhileFramesStillPostTheWorldAndResumeQueuesNoSecondTick) {
  Advance(15);
  Post(EV_SESSION_PHYSICS_PAUSE, nullptr);
  const size_t steps = stepTimes.size();
  seen.clear();
  Advance(100);
  EXPECT_EQ(stepTimes.size(), steps);
  int posts = 0;
  for (const auto& s : seen) posts += s.id == EV_OBJ_PHYSICS_ENGINE && s.data == PhysicsTask->engine;
  EXPECT_GE(posts, 90);  // one a frame
  // Resume twice while running: one tick a 10 ms all the same.
  Post(EV_SESSION_PHYSICS_RESUME, nullptr);
  Advance(5);
  Post(EV_SESSION_PHYSICS_RESUME, nullptr);
  const u32 at = cGameEngine::GetSimulatedTime();
  stepTimes.clear();
  Advance(40);
  EXPECT_EQ(Since(at), Ticks(11, 3));
}

TEST_F(PhysicsTaskTest, RebuildPostsNullThenTheNewWorldAndDropsQueuedRecords) {
  for (u32 id : {EV_SYS_DONE, EV_NET_RESTART, EV_NET_SERVER_SHUTDOWN}) {
    SCOPED_TRACE(id);
    Advance(5);
    cPhEngine* old = PhysicsTask->engine;
    // Records of the old world still queued at the watcher.
    seen.clear();
    static cCollision record;
    for (u32 queued : {EV_OBJ_CREATED, EV_OBJ_HIT, EV_COLL_COLLISION, EV_OBJ_SHOT, EV_WHEEL_STATE,
                       EV_OBJ_PROJECTILE_LAUNCHED}) {
      cGameEngine::AddEvent(queued, &record);
    }
    if (EventGroup(id) == EV_GROUP_SYS) {
      cGameEngine::AddSystemEvent(id, nullptr);
    } else {
      cGameEngine::AddEvent(id, nullptr);
    }
    stepTimes.clear();
    Advance(1);
    ASSERT_NE(PhysicsTask->engine, nullptr);
    PhysicsTask->engine->RegisterCallBack(CountStep);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].id, EV_OBJ_PHYSICS_ENGINE);
    EXPECT_EQ(seen[0].data, nullptr);
    EXPECT_EQ(seen[1].id, EV_OBJ_PHYSICS_ENGINE);
    EXPECT_EQ(seen[1].data, PhysicsTask->engine);
    // Every queued record of the old world is gone; what follows is the world posted by this step's frame.
    for (const auto& s : seen) EXPECT_EQ(s.id, EV_OBJ_PHYSICS_ENGINE);
    EXPECT_NE(old, nullptr);
    const u32 at = cGameEngine::GetSimulatedTime();
    Advance(25);
    EXPECT_EQ(Since(at), Ticks(11, 2));
  }
}

TEST_F(PhysicsTaskTest, DeletesCarsWithOrWithoutTypeBitsAndSoldiersOnlyWithThem) {
  cPhEngine& world = *PhysicsTask->engine;
  cPhObject* car = test::MakeBoxBody(cVector(0.5f, 0.5f, 0.5f), 10);
  car->id = PH_TYPE_CAR | 0x12;
  cPhObject* soldier = test::MakeBoxBody(cVector(0.5f, 0.5f, 0.5f), 10);
  soldier->id = PH_TYPE_HUMAN | PH_ID_NETMAIN | 0x34;
  world.AddObject(car, true);
  world.AddObject(soldier, true);
  seen.clear();
  Post(EV_OBJ_DELETE_HUMAN, reinterpret_cast<void*>(uintptr_t(PH_ID_NETMAIN | 0x34)));
  EXPECT_EQ(world.GetObjectA(PH_TYPE_HUMAN, PH_TYPE_MASK), soldier);
  Post(EV_OBJ_DELETE_CAR, reinterpret_cast<void*>(uintptr_t(0x12)));
  EXPECT_EQ(world.GetObjectA(PH_TYPE_CAR, PH_TYPE_MASK), nullptr);
  Post(EV_OBJ_DELETE_HUMAN, reinterpret_cast<void*>(uintptr_t(PH_TYPE_HUMAN | PH_ID_NETMAIN | 0x34)));
  EXPECT_EQ(world.GetObjectA(), nullptr);
  std::vector<u32> deleted;
  for (const auto& s : seen) {
    if (s.id == EV_OBJ_DELETED) deleted.push_back(u32(uintptr_t(s.data)));
  }
  EXPECT_EQ(deleted, (std::vector<u32>{PH_TYPE_CAR | 0x12, PH_TYPE_HUMAN | PH_ID_NETMAIN | 0x34}));
  // A second car delete with the type bits finds nothing more.
  Post(EV_OBJ_DELETE_CAR, reinterpret_cast<void*>(uintptr_t(PH_TYPE_CAR | 0x12)));
}

TEST_F(PhysicsTaskTest, CreateRequestsAnswerWhatWasBuilt) {
  logOpen();  // in this test's folder, whatever an earlier test left open
  std::vector<u8> block = WriteHullBlock(test::FloorAndRamp(5));
  sObjectData request;
  request.block = block.data();
  request.blockSize = int(block.size());
  // A gun base block: a car block of no wheels; its control reads the car control's curves.
  test::WriteCarControlCurves();
  cPhCar shape;
  test::SetBoxShape(shape, cVector(0.5f, 1, 0.5f));
  const std::vector<u8> gunBase = shape.WriteBlocks();
  sCarData car{};
  car.id = PH_TYPE_GUNBASE | 3;
  car.carBlock = gunBase.data();
  car.carBlockSize = int(gunBase.size());
  sHumanData human;
  human.id = PH_TYPE_HUMAN | PH_ID_NETMAIN | 4;
  human.gameId = 4;
  human.start = cVector(0, 1, 0);
  human.fired = nullptr;
  human.freed = nullptr;
  human.boneSet = nullptr;
  human.text[0] = 0;
  human.fkBlock = nullptr;
  human.fkBlockSize = 0;
  sHumanData fk = human;
  fk.id = PH_TYPE_HUMAN | PH_FLAG_FK | PH_ID_NETMAIN | 5;
  PhysicsTask->engine->Init(cBox3d(cVector(-30, -10, -30), cVector(30, 20, 30)), 1000, 10000);
  seen.clear();
  Post(EV_OBJ_CREATE_STATIC, &request);
  Post(EV_OBJ_CREATE_CAR, &car);
  Post(EV_OBJ_CREATE_HUMAN, &human);
  Post(EV_OBJ_CREATE_HUMAN, &fk);
  int created = 0;
  for (const auto& s : seen) created += s.id == EV_OBJ_CREATED;
  EXPECT_EQ(created, 4);
  EXPECT_NE(test::ReadFile("debug.log").find("FK fizika"), std::string::npos);
  EXPECT_NE(dynamic_cast<cPhFK*>(PhysicsTask->engine->FindObject(fk.id)), nullptr);
  cPhObject* built = PhysicsTask->engine->FindObject(PH_TYPE_GUNBASE | 3);
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->collideMask, GUNBASE_COLLIDE_MASK);
  // The vehicle delete finds a gun base by its number alone.
  Post(EV_OBJ_DELETE_CAR, reinterpret_cast<void*>(uintptr_t(3)));
  EXPECT_EQ(PhysicsTask->engine->FindObject(PH_TYPE_GUNBASE | 3), nullptr);
}

TEST_F(PhysicsTaskTest, RefusedCreateRequestsAreAnsweredWithTheRequest) {
  // Without its blocks a car is not built; its sender still hears about that very request.
  sCarData noBlocks{};
  noBlocks.id = PH_TYPE_CAR | 7;
  seen.clear();
  Post(EV_OBJ_CREATE_CAR, &noBlocks);
  std::vector<void*> refused;
  for (const auto& s : seen) {
    EXPECT_NE(s.id, EV_OBJ_CREATED);
    if (s.id == EV_OBJ_CREATE_REFUSED) refused.push_back(s.data);
  }
  EXPECT_EQ(refused, std::vector<void*>{&noBlocks});
}

TEST_F(PhysicsTaskTest, NothingReachesTheTaskAfterShutdown) {
  Advance(15);
  cGameEngine::AddSystemEvent(EV_SYS_SHUTDOWN, nullptr);
  cGameEngine::TickUntilDelivered(EV_SYS_SHUTDOWN);
  EXPECT_EQ(PhysicsTask->engine, nullptr);
  EXPECT_FALSE(cGameEngine::Mailbox[physics].isUsed());
  const size_t steps = stepTimes.size();
  cGameEngine::AddEvent(EV_SESSION_PHYSICS_RESUME, nullptr);
  cGameEngine::AddEvent(EV_OBJ_DELETE_CAR, nullptr);
  Advance(30);
  EXPECT_EQ(stepTimes.size(), steps);
  EXPECT_FALSE(cGameEngine::RunningTimer(PHYSICS_TIMER_SLOT));
}
