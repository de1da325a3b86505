// The explosions' setup dialog on the scripted backend: the entry combo's last item, the parts controls, the
// coupled times, the slopes, values beyond a bar's range and the file it writes.
#include "tests/effects/SetupDialogFixture.h"

namespace {

constexpr int IDD = 139;
constexpr int TYPE_COMBO = 1155;

// Each test starts with the dialog already open on a three-entry definition file. Tests move its
// controls through the scripted backend and then look in three places: the controls, the
// explosion's arrays and the file on disk.
class ExplosionSetupTest : public SetupDialogTest {
 protected:
  void SetUp() override {
    SetupDialogTest::SetUp();
    cVariables::CreateAVar("Graphics.Effects", 0);
    KeepFilesOpenAsTheProgramDoes();
    fixtureText =
              DefinitionEntry("Explosion_Missile_1",
                              "Texture fire.tga ParticleSize 2.5 ParticleNumber 500 OpacityTime_2 0.3 "
                              "OpacityTime_3 0.55 Opacity_1 1 Opacity_2 0.5 RedVariation 0.123 ColorTime_2 0.4 "
                              "ColorTime_3 0.6") +
                  DefinitionEntry("Explosion_Car_2", "Texture smoke.tga Velocity 12.5") +
                  DefinitionEntry("Explosion_HKFall_Parts",
                                  "Texture \"hk parts.tga\" EmitterNumber 4 EmitterVelocity 20.5 "
                                  "EmitterDispersion 0.75 OpacityTime_2 0.2 OpacityTime_3 0.5");
    // The file and the switch must both be in place before Init, which reads the entries and opens
    // the dialog that FindDialog then looks up.
    WriteFile("Particles/Explosion.dat", fixtureText);
    cVariables::CreateAVar("Effects.ExplosionSetup", 1);
    explosion.Init(8);
    dialog = FindDialog(IDD);
    ASSERT_NE(dialog, nullptr);
  }
  // This is not the opposite of PartsDisabled: if only some of the seven controls were enabled,
  // both would return false, so a half-switched group fails whichever one a test expects.
  bool PartsEnabled() const {
    for (int id = 1193; id <= 1199; ++id)
      if (!Ctl(dialog, id).enabled) return false;
    return true;
  }
  bool PartsDisabled() const {
    for (int id = 1193; id <= 1199; ++id)
      if (Ctl(dialog, id).enabled) return false;
    return true;
  }

