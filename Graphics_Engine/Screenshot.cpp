// Reading the shown image back: screenshots with the display's gamma ramp applied (the hardware applies it only
// on output), a copy into caller memory, big screenshots assembled from tiles, and the device cursor.
#include <cstdio>
#include <cstring>

#include "Graphics_Engine/CursorImage.h"
#include "Graphics_Engine/Render.h"
#include "kernel/Log.h"
#include "platform/d3d8/D3DX8Image.h"
#include "platform/win/Path.h"

namespace {

constexpr int SCREENSHOT_NAME_TRIES = 10000;
constexpr int MAX_TILES = 16;

bool Is32Bit(D3DFORMAT format) { return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8; }

void Release(IDirect3DSurface8*& surface) {
  if (surface) surface->Release();
  surface = nullptr;
}

u8 Corrected(const WORD* table, u8 value) {
  const unsigned v = table[value] / 256u;
  return u8(v > 255 ? 255 : v);
}

}  // namespace

bool NextScreenshotName(char* out, int size, int first) {
  if (!out || size < 1) return false;
  for (int n = first; n >= 0 && n < first + SCREENSHOT_NAME_TRIES; ++n) {
    if (std::snprintf(out, size_t(size), "ScreenShot_%d.bmp", n) >= size) return false;
    // The saver matches names case-insensitively: a file in other case is taken, not overwritten.
    std::FILE* f = std::fopen(platform::ResolvePath(out).c_str(), "rb");
    if (!f) return true;
    std::fclose(f);
  }
  return false;
}

void cRender::ApplyGammaRamp(u8* bits, int w, int h, int pitch, const D3DGAMMARAMP& ramp) const {
  if (pitch == 0) pitch = w * 4;
  for (int y = 0; y < h; ++y) {
    u8* p = bits + size_t(y) * size_t(pitch);
    for (int x = 0; x < w; ++x, p += 4) {
      p[0] = Corrected(ramp.blue, p[0]);
      p[1] = Corrected(ramp.green, p[1]);
      p[2] = Corrected(ramp.red, p[2]);
    }
  }
}

bool cRender::CreateScreenshot(const char* fileName) {
  if (!d3dDevice || !fileName) return false;
  const UINT w = presentParams.BackBufferWidth, h = presentParams.BackBufferHeight;
  IDirect3DSurface8* surface = nullptr;
  // Nothing can be read without the surface: stop here instead of copying into none.
  if (FAILED(d3dDevice->CreateImageSurface(w, h, D3DFMT_A8R8G8B8, &surface)) || !surface) {
    logWrite("nemjottossze1");
    return false;
  }
  if (FAILED(d3dDevice->GetFrontBuffer(surface))) {
    logWrite("nemjottossze2");
    surface->Release();
    return false;
  }
  D3DGAMMARAMP ramp{};
  d3dDevice->GetGammaRamp(&ramp);
  D3DLOCKED_RECT locked{};
  bool saved = false;
  if (SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_NOSYSLOCK)) && locked.pBits) {
    const int pitch = locked.Pitch ? locked.Pitch : int(w) * 4;
    ApplyGammaRamp(static_cast<u8*>(locked.pBits), int(w), int(h), pitch, ramp);
    surface->UnlockRect();
    saved = SUCCEEDED(D3DXSaveSurfaceToFile(fileName, D3DXIFF_BMP, surface, nullptr, nullptr));
  }
  if (!saved) logWrite("***\tScreenshot %s not written.", fileName);
  surface->Release();
  return saved;
}

bool cRender::GetBackBuffer(void* destination, bool applyGamma) {
  if (!d3dDevice || !destination) return false;
  const UINT w = presentParams.BackBufferWidth, h = presentParams.BackBufferHeight;
  Release(tempSurface);
  if (FAILED(d3dDevice->CreateImageSurface(w, h, D3DFMT_A8R8G8B8, &tempSurface)) || !tempSurface) {
    tempSurface = nullptr;
    logWrite("nemjottossze1");
    return false;
  }
  if (FAILED(d3dDevice->GetFrontBuffer(tempSurface))) {
    logWrite("nemjottossze2");
    Release(tempSurface);
    return false;
  }
  D3DGAMMARAMP ramp{};
  if (applyGamma) d3dDevice->GetGammaRamp(&ramp);
  D3DLOCKED_RECT locked{};
  bool copied = false;
  if (SUCCEEDED(tempSurface->LockRect(&locked, nullptr, D3DLOCK_READONLY)) && locked.pBits) {
    const size_t rowBytes = size_t(w) * 4;  // already a multiple of 4
    const int pitch = locked.Pitch ? locked.Pitch : int(rowBytes);
    u8* out = static_cast<u8*>(destination);
    for (UINT y = 0; y < h; ++y)
      std::memcpy(out + y * rowBytes, static_cast<const u8*>(locked.pBits) + size_t(y) * size_t(pitch), rowBytes);
    if (applyGamma) ApplyGammaRamp(out, int(w), int(h), int(rowBytes), ramp);
    tempSurface->UnlockRect();
    copied = true;
  }
  Release(tempSurface);
  return copied;
}

