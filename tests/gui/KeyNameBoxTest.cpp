// Key binding: the permission table between the three key-in-use maps, reserved and unlisted keys, ESC, DELETE
// and the mouse buttons, the page locked while capturing, codes from outside; and the cheat matcher.
#include <algorithm>
#include <string>
#include <vector>

#include "gui/Cheat.h"
#include "gui/KeyNameBox.h"
#include "gui/MenuElementFactory.h"
#include "gui/MenuFlags.h"
#include "gui/MenuMouse.h"
#include "kernel/GameEngine.h"
#include "kernel/TextField.h"
#include "platform/input/DirectInput.h"
#include "tests/gui/GuiFixture.h"

namespace {

// Zero-initialised, so a field not set here stays 0 or empty. A null page lets a box be tested on
// its own; the page test passes its page to see what a capture does to it.
sLabelDesc BoxDesc(const char* name, cMenuPage* page = nullptr) {
  sLabelDesc d{};
  CopyTextField(d.name, name);
  d.height = d.size = 1;
  d.visible = d.enabled = d.tabStop = 1;
  d.opacity = 255;
  d.lengthLimit = 128;
  d.page = page;
  return d;
}

// A box with a key already bound, plus the steps a player takes to rebind it. A bound value of 0
// skips SetKey, so the box starts with no key and marks no map.
struct cBox {
  explicit cBox(const char* control, int bound = 0, cMenuPage* page = nullptr) {
    box.Init(BoxDesc(control, page));
    if (bound) box.SetKey(bound);
  }
  // Focus, Enter to capture, then the key.
  void Capture(int code) {
    // The focus has to come first, because Enter starts a capture only on a focused box. Both keys
    // are sent as presses (state 1); the second goes to the running capture, so even Enter, ESC or
    // DELETE is handled there.
    box.SetFocus(true);
    box.OnKey(DIK_RETURN, 1, 0);
    box.OnKey(code, 1, 0);
  }
  cKeyNameBox box;
};

class KeyNameBoxTest : public testing::Test {
 protected:
  // The key maps, the two refusal times and the swallow flag are shared by all boxes, so each test
  // starts by clearing them. The clock stands still at 5000, which lets a refusal be checked as
  // exactly 5000 and no refusal as 0.
  void SetUp() override {
    platform::UseManualClock(5000);
    cGameEngine::SimulatedTime = 5000;  // the refusals are stamped in simulated time, as the menu reads them
    cKeyNameBox::ClearKeyMaps();
    KeyConflictTime = KeyReservedTime = 0;
    SwallowNextKeyUp = 0;
  }
  void TearDown() override {
    cGameEngine::SimulatedTime = 0;
    platform::UseSystemClock();
  }
};

// Each row binds its holders to W and the tested control to K, then tries to capture W. With
// AcceleratePri holding W, FirePri is refused: it keeps K, still captures and shows "_". The
// permission has a direction: FirePri may join FKForwardPri's key, but FKForwardPri may not join
// FirePri's. A name that is no control is let through even on a key FirePri holds.
TEST_F(KeyNameBoxTest, PermissionTable) {
  const struct {
    std::vector<const char*> holders;  // controls already bound to the key
    const char* control;
    bool allowed;
  } rows[] = {
      {{"AcceleratePri"}, "KeyForwardPri", true},     {{"AcceleratePri"}, "FirePri", false},
      {{"FKUpPri"}, "KeyJumpPri", true},              {{"HandBrakePri"}, "KeyJumpSec", true},
      {{"FKUpSec", "HandBrakeSec"}, "KeyJumpPri", true}, {{"KeyJumpPri"}, "FKUpPri", true},
      {{"KeyJumpPri"}, "HandBrakeSec", true},         {{"KeyCrouchSec"}, "FKDownSec", true},
      {{"KeyCrouchPri"}, "HandBrakePri", true},       {{"FKDownPri"}, "HandBrakePri", true},
      {{"KeyForwardPri"}, "AccelerateSec", true},     {{"KeyForwardPri"}, "BrakePri", false},
      {{"KeyBackwardSec"}, "BrakePri", true},         {{"KeyStrafeLeftPri"}, "TurnLeftSec", true},
      {{"KeyStrafeLeftPri"}, "TurnRightPri", false},  {{"KeyStrafeRightSec"}, "TurnRightPri", true},
      {{"FKUpPri"}, "FKDownPri", false},              {{"KeyJumpPri"}, "KeyCrouchPri", false},
      {{"AcceleratePri"}, "AccelerateSec", false},    {{"HandBrakePri"}, "HandBrakeSec", false},
      {{"HandBrakePri"}, "KeyForwardPri", false},     {{"FirePri"}, "KeyForwardPri", false},
      {{"FirePri"}, "KeyWalkPri", false},             {{"FKForwardPri"}, "FirePri", true},
      {{"FirePri"}, "FKForwardPri", false},           {{}, "TalkToAllSec", true},
      {{"FirePri"}, "NotAControl", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.control) + " after " + (row.holders.empty() ? "" : row.holders[0]));
    // The maps are static, so marks left by an earlier row could otherwise count as holders in
    // this one.
    cKeyNameBox::ClearKeyMaps();
    KeyConflictTime = 0;
    // Held by pointer, so the boxes stay where they are while the vector grows, and stay alive
    // until the row is checked.
    std::vector<std::unique_ptr<cBox>> holders;
    for (const char* h : row.holders) holders.push_back(std::make_unique<cBox>(h, DIK_W));
    // Starting on K tells a refusal, which leaves K, from a bind that was lost, which would leave
    // 0.
    cBox target(row.control, DIK_K);
    target.Capture(DIK_W);
    EXPECT_EQ(target.box.GetKey(), row.allowed ? DIK_W : DIK_K);
    // A refusal does not end the capture; the box goes on waiting for another key.
    EXPECT_EQ(target.box.IsCapturing(), !row.allowed);
    EXPECT_EQ(KeyConflictTime, row.allowed ? 0u : 5000u);
    EXPECT_STREQ(target.box.GetCaption(), row.allowed ? "W" : "_");
  }
}

