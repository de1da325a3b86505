// The dust: its two definition files, the repeat table that thins puffs by level of detail, the ground material,
// the pool of 2000 puffs, the pending puffs written at the next draw and the expiry from the tail.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "tests/effects/EffectsFixture.h"
#include "tests/effects/VertexLocks.h"

namespace {

constexpr int STRIDE = 80;
constexpr u32 SOFT_SOIL = 0x20001;

const std::string DUST = "Dust_Human_Walk { Lifespan 0.5 ParticleSize 0.3 Deceleration 0 OpacityTime 1 }\n"
                         "Dust_Vehicle_Roll { Lifespan 0.1 OpacityType 1 }\n"
                         "Dust_HKSmoke { Lifespan 2 Rotation 0.4 }\n";
const std::string FACTORS = "Junk 1 DustFactor { SoftSoilFactor 1 ConcreteFactor 0.4 AluminiumFactor 0.1 "
                            "Bogus 3 }\n";

int Live(const sEmitterList& list) {
  int n = 0;
  for (const sEmitter* e = list.active; e; e = e->next) ++n;
  return n;
}

}  // namespace

class DustTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    for (s32& frame : cDust::DustLastFrameByLevel) frame = -1;
  }
  void TearDown() override {
    dust.Done();
    EffectsTest::TearDown();
  }
  void Start(const std::string& factors = FACTORS) {
    WriteFile("Particles/Dust.dat", DUST);
    if (!factors.empty()) WriteFile("Particles/DustFactor.dat", factors);
    dust.Init(0);
    ASSERT_TRUE(dust.BuffersLive());
  }
  int Puffs() const { return Live(dust.GetPuffs()); }
  const sDustPuff* Newest() const { return static_cast<const sDustPuff*>(dust.GetPuffs().active); }

  cDust dust;
};

TEST_F(DustTest, DefinitionsFactorsAndTheirRegisters) {
  Start();
  EXPECT_FLOAT_EQ(dust.deceleration[0], 0.01f);
  EXPECT_FLOAT_EQ(dust.opacityTime[0], 0.99f);
  EXPECT_FLOAT_EQ(dust.factor[1], 0.4f);
  EXPECT_FLOAT_EQ(dust.factor[7], 0.1f);
  dust.Spawn(DUST_VEHICLE_ROLL, SOFT_SOIL, 1, cVector(0, 0, 0), 3);
  SetSeconds(0.1);
  DrawInScene([&] { dust.Draw(); });
  ASSERT_EQ(rec->draws.size(), 1u);
  const auto& r = rec->draws[0].state.vertexConstant;
  EXPECT_FLOAT_EQ(r[5][3], 0.1f) << "now";
  EXPECT_FLOAT_EQ(r[10][0], 1.0f);
  EXPECT_FLOAT_EQ(r[10][1], 0.4f);
  EXPECT_FLOAT_EQ(r[11][2], 1.0f) << "material 7 has no factor of its own";
  EXPECT_FLOAT_EQ(r[11][3], 0.1f);
  EXPECT_FLOAT_EQ(r[13][3], 7.0f);
  EXPECT_FLOAT_EQ(r[24][1], 0.3f) << "walk: size";
  EXPECT_FLOAT_EQ(r[25][1], 100.0f) << "walk: 1 / deceleration";
  EXPECT_FLOAT_EQ(r[24 + 6 * 4 + 1][2], 0.1f) << "roll: lifespan";
  EXPECT_FLOAT_EQ(r[24 + 6 * 4 + 3][3], 1.0f) << "roll: opacity type";
  EXPECT_FLOAT_EQ(r[24 + 6 * 6][0], 0.4f) << "HK smoke: rotation";

  // Without a "DustFactor" entry the factors stay 0.
  dust.Done();
  cDust other;
  WriteFile("Particles/DustFactor.dat", "Factors { SoftSoilFactor 3 }");
  other.Init(0);
  for (const float f : other.factor) EXPECT_EQ(f, 0.0f);
  other.Spawn(DUST_HUMAN_WALK, SOFT_SOIL, 1, cVector(0, 0, 0), 1);
  DrawInScene([&] { other.Draw(); });
  ASSERT_EQ(rec->draws.size(), 1u);
  EXPECT_EQ(rec->draws[0].state.vertexConstant[10][0], 0.0f);
  EXPECT_EQ(rec->draws[0].state.vertexConstant[11][2], 1.0f);
  other.Done();
}

