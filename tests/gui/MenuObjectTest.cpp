/*
 * Checks a single menu element by calling its methods and comparing its fields, and the list of
 * slots that ran, with expected values. cRecordingElement logs the slots in `calls`, so a test
 * clears that list after its setup when only later calls matter. The animation tests share
 * cGameEngine::SimulatedTime as their clock: they advance it by hand and call Animate after each
 * step, so expected positions and opacities follow from plain arithmetic.
 */
#include "gui/MenuObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/gui/GuiFixture.h"
#include "gui/MenuUtils.h"
#include "kernel/Crc32.h"
#include "kernel/GameEngine.h"

using test::cRecordingElement;
using Calls = std::vector<int>;

TEST(MenuObject, ConstructionAndNames) {
  cRecordingElement e;
  EXPECT_EQ(e.opacity, 1);
  EXPECT_EQ(e.runtimeCreated, 1);
  EXPECT_EQ(e.enabled, 0);
  EXPECT_EQ(e.scale.x, 0);
  EXPECT_EQ(e.GetAnimCurveName(), nullptr);

  e.SetName("Start");
  for (const char* same : {"START", "start", "Start"}) EXPECT_EQ(NameHash(same), e.nameHash) << same;
  e.SetName("\xE9");  // é and É differ: only a-z are upper-cased
  EXPECT_NE(NameHash("\xC9"), e.nameHash);

  // Longer texts are cut to their fields; the hash is that of the kept name.
  const std::string longText(400, 'a');
  e.SetName(longText.c_str());
  e.SetGroup(longText.c_str());
  e.SetTooltip(longText.c_str());
  EXPECT_EQ(std::strlen(e.GetName()), 255u);
  EXPECT_EQ(std::strlen(e.GetGroup()), 31u);
  EXPECT_EQ(std::strlen(e.GetTooltip()), 255u);
  EXPECT_EQ(e.groupHash, NameHash(std::string(31, 'A').c_str()));
  e.SetName(nullptr);
  EXPECT_EQ(e.nameHash, 0u);
}

TEST(MenuObject, FocusAndEnableRules) {
  cRecordingElement e;
  e.SetFocus(true);  // disabled: the flag stays, the slots and the event happen
  EXPECT_EQ(e.focused, 0);
  EXPECT_EQ(e.event, MENU_EVENT_FOCUS);
  EXPECT_EQ(e.calls, (Calls{test::SLOT_FOCUS_CHANGING, test::SLOT_FOCUS_GAINED}));

  e.calls.clear();
  e.SetEnabled(true);
  e.SetFocus(true);
  EXPECT_EQ(e.focused, 1);
  // Disabling drops the focus flag without running the focus slots: the list below has only
  // SLOT_ENABLED for it. The SetFocus(false) that follows still runs both focus slots and sets the
  // blur event, although the flag is already 0.
  e.SetEnabled(false);
  EXPECT_EQ(e.focused, 0);
  e.SetFocus(false);
  EXPECT_EQ(e.event, MENU_EVENT_BLUR);
  EXPECT_EQ(e.calls, (Calls{test::SLOT_ENABLED, test::SLOT_FOCUS_CHANGING, test::SLOT_FOCUS_GAINED,
                            test::SLOT_ENABLED, test::SLOT_FOCUS_CHANGING, test::SLOT_FOCUS_LOST}));

  e.SetVisible(true);
  e.SetEnabled(true);
  EXPECT_FALSE(e.IsFocusable());
  e.SetTabStop(true);
  EXPECT_TRUE(e.IsFocusable());
}

