#include "kernel/Input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/win/SdlWindow.h"
#include "tests/common/SdlInput.h"

namespace {

using test::PushMotion;
using test::PushInput;

class InputTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    cInput::Init();
  }
  void TearDown() override {
    cInput::Done();
    SDL_Quit();
  }
};

TEST_F(InputTest, KeyAndButtonStatesGoPressedHeldReleasedUp) {
  ASSERT_TRUE(cInput::isKeyboard);
  ASSERT_TRUE(cInput::isMouse);
  const struct {
    Uint32 event;  // 0: none before the read
    int key, button;
  } reads[] = {
      {SDL_KEYDOWN, 1, 1},  // just pressed
      {0, 3, 3},            // held
      {SDL_KEYUP, 2, 2},    // just released
      {0, 0, 0},
  };
  for (const auto& r : reads) {
    if (r.event) {
      PushInput(r.event, SDL_SCANCODE_LEFT);
      PushInput(r.event == SDL_KEYDOWN ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
    }
    cInput::GetAll();
    EXPECT_TRUE(cInput::isKeyData);
    EXPECT_TRUE(cInput::isMouseData);
    EXPECT_EQ(cInput::GetKeyState(DIK_LEFT), r.key);
    EXPECT_EQ(cInput::GetMBState(1), r.button);
    EXPECT_EQ(cInput::GetKeyState(DIK_RIGHT), 0);
  }
  EXPECT_EQ(cInput::GetKeyState(256), 0);
  EXPECT_EQ(cInput::GetKeyState(-1), 0);
  EXPECT_EQ(cInput::GetMBState(8), 0);
}

// A key or button that goes down and up again between two reads (or up and down while held) is seen once in its
// passing state and then in its live one, as a buffered device reports it; repeats of a held key change nothing.
TEST_F(InputTest, TapsBetweenTwoReadsAreSeenOnce) {
  const struct {
    const char* between;  // d: down, u: up, r: a key repeat, before the read
    int state;
  } reads[] = {
      {"du", 1}, {"", 2}, {"", 0}, {"d", 1}, {"r", 3}, {"ud", 2}, {"", 1}, {"", 3},
      {"u", 2},  {"dudu", 1}, {"", 2}, {"", 0},
  };
  int n = 0;
  for (const auto& r : reads) {
    for (const char* c = r.between; *c; ++c) {
      SDL_Event e{};
      e.type = *c == 'u' ? SDL_KEYUP : SDL_KEYDOWN;
      e.key.keysym.scancode = SDL_SCANCODE_LEFT;
      e.key.repeat = *c == 'r';
      SDL_PushEvent(&e);
      if (*c != 'r') PushInput(*c == 'd' ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
    }
    cInput::GetAll();
    EXPECT_EQ(cInput::GetKeyState(DIK_LEFT), r.state) << "read " << n;
    EXPECT_EQ(cInput::GetMBState(1), r.state) << "read " << n;
    ++n;
  }
}

TEST_F(InputTest, MouseDeltasAreCountsTimesAThousandth) {
  PushMotion(40, -20, 1);
  float dx = 9, dy = 9, dz = 9;
  EXPECT_TRUE(cInput::GetMouseDXYZ(&dx, &dy, &dz));
  EXPECT_FLOAT_EQ(dx, 0.04f);
  EXPECT_FLOAT_EQ(dy, -0.02f);
  EXPECT_FLOAT_EQ(dz, 0.12f);
  EXPECT_TRUE(cInput::GetMouseDXYZ(&dx, &dy, &dz));  // every call reads the device
  EXPECT_FLOAT_EQ(dx, 0.0f);
}

TEST_F(InputTest, WithoutAMouseTheDeltasStayUntouched) {
  cInput::Done();
  cInput::isMouseData = false;
  float dx = 5, dy = 6, dz = 7;
  EXPECT_FALSE(cInput::GetMouseDXYZ(&dx, &dy, &dz));
  EXPECT_EQ(dx, 5);
  EXPECT_EQ(dy, 6);
  EXPECT_EQ(dz, 7);
  EXPECT_FALSE(cInput::GetKeysTable());
  cInput::Init();
}

TEST_F(InputTest, StickAndLimitedReadingsStayInRange) {
  const int moves[][3] = {{5000, 5000, 3}, {-9000, -9000, -7}, {300, 100, 0}, {0, -400, 0}, {20000, 0, 50}};
  for (const auto& m : moves) {
    PushMotion(m[0], m[1], m[2]);
    cInput::GetAll();
    float x, y, z;
    ASSERT_TRUE(cInput::GetMouseXYZ(&x, &y, &z));
    EXPECT_TRUE(x >= -1 && x <= 1) << x;
    EXPECT_TRUE(y >= 0 && y <= 1) << y;
    EXPECT_TRUE(z >= 0 && z <= 1) << z;
    EXPECT_TRUE(y == 0 || z == 0);
    ASSERT_TRUE(cInput::GetMouseLimXYZ(&x, &y, &z, 640, 2));
    for (float v : {x, y, z}) EXPECT_TRUE(v >= 0 && v <= 640) << v;
  }
  // The stick decays towards the centre and points against the movement.
  PushMotion(100, 0, 0);
  cInput::GetAll();
  float x, y, z;
  cInput::GetMouseXYZ(&x, &y, &z);
  EXPECT_LT(x, 0);
}

// The stick's exact readings: each reading keeps 0.998003992 of the sideways deflection and adds a thousandth of
// the counts; forward deflection is kept whole, and backward reads four times as large on the third axis.
TEST_F(InputTest, StickDecaysAndScalesByItsConstants) {
  const struct {
    int dx, dy;
    float x, y, z;
  } steps[] = {
      {100, 0, -0.1f, 0, 0},
      {0, 0, -0.0998004f, 0, 0},
      {0, 200, -0.0996012f, 0.2f, 0},
      {-50, -300, -0.0494024f, 0, 0.4f},
  };
  for (const auto& s : steps) {
    PushMotion(s.dx, s.dy, 0);
    cInput::GetAll();
    float x = 9, y = 9, z = 9;
    ASSERT_TRUE(cInput::GetMouseXYZ(&x, &y, &z));
    EXPECT_NEAR(x, s.x, 1e-6f) << s.dx << " " << s.dy;
    EXPECT_NEAR(y, s.y, 1e-6f);
    EXPECT_NEAR(z, s.z, 1e-6f);
  }
  // The limited readings move by counts x speed / 1000 from the middle and are scaled.
  PushMotion(100, -100, 2);
  cInput::GetAll();
  float x, y, z;
  ASSERT_TRUE(cInput::GetMouseLimXYZ(&x, &y, &z, 640, 2));
  EXPECT_NEAR(x, 640 * 0.7f, 1e-3f);
  EXPECT_NEAR(y, 640 * 0.3f, 1e-3f);
}

// Presses wait from read to read until a consumer asks for the next batch; each batch comes once under its serial,
// and a backlog nobody takes keeps only the newest presses.
TEST_F(InputTest, TypedPressesQueueUntilTakenAndStayBounded) {
  PushInput(SDL_KEYDOWN, SDL_SCANCODE_A);
  PushInput(SDL_KEYUP, SDL_SCANCODE_A);
  cInput::GetKeysTable();
  PushInput(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE);
  PushInput(SDL_KEYDOWN, SDL_SCANCODE_B);
  cInput::GetKeysTable();
  const u32 before = cInput::TypedSerial;
  cInput::NextTypedBatch();
  ASSERT_EQ(cInput::TypedCount, 3);
  EXPECT_EQ(cInput::Typed[0].dik, DIK_A);
  EXPECT_EQ(cInput::Typed[1].dik, DIK_BACK);
  EXPECT_EQ(cInput::Typed[2].dik, DIK_B);
  EXPECT_EQ(cInput::TypedSerial, before + 1);
  cInput::NextTypedBatch();  // nothing new: the batch stays for the other consumers of the same key event
  EXPECT_EQ(cInput::TypedSerial, before + 1);
  EXPECT_EQ(cInput::TypedCount, 3);
  // A read with no new press (B is only held) ends the batch: a consumer that comes up now must not act on it.
  cInput::GetKeysTable();
  cInput::NextTypedBatch();
  EXPECT_EQ(cInput::TypedCount, 0);
  EXPECT_NE(cInput::TypedSerial, before + 1);
  const u32 emptied = cInput::TypedSerial;
  cInput::NextTypedBatch();
  EXPECT_EQ(cInput::TypedSerial, emptied);

  std::vector<platform::sTypedKey> backlog;
  for (int i = 0; i < cInput::TYPED_QUEUE_MAX + 44; ++i) backlog.push_back({i % 200 + 1, 0});
  cInput::QueueTyped(backlog.data(), 100);
  cInput::QueueTyped(backlog.data() + 100, int(backlog.size()) - 100);
  cInput::QueueTyped(nullptr, 5);
  cInput::QueueTyped(backlog.data(), -1);
  EXPECT_EQ(cInput::QueuedTypedCount(), cInput::TYPED_QUEUE_MAX);
  cInput::NextTypedBatch();
  ASSERT_EQ(cInput::TypedCount, cInput::TYPED_QUEUE_MAX);
  EXPECT_EQ(cInput::Typed[0].dik, backlog[44].dik);
  EXPECT_EQ(cInput::Typed[cInput::TYPED_QUEUE_MAX - 1].dik, backlog.back().dik);
  EXPECT_EQ(cInput::QueuedTypedCount(), 0);
}

TEST_F(InputTest, FailedKeyboardReadClearsBothTables) {
  SDL_Window* sdl = SDL_CreateWindow("t", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
  ASSERT_NE(sdl, nullptr);
  sWin32Window window{sdl};
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.windowID = SDL_GetWindowID(sdl);
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  SDL_PushEvent(&focus);
  // Bind the keyboard to the window as the game does when the window is published.
  cInput::g_pKeyboard->Unacquire();
  ASSERT_EQ(cInput::g_pKeyboard->SetCooperativeLevel(&window, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
  ASSERT_EQ(cInput::g_pKeyboard->Acquire(), DI_OK);
  PushInput(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
  cInput::GetAll();
  cInput::GetAll();
  EXPECT_EQ(cInput::GetKeyState(DIK_SPACE), 3);
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&focus);
  EXPECT_FALSE(cInput::GetKeysTable());  // lost, and cannot be acquired again without the focus
  EXPECT_EQ(cInput::GetKeyState(DIK_SPACE), 0);
  EXPECT_EQ(cInput::GetPreKeys()[DIK_SPACE], 0);
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  SDL_PushEvent(&focus);
  cInput::GetKeysTable();
  EXPECT_TRUE(cInput::GetKeysTable());
  EXPECT_EQ(cInput::GetKeyState(DIK_SPACE), 3);
  cInput::g_pKeyboard->Unacquire();
  cInput::g_pKeyboard->SetCooperativeLevel(nullptr, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
  SDL_DestroyWindow(sdl);
}

}  // namespace
