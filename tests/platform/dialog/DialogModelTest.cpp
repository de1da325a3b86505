/*
 * Exercises the dialog model without a screen: windows are created from registered templates,
 * driven by Win32-style calls or by simulated user actions, and judged by the messages that reach
 * a recording procedure. Changes made by code act at once and mostly notify nothing, while user
 * actions are queued and reach the procedure only when the message loop delivers them. Most cases
 * share a fixture that keeps one modeless dialog open and starts with an empty record. The later
 * cases cover modal runs, their nesting and the ways they end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/dialog/ScriptedDialogs.h"
#include "tests/platform/dialog/DialogTestCommon.h"

using namespace platform::dialog;
using test::RecordingProc;
using test::sRecorder;

namespace {

// Only the addresses matter: two distinct objects give two distinct module handles, and their
// contents are not read.
char ModuleA, ModuleB;
HINSTANCE A() { return &ModuleA; }
HINSTANCE B() { return &ModuleB; }

// RecordingProc ends a dialog on command ids 100 to 199. Ok lies in that range and the other ids
// lie below it, so only Ok closes the dialog.
constexpr int Combo = 10, List = 11, Bar = 12, Box = 13, Edit = 14, Push = 15, Owner = 17, Label = 18, Ok = 150;

// Positions and sizes are dialog units, not pixels. With base units of 6 by 13 the origin 10, 20
// becomes 15, 33, and the size 200 by 100 becomes 300 by 163.
sDialogTemplate TestTemplate() {
  sDialogTemplate t;
  t.caption = "Test";
  t.x = 10;
  t.y = 20;
  t.cx = 200;
  t.cy = 100;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  t.menu = {{"Insert", 0, {{"Image", 40019, {}}, {"Layer", 40020, {}}}}};
  t.controls = {
      {Combo, eControlKind::ComboBox, "", {5, 5, 80, 60}, CBS_DROPDOWNLIST},
      {List, eControlKind::ListBox, "", {5, 20, 80, 40}, LBS_SORT | LBS_NOTIFY},
      {Bar, eControlKind::TrackBar, "", {90, 5, 80, 12}},
      {Box, eControlKind::CheckBox, "Check", {90, 20, 60, 10}, BS_AUTOCHECKBOX},
      {Edit, eControlKind::Edit, "", {90, 35, 60, 12}, ES_AUTOHSCROLL},
      {Push, eControlKind::Button, "Push", {90, 50, 40, 14}},
      {Owner, eControlKind::OwnerDraw, "", {140, 50, 20, 14}, BS_OWNERDRAW},
      {Label, eControlKind::Static, "Label", {5, 70, 40, 8}, SS_RIGHT},
      {Ok, eControlKind::Button, "OK", {140, 80, 50, 14}, BS_DEFPUSHBUTTON},
  };
  return t;
}

// Keeps one modeless dialog open for each test. The recorder is reached through a global pointer,
// because a dialog procedure is a plain function and has no other way to find the test's object.
class DialogModel : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Recording = &recorder;
    RegisterDialogTemplate(A(), 103, TestTemplate());
    // The recorder is connected before this call because WM_INITDIALOG arrives while the dialog is
    // being created.
    dialog = CreateDialogParam(A(), MAKEINTRESOURCE(103), nullptr, RecordingProc, 77);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    DeliverMessages();
    // Creation and showing leave messages of their own; dropping them lets tests count from zero.
    recorder.messages.clear();
  }
  void TearDown() override {
    // The procedure is still called while the dialog goes down, so the recorder is disconnected
    // only after the remaining messages are delivered. A test may already have destroyed the
    // dialog; the second call then just returns FALSE.
    DestroyWindow(dialog);
    DeliverMessages();
    test::Recording = nullptr;
    ClearDialogTemplates();
  }
  LRESULT Send(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendDlgItemMessage(dialog, id, message, wParam, lParam);
  }
  // Ids other than List are treated as a combo box, so this is only for those two controls. The
  // result is the index at which the item landed, which in the sorted list need not be the end.
  LRESULT Add(int id, const char* text) { return Send(id, id == List ? LB_ADDSTRING : CB_ADDSTRING, 0, LPARAM(text)); }
  std::string ItemText(int id, int index) {
    // The question mark tells a read that wrote nothing from an item whose text is empty.
    char buffer[1024] = "?";
    Send(id, id == List ? LB_GETTEXT : CB_GETLBTEXT, WPARAM(index), LPARAM(buffer));
    return buffer;
  }
  std::vector<std::pair<int, int>> Commands() {  // (id, notification)
    std::vector<std::pair<int, int>> out;
    for (const auto& m : recorder.Of(WM_COMMAND)) out.emplace_back(LOWORD(m.wParam), HIWORD(m.wParam));
    return out;
  }

  cScriptedDialogs scripted;
  sRecorder recorder;
  HWND dialog = nullptr;
};

TEST(DialogUnits, BecomePixelsThroughTheFontBaseUnits) {
  struct sCase {
    int pointSize;
    RECT units, pixels;
  } cases[] = {
      {8, {0, 0, 4, 8}, {0, 0, 6, 13}},
      {8, {472, 119, 472, 119}, {708, 193, 1416, 386}},  // the editor's size, also as a position
      {8, {302, 159, 302, 159}, {453, 258, 906, 516}},
      {8, {7, 7, 336, 187}, {11, 11, 515, 315}},  // MulDiv rounds: 7 * 6 / 4 = 10.5 -> 11
      {16, {4, 8, 4, 8}, {12, 26, 24, 52}},
  };
  for (const sCase& c : cases) {
    const RECT r = DialogUnitsToPixels(c.units, BaseUnitsOf("MS Sans Serif", c.pointSize));
    EXPECT_EQ(r.left, c.pixels.left);
    EXPECT_EQ(r.top, c.pixels.top);
    EXPECT_EQ(r.right, c.pixels.right);
    EXPECT_EQ(r.bottom, c.pixels.bottom);
  }
}

TEST_F(DialogModel, InitDialogComesFirstWithTheParamAndTheTemplateIsInPixels) {
  sRecorder fresh;
  // A separate recorder keeps the second dialog's messages apart from the fixture's, so index 0
  // really is its first message.
  test::Recording = &fresh;
  HWND second = CreateDialogParam(A(), MAKEINTRESOURCE(103), nullptr, RecordingProc, 1234);
  ASSERT_FALSE(fresh.messages.empty());
  EXPECT_EQ(fresh.messages[0].message, WM_INITDIALOG);
  EXPECT_EQ(fresh.messages[0].lParam, 1234);
  RECT r;
  ASSERT_TRUE(GetWindowRect(second, &r));
  EXPECT_EQ(r.left, 15);
  EXPECT_EQ(r.top, 33);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(r.bottom - r.top, 163);
  ASSERT_TRUE(GetWindowRect(GetDlgItem(second, Push), &r));  // controls: the dialog's origin plus their place
  // The button's place 90, 50 in units gives 90 * 6 / 4 = 135 and 50 * 13 / 8 = 81.25 -> 81.
  EXPECT_EQ(r.left, 15 + 135);
  EXPECT_EQ(r.top, 33 + 81);
  char caption[16];
  EXPECT_EQ(GetWindowText(second, caption, sizeof caption), 4);
  EXPECT_STREQ(caption, "Test");
  DestroyWindow(second);
  // The local recorder dies at the end of this test, while TearDown still sends messages through
  // the pointer; it has to point at the fixture's recorder again by then.
  test::Recording = &recorder;
}

TEST_F(DialogModel, ResourceNumbersArePerModule) {
  // Number 103 is registered for A only, so the same number under B finds nothing until B
  // registers its own template.
  EXPECT_EQ(CreateDialogParam(B(), MAKEINTRESOURCE(103), nullptr, RecordingProc, 0), nullptr);
  sDialogTemplate other;
  other.caption = "Other";
  RegisterDialogTemplate(B(), 103, other);
  HWND b = CreateDialogParam(B(), MAKEINTRESOURCE(103), nullptr, RecordingProc, 0);
  char caption[16];
  GetWindowText(b, caption, sizeof caption);
  EXPECT_STREQ(caption, "Other");
  EXPECT_EQ(GetDlgItem(b, Combo), nullptr);
  DestroyWindow(b);
}

// The combo box has no sort style, so items stay where they were put. The insertions build the
// six-item list that the search table below depends on.
TEST_F(DialogModel, ComboItemsSearchAndSelection) {
  EXPECT_EQ(Add(Combo, "Image0"), 0);
  EXPECT_EQ(Add(Combo, "image1"), 1);
  EXPECT_EQ(Add(Combo, "Layer"), 2);
  EXPECT_EQ(Send(Combo, CB_INSERTSTRING, 0, LPARAM("")), 0);        // at the front
  EXPECT_EQ(Send(Combo, CB_INSERTSTRING, 2, LPARAM("Hello")), 2);   // in the middle
  EXPECT_EQ(Send(Combo, CB_INSERTSTRING, WPARAM(-1), LPARAM("End")), 5);  // -1 appends
  EXPECT_EQ(Send(Combo, CB_INSERTSTRING, 9, LPARAM("x")), CB_ERR);  // past the end
  EXPECT_EQ(Send(Combo, CB_GETCOUNT), 6);
  const char* order[] = {"", "Image0", "Hello", "image1", "Layer", "End"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ItemText(Combo, i), order[i]) << i;
  // The index is rejected before the buffer is used, so a null pointer does no harm here.
  EXPECT_EQ(Send(Combo, CB_GETLBTEXT, 6, LPARAM(nullptr)), CB_ERR);

  // A search begins at the item after the start index and wraps, testing the start item last. With
  // Image0 at 1 and image1 at 3, starting at 1 finds 3, and starting at 3 passes the end and finds
  // 1.
  struct sSearch {
    int start;
    const char* prefix;
    LRESULT found;
  } searches[] = {
      {0, "image", 1},   // starts after the given index, any case
      {1, "IMAGE", 3},   // the next one
      {3, "image", 1},   // wraps round
      {-1, "", 0},       // from the top, the empty prefix matches the first item
      {0, "", 1},        // ... and after index 0 the second
      {5, "End", 5},     // wraps back to the start index itself
      {0, "Imagex", CB_ERR},
  };
  Send(Combo, CB_ADDSTRING, 0, LPARAM("\xC9t\xE9"));  // Latin-1 capitals fold too
  EXPECT_EQ(Send(Combo, CB_FINDSTRING, WPARAM(-1), LPARAM("\xE9T")), 6);
  // The accented item was appended at index 6; removing it restores the six items the table was
  // written for.
  Send(Combo, CB_DELETESTRING, 6);
  for (const sSearch& s : searches) {
    // No row expects index 4, so a selection still at 4 afterwards can only mean that the search
    // left it alone.
    Send(Combo, CB_SETCURSEL, 4);
    EXPECT_EQ(Send(Combo, CB_SELECTSTRING, WPARAM(s.start), LPARAM(s.prefix)), s.found) << s.start << s.prefix;
    EXPECT_EQ(Send(Combo, CB_GETCURSEL), s.found == CB_ERR ? 4 : s.found);  // no match leaves the selection
  }
  Send(Combo, CB_SETCURSEL, 2);
  char text[32];
  GetWindowText(GetDlgItem(dialog, Combo), text, sizeof text);  // the window text is the selected item
  EXPECT_STREQ(text, "Hello");
  // Both this call and the one with -1 return CB_ERR, but with different effects: an index past
  // the end keeps the old selection, whereas -1 clears it.
  EXPECT_EQ(Send(Combo, CB_SETCURSEL, 6), CB_ERR);
  EXPECT_EQ(Send(Combo, CB_GETCURSEL), 2);
  EXPECT_EQ(Send(Combo, CB_SETCURSEL, WPARAM(-1)), CB_ERR);
  EXPECT_EQ(Send(Combo, CB_GETCURSEL), CB_ERR);
  Send(Combo, CB_RESETCONTENT);
  EXPECT_EQ(Send(Combo, CB_GETCOUNT), 0);
  // In an empty list even the empty prefix, which matches any item, has nothing to match.
  EXPECT_EQ(Send(Combo, CB_SELECTSTRING, 0, LPARAM("")), CB_ERR);
  EXPECT_TRUE(Commands().empty());  // messages from code notify nothing
}

TEST_F(DialogModel, SortedListBoxKeepsItemDataWithItsItem) {
  const char* added[] = {"800 x 600", "1024 x 768", "640 x 480", "Banana", "apple"};
  for (int i = 0; i < 5; ++i) {
    // The value is attached at the index just returned. Later insertions shift the items, so the
    // data has to travel with its item: "800 x 600" gets 100 at index 0 and ends at index 2.
    const LRESULT at = Add(List, added[i]);
    ASSERT_GE(at, 0);
    EXPECT_EQ(Send(List, LB_SETITEMDATA, WPARAM(at), 100 + i), LB_OKAY);
  }
  // The order is by text, not by number, so "1024" comes before "640" because '1' is less than
  // '6'. Case is ignored, or "Banana" would precede "apple".
  const char* sorted[] = {"1024 x 768", "640 x 480", "800 x 600", "apple", "Banana"};
  const LPARAM data[] = {101, 102, 100, 104, 103};
  ASSERT_EQ(Send(List, LB_GETCOUNT), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(ItemText(List, i), sorted[i]);
    EXPECT_EQ(Send(List, LB_GETITEMDATA, WPARAM(i)), data[i]);
  }
  EXPECT_EQ(Send(List, LB_GETITEMDATA, 5), LB_ERR);
  EXPECT_EQ(Send(List, LB_SETITEMDATA, 5, 1), LB_ERR);
  EXPECT_EQ(Send(List, LB_SETCURSEL, 3), 3);
  EXPECT_EQ(Send(List, LB_GETCURSEL), 3);
  Add(List, "0");  // an insertion before the selection moves it with its item
  EXPECT_EQ(Send(List, LB_GETCURSEL), 4);
  // A text longer than the callers' 1024-byte buffers is copied cut at 1023 bytes.
  const std::string longText(5000, 'z');
  const LRESULT at = Add(List, longText.c_str());
  // The length query reports the whole text, although the read that follows delivers only part of
  // it. A caller sizing its buffer by this value still gets no more than 1023 characters.
  EXPECT_EQ(Send(List, LB_GETTEXTLEN, WPARAM(at)), 5000);
  std::vector<char> buffer(2048, 'x');
  EXPECT_EQ(Send(List, LB_GETTEXT, WPARAM(at), LPARAM(buffer.data())), 1023);
  EXPECT_EQ(buffer[1023], 0);
  // The filler byte just past the terminator is intact, which shows that the copy wrote exactly
  // 1024 bytes.
  EXPECT_EQ(buffer[1024], 'x');
}

// Each step starts from the state the previous one left, so the rows cannot be reordered. In the
// last row the new minimum 21 exceeds the maximum 20; the pair is put in order as 20..21, and the
// position 20 still fits.
TEST_F(DialogModel, TrackBarRangeAndPositionAreClamped) {
  struct sCase {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    int pos, min, max;
  } steps[] = {
      {TBM_SETRANGE, FALSE, MAKELPARAM(0, 50), 0, 0, 50},
      {TBM_SETPOS, TRUE, 30, 30, 0, 50},
      {TBM_SETPOS, TRUE, 80, 50, 0, 50},
      {TBM_SETPOS, TRUE, -5, 0, 0, 50},
      {TBM_SETPOS, TRUE, 40, 40, 0, 50},
      {TBM_SETRANGE, FALSE, MAKELPARAM(-10, 20), 20, -10, 20},  // 16-bit signed limits; the position follows
      {TBM_SETRANGE, FALSE, MAKELPARAM(20, 5), 20, 5, 20},      // swapped limits are put in order
      {TBM_SETRANGEMIN, TRUE, 21, 20, 20, 21},
  };
  for (const sCase& s : steps) {
    Send(Bar, s.message, s.wParam, s.lParam);
    EXPECT_EQ(Send(Bar, TBM_GETPOS), s.pos);
    EXPECT_EQ(Send(Bar, TBM_GETRANGEMIN), s.min);
    EXPECT_EQ(Send(Bar, TBM_GETRANGEMAX), s.max);
  }
  Send(Bar, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
  // The position 500 is cut to 100 before the message is built, so the procedure reads the same
  // value that TBM_GETPOS returns.
  EXPECT_TRUE(scripted.Track(dialog, Bar, 500));  // a user's move is clamped too, and the bar's handle comes along
  EXPECT_EQ(Send(Bar, TBM_GETPOS), 100);
  const auto scrolls = recorder.Of(WM_HSCROLL);
  ASSERT_EQ(scrolls.size(), 1u);
  EXPECT_EQ(LOWORD(scrolls[0].wParam), TB_THUMBTRACK);
  EXPECT_EQ(HIWORD(scrolls[0].wParam), 100);
  EXPECT_EQ(scrolls[0].lParam, LPARAM(GetDlgItem(dialog, Bar)));
}

TEST_F(DialogModel, CheckStates) {
  EXPECT_EQ(IsDlgButtonChecked(dialog, Box), BST_UNCHECKED);
  CheckDlgButton(dialog, Box, BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, Box), BST_CHECKED);
  EXPECT_TRUE(Commands().empty());
  EXPECT_TRUE(scripted.Click(dialog, Box));  // an auto check box turns over on a click
  EXPECT_EQ(IsDlgButtonChecked(dialog, Box), BST_UNCHECKED);
  EXPECT_TRUE(scripted.Check(dialog, Box, true));
  EXPECT_TRUE(scripted.Check(dialog, Box, true));  // already so: no click
  EXPECT_EQ(IsDlgButtonChecked(dialog, Box), BST_CHECKED);
  // One click comes from Click and one from the first Check. CheckDlgButton changes the state
  // without a notification, and the second Check finds the box already set.
  EXPECT_EQ(Commands(), (std::vector<std::pair<int, int>>{{Box, BN_CLICKED}, {Box, BN_CLICKED}}));
  // An unknown id reads as 0, the same value as BST_UNCHECKED, so a caller cannot tell a missing
  // box from an unchecked one.
  EXPECT_EQ(IsDlgButtonChecked(dialog, 999), 0u);
}

TEST_F(DialogModel, TextSetByCodeSendsOneChangeAtOnce) {
  SetDlgItemText(dialog, Edit, "400");
  // Sent, not posted: the procedure has it before SetDlgItemText returns.
  EXPECT_EQ(Commands(), (std::vector<std::pair<int, int>>{{Edit, EN_CHANGE}}));
  // The notification carries the control's handle in lParam; the id and the code share wParam.
  EXPECT_EQ(recorder.Of(WM_COMMAND)[0].lParam, LPARAM(GetDlgItem(dialog, Edit)));
  char text[8];
  EXPECT_EQ(GetDlgItemText(dialog, Edit, text, sizeof text), 3u);
  EXPECT_STREQ(text, "400");
  recorder.messages.clear();
  SetWindowText(GetDlgItem(dialog, Label), "Static");  // other controls notify nothing
  EXPECT_TRUE(Commands().empty());
  // Texts of any length are kept whole; a read stops at the buffer.
  const std::string big(30000, 'a');
  SetDlgItemText(dialog, Edit, big.c_str());
  EXPECT_EQ(GetWindowTextLength(GetDlgItem(dialog, Edit)), 30000);
  std::vector<char> buffer(20480);
  // One byte of the 20480 goes to the terminator, leaving 20479 characters.
  EXPECT_EQ(GetDlgItemText(dialog, Edit, buffer.data(), 20480), 20479u);
}

TEST_F(DialogModel, UserActionsGiveTheirNotificationsThroughTheLoop) {
  // The choices below need items to choose from. Adding them by message notifies nothing.
  Add(Combo, "a");
  Add(Combo, "b");
  Add(List, "x");
  // The order matters at the end: Ok has an id that makes RecordingProc end the dialog, so "enter"
  // comes last. "escape" can stand earlier because IDCANCEL is below 100 and RecordingProc ignores
  // it. A menu command has 0 as its notification code.
  struct sAction {
    const char* name;
    std::function<bool()> act;
    std::vector<std::pair<int, int>> commands;
  } actions[] = {
      {"push", [&] { return platform::dialog::Click(dialog, Push); }, {{Push, BN_CLICKED}}},
      {"combo", [&] { return ChooseItem(dialog, Combo, 1); }, {{Combo, CBN_SELCHANGE}, {Combo, CBN_SELENDOK}}},
      {"list", [&] { return ChooseItem(dialog, List, 0); }, {{List, LBN_SELCHANGE}}},
      {"type", [&] { return TypeText(dialog, Edit, "abc"); }, {{Edit, EN_CHANGE}}},
      {"menu", [&] { return MenuCommand(dialog, 40020); }, {{40020, 0}}},
      {"escape", [&] { return PressEscape(dialog); }, {{IDCANCEL, BN_CLICKED}}},
      {"owner", [&] { return platform::dialog::Click(dialog, Owner); }, {{Owner, BN_CLICKED}}},
      {"enter", [&] { return PressEnter(dialog); }, {{Ok, BN_CLICKED}}},
  };
  for (const sAction& a : actions) {
    recorder.messages.clear();
    EXPECT_TRUE(a.act()) << a.name;
    // The action has only queued its notification. Code that calls it may therefore go on using
    // the dialog until it runs the message loop.
    EXPECT_TRUE(Commands().empty()) << a.name << ": delivered only by the message loop";
    DeliverMessages();
    EXPECT_EQ(Commands(), a.commands) << a.name;
  }
  EXPECT_EQ(Send(Combo, CB_GETCURSEL), 1);
  char text[8];
  GetDlgItemText(dialog, Edit, text, sizeof text);
  EXPECT_STREQ(text, "abc");
  EXPECT_FALSE(IsWindowVisible(dialog));  // the OK button ended the modeless dialog: hidden, not destroyed
  // The dialog is shown again so that the refusals below come from the state of each control and
  // not from a hidden parent.
  ShowWindow(dialog, SW_SHOW);
  // A disabled or hidden control, an unknown id or the wrong kind takes no action.
  EnableWindow(GetDlgItem(dialog, Push), FALSE);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, Push)));
  ShowWindow(GetDlgItem(dialog, Combo), SW_HIDE);
  recorder.messages.clear();
  EXPECT_FALSE(scripted.Click(dialog, Push));
  EXPECT_FALSE(scripted.Choose(dialog, Combo, 0));
  // The list holds a single item, so index 5 is out of range and the choice is refused without
  // changing the selection.
  EXPECT_FALSE(scripted.Choose(dialog, List, 5));
  EXPECT_FALSE(scripted.Click(dialog, 999));
  EXPECT_FALSE(scripted.Type(dialog, Push, "x"));
  EXPECT_TRUE(Commands().empty());
}

TEST_F(DialogModel, OwnerDrawnButtonIsFilledOnPaint) {
  // A local struct with a static member gives a plain function pointer while keeping the procedure
  // next to its test.
  struct sFill {
    static INT_PTR Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
      // Messages other than the draw request go on to the usual procedure, which still has to
      // answer WM_INITDIALOG.
      if (message != WM_DRAWITEM) return RecordingProc(window, message, wParam, lParam);
      const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      FillRect(dis->hDC, &dis->rcItem, HBRUSH(GetStockObject(WHITE_BRUSH)));
      return TRUE;
    }
  };
  HWND painted = CreateDialogParam(A(), MAKEINTRESOURCE(103), nullptr, sFill::Proc, 0);
  EXPECT_FALSE(ControlOf(painted, Owner)->filled);  // nothing is drawn inside the creating call
  ShowWindow(painted, SW_SHOW);
  // Painting takes both steps, showing the dialog and running the loop; the draw request reaches
  // the procedure during delivery.
  DeliverMessages();
  EXPECT_TRUE(ControlOf(painted, Owner)->filled);
  EXPECT_EQ(ControlOf(painted, Owner)->fill, RGB(255, 255, 255));
  DestroyWindow(painted);
}

TEST_F(DialogModel, WindowOperationsOnDialogsAndChildControls) {
  // With SWP_NOSIZE the two zero sizes are ignored; without it the dialog would shrink to nothing.
  SetWindowPos(dialog, nullptr, 0, 700, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  RECT r;
  GetWindowRect(dialog, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 700);
  EXPECT_EQ(r.right, 300);  // the size is kept
  MoveWindow(dialog, 5, 6, 400, 200, TRUE);
  GetClientRect(dialog, &r);
  EXPECT_EQ(r.right, 400);
  EXPECT_EQ(r.bottom, 200);
  // Exactly one WM_SIZE shows that the earlier move with SWP_NOSIZE sent none. The new client size
  // is packed into lParam, width in the low word.
  ASSERT_EQ(recorder.Of(WM_SIZE).size(), 1u);
  EXPECT_EQ(recorder.Of(WM_SIZE)[0].lParam, MAKELPARAM(400, 200));

  int field = 0;
  // For a child window the menu argument is its control id, which is why GetDlgItem finds it under
  // 2000.
  HWND edit = CreateWindowEx(WS_EX_STATICEDGE, "EDIT", "1.5", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 100, 22, 80, 20,
                             dialog, reinterpret_cast<HMENU>(2000), A(), nullptr);
  ASSERT_NE(edit, nullptr);
  SetWindowLongPtr(edit, GWLP_USERDATA, LONG_PTR(&field));
  SendMessage(edit, WM_SETFONT, WPARAM(GetStockObject(ANSI_VAR_FONT)), TRUE);
  EXPECT_EQ(GetDlgItem(dialog, 2000), edit);
  EXPECT_EQ(GetDlgCtrlID(edit), 2000);
  EXPECT_EQ(GetParent(edit), dialog);
  EXPECT_EQ(GetWindowLongPtr(edit, GWLP_USERDATA), LONG_PTR(&field));
  EXPECT_EQ(SendMessage(edit, WM_GETFONT, 0, 0), LRESULT(GetStockObject(ANSI_VAR_FONT)));
  EXPECT_TRUE(IsWindowVisible(edit));
  MoveWindow(edit, 100, 0, 80, 20, TRUE);
  GetWindowRect(edit, &r);
  // A child's position is relative to its parent, while GetWindowRect answers in screen
  // coordinates: 5 + 100 = 105 and 6 + 0 = 6.
  EXPECT_EQ(r.left, 105);
  EXPECT_EQ(r.top, 6);
  EXPECT_EQ(CreateWindowEx(0, "NOSUCHCLASS", "", WS_CHILD, 0, 0, 1, 1, dialog, nullptr, A(), nullptr), nullptr);
  EXPECT_TRUE(DestroyWindow(edit));
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_EQ(GetDlgItem(dialog, 2000), nullptr);

  SetWindowText(dialog, "Image0 Properties");
  char caption[32];
  GetWindowText(dialog, caption, sizeof caption);
  EXPECT_STREQ(caption, "Image0 Properties");
  // The size passed to WM_GETTEXT includes the terminator, so 7 leaves room for the six characters
  // of "Image0".
  EXPECT_EQ(SendMessage(dialog, WM_GETTEXT, 7, LPARAM(caption)), 6);
  EXPECT_STREQ(caption, "Image0");
  HICON icon = LoadIcon(A(), MAKEINTRESOURCE(103));
  // WM_SETICON returns the icon it replaces, which is 0 the first time.
  EXPECT_EQ(SendMessage(dialog, WM_SETICON, ICON_BIG, LPARAM(icon)), 0);
  EXPECT_EQ(DialogOf(dialog)->bigIcon, icon);
  EXPECT_EQ(platform::ResourceModuleOf(icon), A());
  EXPECT_NE(LoadIcon(B(), MAKEINTRESOURCE(103)), icon);
  HFONT font = CreateFont(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  SendMessage(dialog, WM_SETFONT, WPARAM(font), TRUE);
  EXPECT_EQ(font->height, 14);
  EXPECT_EQ(font->face, "Arial");
  EXPECT_TRUE(DeleteObject(font));
  // Stock objects are shared by everyone who asks for them, so deleting one is refused, unlike the
  // font created above.
  EXPECT_FALSE(DeleteObject(GetStockObject(ANSI_VAR_FONT)));
}

TEST_F(DialogModel, VerticalScrollBarIsClampedAndScrollingNotifies) {
  // The largest position is max - page + 1 = 300 - 30 + 1 = 271, where the last page ends exactly
  // at the maximum. The requested 500 is cut to that.
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 300, 30, 500, 0};
  EXPECT_EQ(SetScrollInfo(dialog, SB_VERT, &info, TRUE), 271);  // max - page + 1
  EXPECT_FALSE(scripted.Scroll(dialog, SB_LINEDOWN));           // not shown yet
  ShowScrollBar(dialog, SB_VERT, TRUE);
  struct sCase {
    WORD code;
    int track;
    int shown;
  } cases[] = {{SB_LINEDOWN, 0, 0}, {SB_PAGEUP, 0, 0}, {SB_THUMBTRACK, 120, 120}, {SB_THUMBPOSITION, 999, 271}};
  // Only the two thumb codes carry a position in the high word; line and page codes carry 0 there,
  // so the procedure has to work out those steps itself. The thumb value 999 is cut to 271 before
  // it is sent.
  for (const sCase& c : cases) {
    recorder.messages.clear();
    EXPECT_TRUE(scripted.Scroll(dialog, c.code, c.track));
    const auto v = recorder.Of(WM_VSCROLL);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(LOWORD(v[0].wParam), c.code);
    EXPECT_EQ(HIWORD(v[0].wParam), c.shown);
    EXPECT_EQ(v[0].lParam, 0);
  }
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(dialog, SB_VERT, &info));
  EXPECT_EQ(info.nTrackPos, 271);
  // The return value is the position before the call, still 271; the new one, -4, is cut to the
  // minimum 0.
  EXPECT_EQ(SetScrollPos(dialog, SB_VERT, -4, TRUE), 271);
  EXPECT_EQ(GetScrollPos(dialog, SB_VERT), 0);
}

TEST_F(DialogModel, ModelessDialogDestroyedTwice) {
  HWND combo = GetDlgItem(dialog, Combo);
  EXPECT_TRUE(DestroyWindow(dialog));
  // A handle that is already dead makes the call return FALSE and sends no second WM_DESTROY, so
  // cleanup code may destroy a dialog twice.
  EXPECT_FALSE(DestroyWindow(dialog));
  EXPECT_EQ(recorder.Of(WM_DESTROY).size(), 1u);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_FALSE(IsWindow(combo));  // the children went with it
  EXPECT_EQ(DialogOf(dialog), nullptr);
  EXPECT_FALSE(scripted.Click(dialog, Push));
  // Sending to a control of a destroyed dialog yields 0 and not CB_ERR, because no control is
  // there to answer.
  EXPECT_EQ(SendDlgItemMessage(dialog, Combo, CB_GETCOUNT, 0, 0), 0);
}

TEST_F(DialogModel, DestroyFromInsideTheProcedureIsSafe) {
  struct sSelfDestroy {
    static INT_PTR Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
      // The procedure goes on after its own window is gone. Push is below 100, so RecordingProc
      // does not call EndDialog on the dead handle.
      if (message == WM_COMMAND && LOWORD(wParam) == Push) DestroyWindow(window);
      return RecordingProc(window, message, wParam, lParam);
    }
  };
  HWND other = CreateDialogParam(A(), MAKEINTRESOURCE(103), nullptr, sSelfDestroy::Proc, 0);
  ShowWindow(other, SW_SHOW);
  // Unlike the free function Click, this one also runs the message loop, so the dialog is already
  // gone when it returns.
  EXPECT_TRUE(scripted.Click(other, Push));
  EXPECT_FALSE(IsWindow(other));
}

TEST_F(DialogModel, ModalRunReturnsTheEndDialogValue) {
  struct sCase {
    const char* name;
    std::function<void(HWND)> script;
    INT_PTR result;
  } cases[] = {
      {"button", [&](HWND d) { scripted.Click(d, Ok); }, Ok},
      {"enter presses the default", [&](HWND d) { scripted.Enter(d); }, Ok},
      {"end from code", [&](HWND d) { EndDialog(d, 42); }, 42},
      {"close ignored by the procedure", [&](HWND d) { scripted.Close(d); }, IDCANCEL},
      {"no script", nullptr, IDCANCEL},
  };
  for (const sCase& c : cases) {
    // A run without a script gets no user action at all and has to end by itself with IDCANCEL;
    // otherwise the call would not return.
    if (c.script) scripted.OnModal(c.script);
    EXPECT_EQ(DialogBoxParam(A(), MAKEINTRESOURCE(103), dialog, RecordingProc, 0), c.result) << c.name;
    EXPECT_TRUE(IsWindowEnabled(dialog)) << c.name << ": the owner is enabled again";
  }
  // A template that cannot be found gives -1, which no dialog result here uses. The unknown number
  // and the wrong module are treated alike.
  EXPECT_EQ(DialogBoxParam(A(), MAKEINTRESOURCE(999), nullptr, RecordingProc, 0), -1);
  EXPECT_EQ(DialogBoxParam(B(), MAKEINTRESOURCE(103), nullptr, RecordingProc, 0), -1);
  EXPECT_EQ(Dialogs().size(), 1u);  // every modal dialog is gone
}

TEST_F(DialogModel, NestedModalReturnsToItsOwnerWhichGoesOn) {
  INT_PTR inner = 0;
  bool ownerDisabled = false;
  scripted.OnModal([&](HWND outer) {
    // The inner script is queued while the outer one runs, so it is taken by the DialogBoxParam
    // call below and not by the outer dialog.
    scripted.OnModal([&](HWND) {
      ownerDisabled = !IsWindowEnabled(outer);
      // If this click got through, RecordingProc would end the outer dialog while the inner one is
      // still open.
      EXPECT_FALSE(scripted.Click(outer, Ok));  // the disabled owner takes no clicks
    });
    inner = DialogBoxParam(A(), MAKEINTRESOURCE(103), outer, RecordingProc, 0);
    EXPECT_TRUE(IsWindowEnabled(outer));
    scripted.Click(outer, Ok);
  });
  EXPECT_EQ(DialogBoxParam(A(), MAKEINTRESOURCE(103), nullptr, RecordingProc, 0), Ok);
  EXPECT_TRUE(ownerDisabled);
  // The inner script presses nothing, so its run ends with IDCANCEL. The outer one ends with Ok
  // only because its script went on afterwards.
  EXPECT_EQ(inner, IDCANCEL);
  EXPECT_EQ(scripted.modalRuns, 2);
}

TEST_F(DialogModel, QuitDuringAModalRunEndsItAndStaysQueued) {
  scripted.OnModal([](HWND) { PostQuitMessage(3); });
  EXPECT_EQ(DialogBoxParam(A(), MAKEINTRESOURCE(103), nullptr, RecordingProc, 0), IDCANCEL);
  MSG msg;
  // The modal loop must not swallow the quit message, or the program's main loop would never learn
  // of it. The exit code 3 survives in wParam, and PM_REMOVE takes the message off the queue.
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
}

}  // namespace
