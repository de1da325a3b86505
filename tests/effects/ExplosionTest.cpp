// The explosions: their definition file and time-pair clamps, the pools and levels of detail, the part emitters,
// the falling-HK debris rate and the batches of emitter registers on the recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kernel/ServerRole.h"
#include "tests/effects/EffectsFixture.h"

namespace {


}  // namespace

// Every entry has one emitter pool per level of detail. The helpers count and inspect those pools,
// and the drawing tests read the draw calls and shader constants kept by the recording device.
class ExplosionTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    // This time is static and outlives a test's explosion object, so a value left by an earlier
    // test could hold back the first debris part here.
    cExplosion::LastHKFallTime = -1.0f;
  }
  void StartExplosion(const std::string& text) {
    WriteFile(EXPLOSION_FILE, text);
    explosion.Init(64);
  }
  // Pools lie entry by entry with the levels side by side, so level 2 of entry 3 is pool 3 *
  // EXPLOSION_LEVELS + 2.
  int Pool(int entry, int level = 0) const { return LiveEmitters(explosion.GetPool(entry * EXPLOSION_LEVELS + level)); }
  // A started emitter goes to the head of the active list, so the head is the latest one and
  // following next leads to older ones.
  const sExplosionEmitter* Newest(int entry, int level = 0) const {
    return static_cast<const sExplosionEmitter*>(explosion.GetPool(entry * EXPLOSION_LEVELS + level).active);
  }
  static cVector Up() { return cVector(0, 1, 0); }
  static cVector Zero() { return cVector(0, 0, 0); }
};

TEST_F(ExplosionTest, DefinitionClampsTimePairsSlopesAndTextures) {
  const std::string longName(300, 'x');
  StartExplosion(
      DefinitionEntry("Explosion_Missile_1",
            "Texture Textures\\Particles\\fire.tga ParticleLifespan 0 Deceleration 0 ParticleNumber 0 "
            "OpacityTime_2 0.5 OpacityTime_3 0.5 ColorTime_2 0 ColorTime_3 0 EmitterNumber 5") +
      DefinitionEntry("Explosion_Missile_2",
            "Texture " + longName + " ParticleNumber 500 ColorTime_2 0.995 ColorTime_3 1.2 Opacity_1 0 Opacity_2 1 "
            "Opacity_3 0.5 Opacity_4 0 OpacityTime_2 0.25 OpacityTime_3 0.75") +
      DefinitionEntry("Explosion_Missile_Parts", "Texture\nParticleSize 2.5 EmitterNumber 7") +
      DefinitionEntry("Explosion_Grenade_1", "ParticleSize 4 Texture }") +
      DefinitionEntry("Explosion_Grenade_2", "Texture"));
  EXPECT_STREQ(explosion.texture[0], "Textures\\Particles\\fire.tga");
  // Zero lifespan and deceleration are raised to 0.01 and a zero particle number to 1, while 500
  // passes without an upper limit.
  EXPECT_FLOAT_EQ(explosion.particleLifespan[0], 0.01f);
  EXPECT_FLOAT_EQ(explosion.deceleration[0], 0.01f);
  EXPECT_EQ(explosion.particleNumber[0], 1);
  EXPECT_EQ(explosion.particleNumber[1], 500);
  EXPECT_EQ(explosion.emitterNumber[0], 0) << "not a parts entry";
  EXPECT_EQ(explosion.emitterNumber[2], 7);

  // Times 2 and 3 are kept 0.01 apart and inside 0.01 to 0.99: 0.5 and 0.5 become 0.49 and 0.5, 0
  // and 0 become 0.01 and 0.02, 0.995 and 1.2 become 0.98 and 0.99. The slopes divide by the gaps:
  // (1 - 0) / 0.25 = 4, (0.5 - 1) / 0.5 = -1 and (0 - 0.5) / 0.25 = -2.
  const struct {
    float got, want;
  } pairs[] = {{explosion.opacityTime[0][0], 0.49f}, {explosion.opacityTime[1][0], 0.5f},
               {explosion.colourTime[0][0], 0.01f},  {explosion.colourTime[1][0], 0.02f},
               {explosion.colourTime[0][1], 0.98f},  {explosion.colourTime[1][1], 0.99f},
               {explosion.opacitySlope[0][1], 4.0f}, {explosion.opacitySlope[1][1], -1.0f},
               {explosion.opacitySlope[2][1], -2.0f}};
  for (const auto& p : pairs) EXPECT_FLOAT_EQ(p.got, p.want);

  EXPECT_STREQ(explosion.texture[1], "") << "a name over 255 characters is refused";
  EXPECT_TRUE(Logged("***\tParticles/Explosion.dat: the texture name of 'Explosion_Missile_2' is too long; the entry "
                     "has no texture."));
  EXPECT_STREQ(explosion.texture[2], "") << "a bare Texture line is the empty name";
  // The key on the line after the bare Texture is still read as a key and not swallowed as the
  // texture's name.
  EXPECT_FLOAT_EQ(explosion.particleSize[2], 2.5f);
  EXPECT_FLOAT_EQ(explosion.particleSize[3], 4.0f);
  // The brace after Texture is not taken for a name either, and the size before it is kept.
  EXPECT_STREQ(explosion.texture[3], "");
  EXPECT_EQ(explosion.GetMaterial(0).type, u32(MATERIAL_PARTICLE_ALPHA));
  EXPECT_EQ(explosion.GetMaterial(2).type, u32(MATERIAL_NOZ)) << "no texture, an all-zero material";
}

