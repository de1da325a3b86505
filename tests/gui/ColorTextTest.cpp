// Colour labels and the text manager over a synthetic font of equal glyphs: the colour-code parser against plain
// and hostile texts, widths, and the word wrap with its carried alignment and colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/ColorLabel.h"
#include "gui/RunningCodeEffect.h"
#include "gui/TextManager.h"
#include "kernel/FileManager.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "kernel/Timer.h"
#include "platform/input/DirectInput.h"
#include "tests/common/TestCommon.h"

namespace {

// Follows coloured text from a single label, which turns marked-up text into one record per shown
// character, to the text manager, which breaks such text over several labels, and on to an effect
// that shows a file's tokens one at a time. Where widths matter, glyphs get one common size, so
// limits can be written as a number of characters. Time is a global that the tests set by hand,
// which makes delays and intervals exact; a test that leaves it changed would affect those that
// follow.
constexpr u32 LABEL_COLOR = 0xFF123456;
// Kept apart from the tag names because a hex escape takes in every hex digit after it: in
// "\xA7clRed" the c would become part of the number. As a std::string it also lets + join the
// literals.
const std::string S = "\xA7";  // section sign

void EqualGlyphs(cColorLabel* l) {
  // Runs to 255 so that the section sign, 0xA7, gets the same width as a letter when it is shown
  // as a character.
  for (int c = 32; c < 256; ++c) l->SetGlyph(c, 0, 0, 10, 16);
}

// chars and colors need equal lengths, as the test walks both with one index. Each label starts
// with alignment 2, so an expected 2 means the text did not change it.
struct sRecordCase {
  const char* what;
  std::string text;
  std::string chars;
  std::vector<u32> colors;  // one per character
  int align;
};

TEST(ColorLabelTest, ParsesCodesIntoRecords) {
  // The 2 + 245 + 8 = 255 characters end exactly at FF00FF00, and the 45 ones after them must be
  // ignored. Reading even one more digit would shift the value and change the colour.
  const std::string longName = "0x" + std::string(245, '0') + "FF00FF00" + std::string(45, '1');
  // An unknown name is still consumed as a tag and gives colour 0. A leading tilde always takes
  // the next character with it, digit or not, and falls back to alignment 0; anywhere else it is
  // plain text. A section sign without a partner is shown.
  const std::vector<sRecordCase> cases = {
      {"red", S + "clRed" + S + "ab", "ab", {0xFFFF0000, 0xFFFF0000}, 2},
      {"green", S + "clGreen" + S + "a", "a", {0xFF00FF00}, 2},
      {"blue", S + "clBlue" + S + "a", "a", {0xFF0000FF}, 2},
      {"white", S + "clWhite" + S + "a", "a", {0xFFFFFFFF}, 2},
      {"names are case-sensitive", S + "clred" + S + "a", "a", {0}, 2},
      {"empty tag returns to the label colour", S + "clRed" + S + "a" + S + S + "b", "ab", {0xFFFF0000, LABEL_COLOR}, 2},
      {"hex tag", "x" + S + "0xFF00FF00" + S + "y", "xy", {LABEL_COLOR, 0xFF00FF00}, 2},
      {"hex digits in either case", S + "0xff00Ff0a" + S + "y", "y", {0xFF00FF0A}, 2},
      {"alignment code", "~1ab", "ab", {LABEL_COLOR, LABEL_COLOR}, 1},
      {"alignment code with no digit", "~xab", "ab", {LABEL_COLOR, LABEL_COLOR}, 0},
      {"a lone tilde", "~", "", {}, 0},
      {"tilde later is a character", "a~1", "a~1", {LABEL_COLOR, LABEL_COLOR, LABEL_COLOR}, 2},
      {"lone section sign is a character", "a" + S + "b", "a" + S + "b", {LABEL_COLOR, LABEL_COLOR, LABEL_COLOR}, 2},
      {"tag name read on 255 characters", S + longName + S + "z", "z", {0xFF00FF00}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cColorLabel l;
    l.SetColor(LABEL_COLOR);
    l.SetAlign(2);
    // Comes after SetColor and SetAlign: untagged characters take the label's colour, and a later
    // SetAlign would overwrite the alignment read from the text.
    l.SetText(c.text.c_str());
    const sColouredChar* r = l.GetColouredText();
    // An assertion, not an expectation, so that a wrong length stops the test before the loop
    // indexes the expected colours.
    ASSERT_EQ(l.GetLength(), static_cast<int>(c.chars.size()));
    for (size_t i = 0; i < c.chars.size(); ++i) {
      // The cast matters for the section sign: where char is signed, 0xA7 would compare as -89
      // instead of 167.
      EXPECT_EQ(r[i].ch, static_cast<u8>(c.chars[i]));
      EXPECT_EQ(r[i].color, c.colors[i]) << i;
    }
    EXPECT_EQ(r[c.chars.size()].ch, 0);
    EXPECT_EQ(l.GetAlign(), c.align);
  }
}

TEST(ColorLabelTest, LongTextsAreCutTo255Characters) {
  cColorLabel l;
  const std::string text = std::string(400, 'a');
  l.SetText(text.c_str());
  EXPECT_EQ(l.GetLength(), 255);
  char plain[300];
  l.GetText(plain, sizeof plain);
  EXPECT_EQ(std::string(plain), std::string(255, 'a'));
  // Tags do not count towards the limit, only shown characters do.
  std::string tagged;
  // Each round adds 8 bytes but one shown character, so the 255th character lies about 2040 bytes
  // into the text and must still be red.
  for (int i = 0; i < 300; ++i) tagged += S + "clRed" + S + "b";
  l.SetText(tagged.c_str());
  EXPECT_EQ(l.GetLength(), 255);
  EXPECT_EQ(l.GetColouredText()[254].color, 0xFFFF0000u);
}

TEST(ColorLabelTest, WidthSkipsTagsAndAlignmentCode) {
  cColorLabel l;
  EqualGlyphs(&l);
  l.SetSpacing(0.01f);
  // The width of one glyph including its spacing. Two characters are expected to give exactly
  // twice this, so spacing is counted after the last character too.
  const float one = l.GetTextWidth("a");
  ASSERT_GT(one, 0.01f);
  EXPECT_FLOAT_EQ(l.GetTextWidth(("~1" + S + "clRed" + S + "ab" + S + S).c_str()), 2 * one);
  EXPECT_FLOAT_EQ(l.GetTextWidth(("a" + S + "b").c_str()), 3 * one);  // a lone sign is drawn
  EXPECT_EQ(l.GetTextWidth(""), 0);
  EXPECT_FLOAT_EQ(l.GetTextWidth("~"), 0);
}

TEST(ColorLabelTest, JustificationWithoutGapsAddsNothing) {
  cColorLabel l;
  EqualGlyphs(&l);
  l.SetWidth(5);
  l.SetText("~3a");  // no space, one character: both divisors are 0
  EXPECT_EQ(l.GetJustifySpaceExtra(), 0);
  EXPECT_EQ(l.GetJustifyGapExtra(), 0);
  // Four characters with one space between them give non-zero divisors, 1 space and 3 gaps, so the
  // spare width is shared out to both.
  l.SetText("~3ab c");
  EXPECT_GT(l.GetJustifySpaceExtra(), 0);
  EXPECT_GT(l.GetJustifyGapExtra(), 0);
}

// The extras no owner drives yet: the Enter/M handler, the fade and pulse of the alpha, the delayed text, and the
// operations on coloured texts, which stay inside their 256 records.
TEST(ColorLabelTest, ExtrasAndRecordOperations) {
  cColorLabel l;
  l.SetColor(LABEL_COLOR);
  l.SetText("x");
  ASSERT_EQ(l.GetAutoUp(), 1);
  // With autoUp set, Enter presses on state 1 and lets go with a click on state 2. M then clears
  // autoUp, after which each Enter press flips the pressed state, 1 and then 0. The event stays at
  // its last value because nothing here resets it.
  const struct {
    int key, state, pressed, autoUp, event;
  } steps[] = {{DIK_RETURN, 1, 1, 1, 0},          {DIK_RETURN, 2, 0, 1, MENU_EVENT_CLICK},
               {DIK_M, 1, 0, 0, MENU_EVENT_CLICK}, {DIK_RETURN, 1, 1, 0, MENU_EVENT_CLICK},
               {DIK_RETURN, 1, 0, 0, MENU_EVENT_CLICK}};
  l.SetEvent(0);
  for (const auto& s : steps) {
    l.OnKey(s.key, s.state);
    EXPECT_EQ(l.IsPressed(), s.pressed) << s.key << " " << s.state;
    EXPECT_EQ(l.GetAutoUp(), s.autoUp);
    EXPECT_EQ(l.GetEvent(), s.event);
  }

  EXPECT_EQ(l.GetAlpha(), 255);
  // One step adds 0.5, so 254 needs two steps to reach 255, where the fade switches itself off.
  l.SetAlpha(254);
  l.SetFading(1);
  l.FadeInStep();
  EXPECT_FLOAT_EQ(l.GetAlpha(), 254.5f);
  EXPECT_EQ(l.IsFading(), 1);
  l.FadeInStep();
  EXPECT_FLOAT_EQ(l.GetAlpha(), 255);
  EXPECT_EQ(l.IsFading(), 0);
  // The pulse depends on the time and replaces the alpha outright: 255 from the fade becomes 128
  // at time 0. The global is put back to 0 afterwards.
  cTimer::LastTime = 0;
  l.PulseAlpha();
  EXPECT_FLOAT_EQ(l.GetAlpha(), 128);
  cTimer::LastTime = 707;  // a trough of the pulse
  l.PulseAlpha();
  EXPECT_FLOAT_EQ(l.GetAlpha(), 1);
  cTimer::LastTime = 0;

  cGameEngine::SimulatedTime = 1000;
  // The delay is in seconds and the clock in milliseconds: 1000 + 500 = 1500. At 1499 the old
  // one-character text must still stand, and at 1500 the new one is due, its tag parsed.
  l.SetTextDelayed((S + "clRed" + S + "later").c_str(), 0.5f);
  cGameEngine::SimulatedTime = 1499;
  l.UpdateDelayedText();
  EXPECT_EQ(l.GetLength(), 1);
  cGameEngine::SimulatedTime = 1500;
  l.UpdateDelayedText();
  ASSERT_EQ(l.GetLength(), 5);
  EXPECT_EQ(l.GetColouredText()[0].color, 0xFFFF0000u);
  l.SetText("y");
  l.UpdateDelayedText();  // taken once only
  EXPECT_EQ(l.GetLength(), 1);
  cGameEngine::SimulatedTime = 0;

  // 300 records with no ending one, so the operations have to stop by their own limit of 255 and
  // write the end at index 255 themselves.
  std::vector<sColouredChar> unended(300, sColouredChar{'q', 7});
  EXPECT_EQ(cColorLabel::CountRecords(unended.data()), 255);
  sColouredChar copy[COLOUR_TEXT_RECORDS];
  cColorLabel::CopyRecords(copy, unended.data());
  EXPECT_EQ(copy[254].ch, 'q');
  EXPECT_EQ(copy[255].ch, 0);
  char plain[4];
  // The size counts the terminator, so a buffer of 4 receives three characters.
  cColorLabel::ToPlain(unended.data(), plain, sizeof plain);
  EXPECT_STREQ(plain, "qqq");
  EXPECT_EQ(cColorLabel::CountRecords(nullptr), 0);
  EXPECT_EQ(cColorLabel::ReadHex("0xFF00FF00", 10), 0xFF00FF00u);
  // Reading stops at the first character that is no hex digit, so the 4 after the g is not used.
  EXPECT_EQ(cColorLabel::ReadHex("0x12g4", 6), 0x12u);
  EXPECT_EQ(cColorLabel::ReadHex("0x", 2), 0u);
}

class TextManagerTest : public ::testing::Test {
 protected:
  // A manager `chars` glyphs wide with `rows` rows.
  void Make(int rows, float chars) {
    sTextManagerDesc d{};
    d.rows = rows;
    d.rowsYOffset = 0.5f;
    d.size = 1;
    d.color = LABEL_COLOR;
    d.visible = 1;
    tm.Init(d);
    if (tm.GetLine(0)) {
      EqualGlyphs(tm.GetLine(0));
      tm.SetWidth(chars * tm.GetLine(0)->GetTextWidth("a"));
    }
  }
  std::string Line(int i) const {
    char out[300];
    tm.GetLine(i)->GetText(out, sizeof out);
    return out;
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> v;
    for (int i = 0; i < tm.GetLineCount(); ++i) v.push_back(Line(i));
    return v;
  }
  cTextManager tm;
};

TEST_F(TextManagerTest, WrapsWords) {
  // At width 8, "aaa bbb" takes 7 and the next word would need 11, so the line ends there and the
  // space at the break is dropped. At width 0 the text stays on one line and the label's limit
  // cuts it: 100 + 1 + 154 = 255.
  struct sCase {
    const char* what;
    std::string text;
    float width;
    std::vector<std::string> lines;
  } cases[] = {
      {"fits", "aaa bbb", 8, {"aaa bbb"}},
      {"breaks at the last fitting space", "aaa bbb ccc ddd", 8, {"aaa bbb", "ccc ddd"}},
      {"a long word is cut where it stops fitting", "abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
      {"width 0 never breaks", std::string(100, 'a') + " " + std::string(200, 'b'), 0,
       {std::string(100, 'a') + " " + std::string(154, 'b')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case with an empty manager; lines left from the case before would show up in
    // Lines().
    Make(20, c.width);
    tm.SetText(c.text.c_str());
    EXPECT_EQ(Lines(), c.lines);
  }
}

TEST_F(TextManagerTest, AlignmentCodeCentresEveryLine) {
  Make(20, 8);
  // The code stands once, in front of the first word, and has to reach all three lines. It takes
  // no width, so "aaa bbb" still fits.
  tm.SetText("~1aaa bbb ccc ddd eee");
  ASSERT_EQ(tm.GetLineCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(tm.GetLine(i)->GetAlign(), 1) << i;
  EXPECT_EQ(Line(1), "ccc ddd");
}

TEST_F(TextManagerTest, ColourCarriesUnlessALineHasItsOwnTag) {
  Make(20, 8);
  tm.SetText((S + "clRed" + S + "aaa bbb ccc").c_str());
  ASSERT_EQ(tm.GetLineCount(), 2);
  EXPECT_EQ(Line(1), "ccc");
  EXPECT_EQ(tm.GetLine(1)->GetColouredText()[0].color, 0xFFFF0000u);

  tm.Clear();
  tm.SetText((S + "clRed" + S + "aaa bbb " + S + "clBlue" + S + "ccc").c_str());
  ASSERT_EQ(tm.GetLineCount(), 2);
  EXPECT_EQ(tm.GetLine(0)->GetColouredText()[0].color, 0xFFFF0000u);
  EXPECT_EQ(tm.GetLine(1)->GetColouredText()[0].color, 0xFF0000FFu);
}

TEST_F(TextManagerTest, FullManagerScrollsUp) {
  Make(20, 10);
  // Adds 21 texts to 20 rows, so t0 is pushed out and t1 moves to the top.
  for (int i = 0; i <= 20; ++i) tm.SetText(("t" + std::to_string(i)).c_str());
  EXPECT_EQ(tm.GetLineCount(), 20);
  EXPECT_EQ(Line(0), "t1");
  EXPECT_EQ(Line(19), "t20");
}

TEST_F(TextManagerTest, NoRowsDoesNothing) {
  Make(0, 10);
  tm.SetText("text");
  tm.AddLine("text");
  tm.LoadFile("missing.txt");
  EXPECT_EQ(tm.GetLineCount(), 0);
  EXPECT_EQ(tm.GetLine(0), nullptr);
}

// Chat from other players: unclosed and oversized tags, very long texts and words stay inside the buffers and end.
TEST_F(TextManagerTest, HostileTextsStayBounded) {
  const std::vector<std::string> texts = {
      S, "~", S + std::string(400, 'x') + S + "a b", "a " + S + "clRed", std::string(20000, 'w'),
      std::string(5000, ' '), std::string(3000, '\xA7'), "~1" + std::string(600, 'q') + " " + S + S,
  };
  // At 0.5 not even one glyph fits, so the wrap must still move forward by itself; a loop that
  // waited for a fit would never end.
  for (float width : {0.0f, 1.0f, 0.5f, 30.0f}) {
    Make(3, width);
    for (const auto& t : texts) tm.SetText(t.c_str());
    EXPECT_LE(tm.GetLineCount(), 3);
    for (int i = 0; i < tm.GetLineCount(); ++i) EXPECT_LE(tm.GetLine(i)->GetLength(), 255);
  }
}

// Running code: the file's usable tokens become lines, shown one per interval; short files never hang the step.
class RunningCodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logOpen();
    cFileManager::Init(true);
    cGameEngine::SimulatedTime = 1000;
    // The directory member is built before SetUp and destroyed after TearDown, so it outlasts the
    // file manager.
    sTextManagerDesc d{};
    d.rows = 20;
    d.size = 1;
    effect.Init(d);
  }
  void TearDown() override { cFileManager::Done(); }
  std::vector<std::string> Shown(int steps) {
    std::vector<std::string> out;
    for (int i = 0; i < steps; ++i) {
      // Advances by the same 100 that the tests pass to LoadFile, so a line is due at each step. A
      // new line is noticed by a higher line count, which works only while the 20 rows are not
      // full.
      cGameEngine::SimulatedTime += 100;
      const int before = effect.GetLineCount();
      effect.Step();
      if (effect.GetLineCount() > before) {
        char t[300];
        effect.GetLine(effect.GetLineCount() - 1)->GetText(t, sizeof t);
        out.push_back(t);
      }
    }
    return out;
  }
  test::cTempDir dir;
  cRunningCodeEffect effect;
};

TEST_F(RunningCodeTest, TwoLinesAlternate) {
  test::WriteFile("code.txt", "first second\n");
  effect.LoadFile("code.txt", 100);
  // The second token comes first, so this also fixes where the sequence starts, not just that the
  // two take turns.
  EXPECT_EQ(Shown(4), (std::vector<std::string>{"second", "first", "second", "first"}));
}

TEST_F(RunningCodeTest, OneOrNoLineDoesNotHang) {
  test::WriteFile("one.txt", "only\n");
  effect.LoadFile("one.txt", 100);
  EXPECT_EQ(Shown(2), (std::vector<std::string>{"only", "only"}));
  test::WriteFile("none.txt", "\n");
  // Removes the lines already shown. After the load, the token from one.txt must not appear again
  // either.
  effect.Clear();
  effect.LoadFile("none.txt", 100);
  EXPECT_TRUE(Shown(2).empty());
  effect.LoadFile("missing.txt", 100);
  EXPECT_TRUE(Shown(2).empty());
}

TEST_F(RunningCodeTest, KeepsFiftyTokensOf1To253Characters) {
  // The 254 x are one too long and are skipped, so the 253 y become index 0. Tokens t0 to t48 fill
  // indexes 1 to 49, and the remaining eleven are dropped.
  std::string file = std::string(254, 'x') + " " + std::string(253, 'y') + "\n";
  for (int i = 0; i < 60; ++i) file += "t" + std::to_string(i) + "\n";
  test::WriteFile("many.txt", file);
  effect.LoadFile("many.txt", 100);
  ASSERT_EQ(effect.GetCodeLineCount(), 50);
  EXPECT_EQ(std::string(effect.GetCodeLine(0)), std::string(253, 'y'));
  EXPECT_EQ(std::string(effect.GetCodeLine(49)), "t48");
}

}  // namespace
