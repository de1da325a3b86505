// The bullet hits: both definition files, the repeat suppression and its run-long memory, the levels of detail and
// the batches of emitter registers on the recording device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/Graphics_Engine/LookAt.h"
#include "tests/effects/EffectsFixture.h"

namespace {

// A second of life (emitter and particles), 100 particles a slot.
const std::string ALUMINIUM = DefinitionEntry(
    "BulletHit_Aluminium", "EmitterLifespan 0.5 ParticleLifespan 0.5 ParticleNumber 100 DistanceScale 0.5");

}  // namespace

// Impacts are spawned directly at chosen times and places, then checked through the emitter pools,
// or through the draws and shader constants that the recording device kept. The defaults from
// SetUp enter the expected numbers, so a change there shifts several tests.
class BulletHitTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    InstallShader("BulletHit");
    // The repeat memory is static and outlives the object: without this, an impact of an earlier
    // test could suppress one here.
    std::memset(cBulletHit::RepeatTime, 0, sizeof cBulletHit::RepeatTime);
    // ALUMINIUM lives 0.5 + 0.5 s, so a divisor of 2 gives a repeat window of 0.5 s.
    cVariables::CreateAVar("Effects.TimeDiv", 2.0f);
    cVariables::CreateAVar("Effects.Distance", 1.0f);
    cVariables::CreateAVar("Effects.DistanceScaleClamp", 50);
    // Looking down +z from the origin: the depth of a point is its z.
    LookAt(*render, cVector(0, 0, 0), cVector(0, 0, 1), 1000, 1.333f, 60, 320, 240);
    SetSeconds(1);
  }
  void TearDown() override {
    hits.Done();
    EffectsTest::TearDown();
  }
  // Both files are written each time, so that no entries of an earlier call stay behind. The
  // assertion leaves this helper alone; a test goes on after it fails.
  void Start(const std::string& plain, const std::string& plasma = "") {
    WriteFile("Particles/BulletHit.dat", plain);
    WriteFile("Particles/BulletHitPlasma.dat", plasma);
    hits.Init(64);
    ASSERT_TRUE(hits.BuffersLive());
  }
  // A source of -1 is an impact without a shooter, which the repeat suppression lets through.
  // Tests that need many emitters at once use it.
  void Hit(int source, int type, cVector at, cVector dir = cVector(1, 0, 0)) {
    const float p[3] = {at.x, at.y, at.z}, d[3] = {dir.x, dir.y, dir.z};
    hits.Spawn(source, type, p, d);
  }
  // The pools lie type by type, with the levels of one type side by side.
  int Pool(int type, int level = 0) const { return LiveEmitters(hits.GetPool(type * BULLETHIT_LEVELS + level)); }

  cBulletHit hits;
};

TEST_F(BulletHitTest, BothFilesFillTheirTwelveTypesWithTheirClamps) {
  Start(DefinitionEntry("BulletHit_Steel", "Texture sparks.tga ParticleNumber 500 ParticleLifespan 0 OpacityTime 1.5") +
            DefinitionEntry("BulletHit_Wood", "ParticleNumber 0 OpacityType 1 DistanceScale 0.25"),
        DefinitionEntry("BulletHit_Steel", "ParticleNumber 7 Red 0.5"));
  // Steel is type 2 and wood 9. Values out of range are pulled to the nearest limit: 500 particles
  // become 100, none becomes 1, a lifespan of 0 becomes 0.01 and an opacity time of 1.5 becomes
  // 0.99.
  EXPECT_STREQ(hits.texture[2], "sparks.tga");
  EXPECT_EQ(hits.particleNumber[2], 100);
  EXPECT_FLOAT_EQ(hits.particleLifespan[2], 0.01f);
  EXPECT_FLOAT_EQ(hits.opacityTime[2], 0.99f);
  EXPECT_EQ(hits.particleNumber[9], 1);
  EXPECT_FLOAT_EQ(hits.opacityType[9], 1.0f);
  EXPECT_FLOAT_EQ(hits.distanceScale[9], 0.25f);
  // Steel stands in both files under one name; the plasma values must land twelve types higher and
  // leave the plain ones alone, as red shows.
  EXPECT_EQ(hits.particleNumber[BULLETHIT_PLASMA + 2], 7);
  EXPECT_FLOAT_EQ(hits.red[BULLETHIT_PLASMA + 2], 0.5f);
  EXPECT_FLOAT_EQ(hits.red[2], 0.0f);
  EXPECT_EQ(hits.GetMaterial(2).type, u32(MATERIAL_PARTICLE_ALPHA));
  EXPECT_EQ(hits.GetMaterial(BULLETHIT_PLASMA + 2).type, u32(MATERIAL_NOZ)) << "no texture: a zeroed material";
  hits.Done();
  WriteFile("Particles/BulletHit.dat", DefinitionEntry("BulletHit_Steel", "ParticleNumber 3"));
  hits.Init(64);
  EXPECT_STREQ(hits.texture[2], "") << "names are emptied before every reading";
  EXPECT_EQ(hits.particleNumber[2], 3);
  EXPECT_FLOAT_EQ(hits.particleLifespan[2], 0.01f) << "the other values stay";
}

