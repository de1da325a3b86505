// The input box as the page drives it: key sequences against the caption, the edit text and the event; the limits
// against a long run of keys; focus loss; the loader's "inputbox" block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/InputBox.h"
#include "kernel/TextField.h"
#include "platform/input/DirectInput.h"

namespace {

struct sKey {
  int key, state, shift;
};
constexpr int PRESS = 1, RELEASE = 2, HELD = 3;

sLabelDesc BoxDesc(const char* caption) {
  sLabelDesc d{};
  CopyTextField(d.name, "Box");
  CopyTextField(d.caption, caption);
  d.height = d.size = 1;
  d.visible = d.enabled = d.tabStop = 1;
  d.opacity = 255;
  d.lengthLimit = 128;
  d.spaceChar = ' ';
  return d;
}

struct sBoxCase {
  const char* what;
  const char* caption;
  int spaceChar;
  int emptyAccepted;
  const char* charset;
  std::vector<sKey> keys;
  const char* shown;     // caption afterwards
  int event;             // pending event afterwards
  bool editing;
};

const sKey ENTER_UP{DIK_RETURN, RELEASE, 0};

// A focused box in edit mode holding "New player" as a suggestion, as the new profile's box shows it.
void Suggest(cInputBox& box) {
  box.Init(BoxDesc("New player"));
  box.SetFocus(true);
  box.SetClearOnEdit(0);
  box.SetEditMode(1, 0);
  box.SuggestEditText();
}

TEST(InputBox, KeySequences) {
  const sBoxCase cases[] = {
      {"space types the space character", "Old", '_', 0, "", {ENTER_UP, {DIK_A, PRESS, 0}, {DIK_SPACE, PRESS, 0},
        {DIK_B, PRESS, 1}, ENTER_UP}, "a_B", MENU_EVENT_CHANGED, false},
      {"only the last key repeats", "", ' ', 0, "", {ENTER_UP, {DIK_A, PRESS, 0}, {DIK_A, HELD, 0},
        {DIK_B, PRESS, 0}, {DIK_A, HELD, 0}, {DIK_B, HELD, 0}}, "aabb_", MENU_EVENT_NONE, true},
      {"backspace on empty and held", "", ' ', 0, "", {ENTER_UP, {DIK_BACK, PRESS, 0}, {DIK_A, PRESS, 0},
        {DIK_B, PRESS, 0}, {DIK_C, PRESS, 0}, {DIK_BACK, PRESS, 0}, {DIK_BACK, HELD, 0}}, "a_", MENU_EVENT_NONE,
       true},
      {"F1 restores the text from before", "Player", ' ', 0, "", {ENTER_UP, {DIK_X, PRESS, 0}, {DIK_F1, PRESS, 0},
        {DIK_F1, RELEASE, 0}}, "Player", MENU_EVENT_NONE, false},
      {"empty commit refused", "Player", ' ', 0, "", {ENTER_UP, ENTER_UP}, "_", MENU_EVENT_NONE, true},
      {"empty commit accepted", "Player", ' ', 1, "", {ENTER_UP, ENTER_UP}, "", MENU_EVENT_CHANGED, false},
      {"charset filter", "", ' ', 0, "0123456789.", {ENTER_UP, {DIK_1, PRESS, 0}, {DIK_A, PRESS, 0},
        {0x34, PRESS, 0}, {DIK_1, PRESS, 1}, {DIK_0, PRESS, 0}, ENTER_UP}, "1.0", MENU_EVENT_CHANGED, false},
      {"keys ignored until editing; keypad Enter does nothing", "Keep", ' ', 0, "", {{DIK_A, PRESS, 0},
        {DIK_NUMPADENTER, RELEASE, 0}, {DIK_F1, RELEASE, 0}}, "Keep", MENU_EVENT_NONE, false},
      {"releases and keys without a character add nothing", "", ' ', 0, "", {ENTER_UP, {DIK_A, RELEASE, 0},
        {DIK_F2, PRESS, 0}, {DIK_RETURN, PRESS, 0}, {DIK_ESCAPE, PRESS, 0}}, "_", MENU_EVENT_NONE, true},
  };
  for (const sBoxCase& c : cases) {
    SCOPED_TRACE(c.what);
    cInputBox box;
    sLabelDesc d = BoxDesc(c.caption);
    d.spaceChar = static_cast<u8>(c.spaceChar);
    d.emptyStringAccepted = c.emptyAccepted;
    CopyTextField(d.charset, c.charset);
    box.Init(d);
    box.SetInputLimit(20);
    box.SetFocus(true);
    box.SetEvent(MENU_EVENT_NONE);
    for (const sKey& k : c.keys) box.OnKey(k.key, k.state, k.shift);
    EXPECT_STREQ(box.GetCaption(), c.shown);
    EXPECT_EQ(box.GetEvent(), c.event);
    EXPECT_EQ(box.IsEditing(), c.editing);
  }
}

// Editing that keeps the text (a name to rename) shows it with the caret from the first frame, and every key after.
TEST(InputBox, AKeptTextIsShownWhileItIsEdited) {
  cInputBox box;
  box.Init(BoxDesc("New player"));
  box.SetInputLimit(31);
  box.SetFocus(true);
  box.SetClearOnEdit(0);
  box.SetEditMode(1, 0);
  EXPECT_STREQ(box.GetCaption(), "New player_");
  box.OnKey(DIK_BACK, PRESS, 0);
  EXPECT_STREQ(box.GetCaption(), "New playe_");
  box.OnKey(DIK_R, PRESS, 0);
  EXPECT_STREQ(box.GetCaption(), "New player_");
  box.OnKey(DIK_RETURN, RELEASE, 0);
  EXPECT_STREQ(box.GetCaption(), "New player");
  EXPECT_EQ(box.GetEvent(), MENU_EVENT_CHANGED);
}

// A suggested text (a new profile's name) is taken by Enter and replaced by the first character typed or cleared by
// Backspace, as a selected text is; the keys after that edit as usual.
TEST(InputBox, ASuggestedTextIsReplacedByTyping) {
  const struct {
    const char* what;
    std::vector<sKey> keys;
    const char* shown;
  } cases[] = {
      {"typing replaces it", {{DIK_B, PRESS, 1}, {DIK_O, PRESS, 0}, ENTER_UP}, "Bo"},
      {"Backspace clears it", {{DIK_BACK, PRESS, 0}, {DIK_BACK, PRESS, 0}, {DIK_A, PRESS, 0}}, "a_"},
      {"Enter takes it", {ENTER_UP}, "New player"},
      {"F1 cancels back to it", {{DIK_X, PRESS, 0}, {DIK_F1, RELEASE, 0}}, "New player"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cInputBox box;
    Suggest(box);
    EXPECT_STREQ(box.GetCaption(), "New player_");
    for (const sKey& k : c.keys) box.OnKey(k.key, k.state, k.shift);
    EXPECT_STREQ(box.GetCaption(), c.shown);
  }
  // Once the edit ends the text kept is no longer a suggestion: editing it again appends.
  cInputBox box;
  Suggest(box);
  box.SetEditMode(0, 0);
  box.SetEditMode(1, 0);
  box.OnKey(DIK_S, PRESS, 0);
  EXPECT_STREQ(box.GetCaption(), "New players_");
}

TEST(InputBox, NothingUnlessShownEnabledAndFocused) {
  for (int variant = 0; variant < 3; ++variant) {
    cInputBox box;
    box.Init(BoxDesc("Keep"));
    box.SetFocus(true);
    if (variant == 0) box.SetVisible(false);
    if (variant == 1) box.SetEnabled(false);
    if (variant == 2) box.SetFocus(false);
    box.SetEvent(MENU_EVENT_NONE);
    box.OnKey(DIK_RETURN, RELEASE, 0);
    EXPECT_FALSE(box.IsEditing()) << variant;
  }
}

TEST(InputBox, FocusLossCommitsOrCancelsAnEmptyEdit) {
  cInputBox box;
  box.Init(BoxDesc("Old"));
  box.SetInputLimit(20);
  box.SetFocus(true);
  box.OnKey(DIK_RETURN, RELEASE, 0);
  box.OnKey(DIK_N, PRESS, 1);
  box.SetFocus(false);
  EXPECT_FALSE(box.IsEditing());
  EXPECT_STREQ(box.GetCaption(), "N");
  EXPECT_EQ(box.GetEvent(), MENU_EVENT_BLUR);  // the focus change replaces the commit's event
  // An empty edit is cancelled: the text from before comes back.
  box.SetFocus(true);
  box.OnKey(DIK_RETURN, RELEASE, 0);
  box.SetFocus(false);
  EXPECT_FALSE(box.IsEditing());
  EXPECT_STREQ(box.GetCaption(), "N");
  EXPECT_STREQ(box.GetEditText(), "N");
}

TEST(InputBox, LimitsBoundTheTypedText) {
  // 0 and anything above the buffer act as the buffer's 255 characters.
  const struct {
    int limit, kept;
  } cases[] = {{0, 255}, {20, 20}, {300, 255}, {-4, 255}};
  for (const auto& c : cases) {
    cInputBox box;
    box.Init(BoxDesc(""));
    box.SetInputLimit(c.limit);
    box.SetFocus(true);
    box.OnKey(DIK_RETURN, RELEASE, 0);
    for (int i = 0; i < 400; ++i) box.OnKey(i % 2 ? DIK_A : DIK_B, PRESS, 0);
    EXPECT_EQ(std::string(box.GetEditText()).size(), size_t(c.kept)) << c.limit;
    EXPECT_EQ(std::string(box.GetCaption()).size(), size_t(c.kept) + 1) << c.limit;  // and the caret
    box.OnKey(DIK_RETURN, RELEASE, 0);
    EXPECT_EQ(std::string(box.GetCaption()).size(), size_t(c.kept)) << c.limit;
    EXPECT_EQ(box.GetLengthLimit(), c.kept);
  }
}

TEST(InputBox, CaptionsSetByCodeFollowWhileNotEditing) {
  cInputBox box;
  box.Init(BoxDesc("A"));
  box.SetInputLimit(20);
  box.SetCaption("Server");
  EXPECT_STREQ(box.GetEditText(), "Server");
  box.SetFocus(true);
  box.OnKey(DIK_RETURN, RELEASE, 0);
  box.SetCaption("Other");  // while editing the edit text stays the player's
  EXPECT_STREQ(box.GetEditText(), "");
  box.OnKey(DIK_F1, RELEASE, 0);
  EXPECT_STREQ(box.GetCaption(), "Server");
}

}  // namespace
