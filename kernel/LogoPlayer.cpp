/*
 * Plays a logo video in a full-screen intro window, paced by the clock, so slow drawing drops
 * frames instead of stretching the film. The window must exist before Open, which decides whether
 * the video can be played; Play then blocks until it ends or is skipped. The window procedure
 * reaches the player through the global LogoPlayer: Play pumps the messages, and their handlers
 * set Done and Paused, which the loop reads on the same pass.
 */
#include "kernel/LogoPlayer.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kernel/Log.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Path.h"

cLogoPlayer LogoPlayer;

namespace {
constexpr const char* INTRO_CLASS = "INTROCLASS";
constexpr u64 POLL_MS = 100;

bool HasSize(const char* name, u32 size) {
  FILE* file = std::fopen(platform::ResolvePath(name).c_str(), "rb");
  if (!file) return false;
  const bool seek = std::fseek(file, 0, SEEK_END) == 0;
  const long length = seek ? std::ftell(file) : -1;
  std::fclose(file);
  return length >= 0 && u64(length) == size;
}
}  // namespace

void cLogoPlayer::Open(const char* name, HWND owner, u32 size) {
  // A size of 0 turns the check off. Otherwise a missing file counts as damaged too, because
  // HasSize fails when it cannot open it.
  if (size && !HasSize(name, size)) {
    MessageBox(owner, "LOGO FILE IS DAMAGED.\nPLEASE REINSTALL THE GAME!", "Ravonix 3",
               MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
    std::exit(-1);
  }
  Screen.Detach();
  Attached = false;
  Owner = owner;
  Done = 0;
  Paused = 0;
  Playable = Video.Open(platform::ResolvePath(name));
  if (!Playable) {
    logWrite("---\tLogo skipped: %s: %s", name, Video.Error().c_str());
    return;
  }
  // The window's drawing is set up with the first frame shown: a logo skipped before it costs nothing more.
  Playable = IsWindow(owner) != FALSE;
  if (!Playable) logWrite("---\tLogo skipped: %s: no video window", name);
}

void cLogoPlayer::Play() {
  Done = Playable ? 0 : 1;
  const platform::sAviInfo& info = Video.Info();
  // A header without a frame time falls back to 40000 microseconds, or 25 frames a second, which
  // also keeps the division below from dividing by zero.
  const u64 frameUs = info.microSecPerFrame ? info.microSecPerFrame : 40000;
  u64 playedUs = 0;
  u32 last = timeGetTime();
  u64 shown = ~u64(0);
  std::vector<u8> pixels;
  while (!Done) {
    // The intro window's messages before each frame: a key that waits already skips the logo undrawn.
    PumpMessages();
    if (Done) break;
    const u32 now = timeGetTime();
    // Paused time is not added, yet last still moves on, so playback resumes at the frame where it
    // stopped. The unsigned 32-bit difference stays right when timeGetTime wraps.
    if (!Paused) playedUs += u64(now - last) * 1000;
    last = now;
    const u64 frame = playedUs / frameUs;
    if (frame >= info.frames) {
      Done = 1;  // completed
    } else {
      // A wake-up within the same frame decodes nothing. A frame that cannot be read leaves the
      // previous picture up and playback goes on, while a failed Show ends it.
      if (frame != shown && Video.ReadFrame(u32(frame), pixels) && !Show(pixels.data())) Done = 1;
      shown = frame;
      // Up to the next frame, at most the poll period; a key pressed meanwhile skips at once instead of after it.
      const u64 untilNextMs = ((frame + 1) * frameUs - playedUs + 999) / 1000;
      if (!Done)
        MsgWaitForMultipleObjects(0, nullptr, FALSE,
                                  DWORD(Paused || untilNextMs > POLL_MS ? POLL_MS : untilNextMs ? untilNextMs : 1),
                                  QS_ALLINPUT);
    }
  }
}

// A close posted by Skip is dropped here.
void cLogoPlayer::PumpMessages() {
  MSG msg;
  while (PeekMessage(&msg, Owner, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_CLOSE) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

bool cLogoPlayer::Show(const u8* pixels) {
  if (!Attached) {
    Attached = Screen.Attach(Owner, Video.Info().width, Video.Info().height);
    if (!Attached) {
      logWrite("---\tLogo skipped: no video window");
      return false;
    }
  }
  Screen.Show(pixels);
  return true;
}

void cLogoPlayer::Close() {
  Screen.Detach();
  Video.Close();
  Playable = false;
  Attached = false;
  Owner = nullptr;
}

void cLogoPlayer::Skip() {
  Done = 1;
  if (Owner) PostMessage(Owner, WM_CLOSE, 0, 0);
}

void cLogoPlayer::Pause(bool pause) { Paused = pause ? 1 : 0; }

// The video window takes no input of its own.
void cLogoPlayer::ForwardMessage(HWND, UINT, WPARAM, LPARAM) {}

LRESULT IntroWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
    case WM_DESTROY:
    // Answered here because DefWindowProc would destroy the window on a close; it has to last
    // until DestroyIntroWindow.
    case WM_CLOSE:
      return 0;
    case WM_ACTIVATE:
      // Once the logo is over, a focus change no longer pauses or minimises the window.
      if (LogoPlayer.Done) return 0;
      if (LOWORD(wParam) == WA_INACTIVE) {
        SetWindowLong(window, GWL_EXSTYLE, LONG(WS_EX_APPWINDOW));
        SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        LogoPlayer.Pause(true);
        ShowWindow(window, SW_MINIMIZE);
      } else {
        SetWindowLong(window, GWL_EXSTYLE, LONG(WS_EX_APPWINDOW | WS_EX_TOPMOST));
        LogoPlayer.Pause(false);
        ShowWindow(window, SW_SHOW);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE || wParam == VK_SPACE) LogoPlayer.Skip();
      break;
    default:
      break;
  }
  LogoPlayer.ForwardMessage(window, message, wParam, lParam);
  return DefWindowProc(window, message, wParam, lParam);
}

HWND CreateIntroWindow(HINSTANCE instance, HICON icon) {
  WNDCLASS wc{};
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = IntroWindowProc;
  wc.hInstance = instance;
  wc.hIcon = icon;
  wc.lpszClassName = INTRO_CLASS;
  RegisterClass(&wc);
  HWND window = CreateWindowEx(WS_EX_APPWINDOW | WS_EX_TOPMOST, INTRO_CLASS, "Ravx", WS_POPUP | WS_CLIPSIBLINGS, 0, 0,
                               GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                               instance, nullptr);
  if (window) ShowWindow(window, SW_SHOW);
  return window;
}

// The window goes first, since a class cannot be unregistered while a window of it exists.
void DestroyIntroWindow(HWND window, HINSTANCE instance) {
  if (window) DestroyWindow(window);
  UnregisterClass(INTRO_CLASS, instance);
}
