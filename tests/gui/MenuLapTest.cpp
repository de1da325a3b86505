// Menulap rows and their slider: the children of each kind, slider values by dragging, the volume events, keys
// and the mouse while disabled or sliding, the caption placement, damaged steps, and the page's row operations.
#include <cmath>
#include <string>
#include <vector>

#include "gui/Button.h"
#include "gui/InputBox.h"
#include "gui/KeyNameBox.h"
#include "gui/MenuElementFactory.h"
#include "gui/MenuLap.h"
#include "gui/Slider.h"
#include "kernel/Input.h"
#include "platform/input/DirectInput.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/LayerFixture.h"

namespace {

std::vector<int> Volumes;
// Subscribes its mailbox when EV_SYS_INIT arrives and does nothing with other events, so the tests
// read the posted volumes themselves through TakeVolumes.
void VolumeSubscriber(sEvent* event) {
  if (event->id == EV_SYS_INIT) cGameEngine::SubscribeToEvent(EV_SFX_MUSIC_VOLUME);
}

class MenuLapTest : public test::cPageTest {
 protected:
  void SetUp() override {
    cPageTest::SetUp();
    test::WriteCurve("fv/menu/flash.fv");
    // The returned number is kept because TakeVolumes uses it as the index into
    // cGameEngine::Mailbox.
    volumeTask = cGameEngine::GenerateNewMailbox(VolumeSubscriber, 200);
    // The clock is static and the sliding test moves it forward, so each test sets it back to 0
    // first.
    cGameEngine::SimulatedTime = 0;
  }
  void TearDown() override {
    // The mouse state is static as well, and Drag leaves the button held. Without this release the
    // next test would start with a pressed button.
    SetMouse(false);
    cPageTest::TearDown();
  }
  // Builds an enabled row with home at (1, 2) and out position at (-20, 2). The value
  // initialisation leaves function, groupId, tag and sliderAlign at 0, so a test sets just the
  // fields it is about.
  static sMenuLapDesc Desc(const char* name, int kind) {
    sMenuLapDesc d{};
    CopyTextField(d.name, name);
    CopyTextField(d.caption, "Music");
    d.position.Set(1, 2, 0);
    d.outPosition.Set(-20, 2, 0);
    d.enabled = 1;
    d.kind = kind;
    d.states = 2;
    d.width = 200;
    d.height = 30;
    d.captionColor = 0xFF102030;
    d.captionHiColor = 0xFFFFFFFF;
    d.captionSize = d.captionHeight = 1;
    d.captionYOffset = 0.5f;
    d.maxValue = 100;
    d.step = 1;
    return d;
  }
  // Goes through the default factory, as a loaded menu element would, and the row ends up on the
  // fixture's page. The cast gives null if the factory returned something other than a menulap.
  cMenuLap* Make(const sMenuLapDesc& d) {
    return dynamic_cast<cMenuLap*>(cMenuElementFactory::Default().Create(&page, MENU_TYPE_MENULAP, &d));
  }
  // Writes the DirectInput state, where the high bit 0x80 means pressed, and the engine's own
  // button array together, so that the two agree.
  static void SetMouse(bool held) {
    cInput::dims2.rgbButtons[0] = held ? 0x80 : 0;
    cInput::mousebuttons[0] = held ? 1 : 0;
  }
  // Drags the knob to `dx` along the track and runs one frame.
  static void Drag(cMenuLap* lap, float dx) {
    const cVector& at = lap->GetSlider()->GetPosition();
    // The button is set before Process runs and stays held afterwards, so successive calls form
    // one continuous drag.
    SetMouse(true);
    lap->Process(at.x + dx, at.y - 0.5f);
  }
  // Empties the mailbox and returns the posted integers in order. A call whose result is ignored
  // discards what was posted so far.
  std::vector<int> TakeVolumes() {
    std::vector<int> out;
    cMailbox& box = cGameEngine::Mailbox[volumeTask];
    while (sEvent* e = box.GetEvent()) out.push_back(*static_cast<int*>(e->data));
    return out;
  }
  int volumeTask = 0;
};

TEST_F(MenuLapTest, ChildrenOfEachKind) {
  const struct {
    int kind;
    const char* baseName;  // "" for none
    bool caption, slider, input, keyName;
    int autoUp;
  } rows[] = {
      {MENULAP_PLAIN, "Alap_Row", true, false, false, false, 1},
      {MENULAP_TOGGLE, "Alap", true, false, false, false, 0},
      {MENULAP_SLIDER, "Alap_Row", true, true, false, false, 1},
      {MENULAP_INPUT, "Alap_Row", false, false, true, false, 1},
      {MENULAP_KEYNAME, "Alap_Row", false, false, false, true, 1},
      {7, "", true, false, false, false, 0},
      {-1, "", true, false, false, false, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.kind);
    cMenuLap* lap = Make(Desc("Row", r.kind));
    ASSERT_NE(lap, nullptr);
    // An empty baseName stands for a kind without a base button, which is what the numbers 7 and
    // -1 on either side of the table give.
    ASSERT_EQ(lap->GetBaseButton() != nullptr, r.baseName[0] != 0);
    if (lap->GetBaseButton()) {
      EXPECT_STREQ(lap->GetBaseButton()->GetName(), r.baseName);
      EXPECT_EQ(lap->GetBaseButton()->GetAutoUp(), r.autoUp);
    }
    EXPECT_EQ(lap->GetCaptionLabel() != nullptr, r.caption);
    EXPECT_EQ(lap->GetSlider() != nullptr, r.slider);
    EXPECT_EQ(lap->GetPercentLabel() != nullptr, r.slider);
    EXPECT_EQ(lap->GetInputBox() != nullptr, r.input);
    EXPECT_EQ(lap->GetKeyNameBox() != nullptr, r.keyName);
    EXPECT_STREQ(lap->GetText(), r.keyName ? "-" : "Music");  // the key-name box shows its key
    // An input row reports the limit of its box; a row without an input box reports -1.
    EXPECT_EQ(lap->GetInputLengthLimit(), r.input ? INPUTBOX_MAX_TEXT : -1);
    // Each row is called "Row", so it is removed before the next one is made. This also lets the
    // test end with an empty page.
    page.RemoveMenuLap(lap);
  }
  EXPECT_EQ(page.count, 0);
}

TEST_F(MenuLapTest, SliderValuesByDraggingAndSetValue) {
  cMenuLap* lap = Make(Desc("Volume", MENULAP_SLIDER));
  page.SetFocusByName("Volume");
  ASSERT_TRUE(lap->GetSlider()->HasFocus());
  std::vector<int> seen;
  for (int i = 0; i <= 1000; ++i) {
    // Sweeps 1001 points from 0.0001 to SLIDER_TRACK - 0.0001. The small inset keeps both end
    // points inside the track despite float rounding.
    Drag(lap, 0.0001f + i * (SLIDER_TRACK - 0.0002f) / 1000);
    seen.push_back(lap->GetValue());
  }
  EXPECT_EQ(seen.front(), 0);
  EXPECT_EQ(seen.back(), 100);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1], seen[i]);
  // With maximum 100 and step 1 there are 101 values for 1001 samples, about ten each, so a value
  // missing from the list was skipped by the rounding.
  for (int v = 0; v <= 100; ++v) EXPECT_NE(std::find(seen.begin(), seen.end(), v), seen.end()) << v;
  EXPECT_TRUE(lap->GetSlider()->IsDragging());
  Drag(lap, SLIDER_TRACK - 0.0001f);
  EXPECT_STREQ(lap->GetPercentLabel()->GetCaption(), "100");
  // Outside the track, or with the button up, the knob stays.
  Drag(lap, 7.5f);
  EXPECT_EQ(lap->GetValue(), 100);
  EXPECT_FALSE(lap->GetSlider()->IsDragging());
  lap->SetValue(50);
  EXPECT_EQ(lap->GetValue(), 50);
  // Damaged steps from a file: 0, and a maximum below the step.
  for (auto [max, step] : {std::pair{100, 0}, std::pair{3, 10}, std::pair{0, 0}, std::pair{-5, -2}}) {
    // The name differs from "Volume" because that row is still on the page and the focus is set by
    // name.
    sMenuLapDesc d = Desc("Odd", MENULAP_SLIDER);
    d.maxValue = max;
    d.step = step;
    cMenuLap* odd = Make(d);
    odd->SetValue(1);
    // The exact value is left open for these steps; the row must survive the calls and not report
    // a negative number.
    EXPECT_GE(odd->GetValue(), 0) << max << " " << step;
    page.SetFocusByName("Odd");
    Drag(odd, 3.4f);
    EXPECT_GE(odd->GetValue(), 0);
    page.RemoveMenuLap(odd);
  }
}

