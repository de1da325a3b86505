// The EMP blast: its definition clamps, the pool of blasts, the height handed back, and the batches of blast
// registers over the live slots, wrapped or not.
#include <gtest/gtest.h>

#include <string>

#include "tests/effects/EffectsFixture.h"

namespace {

constexpr const char* EMP_FILE = "Particles/EMPExplosion.dat";

int Live(const sEmitterList& list) {
  int n = 0;
  for (const sEmitter* e = list.active; e; e = e->next) ++n;
  return n;
}

}  // namespace

class EMPExplosionTest : public EffectsTest {
 protected:
  void TearDown() override {
    emp.Done();
    EffectsTest::TearDown();
  }
  void Start(const std::string& body = "EmitterLifespan 0.5 BeamLifespan 1 SphereOrigoPosition 2", int pool = 32) {
    WriteFile(EMP_FILE, "Bogus 3\nEMPExplosion\n{\n" + body + "\n}\n");
    emp.Init(pool);
  }
  float Spawn(float x) {
    float height = -5.0f;
    emp.Spawn(x, 10, 20, &height);
    return height;
  }

  cEMPExplosion emp;
};

TEST_F(EMPExplosionTest, ClampsAndTheLifeOfABlast) {
  Start("BeamNumber 0 BeamCylinderSegmentNumber 0 BeamLifespan 1 EmitterLifespan 0.5 SphereOrigoPosition 2");
  EXPECT_EQ(emp.beamNumber, 1);
  EXPECT_EQ(emp.beamCylinderSegmentNumber, 1);
  EXPECT_FLOAT_EQ(emp.LifeFraction(), 0.5f);
  EXPECT_FLOAT_EQ(Spawn(1), 2.0f) << "the height of the sphere's middle";
  SetSeconds(1.49);
  DrawInScene([&] { emp.Draw(); });
  ASSERT_EQ(rec->draws.size(), 1u);
  const auto& r = rec->draws[0].state.vertexConstant;
  EXPECT_FLOAT_EQ(r[9][0], 0.5f);  // f x 1 / 1
  EXPECT_FLOAT_EQ(r[9][1], 10.0f);
  EXPECT_FLOAT_EQ(r[9][2], 0.1f);
  EXPECT_FLOAT_EQ(r[10][1], 0.5f);
  EXPECT_FLOAT_EQ(r[7][2], 1.0f);
  EXPECT_FLOAT_EQ(r[8][3], 1.0f);
  EXPECT_FLOAT_EQ(r[6][3], 0.99f);
  EXPECT_LE(r[51][3], 0.0f) << "the random table fills c12-c51";
  SetSeconds(1.51);
  DrawInScene([&] { emp.Draw(); });
  EXPECT_TRUE(rec->draws.empty()) << "a blast lives EmitterLifespan + BeamLifespan";

  // Counts above the vertex buffer's beams and segments reach the shader unchanged; an emitter life past the
  // beam's gives f = 1.
  emp.Done();
  Start("BeamNumber 25 BeamCylinderSegmentNumber 9 BeamLifespan 1 EmitterLifespan 3");
  EXPECT_FLOAT_EQ(emp.LifeFraction(), 1.0f);
  Spawn(0);
  DrawInScene([&] { emp.Draw(); });
  ASSERT_EQ(rec->draws.size(), 1u);
  EXPECT_FLOAT_EQ(rec->draws[0].state.vertexConstant[8][3], 25.0f);
  EXPECT_FLOAT_EQ(rec->draws[0].state.vertexConstant[7][2], 1.0f / 9.0f);
}

TEST_F(EMPExplosionTest, SpawnWhileTheEffectsAreOffLeavesTheHeightUntouched) {
  cVariables::CreateAVar("Graphics.Effects", 0);
  Start();
  EXPECT_FALSE(emp.BuffersLive());
  EXPECT_EQ(Spawn(0), -5.0f);
  emp.Spawn(0, 0, 0, nullptr);
}

