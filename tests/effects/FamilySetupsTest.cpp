// The setup dialogs of nine families on the scripted dialog backend: each opened by its family's Init only when
// its switch is 1, closed by Done whatever the switch says then, one dialog after Done and Init again; the first
// entry shown as the dialog opens; and one move of a track bar per dialog with its stored value, label and line.
#include <functional>

#include "effects/FamilySetups.h"
#include "tests/effects/SetupDialogFixture.h"

// Holds the families as members and drives them through one table, so a test can treat them alike.
// The dialogs write into these members, which therefore have to outlive the open windows.
class FamilySetupsTest : public SetupDialogTest {
 protected:
  void SetUp() override {
    SetupDialogTest::SetUp();
    cVariables::CreateAVar("Graphics.Effects", 0);  // the dialogs need no buffers
  }
  void TearDown() override {
    // Done runs for every family, whether or not the test opened it, and for some a second time.
    // It comes before the base teardown so that no dialog is left open by then.
    for (const sFamily& f : Families()) f.done();
    SetupDialogTest::TearDown();
  }

  // One row per family. The template number is what ties a family to its window, so it has to
  // differ from row to row.
  struct sFamily {
    const char* setup;  // the switch
    int templateId;
    std::function<void()> init, done;
  };
  // The list is built anew at each call, but the closures capture only the fixture, so Init from
  // one list and Done from another reach the same object.
  std::vector<sFamily> Families() {
    return {
        {"Effects.GlowSetup", 143, [this] { glow.Init(64); }, [this] { glow.Done(); }},
        {"Effects.CarSmokeSetup", 147, [this] { carSmoke.Init(32); }, [this] { carSmoke.Done(); }},
        {"Effects.CasesSetup", 136, [this] { cases.Init(64, 64); }, [this] { cases.Done(); }},
        {"Effects.EMPExplosionSetup", 149, [this] { emp.Init(32); }, [this] { emp.Done(); }},
        {"Effects.FKEngineSetup", 144, [this] { engine.Init(0); }, [this] { engine.Done(); }},
        {"Effects.MissileSmokeSetup", 135, [this] { smoke.Init(50); }, [this] { smoke.Done(); }},
        {"Effects.MuzzleFireSetup", 137, [this] { fire.Init(64); }, [this] { fire.Done(); }},
        {"Effects.FiredBulletSetup", 148, [this] { tracers.Init(16); }, [this] { tracers.Done(); }},
        {"Effects.MuzzleFireLightSetup", 146, [this] { light.Init(64); }, [this] { light.Done(); }},
    };
  }
  // Finds the open window made from a template, or null if there is none. Tests look windows up
  // again after opening, since a closed dialog's handle is of no further use.
  static HWND DialogWindow(int templateId) {
    for (const platform::dialog::sDialog* d : platform::dialog::Dialogs())
      if (d->templateId == templateId) return d->window;
    return nullptr;
  }
  // CreateAVar also overwrites a variable that already exists; the tests rely on this to flip a
  // switch that Init has created.
  static void Switch(const char* name, int value) { cVariables::CreateAVar(name, value); }

  cCarSmoke carSmoke;
  cCases cases;
  cEMPExplosion emp;
  cFKEngine engine;
  cMissileSmoke smoke;
  cMuzzleFire fire;
  cFiredBullet tracers;
  cMuzzleFireLight light;
};

TEST_F(FamilySetupsTest, InitOpensOnlyBySwitchAndDoneClosesWhateverItSaysLater) {
  // Checked ahead of the loop, so that an unsuitable device stops the test here and does not look
  // like a fault of the light's switch.
  ASSERT_TRUE(cMuzzleFireLight::CapableDevice());
  for (const sFamily& f : Families()) {
    SCOPED_TRACE(f.setup);
    // In the first round the switch has not been set by the test: Init has to create it with 0 and
    // open nothing, and Done has to manage without a dialog.
    f.init();
    EXPECT_EQ(OpenDialogs(), 0) << "the switch is created with 0";
    ASSERT_NE(cVariables::FindAVar(f.setup), nullptr);
    f.done();
    Switch(f.setup, 1);
    f.init();
    ASSERT_EQ(OpenDialogs(), 1);
    HWND d = DialogWindow(f.templateId);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(IsWindowVisible(d));
    // The switch is turned off while the window is open. Done has to go by the open dialog and not
    // by the switch, or the window would stay behind.
    Switch(f.setup, 0);
    f.done();
    EXPECT_EQ(OpenDialogs(), 0) << "closed although the switch went to 0";
    Switch(f.setup, 1);
    f.init();
    f.done();
    f.init();
    EXPECT_EQ(OpenDialogs(), 1) << "Done then Init: one dialog";
    // This Init meets a dialog that is still open, so it has to keep or replace it and not add a
    // second one.
    f.init();
    EXPECT_EQ(OpenDialogs(), 1) << "Init again without Done: still one";
    f.done();
    EXPECT_EQ(OpenDialogs(), 0);
    // OpenDialogs counts the windows of all families together, so each round has to end with none
    // open for the next round's counts to hold.
    Switch(f.setup, 0);
  }
}

