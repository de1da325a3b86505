// The table-driven setup dialog on a small family of its own: opening by the switch, closing whatever the switch
// says, the controls it fills, the moves and combo changes, the file it writes and a file it cannot write.
#include <cmath>
#include <limits>

#include "tests/effects/SetupDialogFixture.h"

namespace {

constexpr int IDD_TOY = 900;
constexpr int ENTRY_COMBO = 1000;

struct sToyFamily {
  float size[3] = {0.35f, 2.5f, 0.0f};
  float delay[3] = {0.025f, 0.0f, 0.0f};
  s32 number[3] = {40, 500, 1};
  float opacityType[3] = {1.0f, 0.0f, 0.0f};
};

sToyFamily toy;
// Lives at file scope because ToyProc is a plain function without a context of its own. It
// therefore outlasts a single test, and TearDown has to close it.
cSetupDialog toyDialog;

INT_PTR ToyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return toyDialog.Proc(window, message, wParam, lParam);
}

// The rows, the combo and the file writer all refer to the arrays of f without copying them, so f
// must outlive the open dialog.
sSetupLayout ToyLayout(sToyFamily& f, const char* file = "Particles/Toy.dat") {
  sSetupLayout l;
  l.templateId = IDD_TOY;
  l.caption = "Toy setup";
  l.cx = 180;
  l.cy = 200;
  l.group = "Toy";
  // The last list maps the position in the combo to the index in the arrays: "Second" edits entry
  // 2 and "Third" entry 1. The crossed order exposes code that takes the combo position for the
  // entry.
  l.entries = {ENTRY_COMBO, "Toy:", {"First", "Second", "Third"}, {0, 2, 1}};
  l.combos = {OpacityTypeCombo(f.opacityType)};
  // A row gives the label id, the bar id, the range, the scale, the label format and the values. A
  // scale of 0 means that the position is the value itself, as for the whole numbers.
  l.rows = {{10, 11, 0, 100, 0.01f, "Size: %.2f", f.size},
            {12, 13, 0, 100, 0.001f, "Delay: %.3f", f.delay},
            {14, 15, 1, 100, 0.0f, "Number: %d", f.number}};
  l.files = {{file, [&f] {
                std::string text;
                for (int e = 0; e < 3; ++e)
                  AppendFormat(text, "E%d\n{\n\tSize\t%.2f\n\tDelay\t%.3f\n\tNumber\t%d\n\tType\t%d\n}\n\n", e,
                               double(f.size[e]), double(f.delay[e]), int(f.number[e]), int(f.opacityType[e]));
                return text;
              }}};
  return l;
}

class SetupDialogFrameworkTest : public SetupDialogTest {
 protected:
  void SetUp() override {
    SetupDialogTest::SetUp();
    // The tests change the shared toy, so it starts from its defaults each time.
    toy = sToyFamily{};
  }
  void TearDown() override {
    toyDialog.Close();
    SetupDialogTest::TearDown();
  }
  bool Open(const char* file = "Particles/Toy.dat") {
    return toyDialog.Open("Effects.ToySetup", &toy, ToyLayout(toy, file), ToyProc);
  }
};

TEST_F(SetupDialogFrameworkTest, OpensOnlyWhenTheSwitchIsOneAndClosesWhateverItSaysLater) {
  EXPECT_FALSE(Open());
  ASSERT_NE(cVariables::FindAVar("Effects.ToySetup"), nullptr);  // created with 0
  EXPECT_EQ(OpenDialogs(), 0);
  // Any value other than 1 keeps the dialog shut, not just 0.
  cVariables::CreateAVar("Effects.ToySetup", 2);
  EXPECT_FALSE(Open());
  cVariables::CreateAVar("Effects.ToySetup", 1);
  ASSERT_TRUE(Open());
  EXPECT_EQ(OpenDialogs(), 1);
  EXPECT_TRUE(IsWindowVisible(toyDialog.Window()));
  EXPECT_EQ(toyDialog.Family(), &toy);
  // Opening again (Init without Done) leaves one dialog.
  ASSERT_TRUE(Open());
  EXPECT_EQ(OpenDialogs(), 1);
  // The switch is off before Close is called: closing must not depend on it, or a dialog could
  // stay behind.
  cVariables::CreateAVar("Effects.ToySetup", 0);
  toyDialog.Close();
  EXPECT_EQ(OpenDialogs(), 0);
  EXPECT_FALSE(toyDialog.IsOpen());
  toyDialog.Close();  // nothing open: nothing happens
  cVariables::CreateAVar("Effects.ToySetup", 1);
  ASSERT_TRUE(Open());
  EXPECT_EQ(OpenDialogs(), 1);
}

