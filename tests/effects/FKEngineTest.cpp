// The engine flames and the HK light beams: one-frame queues batched into constant registers on the recording
// device, and the beam lengths found against a level of the physics world.
#include <gtest/gtest.h>

#include "physics/PhEngine.h"
#include "tests/effects/SceneEffectsFixture.h"
#include "tests/physics/PhysicsFixtures.h"

namespace {

// Nine floats in the order of the stored flame vertex. The tests read buffer contents through this
// layout, so a field moved or resized here makes every later field show its neighbour's value.
struct sFlameVertex {
  float random[3], random4, unused, machineRegister, engine, cornerX, cornerY;
};
// Here slice runs from 0 to 19 within a beam, and beamRegister is an offset of two registers for
// each beam, counted from register 9.
struct sSliceVertex {
  float cornerX, cornerY, slice, beamRegister, unused;
};

}  // namespace

class FKEngineTest : public SceneEffectsTest {
 protected:
  // Both families are closed before the base fixture goes down. Each test initialises just one of
  // them, so Done also has to cope with an object that never saw Init.
  void TearDown() override {
    fkEngine.Done();
    hkLight.Done();
    SceneEffectsTest::TearDown();
  }
  cFKEngine fkEngine;
  cHKVolumeLight hkLight;
};

// A machine takes 4 registers and 30 quads, which is 60 triangles and 120 vertices. Sixteen
// machines fill a batch (960 triangles, 1920 vertices), so the seventeenth needs a second draw.
TEST_F(FKEngineTest, SeventeenMachinesDrawInTwoBatches) {
  fkEngine.Init(0);
  for (int i = 0; i < 17; ++i) fkEngine.Add(Translation(float(i), 0, 0), 0);
  DrawInScene([&] { fkEngine.Draw(); });
  ASSERT_EQ(rec->draws.size(), 2u);
  const auto& first = rec->draws[0];
  const auto& second = rec->draws[1];
  // The start index is taken from the first draw and the second is checked relative to it: 960
  // triangles use 2880 indices.
  const UINT base = first.call.startIndex;
  EXPECT_EQ(first.call.primitiveCount, 960u);
  EXPECT_EQ(first.call.minIndex, 0u);
  EXPECT_EQ(first.call.numVertices, 1920u);
  EXPECT_EQ(W(first, 6), 0.0f);
  EXPECT_EQ(second.call.startIndex, base + 2880);
  EXPECT_EQ(second.call.primitiveCount, 60u);
  EXPECT_EQ(second.call.minIndex, 1920u);
  EXPECT_EQ(second.call.numVertices, 120u);
  EXPECT_EQ(W(second, 6), 64.0f) << "the batch offset";
  // Newest first: the first batch starts with the last machine queued, the second holds the first one.
  EXPECT_FLOAT_EQ(Register(first, 32).x - 0.12f, 16.0f);
  // Slot 15 is the last of the batch, at register 92. Counting back from machine 16, it holds
  // machine 1, and 0.12 is the x offset of a kind 0 machine's first engine.
  EXPECT_FLOAT_EQ(Register(first, 32 + 4 * 15).x - 0.12f, 1.0f);
  EXPECT_FLOAT_EQ(Register(second, 32).x, 0.12f);
  // The second batch's particles find their machine at 32 + (second pair x) - c6.w.
  const auto quad = VertexAs<sFlameVertex>(second, 1920);
  // Vertex 1920 opens machine slot 16, whose stored offset is 4 x 16 = 64. Taking off the batch
  // offset of 64 leads back to register 32, so one vertex buffer serves all the batches.
  EXPECT_EQ(32 + quad.machineRegister - W(second, 6), 32.0f);
  EXPECT_TRUE(rec->draws.size() == 2 && fkEngine.GetQueue().active == nullptr) << "the queue is emptied";
}

