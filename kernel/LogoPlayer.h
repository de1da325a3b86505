// The intro window that covers the desktop during start-up, and the player of the logo video in it.
#pragma once
#include "kernel/Types.h"
#include "platform/video/Avi.h"
#include "platform/video/VideoWindow.h"
#include "platform/win/Window.h"

class cLogoPlayer {
 public:
  // A size other than 0 must be the file's exact length, otherwise the logo box ends the program. A video that
  // cannot be played is skipped.
  void Open(const char* name, HWND owner, u32 size);
  // Returns when the video has ended or was skipped; pumps the intro window's messages meanwhile.
  void Play();
  void Close();
  void Skip();
  void Pause(bool pause);
  void ForwardMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void PumpMessages();
  // Shows a frame, setting up the window's drawing with the first; false when the window cannot show frames.
  bool Show(const u8* pixels);

  HWND Owner = nullptr;
  u8 Done = 0;
  u8 Paused = 0;
  bool Playable = false;
  bool Attached = false;  // the video window draws into the owner (from the first frame shown)
  platform::cAviReader Video;
  platform::cVideoWindow Screen;
};

extern cLogoPlayer LogoPlayer;
// The expected byte length of "logo.avi" (0: not checked), a setting of the build.
extern const u32 LogoFileSize;

LRESULT IntroWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Registers "INTROCLASS" and shows the intro window over the desktop; DestroyIntroWindow undoes both.
HWND CreateIntroWindow(HINSTANCE instance, HICON icon);
void DestroyIntroWindow(HWND window, HINSTANCE instance);
