// The dust's two setup dialogs on the scripted backend: both opened by one switch, the HK smoke's coarser bars,
// the factors' file, the files read back and a definition file that cannot be written.
#include "tests/effects/SetupDialogFixture.h"

namespace {

// Drives the two dust dialogs through scripted control moves and checks the dust's members, the
// labels and the rewritten files. Start sets the switch, initialises the dust and looks up both
// dialogs; Choose then picks a kind and Track moves a bar, which stores a scaled value for that
// kind and writes the bar's own file. Done closes the dialogs, and a further Init reads the files
// again.
constexpr int IDD_KINDS = 142;
constexpr int IDD_FACTORS = 145;
constexpr int KIND_COMBO = 1186;

class DustSetupTest : public SetupDialogTest {
 protected:
  // The effects are switched off, so these tests also show that the dialogs open and edit without
  // them.
  void SetUp() override {
    SetupDialogTest::SetUp();
    cVariables::CreateAVar("Graphics.Effects", 0);
    KeepFilesOpenAsTheProgramDoes();
  }
  // Dust.dat gets entries for the first and last kinds alone. A Dust_Human_Run entry found later
  // could only come from a rewrite.
  void WriteFixture() {
    WriteFile("Particles/Dust.dat",
              DefinitionEntry("Dust_Human_Walk", "ParticleSize 0.5 Velocity 1.5 Lifespan 2 OpacityType 1") +
                  DefinitionEntry("Dust_HKSmoke", "ParticleSize 3 ParticleSizeScale 4.5 Lifespan 6 Velocity 2"));
    WriteFile("Particles/DustFactor.dat", DefinitionEntry("DustFactor", "GlassFactor 0.25 AluminiumFactor 0.8"));
  }
  void TearDown() override {
    dust.Done();
    SetupDialogTest::TearDown();
  }
  // The switch must be set before Init, which opens the dialogs according to it.
  void Start(int switchValue = 1) {
    cVariables::CreateAVar("Effects.DustSetup", switchValue);
    dust.Init(0);
    kinds = FindDialog(IDD_KINDS);
    factors = FindDialog(IDD_FACTORS);
  }

