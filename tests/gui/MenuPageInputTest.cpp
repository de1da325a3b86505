#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/common/SdlInput.h"
#include "tests/gui/GuiFixture.h"
#include "gui/Cheat.h"
#include "gui/InputBox.h"
#include "gui/Label.h"
#include "gui/MenuFlags.h"
#include "gui/MenuPage.h"
#include "kernel/Input.h"
#include "kernel/TextField.h"

using test::sMade;

namespace {
class MenuPageInputTest : public test::cPageTest {
 protected:
  void SetUp() override {
    cPageTest::SetUp();
    std::memset(cInput::Keys, 0, sizeof cInput::Keys);
    std::memset(cInput::PreKeys, 0, sizeof cInput::PreKeys);
    MenuEditorMode = 0;
    SwallowNextKeyUp = 0;
  }
  void TearDown() override {
    std::memset(cInput::Keys, 0, sizeof cInput::Keys);
    std::memset(cInput::PreKeys, 0, sizeof cInput::PreKeys);
    MenuEditorMode = 0;
    SwallowNextKeyUp = 0;
    cPageTest::TearDown();
  }
  // One read of the keyboard: the previous table becomes the old one.
  void Read(std::initializer_list<int> down) {
    std::memcpy(cInput::PreKeys, cInput::Keys, sizeof cInput::Keys);
    std::memset(cInput::Keys, 0, sizeof cInput::Keys);
    for (int key : down) cInput::Keys[key] = 0x80;
  }
  // A key pressed and held for `ms` milliseconds with a key pass every millisecond; the focus at each move.
  std::vector<int> HoldDown(int key, int ms, std::initializer_list<int> alsoDown = {}) {
    std::vector<int> moves;
    sMenuNode* before = page.focus;
    for (int t = 0; t < ms; ++t) {
      std::vector<int> down(alsoDown);
      down.push_back(key);
      std::memcpy(cInput::PreKeys, cInput::Keys, sizeof cInput::Keys);
      std::memset(cInput::Keys, 0, sizeof cInput::Keys);
      for (int k : down) cInput::Keys[k] = 0x80;
      page.OnKeyDown();
      if (page.focus != before) moves.push_back(t);
      before = page.focus;
      platform::AdvanceManualClock(1);
    }
    return moves;
  }
  static sLabelDesc LabelDesc(const char* name) {
    sLabelDesc d{};
    CopyTextField(d.name, name);
    d.height = d.size = 1;
    d.visible = d.enabled = d.tabStop = 1;
    d.opacity = 255;
    d.lengthLimit = 128;
    d.spaceChar = ' ';
    return d;
  }
  // A text box named "Name" on the page.
  cInputBox* AddBox() {
    auto* box = new cInputBox;
    box->Init(LabelDesc("Name"));
    page.AddObject(box, MENU_TYPE_INPUTBOX);
    return box;
  }
  // A label that clicks on Return.
  cLabel* AddLabel(const char* name) {
    auto* label = new cLabel;
    label->Init(LabelDesc(name));
    page.AddObject(label, MENU_TYPE_LABEL);
    return label;
  }
  // The names of the elements that clicked since the last call.
  std::vector<std::string> Clicks() {
    std::vector<std::string> clicked;
    char name[MENU_NAME_SIZE];
    int event = 0;
    cMenuObject* element = nullptr;
    while (page.PollEvent(name, &event, &element))
      if (event == MENU_EVENT_CLICK) clicked.push_back(element->GetName());
    return clicked;
  }
  void ThreeButtons() {
    Add("one");
    Add("two");
    Add("three");
    TakeFocusEvents();
  }
};
}  // namespace

