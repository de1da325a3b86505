// The dialogs that choose a weapon: the cartridge cases' eight items edit the weapon codes 2 to 14 and show on any
// notification; the muzzle fire's and tracers' 23 items edit the slots, a weapon's secondary fire its own slot.
#include "effects/FamilySetups.h"
#include "tests/effects/SetupDialogFixture.h"

// TearDown calls Done on all three members, including those a test never initialised, and does so
// before the base fixture is taken down.
class WeaponSetupTest : public SetupDialogTest {
 protected:
  void SetUp() override {
    SetupDialogTest::SetUp();
    cVariables::CreateAVar("Graphics.Effects", 0);
  }
  void TearDown() override {
    cases.Done();
    fire.Done();
    tracers.Done();
    SetupDialogTest::TearDown();
  }
  // Finds an open dialog by its template id. The result is null when none is open, so the tests
  // assert on it before they send it messages.
  static HWND DialogWindow(int templateId) {
    for (const platform::dialog::sDialog* d : platform::dialog::Dialogs())
      if (d->templateId == templateId) return d->window;
    return nullptr;
  }

  cCases cases;
  cMuzzleFire fire;
  cFiredBullet tracers;
};

TEST_F(WeaponSetupTest, CaseItemsEditTheirWeaponCodes) {
  cVariables::CreateAVar("Effects.CasesSetup", 1);
  cases.Init(64, 64);
  HWND d = DialogWindow(136);
  ASSERT_NE(d, nullptr);
  // Maps the combo's item index to the weapon code it edits: item 5 stands for code 9.
  const int codes[] = {2, 3, 4, 5, 6, 9, 13, 14};
  // Going backwards leaves item 0 chosen, so the later selection of item 5 is a real change. Each
  // item gets its own slider position, so a value landing under the wrong code shows up.
  for (int item = 7; item >= 0; --item) {
    ASSERT_TRUE(scripted.Choose(d, 1123, item));
    ASSERT_TRUE(scripted.Track(d, 1108, 10 + item));
    EXPECT_FLOAT_EQ(cases.particleSize[codes[item]], 0.01f * float(10 + item)) << item;
  }
  // The codes missing from the table must stay at zero, which catches an edit written by item
  // index or to a neighbour.
  for (int code : {0, 1, 7, 8, 10, 11, 12}) EXPECT_EQ(cases.particleSize[code], 0.0f) << code;
  // Any notification of the weapon combo shows its selection.
  SendMessage(GetDlgItem(d, 1123), CB_SETCURSEL, 5, 0);
  // CB_SETCURSEL sends no notification to the parent, so the test sends one itself. Item 5 was
  // tracked to 15, hence 0.15, and showing it must leave the stored value alone.
  SendMessage(d, WM_COMMAND, MAKEWPARAM(1123, CBN_SELENDOK), LPARAM(GetDlgItem(d, 1123)));
  EXPECT_EQ(Text(d, 1107), "Particle size: 0.15");
  EXPECT_FLOAT_EQ(cases.particleSize[9], 0.15f);
}

TEST_F(WeaponSetupTest, SecondaryFireEditsItsOwnSlot) {
  cVariables::CreateAVar("Effects.MuzzleFireSetup", 1);
  cVariables::CreateAVar("Effects.FiredBulletSetup", 1);
  fire.Init(64);
  tracers.Init(16);
  HWND m = DialogWindow(137), t = DialogWindow(148);
  ASSERT_NE(m, nullptr);
  ASSERT_NE(t, nullptr);
  // Equal lists let an index found in one dialog be used in both.
  EXPECT_EQ(Items(m, 1123), Items(t, 1123));
  const struct {
    const char* item;
    int slot;
  } secondaries[] = {{"Wm20 secondary", 20}, {"M4 secondary", 21}, {"XM29 secondary", 22}, {"FK Flyer Plasma", 19}};
  const std::vector<std::string> items = Items(m, 1123);
  for (const auto& s : secondaries) {
    // A label that is not found gives the list's size, 23 for the full list, which the assertion
    // below rejects.
    const int index = int(std::find(items.begin(), items.end(), s.item) - items.begin());
    ASSERT_LT(index, 23) << s.item;
    ASSERT_TRUE(scripted.Choose(m, 1123, index));
    ASSERT_TRUE(scripted.Track(m, 1116, 40));
    EXPECT_FLOAT_EQ(fire.opacity[s.slot], 0.4f) << s.item;
    ASSERT_TRUE(scripted.Choose(t, 1123, index));
    ASSERT_TRUE(scripted.Track(t, 1238, 250));
    EXPECT_FLOAT_EQ(tracers.particleSideSizeX[s.slot], 2.5f) << s.item;
  }
  EXPECT_EQ(items[2], "Wm20 secondary");
  EXPECT_EQ(items[4], "M4 secondary");
  EXPECT_EQ(items[13], "XM29 secondary");
  EXPECT_EQ(fire.opacity[1], 0.0f);
  // The edit has reached the file with no save call in the test: position 40 is written as 0.40,
  // beside untouched fields.
  EXPECT_NE(Read(MuzzleFireDefinitionFile).find("Weapon_M4_2\n{\n\tFrontTexture\t\t\n\tSideTexture\t\t\n"
                                                "\tParticleFrontSize\t0.00\n\tParticleFrontSizeVar\t0.00\n"
                                                "\tParticleSideSize\t0.00\n\tParticleSideSizeVar\t0.00\n"
                                                "\tRotation\t\t0.00\n\tOpacity\t\t\t0.40\n"),
            std::string::npos);
}
