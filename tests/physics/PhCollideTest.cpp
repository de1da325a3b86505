#include <gtest/gtest.h>

#include <vector>

#include "physics/BSPPrimitive.h"
#include "physics/Collision.h"
#include "physics/PhEngine.h"
#include "physics/PhObject.h"
#include "physics/PhysicsEvents.h"
#include "tests/physics/PhysicsExpect.h"
#include "tests/physics/PhysicsFixtures.h"

namespace {
std::vector<cCollision> posted;
void Record(u32 id, void* data) {
  if (id == EV_COLL_COLLISION) posted.push_back(*static_cast<cCollision*>(data));
}

class PhCollide : public testing::Test {
 protected:
  void SetUp() override {
    posted.clear();
    SetPhysicsEventSink(Record);
    floor.id = PH_FACE_CAR | 3;
    floor.SetCorners(cVector(-10, 0, -10), cVector(30, 0, -10), cVector(-10, 0, 30));
    floor.owner = &floor;
  }
  void TearDown() override { SetPhysicsEventSink(nullptr); }

  // A body at (0, 1, 0) whose points sink to the given heights; a point at y = 3 keeps its box centre above.
  void MakeBody(cPhObject& body, const std::vector<float>& heights) {
    std::vector<cVector> points;
    for (size_t i = 0; i < heights.size(); ++i) points.push_back(cVector(0.1f * i, heights[i] - 1, 0.1f));
    points.push_back(cVector(0, 2, 0));
    body.engine = &world;
    body.id = PH_TYPE_CAR | PH_ID_NETMAIN | 5;
    body.gameId = 9;
    body.position.Set(0, 1, 0);
    body.SetPoints(points.data(), int(points.size()));
    body.SetCollisionFlags(PH_COLLIDE_LEVEL);
    body.UpdateRadius();
    body.UpdateWorldPoints();
  }

  int Resolve(cPhObject& body) {
    cPPoly* polys[1] = {&floor};
    return body.ResolveCollisions(polys, 1);
  }

  cPhEngine world;
  cBSPPoly floor;
};
}  // namespace

TEST_F(PhCollide, PointDepthWindow) {
  ASSERT_EQ(floor.normal, cVector(0, 1, 0));
  const struct {
    float height;
    bool contact;
  } cases[] = {{-0.39f, true}, {-0.41f, false}, {0.0f, false}, {-0.001f, true}, {0.2f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    posted.clear();
    cPhObject body;
    MakeBody(body, {c.height});
    body.velocity.Set(0, -1, 0);
    Resolve(body);
    ASSERT_EQ(posted.size(), c.contact ? 1u : 0u);
    if (!c.contact) continue;
    EXPECT_NEAR(posted[0].depth, c.height, 1e-5f);
    EXPECT_EQ(posted[0].id, body.id);
    EXPECT_EQ(posted[0].gameId, 9u);
    EXPECT_EQ(posted[0].otherId, floor.id);  // a hull polygon owns itself: the face flags
    EXPECT_EQ(posted[0].polygon, static_cast<cPPoly*>(&floor));
    EXPECT_NEAR(posted[0].position.y, c.height, 1e-5f);
  }
}

TEST_F(PhCollide, PolygonBehindTheBoxCentreIsIgnored) {
  cPhObject body;
  MakeBody(body, {-0.1f});
  body.position.Set(0, -5, 0);  // the whole body under the floor
  body.UpdateWorldPoints();
  cCollision* before = world.GetCollision();
  Resolve(body);
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(world.GetCollision(), before);
}

TEST_F(PhCollide, DeepContactsWeighMoreAndTheShallowestIsReported) {
  cPhObject body;
  MakeBody(body, {-0.1f, -0.1f, -0.2f});
  body.inverseInertia.Set(0, 0, 0);
  body.velocity.Set(0.5f, -1, 0);
  body.friction = 0;
  Resolve(body);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].pointIndex, 0);  // the first of the two shallow ones
  // The shared impulses (0.25, 0.25 and 0.5 of what each contact would stop) leave part of the approach; the
  // settling passes take back the rest. Without friction the slide stays.
  EXPECT_VEC_NEAR(body.velocity, cVector(0.5f, 0, 0), 1e-6f);
  // Each contact sets the correction along the normal to its depth less the resting slop; the last one stands.
  EXPECT_VEC_NEAR(body.positionCorrection, cVector(0, 0.198f, 0), 1e-6f);
}

