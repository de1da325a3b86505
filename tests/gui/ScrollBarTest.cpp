// Vertical and horizontal scroll bars: slider maths, clamping, arrows, dragging and the wheel through the mouse
// globals, the horizontal bar's events and looks, and the container role for images, labels and list boxes.
#include <algorithm>
#include <climits>
#include <functional>

#include "gui/Image.h"
#include "gui/ImageGrid.h"
#include "gui/Label.h"
#include "tests/gui/ScrollFixture.h"

namespace {

// Tests drive a bar in two steps: Press or Release changes the button through the page, then Frame
// moves the pointer and renders. The render is where arrows, dragging and the wheel take effect.
class ScrollBarTest : public test::cScrollPageTest {
 protected:
  // One frame of a bar with the pointer at (x, y).
  template <class T>
  void Frame(T* bar, float x, float y) {
    MenuMouseX = x;
    MenuMouseY = y;
    bar->Render();
  }
  // Lowest and highest staged y in pixels, which grow upwards. With nothing staged it returns
  // (1e9, -1e9), so an upper-bound check alone would pass on an empty frame.
  static std::pair<float, float> StagedYRange() {
    float lo = 1e9f, hi = -1e9f;
    for (const sMenuVertex& v : test::StagedVertices()) {
      lo = std::min(lo, v.y);
      hi = std::max(hi, v.y);
    }
    return {lo, hi};
  }
};

TEST_F(ScrollBarTest, VerticalKnobValuesAndClamping) {
  cScrollBar* bar = VBar(5);
  EXPECT_NEAR(bar->GetKnob(), 10.8f, 1e-4);
  EXPECT_FLOAT_EQ(bar->GetPart(cScrollBar::SLIDER)->GetHeight(), bar->GetKnob());
  struct sCase {
    int set, expect;
  } cases[] = {{4, 4}, {9, 4}, {-3, 0}, {2, 2}};
  for (const sCase& c : cases) {
    bar->SetValue(c.set);
    EXPECT_EQ(bar->GetValue(), c.expect) << c.set;
  }
  bar->SetValue(0);
  EXPECT_FLOAT_EQ(bar->GetSliderY(), bar->GetTravel()) << "value 0 at the top";
  bar->SetValue(4);
  EXPECT_FLOAT_EQ(bar->GetSliderY(), -bar->GetTravel()) << "the last value at the bottom";
  // The last value is the count minus one, so a count of 0 leaves the value at -1 rather than 0.
  bar->SetMaxValue(0);
  EXPECT_EQ(bar->GetValue(), -1) << "no positions";
  bar->SetMaxValue(1 << 20);
  EXPECT_EQ(bar->GetMaxValue(), SCROLL_BAR_MAX_POSITIONS);
  bar->SetMaxValue(-5);
  EXPECT_EQ(bar->GetMaxValue(), 0);
}

TEST_F(ScrollBarTest, VerticalDragArrowsAndWheel) {
  cScrollBar* bar = VBar(5);
  // ht is half the track height in menu units: half of the 100-pixel bar less 13 pixels. With five
  // values a share is 2 * 37 / 5 = 14.8 pixels, so value 0 is aimed at 37 - 7.4 = 29.6 pixels
  // above the centre and value 4 at 29.6 below it.
  const float ht = (50 - 13) * sy, x = 6 * sx;
  Press(x, 0);
  EXPECT_EQ(bar->IsCaptured(), 1);
  Frame(bar, x, 0);  // the first held frame only looks at the arrows
  // Dragging: every value takes an equal share of the track, top to bottom.
  for (int i = 0; i < 5; ++i) {
    Frame(bar, x, ht - (static_cast<float>(i) + 0.5f) * 2 * ht / 5);
    EXPECT_EQ(bar->GetValue(), i);
  }
  Frame(bar, x, ht - 1e-3f);
  EXPECT_EQ(bar->GetValue(), 0);
  Frame(bar, x, -ht + 1e-3f);
  EXPECT_EQ(bar->GetValue(), 4);
  Release();
  EXPECT_EQ(bar->IsCaptured(), 0);
  Frame(bar, x, ht - 1e-3f);
  EXPECT_EQ(bar->GetValue(), 4) << "released: no drag";

  // Arrows act in the first held frame only.
  const float arrowX = 7 * sx, arrowY = 42.5f * sx;
  // Two frames with the button held take 2 to 1 and not to 0, so holding an arrow does not repeat.
  bar->SetValue(2);
  Press(arrowX, arrowY);
  Frame(bar, arrowX, arrowY);
  Frame(bar, arrowX, arrowY);
  EXPECT_EQ(bar->GetValue(), 1);
  Release();
  Frame(bar, arrowX, arrowY);
  Press(arrowX, -arrowY);
  Frame(bar, arrowX, -arrowY);
  EXPECT_EQ(bar->GetValue(), 2);
  Release();

  // The wheel moves one step while the pointer is in the track.
  MouseWheel = -120;
  Frame(bar, x, 0);
  EXPECT_EQ(bar->GetValue(), 3);
  // MouseWheel is a running position and the bar reacts to its change. Going from 0 to -120 raised
  // the value by one, and returning to 0 is a change of +120 that lowers it again.
  MouseWheel = 0;
  Frame(bar, x, 0);
  EXPECT_EQ(bar->GetValue(), 2);
  MouseWheel = -240;
  Frame(bar, 20, 0);
  EXPECT_EQ(bar->GetValue(), 2) << "outside the track";
}

TEST_F(ScrollBarTest, HorizontalRangeEventsAndArrows) {
  page.AddLayer(test::LayerDesc("LayerHUD", "atlas.tga"));
  cHScrollBar* bar = HBar(10, 20);
  EXPECT_EQ(bar->GetMinValue(), 10);
  EXPECT_EQ(bar->GetMaxValue(), 19);
  EXPECT_EQ(bar->GetValue(), 10);
  // The rows run in order, each starting from the value the row before left. The event needs both
  // notify and a real change: setting 19 over 19 stays silent, while 3, clamped to 10, is a change
  // from 12.
  struct sCase {
    int set, notify, expect, event;
  } cases[] = {{25, 0, 19, MENU_EVENT_NONE},
               {19, 1, 19, MENU_EVENT_NONE},
               {12, 1, 12, MENU_EVENT_CHANGED},
               {3, 1, 10, MENU_EVENT_CHANGED}};
  for (const sCase& c : cases) {
    bar->SetEvent(MENU_EVENT_NONE);
    bar->SetValue(c.set, c.notify);
    EXPECT_EQ(bar->GetValue(), c.expect) << c.set;
    EXPECT_EQ(bar->GetEvent(), c.event) << c.set;
  }
  // The right arrow at the end of the range still raises the event.
  bar->SetValue(19, 0);
  bar->SetEvent(MENU_EVENT_NONE);
  const float arrowX = 43 * sx;
  Press(arrowX, 0);
  Frame(bar, arrowX, 0);
  EXPECT_EQ(bar->GetValue(), 19);
  EXPECT_EQ(bar->GetEvent(), MENU_EVENT_CHANGED);
  Release();
  Frame(bar, arrowX, 0);
  Press(-arrowX, 0);
  Frame(bar, -arrowX, 0);
  EXPECT_EQ(bar->GetValue(), 18);
  Release();

  // Dragging: ten equal shares of the track give 10..19.
  const float hw = (50 - 14) * sx;
  Press(0, 0);
  Frame(bar, 0, 0);
  for (int i = 0; i < 10; ++i) {
    Frame(bar, -hw + (static_cast<float>(i) + 0.5f) * 2 * hw / 10, 0);
    EXPECT_EQ(bar->GetValue(), 10 + i);
  }
  Release();

  // A range is computed without overflow and clamped.
  bar->SetMaxValue(INT_MAX, 0);
  EXPECT_EQ(bar->GetRange(), SCROLL_BAR_MAX_POSITIONS);
  sScrollBarDesc d = BarDesc("Wide", INT_MAX, 100, 12);
  // INT_MAX - INT_MIN does not fit in an int, so a plain int difference could not give this range.
  // The range is cut to SCROLL_BAR_MAX_POSITIONS and the maximum is then counted from the minimum.
  d.minValue = d.value = INT_MIN;
  auto* wide = static_cast<cHScrollBar*>(cMenuElementFactory::Default().Create(&page, MENU_TYPE_H_SCROLLBAR, &d));
  EXPECT_EQ(wide->GetRange(), SCROLL_BAR_MAX_POSITIONS);
  EXPECT_EQ(wide->GetValue(), INT_MIN);
  EXPECT_EQ(wide->GetMaxValue(), INT_MIN + SCROLL_BAR_MAX_POSITIONS - 1);
  d.minValue = 5;
  d.maxValue = -5;
  // Init runs again on a live bar here. A minimum above the maximum gives an empty range, not a
  // negative one.
  wide->Init(d);
  EXPECT_EQ(wide->GetRange(), 0);
}

TEST_F(ScrollBarTest, HorizontalLooksDisabledAndInactive) {
  page.AddLayer(test::LayerDesc("LayerHUD", "atlas.tga"));
  cHScrollBar* bar = HBar(0, 10);
  bar->SetBaseColumns(0, 1);
  bar->SetBaseRows(0, 1);
  bar->AddBaseCell(0, sImageGridCell{0, 0, 16, 16, 255, 0, 0, 0}, -1, -1);
  bar->AddBaseCell(1, sImageGridCell{0, 0, 16, 16, 255, 0, 0, 0}, -1, -1);  // no second grid
  cLayerManager::BeginFrame();
  bar->Render();
  const int drawn = cLayerManager::GetStagedVertexCount();
  EXPECT_GT(drawn, 0);
  EXPECT_EQ(bar->GetBase()->GetColor(), 0xFFFFFFu);

  bar->SetEnabled(false);
  bar->Render();
  EXPECT_EQ(bar->GetBase()->GetColor(), 0x999999u);
  for (int part : {cHScrollBar::ARROW_FEL, cHScrollBar::ARROW_LE, cHScrollBar::SLIDER})
    EXPECT_EQ(bar->GetPart(part)->opacity, 128) << part;
  Press(0, 0);
  EXPECT_EQ(bar->IsCaptured(), 0) << "a disabled bar ignores presses";
  Release();

  // The bar is enabled again so that the inactive page alone accounts for the empty frame.
  // BeginFrame then drops the vertices staged by the renders above.
  bar->SetEnabled(true);
  page.SetActive(false);
  cLayerManager::BeginFrame();
  bar->Render();
  EXPECT_EQ(cLayerManager::GetStagedVertexCount(), 0) << "inactive page";
}

TEST_F(ScrollBarTest, ContainerMovesAndClipsItsElements) {
  cScrollBar* bar = VBar(10, 100, 12, "Band");
  sImageDesc id{};
  CopyTextField(id.name, "Pic");
  CopyTextField(id.group, "NULL");
  id.texBottomRight.Set(16, 16, 0);
  id.width = id.height = 40;
  id.opacity = 255;
  id.visible = 1;
  id.layer = layer;
  id.yScroll = bar;
  // The image's own clip rectangle is far larger than the image, so the clipping seen below comes
  // from the bar's band.
  id.clipRect[0] = id.clipRect[3] = -50;
  id.clipRect[1] = id.clipRect[2] = 50;
  cImage* image = page.AddImage(id);
  sLabelDesc ld{};
  CopyTextField(ld.name, "Text");
  CopyTextField(ld.caption, "TEXT");
  CopyTextField(ld.fontFile, "font.fa");
  CopyTextField(ld.group, "NULL");
  ld.height = 1;
  ld.size = 1;
  ld.opacity = 255;
  ld.lengthLimit = 64;
  ld.enabled = ld.visible = 1;
  ld.layer = layer;
  ld.yScroll = bar;
  cLabel* label = page.AddLabel(ld);
  sListBoxDesc lbd = ListDesc(3, 3);
  lbd.yScroll = bar;
  cListBox* list = List(lbd);
  list->AddItem("\"row\" \"1/8\" \"VORN\"", "", 0, 1, 1);

  // Puts three draw calls with different signatures behind one, so that the loop can treat the
  // elements alike.
  struct sElement {
    const char* name;
    std::function<void()> draw;
    std::function<int(float, float)> hit;
  } elements[] = {
      {"image", [&] { image->Render(); }, [&](float x, float y) { return image->HitTest(x, y); }},
      {"label", [&] { label->Render(0, 0, 0); }, [&](float x, float y) { return label->HitTest(x, y) ? 1 : 0; }},
      {"list box", [&] { list->Process(0, 0); }, [&](float x, float y) { return list->HitTest(x, y); }},
  };
  for (const sElement& e : elements) {
    // The wide band leaves the element whole, so the two ranges measure movement alone. Four steps
    // of 0.5 units make 2 units, and 2 / 0.03618 is about 55 pixels.
    bar->SetBand(50, -50);
    bar->SetValue(0);
    cLayerManager::BeginFrame();
    e.draw();
    const auto low = StagedYRange();
    bar->SetValue(4);
    cLayerManager::BeginFrame();
    e.draw();
    const auto high = StagedYRange();
    EXPECT_NEAR(high.first - low.first, 2.0f / sy, 1.5f) << e.name << ": half a unit up per step";

    // A band ending in the middle of the element clips its drawing there.
    const float middle = (high.first + high.second) / 2;
    // Turns a pixel row back into menu units: 299.5 is the centre row of a screen 600 pixels high,
    // and sy is the units per pixel.
    bar->SetBand((middle - 299.5f) * sy, -50);
    cLayerManager::BeginFrame();
    e.draw();
    EXPECT_GT(cLayerManager::GetStagedVertexCount(), 0) << e.name;
    EXPECT_LE(StagedYRange().second, middle + 1.0f) << e.name;
    // clipEnabled is static state of the layer manager, so an element that left it on would affect
    // whatever is drawn next.
    EXPECT_FALSE(cLayerManager::clipEnabled) << e.name;
  }
  // Hit tests stay inside the band: the image's upper half lies above it.
  bar->SetValue(0);
  bar->SetBand(0, -50);
  EXPECT_EQ(image->HitTest(0, 10 * sy), 0);
  EXPECT_EQ(image->HitTest(0, -10 * sy), 1);
  // The image reaches 20 pixels, or 0.72 units, to each side of its centre. Moved up by 2 units it
  // covers about 1.28 to 2.72, so y = 2 hits and its old place misses.
  bar->SetValue(4);
  bar->SetBand(50, -50);
  EXPECT_EQ(image->HitTest(0, 2), 1) << "moved up with the bar";
  EXPECT_EQ(image->HitTest(0, -10 * sy), 0);
}

}  // namespace
