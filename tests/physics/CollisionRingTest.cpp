#include "physics/Collision.h"

#include <gtest/gtest.h>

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

TEST(CollisionRing, PostedCopiesOutliveTheRingComingRound) {
  cCollisionRing ring;
  ring.Init(3);
  cPostedCollisions posted;
  posted.Init(2);
  cCollision* rec = ring.Next();
  rec->kind = 11;
  rec->id = 42;
  cCollision* copy = posted.Copy(*rec);
  ASSERT_NE(copy, nullptr);
  for (int i = 0; i < 10; ++i) ring.Next()->kind = 3;
  EXPECT_EQ(copy->kind, 11);
  EXPECT_EQ(copy->id, 42u);
  EXPECT_EQ(copy->next, nullptr);
  EXPECT_NE(posted.Copy(*rec), nullptr);
  EXPECT_EQ(posted.Copy(*rec), nullptr);  // full: dropped, never an overwrite
  EXPECT_EQ(copy->kind, 11);
  posted.ReleaseAll();
  EXPECT_EQ(posted.Copy(*rec), copy);
}