void cRender::StartTileScreenshot(int columns, int rows) {
  Release(tileSurface);
  if (!d3dDevice || columns < 1 || rows < 1 || columns > MAX_TILES || rows > MAX_TILES) return;
  IDirect3DSurface8* back = nullptr;
  if (FAILED(d3dDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back)) || !back) return;
  back->GetDesc(&tileDesc);
  back->Release();
  if (FAILED(d3dDevice->CreateImageSurface(tileDesc.Width * UINT(columns), tileDesc.Height * UINT(rows),
                                           tileDesc.Format, &tileSurface)) ||
      !tileSurface) {
    tileSurface = nullptr;
    logWrite("***\tSCREENSHOOT JUST IN FULLSCREEN MODE ENABLED!");
    return;
  }
  tileColumns = columns;
  tileRows = rows;
}

void cRender::SetTileXY(int column, int row) {
  tileX = column;
  tileY = row;
}

void cRender::CopyTileScreenshot(int column, int row) {
  if (!tileSurface || !d3dDevice || column < 0 || row < 0 || column >= tileColumns || row >= tileRows) return;
  IDirect3DSurface8* back = nullptr;
  if (FAILED(d3dDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back)) || !back) return;
  // Tile row 0 is the bottom strip of the image.
  const RECT source{0, 0, LONG(tileDesc.Width), LONG(tileDesc.Height)};
  const POINT at{LONG(tileDesc.Width) * column, LONG(tileDesc.Height) * (tileRows - row - 1)};
  d3dDevice->CopyRects(back, &source, 1, tileSurface, &at);
  back->Release();
}

bool cRender::SaveTileScreenshot(const char* fileName) {
  const int columns = tileColumns, rows = tileRows;
  tileColumns = tileRows = 1;
  tileX = tileY = 0;
  if (!tileSurface || !d3dDevice) return false;
  D3DGAMMARAMP ramp{};
  d3dDevice->GetGammaRamp(&ramp);
  const int w = int(tileDesc.Width) * columns, h = int(tileDesc.Height) * rows;
  D3DLOCKED_RECT locked{};
  bool saved = false;
  if (SUCCEEDED(tileSurface->LockRect(&locked, nullptr, 0)) && locked.pBits) {
    const int pitch = locked.Pitch ? locked.Pitch : w * 4;
    if (Is32Bit(tileDesc.Format)) ApplyGammaRamp(static_cast<u8*>(locked.pBits), w, h, pitch, ramp);
    tileSurface->UnlockRect();
    saved = fileName && SUCCEEDED(D3DXSaveSurfaceToFile(fileName, D3DXIFF_BMP, tileSurface, nullptr, nullptr));
  }
  Release(tileSurface);
  return saved;
}

void cRender::ShowMouse(bool show) {
  mouseShown = show;
  if (!d3dDevice) return;
  if (!show) {
    d3dDevice->ShowCursor(FALSE);
    return;
  }
  static u32 mask[CURSOR_SIDE * CURSOR_SIDE * 2];
  static u32 image[CURSOR_SIDE * CURSOR_SIDE];
  ArrowCursorMask(mask);
  BuildCursorImage(mask, nullptr, CURSOR_SIDE, CURSOR_SIDE * 2, image);
  IDirect3DSurface8* surface = nullptr;
  if (FAILED(d3dDevice->CreateImageSurface(CURSOR_SIDE, CURSOR_SIDE, D3DFMT_A8R8G8B8, &surface)) || !surface) return;
  D3DLOCKED_RECT locked{};
  if (SUCCEEDED(surface->LockRect(&locked, nullptr, 0)) && locked.pBits) {
    for (int y = 0; y < CURSOR_SIDE; ++y)
      std::memcpy(static_cast<u8*>(locked.pBits) + size_t(y) * size_t(locked.Pitch), image + y * CURSOR_SIDE,
                  CURSOR_SIDE * 4);
    surface->UnlockRect();
    if (SUCCEEDED(d3dDevice->SetCursorProperties(0, 0, surface))) d3dDevice->ShowCursor(TRUE);
  }
  surface->Release();
}

void cRender::SetMousePosition(int x, int y) {
  if (d3dDevice) d3dDevice->SetCursorPosition(x, y, 0);
}
