/*
 * Runs modal dialogs through the standalone backend and checks their window size, drawn pixels,
 * nesting and close handling. The fixture registers one template and one bitmap under the address
 * of Module and points the recording dialog procedure at its own recorder. A modal call returns
 * only when its dialog has ended, so each test sets up its backend first and does its clicking,
 * key presses and picture taking inside the onFrame callback, which runs during that call. What
 * the callback finds travels out through captured locals and is checked after the call returns.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>

#include "platform/d3d8/BmpWriter.h"
#include "platform/dialog/StandaloneDialogs.h"
#include "tests/platform/dialog/DialogTestCommon.h"

using namespace platform::dialog;

namespace {

// Only the address of this byte is used: it is the module handle that ties the registered
// resources to the DialogBoxParam call.
char Module;
// None of these equals IDOK (1) or IDCANCEL (2), so a run that returns 150 was ended by the OK
// button and not by a cancel.
constexpr int Push = 15, Ok = 150, Edit = 14, Box = 13, Combo = 10;

class StandaloneDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    sDialogTemplate t;
    t.caption = "Options";
    t.cx = 162;
    t.cy = 120;
    t.style = WS_POPUP | WS_CAPTION;
    t.controls = {
        {IDC_STATIC, eControlKind::Static, "Adapter:", {5, 10, 60, 8}},
        {Combo, eControlKind::ComboBox, "", {5, 20, 148, 39}, CBS_DROPDOWNLIST},
        {IDC_STATIC, eControlKind::GroupBox, "Flags", {5, 40, 148, 40}},
        {Box, eControlKind::CheckBox, "Vertical sync", {10, 52, 100, 10}, BS_AUTOCHECKBOX},
        {Edit, eControlKind::Edit, "Text", {10, 64, 100, 12}, ES_AUTOHSCROLL},
        {Push, eControlKind::Button, "Settings", {5, 95, 60, 14}},
        {Ok, eControlKind::Button, "OK", {95, 95, 60, 14}, BS_DEFPUSHBUTTON},
        {IDC_STATIC, eControlKind::Picture, "", {120, 5, 30, 12}, SS_BITMAP, 0, 102},
    };
    // Sixteen opaque red pixels for a 4 by 4 image, a colour the picture test can recognise at the
    // centre of the control.
    const std::vector<uint32_t> red(16, 0xFFFF0000);
    const std::vector<uint8_t> bmp = platform::d3d8::EncodeBmp(red.data(), 4, 4);
    // A file per test: CTest runs the cases side by side in the same working folder.
    const std::string file = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".bmp";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a dialog needs it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
    // 102 must match the number in the Picture control above, and 104 the one that Run asks for.
    RegisterResourceImage(&Module, 102, file);
    RegisterDialogTemplate(&Module, 104, t);
    test::Recording = &recorder;
  }
  void TearDown() override {
    // The global pointer is cleared before the fixture, and the recorder inside it, is destroyed.
    test::Recording = nullptr;
    ClearDialogTemplates();
  }
  INT_PTR Run(HWND owner = nullptr) {
    return DialogBoxParam(&Module, MAKEINTRESOURCE(104), owner, test::RecordingProc, 0);
  }
  test::sRecorder recorder;
};

// The first frame fills the controls; the third measures the window, copies the picture out and
// clicks OK, which ends the blocking Run below.
TEST_F(StandaloneDialogs, ModalRunDrawsItsWindowAndEndsOnAClick) {
  cStandaloneDialogs backend;
  backend.keepPictures = true;
  int frames = 0;
  std::vector<uint32_t> picture;
  int w = 0, h = 0;
  backend.onFrame = [&](sDialog& d) {
    if (++frames == 1) {
      SendDlgItemMessage(d.window, Combo, CB_ADDSTRING, 0, LPARAM("Mesa llvmpipe"));
      SendDlgItemMessage(d.window, Combo, CB_SETCURSEL, 0, 0);
      CheckDlgButton(d.window, Box, BST_CHECKED);
    }
    if (frames < 3) return;
    // Inside the lambda a failed ASSERT returns from the callback alone, not from the test.
    ASSERT_NE(backend.WindowOf(d.window), nullptr);
    int sw = 0, sh = 0;
    SDL_GetWindowSize(backend.WindowOf(d.window), &sw, &sh);
    EXPECT_EQ(sw, 243);  // 162 x 6 / 4
    EXPECT_EQ(sh, 195);  // 120 x 13 / 8
    ASSERT_TRUE(backend.LastPicture(d.window, &picture, &w, &h));
    Click(d.window, Ok);
  };
  EXPECT_EQ(Run(), Ok);
  // The loops below index the picture by row and width, so its size has to agree with w and h
  // first.
  ASSERT_EQ(size_t(w) * size_t(h), picture.size());
  // Something is drawn where the controls are: the OK button's face differs from the dialog's background.
  const RECT ok = DialogUnitsToPixels({95, 95, 60, 14}, {6, 13});
  // Pixel (2, 2) lies in the empty margin: the nearest controls start 5 units in, about 7 pixels
  // across and 8 down.
  const uint32_t background = picture[size_t(2) * size_t(w) + 2];
  int differing = 0;
  for (int y = ok.top; y < ok.bottom; ++y)
    for (int x = ok.left; x < ok.right; ++x) differing += (picture[size_t(y) * size_t(w) + size_t(x)] != background);
  // More than half of the button's area must differ, so a thin outline alone would not pass.
  EXPECT_GT(differing, (ok.right - ok.left) * (ok.bottom - ok.top) / 2);
  // The picture control shows its bitmap resource, read from the image file.
  const RECT pic = DialogUnitsToPixels({120, 5, 30, 12}, {6, 13});
  EXPECT_EQ(picture[size_t((pic.top + pic.bottom) / 2) * size_t(w) + size_t((pic.left + pic.right) / 2)] & 0xFFFFFF,
            0xFF0000u);
  const std::vector<uint8_t> bmp = platform::d3d8::EncodeBmp(picture.data(), unsigned(w), unsigned(h));
  std::ofstream("standalone-dialog.bmp", std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()),
                                                                 std::streamsize(bmp.size()));
}

// Run is called again from inside the outer dialog's callback, so onFrame is re-entered for the
// inner dialog while the outer call still waits on the stack.
TEST_F(StandaloneDialogs, NestedModalDialogReturnsToItsOwnerWhichGoesOn) {
  cStandaloneDialogs backend;
  HWND outer = nullptr;
  INT_PTR inner = 0;
  bool ownerDisabledAndDrawn = false;
  backend.onFrame = [&](sDialog& d) {
    if (!outer) {
      // This must be set before the nested Run: the inner dialog's frames enter this same callback
      // and are told apart from the owner's by it.
      outer = d.window;
      inner = Run(outer);
      EXPECT_TRUE(IsWindowEnabled(outer));
      Click(outer, Ok);
      return;
    }
    if (d.window == outer) return;
    ownerDisabledAndDrawn = !IsWindowEnabled(outer) && backend.WindowOf(outer) && backend.WindowOf(d.window) &&
                            backend.WindowOf(outer) != backend.WindowOf(d.window);
    Click(d.window, Push);  // the inner dialog goes on after a click that does not end it
    // Both dialogs report to the one recorder; OK waits until a WM_COMMAND has been recorded, so
    // the Push click has been seen first.
    if (recorder.Of(WM_COMMAND).size() >= 1) Click(d.window, Ok);
  };
  EXPECT_EQ(Run(), Ok);
  EXPECT_EQ(inner, Ok);
  EXPECT_TRUE(ownerDisabledAndDrawn);
}

TEST_F(StandaloneDialogs, WindowCloseButtonEndsAModalRunThatIgnoresIt) {
  cStandaloneDialogs backend;
  backend.onFrame = [&](sDialog& d) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    // The event carries the id of the dialog's own SDL window, which is what directs the close to
    // this dialog.
    e.window.windowID = SDL_GetWindowID(backend.WindowOf(d.window));
    SDL_PushEvent(&e);
  };
  EXPECT_EQ(Run(), IDCANCEL);
  // Every frame pushes a close event, so a count of one shows that the first WM_CLOSE ended the
  // run.
  EXPECT_EQ(recorder.Of(WM_CLOSE).size(), 1u);
}

void SaveBmp(const char* name, const std::vector<uint32_t>& picture, int w, int h) {
  const std::vector<uint8_t> bmp = platform::d3d8::EncodeBmp(picture.data(), unsigned(w), unsigned(h));
  std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
}

TEST_F(StandaloneDialogs, TheChoosersAreDrawnInWindowsOfTheirOwn) {
  cStandaloneDialogs backend;
  backend.keepPictures = true;
  struct sSeen {
    int frames = 0, w = 0, h = 0;
    std::vector<uint32_t> picture;
  } seen;
  backend.onFrame = [&](sDialog& d) {
    if (++seen.frames < 3) return;
    backend.LastPicture(d.window, &seen.picture, &seen.w, &seen.h);
    // Starting the count again gives the second chooser its own three frames before its picture is
    // taken.
    seen.frames = 0;
    PressEscape(d.window);
  };
  char file[MAX_PATH] = "";
  OPENFILENAME ofn{};
  // The filter is a list of NUL-ended strings closed by an empty one; the literal's own terminator
  // supplies that last NUL.
  ofn.lpstrFilter = "All\0*.*\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = ".";
  EXPECT_FALSE(GetOpenFileName(&ofn));
  ASSERT_FALSE(seen.picture.empty());
  const uint32_t background = seen.picture[2];
  int drawn = 0;
  for (uint32_t p : seen.picture) drawn += p != background;
  EXPECT_GT(drawn, int(seen.picture.size()) / 4);  // the list, the edit and the buttons
  SaveBmp("file-dialog.bmp", seen.picture, seen.w, seen.h);

  // Emptied so that the next ASSERT proves the colour chooser delivered a picture and not that the
  // file chooser's is still here.
  seen.picture.clear();
  COLORREF custom[16] = {RGB(255, 0, 0), RGB(0, 255, 0)};
  CHOOSECOLOR cc{};
  // COLORREF keeps red in the low byte, so this blue is 0xFF0000 here but 0x0000FF in the picture
  // checked below.
  cc.rgbResult = RGB(0, 0, 255);
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  EXPECT_FALSE(ChooseColor(&cc));
  ASSERT_FALSE(seen.picture.empty());
  // The preview shows the initial colour, filled through WM_DRAWITEM.
  const RECT preview = DialogUnitsToPixels({168, 68, 55, 50}, {6, 13});
  EXPECT_EQ(seen.picture[size_t((preview.top + preview.bottom) / 2) * size_t(seen.w) +
                         size_t((preview.left + preview.right) / 2)] & 0xFFFFFF,
            0x0000FFu);
  SaveBmp("colour-dialog.bmp", seen.picture, seen.w, seen.h);
}

}  // namespace
