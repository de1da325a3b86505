/*
 * Gives the program Win32 windows, messages, input and cursors on top of SDL. A peek pumps the SDL
 * events, offers them to the watchers and turns the rest into messages: size and activation are
 * sent to the window procedure at once, while keys and mouse buttons wait in the queue.
 * TakeMessage hands out what waits, and DispatchMessage carries it to the procedure. State holds
 * the one shared record; its lock covers the queue, the window list and the quit request and is
 * not held while a procedure runs.
 */
#include "platform/win/Window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/Clock.h"
#include "platform/win/KeyTable.h"
#include "platform/win/Path.h"
#include "platform/win/QuitGuard.h"
#include "platform/win/SdlWindow.h"
#include "platform/win/SystemFacts.h"
#include "platform/win/Text.h"

struct sWin32Icon {
  int id = 0;
  HINSTANCE module = nullptr;  // resource numbers are per module
};
struct sWin32Cursor {
  int id = 0;
  // Made by CursorHandle once video is ready, so null before that. ShutdownWindows frees it but
  // keeps the record, so a handle the program still holds stays valid.
  SDL_Cursor* sdl = nullptr;
};

namespace platform {
struct sWindowClass {
  std::string name;
  WNDCLASSEX wc{};
  // Raised by CreateWindowEx and lowered by DestroyWindow. UnregisterClass refuses while it is
  // above zero, because each of those windows keeps a plain pointer to the class.
  int windows = 0;
};
}  // namespace platform

namespace {
using platform::sWindowClass;

struct sQueued {
  MSG msg;
  std::string text;  // characters typed with a key down, turned into WM_CHAR by TranslateMessage
};

// Queued messages and the window list are guarded by `lock` because PostMessage may come from another thread;
// everything else belongs to the main thread.
struct sWindowState {
  std::mutex lock;
  std::deque<sQueued> queue;
  // A flag rather than a queued message, so TakeMessage can deliver the quit after all that is
  // queued. A second PostQuitMessage before delivery only replaces the code.
  bool quitPosted = false;
  int quitCode = 0;
  std::vector<HWND> windows;
  std::vector<std::unique_ptr<sWindowClass>> classes;
  bool videoReady = false;
  // Keeps EnsureVideo from trying again on each call after both attempts failed; ShutdownWindows
  // clears it.
  bool videoFailed = false;
  bool pumping = false;
  HWND active = nullptr;
  HWND focus = nullptr;
  // The cursor may show while this is 0 or more, so every hide needs its own show: hide, hide,
  // show leaves -1 and the cursor stays hidden.
  int cursorCount = 0;
  HCURSOR cursor = nullptr;
  // Tells a cursor set to null by SetCursor from one not chosen yet; CurrentCursor fills in its
  // default only in the second case.
  bool cursorLoaded = false;
  WPARAM buttons = 0;  // MK_ bits of the mouse buttons held
  POINT mouse{};       // last mouse position, screen coordinates
  MSG lastKey{};       // the key down last removed from the queue, with its characters
  std::string lastKeyText;
  std::map<std::pair<HINSTANCE, int>, std::unique_ptr<sWin32Icon>> icons;
  std::map<int, std::unique_ptr<sWin32Cursor>> cursors;
  std::vector<std::pair<platform::SdlEventWatch, void*>> watches;
};

sWindowState& State() {
  static sWindowState state;
  return state;
}

// Stands for the desktop by its address. It is not in the window list and has no SDL window and no
// procedure, so Alive accepts it, and code that goes on to touch an SDL window has to test for it
// first.
sWin32Window Desktop;

constexpr size_t MaxQueued = 10000;  // a flood of posts is refused rather than growing without end
constexpr size_t MaxKeyText = 16;

}  // namespace

bool platform::EnsureVideo() {
  sWindowState& s = State();
  if (s.videoReady) return true;
  if (s.videoFailed) return false;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  FitSoftwareRendererToProcessors();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    // SDL falls back to its offscreen driver when no display answers: say so, or the program runs unseen.
    const char* current = SDL_GetCurrentVideoDriver();
    if (!driver && current && std::strcmp(current, "offscreen") == 0) {
      const char* display = std::getenv("DISPLAY");
      std::fprintf(stderr, "SDL video: no window system answered (DISPLAY=%s); running without windows\n",
                   display ? display : "");
    }
    s.videoReady = true;
    return true;
  }
  // When the offscreen driver was asked for and has just failed, a second attempt would only
  // repeat the failure.
  if (!driver || std::strcmp(driver, "offscreen") != 0) {
    std::fprintf(stderr, "SDL video: %s; using the offscreen driver\n", SDL_GetError());
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      s.videoReady = true;
      return true;
    }
  }
  std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
  s.videoFailed = true;
  return false;
}

namespace {
using platform::EnsureVideo;

// Looks the pointer up without reading through it, so a handle to a freed window is simply not
// found. It takes no lock itself: code that other threads may run must hold the lock, as Post
// does, or use AliveLocked. The lock is a plain std::mutex, so calling AliveLocked while holding
// it would deadlock.
bool Alive(HWND window) {
  if (!window) return false;
  if (window == &Desktop) return true;
  const std::vector<HWND>& list = State().windows;
  return std::find(list.begin(), list.end(), window) != list.end();
}

bool AliveLocked(HWND window) {
  std::lock_guard<std::mutex> guard(State().lock);
  return Alive(window);
}

bool IsTopLevel(HWND window) { return window != &Desktop && !(window->style & WS_CHILD); }

// Returns a copy so that callers can send messages while looping. A procedure that makes or
// destroys windows changes the list itself, which would invalidate iterators into it, and the lock
// must not be held during a send.
std::vector<HWND> Windows() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().windows;
}

sWindowClass* FindClass(LPCSTR name) {
  // In Win32 a class name below 0x10000 is a number packed into the pointer, not an address, so it
  // must not be read as text.
  if (!name || uintptr_t(name) < 0x10000) return nullptr;
  for (auto& cls : State().classes)
    if (platform::EqualNoCase(cls->name, name)) return cls.get();
  return nullptr;
}