TEST_F(ExplosionTest, ACarExplosionStartsTwoLayersAndItsPartsWithinTheirSpread) {
  StartExplosion(DefinitionEntry("Explosion_Car_Parts", "EmitterNumber 8 EmitterVelocity 5 EmitterDispersion 0.4"));
  const cVector given(1, 2, 3);
  // A kind k owns entries 3k to 3k + 2, two layers and then the parts, so the car uses 6, 7 and 8.
  explosion.Spawn(EXPLOSION_CAR, cVector(10, 0, 0), Up(), given, false);
  EXPECT_EQ(Pool(6), 1);
  EXPECT_EQ(Pool(7), 1);
  ASSERT_EQ(Pool(8), 8);
  EXPECT_FALSE(Newest(6)->ballistic);
  const float spread = std::sin(0.4f) + 1e-5f;
  for (auto* e = Newest(8); e; e = static_cast<const sExplosionEmitter*>(e->next)) {
    EXPECT_TRUE(e->ballistic);
    // Parts inherit the velocity given to Spawn; taking it off leaves the random throw that the
    // entry's settings limit.
    const cVector extra = e->velocity - given;
    const float speed = extra.Len();
    EXPECT_LE(speed, 5.0f + 1e-4f);
    // A throw this slow has no dependable direction, and dividing by its length would magnify
    // rounding errors.
    if (speed < 1e-3f) continue;
    const cVector d = extra * (1.0f / speed);
    EXPECT_LE(std::fabs(d.x), spread);
    EXPECT_LE(std::fabs(d.z), spread);
    // The bound allows for two tilts of 0.4 at once: cos(0.4) squared is about 0.848, lower than
    // the 0.921 of a single tilt.
    EXPECT_GE(d.y, std::cos(0.4f) * std::cos(0.4f) - 1e-5f);
  }
  for (int entry = 0; entry < EXPLOSION_ENTRIES; ++entry) {
    if (entry >= 6 && entry <= 8) continue;
    for (int level = 0; level < EXPLOSION_LEVELS; ++level) EXPECT_EQ(Pool(entry, level), 0) << entry;
  }
}