TEST_F(DustTest, IntensityIsClampedAndTheGroundDecidesTheMaterial) {
  Start();
  dust.Spawn(DUST_HUMAN_WALK, SOFT_SOIL, 1, cVector(0, 0, 0), 25);
  ASSERT_EQ(Puffs(), 1);
  EXPECT_EQ(Newest()->intensity, 10.0f);
  EXPECT_FLOAT_EQ(Newest()->life, 5.0f);
  EXPECT_EQ(Newest()->material, 0);
  struct {
    u32 flags;
    int material;  // -1: no puff
  } const grounds[] = {{0x00001, -1}, {0x20009, -1}, {0x20000, -1}, {0x80008, 7}, {0x40003, 2}, {0xF0007, 6}};
  for (const auto& g : grounds) {
    const int before = Puffs();
    dust.Spawn(DUST_HUMAN_WALK, g.flags, 1, cVector(0, 0, 0), 1);
    EXPECT_EQ(Puffs() - before, g.material < 0 ? 0 : 1) << std::hex << g.flags;
    if (g.material >= 0) EXPECT_EQ(Newest()->material, g.material) << std::hex << g.flags;
  }
  // A NaN intensity would make a puff that never expires and keeps every younger one drawn.
  dust.Spawn(DUST_HUMAN_WALK, SOFT_SOIL, 1, cVector(0, 0, 0), std::nanf(""));
  EXPECT_EQ(Newest()->life, 0.0f);
  dust.Spawn(7, SOFT_SOIL, 1, cVector(0, 0, 0), 1);
  dust.Spawn(-1, SOFT_SOIL, 1, cVector(0, 0, 0), 1);
  EXPECT_EQ(Puffs(), 5) << "no kind outside the seven";
}

TEST_F(DustTest, TheRepeatTableThinsPuffsByLevel) {
  cVariables::CreateAVar("Graphics.EffectQuality", 2);
  Start();
  struct {
    int frame;
    bool accepted;
  } const frames[] = {{100, true}, {100, true}, {101, false}, {103, false}, {104, true}, {108, true}};
  for (const auto& f : frames) {
    const int before = Puffs();
    dust.Spawn(DUST_HUMAN_RUN, SOFT_SOIL, f.frame, cVector(0, 0, 0), 1);
    EXPECT_EQ(Puffs() - before, f.accepted ? 1 : 0) << f.frame;
  }
  EXPECT_EQ(cDust::DustLastFrameByLevel[2], 108);
  // The HK smoke is never refused and leaves the table alone.
  dust.Spawn(DUST_HK_SMOKE, 0xF0007, 109, cVector(0, 0, 0), 1);
  dust.Spawn(DUST_HK_SMOKE, 0xF0007, 109, cVector(0, 0, 0), 1);
  EXPECT_EQ(Puffs(), 6);
  EXPECT_EQ(cDust::DustLastFrameByLevel[2], 108);

  // A refused ground still stamps the table: at level 1, frame 50 on material 9 refuses a good frame 51.
  cVariables::CreateAVar("Graphics.EffectQuality", 1);
  dust.Spawn(DUST_HUMAN_WALK, 0x20009, 50, cVector(0, 0, 0), 1);
  dust.Spawn(DUST_HUMAN_WALK, SOFT_SOIL, 51, cVector(0, 0, 0), 1);
  EXPECT_EQ(Puffs(), 6);
  dust.Spawn(DUST_HUMAN_WALK, SOFT_SOIL, 52, cVector(0, 0, 0), 1);
  EXPECT_EQ(Puffs(), 7);

  // The table outlives Done and Init; a quality outside 0..3 stays within it.
  dust.Done();
  dust.Init(0);
  EXPECT_EQ(cDust::DustLastFrameByLevel[1], 52);
  cVariables::CreateAVar("Graphics.EffectQuality", 99);
  dust.Spawn(DUST_HUMAN_WALK, SOFT_SOIL, 60, cVector(0, 0, 0), 1);
  EXPECT_EQ(cDust::DustLastFrameByLevel[3], 60);
}

