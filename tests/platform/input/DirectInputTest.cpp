#include "platform/input/DirectInput.h"

#include <SDL.h>
#include <iterator>
#include <gtest/gtest.h>

#include "platform/win/SdlWindow.h"

namespace {

void PushKey(SDL_Scancode scancode, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = scancode;
  SDL_PushEvent(&e);
}

void PushFocus(SDL_Window* window, bool gained) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  e.window.windowID = SDL_GetWindowID(window);
  SDL_PushEvent(&e);
}

TEST(DikTable, NamedKeysAndRows) {
  const struct {
    SDL_Scancode sdl;
    BYTE dik;
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, DIK_ESCAPE}, {SDL_SCANCODE_RETURN, 28},      {SDL_SCANCODE_KP_ENTER, 156},
      {SDL_SCANCODE_UP, 200},            {SDL_SCANCODE_DOWN, 208},       {SDL_SCANCODE_LEFT, 203},
      {SDL_SCANCODE_RIGHT, 205},         {SDL_SCANCODE_F1, 59},          {SDL_SCANCODE_F12, 0x58},
      {SDL_SCANCODE_SPACE, DIK_SPACE},   {SDL_SCANCODE_LCTRL, 0x1D},     {SDL_SCANCODE_RCTRL, 0x9D},
      {SDL_SCANCODE_LALT, 0x38},         {SDL_SCANCODE_RALT, 0xB8},      {SDL_SCANCODE_KP_DIVIDE, 0xB5},
      {SDL_SCANCODE_GRAVE, DIK_GRAVE},   {SDL_SCANCODE_DELETE, 0xD3},    {SDL_SCANCODE_KP_0, 0x52},
      {SDL_SCANCODE_UNKNOWN, 0},         {SDL_SCANCODE_F24, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::DikFromScancode(c.sdl), c.dik) << SDL_GetScancodeName(c.sdl);
  // The letter rows of the keyboard, in their scan-code order.
  const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  const BYTE starts[] = {0x10, 0x1E, 0x2C};
  for (int r = 0; r < 3; ++r)
    for (int i = 0; rows[r][i]; ++i)
      EXPECT_EQ(platform::DikFromScancode(SDL_SCANCODE_A + (rows[r][i] - 'A')), starts[r] + i) << rows[r][i];
  for (int d = 1; d <= 9; ++d) EXPECT_EQ(platform::DikFromScancode(SDL_SCANCODE_1 + d - 1), 1 + d);
  EXPECT_EQ(platform::DikFromScancode(-1), 0);
  EXPECT_EQ(platform::DikFromScancode(SDL_NUM_SCANCODES), 0);
}

class DirectInputTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, &di), DI_OK);
  }
  void TearDown() override {
    if (di) di->Release();
    if (sdl) SDL_DestroyWindow(sdl);
    SDL_Quit();
  }
  // A hidden window that has the input focus; it lives as long as the test.
  HWND FocusedWindow() {
    sdl = SDL_CreateWindow("t", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
    EXPECT_NE(sdl, nullptr) << SDL_GetError();
    window.sdl = sdl;
    PushFocus(sdl, true);
    return &window;
  }
  IDirectInputDevice8* Device(const sDIGuid& guid, const DIDATAFORMAT& format, HWND window, DWORD level) {
    IDirectInputDevice8* device = nullptr;
    EXPECT_EQ(di->CreateDevice(guid, &device), DI_OK);
    EXPECT_EQ(device->SetDataFormat(&format), DI_OK);
    EXPECT_EQ(device->SetCooperativeLevel(window, level), DI_OK);
    EXPECT_EQ(device->SetProperty(DIPROP_BUFFERSIZE, 32), DI_OK);
    return device;
  }
  IDirectInput8* di = nullptr;
  SDL_Window* sdl = nullptr;
  sWin32Window window;
};