// Two machines of different kinds share one batch here, so offsets, set choice and distance have
// to travel with each machine's own four registers: three engine positions, then the down vector
// with the distance in w.
TEST_F(FKEngineTest, KindPicksOffsetsAndSetsAndTheDistanceIsClamped) {
  WriteFile("Particles/FKEngine.dat", "HKEngine_Side { ParticleSizeX 2.5 Red 0.75 DistanceScaleY 0.3 }\n"
                                      "FKEngine_Rear { Opacity 0.6 }");
  // The clamp is set before Init. With the identity view below, the FK soldier is 10 away and
  // keeps that distance, while the machine near z = 100 is cut to 50.
  cVariables::CreateAVar("Effects.DistanceScaleClamp", 50);
  fkEngine.Init(0);
  cMatrix view;
  view.Ident();
  render->SetViewMatrix(&view);
  // A machine turned a quarter round y: its x axis is the world's -z.
  cMatrix turned;
  turned.Ident();
  turned.Yrotate(90);
  turned.SetTranslate(cVector(1, 2, 100));
  // Kind 7 gets the same engine offset as kind 1 does in the next test, so the kind is not a plain
  // index into two tables.
  fkEngine.Add(turned, 7);
  fkEngine.Add(Translation(0, 0, 10), 0);
  DrawInScene([&] { fkEngine.Draw(); });
  ASSERT_EQ(rec->draws.size(), 1u);
  const auto& d = rec->draws[0];
  // The FK soldier, queued last, comes first.
  EXPECT_EQ(Register(d, 32), cVector(0.12f, -0.17f, 10 - 0.682f));
  EXPECT_EQ(Register(d, 34), cVector(-0.889f, 0.083f, 10));
  for (int r = 32; r < 35; ++r) EXPECT_EQ(W(d, r), 0.0f);
  EXPECT_EQ(W(d, 35), 10.0f);
  // The expected point goes through the machine's own matrix, and Rotate has to bring in the
  // translation too, since nothing else adds (1, 2, 100) before the comparison. The turn is not
  // exact in floats, hence the tolerance.
  cVector side(4.053f, -4.106f, -15.479f);
  side.Rotate(turned);
  const cVector got = Register(d, 36);
  EXPECT_NEAR(got.x, side.x, 1e-3f);
  EXPECT_NEAR(got.y, side.y, 1e-3f);
  EXPECT_NEAR(got.z, side.z, 1e-3f);
  EXPECT_EQ(W(d, 36), 8.0f) << "HK sets";
  EXPECT_EQ(W(d, 39), 50.0f) << "clamped distance";
  // A turn round y leaves the second row at (0, 1, 0), so down stays (0, -1, 0) for this machine.
  EXPECT_EQ(Register(d, 39), cVector(0, -1, 0) * 1.0f) << "down: minus the second row";
  // The sets' registers: HK side is set 2.
  EXPECT_FLOAT_EQ(d.state.vertexConstant[13][0], 2.5f);
  EXPECT_FLOAT_EQ(d.state.vertexConstant[15][0], 0.75f);
  EXPECT_FLOAT_EQ(W(d, 16), 0.3f);
  EXPECT_FLOAT_EQ(d.state.vertexConstant[10][0], 0.6f);
  EXPECT_EQ(cVector(d.state.vertexConstant[21][0], d.state.vertexConstant[21][1], d.state.vertexConstant[21][2]),
            cVector(0, 1, 4));
  // These forty values are held to the range -1 to 0 and not to exact numbers.
  for (int r = 22; r < 32; ++r)
    for (int k = 0; k < 4; ++k) {
      EXPECT_LE(d.state.vertexConstant[r][k], 0.0f);
      EXPECT_GE(d.state.vertexConstant[r][k], -1.0f);
    }
  // Quad i: machine register 4 x (i / 30), engine i mod 3, the four corners.
  for (int quad : {0, 31, 1919}) {
    const auto v = VertexAs<sFlameVertex>(d, 4 * quad + 2);
    EXPECT_EQ(v.machineRegister, float(4 * (quad / 30)));
    EXPECT_EQ(v.engine, float(quad % 3));
    EXPECT_EQ(v.cornerX, 1.0f);
    EXPECT_EQ(v.cornerY, 1.0f);
    EXPECT_GE(v.random4, 0.0f);
    EXPECT_LE(v.random4, 1.0f);
  }
}

// The queue holds 64 machines. A further one replaces slot 63 instead of being dropped, so the
// newest-first order shows x = 500 and then machine 62, and machine 63 is gone.
TEST_F(FKEngineTest, TheSixtyFifthMachineOverwritesTheLastAndFlamesQueuedAfterADrawWaitForTheNext) {
  fkEngine.Init(0);
  for (int i = 0; i < 64; ++i) fkEngine.Add(Translation(float(i), 0, 0), 0);
  fkEngine.Add(Translation(500, 0, 0), 1);
  DrawInScene([&] { fkEngine.Draw(); });
  ASSERT_EQ(rec->draws.size(), 4u);
  EXPECT_EQ(rec->draws[3].call.primitiveCount, 960u) << "still 64 machines";
  EXPECT_FLOAT_EQ(Register(rec->draws[0], 32).x, 500 + 4.053f);
  EXPECT_FLOAT_EQ(Register(rec->draws[0], 36).x, 62 + 0.12f);
  // The fourth batch starts after 3 x 16 machines of 4 registers each, which gives 192.
  EXPECT_EQ(W(rec->draws[3], 6), 192.0f);

  // Nothing was queued since the last draw, so no call may be recorded: flames last one frame and
  // have to be added again for the next.
  DrawInScene([&] { fkEngine.Draw(); });
  EXPECT_TRUE(rec->draws.empty());
  fkEngine.Add(Translation(1, 1, 1), 1);
  DrawInScene([&] { fkEngine.Draw(); });
  ASSERT_EQ(rec->draws.size(), 1u);
  EXPECT_EQ(rec->draws[0].call.primitiveCount, 60u);
  EXPECT_EQ(W(rec->draws[0], 32), 8.0f);

  // The variable is changed first because ApplySettings is what acts on it. Add may still be
  // called afterwards; the draw then comes out empty.
  cVariables::CreateAVar("Graphics.Effects", 0);
  fkEngine.ApplySettings();
  fkEngine.Add(Translation(1, 1, 1), 0);
  DrawInScene([&] { fkEngine.Draw(); });
  EXPECT_TRUE(rec->draws.empty()) << "no buffers, no flames";
}

