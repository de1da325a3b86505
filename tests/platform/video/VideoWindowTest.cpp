#include "platform/video/VideoWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/win/SdlWindow.h"

namespace {

// A 4:3 video in a 16:9 window keeps its shape: black bars left and right, the picture between them.
TEST(VideoWindow, AVideoKeepsItsAspectWithBarsBesideIt) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* sdl = SDL_CreateWindow("logo", 0, 0, 320, 180, SDL_WINDOW_HIDDEN);
  ASSERT_NE(sdl, nullptr) << SDL_GetError();
  sWin32Window window{sdl};
  {
    platform::cVideoWindow video;
    ASSERT_TRUE(video.Attach(&window, 4, 3));
    std::vector<uint8_t> frame(4 * 3 * 3, 0);
    for (size_t i = 2; i < frame.size(); i += 3) frame[i] = 0xFF;  // blue-green-red
    video.Show(frame.data());
    EXPECT_EQ(video.FramesShown(), 1);
    SDL_Renderer* renderer = SDL_GetRenderer(sdl);
    ASSERT_NE(renderer, nullptr);
    // 240 x 180 in the middle of 320 x 180: bars of 40 on each side.
    const struct {
      int x;
      Uint32 rgb;
    } probes[] = {{5, 0x000000}, {35, 0x000000}, {45, 0xFF0000}, {160, 0xFF0000}, {275, 0xFF0000}, {285, 0x000000}};
    for (const auto& p : probes) {
      Uint32 pixel = 0;
      const SDL_Rect at{p.x, 90, 1, 1};
      ASSERT_EQ(SDL_RenderReadPixels(renderer, &at, SDL_PIXELFORMAT_RGB888, &pixel, 4), 0) << SDL_GetError();
      EXPECT_EQ(pixel & 0xFFFFFF, p.rgb) << "x " << p.x;
    }
  }
  SDL_DestroyWindow(sdl);
  SDL_Quit();
}

}  // namespace
