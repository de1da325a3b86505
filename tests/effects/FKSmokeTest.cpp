// The FK machines' ground smoke: which machines lay puffs, their headings, the scan rate and its resumption, and
// the ring's wrapped writes and draw, against a floor of the physics world and scene players the test makes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/GameRecords.h"
#include "physics/HullBlock.h"
#include "physics/HumanControl.h"
#include "physics/PhEngine.h"
#include "physics/PhObject.h"
#include "tests/effects/SceneEffectsFixture.h"
#include "tests/physics/PhysicsFixtures.h"
#include "world/SceneTask.h"

namespace {

struct sFKSmokeVertex {
  float p[3], n[3];
  u32 colour;
  float uv0[2], uv1[2], uv2[2];
};

}  // namespace

class FKSmokeTest : public SceneEffectsTest {
 protected:
  void SetUp() override {
    SceneEffectsTest::SetUp();
    world.Init(cBox3d(cVector(-200, -50, -200), cVector(200, 50, 200)), 300000, 700000);
    test::AddLevel(world, test::WorldMesh({{-150, 0, -150}, {150, 0, -150}, {150, 0, 150}, {-150, 0, 150}},
                                          {{{0, 2, 1}, HULL_FLAG_ALL}, {{0, 3, 2}, HULL_FLAG_ALL}}),
                   block);
    players.reset(new sScenePlayer[FKSMOKE_SLOTS]);
    table = players.get();
    fk.name = const_cast<char*>("Fk");
    other.name = const_cast<char*>("FK");
  }
  void TearDown() override {
    smoke.Done();
    for (auto& c : controls) c.Set(nullptr);
    SceneEffectsTest::TearDown();
  }
  void Start(int density) {
    WriteFile("Particles/FKSmoke.dat", "cFKSmoke { ParticleSize 0.5 MinimalSpeed 0.5 PartDensity " +
                                           std::to_string(density) + " Color 1 2 3 4 }");
    smoke.Init(&engine, &table);
  }
  // An FK machine in slot `slot` at x = slot, `height` above the floor, standing still.
  void Machine(int slot, float height, sCastRecord* cast = nullptr) {
    sPhysicsObject& b = bodies[slot];
    b.position = cVector(float(slot), height, 5);
    b.axis[0] = cVector(1, 0, 0);
    b.axis[1] = cVector(0, 1, 0);
    b.axis[2] = cVector(0, 0, 1);
    b.velocity = cVector(0, 0, 0);
    controls[slot].Set(&b);
    records[slot].id = slot;
    records[slot].cast = cast ? cast : &fk;
    records[slot].control = &controls[slot];
    players[slot].record = &records[slot];
  }
  int Live() const { return (smoke.Head() - smoke.Tail() + FKSMOKE_RING) % FKSMOKE_RING; }
  void Frame(double seconds) {
    SetSeconds(seconds);
    DrawInScene([&] { smoke.Draw(); });
  }

  using sPhysicsObject = cPhObject;
  cPhEngine world;
  cPhEngine* engine = &world;
  std::vector<u8> block;
  std::unique_ptr<sScenePlayer[]> players;
  sScenePlayer* table = nullptr;
  sSoldierRecord records[FKSMOKE_SLOTS] = {};
  cPhObject bodies[FKSMOKE_SLOTS];
  cHumanControl controls[FKSMOKE_SLOTS];
  sCastRecord fk{}, other{};
  cFKSmoke smoke;
};

TEST_F(FKSmokeTest, OnlyFkMachinesNearTheGroundLayPuffs) {
  Start(1);
  Machine(0, 3);
  Machine(1, 6);                 // too high
  Machine(2, 3, &other);         // the cast's name is compared exactly
  Machine(3, 3);
  records[3].id = -1;            // a free record
  Machine(4, 3);
  bodies[4].position.x = 170;    // over no polygon
  Frame(0.0);
  ASSERT_EQ(Live(), 1);
  const sSmokePuff& puff = smoke.Puff(smoke.Head());
  EXPECT_EQ(cVector(puff.position[0], puff.position[1], puff.position[2]), cVector(0, 0, 5));
  EXPECT_FLOAT_EQ(puff.height, 3.0f);
  EXPECT_EQ(puff.live, 1);
  EXPECT_EQ(smoke.Side(0), -1) << "the side flips at every scan that takes the machine";
  EXPECT_EQ(smoke.Side(1), -1);
  EXPECT_EQ(smoke.Side(2), 1);
  Frame(0.05);
  EXPECT_EQ(smoke.Side(0), 1);

  // Without a physics engine nothing is found below.
  engine = nullptr;
  const int before = smoke.Head();
  Frame(0.1);
  EXPECT_EQ(smoke.Head(), before);
}