// Unlike the flames, a full beam queue refuses the newcomer: beams 0 to 5 stay and beam 6 is lost.
TEST_F(FKEngineTest, BeamsBatchNewestFirstAndTheSeventhIsDropped) {
  hkLight.Init(6);
  // Registers below 9 are taken and a beam uses two, with at most 96 counted: a device with 96
  // gives (96 - 9) / 2 = 43 beams a batch.
  const int registers = render->GetMaxVertexShaderConst() > 96 ? 96 : render->GetMaxVertexShaderConst();
  EXPECT_EQ(hkLight.BatchCapacity(), (registers - 9) / 2);
  for (int i = 0; i < 7; ++i) {
    const float origin[3] = {float(i), 2, 3}, direction[3] = {0, -1, 0};
    hkLight.Add(origin, direction, 10.0f + float(i));
  }
  DrawInScene([&] { hkLight.Draw(); });
  ASSERT_EQ(rec->draws.size(), 1u);
  const auto& d = rec->draws[0];
  EXPECT_EQ(d.call.primitiveCount, 40u * 6);
  EXPECT_EQ(d.call.numVertices, 80u * 6);
  EXPECT_EQ(d.call.minIndex, 0u);
  // Slot 0 holds beam 5, with length 10 + 5 = 15 in w of its first register; the second register
  // holds the direction.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Register(d, 9 + 2 * i), cVector(float(5 - i), 2, 3));
    EXPECT_EQ(W(d, 9 + 2 * i), 15.0f - float(i));
    EXPECT_EQ(Register(d, 10 + 2 * i), cVector(0, -1, 0));
  }
  const float fixed[4][4] = {{0, 1, 0, 0}, {0, 0, 1, 0.99f}, {40, 15, 5, 0}, {5, 1, 200.0f / 255.0f, 1.5f}};
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(d.state.vertexConstant[5 + r][k], fixed[r][k]);
  // Quad q: slice q mod 20, the beam's register 2 x (q / 20).
  const auto v = VertexAs<sSliceVertex>(d, 4 * 47 + 3);
  EXPECT_EQ(v.slice, 7.0f);
  EXPECT_EQ(v.beamRegister, 4.0f);
  EXPECT_EQ(v.cornerX, 1.0f);
  EXPECT_EQ(v.cornerY, -1.0f);
}

TEST_F(FKEngineTest, AFrameWithoutBeamsLeavesTheRendererAlone) {
  hkLight.Init(6);
  // Both values are static and outlive a test, so known ones are planted before the draw; a change
  // to either would show that an empty queue still touched the shader state.
  cShaderManager::NotBind = 0;
  cShaderManager::LastStateBlock = 5;
  DrawInScene([&] { hkLight.Draw(); });
  EXPECT_TRUE(rec->draws.empty());
  EXPECT_EQ(cShaderManager::NotBind, 0);
  EXPECT_EQ(cShaderManager::LastStateBlock, 5);
}

// The scene task's length: the nearest level surface along the locator within 40, else 40.
TEST_F(FKEngineTest, BeamLengthsAgainstALevel) {
  cPhEngine world;
  world.Init(cBox3d(cVector(-200, -50, -200), cVector(200, 50, 200)), 4000, 4000);
  std::vector<u8> block;
  // The wall is a square in the plane x = 12, built from two triangles and reaching 10 to each
  // side of the x axis.
  test::AddLevel(world, test::WorldMesh({{12, -10, -10}, {12, 10, -10}, {12, 10, 10}, {12, -10, 10}},
                                        {{{0, 1, 2}, HULL_FLAG_ALL}, {{0, 2, 3}, HULL_FLAG_ALL}}),
                 block);
  auto length = [&](cVector from, cVector dir) {
    // A negative result means that nothing was hit within 40, and the beam then gets its full
    // length.
    const float found = world.GetNearestPoint(from, dir, 40.0f);
    return found < 0 ? 40.0f : found;
  };
  hkLight.Init(6);
  // The upward ray runs parallel to the wall and misses it, while the one along x meets it at 12.
  const float toSky = length(cVector(0, 0, 0), cVector(0, 1, 0)), toWall = length(cVector(0, 0, 0), cVector(1, 0, 0));
  EXPECT_FLOAT_EQ(toSky, 40.0f);
  EXPECT_FLOAT_EQ(toWall, 12.0f);
  const float origin[3] = {0, 0, 0}, up[3] = {0, 1, 0}, across[3] = {1, 0, 0};
  hkLight.Add(origin, up, toSky);
  hkLight.Add(origin, across, toWall);
  DrawInScene([&] { hkLight.Draw(); });
  ASSERT_EQ(rec->draws.size(), 1u);
  // The beam queued last comes first, so the wall's 12 is in register 9 and the open beam's 40 in
  // register 11.
  EXPECT_EQ(W(rec->draws[0], 9), 12.0f);
  EXPECT_EQ(W(rec->draws[0], 11), 40.0f);
}
