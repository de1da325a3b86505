// Labels over a synthetic glyph table: layout and alignment, captions and their limits, glyph files from outside,
// drawing (colours, shadow, pressed, justification, delayed captions) and the Enter and M keys.
#include <cmath>
#include <string>

#include "gui/Label.h"
#include "gui/MenuPage.h"
#include "kernel/Variables.h"
#include "kernel/GameEngine.h"
#include "tests/gui/LayerFixture.h"

namespace {

// Glyph of code 32 + i: 8 texels apart, (4 + i % 4) wide, 16 high.
std::string GlyphFile(int groups) {
  std::string out = "// synthetic glyphs\n";
  for (int i = 0; i < groups; ++i)
    out += std::to_string(i * 8) + " 0, " + std::to_string(i * 8 + 4 + i % 4) + " 16\n";
  return out;
}
float GlyphWidth(unsigned char c) { return float(4 + (c - 32) % 4); }

class cCountingLabel : public cLabel {
 public:
  int changes = 0;
  void OnCaptionChanged() override { ++changes; }
};

class LabelTest : public test::tLayerTest<RenderTest> {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    StartDisplay();
    StartLayers();
    test::WriteLayerTexture("font.tga", 256, 64, 0xFFFFFFFF);
    test::WriteFile("font.fa", GlyphFile(224));
    layer = MakeLayer("Font", "font.tga");
    GetMenuScreenScale(800, 600, &sx, &sy);
    cGameEngine::SimulatedTime = 0;
  }
  sLabelDesc Desc(const char* caption, int align = 0) const {
    sLabelDesc d{};
    CopyTextField(d.name, "L");
    CopyTextField(d.caption, caption);
    CopyTextField(d.fontFile, "font.fa");
    CopyTextField(d.group, "NULL");
    d.height = d.size = 1;
    d.align = align;
    d.color = 0xFF58685C;
    d.hiColor = 0x00FFFFFF;
    d.visible = d.enabled = d.autoUp = 1;
    d.opacity = 255;
    d.lengthLimit = 128;
    d.layer = layer;
    return d;
  }
  float Width(const std::string& t, float spacing = 0) const {
    float w = 0;
    for (unsigned char c : t) w += GlyphWidth(c) * sx + spacing;
    return w - spacing;
  }
  cLayer* layer = nullptr;
  float sx = 1, sy = 1;
};

TEST_F(LabelTest, WidthAndAlignment) {
  struct sCase {
    int align;
    float spacing;
    float offset;  // in widths of the text
  };
  for (const sCase& c : {sCase{0, 0, 0}, {1, 0, 0.5f}, {2, 0.1f, 1}, {7, 0, 1}, {3, 0, 0}}) {
    sLabelDesc d = Desc("Abc d", c.align);
    d.spacing = c.spacing;
    cLabel label;
    label.Init(d);
    const float w = Width("Abc d", c.align == 3 ? 0 : c.spacing) - (c.align == 3 ? c.spacing : 0);
    EXPECT_NEAR(label.GetCaptionWidth(), w, 1e-5) << c.align;
    EXPECT_NEAR(label.GetAlignOffset(), w * c.offset, 1e-5) << c.align;
  }
  cLabel label;
  label.Init(Desc("x"));
  EXPECT_NEAR(label.GetTextWidth("~1ab"), Width("ab"), 1e-5);
  EXPECT_EQ(label.GetTextWidth(""), 0);
}

TEST_F(LabelTest, CaptionsUpperCaseAndLimits) {
  cCountingLabel label;
  sLabelDesc d = Desc("");
  label.Init(d);
  label.changes = 0;
  label.SetCaption("abc");
  label.SetCaption("abc");
  EXPECT_EQ(label.changes, 1);
  d.upCase = 1;
  cCountingLabel upper;
  upper.Init(d);
  upper.changes = 0;
  upper.SetCaption("ab\xE0\x01");
  upper.SetCaption("ab\xE0\x01");
  EXPECT_EQ(upper.changes, 2) << "the shown text differs from the caption";
  EXPECT_STREQ(upper.GetText(), "AB\xC0\x01");
  EXPECT_STREQ(upper.GetCaption(), "ab\xE0\x01");

  d.upCase = 0;
  d.lengthLimit = 1000;
  cLabel longOne;
  longOne.Init(d);
  EXPECT_EQ(longOne.GetLengthLimit(), 256);
  longOne.SetCaption(std::string(400, 'x').c_str());
  EXPECT_EQ(std::string(longOne.GetCaption()).size(), 256u);
  longOne.SetLengthLimit(5);
  EXPECT_STREQ(longOne.GetText(), "xxxxx");
  longOne.SetCaption("abcdefgh");
  EXPECT_STREQ(longOne.GetCaption(), "abcde");
}