TEST_F(FKSmokeTest, StandingStillStepsTheAngleAndMovingTurnsAcrossTheMotion) {
  Start(1);
  Machine(0, 2);
  float headings[4];
  for (int i = 0; i < 4; ++i) {
    Frame(0.01 * i);
    headings[i] = smoke.Puff(smoke.Head()).heading;
  }
  for (int i = 1; i < 4; ++i) {
    const float step = std::remainder(headings[i] - headings[i - 1] - 4.881407f, 6.2831853f);
    EXPECT_NEAR(step, 0.0f, 1e-4f) << i;
  }
  // Moving along +x on side +1 (the fifth scan flips the sign to -1): a = -vx, so the puff lies at atan2(0, -v) +
  // pi / 2.
  bodies[0].velocity = cVector(3, 0, 0);
  Frame(0.05);
  EXPECT_EQ(smoke.Side(0), -1);
  EXPECT_NEAR(std::remainder(smoke.Puff(smoke.Head()).heading - (3.1415927f + 1.5707963f), 6.2831853f), 0.0f, 1e-4f);
}

TEST_F(FKSmokeTest, TheDensityGivesTheScanRate) {
  for (const int density : {1, 5}) {
    Start(density);
    Machine(0, 2);
    for (int f = 0; f < 10; ++f) Frame(0.01 * f);
    EXPECT_EQ(smoke.Head(), 10 / density) << density;
    smoke.Done();
  }
}

TEST_F(FKSmokeTest, AFullRingResumesAtTheMachineThatFoundNoRoom) {
  Start(1);
  for (int slot = 0; slot < FKSMOKE_SLOTS; ++slot) Machine(slot, 1);
  Frame(0.0);
  Frame(0.01);
  Frame(0.02);
  EXPECT_EQ(Live(), 179);
  EXPECT_EQ(smoke.ScanStart(), 52) << "64 + 64 + 52 records from the first";
  EXPECT_EQ(smoke.Head(), 0);
  Frame(0.03);
  EXPECT_EQ(smoke.Head(), 0) << "no room, nothing overwritten";
  // A second later the first scan's records have expired: the scan starts with machine 52.
  Frame(1.005);
  EXPECT_EQ(smoke.Tail(), 65);
  EXPECT_EQ(smoke.Head(), 64);
  EXPECT_EQ(smoke.Puff(1).position[0], 52.0f);
  EXPECT_EQ(smoke.Puff(12).position[0], 63.0f);
  EXPECT_EQ(smoke.Puff(13).position[0], 0.0f);
}

TEST_F(FKSmokeTest, WritesPastTheLastTriangleGoOnAtTheFirstAndOneDrawCoversTheWrappedRing) {
  Start(1);
  for (int slot = 0; slot < FKSMOKE_SLOTS; ++slot) Machine(slot, 1);
  Frame(0.0);
  ASSERT_EQ(rec->draws.size(), 1u);
  const UINT base = rec->draws[0].call.startIndex;
  Frame(0.01);
  Frame(1.005);
  EXPECT_EQ(smoke.Tail(), 65);
  EXPECT_EQ(smoke.Head(), 12);
  ASSERT_EQ(rec->draws.size(), 1u);
  const auto& d = rec->draws[0];
  EXPECT_EQ(d.call.startIndex, base + 3 * 65);
  EXPECT_EQ(d.call.primitiveCount, 127u);
  EXPECT_EQ(d.call.minIndex, 0u);
  EXPECT_EQ(d.call.numVertices, 540u);
  // Records 128 to 179 and 0 to 11 were written in this frame.
  for (const int r : {128, 179, 0, 11}) {
    const auto v = VertexAs<sFKSmokeVertex>(d, 3 * r + 2);
    EXPECT_EQ(v.n[0], smoke.Puff(r).position[0]) << r;
    EXPECT_EQ(v.uv1[1], 1.0f) << r;
    EXPECT_FLOAT_EQ(v.uv2[1], 1.0f) << r;
    EXPECT_FLOAT_EQ(v.p[2], smoke.Puff(r).heading - 6.2831853f * std::floor(smoke.Puff(r).heading / 6.2831853f))
        << r;
  }
  EXPECT_EQ(cVector(d.state.vertexConstant[13][0], d.state.vertexConstant[13][1], d.state.vertexConstant[13][2]),
            cVector(1, 2, 3));
  EXPECT_FLOAT_EQ(d.state.vertexConstant[8][0], 1.005f);
}
