// The texture creation paths of the helper library on the recording device: an image file from the fuzzer's bytes
// made into a texture of another size, format and mip count, into a cube texture, and copied between surfaces of
// other formats and rectangles. The first bytes choose the parameters; the rest is the file.
#include <cstdint>
#include <cstring>

#include "platform/d3d8/D3DX8Image.h"
#include "platform/d3d8/RecordingDevice.h"
#include "tests/platform/d3d8/GlTestWindow.h"

namespace {
constexpr D3DFORMAT Formats[] = {D3DFMT_UNKNOWN,  D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5,
                                 D3DFMT_A4R4G4B4, D3DFMT_R8G8B8,   D3DFMT_L8,       D3DFMT_A8,     D3DFMT_DXT1,
                                 D3DFMT_DXT3,     D3DFMT_DXT5};
constexpr size_t FormatCount = sizeof Formats / sizeof Formats[0];

IDirect3D8* D3d = nullptr;
IDirect3DDevice8* Device = nullptr;

UINT Extent(uint8_t b) { return b < 16 ? D3DX_DEFAULT : UINT(b & 0x3F); }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::ResetRecordingSetup();
  platform::SetD3D8Backend(platform::eD3D8Backend::Recording);
  D3d = Direct3DCreate8(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS params = test::WindowedParams(16, 16, D3DFMT_UNKNOWN);
  if (D3d) D3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &Device);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!Device || size < 6) return 0;
  const uint8_t* p = data;
  const UINT width = Extent(p[0]), height = Extent(p[1]), mips = p[2] & 7;
  const D3DFORMAT format = Formats[p[3] % FormatCount], copyFormat = Formats[1 + p[4] % (FormatCount - 1)];
  const uint8_t rectBits = p[5];
  const uint8_t* file = data + 6;
  const UINT fileSize = UINT(size - 6);

  IDirect3DTexture8* texture = nullptr;
  if (SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(Device, file, fileSize, width, height, mips, 0, format,
                                                    D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                    &texture))) {
    IDirect3DSurface8* level = nullptr;
    IDirect3DSurface8* copy = nullptr;
    D3DSURFACE_DESC desc{};
    if (SUCCEEDED(texture->GetSurfaceLevel(texture->GetLevelCount() - 1, &level)) &&
        SUCCEEDED(level->GetDesc(&desc)) &&
        SUCCEEDED(Device->CreateImageSurface(1 + (rectBits & 15), 1 + (rectBits >> 4), copyFormat, &copy))) {
      // A rectangle that may reach past either surface: refused, never read or written outside.
      const RECT source{LONG(rectBits & 3), LONG((rectBits >> 2) & 3), LONG(desc.Width), LONG(desc.Height)};
      const RECT dest{0, 0, LONG(1 + ((rectBits >> 1) & 15)), LONG(1 + ((rectBits >> 3) & 15))};
      D3DXLoadSurfaceFromSurface(copy, nullptr, &dest, level, nullptr, &source, D3DX_FILTER_NONE, 0);
      D3DXLoadSurfaceFromSurface(copy, nullptr, nullptr, level, nullptr, nullptr, D3DX_FILTER_POINT, 0);
      D3DXLoadSurfaceFromSurface(level, nullptr, nullptr, copy, nullptr, nullptr, D3DX_FILTER_NONE, 0);
    }
    if (copy) copy->Release();
    if (level) level->Release();
    texture->Release();
  }
  IDirect3DCubeTexture8* cube = nullptr;
  if (SUCCEEDED(D3DXCreateCubeTextureFromFileInMemoryEx(Device, file, fileSize, width == D3DX_DEFAULT ? 0 : width,
                                                        mips, 0, format, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                                        0, nullptr, nullptr, &cube)))
    cube->Release();
  return 0;
}