// The files are written before Init, which loads the values that the dialogs then show. A bar
// position is the value times a scale: 2.5 x 100 = 250 for a size, 0.123 x 1000 = 123 for a colour
// variation.
TEST_F(FamilySetupsTest, OpeningShowsTheFirstEntryInItsCombosAndLabels) {
  WriteFile(GlowDefinitionFile, "Glow_Missile { ParticleSize 2.5 Lifespan 0.35 OpacityType 1 }\n");
  WriteFile(CarSmokeDefinitionFile, "CarSmoke_Small_1 { ParticleSize 2.5 RedVariation 0.123 }\n");
  WriteFile(EMPExplosionDefinitionFile, "EMPExplosion { BeamNumber 4 BeamSizeVar 0.025 }\n");
  for (const char* s : {"Effects.GlowSetup", "Effects.CarSmokeSetup", "Effects.EMPExplosionSetup",
                        "Effects.FKEngineSetup", "Effects.MuzzleFireSetup", "Effects.CasesSetup"})
    Switch(s, 1);
  glow.Init(64);
  carSmoke.Init(32);
  emp.Init(32);
  engine.Init(0);
  fire.Init(64);
  cases.Init(64, 64);

  HWND g = DialogWindow(143);
  EXPECT_EQ(platform::dialog::DialogOf(g)->caption, "Glow setup");
  EXPECT_EQ(Items(g, 1193), (std::vector<std::string>{"Missile explosion", "Grenade explosion", "Car explosion",
                                                      "HK explosion", "HK final explosion", "HK bullet explosion",
                                                      "FK explosion", "Gorran explosion", "EMP explosion"}));
  EXPECT_EQ(Ctl(g, 1193).selection, 0);
  EXPECT_EQ(Items(g, SETUP_OPACITY_TYPE_COMBO), (std::vector<std::string>{"Linear", "Quadratic"}));
  // OpacityType 1 in the file selects the second entry, so the stored number serves directly as
  // the combo's index.
  EXPECT_EQ(Ctl(g, SETUP_OPACITY_TYPE_COMBO).selection, 1);
  EXPECT_EQ(Pos(g, 1110), 35);
  EXPECT_EQ(Text(g, 1109), "Lifespan: 0.35");
  EXPECT_EQ(Pos(g, 1108), 250);
  EXPECT_EQ(Text(g, 1107), "Particle size: 2.50");

  HWND c = DialogWindow(147);
  EXPECT_EQ(Items(c, 1232).size(), 9u);
  EXPECT_EQ(Items(c, 1232)[8], "Big car 3");
  // At a scale of 100 the size 2.5 would need position 250, but this bar ends at 100. Only the bar
  // is clipped; the label still comes from the loaded value.
  EXPECT_EQ(Pos(c, 1108), 100) << "a value beyond the range: the bar at its end, the label the value";
  EXPECT_EQ(Text(c, 1107), "Particle size: 2.50");
  EXPECT_EQ(Pos(c, 1188), 123);
  EXPECT_EQ(Text(c, 1187), "Red variation: 0.123");

  HWND e = DialogWindow(149);
  // Counts are shown unscaled, so 4 stays 4, whereas the size variation of 0.025 uses the scale of
  // 1000 and gives 25.
  EXPECT_EQ(Pos(e, 1254), 4);
  EXPECT_EQ(Text(e, 1253), "Beam number: 4");
  EXPECT_EQ(Pos(e, 1252), 25);
  EXPECT_EQ(Text(e, 1251), "Beam size variation: 0.025");

  HWND f = DialogWindow(144);
  EXPECT_EQ(Items(f, 1211), (std::vector<std::string>{"FK Side", "FK Rear", "HK Side", "HK Rear"}));
  EXPECT_EQ(Items(DialogWindow(137), 1123).size(), 23u);
  EXPECT_EQ(Items(DialogWindow(136), 1123),
            (std::vector<std::string>{"M4", "M82a1", "G3", "M249", "M134", "M60", "M2", "DesertEagle"}));
  // Lines written by the dialogs contain tabs, while the text this test wrote has only spaces, so
  // a tab in a file would reveal that opening a dialog had saved it.
  for (const char* file : {GlowDefinitionFile, FKEngineDefinitionFile, MuzzleFireDefinitionFile, CasesDefinitionFile})
    EXPECT_EQ(Read(file).find("\t"), std::string::npos) << file << ": showing writes nothing";
}