  // The window found in SetUp. Done closes it, so the handle must not be used after a test has
  // called Done.
  HWND dialog = nullptr;
  std::string fixtureText;
};

TEST_F(ExplosionSetupTest, DoneClosesItAfterTheSwitchWentToZeroAndInitOpensOneAgain) {
  EXPECT_EQ(OpenDialogs(IDD), 1);
  cVariables::CreateAVar("Effects.ExplosionSetup", 0);
  // The switch is already 0 here, so Done has to close the window because it is open and not
  // because the switch says so.
  explosion.Done();
  EXPECT_EQ(OpenDialogs(IDD), 0);
  explosion.Init(8);
  EXPECT_EQ(OpenDialogs(IDD), 0);
  cVariables::CreateAVar("Effects.ExplosionSetup", 1);
  explosion.Done();
  explosion.Init(8);
  EXPECT_EQ(OpenDialogs(IDD), 1);
}

TEST_F(ExplosionSetupTest, TheLastItemShowsTheHKFallPartsAndOnlyPartsEntriesEnableThePartsControls) {
  const std::vector<std::string> items = Items(dialog, TYPE_COMBO);
  // Item numbers and entry numbers part ways at the end: item 24 edits entry 26, as the write-back
  // test below shows, while items 0, 7 and 8 match the entries of the same number.
  ASSERT_EQ(items.size(), 25u);
  EXPECT_EQ(items[2], "Missile explosion parts");
  EXPECT_EQ(items[23], "Gorran explosion parts");
  EXPECT_EQ(items[24], "HK fall parts");
  EXPECT_EQ(Ctl(dialog, TYPE_COMBO).selection, 0);
  EXPECT_TRUE(PartsDisabled());
  ASSERT_TRUE(scripted.Choose(dialog, TYPE_COMBO, 24));
  EXPECT_EQ(Text(dialog, 1193), "Emitter number: 4");
  EXPECT_EQ(Pos(dialog, 1194), 4);
  EXPECT_EQ(Text(dialog, 1195), "Emitter velocity: 20.50");
  EXPECT_TRUE(PartsEnabled());
  ASSERT_TRUE(scripted.Choose(dialog, TYPE_COMBO, 7));
  EXPECT_EQ(Text(dialog, 1151), "Velocity: 12.50");
  // The velocity bar counts hundredths, so 12.50 stands at 1250.
  EXPECT_EQ(Pos(dialog, 1152), 1250);
  EXPECT_TRUE(PartsDisabled());
  ASSERT_TRUE(scripted.Choose(dialog, TYPE_COMBO, 8));
  EXPECT_TRUE(PartsEnabled());
  EXPECT_EQ(Read("Particles/Explosion.dat"), fixtureText);  // choosing writes nothing
}

TEST_F(ExplosionSetupTest, ValuesBeyondTheRangeShowAtItsEndAndAreWrittenBackUnchanged) {
  EXPECT_EQ(Text(dialog, 1111), "Particle number: 500");
  // The label keeps the true 500 while the bar stops at its end, 100.
  EXPECT_EQ(Pos(dialog, 1112), 100);
  EXPECT_EQ(Text(dialog, 1187), "Red variation: 0.123");
  EXPECT_EQ(Pos(dialog, 1188), 123);
  // Moving an unrelated bar rewrites the file. The particle number must go out as the stored 500,
  // not as the 100 its bar shows.
  ASSERT_TRUE(scripted.Track(dialog, 1108, 300));
  EXPECT_EQ(Read("Particles/Explosion.dat"), Golden("Explosion.dat"));
  // Only a move of the number's own bar replaces the 500 with 100.
  ASSERT_TRUE(scripted.Track(dialog, 1112, 100));
  EXPECT_EQ(explosion.particleNumber[0], 100);
}

TEST_F(ExplosionSetupTest, TheMiddleTimesStayApartAndTheSlopesFollowEveryMove) {
  const struct {
    int bar, to;
    float second, third;  // opacity or colour times after the move
    // Positions are truncated, not rounded: 0.61 in single precision times 100 falls just under 61
    // and shows as 60.
    int partnerBar, partnerPos;  // -1: wherever the partner's value shows
    const char* secondLabel;
    const char* thirdLabel;
  } moves[] = {
      // Opacity time 2 onto 0.60 past 0.55: time 3 follows to 0.61, its single-precision sum just below.
      {1165, 60, 0.60f, 0.61f, 1167, 60, "Opacity time 2: 0.60", "Opacity time 3: 0.61"},
      // Opacity time 3 below time 2: time 2 goes 0.01 under it.
      {1167, 20, 0.19f, 0.20f, 1165, -1, "Opacity time 2: 0.19", "Opacity time 3: 0.20"},
      {1171, 70, 0.70f, 0.71f, 1173, -1, "Color time 2: 0.70", "Color time 3: 0.71"},
      {1173, 30, 0.29f, 0.30f, 1171, -1, "Color time 2: 0.29", "Color time 3: 0.30"},
  };
  // The moves build on each other, so their order matters. Opacity times start at 0.30 and 0.55,
  // become 0.60 and 0.61, then 0.19 and 0.20; colour times go from 0.40 and 0.60 to 0.70 and 0.71,
  // then 0.29 and 0.30.
  for (const auto& m : moves) {
    ASSERT_TRUE(scripted.Track(dialog, m.bar, m.to));
    const bool opacity = m.bar == 1165 || m.bar == 1167;
    const float* times[2] = {opacity ? explosion.opacityTime[0] : explosion.colourTime[0],
                             opacity ? explosion.opacityTime[1] : explosion.colourTime[1]};
    EXPECT_NEAR(times[0][0], m.second, 1e-6f) << m.bar;
    EXPECT_NEAR(times[1][0], m.third, 1e-6f) << m.bar;
    // The partner is the time that was not dragged: time 2 for bars 1165 and 1171, otherwise time
    // 3.
    const float partner = m.partnerBar == 1165 || m.partnerBar == 1171 ? times[0][0] : times[1][0];
    EXPECT_EQ(Pos(dialog, m.partnerBar), m.partnerPos >= 0 ? m.partnerPos : int(partner * 100.0f)) << m.bar;
    EXPECT_EQ(Text(dialog, opacity ? 1164 : 1170), m.secondLabel);
    EXPECT_EQ(Text(dialog, opacity ? 1166 : 1172), m.thirdLabel);
  }
  // The opacity ramp 1 -> 0.5 -> 0 -> 0 over the times 0.19 and 0.20.
  EXPECT_NEAR(explosion.opacitySlope[0][0], (0.5f - 1.0f) / explosion.opacityTime[0][0], 1e-4f);
  // With opacity 2 at 0.8 the first slope is -0.2 / 0.19, about -1.05, and the second is -0.8 /
  // 0.01, about -80. Dividing by so small a gap magnifies rounding, hence the wider tolerance on
  // the second.
  ASSERT_TRUE(scripted.Track(dialog, 1146, 80));  // opacity 2
  EXPECT_NEAR(explosion.opacitySlope[0][0], (0.8f - 1.0f) / explosion.opacityTime[0][0], 1e-4f);
  EXPECT_NEAR(explosion.opacitySlope[1][0], (0.0f - 0.8f) / (explosion.opacityTime[1][0] - explosion.opacityTime[0][0]),
              1e-2f);
}

TEST_F(ExplosionSetupTest, TheWrittenFileReadsBackAtItsPrecision) {
  // The bars edit the chosen entry, so the choice has to come before the moves.
  ASSERT_TRUE(scripted.Choose(dialog, TYPE_COMBO, 24));
  ASSERT_TRUE(scripted.Track(dialog, 1198, 333));
  ASSERT_TRUE(scripted.Track(dialog, 1192, 77));
  explosion.Done();
  // Wiping the values in memory proves that what Init brings back was read from the file.
  explosion.emitterDispersion[26] = explosion.colourVariation[2][26] = 0;
  explosion.particleNumber[0] = 0;
  explosion.texture[26][0] = 0;
  explosion.Init(8);
  EXPECT_FLOAT_EQ(explosion.emitterDispersion[26], 3.33f);
  EXPECT_FLOAT_EQ(explosion.colourVariation[2][26], 0.077f);
  EXPECT_EQ(explosion.emitterNumber[26], 4);
  // Entry 0 was not the chosen one, yet its number must survive the rewrite, since the file holds
  // all the entries.
  EXPECT_EQ(explosion.particleNumber[0], 500);
  EXPECT_STREQ(explosion.texture[26], "hk parts.tga");
  EXPECT_STREQ(explosion.texture[1], "");
}

}  // namespace