TEST_F(MenuPageInputTest, HeldDownMovesTheFocusOnPressThenEvery125Ms) {
  Add("title", MENU_TYPE_COUNTER);  // not focusable: the wrap goes to the first-focus node
  ThreeButtons();
  std::vector<const char*> seen;
  sMenuNode* before = page.focus;
  std::vector<int> at;
  for (int t = 0; t < 400; ++t) {
    Read({DIK_DOWN});
    page.OnKeyDown();
    if (page.focus != before) {
      at.push_back(t);
      seen.push_back(FocusName());
    }
    before = page.focus;
    platform::AdvanceManualClock(1);
  }
  EXPECT_EQ(at, (std::vector<int>{0, 126, 252, 378}));
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_STREQ(seen[0], "two");
  EXPECT_STREQ(seen[1], "three");
  EXPECT_STREQ(seen[2], "one");
  EXPECT_STREQ(seen[3], "two");
  EXPECT_EQ(TakeFocusEvents(), 4);
  EXPECT_EQ(Element("one")->focused + Element("two")->focused + Element("three")->focused, 1);

  // Released where this page's release pass did not see it, then pressed again 22 ms after the last move: the
  // press is ignored until 100 ms have passed.
  Read({});
  Read({DIK_DOWN});
  page.OnKeyDown();
  EXPECT_STREQ(FocusName(), "two");
  platform::AdvanceManualClock(79);
  Read({});
  Read({DIK_DOWN});
  page.OnKeyDown();
  EXPECT_STREQ(FocusName(), "three");
  // A release pass forgets the key: the next press acts at once.
  Read({});
  page.OnKeyUp();
  EXPECT_EQ(page.keyTick[DIK_DOWN], -1);
  Read({DIK_DOWN});
  page.OnKeyDown();
  EXPECT_STREQ(FocusName(), "one");
}

TEST_F(MenuPageInputTest, DownMovesNothingWithEnterHeldSwallowedOrLocked) {
  ThreeButtons();
  EXPECT_TRUE(HoldDown(DIK_DOWN, 5, {DIK_RETURN}).empty());
  Read({});
  page.OnKeyUp();
  EXPECT_TRUE(HoldDown(DIK_DOWN, 5, {DIK_NUMPADENTER}).empty());
  Read({});
  page.OnKeyUp();
  SwallowNextKeyUp = 1;
  EXPECT_TRUE(HoldDown(DIK_DOWN, 5).empty());
  SwallowNextKeyUp = 0;
  Read({});
  page.OnKeyUp();
  page.SetInputLocked(true);
  EXPECT_TRUE(HoldDown(DIK_DOWN, 5).empty());
  page.SetInputLocked(false);
  Read({});
  page.OnKeyUp();
  // An inactive page, a hidden page and a sliding page read no keys at all.
  for (int variant = 0; variant < 3; ++variant) {
    page.SetActive(variant != 0);
    page.SetVisible(variant != 1);
    page.slideMode = variant == 2 ? 1 : 0;
    EXPECT_TRUE(HoldDown(DIK_DOWN, 3).empty());
    EXPECT_EQ(page.keyTick[DIK_DOWN], -1);
  }
  page.SetActive(true);
  page.SetVisible(true);
  page.slideMode = 0;
  EXPECT_EQ(TakeFocusEvents(), 0);
  EXPECT_EQ(HoldDown(DIK_DOWN, 1), (std::vector<int>{0}));
}

TEST_F(MenuPageInputTest, MoveFocusWrapsBothWaysAndRefocusesALoneElement) {
  Add("solo");
  Add("off", MENU_TYPE_BUTTON, sMade{true, false, true});
  TakeFocusEvents();
  auto* solo = static_cast<test::cRecordingElement*>(Element("solo"));
  solo->calls.clear();
  page.MoveFocus(1);
  EXPECT_STREQ(FocusName(), "solo");
  EXPECT_EQ(TakeFocusEvents(), 1);
  EXPECT_EQ(solo->calls, (std::vector<int>{test::SLOT_FOCUS_CHANGING, test::SLOT_FOCUS_LOST,
                                           test::SLOT_FOCUS_CHANGING, test::SLOT_FOCUS_GAINED}));
  page.MoveFocus(0);
  EXPECT_STREQ(FocusName(), "solo");

  page.RemoveAll();
  ThreeButtons();
  page.MoveFocus(0);  // from the first node backwards to the last
  EXPECT_STREQ(FocusName(), "three");
  page.MoveFocus(0);
  EXPECT_STREQ(FocusName(), "two");
  page.ClearFocus();
  page.MoveFocus(1);  // no focus: nothing to move from
  EXPECT_EQ(page.focus, nullptr);
  EXPECT_EQ(TakeFocusEvents(), 2);

  // The first-focus node removed: forward from the last node starts again at the head.
  page.Remove(page.FindByName("one"));
  page.SetFocusByName("three");
  page.MoveFocus(1);
  EXPECT_STREQ(FocusName(), "two");
}

