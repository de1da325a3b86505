// The tracers: what a bullet node gives a tracer (the scene task's pool maps physics' projectile identifier to the
// node at that index, see world/BulletNodes.h), the batches of three registers a tracer in both passes, and the
// buffers following "Graphics.Effects".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/effects/EffectsFixture.h"
#include "world/BulletNodes.h"

namespace {

int Count(const sTracer* t) {
  int n = 0;
  for (; t; t = t->next) ++n;
  return n;
}

// A node as the pool hands it out, flying along -z (its matrix's third row is +z) at `at`.
sBulletNode Node(int code, cVector at) {
  sBulletNode node{};
  node.matrix.Ident();
  node.matrix.m[12] = at.x;
  node.matrix.m[13] = at.y;
  node.matrix.m[14] = at.z;
  for (float& c : node.lastPosition) c = BULLET_UNPLACED;
  node.weaponCode = code;
  return node;
}

}  // namespace

class FiredBulletTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    InstallShader("FiredBulletSide");
    InstallShader("FiredBulletFront");
    WriteFile("Particles/FiredBullet.dat",
              DefinitionEntry("Weapon_M4", "ParticleSideSizeX 0.1 ParticleSideSizeY 5 ParticleFrontSize 0.3 "
                                 "ParticleFrontPosition 0.9 OpacityMinDistance 80 OpacityMaxDistance 300") +
                  DefinitionEntry("Weapon_DesertEagle", "ParticleSideSizeX 0.2"));
  }
  void TearDown() override {
    tracers.Done();
    EffectsTest::TearDown();
  }

  cFiredBullet tracers;
};

TEST_F(FiredBulletTest, ATracerGrowsWithTheDistanceFlownSinceItWasFirstSeen) {
  tracers.Init(16);
  ASSERT_TRUE(tracers.BuffersLive());
  sBulletNode unplaced = Node(2, cVector(BULLET_UNPLACED, BULLET_UNPLACED, BULLET_UNPLACED));
  sBulletNode noSlot = Node(20, cVector(0, 0, 0));
  tracers.Add(&unplaced);
  tracers.Add(&noSlot);
  EXPECT_EQ(Count(tracers.GetGroup(tracers.GetBatchKey(2))), 0);
  EXPECT_EQ(unplaced.lastPosition[0], BULLET_UNPLACED) << "nothing written before physics places it";

  sBulletNode node = Node(2, cVector(1, 2, 3));
  tracers.Add(&node);
  ASSERT_EQ(Count(tracers.GetGroup(tracers.GetBatchKey(2))), 1);
  EXPECT_EQ(tracers.GetGroup(tracers.GetBatchKey(2))->length, 0.0f);
  EXPECT_EQ(tracers.GetGroup(tracers.GetBatchKey(2))->direction, cVector(0, 0, -1));
  DrawInScene([&] { tracers.Draw(); });
  EXPECT_EQ(Count(tracers.GetGroup(tracers.GetBatchKey(2))), 0) << "the queue is emptied";
  node.matrix.m[14] = 7;
  tracers.Add(&node);
  EXPECT_FLOAT_EQ(tracers.GetGroup(tracers.GetBatchKey(2))->length, 4.0f);
  EXPECT_EQ(node.lastPosition[2], 3.0f) << "kept from the first sight";
}

