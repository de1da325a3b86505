// The counter and its rolling digits, the progress bar, the value bar and the horizontal pipe, on the recording
// device: shown digits, the roll step by step in simulated time, the draw calls of a digit, cells and the pulse.
#include <string>
#include <vector>

#include "gui/Counter.h"
#include "gui/HPipe.h"
#include "gui/Image.h"
#include "gui/MenuDescs.h"
#include "gui/MenuElementFactory.h"
#include "gui/MenuPage.h"
#include "gui/ProgressBar.h"
#include "gui/ValueBar.h"
#include "kernel/GameEngine.h"
#include "kernel/Timer.h"
#include "platform/input/DirectInput.h"
#include "tests/gui/LayerFixture.h"

namespace {

// Rolls and slides run on cGameEngine::SimulatedTime, the progress bar's pulse on
// cTimer::LastTime. Both are static and moved by hand, so SetUp puts the first back to 1000 for
// each test.
class ValueElementsTest : public test::tLayerTest<RenderTest> {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    StartDisplay();
    StartLayers();
    test::WriteFile("Shaders/halvo_pr2.shd", test::LAYER_EFFECT);
    test::WriteCurve("fv/menu/slide.fv");
    test::WriteCurve("fv/menu/flash.fv");
    test::WriteCurve("fv/menu/menu_sinus.fv");
    test::WriteLayerTexture("digits.tga", 160, 16, 0xFFFFFFFF);
    test::WriteLayerTexture("cells.tga", 16, 32, 0xFFFFFFFF);
    cGameEngine::SimulatedTime = 1000;
  }
  static sCounterDesc CounterDesc(int value) {
    sCounterDesc d{};
    CopyTextField(d.name, "Counter");
    CopyTextField(d.fontFile, "digits.tga");
    d.position.Set(1, 1, 0);
    d.value = value;
    return d;
  }
  // Where the digits are heading, which changes as soon as a value is set. Shown reads the digit
  // the current step brings in: right after Init with 42 the fifth digit has the target '4' but
  // shows '1'.
  static std::string Targets(const cCounter& c) {
    std::string out;
    for (int i = 0; i < COUNTER_DIGITS; ++i) out += c.GetDigit(i)->GetTarget();
    return out;
  }
  static std::string Shown(const cCounter& c) {
    std::string out;
    for (int i = 0; i < COUNTER_DIGITS; ++i) out += c.GetDigit(i)->GetTo();
    return out;
  }
  // Frames of `stepMs` until nothing rolls or `limitMs` passed.
  static void Run(cCounter& c, u32 stepMs, u32 limitMs) {
    for (u32 t = 0; t < limitMs; t += stepMs) {
      cGameEngine::SimulatedTime += stepMs;
      c.Process();
    }
  }
};

TEST_F(ValueElementsTest, CounterShowsRightAlignedDigitsAndRollsUp) {
  cCounter counter;
  counter.Init(CounterDesc(42));
  EXPECT_EQ(Targets(counter), "000042");
  // The leading zeros start on their target and stand still. The fifth digit needs four steps from
  // '0', about 0.6 s, well inside the 2000 ms below.
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(counter.GetDigit(i)->IsAnimating()) << i;
  EXPECT_TRUE(counter.GetDigit(4)->IsAnimating());
  EXPECT_EQ(counter.GetDigit(4)->GetFrom(), '0');
  EXPECT_EQ(counter.GetDigit(4)->GetTo(), '1');
  Run(counter, 10, 2000);
  EXPECT_EQ(Shown(counter), "000042");
  EXPECT_FALSE(counter.GetDigit(4)->IsAnimating());

  // One counter runs through the rows, so each starts from the digits of the last. 1234567 and -42
  // are held to the ends of the range. From 999999 to 7 the last digit passes 0 and takes eight
  // steps, about 1.2 s; no roll needs more than nine, so 3000 ms is enough.
  const struct {
    int value;
    const char* shown;
  } cases[] = {{1234567, "999999"}, {-42, "000000"}, {999999, "999999"}, {7, "000007"}, {123456, "123456"}};
  for (const auto& c : cases) {
    counter.SetValue(c.value);
    EXPECT_EQ(Targets(counter), c.shown) << c.value;
    Run(counter, 10, 3000);
    EXPECT_EQ(Shown(counter), c.shown) << c.value;
  }
  counter.Release();
}

