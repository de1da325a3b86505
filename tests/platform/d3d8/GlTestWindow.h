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

// A GL device on the window in the state the device tests start from: no lighting, culling or depth test, stage 0
// passing the diffuse colour and alpha. Null when the device cannot be made.
inline IDirect3DDevice8* CreateTestDevice(IDirect3D8* d3d, HWND window, UINT width, UINT height) {
  D3DPRESENT_PARAMETERS params = WindowedParams(width, height);
  IDirect3DDevice8* device = nullptr;
  if (d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device) != D3D_OK)
    return nullptr;
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);  // the depth tests turn it on
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  return device;
}

// The back buffer as 0x00RRGGBB, row 0 at the top; empty when it cannot be read.
inline std::vector<uint32_t> ReadBackBuffer(IDirect3DDevice8* device, UINT width, UINT height) {
  IDirect3DSurface8* back = nullptr;
  if (device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back) != D3D_OK) return {};
  D3DLOCKED_RECT locked{};
  if (back->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK) {
    back->Release();
    return {};
  }
  std::vector<uint32_t> pixels(size_t(width) * height);
  for (UINT y = 0; y < height; ++y)
    for (UINT x = 0; x < width; ++x) {
      uint32_t p;
      std::memcpy(&p, static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + 4 * x, 4);
      pixels[size_t(y) * width + x] = p & 0xFFFFFF;
    }
  back->UnlockRect();
  back->Release();
  return pixels;
}

// A managed A8R8G8B8 texture of one level filled with `texels` (row by row); null when it cannot be made.
inline IDirect3DTexture8* MakeArgbTexture(IDirect3DDevice8* device, UINT w, UINT h,
                                          const std::vector<uint32_t>& texels) {
  IDirect3DTexture8* texture = nullptr;
  if (texels.size() < size_t(w) * h ||
      device->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture) != D3D_OK)
    return nullptr;
  D3DLOCKED_RECT locked{};
  if (texture->LockRect(0, &locked, nullptr, 0) != D3D_OK) {
    texture->Release();
    return nullptr;
  }
  for (UINT y = 0; y < h; ++y)
    std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &texels[size_t(y) * w], 4 * w);
  texture->UnlockRect(0);
  return texture;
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

// A binary PPM as 0x00RRGGBB pixels; empty when the file is not one of `width` x `height`.
inline std::vector<uint32_t> ReadPpm(const std::string& path, int width, int height) {
  std::vector<uint32_t> pixels;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return pixels;
  int w = 0, h = 0, max = 0;
  if (std::fscanf(file, "P6 %d %d %d", &w, &h, &max) == 3 && w == width && h == height && max == 255 &&
      std::fgetc(file) != EOF) {
    pixels.resize(size_t(w) * size_t(h));
    for (uint32_t& p : pixels) {
      unsigned char rgb[3] = {};
      if (std::fread(rgb, 1, 3, file) != 3) {
        pixels.clear();
        break;
      }
      p = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    }
  }
  std::fclose(file);
  return pixels;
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
