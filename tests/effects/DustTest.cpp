// The dust: its two definition files, the puffs sources raise by game time and level of detail, the ground
// material, the pool of 2000 puffs, the pending puffs written at the next draw and the expiry from the tail.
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
  // Each frame from `from` to `to` seconds at `fps`, one source raising dust at x = 6 m/s times the game time.
  static int RaiseOver(cDust& family, sDustSource& source, int kind, double from, double to, double fps) {
    const int before = LiveEmitters(family.GetPuffs());
    const int frames = int(std::lround((to - from) * fps));
    for (int f = 0; f <= frames; ++f) {
      const double t = from + f / fps;
      SetSeconds(t);
      family.StartFrame();
      family.Raise(source, kind, SOFT_SOIL, cVector(float(6 * t), 0, 0), 1);
    }
    return LiveEmitters(family.GetPuffs()) - before;
  }

  cDust dust;
};

TEST_F(DustTest, DefinitionsFactorsAndTheirRegisters) {
  Start();
  EXPECT_FLOAT_EQ(dust.deceleration[0], 0.01f);
  EXPECT_FLOAT_EQ(dust.opacityTime[0], 0.99f);
  EXPECT_FLOAT_EQ(dust.factor[1], 0.4f);
  EXPECT_FLOAT_EQ(dust.factor[7], 0.1f);
  dust.Spawn(DUST_VEHICLE_ROLL, SOFT_SOIL, cVector(0, 0, 0), 3);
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
  other.Spawn(DUST_HUMAN_WALK, SOFT_SOIL, cVector(0, 0, 0), 1);
  DrawInScene([&] { other.Draw(); });
  ASSERT_EQ(rec->draws.size(), 1u);
  EXPECT_EQ(rec->draws[0].state.vertexConstant[10][0], 0.0f);
  EXPECT_EQ(rec->draws[0].state.vertexConstant[11][2], 1.0f);
  other.Done();
}

TEST_F(DustTest, IntensityIsClampedAndTheGroundDecidesTheMaterial) {
  Start();
  dust.Spawn(DUST_HUMAN_WALK, SOFT_SOIL, cVector(0, 0, 0), 25);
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
    dust.Spawn(DUST_HUMAN_WALK, g.flags, cVector(0, 0, 0), 1);
    EXPECT_EQ(Puffs() - before, g.material < 0 ? 0 : 1) << std::hex << g.flags;
    if (g.material >= 0) EXPECT_EQ(Newest()->material, g.material) << std::hex << g.flags;
  }
  // A NaN intensity would make a puff that never expires and keeps every younger one drawn.
  dust.Spawn(DUST_HUMAN_WALK, SOFT_SOIL, cVector(0, 0, 0), std::nanf(""));
  EXPECT_EQ(Newest()->life, 0.0f);
  dust.Spawn(7, SOFT_SOIL, cVector(0, 0, 0), 1);
  dust.Spawn(-1, SOFT_SOIL, cVector(0, 0, 0), 1);
  EXPECT_EQ(Puffs(), 5) << "no kind outside the seven";
}

TEST_F(DustTest, SourcesRaiseAsManyPuffsAGameSecondAtAnyFrameRate) {
  struct {
    int quality;
    int kind;
    int inTenSeconds;
  } const cases[] = {{0, DUST_HUMAN_RUN, 300}, {1, DUST_VEHICLE_ROLL, 150}, {3, DUST_HUMAN_WALK, 37},
                     {3, DUST_HK_SMOKE, 300}};  // the HK smoke is never thinned
  for (const auto& c : cases) {
    cVariables::CreateAVar("Graphics.EffectQuality", c.quality);
    for (const double fps : {20.0, 30.0, 60.0, 144.0}) {
      cDust dust;
      dust.Init(0);
      sDustSource source;
      EXPECT_EQ(RaiseOver(dust, source, c.kind, 100, 110, fps), c.inTenSeconds)
          << "quality " << c.quality << ", kind " << c.kind << ", " << fps << " fps";
      if (c.inTenSeconds == 300) {
        EXPECT_EQ(RaiseOver(dust, source, c.kind, 110, 111, fps), 30) << "one more second at " << fps << " fps";
      }
      dust.Done();
    }
  }
}