TEST_F(DirectInputTest, KeyboardTableFollowsKeyEvents) {
  IDirectInputDevice8* keyboard = Device(GUID_SysKeyboard, c_dfDIKeyboard, nullptr, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
  BYTE keys[256];
  EXPECT_EQ(keyboard->GetDeviceState(256, keys), DIERR_NOTACQUIRED);
  ASSERT_EQ(keyboard->Acquire(), DI_OK);
  PushKey(SDL_SCANCODE_W, true);
  PushKey(SDL_SCANCODE_KP_ENTER, true);
  ASSERT_EQ(keyboard->GetDeviceState(256, keys), DI_OK);
  EXPECT_EQ(keys[DIK_W], 0x80);
  EXPECT_EQ(keys[DIK_NUMPADENTER], 0x80);
  EXPECT_EQ(keys[DIK_S], 0);
  PushKey(SDL_SCANCODE_W, false);
  ASSERT_EQ(keyboard->GetDeviceState(256, keys), DI_OK);
  EXPECT_EQ(keys[DIK_W], 0);
  EXPECT_EQ(keyboard->GetDeviceState(100, keys), DIERR_INVALIDPARAM);
  keyboard->Release();
}

TEST_F(DirectInputTest, MouseGivesMovementSinceTheLastReadWheelAndEightButtons) {
  IDirectInputDevice8* mouse = Device(GUID_SysMouse, c_dfDIMouse2, nullptr, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.xrel = 7;
  SDL_PushEvent(&e);  // before the acquisition: not ours
  ASSERT_EQ(mouse->Acquire(), DI_OK);
  e.motion.xrel = 5;
  e.motion.yrel = -3;
  SDL_PushEvent(&e);
  SDL_PushEvent(&e);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 2;
  SDL_PushEvent(&wheel);
  wheel.wheel.y = 1;
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  SDL_PushEvent(&wheel);
  for (Uint8 button : {Uint8(SDL_BUTTON_RIGHT), Uint8(SDL_BUTTON_MIDDLE), Uint8(8)}) {
    SDL_Event b{};
    b.type = SDL_MOUSEBUTTONDOWN;
    b.button.button = button;
    SDL_PushEvent(&b);
  }
  DIMOUSESTATE2 state{};
  ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
  EXPECT_EQ(state.lX, 10);
  EXPECT_EQ(state.lY, -6);
  EXPECT_EQ(state.lZ, 2 * 120 - 120);
  const BYTE expected[8] = {0, 0x80, 0x80, 0, 0, 0, 0, 0x80};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(state.rgbButtons[i], expected[i]) << i;
  ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
  EXPECT_EQ(state.lX, 0);
  EXPECT_EQ(state.lZ, 0);
  EXPECT_EQ(state.rgbButtons[1], 0x80);  // still held
  mouse->Release();
}

TEST_F(DirectInputTest, ForegroundDeviceIsLostWithTheFocusAndComesBackWithIt) {
  const HWND window = FocusedWindow();
  IDirectInputDevice8* keyboard = Device(GUID_SysKeyboard, c_dfDIKeyboard, window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
  IDirectInputDevice8* background = Device(GUID_SysKeyboard, c_dfDIKeyboard, window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
  ASSERT_EQ(keyboard->Acquire(), DI_OK);
  ASSERT_EQ(background->Acquire(), DI_OK);
  PushFocus(sdl, false);
  BYTE keys[256];
  EXPECT_EQ(keyboard->GetDeviceState(256, keys), DIERR_INPUTLOST);
  EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO);
  EXPECT_EQ(background->GetDeviceState(256, keys), DI_OK);
  PushFocus(sdl, true);
  EXPECT_EQ(keyboard->Acquire(), DI_OK);
  EXPECT_EQ(keyboard->GetDeviceState(256, keys), DI_OK);
  EXPECT_EQ(keyboard->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE), DIERR_INVALIDPARAM);
  keyboard->Release();
  background->Release();
}

}  // namespace

namespace {
void PushText(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
  SDL_PushEvent(&e);
}
}  // namespace

TEST(TranslateScanCode, UsLayoutWithoutTextInput) {
  const struct {
    int dik;
    bool shift;
    int ch;
  } cases[] = {
      {DIK_A, false, 'a'},   {DIK_A, true, 'A'},   {DIK_1, false, '1'},    {DIK_1, true, '!'},  {0x03, true, '@'},
      {DIK_MINUS, true, '_'}, {DIK_SPACE, false, ' '}, {DIK_SPACE, true, ' '}, {0x2B, false, '\\'}, {0x28, true, '"'},
      {0x52, false, '0'},   {0x52, true, 0},      {DIK_BACK, false, 8},   {DIK_BACK, true, 8}, {DIK_F1, false, 0},
      {DIK_RETURN, false, 0}, {DIK_ESCAPE, true, 0}, {0, false, 0},       {-3, false, 0},      {300, true, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::TranslateScanCode(c.dik, c.shift), c.ch) << c.dik << " " << c.shift;
}

TEST_F(DirectInputTest, TextInputGivesTheLayoutsLatin1Character) {
  PushKey(SDL_SCANCODE_2, true);
  PushText("\xC3\xA9");  // e acute, 0xE9 in Latin-1
  PushKey(SDL_SCANCODE_2, false);
  PushKey(SDL_SCANCODE_Q, true);
  PushText("\xE2\x82\xAC");  // the euro sign has no Latin-1 code
  PushKey(SDL_SCANCODE_W, true);
  SDL_PumpEvents();
  EXPECT_EQ(platform::TranslateScanCode(DIK_1 + 1, false), 0xE9);
  EXPECT_EQ(platform::TranslateScanCode(DIK_1 + 1, true), 0xE9);  // the layout's character, whatever Shift says
  EXPECT_EQ(platform::TranslateScanCode(DIK_Q, false), 0);
  EXPECT_EQ(platform::TranslateScanCode(DIK_W, false), 'w');  // no text arrived for this press
  // A new press forgets the text of the last one until its own arrives.
  PushKey(SDL_SCANCODE_2, true);
  SDL_PumpEvents();
  EXPECT_EQ(platform::TranslateScanCode(DIK_1 + 1, true), '@');
}

// Full screen holds the pointer while the mouse is acquired; a window holds it only while the game is played there.
TEST(PointerCapture, AWindowHoldsThePointerOnlyWhileTheGameIsPlayed) {
  const struct {
    platform::sPointerCaptureFacts facts;  // acquired, windowed, focused, menu shown, dialog shown
    bool captured;
  } cases[] = {
      {{true, false, true, false, false}, true},   {{true, false, true, true, true}, true},  // full screen: as ever
      {{true, false, false, true, false}, true},   {{false, false, true, false, false}, false},
      {{true, true, true, false, false}, true},    // a level played in a window
      {{true, true, false, false, false}, false},  // the focus went elsewhere
      {{true, true, true, true, false}, false},    // a menu page
      {{true, true, true, false, true}, false},    // a developer dialog
      {{false, true, true, false, false}, false},
  };
  for (const auto& c : cases) {
    const auto& f = c.facts;
    EXPECT_EQ(platform::CapturesPointer(f), c.captured)
        << f.acquired << f.windowed << f.focused << f.menuShown << f.dialogShown;
  }
}

// The exclusive mouse of a window holds the pointer while the game is played and lets it go for a menu page, a
// dialog or the loss of the focus; it takes it again when play resumes.
TEST_F(DirectInputTest, AWindowsMouseLetsThePointerGoForMenusDialogsAndOtherWindows) {
  IDirectInputDevice8* mouse = Device(GUID_SysMouse, c_dfDIMouse2, FocusedWindow(), DISCL_EXCLUSIVE | DISCL_FOREGROUND);
  ASSERT_EQ(mouse->Acquire(), DI_OK);
  EXPECT_TRUE(platform::PointerCaptured());
  DIMOUSESTATE2 state{};
  const struct {
    platform::ePointerPage page;
    bool shown, captured;
  } steps[] = {{platform::POINTER_PAGE_MENU, true, false},    {platform::POINTER_PAGE_DIALOG, true, false},
               {platform::POINTER_PAGE_MENU, false, false},   {platform::POINTER_PAGE_DIALOG, false, true},
               {platform::POINTER_PAGE_DIALOG, true, false},  {platform::POINTER_PAGE_DIALOG, false, true}};
  for (const auto& s : steps) {
    platform::SetPointerPageShown(s.page, s.shown);
    EXPECT_EQ(platform::PointerCaptured(), s.captured) << s.page << " " << s.shown;
  }
  PushFocus(sdl, false);
  EXPECT_EQ(mouse->GetDeviceState(sizeof state, &state), DIERR_INPUTLOST);
  EXPECT_FALSE(platform::PointerCaptured());
  PushFocus(sdl, true);
  ASSERT_EQ(mouse->Acquire(), DI_OK);
  EXPECT_TRUE(platform::PointerCaptured());
  mouse->Release();
  EXPECT_FALSE(platform::PointerCaptured());
}

// Overlapped typing as fast fingers do it: the second key goes down before the first comes up, a key repeats, and
// the texts follow their presses. The ordered stream keeps arrival order, which no key table can.
TEST_F(DirectInputTest, TypedKeysComeInArrivalOrderWithTheirText) {
  platform::sTypedKey typed[platform::TYPED_KEYS_MAX];
  platform::TakeTypedKeys(typed, platform::TYPED_KEYS_MAX);  // whatever earlier events left
  PushKey(SDL_SCANCODE_C, true);
  PushText("c");
  PushKey(SDL_SCANCODE_K, true);  // before C comes up
  PushText("k");
  PushKey(SDL_SCANCODE_C, false);
  PushKey(SDL_SCANCODE_LSHIFT, true);
  PushKey(SDL_SCANCODE_B, true);
  PushText("B");
  PushKey(SDL_SCANCODE_K, false);
  PushKey(SDL_SCANCODE_BACKSPACE, true);
  PushKey(SDL_SCANCODE_BACKSPACE, true);  // its repeat
  PushText("\xC3\xA9");                    // text with no press of its own (an input method)
  SDL_PumpEvents();
  const int n = platform::TakeTypedKeys(typed, platform::TYPED_KEYS_MAX);
  const platform::sTypedKey expected[] = {{DIK_C, 'c'},   {DIK_K, 'k'},    {DIK_LSHIFT, 0},
                                          {DIK_B, 'B'},   {DIK_BACK, 0},   {DIK_BACK, 0},
                                          {0, 0xE9}};
  ASSERT_EQ(n, int(std::size(expected)));
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(typed[i].dik, expected[i].dik) << i;
    EXPECT_EQ(typed[i].character, expected[i].character) << i;
  }
  EXPECT_EQ(platform::TakeTypedKeys(typed, platform::TYPED_KEYS_MAX), 0) << "each press is handed out once";
  // A burst beyond the queue is cut, never written past it.
  for (int i = 0; i < platform::TYPED_KEYS_MAX + 10; ++i) PushKey(SDL_SCANCODE_X, true);
  SDL_PumpEvents();
  EXPECT_EQ(platform::TakeTypedKeys(typed, platform::TYPED_KEYS_MAX), platform::TYPED_KEYS_MAX);
}
