// The glows: their definition file, pool and draws on the recording device, the effects setting, the occlusion
// test against a level of the physics world, and the registers the shader reads.
#include <gtest/gtest.h>

#include <cstring>

#include "Graphics_Engine/ShaderManager.h"
#include "tests/effects/EffectsFixture.h"
#include "tests/physics/PhysicsFixtures.h"

namespace {

// Writes a definition file, starts the glows with a pool of 64, spawns some on a clock the test
// sets, and reads back the draws and registers the device recorded. StartGlow has to write the
// file before Init, since Init reads it. A spawn takes a slot, whose number fixes where the glow's
// four vertices and six indices lie, so VertexOf can fetch a glow by slot. A draw leaves out glows
// older than the life limit, which is the largest lifespan of the kinds, and splits slots that are
// not adjacent into separate runs.
constexpr const char* GLOW_FILE = "Particles/Glow.dat";

// Position and first pair of a glow vertex.
struct sVertex {
  // Copied over the front of a real vertex, so the order and size of these floats must match the
  // start of the vertex layout. The start is the spawn time in seconds, and kindRegister is twice
  // the kind.
  float x, y, z, start, kindRegister, cornerX, cornerY;
};

}  // namespace

class GlowTest : public EffectsTest {
 protected:
  // The default text gives kind 0 two seconds and the other kinds none, so the life limit is 2 s.
  void StartGlow(const std::string& text = DefinitionEntry("Glow_Missile", "Lifespan 2")) {
    WriteFile(GLOW_FILE, text);
    glow.Init(64);
  }
  // A null engine skips the wall check, and a zero direction leaves the glow exactly at the given
  // place, whatever the kind's Distance.
  void Spawn(int kind, cVector at = cVector(0, 0, 0), cVector dir = cVector(0, 0, 0), cPhEngine* engine = nullptr) {
    const float p[3] = {at.x, at.y, at.z}, d[3] = {dir.x, dir.y, dir.z};
    glow.Spawn(kind, p, d, engine);
  }
  static sVertex VertexOf(const platform::sRecordedDraw& draw, int slot) {
    sVertex v;
    // Four vertices in a row belong to a slot, so slot 63 begins at vertex 252.
    std::memcpy(&v, draw.Vertex(UINT(4 * slot)), sizeof v);
    return v;
  }
};

TEST_F(GlowTest, DefinitionFileClampsRepeatsAndSkips) {
  // An entry with an unknown name is passed over without disturbing those behind it. In the
  // missile's entry, Lifespan 0 and OpacityTime 1 are clamped to 0.01 and 0.99, 12abc is read up
  // to its letters, the unknown key Bogus is skipped together with its value, and abc counts as 0.
  StartGlow(DefinitionEntry("Glow_Nothing", "ParticleSize 5") +
            DefinitionEntry("Glow_Missile", "Lifespan 0 OpacityTime 1 ParticleSize 12abc Bogus 4 Opacity abc") +
            DefinitionEntry("Glow_Car", "Distance nan Opacity inf ParticleSizeScale 0x10 OpacityType 1 ParticleSize 7 "
                              "ParticleSize 8 OpacityTime 0.5") +
            DefinitionEntry("Glow_EMP", "Lifespan 0.3"));
  EXPECT_FLOAT_EQ(glow.lifespan[0], 0.01f);
  EXPECT_FLOAT_EQ(glow.opacityTime[0], 0.99f);
  EXPECT_FLOAT_EQ(glow.particleSize[0], 12.0f);
  EXPECT_FLOAT_EQ(glow.opacity[0], 0.0f);
  // The hexadecimal 0x10 reads as 0 and not as 16, and nan and inf become 0 instead of reaching
  // the registers.
  for (const float value : {glow.distance[2], glow.opacity[2], glow.particleSizeScale[2]}) EXPECT_EQ(value, 0.0f);
  EXPECT_EQ(glow.opacityType[2], 1.0f);
  EXPECT_FLOAT_EQ(glow.particleSize[2], 8.0f) << "the last value wins";
  EXPECT_FLOAT_EQ(glow.opacityTime[2], 0.5f);
  EXPECT_FLOAT_EQ(glow.lifespan[8], 0.3f);
  EXPECT_FLOAT_EQ(glow.GetLifeLimit(), 0.3f) << "the largest lifespan";
  EXPECT_EQ(glow.particleSize[1], 0.0f) << "no entry, no value";

  // Done then Init reads the file again over the old values; a missing file leaves them.
  glow.Done();
  WriteFile(GLOW_FILE, DefinitionEntry("Glow_Missile", "ParticleSize 3"));
  glow.Init(64);
  EXPECT_FLOAT_EQ(glow.particleSize[0], 3.0f);
  // Kind 2 has no entry in the new file and keeps the 8 from the first read, because Init
  // overwrites just what it finds.
  EXPECT_FLOAT_EQ(glow.particleSize[2], 8.0f);
  glow.Done();
  std::filesystem::remove(GLOW_FILE);
  glow.Init(64);
  EXPECT_FLOAT_EQ(glow.particleSize[0], 3.0f);
}