// Finds the window through the pointer that CreateWindowEx stored in the SDL window. An id whose
// SDL window is gone or carries no such pointer gives null, not the focus.
HWND FromSdlId(Uint32 id) {
  SDL_Window* sdl = id ? SDL_GetWindowFromID(id) : nullptr;
  HWND window = sdl ? static_cast<HWND>(SDL_GetWindowData(sdl, "hwnd")) : nullptr;
  if (Alive(window)) return window;
  return id ? nullptr : State().focus;  // events made without a window go to the focus
}

// Queues a message stamped with the time and the last mouse position. A null window is accepted
// and makes a message that belongs to no window; a dead window or a full queue gives false. With
// `front` the message overtakes everything waiting, which TranslateMessage needs for its
// characters.
bool Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool front = false) {
  sWindowState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (window && !Alive(window)) return false;
  if (s.queue.size() >= MaxQueued) return false;
  sQueued q{{window, message, wParam, lParam, timeGetTime(), s.mouse}, {}};
  if (front)
    s.queue.push_front(std::move(q));
  else
    s.queue.push_back(std::move(q));
  return true;
}

// The buttons come from the events translated so far, while Shift and Ctrl are asked of SDL at the
// moment of the call. Before video is ready there is no keyboard state to ask for.
WPARAM MouseKeys() {
  WPARAM keys = State().buttons;
  const SDL_Keymod mod = State().videoReady ? SDL_GetModState() : KMOD_NONE;
  if (mod & KMOD_SHIFT) keys |= MK_SHIFT;
  if (mod & KMOD_CTRL) keys |= MK_CONTROL;
  return keys;
}

// A hosted window has no SDL window, so its host is asked first. A window with neither, such as
// the desktop, has its origin at 0,0, which makes its client and screen coordinates the same.
POINT WindowOrigin(HWND window) {
  POINT p{0, 0};
  RECT r;
  if (window && window->host && window->host->GetRect(window, &r)) return {r.left, r.top};
  if (window && window->sdl) SDL_GetWindowPosition(window->sdl, &p.x, &p.y);
  return p;
}

// SDL's maximised and restored events carry no size, unlike the size-changed event, so it is read
// from the window. The window must have an SDL window.
LPARAM SizeParam(HWND window) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window->sdl, &w, &h);
  return MAKELPARAM(w, h);
}

HCURSOR CursorHandle(int id);