TEST_F(FiredBulletTest, TwentyNineTracersMakeOneDrawAPassAndTheThirtiethASecond) {
  tracers.Init(100);
  ASSERT_EQ(tracers.GetBatchCapacity(), 29);
  std::vector<sBulletNode> nodes;
  for (int i = 0; i < 30; ++i) nodes.push_back(Node(2, cVector(float(i), 0, -50)));  // well clear of the eye
  for (int i = 0; i < 29; ++i) tracers.Add(&nodes[size_t(i)]);
  DrawInScene([&] { tracers.Draw(); });
  ASSERT_EQ(rec->draws.size(), 2u);
  EXPECT_EQ(rec->draws[0].call.primitiveCount, 58u);
  EXPECT_EQ(rec->draws[0].call.numVertices, 116u);

  for (auto& node : nodes) tracers.Add(&node);
  DrawInScene([&] { tracers.Draw(); });
  ASSERT_EQ(rec->draws.size(), 4u);
  const UINT triangles[4] = {58, 2, 58, 2};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rec->draws[i].call.primitiveCount, triangles[i]) << i;
  // The most recent first: the first side draw starts with node 29, the second holds node 0 alone.
  const auto& side = rec->draws[0].state.vertexConstant;
  const auto& front = rec->draws[2].state.vertexConstant;
  const float sideRegisters[3][4] = {{29, 0, -50, 0}, {0, 0, -1, 0}, {0.1f, 5, 80, 300}};
  const float frontRegisters[3][4] = {{29, 0, -50, 0}, {0, 0, -1, 0.1f}, {0.3f, 0.9f, 80, 300}};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 4; ++k) {
      EXPECT_FLOAT_EQ(side[8 + r][k], sideRegisters[r][k]) << r;
      EXPECT_FLOAT_EQ(front[8 + r][k], frontRegisters[r][k]) << r;
    }
  EXPECT_FLOAT_EQ(rec->draws[1].state.vertexConstant[8][0], 0.0f);
  EXPECT_FLOAT_EQ(side[7][3], 0.9396f);
  EXPECT_NE(rec->draws[0].state.vertexShader, rec->draws[2].state.vertexShader) << "a shader a pass";
}

// Drawn a world size wide, a tracer passing by the eye covered the middle of the view: one whose streak (back from
// its head as far as it flew, at most its length) comes within 1.5 m of the eye is left out of both passes.
TEST_F(FiredBulletTest, TracersPassingByTheEyeAreLeftOut) {
  tracers.Init(16);
  const struct {
    const char* name;
    cVector last, now;
    bool drawn;
  } rows[] = {
      {"head at the eye", cVector(0, 0, 4), cVector(0, 0.2f, 0.5f), false},
      {"streak across the eye", cVector(0, 0.3f, 3), cVector(0, 0.3f, -2), false},
      {"a metre and a half aside", cVector(1.6f, 0, 3), cVector(1.6f, 0, -2), true},
      {"past the eye by more than its length", cVector(0, 0, -1), cVector(0, 0, -9), true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    sBulletNode node = Node(2, row.last);
    tracers.Add(&node);
    DrawInScene([&] { tracers.Draw(); });
    node.matrix.m[12] = row.now.x;
    node.matrix.m[13] = row.now.y;
    node.matrix.m[14] = row.now.z;
    rec->draws.clear();
    tracers.Add(&node);
    DrawInScene([&] { tracers.Draw(); });
    EXPECT_EQ(rec->draws.size(), row.drawn ? 2u : 0u);
  }
}

TEST_F(FiredBulletTest, SlotsWithTheSameTexturesShareAGroup) {
  WriteFile("Particles/FiredBullet.dat", "");
  tracers.Init(16);
  EXPECT_EQ(tracers.GetBatchKey(14), 0) << "no textures anywhere: one group";
  sBulletNode a = Node(2, cVector(0, 0, 0)), b = Node(14, cVector(1, 0, 0));
  tracers.Add(&a);
  tracers.Add(&b);
  EXPECT_EQ(Count(tracers.GetGroup(0)), 2);
}

TEST_F(FiredBulletTest, EffectsOffReleasesEverythingUntilTurnedOnAgain) {
  static std::string Reports;
  Reports.clear();
  tracers.Init(16);
  EffectsProbe = [](const char* op, intptr_t) { Reports += std::string(op) + ";"; };
  cVariables::CreateAVar("Graphics.Effects", 0);
  tracers.ApplySettings();
  EXPECT_FALSE(tracers.BuffersLive());
  sBulletNode node = Node(2, cVector(0, 0, 0));
  tracers.Add(&node);
  DrawInScene([&] { tracers.Draw(); });
  EXPECT_TRUE(rec->draws.empty());
  EXPECT_EQ(node.lastPosition[0], BULLET_UNPLACED);
  cVariables::CreateAVar("Graphics.Effects", 1);
  tracers.ApplySettings();
  tracers.Add(&node);
  EXPECT_EQ(Count(tracers.GetGroup(tracers.GetBatchKey(2))), 1);
  EXPECT_EQ(Reports, "FiredBullet.ApplySettings;FiredBullet.Add;FiredBullet.Draw;FiredBullet.ApplySettings;"
                     "FiredBullet.Add;");
}