TEST_F(GlowTest, MissingFileAtTheFirstInitLeavesZeros) {
  // A missing file does not stop Init: the buffers are built all the same.
  glow.Init(64);
  EXPECT_EQ(glow.GetLifeLimit(), 0.0f);
  EXPECT_EQ(glow.particleSize[4], 0.0f);
  EXPECT_TRUE(glow.BuffersLive());
}

TEST_F(GlowTest, TheSixtyFifthGlowReplacesTheOldestAndWrappedRunsDrawOlderFirst) {
  StartGlow();
  for (int i = 0; i < 64; ++i) {
    // Glow i starts at i hundredths of a second, in slot 63 - i and at x = i, so any of the three
    // tells which glow is meant.
    SetSeconds(i * 0.01);
    Spawn(0, cVector(float(i), 0, 0));
  }
  SetSeconds(0.7);
  Spawn(0, cVector(100, 0, 0));
  // Slots run downward: the first glow had slot 63 and is now the newest.
  EXPECT_EQ(glow.GetEmitters().active->slot, 63);
  // 2 s after the first ones, all but the 20 newest are gone: slots 63 (the replacement) and 19..0 stay.
  SetSeconds(2.0 + 0.435);
  // The cut at 0.435 s falls midway between glow 43 (0.43 s) and glow 44 (0.44 s), so rounding
  // cannot change the count of 20.
  DrawInScene([&] { glow.Draw(); });
  ASSERT_EQ(rec->draws.size(), 2u);
  // Slots 0 to 19 and slot 63 do not touch, so they need two draws. The low run comes first
  // because its glows all started before the one in slot 63.
  const auto& older = rec->draws[0].call;
  const auto& newer = rec->draws[1].call;
  const UINT indexStart = older.startIndex;  // slot 0 starts the index block
  EXPECT_EQ(older.minIndex, 0u);
  EXPECT_EQ(older.primitiveCount, 2u * 20);
  EXPECT_EQ(older.numVertices, 4u * 20);
  // At six indices a glow, slot 63 begins 378 indices after slot 0.
  EXPECT_EQ(newer.startIndex, indexStart + 6 * 63);
  EXPECT_EQ(newer.primitiveCount, 2u);
  EXPECT_EQ(newer.minIndex, 4u * 63);
  EXPECT_EQ(newer.numVertices, 4u);
  EXPECT_FLOAT_EQ(VertexOf(rec->draws[1], 63).x, 100.0f);
  // Slot 19 holds glow 63 - 19 = 44, the oldest one still alive.
  EXPECT_FLOAT_EQ(VertexOf(rec->draws[0], 19).x, 44.0f);
  EXPECT_FLOAT_EQ(VertexOf(rec->draws[0], 0).x, 63.0f);
}