TEST_F(DustTest, ALongFrameLaysItsPuffsAlongTheWayAtTheTimesTheyFellDue) {
  Start();
  sDustSource source;
  SetSeconds(10);
  dust.StartFrame();
  dust.Raise(source, DUST_HUMAN_RUN, SOFT_SOIL, cVector(0, 0, 0), 1);
  EXPECT_EQ(Puffs(), 0) << "the first frame has no time behind it";
  // A tenth of a second: three puffs, the newest where the source is now.
  SetSeconds(10.1);
  dust.StartFrame();
  dust.Raise(source, DUST_HUMAN_RUN, SOFT_SOIL, cVector(3, 0, 0), 1);
  ASSERT_EQ(Puffs(), 3);
  const sEmitter* e = dust.GetPuffs().active;
  for (int n = 3; n >= 1; --n, e = e->next) {
    const auto* puff = static_cast<const sDustPuff*>(e);
    EXPECT_NEAR(puff->position.x, float(n), 1e-3f);
    EXPECT_NEAR(puff->start, 10.0f + float(n) / 30.0f, 1e-3f);
  }
  // A frame of no game time raises nothing, nor does a clock set back.
  dust.StartFrame();
  dust.Raise(source, DUST_HUMAN_RUN, SOFT_SOIL, cVector(3, 0, 0), 1);
  SetSeconds(5);
  dust.StartFrame();
  dust.Raise(source, DUST_HUMAN_RUN, SOFT_SOIL, cVector(3, 0, 0), 1);
  EXPECT_EQ(Puffs(), 3);
  // After a stall the frame raises at most half a second's puffs; a source that skipped the frame before starts
  // where it is, not along the way from where it was.
  SetSeconds(64);
  dust.StartFrame();
  SetSeconds(65);
  dust.StartFrame();
  dust.Raise(source, DUST_HUMAN_RUN, SOFT_SOIL, cVector(9, 0, 0), 1);
  EXPECT_EQ(Puffs(), 3 + 15);
  for (e = dust.GetPuffs().active; e; e = e->next) {
    const auto* puff = static_cast<const sDustPuff*>(e);
    if (puff->start > 60.0f) {
      EXPECT_EQ(puff->position.x, 9.0f) << puff->start;
    }
  }
  // No kind outside the seven, and no puff on a ground that raises none, though its share is spent.
  SetSeconds(65.1);
  dust.StartFrame();
  dust.Raise(source, 7, SOFT_SOIL, cVector(9, 0, 0), 1);
  dust.Raise(source, DUST_HUMAN_RUN, 0x20009, cVector(9, 0, 0), 1);
  EXPECT_EQ(Puffs(), 18);
}

TEST_F(DustTest, PendingPuffsAreWrittenAtTheNextDrawWithOneOrTwoLocks) {
  Start();
  for (int i = 0; i < 1996; ++i) dust.Spawn(DUST_HK_SMOKE, 0xF0007, cVector(float(i), 0, 0), 1);
  rec->ClearRecording();
  DrawInScene([&] { dust.Draw(); });
  EXPECT_EQ(VertexLocks(rec->calls, STRIDE).size(), 1u);
  EXPECT_EQ(Newest()->slot, 4);
  EXPECT_EQ(dust.PendingCount(), 0);

  for (int i = 0; i < 10; ++i) dust.Spawn(DUST_HK_SMOKE, 0xF0007, cVector(float(5000 + i), 0, 0), 1);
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
  dust.Spawn(DUST_HK_SMOKE, 0xF0007, cVector(0, 0, 0), 2.5f);   // 5 s, slot 1999
  dust.Spawn(DUST_HUMAN_WALK, SOFT_SOIL, cVector(0, 0, 0), 2);  // 1 s, slot 1998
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
  dust.Spawn(DUST_HUMAN_WALK, SOFT_SOIL, cVector(0, 0, 0), 1);
  EXPECT_EQ(Newest()->slot, 1997);
}