// Brings SDL in line with the count and the chosen cursor; a null cursor hides it just as a
// negative count does. The handle goes through CursorHandle again because one loaded before video
// was ready has no SDL shape until then.
void ApplyCursor() {
  sWindowState& s = State();
  if (!s.videoReady) return;
  const bool visible = s.cursorCount >= 0 && s.cursor;
  if (visible) SDL_SetCursor(CursorHandle(s.cursor->id)->sdl);
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void ApplyStyle(HWND window) {
  if (!window->sdl) return;
  SDL_SetWindowBordered(window->sdl, (window->style & WS_CAPTION) ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowResizable(window->sdl, (window->style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
}

// Activation as the system does it: the application hears of it first when it had no active window, then the
// window itself, then the keyboard focus. SDL does not say whether a click activated the window, so it is always
// WA_ACTIVE.
void Activate(HWND window) {
  sWindowState& s = State();
  const HWND previous = s.active;
  if (previous == window) return;
  // Set before any message goes out: a procedure that asks for the active window sees the new one,
  // and one that activates this window again returns at the check above instead of recursing.
  s.active = window;
  if (!previous)
    for (HWND w : Windows())
      if (IsTopLevel(w)) SendMessage(w, WM_ACTIVATEAPP, TRUE, 0);
  if (!Alive(window)) return;  // a procedure may destroy windows on any message
  // The high word tells whether the window is minimised: WA_ACTIVE is 1, so a minimised window
  // gets 0x10001 and any other gets 1.
  SendMessage(window, WM_ACTIVATE, WA_ACTIVE | (window->iconic ? 0x10000 : 0), LPARAM(previous));
  SetFocus(window);
}

// A loss reported for a window that is no longer the active one is ignored, so an activation that
// came first stands. At the end the focus is dropped only if it is still on this window, since a
// procedure may have moved it meanwhile.
void Deactivate(HWND window) {
  sWindowState& s = State();
  if (s.active != window) return;
  s.active = nullptr;
  SendMessage(window, WM_ACTIVATE, WA_INACTIVE | (window->iconic ? 0x10000 : 0), 0);
  for (HWND w : Windows())
    if (IsTopLevel(w)) SendMessage(w, WM_ACTIVATEAPP, FALSE, 0);
  if (s.focus == window && Alive(window)) SetFocus(nullptr);
}

// Copies what SDL reports into the window's flags and tells the procedure. The flags change before
// the send, so a procedure that calls IsIconic while handling WM_SIZE gets the new state.
void WindowEvent(const SDL_WindowEvent& e) {
  const HWND window = FromSdlId(e.windowID);
  // FromSdlId answers id 0 with the focus window, which suits keys but not a change of one
  // particular window, so such an event is dropped.
  if (!window || !e.windowID) return;
  switch (e.event) {
    case SDL_WINDOWEVENT_SHOWN:
      window->visible = true;
      window->needsPaint = true;
      break;
    case SDL_WINDOWEVENT_HIDDEN:
      window->visible = false;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      window->needsPaint = true;
      break;
    case SDL_WINDOWEVENT_MOVED:
      SendMessage(window, WM_MOVE, 0, MAKELPARAM(e.data1, e.data2));
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      SendMessage(window, WM_SIZE, window->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(e.data1, e.data2));
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      window->iconic = true;
      SendMessage(window, WM_SIZE, SIZE_MINIMIZED, 0);
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      window->iconic = false;
      window->maximized = true;
      SendMessage(window, WM_SIZE, SIZE_MAXIMIZED, SizeParam(window));
      break;
    case SDL_WINDOWEVENT_RESTORED:
      window->iconic = false;
      window->maximized = false;
      SendMessage(window, WM_SIZE, SIZE_RESTORED, SizeParam(window));
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      Activate(window);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      Deactivate(window);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      // Posted, not sent like the messages above, so the close waits behind input already queued
      // and is handled in the program's own message loop.
      Post(window, WM_CLOSE, 0, 0);
      break;
    default:
      break;
  }
}

void KeyEvent(const SDL_KeyboardEvent& e) {
  const HWND window = FromSdlId(e.windowID);
  const platform::sKeyMapping* key = platform::FindKeyMapping(e.keysym.scancode);
  if (!window || !key) return;
  const bool down = e.type == SDL_KEYDOWN;
  // Alt (without Ctrl, which makes AltGr) and F10 give the system key messages.
  const bool alt = (e.keysym.mod & KMOD_ALT) || key->vk == VK_MENU;
  // Alt+F4 gives WM_SYSKEYDOWN with the Alt bit set, F10 alone gives WM_SYSKEYDOWN without it, and
  // Ctrl+Alt+Q gives a plain WM_KEYDOWN.
  const bool system = (alt && !(e.keysym.mod & KMOD_CTRL)) || key->vk == VK_F10;
  // The low word is the repeat count. It is always 1 because each repeat from SDL becomes a
  // message of its own.
  LPARAM lParam = 1 | (LPARAM(key->scan) << KF_SCANCODE_SHIFT);
  if (key->extended) lParam |= KF_EXTENDED_BIT;
  if (system && alt) lParam |= KF_ALTDOWN_BIT;
  // This bit says the key was down before the message: true for a release and for a repeat, false
  // only for the first press.
  if (!down || e.repeat) lParam |= KF_PREVIOUS_BIT;
  if (!down) lParam |= KF_UP_BIT;
  const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  Post(window, message, key->vk, lParam);
}

// Typed text belongs to the key down just before it; TranslateMessage hands it out. Text with no key down waiting
// (an input method) becomes WM_CHAR messages at once.
void TextEvent(const SDL_TextInputEvent& e) {
  const HWND window = FromSdlId(e.windowID);
  const std::string text = platform::Utf8ToLatin1(e.text);
  if (!window || text.empty()) return;
  sWindowState& s = State();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    // Searches from the newest message back, so the text lands on this window's latest key down.
    // If that one already has text, the loop stops and the characters are posted on their own.
    // This relies on Pump emptying SDL's queue before TakeMessage removes anything, so the key
    // down is normally still waiting here.
    for (auto it = s.queue.rbegin(); it != s.queue.rend(); ++it) {
      if (it->msg.hwnd != window || (it->msg.message != WM_KEYDOWN && it->msg.message != WM_SYSKEYDOWN)) continue;
      if (!it->text.empty()) break;
      it->text = text.substr(0, MaxKeyText);
      return;
    }
  }
  for (char c : text) Post(window, WM_CHAR, BYTE(c), 1);
}

struct sButton {
  Uint8 sdl;
  WPARAM mk;
  UINT down, up, doubleClick;
  // Goes into the high word of wParam. The two extra buttons share their message numbers, so this
  // is what tells them apart; it is 0 for the other three.
  WORD xbutton;
};
constexpr sButton Buttons[] = {
    {SDL_BUTTON_LEFT, MK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, 0},
    {SDL_BUTTON_RIGHT, MK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, 0},
    {SDL_BUTTON_MIDDLE, MK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, 0},
    {SDL_BUTTON_X1, MK_XBUTTON1, WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, XBUTTON1},
    {SDL_BUTTON_X2, MK_XBUTTON2, WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, XBUTTON2},
};

// SDL gives positions relative to the window: with the window at 100,50 an event at 10,20 is
// stored as 110,70. New messages are stamped with this point, and wheel messages carry it.
void TrackMouse(HWND window, int x, int y) {
  const POINT origin = WindowOrigin(window);
  State().mouse = {origin.x + x, origin.y + y};
}

void MouseMotionEvent(const SDL_MouseMotionEvent& e) {
  const HWND window = FromSdlId(e.windowID);
  if (!window) return;
  TrackMouse(window, e.x, e.y);
  // Sent at once, so the cursor shape is settled before the move is queued. The procedure may
  // destroy the window here; Post checks the handle again.
  SendMessage(window, WM_SETCURSOR, WPARAM(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  Post(window, WM_MOUSEMOVE, MouseKeys(), MAKELPARAM(e.x, e.y));
}

void MouseButtonEvent(const SDL_MouseButtonEvent& e) {
  const HWND window = FromSdlId(e.windowID);
  if (!window) return;
  for (const sButton& b : Buttons) {
    if (b.sdl != e.button) continue;
    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
    // Updated before MouseKeys is read below, so a press carries its own button bit and a release
    // no longer does.
    if (down)
      State().buttons |= b.mk;
    else
      State().buttons &= ~b.mk;
    TrackMouse(window, e.x, e.y);
    // Only a class with CS_DBLCLKS gets the double-click message, which then takes the place of
    // the down message; other classes see plain presses.
    const bool doubleClick =
        down && e.clicks >= 2 && window->windowClass && (window->windowClass->wc.style & CS_DBLCLKS);
    const UINT message = down ? (doubleClick ? b.doubleClick : b.down) : b.up;
    Post(window, message, MouseKeys() | (WPARAM(b.xbutton) << 16), MAKELPARAM(e.x, e.y));
    return;
  }
}

void MouseWheelEvent(const SDL_MouseWheelEvent& e) {
  const HWND window = FromSdlId(e.windowID);
  if (!window || e.y == 0) return;
  long delta = long(e.y) * WHEEL_DELTA;
  if (e.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
  // The delta travels as a signed 16-bit high word: one notch down is -120, stored as 0xFF88.
  // Without the clamp a large turn would change direction: 300 notches make 36000, which would
  // read back as negative.
  delta = std::clamp(delta, -32768L, 32767L);
  const POINT at = State().mouse;  // the wheel message carries screen coordinates
  Post(window, WM_MOUSEWHEEL, MouseKeys() | (WPARAM(WORD(delta)) << 16), MAKELPARAM(at.x, at.y));
}

void Translate(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: {
      // A program without windows (a server with no display) ends on the request (SIGINT, SIGTERM) at once.
      bool closing = false;
      // Post stands before the || so that each top-level window gets its WM_CLOSE, even when an
      // earlier one already succeeded.
      for (HWND w : Windows())
        if (IsTopLevel(w)) closing = Post(w, WM_CLOSE, 0, 0) || closing;
      // Reached when no close could be queued, be it for want of a top-level window or because the
      // queue is full.
      if (!closing) PostQuitMessage(0);
      break;
    }
    case SDL_WINDOWEVENT:
      WindowEvent(e.window);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      KeyEvent(e.key);
      break;
    case SDL_TEXTINPUT:
      TextEvent(e.text);
      break;
    case SDL_MOUSEMOTION:
      MouseMotionEvent(e.motion);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      MouseButtonEvent(e.button);
      break;
    case SDL_MOUSEWHEEL:
      MouseWheelEvent(e.wheel);
      break;
    default:
      break;
  }
}

// Not reentrant: a window procedure that peeks while a sent message is delivered sees the queue only.
void Pump() {
  sWindowState& s = State();
  if (s.pumping) return;
  SDL_Event e;
  if (!s.videoReady) {
    // Without video only the quit request that SDL makes of a signal matters; it must still end the program.
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    platform::GuardQuitSignals();
    SDL_PumpEvents();
    // Takes just the quit request out of SDL's queue and leaves events of other types in it.
    if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0) Translate(e);
    return;
  }
  platform::GuardQuitSignals();
  platform::GuardDisplayLoss();
  s.pumping = true;
  while (SDL_PollEvent(&e)) {
    bool taken = false;
    // Loops over a copy, so a watcher may add or remove watches during its call. Once one has
    // taken the event, the later ones are not called.
    for (const auto& [watch, user] : std::vector(s.watches)) taken = taken || watch(e, user);
    if (!taken) Translate(e);
  }
  s.pumping = false;
}

// The handle value -1 selects messages that belong to no window, null accepts any message, and any
// other handle must be equal. A range of 0 to 0 means no filter by number; otherwise both ends are
// included.
bool Matches(const MSG& msg, HWND window, UINT first, UINT last) {
  if (window == reinterpret_cast<HWND>(intptr_t(-1))) {
    if (msg.hwnd) return false;
  } else if (window && msg.hwnd != window) {
    return false;
  }
  return (first == 0 && last == 0) || (msg.message >= first && msg.message <= last);
}

// Order: posted and input messages, then paint, then a posted quit. A quit has no window, so a peek filtered by
// window never takes it.
bool TakeMessage(MSG* msg, HWND window, UINT first, UINT last, bool remove) {
  sWindowState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
    if (!Matches(it->msg, window, first, last)) continue;
    *msg = it->msg;
    if (remove) {
      // The typed text does not fit in a MSG, so it is set aside with a copy of the message for
      // TranslateMessage to compare. The next key down removed replaces both, and a peek that
      // leaves the message in the queue leaves its text there too.
      if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) {
        s.lastKey = it->msg;
        s.lastKeyText = std::move(it->text);
      }
      s.queue.erase(it);
    }
    return true;
  }
  // Paint messages are made here from the flag instead of being queued, so any number of
  // invalidations before the next look give one WM_PAINT. A hidden window keeps its flag until it
  // is shown.
  for (HWND w : s.windows) {
    if (!w->needsPaint || !w->visible) continue;
    const MSG paint{w, WM_PAINT, 0, 0, timeGetTime(), s.mouse};
    if (!Matches(paint, window, first, last)) continue;
    *msg = paint;
    if (remove) w->needsPaint = false;  // cleared here too, so a procedure that never validates cannot spin
    return true;
  }
  const MSG quit{nullptr, WM_QUIT, WPARAM(intptr_t(s.quitCode)), 0, timeGetTime(), s.mouse};
  if (s.quitPosted && !window && Matches(quit, nullptr, first, last)) {
    *msg = quit;
    if (remove) s.quitPosted = false;
    return true;
  }
  return false;
}

// The caller must hold the lock. Without this step a later window allocated at the same address
// would receive messages meant for the old one.
void DropMessagesOf(HWND window) {
  sWindowState& s = State();
  s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(), [&](const sQueued& q) { return q.msg.hwnd == window; }),
                s.queue.end());
}