// A program without a screen (a headless server) builds no pools or buffers, whatever "Graphics.Effects" says, and
// its explosions start nothing.
TEST_F(ExplosionTest, AHeadlessProgramBuildsNoPoolsAndStartsNothing) {
  HeadlessProgram = 1;
  // The fixture may have created buffers already, so the test compares counts instead of expecting
  // zero.
  const size_t buffers = Calls("CreateVertexBuffer").size();
  StartExplosion(DefinitionEntry("Explosion_Car_Parts", "EmitterNumber 8"));
  explosion.Spawn(EXPLOSION_CAR, cVector(10, 0, 0), Up(), Zero(), false);
  // Applying the settings is a second way to get buffers built, and it must respect the headless
  // flag as well.
  explosion.ApplySettings();
  HeadlessProgram = 0;
  EXPECT_EQ(Calls("CreateVertexBuffer").size(), buffers);
  for (int entry = 0; entry < EXPLOSION_ENTRIES; ++entry) EXPECT_EQ(Pool(entry), 0) << entry;
}

TEST_F(ExplosionTest, ABallisticPartFallsAndCarriesItsTangent) {
  StartExplosion(DefinitionEntry("Explosion_Missile_Parts", "EmitterLifespan 2 ParticleLifespan 1 ParticleNumber 4"));
  // The expected tangents equal up x normal for the sideways normal and z x normal, normalised,
  // for the two steep ones of length about 1. The normal (0, 0.99, 0) is the edge case: it is
  // parallel to up, so that product is zero and no tangent comes out.
  const struct {
    cVector normal, tangent;
  } cases[] = {{cVector(0, 1, 0), cVector(-1, 0, 0)},
               {cVector(1, 0, 0), cVector(0, 0, -1)},
               {cVector(0, 0.99f, 0), cVector(0, 0, 0)},
               {cVector(0, 0.995f, 0.0999f), cVector(-1, 0, 0)}};
  for (const auto& c : cases) {
    SetSeconds(5);
    // Clears the previous case's emitter, which lives 2 seconds, so that the registers read below
    // belong to this case.
    explosion.ReleaseQualityBuffers();
    explosion.StartEmitter(2, cVector(1, 2, 3), c.normal, cVector(4, 5, 6), true);
    SetSeconds(6);
    DrawInScene([&] { explosion.Draw(); });
    ASSERT_EQ(rec->draws.size(), 1u);
    // Register 34 holds position and age, 36 the velocity and 37 the tangent. After one second the
    // height is 2 + 5 - 9.81 / 2 = 2.095 and the upward speed 5 - 9.81 = -4.81.
    const auto& r = rec->draws[0].state.vertexConstant;
    EXPECT_NEAR(r[34][0], 5.0f, 1e-4f);
    EXPECT_NEAR(r[34][1], 7.0f - 4.905f, 1e-4f);
    EXPECT_NEAR(r[34][2], 9.0f, 1e-4f);
    EXPECT_NEAR(r[34][3], 1.0f, 1e-4f);
    EXPECT_NEAR(r[36][0], 4.0f, 1e-4f);
    EXPECT_NEAR(r[36][1], 5.0f - 9.81f, 1e-4f);
    EXPECT_FLOAT_EQ(r[9][3], 4.905f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[37][i], c.tangent[i], 1e-3f) << c.normal.y;
  }
}

TEST_F(ExplosionTest, FallingHKDebrisComesAtItsRateWhateverTheCallers) {
  // Four parts a second means one every 0.25 s, or every 25 frames of 0.01 s: frames 0, 25 and so
  // on to 175 give 8 in two seconds. A rate of 0 must start none, and must not lead to a division
  // by zero.
  for (const int rate : {4, 0}) {
    StartExplosion(DefinitionEntry("Explosion_HKFall_Parts", "EmitterNumber " + std::to_string(rate)));
    cExplosion::LastHKFallTime = -1.0f;
    int started = 0;
    for (int frame = 0; frame < 200; ++frame) {
      SetSeconds(frame * 0.01);
      int before = 0;
      for (int l = 0; l < EXPLOSION_LEVELS; ++l) before += Pool(EXPLOSION_HKFALL_ENTRY, l);
      // Three machines ask in the same frame, but they share one static time, so together they get
      // at most one part.
      for (int machine = 0; machine < 3; ++machine) explosion.SpawnHKFallParts(Zero(), Up(), Zero());
      int after = 0;
      for (int l = 0; l < EXPLOSION_LEVELS; ++l) after += Pool(EXPLOSION_HKFALL_ENTRY, l);
      if (after > before) {
        EXPECT_EQ(after - before, 1);
        EXPECT_EQ(frame % 25, 0) << frame;
        ++started;
      }
    }
    EXPECT_EQ(started, rate == 4 ? 8 : 0);
    explosion.Done();
  }
}

