// The missile smoke: the puff values drawn from the run-time generator, the drop rate by level of detail, the ring
// of puff slots, the trails taken over, ending and freed. The trails belong to the scene task's bullet nodes (the
// node at physics' projectile identifier, see world/BulletNodes.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/Random.h"
#include "tests/Graphics_Engine/LookAt.h"
#include "tests/effects/EffectsFixture.h"
#include "world/BulletNodes.h"

namespace {

// Flies bullet nodes in front of an eye at the origin and follows their smoke trails through the
// trail list and the recorded draws. AttachTrail ties a trail to a node, each Draw may drop one
// puff at the node's place, and DetachTrail lets the trail run out. Init must come first, and a
// node has to stay at its address while a trail follows it. The clock is set by hand, so drop
// times and lifetimes can be worked out from Lifespan 1 and ParticleNumber 10.
sBulletNode Node(cVector at) {
  sBulletNode node{};
  node.matrix.Ident();
  node.matrix.m[12] = at.x;
  node.matrix.m[13] = at.y;
  node.matrix.m[14] = at.z;
  return node;
}

}  // namespace

class MissileSmokeTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    InstallShader("MissileSmoke");
    // The stray x before the name must not keep the entry from being found; the particleNumber of
    // 10 checked after Init shows that it was read.
    WriteFile("Particles/MissileSmoke.dat",
              "x MissileSmoke\n{\n\tParticleSize 0.5\n\tLifespan 1\n\tParticleNumber 10\n\tRotation 2\n}\n");
    cVariables::CreateAVar("Effects.LodLevel1", 10);
    cVariables::CreateAVar("Effects.LodLevel2", 20);
    cVariables::CreateAVar("Effects.LodLevel3", 40);
    LookAt(*render, cVector(0, 0, 0), cVector(0, 0, 1), 1000, 1.333f, 60, 320, 240);
  }
  void TearDown() override {
    smoke.Done();
    EffectsTest::TearDown();
  }
  // New trails go to the head of the active list.
  const sSmokeTrail* Newest() const { return static_cast<const sSmokeTrail*>(smoke.GetTrails().active); }

  cMissileSmoke smoke;
};

TEST_F(MissileSmokeTest, PuffValuesComeFromTheRunTimeGeneratorInOrder) {
  CrtSrand(7);
  smoke.Init(50);
  ASSERT_TRUE(smoke.BuffersLive());
  EXPECT_EQ(smoke.particleNumber, 10);
  CrtSrand(7);
  // The order of these four calls is what is tested: swapping two would hand each the other's
  // number. They give a size in 0.5..1, a turn in -2..2, a lifetime in 0.4..1 and a variation in
  // -1..1.
  const float size = float(CrtRand()) * 0.5f / 32767.0f + 0.5f;
  const float turn = (float(CrtRand()) * 2.0f / 32767.0f - 1.0f) * 2.0f;
  const float life = float(CrtRand()) * 0.6f / 32767.0f + 0.4f;
  const float variation = float(CrtRand()) * 2.0f / 32767.0f - 1.0f;
  sBulletNode node = Node(cVector(0, 0, 5));
  smoke.AttachTrail(&node);
  DrawInScene([&] { smoke.Draw(); });
  ASSERT_EQ(rec->draws.size(), 1u);
  // Vertex 1 is the second corner of slot 0, at minus ParticleSize on both axes.
  const auto* v = reinterpret_cast<const sSmokeVertex*>(rec->draws[0].Vertex(1));
  ASSERT_NE(v, nullptr);
  EXPECT_FLOAT_EQ(v->size, size);
  EXPECT_FLOAT_EQ(v->turn, turn);
  EXPECT_FLOAT_EQ(v->life, life);
  EXPECT_FLOAT_EQ(v->variation, variation);
  EXPECT_EQ(v->corner[0], -0.5f);
  EXPECT_EQ(v->corner[1], -0.5f);
  EXPECT_EQ(v->dropTime, 0.0f) << "slot 0 is not used yet";
  // 180 puff slots of two triangles; unused slots are drawn as well.
  EXPECT_EQ(rec->draws[0].call.primitiveCount, 360u);
  EXPECT_EQ(rec->draws[0].state.vertexConstant[4][1], 1.0f);
}