TEST_F(LabelTest, GlyphFilesFromOutside) {
  struct sCase {
    const char* what;
    std::string text;
    float firstWidth;
    const char* log;
  };
  const sCase cases[] = {
      {"f1.fa", GlyphFile(300), 4, "*** cLabel::LoadFont - More than 256 glyphs, the rest is not read: f1.fa"},
      {"f2.fa", GlyphFile(3) + "1 2", 4, "*** cLabel::LoadFont - Incomplete last glyph dropped: f2.fa"},
      {"f3.fa", "nan 0 1e30 16 -inf 0 5 16", 0, nullptr},
  };
  for (const sCase& c : cases) {
    test::WriteFile(c.what, c.text);
    cLabel label;
    label.Init(Desc("a"));
    label.LoadFont(c.what);
    EXPECT_FLOAT_EQ(label.GetGlyph(32)[2] - label.GetGlyph(32)[0], c.firstWidth) << c.what;
    if (c.log) {
      EXPECT_TRUE(Logged(c.log)) << c.what;
    }
    for (int i = 32; i < 256; ++i) EXPECT_TRUE(std::isfinite(label.GetGlyph(i)[2]));
  }
  cLabel label;
  label.Init(Desc("a"));
  label.LoadFont("none.fa");
  EXPECT_TRUE(Logged("none.fa Not Found!!!"));
}

// Labels share what a glyph file gave while its bytes stay the same: a file rewritten under the same name is read
// anew, and every label that reads a damaged file logs it.
TEST_F(LabelTest, GlyphFilesAreReadAgainWhenTheyChange) {
  const auto firstWidth = [&](const char* file) {
    cLabel label;
    label.Init(Desc("a"));
    label.LoadFont(file);
    return label.GetGlyph(32)[2] - label.GetGlyph(32)[0];
  };
  struct sStep {
    std::string text;
    float width;
  };
  const sStep steps[] = {{GlyphFile(224), 4}, {"0 0 9 16", 9}, {"0 0 9 16", 9}, {GlyphFile(224), 4}};
  for (const sStep& step : steps) {
    test::WriteFile("shared.fa", step.text);
    EXPECT_FLOAT_EQ(firstWidth("shared.fa"), step.width) << step.text.substr(0, 20);
  }

  test::WriteFile("cut.fa", GlyphFile(3) + "1 2");
  EXPECT_FLOAT_EQ(firstWidth("cut.fa"), 4);
  EXPECT_FLOAT_EQ(firstWidth("cut.fa"), 4);
  const std::string log = test::ReadFile("debug.log");
  const std::string line = "*** cLabel::LoadFont - Incomplete last glyph dropped: cut.fa";
  int times = 0;
  for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++times;
  EXPECT_EQ(times, 2);
}