TEST_F(BulletHitTest, OneShooterCannotStackAnImpactOnOneSpot) {
  // The window is (0.5 + 0.5) / "Effects.TimeDiv"; "Effects.Distance" 1 m.
  const struct {
    const char* what;
    int source;
    float later, apart, timeDiv;
    int emitters;
  } cases[] = {
      {"close and soon", 3, 0.1f, 0.5f, 2, 1},       {"no shooter", -1, 0.1f, 0.5f, 2, 2},
      {"farther apart", 3, 0.1f, 1.5f, 2, 2},        {"later", 3, 0.6f, 0.5f, 2, 2},
      {"endless window", 3, 100.0f, 0.5f, 0, 1},    {"endless window, apart", 3, 100.0f, 1.5f, 0, 2},
  };
  Start(ALUMINIUM);
  for (const auto& c : cases) {
    // Each case starts afresh: the clock goes back to 1, the memory is cleared, and making the
    // buffers anew empties the pools, so that the counts do not add up.
    std::memset(cBulletHit::RepeatTime, 0, sizeof cBulletHit::RepeatTime);
    cVariables::CreateAVar("Effects.TimeDiv", c.timeDiv);
    hits.ReleaseBuffers();
    hits.CreateBuffers();
    SetSeconds(1);
    Hit(c.source, 0, cVector(0, 0, 5));
    SetSeconds(1 + c.later);
    Hit(c.source, 0, cVector(c.apart, 0, 5));
    EXPECT_EQ(Pool(0), c.emitters) << c.what;
  }
  EXPECT_EQ(Pool(1), 0);
}

TEST_F(BulletHitTest, TheRepeatMemoryOutlivesTheFamily) {
  Start(ALUMINIUM);
  Hit(7, 0, cVector(0, 0, 5));
  hits.Done();
  hits.Init(64);
  // 0.1 s and 0.2 m from the first impact, within both limits. The new Init left the pool empty,
  // so a count of 0 means that this impact was suppressed.
  SetSeconds(1.1);
  Hit(7, 0, cVector(0.2f, 0, 5));
  EXPECT_EQ(Pool(0), 0) << "still within the first impact's window";
  Hit(7, 1, cVector(0.2f, 0, 5));
  EXPECT_EQ(Pool(1), 1) << "another type has its own memory";
}

