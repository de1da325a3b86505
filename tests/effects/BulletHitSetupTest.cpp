// The bullet hits' setup dialog on the scripted backend: its switch, what it shows, its moves and both files it
// writes, and the files read back by the next Init.
#include <cstring>

#include "tests/effects/SetupDialogFixture.h"

namespace {

// The resource id by which FindDialog and OpenDialogs pick out this dialog. The bare four-digit
// numbers in the tests are ids of its controls.
constexpr int IDD = 138;
constexpr int TYPE_COMBO = 1138;

// Each test edits a live cBulletHit through its dialog and compares three things: the object's
// arrays, the controls' texts and positions, and the files written. Type numbers 0 to 11 are the
// plain hits and 12 to 23 the plasma ones, in the order of the type combo.
class BulletHitSetupTest : public SetupDialogTest {
 protected:
  void SetUp() override {
    SetupDialogTest::SetUp();
    // With the effects off the dialog still has to open, so these tests need no drawing.
    cVariables::CreateAVar("Graphics.Effects", 0);
    KeepFilesOpenAsTheProgramDoes();
    // The tests and the golden files rest on these values: a texture name with a blank needs its
    // quotes, velocity 150 lies beyond its bar, steel names no texture and glass no OpacityType.
    WriteFile("Particles/BulletHit.dat",
              DefinitionEntry("BulletHit_Aluminium",
                              "Texture \"my sparks.tga\" ParticleSize 0.35 TimeDelay 0.025 Velocity 150 "
                              "ParticleNumber 40 OpacityType 1 Red 0.5 ParticleLifespan 0.2") +
                  DefinitionEntry("BulletHit_Steel", "ParticleSize 0.45") +
                  DefinitionEntry("BulletHit_Glass", "Texture glass.tga ParticleSize 0.2 OpacityTime 0.75"));
    // The plasma file uses the plain file's entry names. The file decides the type, so this entry
    // becomes 12 + 1 = 13.
    WriteFile("Particles/BulletHitPlasma.dat",
              DefinitionEntry("BulletHit_AluminiumOther", "Texture plasma.tga Dispersion 2.5 Blue 1"));
  }
  // Done closes the dialog, so it runs before the base fixture is taken down.
  void TearDown() override {
    hits.Done();
    SetupDialogTest::TearDown();
  }
  // The switch is set before Init, which looks at it to decide on the dialog. Returns null when
  // none was opened.
  HWND Start(int switchValue = 1) {
    cVariables::CreateAVar("Effects.BulletHitSetup", switchValue);
    hits.Init(8);
    return FindDialog(IDD);
  }