TEST_F(LabelTest, DrawingColoursShadowPressedAndJustified) {
  sLabelDesc d = Desc("ab");
  d.shadow = 1;
  cLabel label;
  label.Init(d);
  cLayerManager::BeginFrame();
  label.Render(100, 100, 0);
  auto v = test::StagedVertices();
  ASSERT_EQ(v.size(), 4u * 6);  // two glyphs, each with its shadow
  EXPECT_EQ(v[0].colour, 0xFF000000u);
  EXPECT_EQ(v[6].colour, 0xFF58685Cu);
  label.SetEnabled(false);
  cLayerManager::BeginFrame();
  label.Render(100, 100, 0);
  EXPECT_EQ(test::StagedVertices()[6].colour, (255u << 23) | 0x999999u);
  EXPECT_EQ(test::StagedVertices()[0].colour, (254u << 23));
  label.SetEnabled(true);
  label.pulsing = 1;
  label.SetColor(0x0058685C);  // the colour's own alpha bits would stay set
  // The alpha at simulated times (ms) where sin(t / 100) is 0, about 0.48, about 1 and about -1.
  for (const auto& [ms, alpha] : {std::pair{0u, 127u}, {50u, 188u}, {157u, 254u}, {471u, 0u}}) {
    cGameEngine::SimulatedTime = ms;
    cLayerManager::BeginFrame();
    label.Render(100, 100, 0);
    const auto staged = test::StagedVertices();
    if (alpha == 0) {
      EXPECT_TRUE(staged.empty()) << "a label pulsed clear leaves its glyphs out";
      continue;
    }
    ASSERT_EQ(staged.size(), 4u * 6) << ms;
    EXPECT_EQ(staged[6].colour >> 24, alpha) << ms;
  }

  // One non-space character justified: nothing becomes infinite.
  sLabelDesc j = Desc("a ", 3);
  j.width = 10;
  cLabel justified;
  justified.Init(j);
  cLayerManager::BeginFrame();
  justified.Render(100, 100, 0);
  for (const sMenuVertex& p : test::StagedVertices()) EXPECT_TRUE(std::isfinite(p.x));

  // A delayed caption appears once its time has come.
  cLabel later;
  later.Init(Desc("old"));
  cGameEngine::SimulatedTime = 1000;
  later.SetCaptionDelayed("new", 0.5f);
  cGameEngine::SimulatedTime = 1400;
  later.Render(100, 100, 0);
  EXPECT_STREQ(later.GetCaption(), "old");
  cGameEngine::SimulatedTime = 1500;
  later.Render(100, 100, 0);
  EXPECT_STREQ(later.GetCaption(), "new");
}

// Glyph quads on the menu plane, read back unsnapped (the credits switch the pixel snap off): the pen, spacing,
// shadow and pressed offsets, justified advances, codes below 32 on glyph 0, and the focused width.
TEST_F(LabelTest, GlyphQuadsOffsetsAndAdvances) {
  static s32* credits = nullptr;
  cVariables::GetIntPointer("Menu.CreditsVisible", &credits);
  *credits = 1;
  // The left edge, bottom and u of the left edge of every glyph quad staged, shadows included.
  struct sQuad {
    float x, y, u;
  };
  auto quads = [&](cLabel& label) {
    cLayerManager::BeginFrame();
    label.Render(100, 100, 0);
    std::vector<sQuad> out;
    const auto v = test::StagedVertices();
    for (size_t i = 0; i + 5 < v.size(); i += 6)  // corner 0 of a quad is the third vertex staged
      out.push_back({(v[i + 2].x - 399.5f) * sx, (v[i + 2].y - 299.5f) * sy, v[i + 2].u});
    return out;
  };
  const float a = 5 * sx, b = 6 * sx, space = 4 * sx;  // glyph widths of 'a', 'b' and ' '
  struct sCase {
    const char* what;
    const char* caption;
    int align, shadow, pressed;
    float spacing, width;
    std::vector<sQuad> expected;
  };
  const float ua = 65 * 8 / 256.0f, ub = 66 * 8 / 256.0f;  // u of the left edges of 'a' and 'b'
  const float centred = 1 - (a + b) / 2;
  const float free = 10 - (a + space + b);  // justified over 10 units: one gap, one space
  const float extra = free * 1 * 0.25f, spaceFactor = free * 4 * sx * 0.75f + 1;
  const sCase cases[] = {
      {"spacing", "ab", 0, 0, 0, 0.1f, 0, {{1, 2, ua}, {1 + a + 0.1f, 2, ub}}},
      {"centred", "ab", 1, 0, 0, 0, 0, {{centred, 2, ua}, {centred + a, 2, ub}}},
      {"shadow", "a", 0, 1, 0, 0, 0, {{1.05f, 1.975f, ua}, {1, 2, ua}}},
      {"pressed", "a", 0, 1, 1, 0, 0, {{1.03f, 1.92f, ua}, {1.03f, 1.97f, ua}}},
      {"below 32", "\x01", 0, 0, 0, 0, 0, {{1, 2, 0}}},
      {"justified", "a b", 3, 0, 0, 0, 10,
       {{1, 2, ua}, {1 + a + extra, 2, 0}, {1 + a + extra + space * spaceFactor, 2, ub}}},
  };
  for (const sCase& c : cases) {
    sLabelDesc d = Desc(c.caption, c.align);
    d.position.Set(1, 2, 0);
    d.shadow = c.shadow;
    d.spacing = c.spacing;
    d.width = static_cast<s32>(c.width);
    cLabel label;
    label.Init(d);
    label.SetPressed(c.pressed);
    const auto q = quads(label);
    ASSERT_EQ(q.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < q.size(); ++i) {
      EXPECT_NEAR(q[i].x, c.expected[i].x, 1e-4) << c.what << " quad " << i;
      EXPECT_NEAR(q[i].y, c.expected[i].y, 1e-4) << c.what << " quad " << i;
      EXPECT_FLOAT_EQ(q[i].u, c.expected[i].u) << c.what << " quad " << i;
    }
  }
  *credits = 0;

  // The focused width leaves the last character (an input box's caret) out, except on a plain label.
  for (int type : {MENU_TYPE_LABEL, MENU_TYPE_INPUTBOX, MENU_TYPE_LABELBUTTON}) {
    cLabel label;
    label.Init(Desc("ab"));
    label.type = type;
    label.SetFocus(true);
    label.SetCaption("ba");
    EXPECT_NEAR(label.GetCaptionWidth(), type == MENU_TYPE_LABEL ? a + b : b, 1e-5) << type;
  }

  // Alignment -1 takes the page's label alignment.
  test::WriteCurve("fv/menu/slide.fv");
  cMenuPage page;
  page.Init();
  page.SetLabelAlignDefault(2);
  EXPECT_EQ(page.AddLabel(Desc("x", -1))->GetAlign(), 2);
  EXPECT_EQ(page.AddLabel(Desc("x", 1))->GetAlign(), 1);
  page.Done();
}

