#include "physics/Collision.h"

#include <gtest/gtest.h>

#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "kernel/Timer.h"
#include "physics/PhEngine.h"
#include "platform/win/Clock.h"
#include "tests/common/TestCommon.h"

TEST(CollisionRing, TakesInOrderAndWraps) {
  cCollisionRing ring;
  ring.Init(1000);
  cCollision* records = ring.GetRecords();
  EXPECT_EQ(ring.GetCurrent(), &records[0]);
  cCollision* first = ring.Next();
  EXPECT_EQ(first, &records[1]);
  cCollision* take = first;
  for (int i = 2; i <= 999; ++i) take = ring.Next();
  EXPECT_EQ(take, &records[999]);
  EXPECT_EQ(ring.Next(), &records[0]);  // the 1000th take
  EXPECT_EQ(ring.Next(), first);        // the 1001st
  ring.SetCurrent(&records[500]);
  EXPECT_EQ(ring.Next(), &records[501]);
  EXPECT_EQ(records[999].GetNext(), &records[0]);
}

namespace {
int delivered = 0;
void Receiver(sEvent* event) {
  if (event->id == EV_SYS_INIT) {
    cGameEngine::SubscribeToEvent(EV_COLL_COLLISION);
    return;
  }
  if (event->id == EV_COLL_COLLISION) {
    EXPECT_EQ(static_cast<cCollision*>(event->data)->kind, 5);
    ++delivered;
  }
}

// A task engine with one task that takes the collision events.
struct sReceivingEngine {
  test::cTempDir dir;
  sReceivingEngine() {
    logOpen();  // in this test's folder, whatever an earlier test left open
    platform::UseManualClock(1000);
    cTimer::Restart();
    cGameEngine::Init();
    cGameEngine::InitTime();
    cGameEngine::GenerateNewMailbox(Receiver, 8000);
    delivered = 0;
  }
  ~sReceivingEngine() {
    cGameEngine::Done();
    platform::UseSystemClock();
  }
  static void Deliver() {
    platform::AdvanceManualClock(1);
    cGameEngine::Tick();
  }
};
}  // namespace

TEST(CollisionRing, PostedCopiesStayUntilDeliveredAndAreThenReused) {
  sReceivingEngine engine;
  cPhEngine world;
  cCollision record;
  record.kind = 5;
  // Copies that wait in a queue are never handed out again, however often the ring comes round.
  for (int i = 0; i < PH_POSTED_RECORDS; ++i) {
    world.PostCollision(EV_COLL_COLLISION, &record);
    world.GetNextCollision()->kind = 3;
  }
  EXPECT_EQ(world.posted.GetUsed(), PH_POSTED_RECORDS);
  world.PostCollision(EV_COLL_COLLISION, &record);
  world.PostCollision(EV_COLL_COLLISION, &record);
  world.Run(0);  // the drops of the run are logged once, with their number
  const std::string dropLine = "***\tPHYSICS: 2 events dropped, all 4096 record copies wait for delivery\n";
  EXPECT_EQ(test::ReadFile("debug.log"), dropLine);
  engine.Deliver();
  EXPECT_EQ(delivered, PH_POSTED_RECORDS);
  // Delivered copies are free at the next run: a run catching up many steps at once never runs out.
  world.Run(0);
  EXPECT_EQ(world.posted.GetUsed(), 0);
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 2000; ++i) world.PostCollision(EV_COLL_COLLISION, &record);
    engine.Deliver();
  }
  EXPECT_EQ(delivered, PH_POSTED_RECORDS + 6000);
  world.Run(0);
  EXPECT_EQ(test::ReadFile("debug.log"), dropLine);  // no further drop
}