TEST_F(MenuPageInputTest, FocusByNameClearAndReset) {
  ThreeButtons();
  Add("off", MENU_TYPE_BUTTON, sMade{true, false, true});
  page.SetFocusByName("OFF");  // disabled: nothing changes
  EXPECT_STREQ(FocusName(), "one");
  page.SetFocusByName("missing");
  EXPECT_STREQ(FocusName(), "one");
  page.SetFocusByName("three");
  EXPECT_STREQ(FocusName(), "three");
  EXPECT_EQ(Element("one")->focused, 0);
  EXPECT_EQ(Element("three")->focused, 1);
  EXPECT_EQ(TakeFocusEvents(), 0);  // never posts

  page.ClearFocus();
  EXPECT_EQ(page.focus, nullptr);
  EXPECT_EQ(Element("three")->focused, 0);
  EXPECT_EQ(Element("three")->event, MENU_EVENT_BLUR);
  page.SetFocusByName("two");
  page.ResetFocus();
  EXPECT_STREQ(FocusName(), "one");
  EXPECT_EQ(Element("two")->focused, 0);
  EXPECT_EQ(Element("one")->focused, 1);
  EXPECT_EQ(TakeFocusEvents(), 0);
}

TEST_F(MenuPageInputTest, MouseButtonsActOnAChangeOfStateOnly) {
  ThreeButtons();
  page.OnMouseButton(0, 0, 3, 0, 0);
  EXPECT_EQ(page.lastButtons, 3);
  EXPECT_EQ(page.buttons, 3);
  page.slideMode = 1;  // while the page slides nothing is taken
  page.OnMouseButton(0, 0, 0, 0, 0);
  EXPECT_EQ(page.lastButtons, 3);
  page.slideMode = 0;
  page.SetActive(false);
  page.OnMouseButton(0, 0, 2, 0, 0);
  EXPECT_EQ(page.lastButtons, 3);
  page.SetActive(true);
  page.OnMouseButton(0, 0, 2, 0, 0);  // states without dispatch are still remembered
  EXPECT_EQ(page.lastButtons, 2);
}

TEST_F(MenuPageInputTest, EditorModeNudgesTheSelectionAndKeepsKeysFromElements) {
  ThreeButtons();
  auto* one = static_cast<test::cRecordingElement*>(Element("one"));
  page.SelectForEditor("one");
  MenuEditorMode = 1;
  Read({DIK_RSHIFT});
  Read({DIK_RSHIFT, DIK_RIGHT});
  page.OnKeyDown();
  EXPECT_FLOAT_EQ(one->GetPosition().x, 0.109999994f);
  EXPECT_EQ(one->GetPosition().y, 0);
  EXPECT_STREQ(page.editorSelectionName, "one");
  EXPECT_STREQ(FocusName(), "one");

  Read({DIK_UP});  // without Shift: one step, and Up moves no focus in the editor
  page.OnKeyDown();
  EXPECT_FLOAT_EQ(one->GetPosition().y, 0.01f);
  EXPECT_STREQ(FocusName(), "one");
  EXPECT_EQ(TakeFocusEvents(), 0);
}