TEST_F(BulletHitTest, ThirtyEmittersDrawInBatchesOfTwentyThreeAndSeven) {
  Start(ALUMINIUM);
  cVariables::CreateAVar("Camera.FovMUL", 2.0f);
  for (int i = 0; i < 30; ++i) {
    // Impact 0 points straight up and impact 1 lies at depth 80, beyond the clamp of 50. The
    // directions have length 3 while the registers expect length 1, so Spawn or Draw must
    // normalise them.
    const cVector dir = i == 0 ? cVector(0, 1, 0) : cVector(1, 0, 0);
    Hit(-1, 0, cVector(float(i), 0, i == 1 ? 80.0f : 4.0f), dir * 3.0f);
  }
  // A quarter of a second after the impacts: the 0.25 beside each position below is this age.
  SetSeconds(1.25);
  DrawInScene([&] { hits.Draw(); });
  ASSERT_EQ(rec->draws.size(), 2u);
  const auto& first = rec->draws[0];
  const auto& second = rec->draws[1];
  // A particle is a quad of 4 vertices, 2 triangles and 6 indices. 23 slots of 100 particles make
  // 9200 vertices, where the second batch begins.
  EXPECT_EQ(first.call.primitiveCount, 2u * 100 * 23);
  EXPECT_EQ(first.call.numVertices, 4u * 100 * 23);
  EXPECT_EQ(first.call.minIndex, 0u);
  EXPECT_EQ(second.call.primitiveCount, 2u * 100 * 7);
  EXPECT_EQ(second.call.minIndex, 4u * 100 * 23);
  EXPECT_EQ(second.call.startIndex, first.call.startIndex + 6 * 100 * 23);
  EXPECT_EQ(first.state.vertexConstant[11][3], 0.0f);
  // 69 is 3 registers x 23 slots, the offset of the batch's first slot. The vertices name
  // registers by slot over the whole buffer, while each batch uploads its emitters from register
  // 25 on.
  EXPECT_EQ(second.state.vertexConstant[11][3], 69.0f);

  const auto& c = first.state.vertexConstant;
  // Three registers an emitter: position and age, direction, then an axis at right angles to it
  // with the size factor. For the upright direction that axis is z, as up itself would be
  // parallel.
  const float emitter0[3][4] = {{0, 0, 4, 0.25f}, {0, 1, 0, 0}, {0, 0, 1, 2.0f * 0.5f * 4.0f + 1.0f}};
  const float emitter1[3][4] = {{1, 0, 80, 0.25f}, {1, 0, 0, 0}, {0, 1, 0, 2.0f * (0.5f * 50.0f + 1.0f)}};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(c[25 + r][k], emitter0[r][k], 1e-3f) << "upright, register " << 25 + r;
      EXPECT_NEAR(c[28 + r][k], emitter1[r][k], 1e-3f) << "level, depth clamped, register " << 28 + r;
    }
  EXPECT_FLOAT_EQ(second.state.vertexConstant[25][0], 23.0f) << "slot 23 first in the second batch";
  // The vertices of slot 1 name its registers: 3 x slot in the second pair.
  const auto* v = reinterpret_cast<const float*>(first.Vertex(4 * 100));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v[8], 3.0f);
}

TEST_F(BulletHitTest, EachLevelDrawsItsOwnNumberOfParticles) {
  Start(DefinitionEntry("BulletHit_Aluminium", "EmitterLifespan 0.5 ParticleLifespan 0.5 ParticleNumber 40"));
  cVariables::CreateAVar("Effects.LodLevel1", 10);
  cVariables::CreateAVar("Effects.LodLevel2", 20);
  cVariables::CreateAVar("Effects.LodLevel3", 30);
  // The level is the distance band plus the quality. Quality 0 with depths 5, 15 and 25 gives
  // levels 0 to 2; quality 3 with depths 5 to 35 gives 3 to 6.
  for (int level = 0; level < BULLETHIT_LEVELS; ++level) {
    const int quality = level < 3 ? 0 : 3;
    cVariables::CreateAVar("Graphics.EffectQuality", quality);
    Hit(-1, 0, cVector(0, 0, 5.0f + 10.0f * float(level - quality)));
    EXPECT_EQ(Pool(0, level), 1) << level;
  }
  DrawInScene([&] { hits.Draw(); });
  ASSERT_EQ(rec->draws.size(), size_t(BULLETHIT_LEVELS));
  // The drawn quads halve from the full 100 with each level, not from the 40 of the definition:
  // 100, 50, 25, 12, 6, 3, 1.
  for (int level = 0; level < BULLETHIT_LEVELS; ++level)
    EXPECT_EQ(rec->draws[level].call.primitiveCount, 2u * u32(100 >> level)) << level;
  // 40 halved six times is 0 in whole numbers, so the one quad drawn there has no particle to
  // show.
  EXPECT_EQ(rec->draws[6].state.vertexConstant[7][2], 0.0f) << "40 particles leave none at the last level";
}

TEST_F(BulletHitTest, AFullPoolRecyclesItsOwnOldestOnly) {
  Start(ALUMINIUM);
  // This impact is older than those that follow, yet must survive: a full pool takes back a record
  // of its own type and level.
  Hit(-1, 1, cVector(0, 0, 5));
  for (int i = 0; i < 64; ++i) Hit(-1, 0, cVector(float(i), 0, 5));
  Hit(-1, 0, cVector(99, 0, 5));
  EXPECT_EQ(Pool(0), 64);
  // The list's head is the latest impact. It sits in slot 0 because the 65th impact took over the
  // record of the first.
  const auto* newest = static_cast<const sBulletHitEmitter*>(hits.GetPool(0).active);
  EXPECT_EQ(newest->slot, 0) << "the first impact's record";
  EXPECT_EQ(newest->position.x, 99.0f);
  EXPECT_EQ(Pool(1), 1);
  // Born at 1 with a second to live, the emitters end at 2, just before this draw.
  SetSeconds(2.01);
  DrawInScene([&] { hits.Draw(); });
  EXPECT_TRUE(rec->draws.empty()) << "all expired after their second";
}
