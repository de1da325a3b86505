// The engine flames' setup dialog: the HK sets give the two size bars ten times the range, set before the
// positions, so an HK size shows where an FK range would clip it.
#include "effects/FamilySetups.h"
#include "tests/effects/SetupDialogFixture.h"

TEST_F(SetupDialogTest, HKSetsWidenTheSizeBars) {
  cVariables::CreateAVar("Graphics.Effects", 0);
  cVariables::CreateAVar("Effects.FKEngineSetup", 1);
  WriteFile(FKEngineDefinitionFile, "FKEngine_Side { ParticleSizeX 0.5 } HKEngine_Side { ParticleSizeX 7.5 "
                                    "ParticleSizeY 12 } HKEngine_Rear { ParticleSizeVariationX 0.25 }\n");
  cFKEngine engine;
  engine.Init(0);
  HWND d = nullptr;
  for (const platform::dialog::sDialog* dialog : platform::dialog::Dialogs())
    if (dialog->templateId == 144) d = dialog->window;
  ASSERT_NE(d, nullptr);
  const struct {
    int item, range, sizeX, sizeY;
  } sets[] = {{0, 100, 50, 0}, {2, 1000, 750, 1000}, {1, 100, 0, 0}, {3, 1000, 0, 0}};
  for (const auto& s : sets) {
    ASSERT_TRUE(scripted.Choose(d, 1211, s.item));
    for (int bar : {1201, 1205}) {
      EXPECT_EQ(Ctl(d, bar).rangeMin, 0);
      EXPECT_EQ(Ctl(d, bar).rangeMax, s.range) << s.item;
    }
    EXPECT_EQ(Ctl(d, 1203).rangeMax, 100) << "the variations keep theirs";
    EXPECT_EQ(Pos(d, 1201), s.sizeX) << s.item;
    EXPECT_EQ(Pos(d, 1205), s.sizeY) << s.item;
  }
  EXPECT_EQ(Text(d, 1204), "Particle size Y: 0.00");
  ASSERT_TRUE(scripted.Choose(d, 1211, 2));
  EXPECT_EQ(Text(d, 1204), "Particle size Y: 12.00");
  ASSERT_TRUE(scripted.Track(d, 1201, 900));
  EXPECT_FLOAT_EQ(engine.particleSizeX[2], 9.0f);
  EXPECT_NE(Read(FKEngineDefinitionFile).find("HKEngine_Side\n{\n\tParticleSizeX\t\t9.00\n\tParticleSizeY\t\t12.00\n"),
            std::string::npos);
  engine.Done();
}