// Typed text through the page: presses that overlap within one read keep the order they came in (the key table
// would give them in scan-code order), every Backspace of a quick run takes effect, and the read's Return commits
// after the text before it.
TEST_F(MenuPageInputTest, TypedTextKeepsTheOrderOfOverlappedPresses) {
  cInputBox* box = AddBox();
  page.SetFocusByName("Name");
  box->SetEditMode(1, 0);
  cInput::OrderedTyping = true;
  const auto read = [&](std::vector<platform::sTypedKey> typed, std::initializer_list<int> down) {
    Read(down);
    cInput::TypedCount = int(typed.size());
    for (size_t i = 0; i < typed.size(); ++i) cInput::Typed[i] = typed[i];
    ++cInput::TypedSerial;
    page.OnKeyDown();
    page.OnKeyDown();  // the page gets the keys once per key event, several a read: each press counts once
    cInput::TypedCount = 0;
    platform::AdvanceManualClock(12);
  };
  read({{DIK_LSHIFT, 0}, {DIK_Q, 'Q'}, {DIK_U, 'u'}}, {DIK_LSHIFT, DIK_Q, DIK_U});
  read({{DIK_I, 'i'}, {DIK_C, 'c'}, {DIK_K, 'k'}}, {DIK_I, DIK_C, DIK_K});  // k (37) before c (46) in the table
  read({{DIK_F, 'f'}, {DIK_I, 'i'}, {DIK_N, 'n'}, {DIK_G, 'g'}, {DIK_E, 'e'}, {DIK_R, 'r'}, {DIK_S, 's'}}, {DIK_S});
  EXPECT_STREQ(box->GetEditText(), "Quickfingers");
  read({{DIK_BACK, 0}, {DIK_BACK, 0}, {DIK_BACK, 0}, {DIK_BACK, 0}, {DIK_BACK, 0}, {DIK_BACK, 0}}, {DIK_BACK});
  read({{DIK_BACK, 0}, {DIK_BACK, 0}, {DIK_BACK, 0}, {DIK_BACK, 0}, {DIK_BACK, 0}}, {DIK_BACK});
  EXPECT_STREQ(box->GetEditText(), "Q");
  read({{DIK_A, 'a'}, {DIK_RETURN, 0}}, {DIK_A, DIK_RETURN});
  Read({});  // Return comes up: the edit commits with the text typed before it
  page.OnKeyUp();
  EXPECT_FALSE(box->IsEditing());
  EXPECT_STREQ(box->GetCaption(), "Qa");
  cInput::OrderedTyping = false;
}

namespace {
// The page over a real keyboard read, fed by the window system's key and text events.
class MenuPageTypingTest : public MenuPageInputTest {
 protected:
  void SetUp() override {
    MenuPageInputTest::SetUp();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    cInput::Init();
  }
  void TearDown() override {
    // A press without text makes the input layer forget the text its key last gave, which later tests that
    // translate scan codes would otherwise get.
    for (int scancode = SDL_SCANCODE_A; scancode <= SDL_SCANCODE_Z; ++scancode) {
      test::PushInput(SDL_KEYDOWN, scancode);
      test::PushInput(SDL_KEYUP, scancode);
    }
    cInput::GetKeysTable();
    cInput::Done();
    SDL_Quit();
    MenuPageInputTest::TearDown();
  }
  static void Tap(int scancode) {
    test::PushInput(SDL_KEYDOWN, scancode);
    test::PushInput(SDL_KEYUP, scancode);
  }
  // The window system's repeat of a held key.
  static void Repeat(int scancode) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.repeat = 1;
    e.key.keysym.scancode = SDL_Scancode(scancode);
    SDL_PushEvent(&e);
  }
  // Each character a tap (press, its text, release); '\b' a Backspace.
  static void Type(const char* text) {
    for (const char* c = text; *c; ++c) {
      const int scancode = *c == '\b' ? SDL_SCANCODE_BACKSPACE : SDL_SCANCODE_A + (*c - 'a');
      test::PushInput(SDL_KEYDOWN, scancode);
      if (*c != '\b') {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.text[0] = *c;
        SDL_PushEvent(&e);
      }
      test::PushInput(SDL_KEYUP, scancode);
    }
  }
};
}  // namespace