TEST_F(KeyNameBoxTest, EscKeepsDeleteClearsMouseBinds) {
  cBox jump("KeyJumpPri", DIK_SPACE);
  EXPECT_EQ(jump.box.GetControl(), 5);
  EXPECT_STREQ(jump.box.GetCaption(), "SPACE");
  jump.Capture(DIK_ESCAPE);
  EXPECT_EQ(jump.box.GetKey(), DIK_SPACE);
  // A map slot holds the index of the control using that key, and 0 when the key is free. ESC
  // leaves the slot alone, yet the box still reports a change afterwards.
  EXPECT_EQ(cKeyNameBox::KeyMapGeneral[DIK_SPACE], 5);
  EXPECT_STREQ(jump.box.GetCaption(), "SPACE");
  EXPECT_EQ(jump.box.GetEvent(), MENU_EVENT_CHANGED);
  jump.Capture(DIK_DELETE);
  EXPECT_EQ(jump.box.GetKey(), 0);
  EXPECT_EQ(cKeyNameBox::KeyMapGeneral[DIK_SPACE], 0);
  EXPECT_STREQ(jump.box.GetCaption(), "-");
  // A click away from the box starts nothing.
  MenuMouseX = MenuMouseY = 1000.0f;
  jump.box.OnMouseButton(0, 1);
  EXPECT_FALSE(jump.box.IsCapturing());
  MenuMouseX = MenuMouseY = 0.0f;
  // A click on the box would start the capture; here Enter does, then the right button binds "MOUSE 2".
  jump.box.OnKey(DIK_RETURN, 1, 0);
  jump.box.OnMouseButton(1, 1);
  // Mouse buttons follow the 256 keyboard codes: button 1 becomes 256 + 1 = 257, while the name
  // counts from 1 and reads "MOUSE 2".
  EXPECT_EQ(jump.box.GetKey(), 257);
  EXPECT_STREQ(jump.box.GetCaption(), "MOUSE 2");
  EXPECT_EQ(cKeyNameBox::KeyMapGeneral[257], 5);
  // Without the focus nothing starts.
  jump.box.SetFocus(false);
  jump.box.OnKey(DIK_RETURN, 1, 0);
  EXPECT_FALSE(jump.box.IsCapturing());
}

// Reserved keys and codes missing from the key table, such as 84, take the same path: the time is
// stamped, the old key stays and the capture goes on. The two loops add the digit row (2 to 11)
// and F1 to F10 (59 to 68).
TEST_F(KeyNameBoxTest, ReservedAndUnlistedKeysAreRefused) {
  std::vector<int> refused = {15, 23, 87, 88, 197, 84, 0x94, 255};
  for (int k = 2; k <= 11; ++k) refused.push_back(k);
  for (int k = 59; k <= 68; ++k) refused.push_back(k);
  for (int code : refused) {
    cKeyNameBox::ClearKeyMaps();
    // Reset for each code, or the stamp of the previous refusal would satisfy the check.
    KeyReservedTime = 0;
    cBox fire("FirePri", DIK_F);
    fire.Capture(code);
    EXPECT_TRUE(fire.box.IsCapturing()) << code;
    EXPECT_EQ(fire.box.GetKey(), DIK_F) << code;
    EXPECT_EQ(KeyReservedTime, 5000u) << code;
    EXPECT_EQ(cKeyNameBox::KeyMapGeneral[DIK_F], 41) << code;  // a refusal frees nothing
  }
  // Releases and held repeats do nothing while capturing.
  cBox fire("FirePri", DIK_F);
  fire.Capture(DIK_RETURN + 0);  // Enter while capturing binds Enter
  EXPECT_EQ(fire.box.GetKey(), DIK_RETURN);
  // Binding Enter ended the last capture, so this press starts a new one instead of being bound.
  fire.box.OnKey(DIK_RETURN, 1, 0);
  fire.box.OnKey(DIK_G, 2, 0);
  fire.box.OnKey(DIK_G, 3, 0);
  EXPECT_TRUE(fire.box.IsCapturing());
}