  cBulletHit hits;
};

TEST_F(BulletHitSetupTest, TheSwitchOpensItAndDoneClosesItWhateverTheSwitchSaysThen) {
  EXPECT_EQ(Start(0), nullptr);
  hits.Done();
  ASSERT_NE(Start(1), nullptr);
  EXPECT_EQ(OpenDialogs(IDD), 1);
  cVariables::CreateAVar("Effects.BulletHitSetup", 0);
  hits.Done();
  EXPECT_EQ(OpenDialogs(IDD), 0);
  ASSERT_NE(Start(1), nullptr);
  // Closing and initialising again with the switch still on must leave one dialog, not a second
  // beside the first.
  hits.Done();
  hits.Init(8);
  EXPECT_EQ(OpenDialogs(IDD), 1);
}

TEST_F(BulletHitSetupTest, InitialisingShowsTheFirstTypeWithBothCombosFilled) {
  HWND d = Start();
  ASSERT_NE(d, nullptr);
  const platform::dialog::sDialog* dialog = platform::dialog::DialogOf(d);
  EXPECT_EQ(dialog->caption, "Bullet hit setup");
  const std::vector<std::string> types = Items(d, TYPE_COMBO);
  ASSERT_EQ(types.size(), 24u);
  EXPECT_EQ(types[0], "Aluminium");
  EXPECT_EQ(types[11], "Blood other side");
  EXPECT_EQ(types[12], "Plasma-Aluminium");
  EXPECT_EQ(types[23], "Plasma-Blood other side");
  EXPECT_EQ(Ctl(d, TYPE_COMBO).selection, 0);
  EXPECT_EQ(Items(d, 1141), (std::vector<std::string>{"Linear", "Quadratic"}));
  // Aluminium's OpacityType 1 selects the second item.
  EXPECT_EQ(Ctl(d, 1141).selection, 1);
  const struct {
    int label, bar;
    const char* text;
    // A bar counts in steps of its value's precision: 0.35 stands at 35 in hundredths, the delay
    // 0.025 at 25 in thousandths. Velocity has ten steps a unit, so 150 would be 1500 and stops at
    // 1000.
    int pos;
  } rows[] = {{1107, 1108, "Particle size: 0.35", 35}, {1143, 1144, "Time delay: 0.025", 25},
              {1151, 1152, "Velocity: 150.00", 1000},  // beyond the range: the bar at its end
              {1111, 1112, "Particle number: 40", 40},  {1149, 1150, "Particle lifespan: 0.20", 20},
              {1117, 1118, "Red: 0.50", 50},            {1123, 1124, "Distance based scale: 0.00", 0}};
  for (const auto& r : rows) {
    EXPECT_EQ(Text(d, r.label), r.text);
    EXPECT_EQ(Pos(d, r.bar), r.pos) << r.text;
  }
  // The lowest position is 1, a lifespan of 0.01, so the bar cannot reach zero.
  EXPECT_EQ(Ctl(d, 1150).rangeMin, 1);
  EXPECT_EQ(Ctl(d, 1152).rangeMax, 1000);
}

TEST_F(BulletHitSetupTest, AMoveWritesBothFilesAlsoForATypeOfOnlyOne) {
  HWND d = Start();
  ASSERT_NE(d, nullptr);
  // With both files gone, their presence later proves that the move wrote them.
  std::filesystem::remove("Particles/BulletHit.dat");
  std::filesystem::remove("Particles/BulletHitPlasma.dat");
  ASSERT_TRUE(scripted.Choose(d, TYPE_COMBO, 13));  // "Plasma-Aluminium other side"
  EXPECT_FALSE(std::filesystem::exists("Particles/BulletHit.dat"));  // choosing writes nothing
  EXPECT_EQ(Text(d, 1128), "Dispersion: 2.50");
  ASSERT_TRUE(scripted.Track(d, 1144, 25));
  EXPECT_FLOAT_EQ(hits.timeDelay[13], 0.025f);
  EXPECT_EQ(Text(d, 1143), "Time delay: 0.025");
  EXPECT_EQ(Read("Particles/BulletHit.dat"), Golden("BulletHit.dat"));
  EXPECT_EQ(Read("Particles/BulletHitPlasma.dat"), Golden("BulletHitPlasma.dat"));
}

TEST_F(BulletHitSetupTest, QuadraticIsStoredForTheEditedTypeAlone) {
  HWND d = Start();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(scripted.Choose(d, TYPE_COMBO, 8));
  EXPECT_EQ(Ctl(d, 1141).selection, 0);
  ASSERT_TRUE(scripted.Choose(d, 1141, 1));
  EXPECT_EQ(hits.opacityType[8], 1.0f);
  const std::string plain = Read("Particles/BulletHit.dat");
  EXPECT_NE(plain.find("BulletHit_Glass\n{\n\tTexture\t\t\tglass.tga\n\tParticleSize\t\t0.20\n"), std::string::npos);
  size_t quadratic = 0;
  // The search resumes one character past each match; from the match itself it would find the same
  // one forever.
  for (size_t at = plain.find("\tOpacityType\t\t1\n"); at != std::string::npos;
       at = plain.find("\tOpacityType\t\t1\n", at + 1))
    ++quadratic;
  EXPECT_EQ(quadratic, 2u);  // the glass and the aluminium, which was quadratic already
}

TEST_F(BulletHitSetupTest, WrittenFilesReadBackAtTheirPrecision) {
  HWND d = Start();
  ASSERT_NE(d, nullptr);
  // A move goes to the type chosen at that moment, so the velocity is set for type 0 before the
  // combo turns to 13.
  ASSERT_TRUE(scripted.Track(d, 1152, 333));  // velocity 33.3
  ASSERT_TRUE(scripted.Choose(d, TYPE_COMBO, 13));
  ASSERT_TRUE(scripted.Track(d, 1112, 77));
  // A second object, never initialised, serves as a store for the texture names.
  cBulletHit before;
  std::memcpy(before.texture, hits.texture, sizeof hits.texture);
  const float velocity = hits.velocity[0], delay = hits.timeDelay[0], dispersion = hits.dispersion[13];
  hits.Done();
  // Init keeps values that a file does not mention, so the checked ones are wiped first: what
  // stands there afterwards was read from the files.
  std::memset(hits.texture, 0, sizeof hits.texture);
  hits.velocity[0] = hits.timeDelay[0] = hits.dispersion[13] = 0;
  hits.particleNumber[13] = 0;
  hits.Init(8);
  // Each tolerance is half of the last decimal kept: 0.005 for two decimals, 0.0005 for the
  // delay's three.
  EXPECT_NEAR(hits.velocity[0], velocity, 0.005f);
  EXPECT_NEAR(hits.timeDelay[0], delay, 0.0005f);
  EXPECT_NEAR(hits.dispersion[13], dispersion, 0.005f);
  EXPECT_EQ(hits.particleNumber[13], 77);
  EXPECT_STREQ(hits.texture[0], "my sparks.tga");  // the blank kept it whole
  EXPECT_STREQ(hits.texture[13], "plasma.tga");
  EXPECT_STREQ(hits.texture[2], "");  // written as a bare key, read back empty
  EXPECT_NEAR(hits.particleSize[2], 0.45f, 1e-6f);
  for (int t = 0; t < BULLETHIT_TYPES; ++t) EXPECT_STREQ(hits.texture[t], before.texture[t]) << t;
}

}  // namespace