TEST_F(SetupDialogFrameworkTest, InitialisingFillsTheCombosAndShowsTheFirstEntry) {
  cVariables::CreateAVar("Effects.ToySetup", 1);
  ASSERT_TRUE(Open());
  HWND d = toyDialog.Window();
  EXPECT_EQ(platform::dialog::DialogOf(d)->caption, "Toy setup");
  EXPECT_EQ(Items(d, ENTRY_COMBO), (std::vector<std::string>{"First", "Second", "Third"}));
  EXPECT_EQ(Ctl(d, ENTRY_COMBO).selection, 0);
  EXPECT_EQ(Items(d, SETUP_OPACITY_TYPE_COMBO), (std::vector<std::string>{"Linear", "Quadratic"}));
  // The stored 1.0 selects item 1 of the combo.
  EXPECT_EQ(Ctl(d, SETUP_OPACITY_TYPE_COMBO).selection, 1);
  // The position is the value divided by the scale: 0.35 / 0.01 = 35, and below it 0.025 / 0.001 =
  // 25.
  EXPECT_EQ(Pos(d, 11), 35);
  EXPECT_EQ(Text(d, 10), "Size: 0.35");
  EXPECT_EQ(Pos(d, 13), 25);
  EXPECT_EQ(Text(d, 12), "Delay: 0.025");
  EXPECT_EQ(Pos(d, 15), 40);
  EXPECT_EQ(Ctl(d, 15).rangeMin, 1);
  EXPECT_EQ(Text(d, 14), "Number: 40");
  EXPECT_EQ(Read("Particles/Toy.dat"), "");  // showing writes nothing
}

TEST_F(SetupDialogFrameworkTest, ChoosingAnEntryShowsItsValuesWithoutWriting) {
  cVariables::CreateAVar("Effects.ToySetup", 1);
  ASSERT_TRUE(Open());
  HWND d = toyDialog.Window();
  ASSERT_TRUE(scripted.Choose(d, ENTRY_COMBO, 2));  // "Third" edits entry 1
  EXPECT_EQ(toyDialog.Entry(), 1);
  EXPECT_EQ(Pos(d, 11), 100);  // 2.5 beyond the range: the bar at its end, the label the true value
  EXPECT_EQ(Text(d, 10), "Size: 2.50");
  EXPECT_EQ(Pos(d, 15), 100);
  EXPECT_EQ(Text(d, 14), "Number: 500");
  EXPECT_EQ(Ctl(d, SETUP_OPACITY_TYPE_COMBO).selection, 0);
  EXPECT_FALSE(std::filesystem::exists("Particles/Toy.dat"));
}

TEST_F(SetupDialogFrameworkTest, EveryScrollCodeStoresTheValueSetsTheLabelAndWritesTheFile) {
  cVariables::CreateAVar("Effects.ToySetup", 1);
  ASSERT_TRUE(Open());
  HWND d = toyDialog.Window();
  ASSERT_TRUE(scripted.Choose(d, ENTRY_COMBO, 2));
  const WORD codes[] = {TB_THUMBTRACK, TB_LINEDOWN, TB_PAGEUP, TB_THUMBPOSITION, TB_ENDTRACK, TB_BOTTOM};
  for (WORD code : codes) {
    // Removing the file first proves that this very scroll code wrote it, and not an earlier one.
    std::filesystem::remove("Particles/Toy.dat");
    // Adding the code gives each move its own position. The last one, TB_BOTTOM, is 7, so the
    // delay ends at 32 * 0.001, the 0.032 expected in the file below.
    ASSERT_TRUE(scripted.Track(d, 13, 25 + code, code));
    EXPECT_FLOAT_EQ(toy.delay[1], float(25 + code) * 0.001f) << code;
    EXPECT_TRUE(std::filesystem::exists("Particles/Toy.dat")) << code;
  }
  ASSERT_TRUE(scripted.Track(d, 15, 7));
  EXPECT_EQ(toy.number[1], 7);
  EXPECT_EQ(Text(d, 14), "Number: 7");
  EXPECT_EQ(toy.number[0], 40);
  // The size of entry 1 was never moved: still 2.5 in the file although its bar stands at 100.
  EXPECT_EQ(Read("Particles/Toy.dat"),
            "E0\n{\n\tSize\t0.35\n\tDelay\t0.025\n\tNumber\t40\n\tType\t1\n}\n\n"
            "E1\n{\n\tSize\t2.50\n\tDelay\t0.032\n\tNumber\t7\n\tType\t0\n}\n\n"
            "E2\n{\n\tSize\t0.00\n\tDelay\t0.000\n\tNumber\t1\n\tType\t0\n}\n\n");
}