TEST_F(MenuLapTest, FunctionPostsItsVolumeOncePerChange) {
  sMenuLapDesc d = Desc("Music", MENULAP_SLIDER);
  d.function = 3;
  cMenuLap* lap = Make(d);
  page.SetFocusByName("Music");
  // Drops whatever creating the row and giving it the focus may have posted, so the counts below
  // cover the drags alone.
  TakeVolumes();
  Drag(lap, 3.4f);
  Drag(lap, 3.4f);
  Drag(lap, 3.41f);  // the same whole value
  std::vector<int> got = TakeVolumes();
  // Three drags give one event: the first moves the value to 50, and the other two also end at 50,
  // which is no change.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], 50);
  Drag(lap, 6.7f);
  got = TakeVolumes();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], 99);
  // Another function posts nothing to the music subscriber; a function beyond the table posts nothing.
  d.function = 9;
  // A new name lets SetFocusByName pick this row instead of "Music", which stays on the page.
  CopyTextField(d.name, "Odd");
  cMenuLap* odd = Make(d);
  page.SetFocusByName("Odd");
  Drag(odd, 2);
  EXPECT_TRUE(TakeVolumes().empty());
}

TEST_F(MenuLapTest, DisabledSlidingAndOtherKindsIgnoreInput) {
  sMenuLapDesc d = Desc("Off", MENULAP_PLAIN);
  d.enabled = 0;
  cMenuLap* off = Make(d);
  EXPECT_EQ(off->GetCaptionLabel()->GetColor(), 0x30000000u);
  // The focus is set on the row directly, so the key below meets a focused row that is disabled.
  off->SetFocus(true);
  off->OnKey(DIK_RETURN, 1, 0);
  EXPECT_EQ(off->GetBaseButton()->IsChecked(), 0);

  cMenuLap* row = Make(Desc("Row", MENULAP_TOGGLE));
  page.SetFocusByName("Row");
  row->OnKey(DIK_RETURN, 1, 0);
  EXPECT_EQ(row->IsChecked(), 1);
  EXPECT_EQ(page.IsAnyActive(), 1);
  row->OnKey(DIK_RETURN, 1, 0);
  EXPECT_EQ(row->IsChecked(), 0);
  // While sliding, keys and the mouse are ignored; the slide ends at home.
  row->SlideIn(1.0f, 0, 0);
  EXPECT_FLOAT_EQ(row->GetPosition().x, -20);
  row->OnKey(DIK_RETURN, 1, 0);
  EXPECT_EQ(row->IsChecked(), 0);
  // The point tested is where the row stands at this moment, so the miss comes from the slide and
  // not from the distance.
  EXPECT_EQ(row->HitTest(-20, 2), 0);
  // Steps the clock by 100 ms up to 1200, a little beyond the slide's 1.0. The bound makes a slide
  // that never ends fail the check below instead of looping forever.
  for (int ms = 0; ms <= 1200 && row->IsSliding(); ms += 100) {
    cGameEngine::SimulatedTime = static_cast<u32>(ms);
    row->Process(0, 0);
  }
  EXPECT_FALSE(row->IsSliding());
  EXPECT_FLOAT_EQ(row->GetPosition().x, 1);
  // The base button is an element of its own and must have travelled with the row.
  EXPECT_FLOAT_EQ(row->GetBaseButton()->GetPosition().x, 1);

  // A kind beyond the table has no base button and never clicks.
  cMenuLap* odd = Make(Desc("Odd", 9));
  page.SetFocusByName("Odd");
  odd->OnKey(DIK_RETURN, 1, 0);
  odd->OnKey(DIK_RETURN, 2, 0);
  odd->OnMouseButton(1, 2, 0, 1, 1);
  odd->Process(0, 0);
  EXPECT_NE(odd->GetEvent(), MENU_EVENT_CLICK);
  EXPECT_EQ(odd->GetCheckedState(), 0);
}