TEST_F(EMPExplosionTest, TheThirtyThirdBlastReplacesTheOldest) {
  Start();
  for (int i = 0; i < 33; ++i) {
    SetSeconds(i * 0.01);
    Spawn(float(i));
  }
  EXPECT_EQ(Live(emp.GetBlasts()), 32);
  const auto* newest = static_cast<const sEMPBlast*>(emp.GetBlasts().active);
  EXPECT_EQ(newest->slot, 31) << "slots run downward: the first blast's slot again";
  EXPECT_EQ(newest->position.x, 32.0f);
}

TEST_F(EMPExplosionTest, LiveBlastsAreDrawnInBatchesOfRegistersOverTheirRuns) {
  Start("EmitterLifespan 0.5 BeamLifespan 1 SphereOrigoPosition 2", 64);
  // 45 blasts at once: one run, slots 63 down to 19, in batches of 96 - 52 = 44 and 1.
  for (int i = 0; i < 45; ++i) Spawn(float(i));
  DrawInScene([&] { emp.Draw(); });
  ASSERT_EQ(rec->draws.size(), 2u);
  const UINT indexStart = rec->draws[0].call.startIndex - 420 * 19;
  EXPECT_EQ(rec->draws[0].call.primitiveCount, 140u * 44);
  EXPECT_EQ(rec->draws[0].call.minIndex, 280u * 19);
  EXPECT_EQ(rec->draws[0].call.numVertices, 280u * 44);
  EXPECT_EQ(rec->draws[0].state.vertexConstant[7][3], 19.0f);
  EXPECT_EQ(rec->draws[1].call.startIndex, indexStart + 420 * 63);
  EXPECT_EQ(rec->draws[1].call.primitiveCount, 140u);
  EXPECT_EQ(rec->draws[1].state.vertexConstant[7][3], 63.0f);
  EXPECT_FLOAT_EQ(rec->draws[1].state.vertexConstant[52][0], 0.0f) << "slot 63 holds the first blast";
  EXPECT_FLOAT_EQ(rec->draws[0].state.vertexConstant[52][0], 44.0f) << "slot 19 the last";

  // A fresh pool: 60 blasts take slots 63 down to 4 and 4 later ones 3 to 0; once the 60 expire, 5 more take
  // slots 63 down to 59, and the live slots wrap.
  emp.Done();
  Start("EmitterLifespan 0.5 BeamLifespan 1 SphereOrigoPosition 2", 64);
  for (int i = 0; i < 60; ++i) Spawn(float(i));  // slots 63 down to 4
  SetSeconds(1.0);
  for (int i = 0; i < 4; ++i) Spawn(float(100 + i));  // slots 3 down to 0
  SetSeconds(1.6);
  DrawInScene([&] { emp.Draw(); });  // the first 60 expire
  for (int i = 0; i < 5; ++i) Spawn(float(200 + i));  // slots 63 down to 59
  SetSeconds(1.7);
  DrawInScene([&] { emp.Draw(); });
  ASSERT_EQ(rec->draws.size(), 2u);
  const auto& older = rec->draws[0];
  const auto& newer = rec->draws[1];
  EXPECT_EQ(older.state.vertexConstant[7][3], 0.0f);
  EXPECT_EQ(older.call.primitiveCount, 140u * 4);
  EXPECT_EQ(newer.state.vertexConstant[7][3], 59.0f);
  EXPECT_EQ(newer.call.primitiveCount, 140u * 5);
  EXPECT_EQ(newer.call.minIndex, 280u * 59);
  // c(52 + j): the blast in slot s + j, raised by the sphere's height, with its age.
  const float* first = newer.state.vertexConstant[52];
  EXPECT_FLOAT_EQ(first[0], 204.0f);
  EXPECT_FLOAT_EQ(first[1], 12.0f);
  EXPECT_FLOAT_EQ(first[2], 20.0f);
  EXPECT_NEAR(first[3], 0.1f, 1e-5f);
  EXPECT_FLOAT_EQ(older.state.vertexConstant[52][0], 103.0f);
  EXPECT_NEAR(older.state.vertexConstant[55][3], 0.7f, 1e-5f);
}