TEST_F(ExplosionTest, AQualityChangeTakesEffectAtTheNextExplosion) {
  StartExplosion(DefinitionEntry("Explosion_Missile_1", "EmitterLifespan 5 ParticleLifespan 1"));
  // Init alone builds no level arrays; -1 stands until the first emitter starts.
  EXPECT_EQ(explosion.GetBuiltQuality(), -1);
  EXPECT_FALSE(explosion.HasLevelArrays(0)) << "none before the first emitter";
  explosion.Spawn(EXPLOSION_MISSILE, Zero(), Up(), Zero(), false);
  EXPECT_EQ(explosion.GetBuiltQuality(), 0);
  cVariables::CreateAVar("Graphics.EffectQuality", 2);
  // Drawing must go on with the buffers of quality 0, because the live emitters belong to them.
  DrawInScene([&] { explosion.Draw(); });
  EXPECT_EQ(rec->draws.size(), 2u) << "both layers still drawn";
  EXPECT_EQ(Pool(0), 1);
  EXPECT_TRUE(explosion.HasLevelArrays(0));
  // This start notices the new quality and rebuilds. That empties the missile's pools, and the
  // grenade's first layer begins at level 2 instead of 0.
  explosion.Spawn(EXPLOSION_GRENADE, Zero(), Up(), Zero(), false);
  EXPECT_EQ(Pool(0), 0) << "dropped by the rebuild";
  EXPECT_EQ(Pool(3, 2), 1);
  EXPECT_EQ(explosion.GetBuiltQuality(), 2);
  for (int level = 0; level < EXPLOSION_LEVELS; ++level)
    EXPECT_EQ(explosion.HasLevelArrays(level), level >= 2 && level <= 5) << level;
}

TEST_F(ExplosionTest, SixteenEmittersOfAPoolDrawInBatchesOfFifteenAndOne) {
  StartExplosion(DefinitionEntry("Explosion_Missile_1", "EmitterLifespan 5 ParticleLifespan 1 ParticleNumber 100"));
  // Each particle is a quad of 4 vertices, 2 triangles and 6 indices, so 15 emitters of 100
  // particles make 6000 vertices and 3000 triangles. An emitter takes four registers from 34 on,
  // so fifteen fill 34 to 93.
  for (int i = 0; i < 16; ++i) explosion.StartEmitter(0, cVector(float(i), 0, 0), Up(), Zero(), false);
  cShaderManager::NotBind = 0;
  DrawInScene([&] { explosion.Draw(); });
  ASSERT_EQ(rec->draws.size(), 2u);
  const auto& first = rec->draws[0];
  const auto& second = rec->draws[1];
  EXPECT_EQ(first.call.primitiveCount, 2u * 100 * 15);
  EXPECT_EQ(first.call.numVertices, 4u * 100 * 15);
  EXPECT_EQ(first.call.minIndex, 0u);
  EXPECT_EQ(first.state.vertexConstant[11][3], 0.0f);
  EXPECT_EQ(second.call.startIndex, first.call.startIndex + 6 * 100 * 15);
  EXPECT_EQ(second.call.primitiveCount, 2u * 100);
  EXPECT_EQ(second.call.minIndex, 4u * 100 * 15);
  // The second batch loads its registers from 34 again, so constant 11 carries 60 = 4 * 15, the
  // registers of the fifteen slots before it.
  EXPECT_EQ(second.state.vertexConstant[11][3], 60.0f);
  EXPECT_FLOAT_EQ(second.state.vertexConstant[34][0], 15.0f) << "slot 15's registers first in the batch";
  EXPECT_FLOAT_EQ(first.state.vertexConstant[34 + 4 * 14][0], 14.0f);
  EXPECT_EQ(cShaderManager::NotBind, 2) << "the renderer is reset after the family's draws";
}