// The last valid code is 258, the third mouse button, so 259 is the first one past the end. Such
// codes become 0 and show "-" instead of indexing outside the maps.
TEST_F(KeyNameBoxTest, CodesFromOutsideCountAsNoKey) {
  for (int code : {300, -5, 259, 1 << 30}) {
    cBox walk("KeyWalkPri");
    walk.box.SetKey(code);
    EXPECT_EQ(walk.box.GetKey(), 0) << code;
    EXPECT_STREQ(walk.box.GetCaption(), "-") << code;
  }
  // Slot 0 is checked too: turning a bad code into "no key" must not mark it as a key in use.
  EXPECT_TRUE(std::all_of(std::begin(cKeyNameBox::KeyMapGeneral), std::end(cKeyNameBox::KeyMapGeneral),
                          [](s32 v) { return v == 0; }));
  cBox walk("KeyWalkPri");
  walk.box.SetKey(258);
  EXPECT_STREQ(walk.box.GetCaption(), "MOUSE 3");
  // SetKey does not refuse this code as a capture would; the caption is empty, unlike the "-" of
  // no key.
  walk.box.SetKey(84);  // not in the table: no name
  EXPECT_STREQ(walk.box.GetCaption(), "");
}

// The table's rows by code, and marking and clearing a map entry by hand, bounded like SetKey.
TEST_F(KeyNameBoxTest, RecordsAndMarksByCode) {
  EXPECT_STREQ(cKeyNameBox::KeyRecord(57).name, "SPACE");
  EXPECT_EQ(cKeyNameBox::KeyRecord(84).code, 0);  // not in the table: the first row
  // The first row, with code 0 and name "-", stands in for codes out of range as well, so the
  // result can be read without a check.
  EXPECT_STREQ(cKeyNameBox::KeyRecord(-7).name, "-");
  const int jump = cKeyNameBox::ControlIndex("KeyJumpPri");
  // Index 0 would look the same as a free slot in the maps, so the marks below prove something
  // only for a positive index.
  ASSERT_GT(jump, 0);
  cKeyNameBox::MarkKey(jump, 57);
  EXPECT_EQ(cKeyNameBox::KeyMapGeneral[57], jump);
  cKeyNameBox::ClearKey(jump, 57);
  EXPECT_EQ(cKeyNameBox::KeyMapGeneral[57], 0);
  // KEYNAME_CODES is one past the last slot, the nearest code that must be turned away.
  for (int code : {-1, KEYNAME_CODES, 1 << 30}) {
    cKeyNameBox::MarkKey(jump, code);
    cKeyNameBox::ClearKey(jump, code);
  }
  cKeyNameBox::MarkKey(-1, 57);  // no control, no map
  for (const s32* map : {cKeyNameBox::KeyMapGeneral, cKeyNameBox::KeyMapVehicle, cKeyNameBox::KeyMapHandbrake})
    EXPECT_TRUE(std::all_of(map, map + KEYNAME_CODES, [](s32 v) { return v == 0; }));
}

// This fixture supplies the page but does not run KeyNameBoxTest's SetUp, so a test here prepares
// the clock, maps and flags it depends on itself.
class KeyNameBoxPageTest : public test::cPageTest {};

