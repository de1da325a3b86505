// The intro window that covers the desktop during start-up, and the logo video player. No video is played yet:
// the player checks the logo file and returns at once, which start-up accepts as a skipped logo.
#pragma once
#include "kernel/Types.h"
#include "platform/win/Window.h"

class cLogoPlayer {
 public:
  // A size other than 0 must be the file's exact length; otherwise the logo box ends the program.
  void Open(const char* name, HWND owner, u32 size);
  void Play();
  void Close();
  void Skip();
  void Pause(bool pause);
  void ForwardMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND Owner = nullptr;
  u8 Done = 0;
  u8 Paused = 0;
};

extern cLogoPlayer LogoPlayer;
// The expected byte length of "logo.avi" (0: not checked), a setting of the build.
extern const u32 LogoFileSize;

LRESULT IntroWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Registers "INTROCLASS" and shows the intro window over the desktop; DestroyIntroWindow undoes both.
HWND CreateIntroWindow(HINSTANCE instance, HICON icon);
void DestroyIntroWindow(HWND window, HINSTANCE instance);