TEST_F(ExplosionTest, AFullPoolRecyclesItsOwnOldestOnly) {
  StartExplosion(DefinitionEntry("Explosion_Missile_1", "EmitterLifespan 5"));
  // Started before all the others, this one would be the victim if recycling looked beyond the
  // full pool.
  explosion.StartEmitter(1, Zero(), Up(), Zero(), false);
  for (int i = 0; i < 64; ++i) {
    SetSeconds(0.01 * i);
    explosion.StartEmitter(0, cVector(float(i), 0, 0), Up(), Zero(), false);
  }
  // At 1 s all 64 emitters are still within their 5 s life, so no slot is free and the oldest,
  // slot 0, has to give way.
  SetSeconds(1);
  explosion.StartEmitter(0, cVector(99, 0, 0), Up(), Zero(), false);
  EXPECT_EQ(Pool(0), 64);
  EXPECT_EQ(Newest(0)->slot, 0) << "the first one's record";
  EXPECT_EQ(Newest(0)->position.x, 99.0f);
  EXPECT_EQ(Pool(1), 1);
}

TEST_F(ExplosionTest, UnnamedEntriesNeverStartAndHostileCountsStayBounded) {
  StartExplosion(DefinitionEntry("Explosion_Gorran_Parts", "EmitterNumber 1000000000"));
  // The loop begins at -1 to include a kind below the valid range, which must be ignored.
  for (int kind = -1; kind <= EXPLOSION_HKFALL; ++kind) explosion.Spawn(kind, Zero(), Up(), Zero(), false);
  for (const int entry : {24, 25})
    for (int level = 0; level < EXPLOSION_LEVELS; ++level) EXPECT_EQ(Pool(entry, level), 0);
  // A count of a billion stops at the pool's 64 slots; without a limit the spawn would loop a
  // billion times, recycling its own parts.
  EXPECT_EQ(Pool(23), 64) << "one pool of parts at once";
  EXPECT_EQ(Pool(21), 1);
}

TEST_F(ExplosionTest, SpawnsAreReportedAndDoNothingWithoutBuffers) {
  // Static, so that the lambda can reach it without a capture.
  static std::string Reports;
  EffectsProbe = [](const char* op, intptr_t value) { Reports += std::string(op) + " " + std::to_string(value) + ";"; };
  cVariables::CreateAVar("Graphics.Effects", 0);
  StartExplosion(DefinitionEntry("Explosion_Missile_1", "EmitterLifespan 5"));
  explosion.Spawn(EXPLOSION_FK, Zero(), Up(), Zero(), false);
  explosion.SpawnHKFallParts(Zero(), Up(), Zero());
  // The reports come even with effects switched off: the pool size from Init, then the kind, 6 for
  // the FK.
  EXPECT_EQ(Reports, "Explosion 64;Explosion.Spawn 6;Explosion.SpawnHKFallParts 0;");
  EXPECT_FALSE(explosion.BuffersLive());
  DrawInScene([&] { explosion.Draw(); });
  EXPECT_TRUE(rec->draws.empty());
  cVariables::CreateAVar("Graphics.Effects", 1);
  explosion.ApplySettings();
  EXPECT_TRUE(explosion.BuffersLive());
  // Entry 18 is the first layer of kind 6. The spawn made while effects were off is not caught up
  // on.
  EXPECT_EQ(Pool(18), 0) << "the pools start empty";
}