TEST_F(GlowTest, NoLiveGlowDrawsNothingAndTheRendererIsResetAfterADraw) {
  StartGlow();
  // These markers differ from the 2 and 0 that a draw leaves behind, so an untouched state can be
  // told from a reset one.
  cShaderManager::NotBind = 0;
  cShaderManager::LastStateBlock = 5;
  DrawInScene([&] { glow.Draw(); });
  EXPECT_TRUE(rec->draws.empty());
  EXPECT_EQ(cShaderManager::NotBind, 0) << "the renderer's state is left alone";
  EXPECT_EQ(cShaderManager::LastStateBlock, 5);

  Spawn(0);
  SetSeconds(3.0);
  DrawInScene([&] { glow.Draw(); });
  EXPECT_TRUE(rec->draws.empty()) << "expired";

  // Spawned at 3 s with the clock then left alone, so its age is 0 when it is drawn.
  Spawn(0);
  render->SetPixelShader(7);
  DrawInScene([&] { glow.Draw(); });
  ASSERT_EQ(rec->draws.size(), 1u);
  EXPECT_EQ(cShaderManager::NotBind, 2);
  EXPECT_EQ(cShaderManager::LastStateBlock, 0);
  EXPECT_EQ(cShaderManager::RS[0], -1);
  EXPECT_EQ(cShaderManager::TS[0], -1);
  EXPECT_EQ(render->GetCurrentVertexShader(), 0u);
}

TEST_F(GlowTest, BuffersFollowTheEffectsSetting) {
  StartGlow();
  Spawn(0);
  // The steps build on one another. Applying 2 while the buffers are live keeps the glow, 0 drops
  // buffers and glows together, and returning to 2 and then 1 has live buffers but not the old
  // glow.
  const struct {
    int setting;
    bool live;
    bool emitters;
  } steps[] = {{2, true, true}, {0, false, false}, {2, false, false}, {1, true, false}};
  for (const auto& s : steps) {
    cVariables::CreateAVar("Graphics.Effects", s.setting);
    glow.ApplySettings();
    EXPECT_EQ(glow.BuffersLive(), s.live) << s.setting;
    EXPECT_EQ(glow.GetEmitters().active != nullptr, s.emitters) << s.setting;
  }
  cVariables::CreateAVar("Graphics.Effects", 0);
  glow.ApplySettings();
  Spawn(0);
  DrawInScene([&] { glow.Draw(); });
  EXPECT_TRUE(rec->draws.empty()) << "spawns and draws do nothing without buffers";
  EXPECT_EQ(glow.GetEmitters().active, nullptr);
}

TEST_F(GlowTest, AWallOfTheLevelHidesAGlowOnlyWithAPhysicsEngine) {
  StartGlow();
  cPhEngine world;
  world.Init(cBox3d(cVector(-200, -50, -200), cVector(200, 50, 200)), 4000, 4000);
  std::vector<u8> block;
  // A wall across x = 5.
  test::AddLevel(world, test::WorldMesh({{5, -10, -10}, {5, 10, -10}, {5, 10, 10}, {5, -10, 10}},
                                        {{{0, 1, 2}, HULL_FLAG_ALL}, {{0, 2, 3}, HULL_FLAG_ALL}}),
                 block);
  // Brings the eye to the height of the glows, so the line of sight runs level, well inside the
  // wall's -10 to 10.
  cVariables::CreateAVar("CAMERA_Y", 1.0f);
  Spawn(0, cVector(10, 1, 0), cVector(0, 0, 0), &world);
  EXPECT_EQ(glow.GetEmitters().active, nullptr) << "behind the wall";
  Spawn(0, cVector(-10, 1, 0), cVector(0, 0, 0), &world);
  ASSERT_NE(glow.GetEmitters().active, nullptr) << "in front of it";
  Spawn(0, cVector(10, 1, 0));
  ASSERT_NE(glow.GetEmitters().active->next, nullptr) << "without an engine it is always made";
  // Two glows in all: the hidden one never took an emitter.
  EXPECT_EQ(glow.GetEmitters().active->next->next, nullptr);
}

