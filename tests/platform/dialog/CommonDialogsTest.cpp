/*
 * Runs the common file and colour dialogs against a scripted user and checks what the caller's
 * structures hold afterwards. There are two ways in: a queued answer stands for the user's choice
 * and leaves a request record to inspect, while a script queued with OnModal drives the layer's
 * own dialog control by control. Either one has to be queued before the dialog call, because that
 * call returns only when the dialog is over. The file cases work on real files in a folder made
 * for each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/dialog/ScriptedDialogs.h"

using namespace platform::dialog;
namespace fs = std::filesystem;

namespace {

class CommonDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder per test: CTest runs the cases of one program side by side in the same working folder.
    root = fs::current_path() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // An aborted earlier run may have left the folder behind; a leftover New.fa or Fresh.fa would
    // make the save cases test something else.
    fs::remove_all(root);
    fs::create_directories(root / "fa");
    std::ofstream(root / "fa" / "Small.fa") << "x";
    std::ofstream(root / "fa" / "other.txt") << "x";
  }
  void TearDown() override { fs::remove_all(root); }

  BOOL Ask(bool save, const std::string& initialDir, DWORD flags, DWORD size = MAX_PATH) {
    // Clearing the buffer means no file name is proposed, and a path left by an earlier call
    // cannot pass for this call's result.
    std::memset(file, 0, sizeof file);
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    // Label and pattern alternate, each ended by a zero. The literal's own terminator adds the
    // second zero that closes the list.
    ofn.lpstrFilter = "fa\0*.fa\0tga\0*.tga\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = size;
    // The pointer borrows the caller's string, which stays alive until the dialog call below has
    // returned.
    ofn.lpstrInitialDir = initialDir.c_str();
    ofn.Flags = flags;
    return save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
  }

  cScriptedDialogs scripted;
  fs::path root;
  char file[MAX_PATH];
};

constexpr DWORD Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLESIZING;

TEST_F(CommonDialogs, QueuedFileAnswersAreCheckedAsTheDialogWould) {
  const std::string fa = (root / "fa").string();
  // Both kinds of dialog get the same flags, yet New.fa is accepted for saving although
  // OFN_FILEMUSTEXIST is set. The last answer fails on length alone: its 300 letters already
  // exceed the MAX_PATH (260) bytes that Ask offers.
  struct sCase {
    const char* name;
    bool save;
    std::optional<std::string> answer;
    BOOL ok;
  } cases[] = {
      {"open existing", false, fa + "/Small.fa", TRUE},
      {"open missing file", false, fa + "/None.fa", FALSE},
      {"save new file: only the folder must exist", true, fa + "/New.fa", TRUE},
      {"save into a missing folder", true, fa + "/nope/New.fa", FALSE},
      {"cancel", false, std::nullopt, FALSE},
      {"longer than the buffer", false, fa + "/" + std::string(300, 'a'), FALSE},
  };
  for (const sCase& c : cases) {
    scripted.AnswerFile(c.answer);
    EXPECT_EQ(Ask(c.save, fa, Flags), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(std::string(file), *c.answer) << c.name;
    }
  }
  // Refused and cancelled dialogs leave a request too, so the six cases give six records, in call
  // order; index 2 is the first save.
  ASSERT_EQ(scripted.fileRequests.size(), 6u);
  const sFileRequest& r = scripted.fileRequests[0];
  EXPECT_EQ(r.initialDir, fa);
  EXPECT_EQ(r.filterIndex, 1);
  ASSERT_EQ(r.filters.size(), 2u);
  EXPECT_EQ(r.filters[1], (std::pair<std::string, std::string>{"tga", "*.tga"}));
  EXPECT_TRUE(scripted.fileRequests[2].save);
}

TEST_F(CommonDialogs, TheLayersOwnFileDialogBrowsesAndChooses) {
  scripted.OnModal([&](HWND d) {
    // The list shows ".." and the folder "fa" first; the filter "*.fa" hides other files.
    const sControl* list = ControlOf(d, 1120);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->items.size(), 2u);
    EXPECT_EQ(list->items[1].text, "[fa]");
    // Item 1 is the folder, so the double click enters it and refills the same list control, which
    // is why the pointer taken earlier still serves.
    scripted.DoubleClick(d, 1120, 1);
    ASSERT_EQ(list->items.size(), 2u);
    EXPECT_EQ(list->items[1].text, "Small.fa");
    scripted.Choose(d, 1120, 1);
    scripted.Click(d, IDOK);
  });
  EXPECT_TRUE(Ask(false, root.string(), Flags));
  EXPECT_EQ(fs::path(file), root / "fa" / "Small.fa");

  scripted.OnModal([&](HWND d) {
    // A bare name is taken relative to the folder being shown, hence the full path expected in the
    // buffer.
    scripted.Type(d, 1152, "Fresh.fa");
    scripted.Enter(d);
  });
  EXPECT_TRUE(Ask(true, (root / "fa").string(), Flags));
  EXPECT_EQ(fs::path(file), root / "fa" / "Fresh.fa");

  scripted.OnModal([&](HWND d) { scripted.Escape(d); });
  EXPECT_FALSE(Ask(false, root.string(), Flags));
}

TEST_F(CommonDialogs, ColourChooser) {
  COLORREF custom[16] = {};
  custom[3] = RGB(1, 2, 3);
  CHOOSECOLOR cc{};
  cc.lStructSize = sizeof cc;
  cc.rgbResult = RGB(255, 0, 0);
  cc.lpCustColors = custom;
  cc.Flags = CC_FULLOPEN | CC_RGBINIT;
  scripted.AnswerColour(RGB(0x12, 0x34, 0x56));
  EXPECT_TRUE(ChooseColor(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(0x12, 0x34, 0x56));
  ASSERT_EQ(scripted.colourRequests.size(), 1u);
  EXPECT_EQ(scripted.colourRequests[0].initial, RGB(255, 0, 0));
  EXPECT_EQ(scripted.colourRequests[0].custom[3], RGB(1, 2, 3));
  scripted.AnswerColour(std::nullopt);
  EXPECT_FALSE(ChooseColor(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(0x12, 0x34, 0x56));  // a cancel changes nothing

  // The layer's own chooser: a custom colour picked, the green bar moved, the colour added to the table.
  scripted.OnModal([&](HWND d) {
    // The picked custom colour is RGB(1, 2, 3). Moving only the green bar to 200 keeps red 1 and
    // blue 3, so the result is RGB(1, 200, 3), and adding it fills the first entry of the caller's
    // own array.
    scripted.Click(d, 723);
    scripted.Track(d, 702, 200);
    scripted.Click(d, 712);
    scripted.Click(d, IDOK);
  });
  EXPECT_TRUE(ChooseColor(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(1, 200, 3));
  EXPECT_EQ(custom[0], RGB(1, 200, 3));
}

}  // namespace