TEST(MenuObject, SettersCallTheirNotificationOnce) {
  cRecordingElement e, other;
  e.SetPosition(1, 2, 3);
  e.SetX(4);
  e.SetY(5);
  e.SetZ(6);
  e.SetPageOffset(1, 1, 1);
  e.SetParent(&other);
  e.SetLayer(&other);
  e.SetWidth(10);
  e.SetHeight(20);
  e.SetTextureTopLeft(0, 0, 0);
  e.SetTextureBottomRight(1, 1, 0);
  e.SetTextureLimits(0, 0, 0, 2, 2, 0);
  e.SetOpacity(0x1FF);
  EXPECT_EQ(e.opacity, 0xFF);  // the low 8 bits
  // Comparing the whole list catches a missing call as well as a doubled one. SetOpacity is the
  // one setter here that leaves two entries.
  EXPECT_EQ(e.calls, (Calls{test::SLOT_POSITION, test::SLOT_POSITION, test::SLOT_POSITION, test::SLOT_POSITION,
                            test::SLOT_PAGE_OFFSET, test::SLOT_PARENT, test::SLOT_LAYER, test::SLOT_WIDTH,
                            test::SLOT_HEIGHT, test::SLOT_TEXTURE_LIMITS, test::SLOT_TEXTURE_LIMITS,
                            test::SLOT_TEXTURE_LIMITS, test::SLOT_OPACITY, test::SLOT_OPACITY_CHANGED}));
}

TEST(MenuObject, HorizontalFillCutsTheSavedRectangle) {
  struct sCase {
    int mode;
    float left, right;
  };
  // A fill of 0.25 keeps 32 of the 128 units: at the left in mode 0, around the centre in mode 1
  // (64 - 16 to 64 + 16), at the right in mode 2. Mode 7 leaves the rectangle whole, yet the size
  // factor and anchor are still set.
  for (const sCase& c : {sCase{0, 0, 32}, {1, 48, 80}, {2, 96, 128}, {7, 0, 128}}) {
    cRecordingElement e;
    e.SetTextureLimits(0, 0, 0, 128, 16, 0);
    e.calls.clear();
    e.SetHorizontalFill(0.25f, 2, c.mode);
    EXPECT_FLOAT_EQ(e.GetTextureTopLeft().x, c.left) << c.mode;
    EXPECT_FLOAT_EQ(e.GetTextureBottomRight().x, c.right) << c.mode;
    EXPECT_FLOAT_EQ(e.sizeFactor.x, 0.25f);
    EXPECT_FLOAT_EQ(e.anchor.x, 2);
    EXPECT_TRUE(e.calls.empty());
  }
}

class MenuObjectClockTest : public testing::Test {
 protected:
  void SetUp() override { cGameEngine::SimulatedTime = 1000; }
  void Frame(u32 ms) {
    cGameEngine::SimulatedTime += ms;
    e.Animate();
  }
  cRecordingElement e;
};

TEST_F(MenuObjectClockTest, SlideLagsOneFrameAndEndsAtItsTarget) {
  e.SetOutPosition(-10, 0, 0);
  e.SetHomePosition(10, 4, 0);
  e.SlideIn(1.0f, 0);
  std::vector<float> xs;
  for (int i = 0; i < 12; ++i) {
    Frame(100);
    xs.push_back(e.GetPosition().x);
  }
  // The frame at 100 ms shows the clock of the start; the frame at 1100 ms reaches the target.
  EXPECT_FLOAT_EQ(xs[0], -10);
  // 20 units in 1000 ms make 2 units a frame, and with the lag xs[i] is -10 + 2 * i: -8 for i = 1,
  // 8 for i = 9.
  EXPECT_FLOAT_EQ(xs[1], -8);
  EXPECT_FLOAT_EQ(xs[9], 8);
  EXPECT_EQ(e.GetPosition(), cVector(10, 4, 0));
  EXPECT_EQ(e.animFlags & MENU_ANIM_SLIDE, 0u);
  EXPECT_EQ(e.animNow, 2200);

  e.SlideOut(0.5f, 0.2f);  // from home to out, after its delay
  Frame(200);
  Frame(200);
  EXPECT_FLOAT_EQ(e.GetPosition().x, 10);
  // The slide was started at 2200, so its delay ends at 2400. This frame moves the clock to 2850
  // but shows the one before, 2600: 200 of 500 ms cover 8 of the 20 units, and 10 - 8 = 2.
  Frame(250);
  EXPECT_FLOAT_EQ(e.GetPosition().x, 2);
}