// Win32 passes a numbered resource as a small number in the pointer. A real string gives 0, and so
// does null, so 0 means "no number" to the callers.
int ResourceId(LPCSTR name) { return uintptr_t(name) < 0x10000 ? int(uintptr_t(name)) : 0; }

ATOM AddClass(const WNDCLASSEX& wc) {
  // Refused with 0: a missing name or procedure, a number in place of a name, and a name already
  // registered, whatever its case.
  if (!wc.lpszClassName || ResourceId(wc.lpszClassName) || !wc.lpfnWndProc || FindClass(wc.lpszClassName)) return 0;
  auto cls = std::make_unique<sWindowClass>();
  cls->name = wc.lpszClassName;
  cls->wc = wc;
  // The caller's string may go away after the call, so the record points at its own copy. The
  // class is held by pointer because a short name lies inside the std::string object, and that
  // must not move when the list grows.
  cls->wc.lpszClassName = cls->name.c_str();
  State().classes.push_back(std::move(cls));
  return ATOM(0xC000 + State().classes.size());
}

struct sSystemCursor {
  int id;
  SDL_SystemCursor sdl;
};
constexpr sSystemCursor SystemCursors[] = {
    {32512, SDL_SYSTEM_CURSOR_ARROW}, {32513, SDL_SYSTEM_CURSOR_IBEAM},   {32514, SDL_SYSTEM_CURSOR_WAIT},
    {32515, SDL_SYSTEM_CURSOR_CROSSHAIR}, {32646, SDL_SYSTEM_CURSOR_SIZEALL}, {32648, SDL_SYSTEM_CURSOR_NO},
    {32649, SDL_SYSTEM_CURSOR_HAND},
};

// Keeps one record per number, so loading a cursor twice gives the same handle. The SDL shape is
// made at the first call with video ready, and a number that is not in the table gets the arrow.
HCURSOR CursorHandle(int id) {
  auto& slot = State().cursors[id];
  if (!slot) {
    slot = std::make_unique<sWin32Cursor>();
    slot->id = id;
  }
  if (!slot->sdl && State().videoReady) {
    SDL_SystemCursor shape = SDL_SYSTEM_CURSOR_ARROW;  // the program's own cursor images are not drawn
    for (const sSystemCursor& c : SystemCursors)
      if (c.id == id) shape = c.sdl;
    slot->sdl = SDL_CreateSystemCursor(shape);
  }
  return slot.get();
}

