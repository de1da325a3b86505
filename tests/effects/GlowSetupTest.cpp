// The glow's setup dialog: a changed lifespan acts on the glows but leaves the life limit until the next Init, and
// the opacity type combo writes the edited kind's type only.
#include "effects/FamilySetups.h"
#include "kernel/FileManager.h"
#include "tests/effects/SetupDialogFixture.h"

class GlowSetupTest : public SetupDialogTest {
 protected:
  void SetUp() override {
    SetupDialogTest::SetUp();
    cVariables::CreateAVar("Graphics.Effects", 0);
    cVariables::CreateAVar("Effects.GlowSetup", 1);
    cFileManager::AddCacheName(".dat");  // read files stay open, as in the program
    WriteFile(GlowDefinitionFile, "Glow_Missile { Lifespan 0.5 } Glow_Car { Lifespan 0.4 OpacityType 1 }\n");
    glow.Init(64);
    for (const platform::dialog::sDialog* d : platform::dialog::Dialogs())
      if (d->templateId == 143) dialog = d->window;
    ASSERT_NE(dialog, nullptr);
  }
  HWND dialog = nullptr;
};

TEST_F(GlowSetupTest, TheLifeLimitWaitsForTheNextInit) {
  EXPECT_FLOAT_EQ(glow.GetLifeLimit(), 0.5f);
  ASSERT_TRUE(scripted.Track(dialog, 1110, 90));
  EXPECT_FLOAT_EQ(glow.lifespan[0], 0.9f);
  EXPECT_FLOAT_EQ(glow.GetLifeLimit(), 0.5f);
  glow.Done();
  glow.Init(64);
  EXPECT_FLOAT_EQ(glow.GetLifeLimit(), 0.9f) << "read back from the written file, not from the kept copy";
}

TEST_F(GlowSetupTest, QuadraticWritesOneForTheEditedKindOnly) {
  ASSERT_TRUE(scripted.Choose(dialog, 1193, 2));  // "Car explosion"
  EXPECT_EQ(Ctl(dialog, SETUP_OPACITY_TYPE_COMBO).selection, 1);
  EXPECT_EQ(Read(GlowDefinitionFile).find("\t"), std::string::npos) << "choosing a kind writes nothing";
  ASSERT_TRUE(scripted.Choose(dialog, 1193, 1));
  ASSERT_TRUE(scripted.Choose(dialog, SETUP_OPACITY_TYPE_COMBO, 1));
  EXPECT_EQ(glow.opacityType[1], 1.0f);
  EXPECT_EQ(glow.opacityType[0], 0.0f);
  const std::string text = Read(GlowDefinitionFile);
  for (const auto& [entry, type] : {std::pair{"Glow_Missile", 0}, {"Glow_Grenade", 1}, {"Glow_Car", 1}, {"Glow_HK", 0}}) {
    const size_t at = text.find(std::string(entry) + "\n");
    ASSERT_NE(at, std::string::npos) << entry;
    EXPECT_EQ(text.compare(text.find("\tOpacityType\t\t", at) + 14, 1, std::to_string(type)), 0) << entry;
  }
}