TEST_F(LabelTest, EnterAndMKeys) {
  struct sStep {
    int key, state;
    int pressed, autoUp, event;
  };
  struct sCase {
    const char* what;
    int autoUp, groupId;
    std::vector<sStep> steps;
  };
  const sCase cases[] = {
      {"push", 1, 0, {{0x1C, 1, 1, 1, 0}, {0x1C, 3, 1, 1, 0}, {0x1C, 2, 0, 1, MENU_EVENT_CLICK}}},
      {"toggle", 0, 0, {{0x9C, 1, 1, 0, 0}, {0x9C, 2, 1, 0, MENU_EVENT_CLICK}, {0x1C, 1, 0, 0, MENU_EVENT_CLICK}}},
      {"radio", 1, 2, {{0x1C, 1, 1, 1, 0}, {0x1C, 2, 1, 1, MENU_EVENT_CLICK}}},
      {"M switches auto-up", 1, 0, {{0x32, 1, 0, 0, 0}, {0x32, 2, 0, 0, 0}, {0x32, 1, 0, 1, 0}}},
  };
  for (const sCase& c : cases) {
    sLabelDesc d = Desc("ok");
    d.autoUp = c.autoUp;
    d.groupId = c.groupId;
    d.tabStop = 1;
    cLabel label;
    label.Init(d);
    label.SetFocus(true);
    label.SetEvent(0);
    for (const sStep& s : c.steps) {
      label.OnKey(s.key, s.state);
      EXPECT_EQ(label.IsPressed(), s.pressed) << c.what << " key " << s.key << " state " << s.state;
      EXPECT_EQ(label.GetAutoUp(), s.autoUp) << c.what;
      EXPECT_EQ(label.GetEvent(), s.event) << c.what;
    }
  }
  cLabel unfocused;
  unfocused.Init(Desc("x"));
  unfocused.SetEvent(0);
  unfocused.OnKey(0x1C, 2);
  EXPECT_EQ(unfocused.GetEvent(), 0);
}

// The page hands every mouse button to a label as the left one: a right click on a focused label clicks it, as it
// clicks a focused button.
TEST_F(LabelTest, PageMouseClicksWithAnyButton) {
  test::WriteCurve("fv/menu/slide.fv");
  cMenuPage page;
  page.Init();
  sLabelDesc d = Desc("okay");
  d.tabStop = 1;
  cLabel* label = page.AddLabel(d);
  page.SetActive(true);
  page.SetVisible(true);
  page.SetFocusByName("L");
  ASSERT_TRUE(label->HasFocus());
  ASSERT_TRUE(label->HitTest(0.05f, 0.5f));
  label->SetEvent(0);
  page.mouseX = 0.05f;
  page.mouseY = 0.5f;
  page.OnMouseButton(0, 0, 3, 0, 1);
  EXPECT_EQ(label->IsPressed(), 1);
  page.OnMouseButton(0, 0, 0, 0, 1);
  EXPECT_EQ(label->GetEvent(), MENU_EVENT_CLICK);
  page.Done();
}

}  // namespace