TEST_F(MissileSmokeTest, PuffsComeLessOftenWithEachLevelAndAtMostOneAFrame) {
  // The base interval is Lifespan / ParticleNumber = 0.1 s. It doubles past each of the distances
  // 10, 20 and 40, so 30 gives 0.4 s, and quality 1 doubles it even close by.
  const struct {
    int quality;
    float distance, interval;
  } cases[] = {{0, 5, 0.1f}, {0, 15, 0.2f}, {0, 30, 0.4f}, {0, 50, 0.8f}, {1, 5, 0.2f}};
  for (const auto& c : cases) {
    cVariables::CreateAVar("Graphics.EffectQuality", c.quality);
    smoke.Init(50);
    sBulletNode node = Node(cVector(0, 0, c.distance));
    smoke.AttachTrail(&node);
    std::vector<float> drops;
    // At 0.8 s a drop takes 62 frames (0.806 s), so four of them fit into the 250 frames.
    for (int frame = 1; frame <= 250; ++frame) {
      SetSeconds(frame * 0.013);
      const int before = Newest()->nextPuff;
      smoke.Draw();
      // A moved slot index means this frame dropped a puff, and start then holds the time of that
      // drop.
      if (Newest()->nextPuff != before) drops.push_back(Newest()->start);
    }
    ASSERT_GT(drops.size(), 3u) << c.distance;
    for (size_t i = 1; i < drops.size(); ++i) {
      // A drop waits for the first frame past the interval, so the gap overshoots by one frame at
      // most: 0.1 s becomes 8 frames, 0.104 s. The extra 0.0001 allows for rounding.
      EXPECT_GT(drops[i] - drops[i - 1], c.interval) << c.distance;
      EXPECT_LE(drops[i] - drops[i - 1], c.interval + 0.0131f) << c.distance;
    }
    smoke.Done();
  }
}

TEST_F(MissileSmokeTest, TheRingOfPuffSlotsWraps) {
  smoke.Init(50);
  sBulletNode node = Node(cVector(0, 0, 5));
  smoke.AttachTrail(&node);
  EXPECT_EQ(Newest()->nextPuff, 179);
  for (int frame = 1; frame <= 181; ++frame) {
    // Two intervals pass in a frame, yet just one puff is dropped, so 181 frames make 181 drops.
    SetSeconds(frame * 0.2);
    smoke.Draw();
  }
  EXPECT_EQ(Newest()->nextPuff, 178) << "181 drops: down to 0, then from 179 again";
}

TEST_F(MissileSmokeTest, TheFiftyFirstMissileTakesTheOldestTrail) {
  smoke.Init(50);
  // Filled to its full size first, so the node addresses the trails keep do not move.
  std::vector<sBulletNode> nodes(51, Node(cVector(0, 0, 5)));
  for (auto& node : nodes) smoke.AttachTrail(&node);
  EXPECT_EQ(LiveEmitters(smoke.GetTrails()), 50);
  EXPECT_EQ(Newest()->node, &nodes[50]);
  EXPECT_EQ(Newest()->slot, 0) << "the first missile's trail";
}

TEST_F(MissileSmokeTest, AnEndedTrailIsDrawnUntilItsLastPuffDiesThenFreed) {
  smoke.Init(50);
  sBulletNode a = Node(cVector(0, 0, 5)), b = Node(cVector(0, 0, 6)), stranger = Node(cVector(0, 0, 7));
  smoke.AttachTrail(&a);
  smoke.AttachTrail(&b);
  SetSeconds(1);
  smoke.Draw();
  // No trail follows this node, so the call changes nothing.
  smoke.DetachTrail(&stranger);
  EXPECT_EQ(Newest()->ending, 0);
  smoke.DetachTrail(&a);
  // The last puff of the ended trail fell at 1 s and lives at most 1 s: at 2.0 it is still drawn,
  // at 2.01 the trail is gone and one draw is left.
  const struct {
    double at;
    size_t drawn;
  } frames[] = {{1.5, 2}, {2.0, 2}, {2.01, 1}};
  for (const auto& f : frames) {
    SetSeconds(f.at);
    DrawInScene([&] { smoke.Draw(); });
    EXPECT_EQ(rec->draws.size(), f.drawn) << f.at;
  }
  EXPECT_EQ(LiveEmitters(smoke.GetTrails()), 1);
  EXPECT_EQ(Newest()->node, &b);
  EXPECT_EQ(smoke.GetTrails().free->slot, 0) << "the ended trail heads the free list";
}
