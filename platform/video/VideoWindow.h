// Shows video frames in a window, scaled to fit its client area with their aspect kept: the video window of the
// logo player.
#pragma once
#include <cstdint>

#include "platform/win/WinTypes.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

class cVideoWindow {
 public:
  cVideoWindow() = default;
  ~cVideoWindow() { Detach(); }
  cVideoWindow(const cVideoWindow&) = delete;
  cVideoWindow& operator=(const cVideoWindow&) = delete;

  // False when the window cannot show frames (no window, or no way to draw into it).
  bool Attach(HWND window, int width, int height);
  // One frame of width * height pixels, rows from the top, blue-green-red.
  void Show(const uint8_t* pixels);
  void Detach();
  int FramesShown() const { return shown; }  // since Attach

 private:
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int width = 0;
  int height = 0;
  int shown = 0;
};

}  // namespace platform