TEST_F(MenuLapTest, CaptionPlacementBySliderAlign) {
  const struct {
    int align;
    float x;
  } rows[] = {{0, 1.4f}, {1, 3.0f}, {2, 1.5f}};  // 2: where Init put it (x + 0.5)
  for (const auto& r : rows) {
    sMenuLapDesc d = Desc("Row", MENULAP_PLAIN);
    d.sliderAlign = r.align;
    cMenuLap* lap = Make(d);
    // With the row's home at x = 1, align 0 puts the caption at x + 0.4 and align 1 at x + 2.
    EXPECT_FLOAT_EQ(lap->GetCaptionLabel()->GetPosition().x, r.x) << r.align;
    EXPECT_FLOAT_EQ(lap->GetCaptionLabel()->GetPosition().y, 1.5f);
    page.RemoveMenuLap(lap);
  }
}

TEST_F(MenuLapTest, PageRowOperations) {
  sMenuLapDesc d = Desc("A", MENULAP_PLAIN);
  d.groupId = 4;
  d.tag = 1;
  cMenuLap* a = Make(d);
  CopyTextField(d.name, "B");
  cMenuLap* b = Make(d);
  CopyTextField(d.name, "C");
  d.groupId = 5;
  Make(d);
  EXPECT_EQ(page.CountMenuLapsInGroup(4), 2);
  EXPECT_EQ(page.GetCheckedIndex(4), -1);
  page.CheckMenuLapInGroup(b);
  // The index counts from 0 within the group in creation order, so b, the second row of group 4,
  // gives 1. Before any check it was -1.
  EXPECT_EQ(page.GetCheckedIndex(4), 1);
  EXPECT_EQ(page.GetCheckedMenuLap(4), b);
  page.CheckMenuLapInGroup(a);
  EXPECT_EQ(page.GetCheckedMenuLap(4), a);
  EXPECT_EQ(b->IsChecked(), 0);
  EXPECT_EQ(page.CountKeyedMenuLaps(), 3);
  // Scrolling: three keyed rows, one visible: down by 5 moves only 2 rows up.
  page.menuLapVisibleRows = 1;
  page.ScrollMenuLapsDown(5, 0.1f, 1, 0);
  EXPECT_EQ(page.menuLapFirstRow, 2);
  // Each scrolled row shifts the home by 2.8, so two rows take a from 2 to 7.6.
  EXPECT_FLOAT_EQ(a->GetHomePosition().y, 2 + 2 * 2.8f);
  page.ScrollMenuLapsUp(9, 0.1f, 1, 0);
  EXPECT_EQ(page.menuLapFirstRow, 0);
  // Compared with a tolerance because adding the row offsets and taking them away again need not
  // restore exactly 2 in floats.
  EXPECT_NEAR(a->GetHomePosition().y, 2, 1e-5);
  // Slide-ins from the page start at the out position.
  page.StartElementSlideIns(1, 0);
  EXPECT_TRUE(a->IsSliding());
  EXPECT_FLOAT_EQ(a->GetPosition().x, -20);
}

}  // namespace