HCURSOR CurrentCursor() {
  sWindowState& s = State();
  if (!s.cursorLoaded) {
    s.cursor = CursorHandle(32512);
    s.cursorLoaded = true;
  }
  return s.cursor;
}
}  // namespace

ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc) return 0;
  WNDCLASSEX ex{sizeof(WNDCLASSEX), wc->style,         wc->lpfnWndProc,  wc->cbClsExtra,   wc->cbWndExtra,
                wc->hInstance,      wc->hIcon,         wc->hCursor,      wc->hbrBackground, wc->lpszMenuName,
                wc->lpszClassName,  nullptr};
  return AddClass(ex);
}

ATOM RegisterClassEx(const WNDCLASSEX* wc) { return wc ? AddClass(*wc) : 0; }

BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
  sWindowClass* cls = FindClass(className);
  if (!cls || cls->windows > 0) return FALSE;
  auto& classes = State().classes;
  classes.erase(std::remove_if(classes.begin(), classes.end(), [&](const auto& c) { return c.get() == cls; }),
                classes.end());
  return TRUE;
}

// Builds the window hidden, lets the procedure accept it through WM_NCCREATE and WM_CREATE, and
// shows it last, so nothing appears before the program has set itself up. A failure at any step
// gives null with nothing left behind in the window list.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                    HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  // Asked before the class lookup, so the host can offer control classes that were not registered
  // here.
  if ((style & WS_CHILD) && Alive(parent) && parent->host)
    return parent->host->CreateChild(exStyle, className, title, style, x, y, width, height, parent, LONG_PTR(menu),
                                     instance, param);
  sWindowClass* cls = FindClass(className);
  if (!cls || !EnsureVideo()) return nullptr;
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  if (!(style & WS_CAPTION)) flags |= SDL_WINDOW_BORDERLESS;
  if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  if (exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  if (exStyle & WS_EX_TOOLWINDOW) flags |= SDL_WINDOW_SKIP_TASKBAR;
  // As in Win32, CW_USEDEFAULT in x covers y as well, and in the width it covers the height; y and
  // height are then not looked at.
  const bool defaultPlace = x == CW_USEDEFAULT;
  const bool defaultSize = width == CW_USEDEFAULT;
  const int w = defaultSize ? 640 : std::clamp(width, 1, 16384);
  const int h = defaultSize ? 480 : std::clamp(height, 1, 16384);
  const int px = defaultPlace ? int(SDL_WINDOWPOS_UNDEFINED) : x;
  const int py = defaultPlace ? int(SDL_WINDOWPOS_UNDEFINED) : y;
  const std::string utfTitle = platform::Latin1ToUtf8(title ? title : "");
  if (flags & SDL_WINDOW_OPENGL) platform::SetGlContextAttributes();
  SDL_Window* sdl = SDL_CreateWindow(utfTitle.c_str(), px, py, w, h, flags);
  if (!sdl) {
    std::fprintf(stderr, "SDL window with OpenGL: %s; trying without\n", SDL_GetError());
    sdl = SDL_CreateWindow(utfTitle.c_str(), px, py, w, h, flags & ~SDL_WINDOW_OPENGL);
  }
  if (!sdl) {
    std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
    return nullptr;
  }
  HWND window = new sWin32Window;
  window->sdl = sdl;
  window->windowClass = cls;
  window->proc = cls->wc.lpfnWndProc;
  // These three are states, not fixed style. ShowWindow sets WS_VISIBLE itself, and
  // GetWindowLongPtr adds the other two from the window's flags, so a stored copy could only go
  // out of date.
  window->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  window->exStyle = exStyle;
  window->instance = instance;
  window->parent = parent;
  window->id = LONG_PTR(menu);
  SDL_SetWindowData(sdl, "hwnd", window);
  {
    std::lock_guard<std::mutex> guard(State().lock);
    // Must come before the first message, because SendMessage delivers only to windows that Alive
    // finds in this list.
    State().windows.push_back(window);
  }
  ++cls->windows;

  // Win32 orders this structure with height before width and y before x; swapping them into the
  // usual order would still compile.
  CREATESTRUCT cs{param, instance, menu, parent, h, w, y, x, LONG(style), title, cls->name.c_str(), exStyle};
  // The procedure refuses the window with 0 for the first message or -1 for the second, and a
  // refusal of the first skips the second. If it has already destroyed the window, DestroyWindow
  // finds the handle gone and does nothing.
  if (!SendMessage(window, WM_NCCREATE, 0, LPARAM(&cs)) || SendMessage(window, WM_CREATE, 0, LPARAM(&cs)) == -1) {
    DestroyWindow(window);
    return nullptr;
  }
  if (!Alive(window)) return nullptr;  // the procedure destroyed it
  if (style & WS_MINIMIZE)
    ShowWindow(window, SW_SHOWMINIMIZED);
  else if (style & WS_MAXIMIZE)
    ShowWindow(window, SW_SHOWMAXIMIZED);
  else if (style & WS_VISIBLE)
    ShowWindow(window, SW_SHOW);
  ApplyCursor();  // the cursor may have been hidden before there was a display
  return window;
}

HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height, HWND parent,
                  HMENU menu, HINSTANCE instance, void* param) {
  return CreateWindowEx(0, className, title, style, x, y, width, height, parent, menu, instance, param);
}

// The procedure gets both messages while the handle is still valid, then the host is told, and
// only then does the window leave the list and the remaining references to it are cleared, before
// the delete. The `destroying` flag makes a second call from inside WM_DESTROY return FALSE
// instead of freeing the window twice.
BOOL DestroyWindow(HWND window) {
  if (!Alive(window) || window == &Desktop || window->destroying) return FALSE;
  window->destroying = true;
  SendMessage(window, WM_DESTROY, 0, 0);
  SendMessage(window, WM_NCDESTROY, 0, 0);
  if (window->host) window->host->Destroyed(window);
  sWindowState& s = State();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    // The list and the queue change under one lock: a post from another thread either comes before
    // and is dropped here, or finds the window gone and fails.
    s.windows.erase(std::remove(s.windows.begin(), s.windows.end(), window), s.windows.end());
    DropMessagesOf(window);
  }
  if (s.active == window) s.active = nullptr;
  if (s.focus == window) s.focus = nullptr;
  if (s.lastKey.hwnd == window) s.lastKey = MSG{};
  if (window->windowClass) --window->windowClass->windows;
  if (window->sdl) SDL_DestroyWindow(window->sdl);
  delete window;
  return TRUE;
}