TEST_F(ValueElementsTest, DigitRollsOneStepEveryStepTime) {
  cCounterDigits digit;
  digit.Init("digits.tga", 0, 0, 0, 13, 14);
  digit.SetDigit(3);
  // The bound of 300 frames, 3 s of simulated time, makes a roll that never ends fail the
  // assertion instead of hanging.
  for (int i = 0; i < 300 && digit.IsAnimating(); ++i) {
    cGameEngine::SimulatedTime += 10;
    digit.Render();
  }
  ASSERT_EQ(digit.GetTo(), '3');
  digit.SetDigit(1);
  // SetDigit already starts the first step, so '4' is recorded before a frame has run. Digits roll
  // upwards and wrap from 9 to 0, so 3 to 1 takes eight steps.
  std::string seen(1, digit.GetTo());
  std::vector<u32> at{cGameEngine::SimulatedTime};
  for (int i = 0; i < 300 && digit.IsAnimating(); ++i) {
    cGameEngine::SimulatedTime += 10;
    digit.Render();
    if (digit.GetTo() != seen.back()) {
      seen += digit.GetTo();
      at.push_back(cGameEngine::SimulatedTime);
    }
  }
  EXPECT_EQ(seen, "4567890" "1");
  // Starts at 2 because at[0] is the time of the SetDigit call, not of a change seen in a frame.
  // With frames 10 ms apart, a 150 ms step shows after 150 to 160 ms.
  for (size_t i = 2; i < at.size(); ++i) {
    EXPECT_GE(at[i] - at[i - 1], 150u) << i;  // one step every 0.15 s, seen a frame late
    EXPECT_LE(at[i] - at[i - 1], 160u) << i;
  }
  // The current target does not restart the roll, nor does a value that is no digit.
  const float t = digit.GetStep();
  digit.SetDigit(1);
  digit.SetDigit(10);
  digit.SetDigit(-1);
  EXPECT_FALSE(digit.IsAnimating());
  EXPECT_EQ(digit.GetStep(), t);
  digit.Release();
}

TEST_F(ValueElementsTest, DigitDrawsThroughTheRenderer) {
  cCounterDigits digit;
  digit.Init("digits.tga", 0, 0, 0, 13, 14);
  // Drops the calls made by Init, so the count below belongs to one Render.
  rec->calls.clear();
  digit.Render();
  auto draws = Calls("DrawIndexedPrimitive ");
  ASSERT_EQ(draws.size(), 1u);  // one pass of two triangles
  EXPECT_EQ(draws[0].substr(draws[0].rfind(' ')), " 2");
  EXPECT_FALSE(Calls("SetTransform").empty());
  EXPECT_FALSE(Calls("SetTexture 0 0x").empty());
  // While rolling, the new digit and the old one.
  digit.SetDigit(5);
  rec->calls.clear();
  cGameEngine::SimulatedTime += 10;
  digit.Render();
  EXPECT_EQ(Calls("DrawIndexedPrimitive ").size(), 2u);
  digit.Release();
}

TEST_F(ValueElementsTest, ProgressBarCellsAndPulse) {
  sProgressBarDesc d{};
  CopyTextField(d.name, "Bar");
  CopyTextField(d.textureFile, "cells.tga");
  d.width = 16;
  d.height = 16;
  d.enabled = d.visible = 1;
  d.maxValue = 3;
  d.color = 0x00FFFFFF;
  // The texture is 32 pixels high and a cell 16, so v 0 to 0.5 is the empty half and 0.5 to 1 the
  // filled one. After Render the template holds the last cell: with 1 of 3 filled it is still
  // empty, and 9 fills just the three.
  const struct {
    int filled;
    float lastTop;  // v of the last cell's upper edge: 0 empty, 0.5 filled
  } cases[] = {{0, 0}, {1, 0}, {3, 0.5f}, {9, 0.5f}};
  for (const auto& c : cases) {
    d.value = c.filled;
    cProgressBar bar;
    bar.Init(d);
    rec->calls.clear();
    bar.Render();
    EXPECT_EQ(Calls("DrawIndexedPrimitive ").size(), 3u);
    EXPECT_FLOAT_EQ(bar.GetTemplate()[3].v, c.lastTop) << c.filled;
    EXPECT_FLOAT_EQ(bar.GetTemplate()[0].v, c.lastTop + 0.5f) << c.filled;
    EXPECT_EQ(bar.GetTemplate()[0].colour, 0x00FFFFFFu);
    bar.Release();
  }
  d.flash = 1;
  d.maxValue = 1000000;  // bounded
  cProgressBar bar;
  bar.Init(d);
  EXPECT_EQ(bar.GetCellCount(), PROGRESSBAR_MAX_CELLS);
  // The pulse swings the alpha around 128 in place of the 0 in d.color: the sine is 0 at time 0,
  // giving 0x80, and nearly 1 at 236.
  cTimer::LastTime = 0;
  bar.Render();
  EXPECT_EQ(bar.GetTemplate()[0].colour, 0x80FFFFFFu);
  cTimer::LastTime = 236;  // the top of the sine
  bar.Render();
  EXPECT_GE(bar.GetTemplate()[0].colour >> 24, 250u);
  bar.SetCellCount(-4);
  rec->calls.clear();
  bar.Render();
  EXPECT_TRUE(Calls("DrawIndexedPrimitive ").empty());
  bar.Release();
}