  cDust dust;
  // Valid from one Start until the next Done. A direct dust.Init opens new dialogs without
  // refreshing these handles.
  HWND kinds = nullptr, factors = nullptr;
};

TEST_F(DustSetupTest, OneSwitchOpensBothAndDoneClosesBoth) {
  WriteFixture();
  Start(0);
  EXPECT_EQ(OpenDialogs(), 0);
  dust.Done();
  Start(1);
  EXPECT_EQ(OpenDialogs(IDD_KINDS), 1);
  EXPECT_EQ(OpenDialogs(IDD_FACTORS), 1);
  // Turning the switch off first shows that Done closes what is open, whatever the switch says by
  // then.
  cVariables::CreateAVar("Effects.DustSetup", 0);
  dust.Done();
  EXPECT_EQ(OpenDialogs(), 0);
  Start(1);
  dust.Done();
  dust.Init(0);
  // Two, not four: closing and initialising again leaves one pair.
  EXPECT_EQ(OpenDialogs(), 2);
}

TEST_F(DustSetupTest, InitialisingShowsTheFirstKindAndTheFactors) {
  WriteFixture();
  Start();
  ASSERT_NE(kinds, nullptr);
  ASSERT_NE(factors, nullptr);
  EXPECT_EQ(platform::dialog::DialogOf(kinds)->caption, "Dust setup");
  EXPECT_EQ(platform::dialog::DialogOf(factors)->caption, "Dust factor setup");
  EXPECT_EQ(Items(kinds, KIND_COMBO),
            (std::vector<std::string>{"Human - Walk", "Human - Run", "Human - Crouch", "Human - Lay", "Vehicle - Roll",
                                      "Vehicle - Diff", "HK Smoke"}));
  EXPECT_EQ(Ctl(kinds, 1141).selection, 1);
  // Size 0.5 at 0.01 a step is 50, and velocity 1.5 at 0.1 a step is 15.
  EXPECT_EQ(Pos(kinds, 1108), 50);
  EXPECT_EQ(Pos(kinds, 1152), 15);
  EXPECT_EQ(Text(kinds, 1151), "Velocity: 1.50");
  EXPECT_EQ(Pos(kinds, 1110), 100);  // 2 s at 0.01 a step: beyond the range
  EXPECT_EQ(Text(kinds, 1109), "Lifespan: 2.00");
  EXPECT_EQ(Text(factors, 1222), "Glass: 0.25");
  EXPECT_EQ(Pos(factors, 1223), 25);
  EXPECT_EQ(Text(factors, 1226), "Aluminium: 0.80");
  ASSERT_TRUE(scripted.Choose(kinds, KIND_COMBO, 6));  // the HK smoke's size and life bars ten times coarser
  // At 0.1 a step, size 3 stands at 30 and life 6 s at 60. Velocity keeps its usual step, so 2
  // stands at 20.
  EXPECT_EQ(Pos(kinds, 1108), 30);
  EXPECT_EQ(Pos(kinds, 1157), 45);
  EXPECT_EQ(Pos(kinds, 1110), 60);
  EXPECT_EQ(Pos(kinds, 1152), 20);
  EXPECT_EQ(Read("Particles/Dust.dat").find("Dust_Human_Run"), std::string::npos);  // choosing writes nothing
}

TEST_F(DustSetupTest, MovesStoreTheirScaledValuesAndRewriteTheirFile) {
  WriteFixture();
  Start();
  ASSERT_NE(kinds, nullptr);
  // Position 35 on the size bar means 3.5 for the HK smoke but 0.35 for a run. Its size variation
  // stays at 0.01 a step, and the colour variation moves by thousandths.
  const struct {
    int kind, bar, pos;
    const float* value;
    float expected;
    int label;
    const char* text;
  } moves[] = {
      {6, 1108, 35, &dust.particleSize[6], 3.5f, 1107, "Particle size: 3.50"},
      {1, 1108, 35, &dust.particleSize[1], 0.35f, 1107, "Particle size: 0.35"},
      {6, 1110, 12, &dust.lifespan[6], 1.2f, 1109, "Lifespan: 1.20"},
      {6, 1142, 35, &dust.particleSizeVariation[6], 0.35f, 1139, "Particle size var: 0.35"},
      {0, 1188, 123, &dust.colourVariation[0][0], 0.123f, 1187, "Red variation: 0.123"},
  };
  for (const auto& m : moves) {
    // The kind has to be chosen before the bar is moved, since a move goes to the kind on show.
    ASSERT_TRUE(scripted.Choose(kinds, KIND_COMBO, m.kind));
    ASSERT_TRUE(scripted.Track(kinds, m.bar, m.pos));
    EXPECT_FLOAT_EQ(*m.value, m.expected) << m.text;
    EXPECT_EQ(Text(kinds, m.label), m.text);
  }
  for (int kind = 0; kind < DUST_KINDS; ++kind) {
    ASSERT_TRUE(scripted.Choose(kinds, KIND_COMBO, kind));
    ASSERT_TRUE(scripted.Track(kinds, 1152, 250));
    EXPECT_FLOAT_EQ(dust.velocity[kind], 25.0f) << kind;
    EXPECT_EQ(Text(kinds, 1151), "Velocity: 25.00");
  }
  ASSERT_TRUE(scripted.Choose(kinds, KIND_COMBO, 2));
  ASSERT_TRUE(scripted.Choose(kinds, 1141, 1));
  EXPECT_EQ(dust.opacityType[2], 1);
  // The file holds the outcome of all the moves above, so changing, adding or dropping one changes
  // the expected text too.
  EXPECT_EQ(Read("Particles/Dust.dat"), Golden("Dust.dat"));

  ASSERT_TRUE(scripted.Track(factors, 1223, 40));
  EXPECT_FLOAT_EQ(dust.factor[4], 0.4f);
  EXPECT_EQ(Text(factors, 1222), "Glass: 0.40");
  // The whole entry is rewritten: glass has its new value, aluminium keeps the 0.80 it was read
  // with, and factors the fixture left out appear as 0.00.
  EXPECT_EQ(Read("Particles/DustFactor.dat"),
            "DustFactor\n{\n\tSoftSoilFactor\t0.00\n\tConcreteFactor\t0.00\n\tHardSoilFactor\t0.00\n"
            "\tSteelFactor\t0.00\n\tGlassFactor\t0.40\n\tWoodFactor\t0.00\n\tAluminiumFactor\t0.80\n}\n\n");
}

TEST_F(DustSetupTest, WrittenFilesReadBackAtTheirPrecision) {
  WriteFixture();
  Start();
  ASSERT_NE(kinds, nullptr);
  ASSERT_TRUE(scripted.Choose(kinds, KIND_COMBO, 6));
  ASSERT_TRUE(scripted.Track(kinds, 1157, 33));
  // Each dialog writes only its own file, so one bar is moved in each to have both rewritten.
  ASSERT_TRUE(scripted.Track(factors, 1215, 66));
  dust.Done();
  // Clearing the members makes sure the values checked below come from the files and not from
  // memory. Life, aluminium and opacity type were never moved, so they also show that a rewrite
  // keeps its neighbours.
  dust.particleSizeScale[6] = dust.lifespan[6] = dust.factor[0] = dust.factor[7] = 0;
  dust.opacityType[0] = 0;
  dust.Init(0);
  EXPECT_FLOAT_EQ(dust.particleSizeScale[6], 3.3f);
  EXPECT_FLOAT_EQ(dust.lifespan[6], 6.0f);
  EXPECT_FLOAT_EQ(dust.factor[0], 0.66f);
  EXPECT_FLOAT_EQ(dust.factor[7], 0.8f);
  EXPECT_EQ(dust.opacityType[0], 1);
}

TEST_F(DustSetupTest, AFileThatCannotBeWrittenLogsOneLineAMoveAndTheGameGoesOn) {
  // A regular file where the folder should be: no path through it opens, whoever runs the test.
  std::filesystem::remove_all("Particles");
  test::WriteFile("Particles", "not a folder");
  Start();
  ASSERT_NE(factors, nullptr);
  // Discards what was logged while starting, so the next call returns the lines of one move.
  NewLogLines();
  ASSERT_TRUE(scripted.Track(factors, 1223, 40));
  // The value is stored although the write failed, so the change still holds in the running game.
  EXPECT_FLOAT_EQ(dust.factor[4], 0.4f);
  const std::vector<std::string> lines = NewLogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Particles/DustFactor.dat"), std::string::npos);
  EXPECT_NE(lines[0].find(std::strerror(ENOTDIR)), std::string::npos);
  ASSERT_TRUE(scripted.Track(kinds, 1108, 10));
  EXPECT_EQ(NewLogLines().size(), 1u);
  EXPECT_EQ(Text(kinds, 1107), "Particle size: 0.10");
}

}  // namespace
