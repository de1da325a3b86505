// Physics events reach the tasks through the task engine, and a posted record stays as it was posted while the
// ring goes round in later steps of the same run.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/GameEngine.h"
#include "kernel/Timer.h"
#include "physics/CollisionHull.h"
#include "physics/HullBlock.h"
#include "physics/ObjectControl.h"
#include "physics/PhEngine.h"
#include "physics/PhObject.h"
#include "platform/win/Clock.h"
#include "tests/physics/PhysicsFixtures.h"

namespace {
std::vector<cCollision*> received;
void Handler(sEvent* event) {
  if (event->id == EV_SYS_INIT) {
    cGameEngine::SubscribeToEvent(EV_OBJ_HIT);
    return;
  }
  if (event->id == EV_OBJ_HIT) received.push_back(static_cast<cCollision*>(event->data));
}
}  // namespace

TEST(PhysicsEvents, DestroyedObjectReportReachesATaskIntact) {
  platform::UseManualClock(1000);
  cTimer::Restart();
  cGameEngine::Init();
  cGameEngine::InitTime();
  received.clear();
  cGameEngine::GenerateNewMailbox(Handler, 100);
  {
    cPhEngine world;
    sHullMesh mesh = test::WorldMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{{0, 1, 2}, HULL_FLAG_ALL}});
    const auto block = WriteHullBlock(mesh);
    sObjectData request;
    request.id = 7;
    request.gameId = 0x30000007;
    request.block = block.data();
    request.blockSize = int(block.size());
    auto* control = static_cast<cObjectControl*>(world.CreateStaticObject(&request, true));
    ASSERT_NE(control, nullptr);
    control->SetActive(false);
    // The rest of the run takes far more records than the ring holds.
    for (int i = 0; i < 3 * PH_RING_RECORDS; ++i) world.GetNextCollision()->kind = 3;
    platform::AdvanceManualClock(1);
    cGameEngine::Tick();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0]->kind, PH_COLL_OBJECT_DESTROYED);
    EXPECT_EQ(received[0]->gameId, 0x30000007u);
  }
  cGameEngine::Done();
  platform::UseSystemClock();
}