// Follows a bar move through its four effects: position to member, label and file. The rows cover
// the scales in use, such as 25 / 100 = 0.25, 123 / 1000 = 0.123, 250 / 10 = 25 and plain counts.
TEST_F(FamilySetupsTest, AMoveStoresTheValueSetsTheLabelAndWritesTheLine) {
  const struct {
    int dialog, bar, pos;
    // Exactly one of value and count is set in a row; the null one tells the loop which kind of
    // comparison to make.
    float* value;
    s32* count;
    float expected;
    int label;
    const char* text;
    const char* file;
    // A piece of the file that has to appear verbatim, tabs included. Where it starts at a block's
    // name, it also fixes the order of the lines before the moved one.
    const char* line;
  } moves[] = {
      {143, 1110, 25, &glow.lifespan[0], nullptr, 0.25f, 1109, "Lifespan: 0.25", GlowDefinitionFile,
       "Glow_Missile\n{\n\tParticleSize\t\t0.00\n\tParticleSizeScale\t0.00\n\tLifespan\t\t0.25\n"},
      {147, 1188, 123, &carSmoke.colourVariation[0][0], nullptr, 0.123f, 1187, "Red variation: 0.123",
       CarSmokeDefinitionFile, "\tRedVariation\t\t0.123\n"},
      {147, 1112, 60, nullptr, &carSmoke.particleNumber[0], 60, 1111, "Particle number: 60", CarSmokeDefinitionFile,
       "\tParticleNumber\t\t60\n"},
      {136, 1127, 250, &cases.initialVelocity[2], nullptr, 25.0f, 1126, "Initial velocity: 25.00",
       CasesDefinitionFile, "Weapon_M4\n{\n\tTexture\t\t\t\n\tParticleSize\t\t0.00\n\tInitialVelocity\t\t25.00\n"},
      {149, 1246, 5, nullptr, &emp.beamCylinderSegmentNumber, 5, 1245, "Beam segment number: 5",
       EMPExplosionDefinitionFile, "\tBeamCylinderSegmentNumber\t5\n"},
      {149, 1254, 10, nullptr, &emp.beamNumber, 10, 1253, "Beam number: 10", EMPExplosionDefinitionFile,
       "\tBeamNumber\t\t\t10\n"},
      {149, 1252, 25, &emp.beamSizeVar, nullptr, 0.025f, 1251, "Beam size variation: 0.025",
       EMPExplosionDefinitionFile, "\tBeamSizeVar\t\t\t0.025\n"},
      {144, 1209, 25, &engine.opacityVariation[0], nullptr, 0.025f, 1208, "Opacity variation: 0.025",
       FKEngineDefinitionFile, "FKEngine_Side\n{\n\tParticleSizeX\t\t0.00\n"},
      {135, 1112, 180, nullptr, &smoke.particleNumber, 180, 1111, "Particle number: 180",
       MissileSmokeDefinitionFile, "\tParticleNumber\t180\n"},
      {137, 1114, 314, &fire.rotation[0], nullptr, 3.14f, 1113, "Rotation: 3.14", MuzzleFireDefinitionFile,
       "\tRotation\t\t3.14\n"},
      {148, 1234, 123, &tracers.opacityMinDistance[0], nullptr, 12.3f, 1233, "Opacity min distance: 12.3",
       FiredBulletDefinitionFile, "\tOpacityMinDistance\t12.3\n"},
      {148, 1236, 1000, &tracers.opacityMaxDistance[0], nullptr, 100.0f, 1235, "Opacity max distance: 100.0",
       FiredBulletDefinitionFile, "\tOpacityMaxDistance\t100.0\n"},
      {146, 1158, 123, &light.distance, nullptr, 12.3f, 1155, "Distance: 12.3", MuzzleFireLightDefinitionFile,
       "\tDistance\t12.3\n"},
  };
  // All nine dialogs stay open together, so each move also has to find its own window and family
  // among the others.
  for (const sFamily& f : Families()) {
    Switch(f.setup, 1);
    f.init();
  }
  ASSERT_EQ(OpenDialogs(), 9);
  for (const auto& c : moves) {
    SCOPED_TRACE(c.text);
    HWND d = DialogWindow(c.dialog);
    // The old file is removed before the move, so the line can only come from this save. Otherwise
    // a dialog with several rows could match text left by an earlier one. Removing a file that
    // does not exist is no error.
    std::filesystem::remove(c.file);
    ASSERT_TRUE(scripted.Track(d, c.bar, c.pos));
    if (c.value) {
      // The tolerance allows about one float step at 12.3 and none at 25 or 100.
      EXPECT_NEAR(*c.value, c.expected, 1e-6f);
    } else {
      // The expected number is kept as a float for both kinds and is cast back for counts, which
      // are small enough to be exact.
      EXPECT_EQ(*c.count, s32(c.expected));
    }
    EXPECT_EQ(Text(d, c.label), c.text);
    EXPECT_NE(Read(c.file).find(c.line), std::string::npos) << Read(c.file);
  }
}
