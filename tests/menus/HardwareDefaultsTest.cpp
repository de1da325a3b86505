/*
 * Feeds made-up machine facts to cHardwareDefaults and checks the defaults that come out. Detect
 * must run first, since both Apply calls work from what it found; they fill a settings or profile
 * struct and also publish values through cVariables. That registry is static and outlives a row,
 * so the skinning test clears its variable before each case.
 */
#include <gtest/gtest.h>

#include "kernel/Variables.h"
#include "menus/HardwareDefaults.h"

namespace {

// One machine and its expected levels. detail is checked against both detailObjects and
// detailTextures, effects against the profile field and its variable.
struct sCase {
  const char* what;
  sHardwareFacts facts;
  s32 soundQuality, shadows, texture, effect, graphics;
  s32 ragdolls, detail, effects;
};

// The sound manager is closed here: no hardware mixing, so the EAX and hardware fields come out 0.
TEST(HardwareDefaults, MachinesGetTheirLevels) {
  const u32 MB = 1024 * 1024;
  // Memory sets the three picture levels: 128 MB gives 3, exactly 120 MB gives 2, exactly 30 MB
  // gives 0. A known device overrides effect and graphics but not texture: 0x4966 with 16 MB gets
  // 2 and 2, while texture stays 0.
  const sCase cases[] = {
      {"700 MHz counts as 800", {700, true, 0x0104, 256 * MB, 0, 0}, 0, 0, 3, 3, 3, 0, 0, 0},
      {"1600 MHz: sound and shadows, no ragdolls", {1600, true, 0x0104, 256 * MB, 0, 0}, 1, 1, 3, 3, 3, 0, 1, 1},
      {"1900 MHz: ragdolls", {1900, true, 0x0101, 256 * MB, 0, 0}, 1, 1, 3, 3, 3, 1, 1, 1},
      {"128 MB", {2000, true, 0x0104, 128 * MB, 0, 0}, 1, 1, 3, 3, 3, 1, 1, 1},
      {"exactly 120 MB", {2000, true, 0x0104, 120 * MB, 0, 0}, 1, 1, 2, 2, 2, 1, 1, 1},
      {"exactly 30 MB", {2000, true, 0x0104, 30 * MB, 0, 0}, 1, 1, 0, 0, 0, 1, 1, 1},
      {"software processing, ps 1.4", {2000, false, 0x0104, 256 * MB, 0, 0}, 1, 1, 3, 3, 3, 1, 0, 0},
      {"GeForce 2 class", {2000, true, 0x0104, 256 * MB, 0x10DE, 0x0110}, 1, 1, 3, 0, 0, 1, 1, 1},
      {"Radeon 9000 class with 16 MB", {2000, true, 0x0104, 16 * MB, 0x1002, 0x4966}, 1, 1, 0, 2, 2, 1, 1, 1},
      {"an unknown device keeps the level", {2000, true, 0x0104, 64 * MB, 0x10DE, 0x9999}, 1, 1, 2, 2, 2, 1, 1, 1},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    cHardwareDefaults hw;
    hw.Detect(c.facts);
    sGameSettings s = DefaultGameSettings();
    hw.ApplySettingsDefaults(&s);
    EXPECT_EQ(s.soundQuality, c.soundQuality);
    EXPECT_EQ(s.shadows, c.shadows);
    EXPECT_EQ(s.textureQuality, c.texture);
    EXPECT_EQ(s.effectQuality, c.effect);
    EXPECT_EQ(s.graphicsQuality, c.graphics);
    // The effect and graphics variables count downwards from the setting, so level 2 is stored as
    // 1; texture and sound are stored unchanged.
    EXPECT_EQ(cVariables::GetInt("Graphics.EffectQuality"), 3 - c.effect);
    EXPECT_EQ(cVariables::GetInt("Graphics.GraphicsQuality"), 3 - c.graphics);
    EXPECT_EQ(cVariables::GetInt("Graphics.TextureQuality"), c.texture);
    EXPECT_EQ(cVariables::GetInt("Sound.Quality"), c.soundQuality);
    EXPECT_EQ(s.eax, 0);
    EXPECT_EQ(s.hardwareSound, 0);
    sProfile p = DefaultProfile();
    hw.ApplyProfileDefaults(&p);
    EXPECT_EQ(p.ragdolls, c.ragdolls);
    EXPECT_EQ(p.detailObjects, c.detail);
    EXPECT_EQ(p.detailTextures, c.detail);
    EXPECT_EQ(p.effects, c.effects);
    EXPECT_EQ(cVariables::GetInt("Graphics.Effects"), c.effects);
  }
}

TEST(HardwareDefaults, ShaderScoreFollowsProcessingAndPixelShader) {
  // Hardware processing is worth 1000; pixel shader 1.4 adds 500, 1.1 and 1.3 add 250, 1.0 adds
  // nothing.
  struct {
    bool hw;
    u32 ps;
    s32 score;
  } cases[] = {{true, 0x0104, 1500}, {true, 0x0101, 1250}, {true, 0x0100, 1000}, {false, 0x0104, 500},
               {false, 0x0103, 250}, {false, 0, 0}};
  for (const auto& c : cases) {
    cHardwareDefaults hw;
    hw.Detect(sHardwareFacts{3000, c.hw, c.ps, 0, 0, 0});
    EXPECT_EQ(hw.ShaderScore, c.score) << c.hw << " " << c.ps;
    // The 3000 MHz passed in is capped.
    EXPECT_EQ(hw.CpuMHz, 2400);
  }
}

// Shader skinning where vertex shaders run in hardware; a value set before (the start-up settings) stays.
TEST(HardwareDefaults, ShaderSkinningWhereTheDeviceRunsVertexShaders) {
  // The last two rows preset the opposite of what detection would choose, which proves the earlier
  // value wins.
  const struct {
    bool hardware;
    u32 vs;
    int preset;  // -1: not set before
    int expected;
  } cases[] = {{true, 0x0101, -1, 1}, {true, 0x0200, -1, 1}, {false, 0x0101, -1, 0},
               {true, 0x0000, -1, 0}, {true, 0x0101, 0, 0},  {false, 0, 1, 1}};
  for (const auto& c : cases) {
    // Without this, the previous row's result would count as a preset.
    cVariables::UnregisterAVar("Graphics.UseVSSkinning");
    if (c.preset >= 0) cVariables::CreateAVar("Graphics.UseVSSkinning", c.preset);
    cHardwareDefaults::ApplySkinning(c.hardware, c.vs);
    EXPECT_EQ(cVariables::GetInt("Graphics.UseVSSkinning"), c.expected) << c.hardware << " " << c.vs << " " << c.preset;
  }
  cVariables::UnregisterAVar("Graphics.UseVSSkinning");
}

}  // namespace