// Takes the lock, so other threads may ask too; the two functions below read the window itself and
// are for the main thread.
BOOL IsWindow(HWND window) { return AliveLocked(window) ? TRUE : FALSE; }
BOOL IsIconic(HWND window) { return Alive(window) && window->iconic ? TRUE : FALSE; }
BOOL IsWindowVisible(HWND window) { return Alive(window) && window->visible ? TRUE : FALSE; }

// Returns whether the window was visible before, not whether the call worked. The flags are set
// here at once, since SDL's events about the change are handled only at a later pump and callers
// may ask for the state before that.
BOOL ShowWindow(HWND window, int command) {
  if (!Alive(window) || window == &Desktop) return FALSE;
  if (window->host) return window->host->Show(window, command);
  const BOOL wasVisible = window->visible ? TRUE : FALSE;
  SDL_Window* sdl = window->sdl;
  if (command == SW_HIDE) {
    SDL_HideWindow(sdl);
    window->visible = false;
    window->style &= ~WS_VISIBLE;
    return wasVisible;
  }
  if (!window->visible) SDL_ShowWindow(sdl);
  window->visible = true;
  window->needsPaint = true;
  window->style |= WS_VISIBLE;
  switch (command) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      SDL_MinimizeWindow(sdl);
      window->iconic = true;
      break;
    case SW_SHOWMAXIMIZED:
      SDL_MaximizeWindow(sdl);
      window->iconic = false;
      window->maximized = true;
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
      if (window->iconic || window->maximized) SDL_RestoreWindow(sdl);
      window->iconic = false;
      window->maximized = false;
      break;
    default:
      break;
  }
  return wasVisible;
}

BOOL UpdateWindow(HWND window) {
  if (!Alive(window)) return FALSE;
  if (window->needsPaint && window->visible) {
    // Cleared before the send, so that an InvalidateRect made during painting is not wiped out by
    // this line.
    window->needsPaint = false;
    SendMessage(window, WM_PAINT, 0, 0);
  }
  return TRUE;
}

// Marks the whole window, whatever rectangle is given, and queues nothing; TakeMessage or
// UpdateWindow acts on the flag later.
BOOL InvalidateRect(HWND window, const RECT*, BOOL) {
  if (!Alive(window)) return FALSE;
  window->needsPaint = true;
  return TRUE;
}

// Each SWP_NO flag takes out one step, which is how MoveWindow can pass a null `insertAfter`. No
// WM_MOVE or WM_SIZE is sent from here; they follow when SDL reports the change and the events are
// pumped.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  if (!Alive(window) || window == &Desktop) return FALSE;
  if (window->host) return window->host->Place(window, x, y, width, height, flags);
  if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
    const bool top = insertAfter == HWND_TOPMOST;
    window->exStyle = top ? (window->exStyle | WS_EX_TOPMOST) : (window->exStyle & ~WS_EX_TOPMOST);
    SDL_SetWindowAlwaysOnTop(window->sdl, top ? SDL_TRUE : SDL_FALSE);
  }
  if (!(flags & SWP_NOMOVE)) SDL_SetWindowPosition(window->sdl, x, y);
  if (!(flags & SWP_NOSIZE)) SDL_SetWindowSize(window->sdl, std::clamp(width, 1, 16384), std::clamp(height, 1, 16384));
  if (flags & SWP_FRAMECHANGED) ApplyStyle(window);
  if (flags & SWP_SHOWWINDOW) ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL SetWindowText(HWND window, LPCSTR text) {
  if (Alive(window) && window->host) return window->host->SetText(window, text);
  if (!Alive(window) || !window->sdl) return FALSE;
  SDL_SetWindowTitle(window->sdl, platform::Latin1ToUtf8(text ? text : "").c_str());
  return TRUE;
}

// The right and bottom edges lie just outside: a 640 by 480 window at 100,50 gives 100, 50, 740,
// 530. For the desktop it is the area of the first display, which needs video to be running.
BOOL GetWindowRect(HWND window, RECT* rect) {
  if (!rect || !Alive(window)) return FALSE;
  if (window == &Desktop) {
    SDL_Rect bounds{0, 0, 0, 0};
    if (!EnsureVideo() || SDL_GetDisplayBounds(0, &bounds) != 0) return FALSE;
    *rect = {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    return TRUE;
  }
  if (window->host) return window->host->GetRect(window, rect);
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window->sdl, &x, &y);
  SDL_GetWindowSize(window->sdl, &w, &h);
  *rect = {x, y, x + w, y + h};
  return TRUE;
}

// Takes the screen rectangle and moves it to 0,0, so 100, 50, 740, 530 becomes 0, 0, 640, 480. The
// new value is built in full before it is assigned, so it can be computed from the old one in
// place.
BOOL GetClientRect(HWND window, RECT* rect) {
  if (!GetWindowRect(window, rect)) return FALSE;
  *rect = {0, 0, rect->right - rect->left, rect->bottom - rect->top};
  return TRUE;
}

// The window manager draws the frames outside the SDL window, so a window's size is its client size.
BOOL AdjustWindowRect(RECT* rect, DWORD, BOOL) { return rect ? TRUE : FALSE; }
BOOL AdjustWindowRectEx(RECT* rect, DWORD, BOOL, DWORD) { return rect ? TRUE : FALSE; }

LONG_PTR GetWindowLongPtr(HWND window, int index) {
  if (!Alive(window)) return 0;
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(window->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(window->instance);
    case GWLP_ID:
      return window->id;
    case GWL_STYLE:
      return LONG_PTR(window->style | (window->iconic ? WS_MINIMIZE : 0) | (window->maximized ? WS_MAXIMIZE : 0));
    case GWL_EXSTYLE:
      return LONG_PTR(window->exStyle);
    case GWLP_USERDATA:
      return window->userData;
    default:
      return 0;
  }
}

LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value) {
  if (!Alive(window) || window == &Desktop) return 0;
  const LONG_PTR previous = GetWindowLongPtr(window, index);
  switch (index) {
    case GWLP_WNDPROC:
      // A null procedure is ignored and the old one stays in use, because SendMessage would
      // otherwise deliver nothing to the window.
      if (value) window->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWLP_ID:
      window->id = value;
      break;
    case GWL_STYLE:
      // Minimised and maximised live in the window's flags, which this call does not change; the
      // bits are removed so the style cannot contradict them.
      window->style = DWORD(value) & ~(WS_MINIMIZE | WS_MAXIMIZE);
      ApplyStyle(window);
      break;
    case GWL_EXSTYLE:
      window->exStyle = DWORD(value);
      SDL_SetWindowAlwaysOnTop(window->sdl, (window->exStyle & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
      break;
    case GWLP_USERDATA:
      window->userData = value;
      break;
    default:
      return 0;
  }
  return previous;
}

LONG GetWindowLong(HWND window, int index) { return LONG(GetWindowLongPtr(window, index)); }
LONG SetWindowLong(HWND window, int index, LONG value) {
  // Styles are unsigned bit sets: keep the high bit out of the sign of the wider value.
  const bool styles = index == GWL_STYLE || index == GWL_EXSTYLE;
  // With 64-bit pointers the style 0x80000000 stays 0x80000000 by way of DWORD; converted directly
  // it would become 0xFFFFFFFF80000000.
  return LONG(SetWindowLongPtr(window, index, styles ? LONG_PTR(DWORD(value)) : LONG_PTR(value)));
}

BOOL ClientToScreen(HWND window, POINT* point) {
  if (!point || !Alive(window)) return FALSE;
  const POINT origin = WindowOrigin(window);
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
  if (!point || !Alive(window)) return FALSE;
  const POINT origin = WindowOrigin(window);
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

HWND GetDesktopWindow() { return &Desktop; }

int GetSystemMetrics(int index) {
  SDL_DisplayMode mode{};
  if (!EnsureVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
  switch (index) {
    case SM_CXSCREEN:
      return mode.w;
    case SM_CYSCREEN:
      return mode.h;
    default:
      return 0;
  }
}

BOOL SetForegroundWindow(HWND window) {
  if (!Alive(window) || window == &Desktop) return FALSE;
  SDL_RaiseWindow(window->sdl);
  // Done here without waiting for SDL. When its focus event arrives later, Activate finds the
  // window already active and sends nothing twice.
  Activate(window);
  return TRUE;
}

HWND GetForegroundWindow() { return State().active; }
HWND GetActiveWindow() { return State().active; }

HWND SetActiveWindow(HWND window) {
  const HWND previous = State().active;
  if (Alive(window) && window != &Desktop) Activate(window);
  return previous;
}

// Moves the focus first and then tells both windows, so GetFocus in either procedure gives the new
// one. Null takes the focus away from all windows. If the WM_KILLFOCUS handler destroys the new
// window, SendMessage finds the handle dead and skips WM_SETFOCUS.
HWND SetFocus(HWND window) {
  sWindowState& s = State();
  const HWND previous = s.focus;
  if (window && (!Alive(window) || window == &Desktop)) return nullptr;
  if (previous == window) return previous;
  s.focus = window;
  if (previous) SendMessage(previous, WM_KILLFOCUS, WPARAM(window), 0);
  if (window) SendMessage(window, WM_SETFOCUS, WPARAM(previous), 0);
  return previous;
}

HWND GetFocus() { return State().focus; }

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      // Has to be non-zero: CreateWindowEx takes 0 as a refusal and destroys the window.
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_PAINT:
      if (Alive(window)) window->needsPaint = false;
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT && Alive(window) && window->windowClass && window->windowClass->wc.hCursor) {
        SetCursor(window->windowClass->wc.hCursor);
        return TRUE;
      }
      return FALSE;
    case WM_SYSCOMMAND:
      // Win32 keeps the low four bits of a system command for its own use, so they are masked off:
      // 0xF063 becomes 0xF060, which is SC_CLOSE.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          return SendMessage(window, WM_CLOSE, 0, 0);
        case SC_MINIMIZE:
          ShowWindow(window, SW_MINIMIZE);
          return 0;
        case SC_MAXIMIZE:
          ShowWindow(window, SW_SHOWMAXIMIZED);
          return 0;
        case SC_RESTORE:
          ShowWindow(window, SW_RESTORE);
          return 0;
        default:
          return 0;
      }
    default:
      return 0;
  }
}

LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(window, message, wParam, lParam) : 0;
}

BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT remove) {
  if (!msg) return FALSE;
  // Comes before the look at the queue, so input that has just arrived can be returned by the same
  // call. Messages sent during the pump reach window procedures before this function returns.
  Pump();
  return TakeMessage(msg, window, first, last, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last) {
  // -1 reports an error and is not FALSE, so a loop that tests only for non-zero goes on after it.
  if (!msg || (window && window != reinterpret_cast<HWND>(intptr_t(-1)) && !AliveLocked(window))) return -1;
  while (!PeekMessage(msg, window, first, last, PM_REMOVE)) {
    // Waits in short steps because a message posted by another thread goes into our queue and does
    // not wake SDL; it is seen at the next turn, after about 10 ms at most. The null argument
    // leaves the event in SDL's queue for Pump to fetch.
    if (State().videoReady)
      SDL_WaitEventTimeout(nullptr, 10);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

// Only waiting for messages is supported: any handle count but 0 fails. A message already queued
// ends the wait at once and stays queued. The time is capped at 0x7FFFFFFF because SDL takes a
// signed int, in which an endless wait of 0xFFFFFFFF would be -1.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE*, BOOL, DWORD ms, DWORD) {
  if (count != 0) return WAIT_FAILED;
  MSG msg;
  if (TakeMessage(&msg, nullptr, 0, 0, false)) return WAIT_OBJECT_0;
  if (platform::ManualClockInUse() || !State().videoReady) {
    Sleep(ms);
    return WAIT_TIMEOUT;
  }
  // SDL wakes on the display connection: a key pressed meanwhile ends the wait at once.
  return SDL_WaitEventTimeout(nullptr, int(std::min<DWORD>(ms, 0x7FFFFFFF))) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  sWindowState& s = State();
  const MSG& k = s.lastKey;
  std::string text;
  // Compares everything but the mouse point, so the text goes only to the key down it was typed
  // with. A message the program made itself, or altered, gets none of it.
  if (k.hwnd == msg->hwnd && k.message == msg->message && k.wParam == msg->wParam && k.lParam == msg->lParam &&
      k.time == msg->time)
    text = std::move(s.lastKeyText);
  // Cleared even without a match, so translating the same message twice cannot type the text
  // twice.
  s.lastKeyText.clear();
  if (text.empty()) {
    // Keys that type control characters; SDL reports no text for them.
    switch (msg->wParam) {
      // For these keys the key code equals the character: VK_RETURN is 13, which is '\r'.
      case VK_BACK:
      case VK_TAB:
      case VK_RETURN:
      case VK_ESCAPE:
        text.push_back(char(msg->wParam));
        break;
      default:
        return FALSE;
    }
  }
  // The characters come before any input still queued, as the system's posted messages do.
  const UINT charMessage = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  // Runs from the last character to the first because each one goes to the front: for "ab" it
  // posts b, then a ahead of it, and they come out as a, b.
  for (size_t i = text.size(); i-- > 0;) Post(msg->hwnd, charMessage, BYTE(text[i]), msg->lParam, true);
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == &Desktop) return FALSE;
  return Post(window, message, wParam, lParam) ? TRUE : FALSE;
}

// Calls the procedure directly on the caller's thread, past the queue. It must not be called with
// the lock held, since a procedure that posts would wait for it for ever. The window may be gone
// on return, so a caller that goes on using it has to check Alive again.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!Alive(window) || window == &Desktop || !window->proc) return 0;
  return window->proc(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().quitPosted = true;
  State().quitCode = exitCode;
}

int ShowCursor(BOOL show) {
  sWindowState& s = State();
  s.cursorCount += show ? 1 : -1;
  // Called for its side effect: it loads the default cursor. Without it a first call to ShowCursor
  // would find a null cursor, and ApplyCursor would hide it whatever the count.
  CurrentCursor();
  ApplyCursor();
  return s.cursorCount;
}

HCURSOR SetCursor(HCURSOR cursor) {
  const HCURSOR previous = CurrentCursor();
  State().cursor = cursor;
  ApplyCursor();
  return previous;
}

HCURSOR GetCursor() { return CurrentCursor(); }

// Named (text) resources do not exist in this program; numbered ones are handed out once per number.
HCURSOR LoadCursor(HINSTANCE, LPCSTR name) {
  const int id = ResourceId(name);
  return id ? CursorHandle(id) : nullptr;
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
  const int id = ResourceId(name);
  if (!id) return nullptr;
  // The key holds the module as well as the number, so the same number in two modules gives two
  // icons, and loading one again returns the same handle.
  auto& slot = State().icons[{instance, id}];
  if (!slot) {
    slot = std::make_unique<sWin32Icon>();
    slot->id = id;
    slot->module = instance;
  }
  return slot.get();
}

BOOL SetCursorPos(int x, int y) {
  if (!EnsureVideo()) return FALSE;
  // Recorded even if neither warp below moves the pointer, since GetCursorPos falls back on this
  // point and new messages are stamped with it.
  State().mouse = {x, y};
  if (SDL_WarpMouseGlobal(x, y) == 0) return TRUE;
  // Without a global warp (offscreen, some desktops) move it inside the window under the point.
  for (HWND w : Windows()) {
    RECT r;
    // The left and top edges count as inside, the right and bottom ones as outside, so of two
    // windows side by side only one claims the point on their border.
    if (!GetWindowRect(w, &r) || x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
    SDL_WarpMouseInWindow(w->sdl, x - r.left, y - r.top);
    return TRUE;
  }
  return TRUE;
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  *point = State().mouse;
  if (State().videoReady) {
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    // A position of 0,0 is taken as no answer from SDL, and the last tracked point is returned
    // instead.
    if (x || y) *point = {x, y};
  }
  return TRUE;
}

namespace platform {
void AddSdlEventWatch(SdlEventWatch watch, void* user) {
  if (watch) State().watches.emplace_back(watch, user);
}

void RemoveSdlEventWatch(SdlEventWatch watch, void* user) {
  auto& list = State().watches;
  // Matches the function and its user pointer together and removes every such entry: a pair added
  // twice is gone after one call.
  list.erase(std::remove(list.begin(), list.end(), std::pair(watch, user)), list.end());
}

void AdoptWindow(HWND window) {
  if (!window || !window->host) return;
  std::lock_guard<std::mutex> guard(State().lock);
  State().windows.push_back(window);
}

int ResourceIdOf(HICON icon) { return icon ? icon->id : 0; }
HINSTANCE ResourceModuleOf(HICON icon) { return icon ? icon->module : nullptr; }
int ResourceIdOf(HCURSOR cursor) { return cursor ? cursor->id : 0; }

void ShutdownWindows() {
  sWindowState& s = State();
  // Windows go first, while their classes, the queue and video still exist for the procedures to
  // use. A window destroyed along with an earlier one is no longer in the list, and DestroyWindow
  // passes over its handle.
  for (HWND w : Windows()) DestroyWindow(w);
  for (auto& [id, cursor] : s.cursors) {
    if (cursor->sdl) SDL_FreeCursor(cursor->sdl);
    // Null makes CursorHandle create the shape again if video is started later.
    cursor->sdl = nullptr;
  }
  {
    std::lock_guard<std::mutex> guard(s.lock);
    s.queue.clear();
    s.quitPosted = false;
    s.quitCode = 0;
  }
  s.classes.clear();
  s.active = s.focus = nullptr;
  s.cursorCount = 0;
  // The next use of the cursor then loads the default again, whatever was set before the shutdown.
  s.cursorLoaded = false;
  s.buttons = 0;
  s.lastKey = MSG{};
  s.lastKeyText.clear();
  if (s.videoReady) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // With both flags cleared, EnsureVideo starts afresh at the next call, so windows can be made
  // again after a shutdown.
  s.videoReady = false;
  s.videoFailed = false;
}
}  // namespace platform

namespace platform {
void SetGlContextAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}
}  // namespace platform
