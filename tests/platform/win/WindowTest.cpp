/*
 * Drives the window layer from both ends, with Win32-style calls on one side and SDL events on the
 * other, and checks the messages that come out. There are two paths to watch: a message sent
 * straight to the window procedure lands in the shared log Seen, while a queued one comes back
 * from Drain and reaches the log only if a test dispatches it. The Windows fixture therefore
 * empties both before a test body starts. The last test needs neither window nor queue and checks
 * the scaling arithmetic alone.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/win/Clock.h"
#include "platform/win/PresentRect.h"
#include "platform/win/SdlWindow.h"
#include "platform/win/Window.h"

namespace {
// One call of the window procedure, kept as plain values. An lParam may be a pointer meant for
// that call alone, so later checks compare it as a number, and WM_CREATE's structure is copied
// separately into Created.
struct sSeen {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Shared by the tests and filled by RecordProc alone. A test that counts entries must clear it
// just before the step it watches.
std::vector<sSeen> Seen;
// A shallow copy of the last WM_CREATE structure: sizes stay valid, but lpszName and
// lpCreateParams still point wherever they did during the call.
CREATESTRUCT Created;

// Logs before it calls the default procedure, because that call can send further messages back
// here before it returns. Closing a window thus logs WM_CLOSE, WM_DESTROY, WM_NCDESTROY in that
// order; logging afterwards would turn it round.
LRESULT RecordProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Seen.push_back({window, message, wParam, lParam});
  if (message == WM_CREATE) Created = *reinterpret_cast<const CREATESTRUCT*>(lParam);
  return DefWindowProc(window, message, wParam, lParam);
}

std::vector<UINT> SeenMessages() {
  std::vector<UINT> out;
  for (const sSeen& s : Seen) out.push_back(s.message);
  return out;
}

// Takes messages until a peek finds none, without translating or dispatching them, so draining
// makes no character messages and does not run the procedure for what it removes. The peek is also
// what turns waiting SDL events into messages. A null window takes messages for any window, thread
// messages and the quit.
std::vector<MSG> Drain(HWND window = nullptr) {
  std::vector<MSG> out;
  MSG msg;
  while (PeekMessage(&msg, window, 0, 0, PM_REMOVE)) out.push_back(msg);
  return out;
}

// For tests that start with no window. The shutdown after a test also matters to the next one: a
// class name can be registered only once, so the Windows fixture could not register its class
// again if the old one stayed.
class MessageQueue : public ::testing::Test {
 protected:
  void TearDown() override { platform::ShutdownWindows(); }
};

// Gives a test a shown window whose procedure is RecordProc, with the queue drained and the log
// empty.
class Windows : public MessageQueue {
 protected:
  void SetUp() override {
    Seen.clear();
    WNDCLASS wc{};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = RecordProc;
    wc.lpszClassName = "TESTCLASS";
    ASSERT_NE(RegisterClass(&wc), 0);
    int param = 0;
    // The class was registered in capitals and is asked for in small letters, so creation works
    // only if class names ignore case.
    window = CreateWindowEx(WS_EX_APPWINDOW, "testclass", "Ravx", WS_POPUP | WS_CLIPSIBLINGS, 0, 0, 320, 200,
                            nullptr, nullptr, nullptr, &param);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(platform::SdlWindowOf(window), nullptr);
    // WM_CREATE arrives during CreateWindowEx, so Created is already filled here. Only the address
    // of param is compared.
    EXPECT_EQ(Created.lpCreateParams, &param);
    // Showing can cause messages of its own. Draining and then clearing the log keeps them out of
    // the counts the tests make.
    ShowWindow(window, SW_SHOW);
    Drain();
    Seen.clear();
  }

  // Pushes an SDL event for the window and returns the messages the pump makes of it.
  std::vector<MSG> Push(SDL_Event e) {
    // SDL copies the event into its own queue, and the first peek in Drain converts it. Whatever
    // the pump sends directly to the procedure is not in the result but in Seen.
    SDL_PushEvent(&e);
    return Drain();
  }
  Uint32 Id() const { return SDL_GetWindowID(platform::SdlWindowOf(window)); }
  // Sets the scan code and leaves keysym.sym at zero, so the virtual keys expected by the tests
  // must come from the scan code. The modifiers travel in the event itself; no Alt key has to be
  // held first.
  SDL_Event Key(Uint32 type, SDL_Scancode code, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) const {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = Id();
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    return e;
  }

  // Destroyed by ShutdownWindows in TearDown. A test may destroy it earlier, after which the
  // handle is no longer a window.
  HWND window = nullptr;
};
}  // namespace

TEST_F(MessageQueue, PostedMessagesComeInOrderAndTheQuitLast) {
  EXPECT_TRUE(PostMessage(nullptr, WM_USER + 1, 10, 20));
  // Posted second but handed out last: the quit waits until no posted message is left. The order
  // taken below is +1, then +3 through the filter, then +2, then the quit with its code 7.
  PostQuitMessage(7);
  EXPECT_TRUE(PostMessage(nullptr, WM_USER + 2, 0, 0));
  EXPECT_TRUE(PostMessage(nullptr, WM_USER + 3, 0, 0));

  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1u);
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1u);
  EXPECT_EQ(msg.wParam, 10u);
  EXPECT_EQ(msg.lParam, 20);
  // A range filter skips over what does not match.
  ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 3u);
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 2u);

  for (int i = 0; i < 2; ++i) {  // a peek without removing keeps the quit waiting
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(msg.hwnd, nullptr);
  }
  // The quit is still waiting, but WM_QUIT (0x12) lies below WM_USER (0x400), so this range does
  // not show it.
  EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_USER, WM_USER + 10, PM_NOREMOVE));
  // FALSE is how GetMessage reports the quit, and it also takes it, so the next peek finds
  // nothing.
  EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

// A server with no display has no window to close: a quit request (as SIGTERM makes) still ends its loop.
TEST_F(MessageQueue, AQuitRequestWithoutVideoOrWindowsQuits) {
  // The test means something only while video is off; the events subsystem alone is then enough to
  // carry the quit request.
  ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(MessageQueue, GetMessageReturnsPostedMessages) {
  PostMessage(nullptr, WM_USER, 1, 2);
  MSG msg;
  EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.message, WM_USER);
  EXPECT_EQ(DispatchMessage(&msg), 0);  // a thread message has no procedure
}

// The logo's wait between frames: it ends as soon as a message or a key is there, else after its time; on the
// manual clock it is that clock's Sleep.
TEST_F(Windows, AMessageWaitEndsWithAMessageAKeyOrItsTime) {
  // A display delivers the window's own events (exposure, focus) for a while after it shows.
  DWORD quiet = WAIT_OBJECT_0;
  // Drains and waits 20 ms at a time until one wait passes with nothing arriving, for at most 100
  // rounds or about two seconds. A late exposure or focus event would otherwise end the waits
  // below in place of the message under test.
  for (int i = 0; i < 100 && quiet != WAIT_TIMEOUT; ++i) {
    Drain();
    quiet = MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  EXPECT_EQ(quiet, WAIT_TIMEOUT);
  PostMessage(window, WM_USER, 0, 0);
  // Ten minutes, so a wait that missed the message would be plain to see and could not pass by
  // running out.
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 600000, QS_ALLINPUT), WAIT_OBJECT_0);
  Drain();
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.windowID = SDL_GetWindowID(platform::SdlWindowOf(window));
  key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  key.key.keysym.sym = SDLK_ESCAPE;
  ASSERT_EQ(SDL_PushEvent(&key), 1);
  // The key is still a raw SDL event that no peek has converted, so the wait must watch SDL's
  // queue too. It must also leave the key there, as the drain after it still finds the WM_KEYDOWN.
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 600000, QS_ALLINPUT), WAIT_OBJECT_0);
  const std::vector<MSG> taken = Drain();
  ASSERT_FALSE(taken.empty());
  EXPECT_EQ(taken.front().message, UINT(WM_KEYDOWN));
  // Waiting on handles is refused at once, without using up the time.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, nullptr, FALSE, 600000, QS_ALLINPUT), WAIT_FAILED);
  // On the manual clock the wait itself moves time on: it starts at 100, waits 40 and reads 140.
  // The system clock is put back so later tests run on real time.
  platform::UseManualClock(100);
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 40, QS_ALLINPUT), WAIT_TIMEOUT);
  EXPECT_EQ(timeGetTime(), 140u);
  platform::UseSystemClock();
}

TEST_F(Windows, CreationAndDestructionReachTheProcedure) {
  platform::ShutdownWindows();  // the fixture's window, to see its whole life here
  Seen.clear();
  WNDCLASSEX wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = RecordProc;
  wc.lpszClassName = "Other";
  ASSERT_NE(RegisterClassEx(&wc), 0);
  EXPECT_EQ(RegisterClassEx(&wc), 0);  // once per name
  HWND w = CreateWindowEx(0, "Other", "Title", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 400, 300, nullptr,
                          nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  ASSERT_GE(Seen.size(), 2u);
  EXPECT_EQ(Seen[0].message, WM_NCCREATE);
  EXPECT_EQ(Seen[1].message, WM_CREATE);
  EXPECT_EQ(Created.cx, 400);
  EXPECT_EQ(Created.cy, 300);
  EXPECT_STREQ(Created.lpszName, "Title");
  EXPECT_FALSE(IsWindowVisible(w));  // hidden until shown
  // The client area is the full 400 by 300 asked for although the style has a frame: nothing is
  // taken off for borders or a title bar.
  RECT r;
  ASSERT_TRUE(GetClientRect(w, &r));
  EXPECT_EQ(r.right - r.left, 400);
  EXPECT_EQ(r.bottom - r.top, 300);
  EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);

  // The name matches despite its case, so the refusal comes from the living window. The same call
  // succeeds at the end once the window is gone.
  EXPECT_FALSE(UnregisterClass("other", nullptr));  // a window of it is left
  PostMessage(w, WM_USER, 0, 0);
  Seen.clear();
  EXPECT_TRUE(DestroyWindow(w));
  EXPECT_EQ(SeenMessages(), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(DestroyWindow(w));
  EXPECT_FALSE(PostMessage(w, WM_USER, 0, 0));
  EXPECT_TRUE(Drain().empty());  // its queued message went with it
  EXPECT_TRUE(UnregisterClass("OTHER", nullptr));
}

TEST_F(Windows, DefaultProcedureDestroysOnClose) {
  ASSERT_TRUE(PostMessage(window, WM_CLOSE, 0, 0));
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, window, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_CLOSE);
  // Dispatch calls RecordProc, whose default handling destroys the window before this returns. The
  // log below therefore already holds the whole sequence.
  DispatchMessage(&msg);
  EXPECT_EQ(SeenMessages(), (std::vector<UINT>{WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(DefWindowProc(nullptr, WM_DESTROY, 0, 0), 0);
}

TEST_F(Windows, WindowFilterLeavesOtherMessagesAndTheQuit) {
  PostQuitMessage(0);
  PostMessage(nullptr, WM_USER, 0, 0);
  PostMessage(window, WM_USER + 1, 0, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, window, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1u);
  // A thread message and the quit are both waiting, yet a peek for one window reports neither and
  // leaves them for the unfiltered drain.
  EXPECT_FALSE(PeekMessage(&msg, window, 0, 0, PM_REMOVE));
  const std::vector<MSG> rest = Drain();
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[0].message, WM_USER);
  EXPECT_EQ(rest[1].message, WM_QUIT);
}

TEST_F(Windows, ShownWindowIsPaintedOnce) {
  InvalidateRect(window, nullptr, FALSE);
  std::vector<MSG> msgs = Drain();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].message, WM_PAINT);
  EXPECT_EQ(msgs[0].hwnd, window);
  // Taking WM_PAINT out of the queue is enough to settle the repaint, though it was never
  // dispatched.
  EXPECT_TRUE(Drain().empty());
  InvalidateRect(window, nullptr, FALSE);
  // UpdateWindow sends the paint straight to the procedure, so it shows in Seen and leaves nothing
  // in the queue.
  EXPECT_TRUE(UpdateWindow(window));
  EXPECT_EQ(SeenMessages(), (std::vector<UINT>{WM_PAINT}));
  EXPECT_TRUE(Drain().empty());
}

TEST_F(Windows, KeysBecomeKeyMessagesWithVirtualKeysAndScanCodes) {
  struct sCase {
    SDL_Scancode code;
    Uint32 type;
    Uint16 mod;
    Uint8 repeat;
    UINT message;
    WPARAM vk;
    LPARAM lParam;
  };
  // The expected lParam is built from parts: repeat count 1 in the low word, the scan code from
  // bit 16, then flags. A released is 0x80000000 + 0x40000000 + 0x1E0000 + 1 = 0xC01E0001. Right
  // Ctrl and Up add 0x01000000 for an extended key, and keys with Alt add 0x20000000. F10 is a
  // system key even without Alt, so it lacks that flag.
  const sCase cases[] = {
      {SDL_SCANCODE_A, SDL_KEYDOWN, KMOD_NONE, 0, WM_KEYDOWN, 'A', 0x001E0001},
      {SDL_SCANCODE_A, SDL_KEYDOWN, KMOD_NONE, 1, WM_KEYDOWN, 'A', 0x401E0001},  // repeat: was down before
      {SDL_SCANCODE_A, SDL_KEYUP, KMOD_NONE, 0, WM_KEYUP, 'A', 0xC01E0001},
      {SDL_SCANCODE_ESCAPE, SDL_KEYDOWN, KMOD_NONE, 0, WM_KEYDOWN, VK_ESCAPE, 0x00010001},
      {SDL_SCANCODE_SPACE, SDL_KEYDOWN, KMOD_NONE, 0, WM_KEYDOWN, VK_SPACE, 0x00390001},
      {SDL_SCANCODE_RCTRL, SDL_KEYDOWN, KMOD_RCTRL, 0, WM_KEYDOWN, VK_CONTROL, 0x011D0001},
      {SDL_SCANCODE_UP, SDL_KEYDOWN, KMOD_NONE, 0, WM_KEYDOWN, VK_UP, 0x01480001},
      {SDL_SCANCODE_KP_5, SDL_KEYDOWN, KMOD_NONE, 0, WM_KEYDOWN, VK_NUMPAD5, 0x004C0001},
      {SDL_SCANCODE_LALT, SDL_KEYDOWN, KMOD_LALT, 0, WM_SYSKEYDOWN, VK_MENU, 0x20380001},
      {SDL_SCANCODE_F4, SDL_KEYDOWN, KMOD_LALT, 0, WM_SYSKEYDOWN, VK_F4, 0x203E0001},
      {SDL_SCANCODE_F10, SDL_KEYDOWN, KMOD_NONE, 0, WM_SYSKEYDOWN, VK_F10, 0x00440001},
      {SDL_SCANCODE_F10, SDL_KEYUP, KMOD_NONE, 0, WM_SYSKEYUP, VK_F10, 0xC0440001},
  };
  for (const sCase& c : cases) {
    const std::vector<MSG> msgs = Push(Key(c.type, c.code, c.mod, c.repeat));
    ASSERT_EQ(msgs.size(), 1u) << SDL_GetScancodeName(c.code);
    EXPECT_EQ(msgs[0].hwnd, window);
    EXPECT_EQ(msgs[0].message, c.message) << SDL_GetScancodeName(c.code);
    EXPECT_EQ(msgs[0].wParam, c.vk) << SDL_GetScancodeName(c.code);
    EXPECT_EQ(msgs[0].lParam, c.lParam) << SDL_GetScancodeName(c.code) << std::hex << " " << msgs[0].lParam;
  }
  // A key the game has no virtual key for makes no message.
  EXPECT_TRUE(Push(Key(SDL_KEYDOWN, SDL_SCANCODE_AUDIOMUTE)).empty());
}

TEST_F(Windows, TranslateMessageTurnsTypedTextIntoCharacters) {
  SDL_Event down = Key(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_LSHIFT);
  SDL_PushEvent(&down);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  text.text.windowID = Id();
  // The two UTF-8 bytes carry the bits 3 and 4, and 3 * 64 + 4 = 0xC4, so one character message is
  // expected, not two.
  std::strcpy(text.text.text, "\xC3\x84");  // U+00C4 arrives as the Latin-1 byte
  SDL_PushEvent(&text);
  SDL_Event up = Key(SDL_KEYUP, SDL_SCANCODE_A);
  SDL_PushEvent(&up);

  std::vector<UINT> order;
  WPARAM typed = 0;
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    order.push_back(msg.message);
    if (msg.message == WM_CHAR) typed = msg.wParam;
    // Must run before the next peek: the key-up is already waiting, and the character has to come
    // ahead of it.
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
  EXPECT_EQ(typed, 0xC4u);

  // Without TranslateMessage no character comes; keys that type control characters make them.
  SDL_PushEvent(&down);
  SDL_PushEvent(&text);
  // Drain does not translate, so the text event yields nothing, and the second drain shows it is
  // not kept for later either.
  const std::vector<MSG> plain = Drain();
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].message, WM_KEYDOWN);
  EXPECT_TRUE(Drain().empty());
  const std::vector<MSG> esc = Push(Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
  ASSERT_EQ(esc.size(), 1u);
  // No text event comes with Escape here, so the character 27 has to be made from the key message
  // itself.
  EXPECT_TRUE(TranslateMessage(&esc[0]));
  const std::vector<MSG> chars = Drain();
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0].message, WM_CHAR);
  EXPECT_EQ(chars[0].wParam, WPARAM(27));
}

TEST_F(Windows, MouseButtonsAndWheel) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = Id();
  e.button.button = SDL_BUTTON_LEFT;
  e.button.clicks = 1;
  e.button.x = 12;
  e.button.y = 34;
  std::vector<MSG> msgs = Push(e);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].message, WM_LBUTTONDOWN);
  EXPECT_EQ(msgs[0].wParam & MK_LBUTTON, MK_LBUTTON);
  EXPECT_EQ(GET_X_LPARAM(msgs[0].lParam), 12);
  EXPECT_EQ(GET_Y_LPARAM(msgs[0].lParam), 34);

  e.button.button = SDL_BUTTON_X2;
  msgs = Push(e);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].message, WM_XBUTTONDOWN);
  EXPECT_EQ(GET_XBUTTON_WPARAM(msgs[0].wParam), XBUTTON2);
  // Button state carries over between events: the left button was pressed above and not released,
  // so both flags are set. Its release below leaves only the second extra button.
  EXPECT_EQ(GET_KEYSTATE_WPARAM(msgs[0].wParam), MK_LBUTTON | MK_XBUTTON2);
  e.type = SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  msgs = Push(e);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].message, WM_LBUTTONUP);
  EXPECT_EQ(GET_KEYSTATE_WPARAM(msgs[0].wParam), MK_XBUTTON2);

  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.windowID = Id();
  // A notch counts as WHEEL_DELTA, 120, so -2 gives one message with -240, not two messages.
  for (int notches : {1, -2}) {
    wheel.wheel.y = notches;
    msgs = Push(wheel);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].message, WM_MOUSEWHEEL);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(msgs[0].wParam), notches * WHEEL_DELTA);
  }

  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.windowID = Id();
  move.motion.x = 5;
  move.motion.y = 6;
  msgs = Push(move);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].message, WM_MOUSEMOVE);
  EXPECT_EQ(msgs[0].lParam, MAKELPARAM(5, 6));
  ASSERT_FALSE(Seen.empty());
  EXPECT_EQ(Seen.back().message, WM_SETCURSOR);  // sent before the move is queued
  EXPECT_EQ(LOWORD(Seen.back().lParam), HTCLIENT);
}

TEST_F(Windows, FocusActivatesCloseAndQuitRequestsBecomeClose) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = Id();
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  Push(e);
  // Activation is sent to the procedure and not queued, so the result of Push is ignored and the
  // log is checked. Losing focus has its own order, with WM_ACTIVATE ahead of WM_ACTIVATEAPP.
  ASSERT_EQ(SeenMessages(), (std::vector<UINT>{WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS}));
  EXPECT_EQ(Seen[0].wParam, WPARAM(TRUE));
  EXPECT_EQ(LOWORD(Seen[1].wParam), WA_ACTIVE);
  EXPECT_EQ(GetActiveWindow(), window);
  EXPECT_EQ(GetFocus(), window);

  Seen.clear();
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Push(e);
  ASSERT_EQ(SeenMessages(), (std::vector<UINT>{WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS}));
  EXPECT_EQ(LOWORD(Seen[0].wParam), WA_INACTIVE);
  EXPECT_EQ(Seen[1].wParam, WPARAM(FALSE));
  EXPECT_EQ(GetActiveWindow(), nullptr);

  Seen.clear();
  e.window.event = SDL_WINDOWEVENT_MINIMIZED;
  Push(e);
  ASSERT_EQ(SeenMessages(), (std::vector<UINT>{WM_SIZE}));
  EXPECT_EQ(Seen[0].wParam, SIZE_MINIMIZED);
  EXPECT_TRUE(IsIconic(window));

  e.window.event = SDL_WINDOWEVENT_CLOSE;
  // The close request is queued but not dispatched, so the window lives on for the quit request
  // after it. With a window present that becomes WM_CLOSE too, not the WM_QUIT of the test without
  // windows.
  std::vector<MSG> msgs = Push(e);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].message, WM_CLOSE);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  msgs = Push(quit);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].message, WM_CLOSE);
  EXPECT_EQ(msgs[0].hwnd, window);
}

TEST_F(Windows, StylesUserDataAndPlacement) {
  EXPECT_EQ(GetWindowLongPtr(window, GWLP_USERDATA), 0);
  // The setter returns the previous value, here 0. The address of Seen serves only as a
  // pointer-sized value to read back.
  EXPECT_EQ(SetWindowLongPtr(window, GWLP_USERDATA, LONG_PTR(&Seen)), 0);
  EXPECT_EQ(GetWindowLongPtr(window, GWLP_USERDATA), LONG_PTR(&Seen));
  EXPECT_EQ(DWORD(GetWindowLongPtr(window, GWL_STYLE)), WS_POPUP | WS_CLIPSIBLINGS | WS_VISIBLE);
  EXPECT_EQ(DWORD(GetWindowLongPtr(window, GWL_EXSTYLE)), WS_EX_APPWINDOW);
  // The zero position and size are ignored because of the two flags; only the topmost style
  // changes. The next call omits SWP_NOSIZE, so its 640 by 480 does take effect.
  EXPECT_TRUE(SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  EXPECT_EQ(DWORD(GetWindowLongPtr(window, GWL_EXSTYLE)), WS_EX_APPWINDOW | WS_EX_TOPMOST);
  EXPECT_TRUE(SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 640, 480, SWP_NOMOVE));
  EXPECT_EQ(DWORD(GetWindowLongPtr(window, GWL_EXSTYLE)), WS_EX_APPWINDOW);
  RECT r;
  ASSERT_TRUE(GetClientRect(window, &r));
  EXPECT_EQ(r.right, 640);
  EXPECT_EQ(r.bottom, 480);
  RECT adjusted{0, 0, 640, 480};
  EXPECT_TRUE(AdjustWindowRect(&adjusted, WS_OVERLAPPEDWINDOW, FALSE));
  EXPECT_EQ(adjusted.right, 640);

  RECT desktop;
  ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desktop));
  EXPECT_EQ(desktop.right - desktop.left, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(desktop.bottom - desktop.top, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);

  POINT p{3, 4};
  ASSERT_TRUE(ClientToScreen(window, &p));
  ASSERT_TRUE(GetWindowRect(window, &r));
  EXPECT_EQ(p.x, r.left + 3);
  ASSERT_TRUE(ScreenToClient(window, &p));
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 4);

  EXPECT_TRUE(ShowWindow(window, SW_MINIMIZE));
  EXPECT_TRUE(IsIconic(window));
  EXPECT_TRUE(ShowWindow(window, SW_RESTORE));
  EXPECT_FALSE(IsIconic(window));
  EXPECT_TRUE(SetWindowText(window, "Gr\xFC\xDF"));
}

TEST_F(Windows, CursorCounterIconsAndCursors) {
  // The counter starts at 0 and the call returns the new count. Two hides need two shows to get
  // back to 0.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(FALSE), -2);
  EXPECT_EQ(ShowCursor(TRUE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  const HICON icon = LoadIcon(nullptr, MAKEINTRESOURCE(150));
  ASSERT_NE(icon, nullptr);
  // The same resource number gives the same handle, so handles can be compared and traced back to
  // their number. A name in place of a number gives null.
  EXPECT_EQ(LoadIcon(nullptr, MAKEINTRESOURCE(150)), icon);
  EXPECT_EQ(platform::ResourceIdOf(icon), 150);
  EXPECT_EQ(LoadIcon(nullptr, "named"), nullptr);
  const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  EXPECT_EQ(platform::ResourceIdOf(arrow), 32512);
  EXPECT_EQ(SetCursor(nullptr), arrow);  // the arrow until set otherwise
  EXPECT_EQ(SetCursor(arrow), nullptr);
  EXPECT_TRUE(SetCursorPos(10, 10));
  POINT p;
  EXPECT_TRUE(GetCursorPos(&p));
}

TEST_F(Windows, AWatcherCanTakeRawEvents) {
  struct sWatch {
    int seen = 0;
    // Returning true takes the event away from the pump, so no message is made of it; false lets
    // it pass. The count goes up either way.
    static bool TakeKeys(const SDL_Event& e, void* user) {
      ++static_cast<sWatch*>(user)->seen;
      return e.type == SDL_KEYDOWN;
    }
  } watch;
  platform::AddSdlEventWatch(sWatch::TakeKeys, &watch);
  EXPECT_TRUE(Push(Key(SDL_KEYDOWN, SDL_SCANCODE_A)).empty());
  EXPECT_EQ(Push(Key(SDL_KEYUP, SDL_SCANCODE_A)).size(), 1u);  // seen, left to the pump
  EXPECT_EQ(watch.seen, 2);
  // The watcher holds a pointer to a local variable, so it must be removed before the test ends.
  // The function and pointer together name the one to remove.
  platform::RemoveSdlEventWatch(sWatch::TakeKeys, &watch);
  EXPECT_EQ(Push(Key(SDL_KEYDOWN, SDL_SCANCODE_A)).size(), 1u);
  EXPECT_EQ(watch.seen, 2);
}

namespace {

// The frame and the logo video are scaled into the window with their aspect kept: bars left and right, or above
// and below.
TEST(PresentRect, FitsTheFrameCentredWithItsAspect) {
  // Worked through for 801 by 600 into 1366 by 768: height is the limit, so the width is 801 * 768
  // / 600 = 1025.28, rounded to 1025. The 341 pixels left over are halved to 170 for x, dropping
  // the half.
  const struct {
    UINT w, h, intoW, intoH;
    platform::sPresentRect expected;
  } cases[] = {
      {640, 480, 640, 480, {0, 0, 640, 480}},      // same size
      {640, 480, 1280, 720, {160, 0, 960, 720}},   // 4:3 on 16:9: bars left and right
      {1280, 720, 1024, 768, {0, 96, 1024, 576}},  // 16:9 on 4:3: bars above and below
      {800, 600, 1600, 1200, {0, 0, 1600, 1200}},  // scaled up, no bars
      {801, 600, 1366, 768, {170, 0, 1025, 768}},  // rounded to the nearest pixel
      {640, 480, 0, 0, {0, 0, 0, 0}},              // a minimised window
      {0, 0, 640, 480, {0, 0, 640, 480}},          // no frame size: the whole window
  };
  for (const auto& c : cases) {
    const auto r = platform::PresentRect(c.w, c.h, c.intoW, c.intoH);
    EXPECT_EQ(r.x, c.expected.x) << c.w << "x" << c.h << " into " << c.intoW << "x" << c.intoH;
    EXPECT_EQ(r.y, c.expected.y) << c.w << "x" << c.h << " into " << c.intoW << "x" << c.intoH;
    EXPECT_EQ(r.width, c.expected.width) << c.w << "x" << c.h << " into " << c.intoW << "x" << c.intoH;
    EXPECT_EQ(r.height, c.expected.height) << c.w << "x" << c.h << " into " << c.intoW << "x" << c.intoH;
  }
}

}  // namespace
