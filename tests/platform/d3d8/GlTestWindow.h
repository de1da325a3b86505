// A hidden OpenGL window and a GL device on it, for the device tests and the benchmark.
#pragma once
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d8/D3D8.h"
#include "platform/win/SdlWindow.h"
#include "platform/win/Window.h"

namespace test {

// Made through the window layer like the game's own window; a window with other SDL flags (e.g. without OpenGL)
// is made directly, for the tests that need a window the layer would not make.
class cGlTestWindow {
 public:
  static constexpr Uint32 GlFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  cGlTestWindow(int width, int height, Uint32 flags = GlFlags) {
    if (flags == GlFlags) {
      WNDCLASS wc{};
      wc.lpfnWndProc = DefWindowProc;
      wc.lpszClassName = "D3D8TEST";
      RegisterClass(&wc);
      layered = CreateWindowEx(0, "D3D8TEST", "d3d8 test", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr,
                               nullptr);
      return;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    videoReady = true;
    window.sdl = SDL_CreateWindow("d3d8 test", 0, 0, width, height, flags);
  }
  ~cGlTestWindow() {
    if (layered) DestroyWindow(layered);
    if (window.sdl) SDL_DestroyWindow(window.sdl);
    if (videoReady) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  HWND Handle() { return layered ? layered : window.sdl ? &window : nullptr; }

 private:
  HWND layered = nullptr;
  bool videoReady = false;
  sWin32Window window;
};

inline D3DPRESENT_PARAMETERS WindowedParams(UINT width, UINT height, D3DFORMAT depth = D3DFMT_D24S8) {
  D3DPRESENT_PARAMETERS params{};
  params.BackBufferWidth = width;
  params.BackBufferHeight = height;
  params.BackBufferFormat = D3DFMT_X8R8G8B8;
  params.BackBufferCount = 1;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.Windowed = TRUE;
  params.EnableAutoDepthStencil = depth != D3DFMT_UNKNOWN;
  params.AutoDepthStencilFormat = depth;
  params.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  params.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  return params;
}

// Writes 0x00RRGGBB pixels as a binary PPM, so a failing image comparison leaves something to look at.
inline void WritePpm(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  std::fprintf(file, "P6\n%d %d\n255\n", width, height);
  for (uint32_t p : pixels) {
    const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                  static_cast<unsigned char>(p)};
    std::fwrite(rgb, 1, 3, file);
  }
  std::fclose(file);
}

// The back buffer as 0x00RRGGBB, row 0 at the top.
inline std::vector<uint32_t> ReadBackBuffer(IDirect3DDevice8* device, UINT width, UINT height) {
  std::vector<uint32_t> pixels(size_t(width) * height);
  IDirect3DSurface8* back = nullptr;
  if (device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back) != D3D_OK) return pixels;
  D3DLOCKED_RECT locked{};
  if (back->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
    for (UINT y = 0; y < height; ++y)
      for (UINT x = 0; x < width; ++x) {
        uint32_t p;
        std::memcpy(&p, static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + 4 * x, 4);
        pixels[y * width + x] = p & 0xFFFFFF;
      }
    back->UnlockRect();
  }
  back->Release();
  return pixels;
}

// A managed A8R8G8B8 texture of one level holding `texels` (rows top down).
inline IDirect3DTexture8* MakeArgbTexture(IDirect3DDevice8* device, UINT width, UINT height,
                                          const std::vector<uint32_t>& texels) {
  IDirect3DTexture8* texture = nullptr;
  if (device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture) != D3D_OK)
    return nullptr;
  D3DLOCKED_RECT locked{};
  if (texture->LockRect(0, &locked, nullptr, 0) == D3D_OK) {
    for (UINT y = 0; y < height; ++y)
      std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &texels[y * width], 4 * width);
    texture->UnlockRect(0);
  }
  return texture;
}

// The largest channel difference of two 0x00RRGGBB images; above `tolerance` both are written as "<name>.expected.ppm"
// and "<name>.actual.ppm" in the working folder, to look at.
inline int CompareImages(const std::string& name, const std::vector<uint32_t>& actual,
                         const std::vector<uint32_t>& expected, int width, int height, int tolerance) {
  int worst = 0;
  for (size_t i = 0; i < actual.size() && i < expected.size(); ++i)
    for (int shift = 0; shift <= 16; shift += 8)
      worst = std::max(worst, std::abs(int((actual[i] >> shift) & 0xFF) - int((expected[i] >> shift) & 0xFF)));
  if (worst > tolerance || actual.size() != expected.size()) {
    WritePpm(name + ".expected.ppm", expected, width, height);
    WritePpm(name + ".actual.ppm", actual, width, height);
  }
  return actual.size() == expected.size() ? worst : 256;
}

}  // namespace test
