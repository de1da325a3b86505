// Buttons and label buttons: sizes from the texture rectangle, the state rectangles and the disabled tint, the
// turned hit box and the mask, the Enter and mouse sequences of each mode, the page's radio update, and label
// buttons with their state backgrounds, also as read from a description.
#include <algorithm>
#include <string>
#include <vector>

#include "gui/Button.h"
#include "gui/LabelButton.h"
#include "gui/MenuControll.h"
#include "gui/MenuPage.h"
#include "kernel/Events.h"
#include "kernel/GameEngine.h"
#include "tests/gui/LayerFixture.h"

namespace {

// Drives buttons and label buttons on a live layer and compares what they stage, report and post.
// SetUp brings up display, layers, atlas and engine in that order, as later steps build on earlier
// ones. Desc gives a working description that a test then alters, and Button turns it into a
// button the fixture owns. Drawing is checked through the vertices staged since the last
// BeginFrame, input through the button's own state and the ids that TakeEvents drains from the
// mailbox. The last test takes the longer path from a description file through the menu loader to
// a page.
class ButtonTest : public test::tLayerTest<RenderTest> {
 protected:
  // Calls RenderTest::SetUp by name instead of the tLayerTest version, so display and layers are
  // started here by hand. The atlas is written before MakeLayer names it, and the engine is
  // initialised before it hands out a mailbox.
  void SetUp() override {
    RenderTest::SetUp();
    StartDisplay();
    StartLayers();
    test::WriteCurve("fv/menu/slide.fv");
    test::WriteCurve("fv/Menu/flash.fv");
    test::WriteLayerTexture("atlas.tga", 256, 128, 0xFFFFFFFF);
    layer = MakeLayer("Atlas", "atlas.tga");
    GetMenuScreenScale(800, 600, &sx, &sy);
    cGameEngine::Init();
    task = cGameEngine::GenerateNewMailbox(Subscriber, 64);
  }
  void TearDown() override {
    // The buttons are built on the layer, so they go first. Left to the vector's own destructor
    // they would outlive the engine and the layers, because members are destroyed after TearDown.
    buttons.clear();
    cGameEngine::Done();
    test::tLayerTest<RenderTest>::TearDown();
  }
  static void Subscriber(sEvent* event) {
    if (event->id != EV_SYS_INIT) return;
    cGameEngine::SubscribeToEvent(EV_MENU_CLICK);
    cGameEngine::SubscribeToEvent(EV_MENU_ELEMENT_CHANGED);
  }
  // The ids posted since the last call.
  std::vector<u32> TakeEvents() {
    std::vector<u32> ids;
    // Bound by reference so that the engine's own box is emptied. The loop ends on a null event
    // and keeps the ids in posting order, so a comparison also checks which one came first.
    cMailbox& box = cGameEngine::Mailbox[task];
    while (const sEvent* e = box.GetEvent()) ids.push_back(e->id);
    return ids;
  }
  // The state rectangles form a grid of 32 by 16 texel cells: the column is mouse out or over, the
  // row is up or down, and the disabled rectangle lies in a third row ending at 48. Left and
  // bottom edges together are therefore enough to recognise a rectangle.
  sButtonDesc Desc(float w = 40, float h = 20) const {
    sButtonDesc d{};
    CopyTextField(d.name, "B");
    CopyTextField(d.group, "NULL");
    CopyTextField(d.mask, "<NONE>");
    d.texTopLeft.Set(0, 0, 0);
    d.texBottomRight.Set(64, 64, 0);
    d.width = w;
    d.height = h;
    d.stateCount = 1;
    d.enabled = d.visible = d.autoUp = 1;
    d.layer = layer;
    d.upMouseOut.Set(0, 0, 32, 16);
    d.upMouseOver.Set(32, 0, 64, 16);
    d.downMouseOut.Set(0, 16, 32, 32);
    d.downMouseOver.Set(32, 16, 64, 32);
    d.disabledRect.Set(0, 32, 32, 48);
    return d;
  }
  // The vector holds unique_ptrs, so the raw pointer handed back stays valid when later calls make
  // the vector grow. It dies with buttons.clear() in TearDown.
  cButton* Button(const sButtonDesc& d) {
    buttons.push_back(std::make_unique<cButton>());
    buttons.back()->Init(d);
    return buttons.back().get();
  }