TEST_F(SetupDialogFrameworkTest, AValueComboStoresItsIndexAndWrites) {
  cVariables::CreateAVar("Effects.ToySetup", 1);
  ASSERT_TRUE(Open());
  HWND d = toyDialog.Window();
  ASSERT_TRUE(scripted.Choose(d, ENTRY_COMBO, 1));
  // "Second" edits entry 2, so the new type must land there and leave entry 1 as it was.
  ASSERT_TRUE(scripted.Choose(d, SETUP_OPACITY_TYPE_COMBO, 1));
  EXPECT_EQ(toy.opacityType[2], 1.0f);
  EXPECT_EQ(toy.opacityType[1], 0.0f);
  EXPECT_NE(Read("Particles/Toy.dat").find("E2\n{\n\tSize\t0.00\n\tDelay\t0.000\n\tNumber\t1\n\tType\t1\n"),
            std::string::npos);
}

TEST_F(SetupDialogFrameworkTest, AFileThatCannotBeWrittenIsLoggedOnceAMoveAndTheDialogGoesOn) {
  // A regular file takes the place of the directory, so opening a path below it fails with ENOTDIR
  // whatever rights the user has.
  test::WriteFile("Blocker", "a regular file");
  cVariables::CreateAVar("Effects.ToySetup", 1);
  ASSERT_TRUE(Open("Blocker/Toy.dat"));
  HWND d = toyDialog.Window();
  // Drops the lines logged so far, so that the next call returns just those of the move.
  NewLogLines();
  ASSERT_TRUE(scripted.Track(d, 11, 50));
  EXPECT_FLOAT_EQ(toy.size[0], 0.5f);
  const std::vector<std::string> lines = NewLogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Blocker/Toy.dat"), std::string::npos);
  EXPECT_NE(lines[0].find(std::strerror(ENOTDIR)), std::string::npos);
  // A second move logs again, and both the value and the label keep following the bar although
  // nothing can be saved.
  ASSERT_TRUE(scripted.Track(d, 11, 60));
  EXPECT_EQ(NewLogLines().size(), 1u);
  EXPECT_EQ(Text(d, 10), "Size: 0.60");
}

TEST(SetupDialogValues, PositionsAreTruncatedInSinglePrecisionAndClampedIntoTheRange) {
  const float inf = std::numeric_limits<float>::infinity();
  // 0.6f + 0.01f falls just below the float 0.61f, so it truncates to 60, while the literal 0.61f
  // further down gives 61. Infinities and huge values go to the nearer end of the range, and a nan
  // goes to the minimum, because casting any of them to int would be undefined.
  const struct {
    float value, scale;
    int min, max, pos;
  } cases[] = {
      {0.35f, 0.01f, 0, 100, 35},   {0.025f, 0.001f, 0, 100, 25}, {SetupValue(60, 0.01f) + 0.01f, 0.01f, 0, 99, 60},
      {0.123f, 0.001f, 0, 1000, 123}, {25.0f, 0.1f, 0, 1000, 250},  {3.5f, 0.1f, 0, 100, 35},
      {500.0f, 0.0f, 1, 100, 100},  {0.0f, 0.01f, 1, 100, 1},       {-3.0f, 0.01f, 0, 100, 0},
      {1e30f, 0.01f, 0, 100, 100},  {inf, 0.01f, 0, 100, 100},      {-inf, 0.01f, 0, 100, 0},
      {std::nanf(""), 0.01f, 0, 100, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SetupPosition(c.value, c.scale, c.min, c.max), c.pos) << c.value << " / " << c.scale;
  EXPECT_FLOAT_EQ(SetupValue(25, 0.001f), 0.025f);
  EXPECT_EQ(SetupPosition(0.61f, 0.01f, 0, 99), 61);
  EXPECT_EQ(SetupValue(180, 0.0f), 180.0f);
}

TEST(SetupDialogValues, TextureNamesAreQuotedOnlyWhenABareTokenWouldSplitThem) {
  // Blank, tab, comma, semicolon and braces end a bare token and call for quotes; a backslash does
  // not. An empty name stays empty and gets no pair of quotes.
  const struct {
    const char* name;
    const char* written;
  } cases[] = {{"", ""},
               {"Particles\\smoke.tga", "Particles\\smoke.tga"},
               {"my smoke.tga", "\"my smoke.tga\""},
               {"a,b.tga", "\"a,b.tga\""},
               {"a;b.tga", "\"a;b.tga\""},
               {"a{b}.tga", "\"a{b}.tga\""},
               {"tab\there.tga", "\"tab\there.tga\""}};
  for (const auto& c : cases) EXPECT_EQ(SetupTextureName(c.name), c.written) << c.name;
}

}  // namespace