// A slow frame lets several reads pass before the page handles the first one's key events: no read's presses may
// vanish, neither for the text box nor for the main menu's code, and they keep the order they came in.
TEST_F(MenuPageTypingTest, PressesOfReadsBeforeThePageHandlesThemAllCount) {
  cInputBox* box = AddBox();
  auto* code = new cCheat;
  code->Init("Code", "bad");
  page.AddObject(code, MENU_TYPE_CHEAT);
  page.SetFocusByName("Name");
  box->SetEditMode(1, 0);

  const auto codeMatched = [&] {
    char name[MENU_NAME_SIZE];
    int event = 0;
    cMenuObject* element = nullptr;
    bool matched = false;
    while (page.PollEvent(name, &event, &element)) matched |= element == code && event == MENU_EVENT_CHEAT;
    return matched;
  };

  Type("ba");
  ASSERT_TRUE(cInput::GetKeysTable());
  Type("d");
  cInput::GetKeysTable();
  Type("xyz");
  cInput::GetKeysTable();
  page.OnKeyDown();
  page.OnKeyDown();  // more key events of the same reads take nothing twice
  EXPECT_STREQ(box->GetEditText(), "badxyz");
  EXPECT_TRUE(codeMatched());

  // Twelve quick Backspaces over three reads delete twelve characters.
  page.OnKeyDown();
  Type("ghijklmnopqr");
  cInput::GetKeysTable();
  page.OnKeyDown();
  ASSERT_STREQ(box->GetEditText(), "badxyzghijklmnopqr");
  for (int read = 0; read < 3; ++read) {
    Type("\b\b\b\b");
    cInput::GetKeysTable();
  }
  page.OnKeyDown();
  EXPECT_STREQ(box->GetEditText(), "badxyz");

  EXPECT_FALSE(codeMatched());

  // Presses from before the box opens, the opening one among them, are not its text (it opens empty).
  box->SetEditMode(0, 0);
  Type("q");
  cInput::GetKeysTable();
  box->SetEditMode(1, 0);
  Type("s");
  cInput::GetKeysTable();
  page.OnKeyDown();
  EXPECT_STREQ(box->GetEditText(), "s");
}

// Menu keys tapped between two reads act even when the page handles them only after later reads, in the order they
// came; a held key still moves at the table's pace whatever the window system repeats, and a page shown afterwards
// does not act on presses handled before it came up.
TEST_F(MenuPageTypingTest, MenuKeysTappedBetweenReadsActInOrder) {
  AddLabel("one");
  AddLabel("two");
  AddLabel("three");
  page.SetFocusByName("one");
  const auto handle = [&] {  // the key events of the reads so far, handled after the last of them
    page.OnKeyDown();
    page.OnKeyUp();
  };

  Tap(SDL_SCANCODE_DOWN);
  cInput::GetKeysTable();
  cInput::GetKeysTable();
  handle();
  EXPECT_STREQ(FocusName(), "two");

  // Two quick Downs then Return over a slow frame: the click comes from where the two moves led.
  Tap(SDL_SCANCODE_DOWN);
  Tap(SDL_SCANCODE_DOWN);
  cInput::GetKeysTable();
  Tap(SDL_SCANCODE_RETURN);
  cInput::GetKeysTable();
  cInput::GetKeysTable();
  cInput::GetKeysTable();
  handle();
  handle();  // the later reads' key events take nothing twice
  EXPECT_STREQ(FocusName(), "one");
  EXPECT_EQ(Clicks(), std::vector<std::string>{"one"});

  // Held for 300 ms with the window system repeating every 30 ms: a move on the press, then one each 125 ms.
  test::PushInput(SDL_KEYDOWN, SDL_SCANCODE_DOWN);
  std::vector<std::string> focus;
  for (int ms = 0; ms < 300; ms += 10) {
    if (ms % 30 == 20) Repeat(SDL_SCANCODE_DOWN);
    cInput::GetKeysTable();
    const std::string before = FocusName();
    page.OnKeyDown();
    if (before != FocusName()) focus.push_back(FocusName());
    platform::AdvanceManualClock(10);
  }
  test::PushInput(SDL_KEYUP, SDL_SCANCODE_DOWN);
  cInput::GetKeysTable();
  page.OnKeyUp();
  EXPECT_EQ(focus, (std::vector<std::string>{"two", "three", "one"}));
  EXPECT_TRUE(Clicks().empty());

  // A Return handled while the page was hidden is not this page's once it shows.
  page.SetVisible(false);
  Tap(SDL_SCANCODE_RETURN);
  cInput::GetKeysTable();
  handle();
  page.SetVisible(true);
  test::PushInput(SDL_KEYDOWN, SDL_SCANCODE_DOWN);  // a key event of the next read, with no new Return
  cInput::GetKeysTable();
  page.OnKeyDown();
  EXPECT_TRUE(Clicks().empty());
  test::PushInput(SDL_KEYUP, SDL_SCANCODE_DOWN);
  cInput::GetKeysTable();
  page.OnKeyUp();
}