TEST_F(PhCollide, CollisionDamageAboveAnImpulseOf1000OnTheMasterOnly) {
  const struct {
    const char* name;
    float speed;
    bool master;
    float damage;
  } cases[] = {
      {"impulse 1000: none", 1000, true, 0},
      {"impulse 2000 on the master", 2000, true, 1000 * 0.02f * 3},  // the threshold is added, then taken off
      {"impulse 2000 on a copy", 2000, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cPhObject body;
    MakeBody(body, {-0.1f});
    if (!c.master) body.id &= ~PH_ID_NETMAIN;
    body.inverseInertia.Set(0, 0, 0);
    body.velocity.Set(0, -c.speed, 0);
    body.collisionDamageFactor = 3;
    body.damageThreshold = 0.5f;
    body.maxDamage = 1e9f;
    body.lastAttacker = 7;
    Resolve(body);
    EXPECT_NEAR(body.damage, c.damage, 1e-3f);
    // The level's hurt has no attacker.
    EXPECT_EQ(body.lastAttacker, c.damage > 0 ? 0u : 7u);
  }
}

TEST_F(PhCollide, SolveLevelContact) {
  cPhObject body;
  body.inverseInertia.Set(0, 0, 0);
  cCollision rec;
  rec.direction.Set(0, 1, 0);
  rec.impulse.Set(7, 7, 7);
  body.velocity.Set(0, 0.001f, 0);  // separating faster than 0.0001
  EXPECT_EQ(body.SolveLevelContact(&rec, 1), 0);
  EXPECT_EQ(rec.impulse, cVector(7, 7, 7));
  body.velocity.Set(0, -1, 0);
  EXPECT_EQ(body.SolveLevelContact(&rec, 1), 1);
  EXPECT_VEC_NEAR(rec.impulse, cVector(0, 1, 0), 1e-6f);
  // Sliding: friction is capped at mu / (k(n) + 1/m), whatever the slide speed.
  body.velocity.Set(10, -1, 0);
  EXPECT_EQ(body.SolveLevelContact(&rec, 0.5f), 1);
  EXPECT_VEC_NEAR(rec.impulse, cVector(-0.5f, 1, 0), 1e-6f);
  cVector J;
  body.ImpulseAgainstStatic(J, cVector(0, 1, 0), 0, 0, 0);
  EXPECT_VEC_NEAR(J, cVector(0, 1.01f, 0), 1e-6f);
}

TEST_F(PhCollide, BodyPairsPushApartWithEqualAndOppositeImpulses) {
  std::unique_ptr<cPhObject> a(test::MakeBoxBody(cVector(0.5f, 0.5f, 0.5f), 10));
  std::unique_ptr<cPhObject> b(test::MakeBoxBody(cVector(0.3f, 0.3f, 0.3f), 20));
  a->engine = b->engine = &world;
  a->position.Set(0, 0, 0);
  b->position.Set(0.7f, 0.05f, 0.02f);
  a->velocity.Set(1, 0, 0);
  b->velocity.Set(-1, 0, 0);
  a->UpdateWorldPoints();
  b->UpdateWorldPoints();
  const cVector before = a->velocity * a->mass + b->velocity * b->mass;
  EXPECT_EQ(a->CollideWithObject(b.get()), 2);
  const cVector after = a->velocity * a->mass + b->velocity * b->mass;
  EXPECT_VEC_NEAR(after, before, 1e-4f);
  EXPECT_LT(a->velocity.x, 1.0f);
  EXPECT_GT(b->velocity.x, -1.0f);
  EXPECT_LT(a->positionCorrection.x, 0.0f);  // pushed away from each other
  EXPECT_GT(b->positionCorrection.x, 0.0f);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].id, a->id);
  EXPECT_EQ(posted[0].otherId, b->id);
  EXPECT_GT(posted[0].direction.x, 0.0f);  // from this body towards the other
}

TEST_F(PhCollide, SpherePretestSkipsDistantPairs) {
  std::unique_ptr<cPhObject> a(test::MakeBoxBody(cVector(0.5f, 0.5f, 0.5f), 1));
  std::unique_ptr<cPhObject> b(test::MakeBoxBody(cVector(0.5f, 0.5f, 0.5f), 1));
  a->engine = b->engine = &world;
  b->position.Set(5, 0, 0);
  a->UpdateWorldPoints();
  b->UpdateWorldPoints();
  cCollision* before = world.GetCollision();
  EXPECT_EQ(a->CollideWithObject(b.get()), 0);
  EXPECT_EQ(world.GetCollision(), before);
  b->SetCollisionFlags(PH_COLLIDE_LEVEL);
  EXPECT_EQ(a->CollideWithObject(b.get()), 0);
  EXPECT_TRUE(posted.empty());
}

TEST_F(PhCollide, OfferedPairImpulseAndFaceEdgeTest) {
  std::unique_ptr<cPhObject> a(test::MakeBoxBody(cVector(0.5f, 0.5f, 0.5f), 1));
  std::unique_ptr<cPhObject> b(test::MakeBoxBody(cVector(0.5f, 0.5f, 0.5f), 1));
  a->engine = b->engine = &world;
  a->inverseInertia.Set(0, 0, 0);
  b->inverseInertia.Set(0, 0, 0);
  a->velocity.Set(2, 0, 0);
  cVector J;
  a->ImpulseAlongRelativeVelocity(J, 0, 0, 0, b.get());
  EXPECT_VEC_NEAR(J, cVector(-0.5f, 0, 0), 1e-6f);
  a->velocity.Set(0, 0, 0);
  a->ImpulseAlongRelativeVelocity(J, 0, 0, 0, b.get());
  EXPECT_EQ(J, cVector(0, 0, 0));

  a->UpdateWorldPoints();
  a->UpdateFaces();
  // Face 0 lies in z = -0.5 with corners 0, 2, 3: a small sphere at its corner 0 touches the edges 0-2 and 3-0.
  const cVector corner = a->worldPoints[0];
  cCollision* before = world.GetCollision();
  EXPECT_EQ(a->SphereAgainstFaceEdges(0, corner + cVector(-0.05f, -0.05f, 0), 0.1f), 2);
  EXPECT_EQ(world.GetCollision(), before->next->next);
  EXPECT_EQ(a->SphereAgainstFaceEdges(0, corner + cVector(0, 0, -1), 0.1f), 0);
}
