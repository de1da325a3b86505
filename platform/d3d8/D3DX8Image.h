// The helper library's image functions, declared and written by us with its names: textures and cube textures from
// image files in memory (DDS, TGA, BMP, PNG, JPG), image info, empty textures, surface copies and saving a surface
// as a BMP file. Image files are outside input: a damaged or hostile file is refused with D3DXERR_INVALIDDATA and a
// log line, never read past its end.
#pragma once
#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/D3DX8.h"


enum D3DXIMAGE_FILEFORMAT : DWORD {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
  D3DXIFF_PPM = 5,
  D3DXIFF_DIB = 6,
};

struct D3DXIMAGE_INFO {
  UINT Width, Height, Depth, MipLevels;
  D3DFORMAT Format;
  D3DRESOURCETYPE ResourceType;
  D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

struct PALETTEENTRY {
  BYTE peRed, peGreen, peBlue, peFlags;
};

constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
constexpr DWORD D3DX_FILTER_BOX = 5;

// The largest image side the readers accept.
constexpr UINT D3DX_MAX_IMAGE_EXTENT = 8192;

HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info);

// `width`/`height`/`edge` 0 or D3DX_DEFAULT take the file's size, any other size resizes; `mipLevels` 0 or
// D3DX_DEFAULT build the whole chain; `format` D3DFMT_UNKNOWN or D3DX_DEFAULT keeps the file's format. The filters
// are accepted and a box filter is used; colour keys and palettes are not offered (0 / null).
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* info,
                                            PALETTEENTRY* palette, IDirect3DTexture8** texture);
HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data, UINT size, UINT edge,
                                                UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* info,
                                                PALETTEENTRY* palette, IDirect3DCubeTexture8** texture);
HRESULT D3DXCreateTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture);

// Copies a rectangle of one surface into a rectangle of another, converting the format; sizes that differ are
// point-sampled (every filter is treated as D3DX_FILTER_NONE / POINT).
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface8* dest, const PALETTEENTRY* destPalette, const RECT* destRect,
                                   IDirect3DSurface8* source, const PALETTEENTRY* sourcePalette, const RECT* sourceRect,
                                   DWORD filter, D3DCOLOR colorKey);

// Only D3DXIFF_BMP is written (24-bit, bottom-up).
HRESULT D3DXSaveSurfaceToFile(const char* path, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface8* surface,
                              const PALETTEENTRY* palette, const RECT* sourceRect);