TEST_F(DustTest, PendingPuffsAreWrittenAtTheNextDrawWithOneOrTwoLocks) {
  Start();
  for (int i = 0; i < 1996; ++i) dust.Spawn(DUST_HK_SMOKE, 0xF0007, 1, cVector(float(i), 0, 0), 1);
  rec->ClearRecording();
  DrawInScene([&] { dust.Draw(); });
  EXPECT_EQ(VertexLocks(rec->calls, STRIDE).size(), 1u);
  EXPECT_EQ(Newest()->slot, 4);
  EXPECT_EQ(dust.PendingCount(), 0);

  for (int i = 0; i < 10; ++i) dust.Spawn(DUST_HK_SMOKE, 0xF0007, 1, cVector(float(5000 + i), 0, 0), 1);
  EXPECT_EQ(Newest()->slot, 1994) << "3, 2, 1, 0, then 1999 down to 1994";
  rec->ClearRecording();
  DrawInScene([&] { dust.Draw(); });
  const auto locks = VertexLocks(rec->calls, STRIDE);
  ASSERT_EQ(locks.size(), 2u);
  const int base = locks[0].first - DISC_CORNERS * 1994;
  EXPECT_EQ(locks[0], std::make_pair(base + DISC_CORNERS * 1994, 6 * DISC_CORNERS));
  EXPECT_EQ(locks[1], std::make_pair(base, 4 * DISC_CORNERS));
  ASSERT_FALSE(rec->draws.empty());
  float x;
  std::memcpy(&x, rec->draws[0].Vertex(DISC_CORNERS * 1994), sizeof x);
  EXPECT_EQ(x, 5009.0f);
  std::memcpy(&x, rec->draws[0].Vertex(DISC_CORNERS * 3 + 2), sizeof x);
  EXPECT_EQ(x, 5000.0f);
  // The 2001st live puff replaced the oldest: the pool stays full.
  EXPECT_EQ(Puffs(), 2000);
}

TEST_F(DustTest, ALongerLivingPuffKeepsYoungerExpiredOnesDrawnUntilItExpires) {
  Start();
  dust.Spawn(DUST_HK_SMOKE, 0xF0007, 1, cVector(0, 0, 0), 2.5f);   // 5 s, slot 1999
  dust.Spawn(DUST_HUMAN_WALK, SOFT_SOIL, 1, cVector(0, 0, 0), 2);  // 1 s, slot 1998
  SetSeconds(2.0);
  DrawInScene([&] { dust.Draw(); });
  ASSERT_EQ(rec->draws.size(), 1u);
  EXPECT_EQ(rec->draws[0].call.primitiveCount, 2u * DISC_TRIANGLES) << "both puffs";
  EXPECT_EQ(rec->draws[0].call.minIndex, u32(DISC_CORNERS) * 1998);
  SetSeconds(5.01);
  DrawInScene([&] { dust.Draw(); });
  EXPECT_TRUE(rec->draws.empty());
  EXPECT_EQ(Puffs(), 0);
  // The freed puffs are taken again in slot order.
  dust.Spawn(DUST_HUMAN_WALK, SOFT_SOIL, 2, cVector(0, 0, 0), 1);
  EXPECT_EQ(Newest()->slot, 1997);
}