TEST_F(GlowTest, PlaceAlongTheDirectionAndTheKindsRegisters) {
  std::string text;
  const char* names[] = {"Glow_Missile", "Glow_Grenade", "Glow_Car",    "Glow_HK",  "Glow_HKFinal",
                         "Glow_HKBulletHit", "Glow_FK", "Glow_Gorran", "Glow_EMP"};
  // Lifespans climb by 0.25 s from 0.5 for kind 0 to 2.5 for kind 8, which sets the life limit.
  for (int k = 0; k < 9; ++k)
    text += DefinitionEntry(names[k], "ParticleSize " + std::to_string(k + 1) + " ParticleSizeScale 0.5 Lifespan " +
                                std::to_string(0.5 + 0.25 * k) + " Distance 3 Opacity 0.8 OpacityTime 0.75 "
                                "OpacityType " + std::to_string(k % 2));
  StartGlow(text);
  EXPECT_FLOAT_EQ(glow.GetLifeLimit(), 2.5f);
  Spawn(2, cVector(1, 2, 3));
  SetSeconds(0.25);
  // The direction is brought to unit length before Distance applies: (1, 2, 3) + 3 * (0, 0, -1)
  // gives (1, 2, 0), where the raw vector would give z = -3.
  Spawn(8, cVector(1, 2, 3), cVector(0, 0, -2));
  Spawn(9, cVector(1, 2, 3));  // no such kind
  // Kind 2 lives 1 s, yet it is drawn as long as the longest kind lives.
  SetSeconds(2.4);
  DrawInScene([&] { glow.Draw(); });
  ASSERT_EQ(rec->draws.size(), 1u);
  const auto& draw = rec->draws[0];
  // Two glows of two triangles, so kind 9 took no slot.
  EXPECT_EQ(draw.call.primitiveCount, 4u);
  const sVertex first = VertexOf(draw, 63), second = VertexOf(draw, 62);
  EXPECT_EQ(cVector(first.x, first.y, first.z), cVector(1, 2, 3));
  // An offset from register 6: kind 2 finds its pair in registers 10 and 11, kind 8 in 22 and 23.
  EXPECT_EQ(first.kindRegister, 4.0f);
  EXPECT_EQ(cVector(second.x, second.y, second.z), cVector(1, 2, 0));
  EXPECT_FLOAT_EQ(second.start, 0.25f);
  EXPECT_EQ(second.kindRegister, 16.0f);
  const auto& c = draw.state.vertexConstant;
  EXPECT_FLOAT_EQ(c[5][3], 2.4f);
  for (int k = 0; k < 9; ++k) {
    const float life = 0.5f + 0.25f * float(k);
    EXPECT_FLOAT_EQ(c[6 + 2 * k][0], float(k + 1));
    EXPECT_FLOAT_EQ(c[6 + 2 * k][1], 0.5f);
    EXPECT_FLOAT_EQ(c[6 + 2 * k][2], life);
    EXPECT_FLOAT_EQ(c[6 + 2 * k][3], 1.0f / life);
    EXPECT_FLOAT_EQ(c[7 + 2 * k][0], 0.8f);
    // OpacityTime 0.75 is passed as 1 - 0.75 = 0.25, followed by its reciprocal 4. The clamp to
    // 0.99 keeps that division away from zero.
    EXPECT_FLOAT_EQ(c[7 + 2 * k][1], 0.25f);
    EXPECT_FLOAT_EQ(c[7 + 2 * k][2], 4.0f);
    EXPECT_EQ(c[7 + 2 * k][3], float(k % 2));
  }
}

TEST_F(GlowTest, SpawnsAreReportedByKind) {
  static std::string Reports;
  // Installed before Init so that the pool size it reports is caught too. The text searched for
  // also requires the spawn's report to follow it directly.
  EffectsProbe = [](const char* op, intptr_t value) { Reports += std::string(op) + " " + std::to_string(value) + ";"; };
  StartGlow();
  Spawn(3);
  EXPECT_NE(Reports.find("Glow 64;Glow.Spawn 3;"), std::string::npos) << Reports;
}