TEST_F(KeyNameBoxPageTest, CaptureLocksThePageAndHidesTheCursorPageAndTooltip) {
  platform::UseManualClock(1000);
  cKeyNameBox::ClearKeyMaps();
  SwallowNextKeyUp = 0;
  cMenuPage cursor;
  cursor.Init();
  cursor.SetVisible(true);
  KeyCaptureHidePage = &cursor;
  Add("txtToolTip");
  sLabelDesc d = BoxDesc("UsePri", &page);
  d.align = -1;
  // Creating the box through the factory puts it on the page, where SetFocusByName can find it.
  // The cast gives null if the factory made another type.
  auto* box = dynamic_cast<cKeyNameBox*>(cMenuElementFactory::Default().Create(&page, MENU_TYPE_KEYNAMEBOX, &d));
  ASSERT_NE(box, nullptr);
  page.SetFocusByName("UsePri");
  page.SetVisible(true);
  box->OnKey(DIK_RETURN, 1, 0);
  EXPECT_TRUE(page.IsInputLocked());
  EXPECT_FALSE(cursor.IsVisible());
  EXPECT_FALSE(Element("txtToolTip")->IsVisible());
  EXPECT_EQ(box->blinkLast, 1);
  // A successful bind ends the capture and undoes what its start did: the page is unlocked, and
  // the cursor page and tooltip come back.
  box->OnKey(DIK_E, 1, 0);
  EXPECT_FALSE(page.IsInputLocked());
  EXPECT_TRUE(cursor.IsVisible());
  EXPECT_TRUE(Element("txtToolTip")->IsVisible());
  // The flag is global and the bind leaves it at 1, so the test sets it back to 0 before it ends.
  EXPECT_EQ(SwallowNextKeyUp, 1);
  EXPECT_EQ(box->blinkLast, 0);
  EXPECT_STREQ(box->GetCaption(), "E");
  // The global points at a local page, so it is cleared before that page is closed and goes out of
  // scope.
  KeyCaptureHidePage = nullptr;
  SwallowNextKeyUp = 0;
  cursor.Done();
}

TEST_F(KeyNameBoxPageTest, CheatThroughThePage) {
  sCheatDesc d{};
  CopyTextField(d.name, "Cheat");
  CopyTextField(d.cheatString, "abc");
  auto* cheat = dynamic_cast<cCheat*>(cMenuElementFactory::Default().Create(&page, MENU_TYPE_CHEAT, &d));
  ASSERT_NE(cheat, nullptr);
  // The element is created disabled, yet keys passed straight to its OnKey still match.
  EXPECT_FALSE(cheat->IsEnabled());
  for (int key : {DIK_A, DIK_B, DIK_C}) cheat->OnKey(key, 1, 0);
  EXPECT_EQ(cheat->GetEvent(), MENU_EVENT_CHEAT);
}

// Each character typed is added to the text so far, which is emptied as soon as it is no longer a
// prefix of the cheat. For "abc", the keys a, a, b, c give "a", then "aa" is dropped, and b and c
// fail on their own; the second a does not begin a new attempt. Keys without a character, such as
// F1, leave the text as it is. An empty cheat never matches.
TEST(Cheat, TypedPrefixMatching) {
  const struct {
    const char* cheat;
    std::vector<std::pair<int, int>> keys;  // key, shift
    bool matched;
    const char* typed;
  } cases[] = {
      {"abc", {{DIK_A, 0}, {DIK_B, 0}, {DIK_C, 0}}, true, "abc"},
      {"abc", {{DIK_A, 0}, {DIK_A, 0}, {DIK_B, 0}, {DIK_C, 0}}, false, ""},
      {"abc", {{DIK_A, 0}, {DIK_A, 0}, {DIK_B, 0}, {DIK_C, 0}, {DIK_A, 0}, {DIK_B, 0}, {DIK_C, 0}}, true, "abc"},
      {"Ab!1", {{DIK_A, 1}, {DIK_B, 0}, {DIK_1, 1}, {0x4F, 0}}, true, "Ab!1"},
      {"a1", {{DIK_A, 0}, {0x4F, 1}}, false, "a"},  // keypad digits add nothing with Shift
      {"a b", {{DIK_A, 0}, {DIK_F1, 0}, {DIK_SPACE, 1}, {DIK_B, 0}}, true, "a b"},
      {"", {{DIK_A, 0}, {DIK_RETURN, 0}}, false, ""},
  };
  for (const auto& c : cases) {
    cCheat cheat;
    cheat.Init("Cheat", c.cheat);
    for (auto [key, shift] : c.keys) cheat.OnKey(key, 1, shift);
    EXPECT_EQ(cheat.GetEvent() == MENU_EVENT_CHEAT, c.matched) << c.cheat;
    // A match does not clear the typed text, so it still holds the whole cheat.
    EXPECT_STREQ(cheat.GetTyped(), c.typed) << c.cheat;
  }
  // Only presses count, and a long cheat string is cut.
  cCheat cheat;
  cheat.Init("Cheat", std::string(400, 'q').c_str());
  // The 400 characters are cut to 254. After 253 presses one is missing; the release and the held
  // repeat must not supply it, and the next press does.
  for (int i = 0; i < 253; ++i) cheat.OnKey(DIK_Q, 1, 0);
  cheat.OnKey(DIK_Q, 2, 0);
  cheat.OnKey(DIK_Q, 3, 0);
  EXPECT_EQ(cheat.GetEvent(), MENU_EVENT_NONE);
  cheat.OnKey(DIK_Q, 1, 0);
  EXPECT_EQ(cheat.GetEvent(), MENU_EVENT_CHEAT);
  EXPECT_EQ(std::string(cheat.GetTyped()).size(), 254u);
}

}  // namespace