TEST_F(MenuObjectClockTest, FadesStartAboveZeroAndAreClamped) {
  e.StartFade(1.0f, 0, 0, 255);
  Frame(100);
  EXPECT_EQ(e.opacity, 1);
  for (int i = 0; i < 11; ++i) Frame(100);
  EXPECT_EQ(e.opacity, 255);
  EXPECT_EQ(e.animFlags, 0u);

  e.fadeHigh = 200;
  e.fadeLow = 0;
  e.FadeOut(0.5f, 0);
  for (int i = 0; i < 8; ++i) Frame(100);
  EXPECT_EQ(e.opacity, 1);  // never down to 0

  e.StartFade(1.0f, 0, 300, 280);
  for (int i = 0; i < 12; ++i) {
    Frame(100);
    EXPECT_EQ(e.opacity, 255);
  }
  e.StartFade(0, 0, 10, 90);  // a duration of 0 from a damaged description ends at once
  Frame(10);
  EXPECT_EQ(e.opacity, 90);
}

TEST_F(MenuObjectClockTest, AnimateWithoutAnimationOnlyMovesTheClock) {
  e.SetPosition(1, 2, 3);
  e.calls.clear();
  Frame(40);
  Frame(25);
  EXPECT_EQ(e.animNow, 1065);
  // Animate leaves animPrev equal to animNow, so the length of the last step has to be read from
  // animDelta.
  EXPECT_EQ(e.animPrev, 1065);
  EXPECT_EQ(e.animDelta, 25);
  EXPECT_TRUE(e.calls.empty());
  EXPECT_EQ(e.GetPosition(), cVector(1, 2, 3));
}

TEST(MenuObject, PlacementAndVertexHelpers) {
  cRecordingElement parent, e;
  parent.SetPosition(1, 2, 0);
  e.SetParent(&parent);
  e.SetPosition(3, 4, 5);
  e.SetPageOffset(10, 20, 0);
  // The draw position adds the page offset to the positions of parent and element, x = 1 + 3 + 10;
  // the world position leaves the page offset out.
  EXPECT_EQ(e.GetDrawPosition(), cVector(14, 26, 5));
  EXPECT_EQ(e.GetWorldPosition(), cVector(4, 6, 5));
  parent.SetParent(&e);  // a loop from a damaged layout ends instead of recursing forever
  (void)e.GetWorldPosition();

  float ux, uy;
  GetMenuScreenScale(800, 600, &ux, &uy);
  e.SetWidth(100);
  e.SetHeight(50);
  e.SetSizeFactor(0.5f, 2, 1);
  e.SetScale(2, 1, 1);
  // Width * size factor * scale gives 100 * 0.5 * 2, height 50 * 2 * 1, each then times the screen
  // unit. The scaled width below takes in the size factor only.
  EXPECT_FLOAT_EQ(e.GetDrawWidth(), 100 * ux);
  EXPECT_FLOAT_EQ(e.GetDrawHeight(), 100 * uy);
  EXPECT_FLOAT_EQ(e.GetScaledWidth(), 50);

  const cVector at(0, 0, 1);
  // On each axis anchor 0 puts the point on the left or top edge, 1 in the middle, 2 on the right
  // or bottom edge. The centre is thus half a size away, (+2, -1) for 0 and (-2, +1) for 2, and z
  // passes through.
  EXPECT_EQ(cMenuObject::AnchoredCentre(at, cVector(0, 0, 0), 4, 2), cVector(2, -1, 1));
  EXPECT_EQ(cMenuObject::AnchoredCentre(at, cVector(1, 1, 0), 4, 2), cVector(0, 0, 1));
  EXPECT_EQ(cMenuObject::AnchoredCentre(at, cVector(2, 2, 0), 4, 2), cVector(-2, 1, 1));

  sMenuVertex v;
  cMenuObject::MakeMenuVertex(&v, 1, 2, 3, 0xFF00FF00, 0.25f, 0.75f);
  EXPECT_EQ(v.nz, -1);
  EXPECT_EQ(v.nx + v.ny, 0);
  EXPECT_EQ(v.colour, 0xFF00FF00u);
  EXPECT_EQ(v.u + v.v + v.x + v.y + v.z, 7);
  u16 idx[6];
  cMenuObject::MakeQuadIndices(idx, 8);
  // The quad's first vertex is 8; its two triangles share the diagonal from 8 to 10.
  EXPECT_EQ(std::vector<u16>(idx, idx + 6), (std::vector<u16>{8, 9, 10, 8, 10, 11}));
}