TEST_F(ValueElementsTest, ValueBarStaysInRangeAndIgnoresReleases) {
  cMenuPage page;
  page.Init();
  cValueBar* bar = page.AddValueBar("Value", "cells.tga", "cells.tga", 0, 0, 0, 10, 1);
  bar->SetFocus(true);
  for (int i = 0; i < 5; ++i) bar->OnKey(DIK_LEFT, 1, 0);
  EXPECT_EQ(bar->GetValue(), 0);
  // States 1 and 3 each move the value by one. The loop sends 75 of each, so 100 is reached only
  // if both count. State 2 below changes nothing.
  for (int i = 0; i < 150; ++i) bar->OnKey(DIK_RIGHT, i % 2 ? 3 : 1, 0);
  EXPECT_EQ(bar->GetValue(), 100);
  bar->OnKey(DIK_LEFT, 2, 0);
  EXPECT_EQ(bar->GetValue(), 100);
  bar->OnKey(DIK_LEFT, 3, 0);
  EXPECT_EQ(bar->GetValue(), 99);
  bar->SetFocus(false);
  bar->OnKey(DIK_LEFT, 1, 0);
  EXPECT_EQ(bar->GetValue(), 99);
  // Picks the last of three texture rows, v 2/3 to 1, with corner 0 on its lower edge.
  bar->SetVertices(0, 2);
  EXPECT_FLOAT_EQ(bar->GetTemplate()[0].v, 1);
  EXPECT_FLOAT_EQ(bar->GetTemplate()[7].v, 2.0f / 3);
  page.Done();
}

TEST_F(ValueElementsTest, PipeSlidesInWithItsPage) {
  cMenuPage page;
  page.Init();
  page.SetActive(true);
  sHPipeDesc d{};
  CopyTextField(d.name, "Pipe");
  CopyTextField(d.sliderFile, "cells.tga");
  // Must exist before Create, since the rod's width is measured from it.
  test::WriteLayerTexture("rod.tga", 64, 8, 0xFFFFFFFF);
  CopyTextField(d.rodFile, "rod.tga");
  d.position.Set(5, 1, 0);
  d.outPosition.Set(30, 1, 0);
  auto* pipe = dynamic_cast<cHPipe*>(cMenuElementFactory::Default().Create(&page, MENU_TYPE_HPIPE, &d));
  ASSERT_NE(pipe, nullptr);
  EXPECT_FLOAT_EQ(pipe->GetKnobImage()->GetWidth(), 16);  // measured from its texture
  EXPECT_FLOAT_EQ(pipe->GetRodImage()->GetWidth(), 64);
  page.StartElementSlideIns(1.0f, 0);
  // The pipe jumps to its out position at once, and the page counts as active until it has slid
  // in.
  EXPECT_FLOAT_EQ(pipe->GetPosition().x, 30);
  EXPECT_EQ(page.IsAnyActive(), 1);
  for (int i = 0; i < 30 && pipe->IsSliding(); ++i) {
    cGameEngine::SimulatedTime += 50;
    pipe->Process();
  }
  EXPECT_FALSE(pipe->IsSliding());
  EXPECT_FLOAT_EQ(pipe->GetPosition().x, 5);
  EXPECT_FLOAT_EQ(pipe->GetKnobImage()->GetPosition().x, 5);
  EXPECT_FLOAT_EQ(pipe->GetRodImage()->GetPosition().x, 5 - 30);
  EXPECT_EQ(page.IsAnyActive(), 0);
  page.Done();
}

}  // namespace