  cLayer* layer = nullptr;
  float sx = 1, sy = 1;
  int task = 0;
  std::vector<std::unique_ptr<cButton>> buttons;
};

TEST_F(ButtonTest, SizesFromTheTextureRectangle) {
  // A size of -1 takes the size from the texture rectangle, here 64 by 64 texels. The height is
  // divided among the states, 64 / 2 = 32, while the width stays 64.
  sButtonDesc d = Desc(-1, -1);
  d.stateCount = 2;
  cButton* two = Button(d);
  EXPECT_FLOAT_EQ(two->GetWidth(), 64);
  EXPECT_FLOAT_EQ(two->GetHeight(), 32);
  // No state count is taken as one, so the whole height stays and nothing divides by zero.
  d.stateCount = 0;
  cButton* none = Button(d);
  EXPECT_EQ(none->GetStateCount(), 1);
  EXPECT_FLOAT_EQ(none->GetHeight(), 64);
  // A damaged rectangle gives 0, not an undefined conversion.
  d.texBottomRight.Set(1e30f, NAN, 0);
  cButton* broken = Button(d);
  EXPECT_FLOAT_EQ(broken->GetWidth(), 0);
  EXPECT_FLOAT_EQ(broken->GetHeight(), 0);
}

TEST_F(ButtonTest, StateRectangleByFocusCheckedAndEnabled) {
  cButton* b = Button(Desc());
  struct sCase {
    bool focus, checked, enabled;
    float left, bottom;  // texels of the rectangle drawn
    u32 colour;
  };
  // The last row is disabled yet checked. Its bottom of 32 says the checked rectangle is kept
  // under the 0x80999999 tint, since disabledRect would give 48.
  const sCase cases[] = {{false, false, true, 0, 16, 0xFFFFFFFF},
                         {true, false, true, 32, 16, 0xFFFFFFFF},
                         {false, true, true, 0, 32, 0xFFFFFFFF},
                         {true, true, true, 32, 32, 0xFFFFFFFF},
                         {false, true, false, 0, 32, 0x80999999}};
  for (const sCase& c : cases) {
    b->SetEnabled(c.enabled);
    b->SetFocus(c.focus);
    b->SetChecked(c.checked ? 1 : 0);
    // Empties the staged vertices, so the minimum and maximum below come from this one render and
    // not from earlier cases.
    cLayerManager::BeginFrame();
    b->Render();
    const auto v = test::StagedVertices();
    ASSERT_FALSE(v.empty());
    // Both start at the opposite end of the 0 to 1 texture range so that real vertices replace
    // them. For the focused, unchecked case the results are 32 / 256 = 0.125 and 16 / 128 = 0.125.
    float minU = 1, maxV = 0;
    for (const sMenuVertex& q : v) {
      minU = std::min(minU, q.u);
      maxV = std::max(maxV, q.v);
    }
    EXPECT_FLOAT_EQ(minU, c.left / 256) << c.focus << c.checked << c.enabled;
    EXPECT_FLOAT_EQ(maxV, c.bottom / 128) << c.focus << c.checked << c.enabled;
    EXPECT_EQ(v[0].colour, c.colour);
  }
  // Hidden, nothing is staged.
  b->SetVisible(false);
  cLayerManager::BeginFrame();
  b->Render();
  EXPECT_EQ(cLayerManager::GetStagedVertexCount(), 0);
}

TEST_F(ButtonTest, HitBoxTurnsAtQuarterAnglesAndMaskRefuses) {
  const float w = 40 * sx, h = 20 * sy;
  // A point inside the upright box's width but outside its height, and its mirror.
  const float px = w * 0.4f, py = h * 0.4f, far = w * 0.45f;
  struct sCase {
    float angle;
    bool wide, tall;  // hits at (far, 0) and at (0, far)
  };
  // The sides swap at quarter turns but not at 45 degrees. With equal scales the half sizes are 20
  // and 10 and far is 18: a truly rotated box at 45 would miss (18, 0), both turned offsets being
  // about 12.7, yet a hit is expected. -270 must act as 90.
  for (const sCase& c : {sCase{0, true, false}, sCase{45, true, false}, sCase{90, false, true},
                         sCase{-270, false, true}}) {
    sButtonDesc d = Desc();
    d.angle = c.angle;
    cButton* b = Button(d);
    EXPECT_EQ(b->HitTest(far, 0) == 1, c.wide) << c.angle;
    EXPECT_EQ(b->HitTest(0, far) == 1, c.tall) << c.angle;
  }
  // Strict edges.
  cButton* upright = Button(Desc());
  EXPECT_EQ(upright->HitTest(w / 2, 0), 0);
  EXPECT_EQ(upright->HitTest(px, py), 1);
  // A mask of one row "10": the right half refuses a point inside the rectangle.
  test::WriteFile("half.msk", "2 1\n10\n");
  sButtonDesc d = Desc();
  CopyTextField(d.mask, "half.msk");
  // The box is centred on the position, so px lies 0.9 of the way across, over the mask's second
  // cell, the 0. -px lies at 0.1, over the 1.
  cButton* masked = Button(d);
  EXPECT_EQ(masked->HitTest(-px, 0), 1);
  EXPECT_EQ(masked->HitTest(px, 0), 0);
}

TEST_F(ButtonTest, KeyAndMouseSequences) {
  enum { KEY, MOUSE, FORCED };
  // checked and event are the button's own state after the step; posted lists the ids that reached
  // the mailbox during it. State 1 is a press, 2 a release, and 3 comes between them and must
  // change nothing.
  struct sStep {
    int how, key, state;
    int checked, event;
    std::vector<u32> posted;
  };
  struct sCase {
    const char* what;
    int autoUp, groupId;
    std::vector<sStep> steps;
  };
  const u32 CLICK = EV_MENU_CLICK, CHANGED = EV_MENU_ELEMENT_CHANGED;
  // The CLICK id is posted on the press, while the button's own MENU_EVENT_CLICK appears on the
  // release; a forced press sets MENU_EVENT_MOUSE_CLICK at once. With autoUp 1 the release
  // unchecks the button, but the radio case, with its non-zero groupId, stays checked all the same
  // and posts CHANGED before CLICK.
  const sCase cases[] = {
      {"push",
       1,
       0,
       {{KEY, 0x1C, 1, 1, 0, {CLICK}}, {KEY, 0x1C, 3, 1, 0, {}}, {KEY, 0x1C, 2, 0, MENU_EVENT_CLICK, {}}}},
      {"toggle",
       0,
       0,
       {{KEY, 0x1C, 1, 1, 0, {CLICK}},
        {KEY, 0x1C, 2, 1, MENU_EVENT_CLICK, {}},
        {FORCED, 0, 1, 0, MENU_EVENT_MOUSE_CLICK, {CLICK}}}},
      {"radio", 1, 3, {{MOUSE, 0, 1, 1, 0, {CHANGED, CLICK}}, {MOUSE, 0, 2, 1, MENU_EVENT_CLICK, {}}}},
      {"keypad Enter and M ignored", 0, 0, {{KEY, 0x9C, 1, 0, 0, {}}, {KEY, 0x32, 1, 0, 0, {}}}},
  };
  for (const sCase& c : cases) {
    sButtonDesc d = Desc();
    d.autoUp = c.autoUp;
    d.groupId = c.groupId;
    cButton* b = Button(d);
    b->SetFocus(true);
    b->SetEvent(MENU_EVENT_NONE);
    // Drops ids left by the setup or the previous case, which would otherwise be counted in the
    // first step.
    TakeEvents();
    for (const sStep& s : c.steps) {
      if (s.how == KEY) b->OnKey(s.key, s.state, 0);
      if (s.how == MOUSE) b->OnMouseButton(0, 0, 0, s.state, 0);
      if (s.how == FORCED) b->OnMouseButton(0, 0, 0, s.state, 1);
      EXPECT_EQ(b->IsChecked(), s.checked) << c.what << " state " << s.state;
      EXPECT_EQ(b->GetEvent(), s.event) << c.what << " state " << s.state;
      EXPECT_EQ(TakeEvents(), s.posted) << c.what << " state " << s.state;
    }
  }
  // Without the focus, off the button or with another mouse button nothing happens.
  cButton* b = Button(Desc());
  b->OnKey(0x1C, 1, 0);
  // The focus is given now so that the two mouse calls fail for their own reasons: the point (1,
  // 1) is off the button, and the next call names mouse button 1.
  b->SetFocus(true);
  b->OnMouseButton(1, 1, 0, 1, 0);
  b->OnMouseButton(0, 0, 1, 1, 0);
  EXPECT_EQ(b->IsChecked(), 0);
  EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(ButtonTest, LabelButtonBackgroundsByState) {
  test::WriteLayerTexture("font.tga", 256, 64, 0xFFFFFFFF);
  test::WriteFile("font.fa", "0 0 8 16\n");
  sLabelDesc d{};
  CopyTextField(d.name, "LB");
  CopyTextField(d.caption, "go");
  CopyTextField(d.fontFile, "font.fa");
  CopyTextField(d.group, "NULL");
  d.height = d.size = 1;
  d.visible = d.enabled = d.autoUp = 1;
  d.opacity = 255;
  d.lengthLimit = 16;
  d.layer = MakeLayer("Font", "font.tga");
  d.grLayer = layer;
  d.position.Set(1, 2, 0);
  cLabelButton button;
  button.Init(d);
  // Each state's background is a one-cell grid of its own colour.
  for (int state = 0; state < LABEL_BUTTON_BACKGROUNDS; ++state) {
    button.CreateBackground(state);
    // The colour encodes the state, 0x10 for state 0 up to 0x50 for state 4, so the first vertex
    // drawn tells which background was chosen.
    button.SetBackgroundColor(state, 0x10 * (state + 1));
    button.SetBackgroundRows(state, 1);
    button.SetBackgroundColumns(state, 1);
    button.AddBackgroundCell(state, sImageGridCell{0, 0, 8, 8, 255, 0, 0, 0}, -1, -1);
  }
  button.CreateBackground(5);  // outside the states: nothing
  button.SetBackgroundColor(-1, 0);
  // A new background takes the label's x from the description. The loop below moves the label to 3
  // and expects the background to follow.
  EXPECT_EQ(button.GetBackground(0)->GetPosition().x, 1);
  struct sCase {
    bool focus, pressed, enabled;
    int state;
  };
  // The index is 1 for focus plus 2 for pressed, so both together give 3. Disabled overrides them:
  // the last row keeps both set and must still pick 4.
  const sCase cases[] = {{false, false, true, 0},
                         {true, false, true, 1},
                         {false, true, true, 2},
                         {true, true, true, 3},
                         {true, true, false, 4}};
  for (const sCase& c : cases) {
    button.SetEnabled(c.enabled);
    button.SetFocus(c.focus);
    button.SetPressed(c.pressed ? 1 : 0);
    button.SetPosition(3, 2, 0);
    cLayerManager::BeginFrame();
    button.DrawBackground();
    const auto v = test::StagedVertices();
    ASSERT_FALSE(v.empty()) << c.state;
    EXPECT_EQ(v[0].colour & 0xFFFFFF, 0x10u * (c.state + 1)) << c.state;
    EXPECT_FLOAT_EQ(button.GetBackground(c.state)->GetPosition().x, 3);
  }
  // Keypad Enter and M act on a label button.
  button.SetEnabled(true);
  button.SetFocus(true);
  button.SetPressed(0);
  // A plain button ignores these two codes. Here 0x9C presses the button and 0x32 clears autoUp,
  // which Init had set to 1.
  button.OnKey(0x9C, 1);
  EXPECT_EQ(button.IsPressed(), 1);
  button.OnKey(0x32, 1);
  EXPECT_EQ(button.GetAutoUp(), 0);
}

TEST_F(ButtonTest, DescriptionBlocksAndRadioGroupOnThePage) {
  test::WriteLayerTexture("font.tga", 256, 64, 0xFFFFFFFF);
  test::WriteFile("font.fa", "0 0 8 16\n");
  cMenuPage page;
  page.Init();
  // Blocks come with and without an opening brace, and the loader has to take both. The label
  // button describes FocusDown alone, which must land at index 3 with colour 0x20 and leave index
  // 0 empty.
  test::WriteFile(
      "page.dat",
      "INC_BEGIN\n layer L texture atlas.tga shader \"shaders\\\\halvo_pr.shd \" visible 1 }\n"
      " { button R1 layer L groupid 4 x_pos -5 width 40 height 20 texture_limits 0 0 64 64 }\n"
      " button R2 layer L groupid 4 x_pos 5 width 40 height 20 checked 1 texture_limits 0 0 64 64 }\n"
      " button P layer L x_pos 0 y_pos 5 width -1 height -1 state_num 2 texture_limits 0 0 64 64 }\n"
      " { labelbutton LB layer L grlayer L fontattrib_file_name font.fa groupid 4 create\n"
      "  FocusDown { 0x20 1 1 0 0 8 8 255 -1 -1 END\n }\n"
      "END\n");
  cMenuControll controll;
  controll.LoadMenu("page.dat", &page);
  // A missing name gives null, and dynamic_cast turns a wrong type into null as well, so one
  // assertion covers both. Its four printed flags show which element failed.
  auto find = [&](const char* n) { return page.FindByName(n) ? page.FindByName(n)->element : nullptr; };
  auto* r1 = dynamic_cast<cButton*>(find("R1"));
  auto* r2 = dynamic_cast<cButton*>(find("R2"));
  auto* p = dynamic_cast<cButton*>(find("P"));
  auto* lb = dynamic_cast<cLabelButton*>(find("LB"));
  ASSERT_TRUE(r1 && r2 && p && lb) << !!r1 << !!r2 << !!p << !!lb;
  EXPECT_FLOAT_EQ(p->GetHeight(), 32);
  ASSERT_NE(lb->GetBackground(3), nullptr);
  EXPECT_EQ(lb->GetBackground(0), nullptr);
  EXPECT_EQ(lb->GetBackground(3)->GetColor(), 0x20u);
  EXPECT_EQ(page.IsAnyActive(), 1);  // R2 starts checked

  // The pointer over R1 gives it the focus; a click checks it and the radio update unchecks its siblings.
  page.SetActive(true);
  page.SetVisible(true);
  // R1, R2 and LB share group 4, so the radio update has two siblings of different types to clear.
  lb->SetPressed(1);
  page.OnMouse(-5, 0);
  ASSERT_TRUE(r1->HasFocus());
  // Puts the page's pointer on R1's x_pos so that the click below lands on R1.
  page.mouseX = -5;
  page.OnMouseButton(0, 0, 3, 0, 0);
  EXPECT_EQ(r1->IsChecked(), 1);
  page.UncheckGroupSiblings();
  EXPECT_EQ(r1->IsChecked(), 1);
  EXPECT_EQ(r2->IsChecked(), 0);
  EXPECT_EQ(lb->IsPressed(), 0);
  // The third argument drops from 3 to 0 and completes the click: the check came with the press,
  // the event comes with the release.
  page.OnMouseButton(0, 0, 0, 0, 0);
  EXPECT_EQ(r1->GetEvent(), MENU_EVENT_CLICK);
  // The frame pass draws the buttons.
  ASSERT_EQ(render->BeginFrame(CLEAR_TARGET, sColor{0, 0, 0, 255}, 1.0f, 0), CR_OK);
  page.Process(0, 0, 0);
  EXPECT_GT(rec->draws.size(), 0u);
  // Runs while layers and engine are still up, since TearDown follows the test body.
  page.Done();
}

}  // namespace
