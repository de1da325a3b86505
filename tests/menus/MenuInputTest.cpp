#include "menus/MenuInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "gui/MenuMouse.h"
#include "gui/MenuUtils.h"
#include "kernel/Input.h"

namespace {

// The input layer over SDL's offscreen driver: events pushed here reach the devices as the window system's would.
class MenuInputTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    cInput::Init();
    MenuMouseX = MenuMouseY = 0;
    MouseButtonState = MouseButtonIndex = 0;
  }
  void TearDown() override {
    cInput::Done();
    SDL_Quit();
  }
  static void Move(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = x;
    e.motion.yrel = y;
    SDL_PushEvent(&e);
  }
  static void Button(Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    SDL_PushEvent(&e);
  }
};

// One frame reads the mouse once: the pointer moves by the counts in virtual-screen pixels (up on the plane for a
// movement towards the user), and a click passes through pressed, held and released.
TEST_F(MenuInputTest, PointerFollowsTheMouseAndAClickPassesThroughItsStates) {
  float sx = 0, sy = 0;
  GetMenuScreenScale(800, 600, &sx, &sy);
  const struct {
    int dx, dy;
    int press;  // 1 down, -1 up, 0 none, before the frame
    float x, y;
    int state;
  } frames[] = {
      {40, -20, 0, 40, 20, 0},  {-10, 30, 1, 30, -10, 1}, {0, 0, 0, 30, -10, 3},
      {5, 0, -1, 35, -10, 2},   {0, 0, 0, 35, -10, 0},    {2000, 2000, 0, 400, -300, 0},  // held at the edges
  };
  int n = 0;
  for (const auto& f : frames) {
    if (f.dx || f.dy) Move(f.dx, f.dy);
    if (f.press) Button(SDL_BUTTON_RIGHT, f.press > 0);
    ReadMenuInput();
    EXPECT_NEAR(MenuMouseX, f.x * sx, 1e-4f) << "frame " << n;
    EXPECT_NEAR(MenuMouseY, f.y * sy, 1e-4f) << "frame " << n;
    EXPECT_EQ(MouseButtonState, f.state) << "frame " << n;
    ++n;
  }
  EXPECT_EQ(MouseButtonIndex, 1);
}

}  // namespace
