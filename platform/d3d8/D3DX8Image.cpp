// Textures from image files, surface copies and BMP saving, all through the device's public interface (create, lock,
// unlock), so they work the same on every device.
#include "platform/d3d8/D3DX8Image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "platform/d3d8/BmpWriter.h"
#include "platform/d3d8/Formats.h"
#include "platform/d3d8/ImageReader.h"
#include "platform/d3d8/PixelCodec.h"
#include "platform/d3d8/ZeroedBytes.h"
#include "platform/win/Path.h"

namespace platform::d3d8 {
namespace {

// Callers may leave a size or mip count open with either value, so 0 never reaches device creation
// as a real extent.
bool IsDefault(UINT value) { return value == 0 || value == D3DX_DEFAULT; }

// The asked format, else the file's; what neither the codec nor the device takes becomes A8R8G8B8.
D3DFORMAT TargetFormat(IDirect3DDevice8* device, D3DFORMAT asked, const sImageData& image, D3DRESOURCETYPE type) {
  // D3DX_DEFAULT is not a D3DFORMAT name, hence the comparison as DWORD. The file's own format is
  // the one its reader reported in info, which may differ from image.format, the layout its bytes
  // are held in.
  D3DFORMAT format = asked == D3DFMT_UNKNOWN || DWORD(asked) == D3DX_DEFAULT ? image.info.Format : asked;
  if (format == D3DFMT_R8G8B8) format = D3DFMT_X8R8G8B8;  // no device samples 24-bit pixels
  // Checked before the device is asked, because FillLevels may have to encode into this format
  // whatever the device supports.
  if (!CodecKnows(format)) return D3DFMT_A8R8G8B8;
  IDirect3D8* d3d = nullptr;
  // Without a factory to ask, the format is kept as it is; CreateWithFallback still catches a
  // refusal of a block format.
  if (device->GetDirect3D(&d3d) != D3D_OK || !d3d) return format;
  // Compressed formats the device cannot sample (no S3TC) are decoded here instead.
  const HRESULT hr = d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, type, format);
  // GetDirect3D handed out a counted reference, so it is given back before the answer is used.
  d3d->Release();
  return SUCCEEDED(hr) ? format : D3DFMT_A8R8G8B8;
}

// One level of the file as tightly packed A8R8G8B8, `w` pixels to a row. Bytes already in that
// layout are copied, others go through the codec. The level must exist in the image: callers pass
// either 0 or a result of FileLevel.
std::vector<uint32_t> Decoded(const sImageData& image, UINT face, UINT level) {
  const UINT w = LevelExtent(image.info.Width, level), h = LevelExtent(image.info.Height, level);
  const std::vector<uint8_t>& bytes = image.Level(face, level);
  std::vector<uint32_t> pixels(size_t(w) * h);
  if (image.format == D3DFMT_A8R8G8B8)
    std::memcpy(pixels.data(), bytes.data(), pixels.size() * 4);
  else
    DecodeRows(image.format, bytes.data(), FormatPitch(image.format, w), w, h, pixels.data());
  return pixels;
}

// The file's level of exactly this size, if it has one.
int FileLevel(const sImageData& image, UINT width, UINT height) {
  // Both extents must match. For a 256x256 file with a full chain and a 64x64 texture, texture
  // level 0 finds file level 2, so the file's smaller picture is used and nothing is scaled.
  for (UINT l = 0; l < image.levels; ++l)
    if (LevelExtent(image.info.Width, l) == width && LevelExtent(image.info.Height, l) == height) return int(l);
  return -1;
}

using tLock = std::function<HRESULT(UINT face, UINT level, D3DLOCKED_RECT* locked)>;
using tUnlock = std::function<void(UINT face, UINT level)>;

// Every level of every face: the file's own bytes where size and format agree, else pixels taken from the file's
// level of that size or scaled down from the level above, then encoded.
HRESULT FillLevels(const sImageData& image, D3DFORMAT format, UINT width, UINT height, UINT levels, UINT faces,
                   const tLock& lock, const tUnlock& unlock) {
  // `previous` starts empty for each face, so a face scales down only from its own pixels. With a
  // 256x256 file of one level, level 0 comes from the file, level 1 (128x128) is scaled from level
  // 0, level 2 from level 1, and so on.
  for (UINT face = 0; face < faces; ++face) {
    std::vector<uint32_t> previous;
    UINT pw = 0, ph = 0;
    for (UINT level = 0; level < levels; ++level) {
      const UINT w = LevelExtent(width, level), h = LevelExtent(height, level);
      const int fileLevel = FileLevel(image, w, h);
      D3DLOCKED_RECT locked{};
      const HRESULT hr = lock(face, level, &locked);
      // Nothing is left locked here, since each earlier level was unlocked before the next began.
      // The half-filled texture is the caller's to release.
      if (FAILED(hr)) return hr;
      auto* out = static_cast<uint8_t*>(locked.pBits);
      // Compared with the layout of the stored bytes, not with info.Format; any difference, even
      // just X8 against A8, sends the level through decoding and encoding.
      const bool copied = fileLevel >= 0 && format == image.format;
      if (copied) {
        const std::vector<uint8_t>& bytes = image.Level(face, UINT(fileLevel));
        const size_t rowBytes = FormatPitch(format, w);
        // Rows are copied one by one because the device's pitch may be wider than the packed row.
        // In a block format a row is a row of blocks: DXT1 at 64x64 has 16 rows of 16 blocks, 128
        // bytes each.
        for (UINT row = 0; row < FormatRows(format, h); ++row)
          std::memcpy(out + size_t(row) * size_t(locked.Pitch), bytes.data() + row * rowBytes, rowBytes);
      }
      // Later levels scale from this one, so keep its pixels whichever way it was written; a last level written
      // with the file's own bytes needs none.
      if (copied && level + 1 == levels) {
        unlock(face, level);
        continue;
      }
      // The order of choice matters: a file level of the right size wins over scaling. Level 0 has
      // no level above it, so a texture size the file lacks, such as 256x128 from a 300x200 file,
      // is scaled from the file's level 0.
      std::vector<uint32_t> pixels;
      if (fileLevel >= 0)
        pixels = Decoded(image, face, UINT(fileLevel));
      else if (level == 0)
        pixels = ResizePixels(Decoded(image, face, 0), image.info.Width, image.info.Height, w, h);
      else
        pixels = ResizePixels(previous, pw, ph, w, h);
      if (!copied) EncodeRows(format, pixels.data(), w, h, out, size_t(locked.Pitch));
      // `out` points into the locked level and must not be used after this. The pixels kept for
      // the next level are our own copy, so they outlive the lock.
      unlock(face, level);
      previous = std::move(pixels);
      pw = w;
      ph = h;
    }
  }
  return D3D_OK;
}

// A request beyond the full chain is cut to it. At 256x256 the chain has 9 levels: asking 4 gives
// 4, asking 20 or 0 gives 9.
UINT MipCount(UINT asked, UINT width, UINT height) {
  const UINT full = FullMipCount(width, height);
  return IsDefault(asked) ? full : std::min(asked, full);
}

// Right and bottom are exclusive, and empty rectangles are refused. Requiring left >= 0 and left <
// right first makes right positive, so its cast to UINT cannot turn a negative number into a huge
// one.
bool ValidRect(const RECT& r, const D3DSURFACE_DESC& desc) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && UINT(r.right) <= desc.Width &&
         UINT(r.bottom) <= desc.Height;
}

// A missing rectangle means the whole surface. A given one is passed on unchecked, so callers put
// the result through ValidRect before using it.
RECT WholeOr(const RECT* rect, const D3DSURFACE_DESC& desc) {
  return rect ? *rect : RECT{0, 0, LONG(desc.Width), LONG(desc.Height)};
}

// The whole surface as A8R8G8B8 pixels.
// Every pixel is decoded over, so the block is not cleared first.
using tPixels = std::vector<uint32_t, tZeroedAllocator<uint32_t>>;

// The result is packed, desc.Width pixels to a row whatever the surface's pitch. The lock is
// released before returning, so the caller may lock the same surface again. When the lock fails,
// `pixels` is left as it was.
HRESULT ReadSurface(IDirect3DSurface8* surface, const D3DSURFACE_DESC& desc, tPixels* pixels) {
  D3DLOCKED_RECT locked{};
  const HRESULT hr = surface->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  if (FAILED(hr)) return hr;
  *pixels = tPixels(size_t(desc.Width) * desc.Height);
  DecodeRows(desc.Format, static_cast<const uint8_t*>(locked.pBits), size_t(locked.Pitch), desc.Width, desc.Height,
             pixels->data());
  surface->UnlockRect();
  return D3D_OK;
}

// A format the table does not know counts as not block coded.
bool IsBlockFormat(D3DFORMAT format) {
  const sFormatInfo* info = FormatInfo(format);
  return info && info->block;
}

// A device may still refuse blocks it claimed to take (GL without S3TC): decoded pixels serve instead.
template <class tCreate>
HRESULT CreateWithFallback(D3DFORMAT* format, const tCreate& create) {
  // `format` is both input and output: after a fallback it names what was really created, and the
  // caller must fill the levels in that format. Failures of formats without blocks are returned at
  // once, and there is a single retry.
  HRESULT hr = create(*format);
  if (FAILED(hr) && IsBlockFormat(*format)) {
    d3dxLog("texture: the device refused compressed blocks; they are decoded");
    *format = D3DFMT_A8R8G8B8;
    hr = create(*format);
  }
  return hr;
}

}  // namespace
}  // namespace platform::d3d8

using namespace platform::d3d8;

// Asks the reader for the header only, so the caller learns size and format without the pixels
// being kept. `info` is written only on success.
HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info) {
  if (!data || !info) return D3DERR_INVALIDCALL;
  sImageData image;
  if (!ReadImage(data, size, true, &image)) return D3DXERR_INVALIDDATA;
  *info = image.info;
  return D3D_OK;
}

// Reads the image, settles size, mip count and format, creates the texture and fills it. The
// unnamed arguments are ignored. `info` and `texture` are written only when everything succeeded.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            DWORD, DWORD, D3DCOLOR, D3DXIMAGE_INFO* info, PALETTEENTRY*,
                                            IDirect3DTexture8** texture) {
  if (!device || !data || !texture) return D3DERR_INVALIDCALL;
  sImageData image;
  if (!ReadImage(data, size, false, &image)) return D3DXERR_INVALIDDATA;
  const UINT w = IsDefault(width) ? image.info.Width : width;
  const UINT h = IsDefault(height) ? image.info.Height : height;
  const UINT levels = MipCount(mipLevels, w, h);
  // Not const: CreateWithFallback may change it, and FillLevels below must see the changed value.
  D3DFORMAT target = TargetFormat(device, format, image, D3DRTYPE_TEXTURE);
  IDirect3DTexture8* made = nullptr;
  HRESULT hr = CreateWithFallback(
      &target, [&](D3DFORMAT f) { return device->CreateTexture(w, h, levels, usage, f, pool, &made); });
  if (FAILED(hr)) return hr;
  // A cube file read as a flat texture gives its first face.
  hr = FillLevels(
      image, target, w, h, levels, 1,
      [&](UINT, UINT level, D3DLOCKED_RECT* locked) { return made->LockRect(level, locked, nullptr, 0); },
      [&](UINT, UINT level) { made->UnlockRect(level); });
  if (FAILED(hr)) {
    // `made` holds the only reference handed to us; without this release a failed fill would leak
    // the texture.
    made->Release();
    return hr;
  }
  if (info) *info = image.info;
  *texture = made;
  return D3D_OK;
}

HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data, UINT size, UINT edge,
                                                UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD,
                                                DWORD, D3DCOLOR, D3DXIMAGE_INFO* info, PALETTEENTRY*,
                                                IDirect3DCubeTexture8** texture) {
  if (!device || !data || !texture) return D3DERR_INVALIDCALL;
  sImageData image;
  if (!ReadImage(data, size, false, &image)) return D3DXERR_INVALIDDATA;
  // FillLevels below asks the image for faces 0 to 5, so a flat image has to be turned away before
  // that.
  if (image.faces != 6) {
    d3dxLog("cube texture: the image has no six faces");
    return D3DXERR_INVALIDDATA;
  }
  // Cube faces are square, so one edge serves both directions and the file's width supplies the
  // default.
  const UINT e = IsDefault(edge) ? image.info.Width : edge;
  const UINT levels = MipCount(mipLevels, e, e);
  D3DFORMAT target = TargetFormat(device, format, image, D3DRTYPE_CUBETEXTURE);
  IDirect3DCubeTexture8* made = nullptr;
  HRESULT hr = CreateWithFallback(
      &target, [&](D3DFORMAT f) { return device->CreateCubeTexture(e, levels, usage, f, pool, &made); });
  if (FAILED(hr)) return hr;
  hr = FillLevels(
      image, target, e, e, levels, 6,
      [&](UINT face, UINT level, D3DLOCKED_RECT* locked) {
        // The face number FillLevels counts is used directly as the enum value, so the image must
        // hold its faces in the enum's order.
        return made->LockRect(D3DCUBEMAP_FACES(face), level, locked, nullptr, 0);
      },
      [&](UINT face, UINT level) { made->UnlockRect(D3DCUBEMAP_FACES(face), level); });
  if (FAILED(hr)) {
    made->Release();
    return hr;
  }
  if (info) *info = image.info;
  *texture = made;
  return D3D_OK;
}

// Creates an empty texture; no pixels are written. With no file to take values from, open sizes
// become 256 and an open format becomes A8R8G8B8. The format is passed to the device as it is,
// without the fallback the file loaders use.
HRESULT D3DXCreateTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture) {
  if (!device || !texture) return D3DERR_INVALIDCALL;
  const UINT w = IsDefault(width) ? 256 : width, h = IsDefault(height) ? 256 : height;
  const D3DFORMAT f = format == D3DFMT_UNKNOWN || DWORD(format) == D3DX_DEFAULT ? D3DFMT_A8R8G8B8 : format;
  return device->CreateTexture(w, h, MipCount(mipLevels, w, h), usage, f, pool, texture);
}

// Copies a rectangle between surfaces of any two formats the codec knows, going through A8R8G8B8
// and scaling if the sizes differ. The palettes and the last two arguments are ignored.
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface8* dest, const PALETTEENTRY*, const RECT* destRect,
                                   IDirect3DSurface8* source, const PALETTEENTRY*, const RECT* sourceRect, DWORD,
                                   D3DCOLOR) {
  if (!dest || !source) return D3DERR_INVALIDCALL;
  // Zeroed first, so if GetDesc leaves a description unfilled its size is 0x0, no rectangle passes
  // ValidRect, and the call ends before any lock.
  D3DSURFACE_DESC sd{}, dd{};
  source->GetDesc(&sd);
  dest->GetDesc(&dd);
  const RECT s = WholeOr(sourceRect, sd), d = WholeOr(destRect, dd);
  if (!ValidRect(s, sd) || !ValidRect(d, dd) || !CodecKnows(sd.Format) || !CodecKnows(dd.Format))
    return D3DERR_INVALIDCALL;
  tPixels from;
  // The source is read and unlocked before the destination is touched, so both may be the same
  // surface, even with overlapping rectangles.
  HRESULT hr = ReadSurface(source, sd, &from);
  if (FAILED(hr)) return hr;
  const UINT dw = UINT(d.right - d.left), dh = UINT(d.bottom - d.top);
  const UINT sw = UINT(s.right - s.left), shh = UINT(s.bottom - s.top);
  // Point sampling: equal sizes copy pixel for pixel.
  tPixels pixels(size_t(dw) * dh);
  // Each target pixel takes the source pixel at its scaled position, rounded down: 4 rows into 2
  // take rows 0 and 2, 2 rows into 4 take 0, 0, 1, 1. The products are 64-bit so that they cannot
  // overflow.
  for (UINT y = 0; y < dh; ++y)
    for (UINT x = 0; x < dw; ++x)
      pixels[size_t(y) * dw + x] =
          from[size_t(s.top + LONG(uint64_t(y) * shh / dh)) * sd.Width + size_t(s.left + LONG(uint64_t(x) * sw / dw))];

  if (IsBlockFormat(dd.Format)) {
    // Blocks are coded whole: the rectangle goes into the decoded surface, which is encoded again.
    tPixels whole;
    hr = ReadSurface(dest, dd, &whole);
    if (FAILED(hr)) return hr;
    for (UINT y = 0; y < dh; ++y)
      std::memcpy(&whole[size_t(d.top + LONG(y)) * dd.Width + size_t(d.left)], &pixels[size_t(y) * dw], 4 * dw);
    // From here on `pixels` covers the whole destination instead of the rectangle, which is why
    // the encoding below uses dd's extent for block formats.
    pixels.swap(whole);
  }
  D3DLOCKED_RECT locked{};
  hr = dest->LockRect(&locked, nullptr, 0);
  if (FAILED(hr)) return hr;
  // The lock covers the whole surface, so the rectangle's corner is added by hand for formats
  // without blocks. With 4-byte pixels, a pitch of 1024, top 2 and left 10, writing starts at 2 *
  // 1024 + 10 * 4 = 2088.
  auto* out = static_cast<uint8_t*>(locked.pBits);
  if (IsBlockFormat(dd.Format))
    EncodeRows(dd.Format, pixels.data(), dd.Width, dd.Height, out, size_t(locked.Pitch));
  else
    EncodeRows(dd.Format, pixels.data(), dw, dh,
               out + size_t(d.top) * size_t(locked.Pitch) + size_t(d.left) * FormatPitch(dd.Format, 1),
               size_t(locked.Pitch));
  dest->UnlockRect();
  return D3D_OK;
}

// Decodes the surface, cuts out the rectangle and writes it as a 24-bit BMP, so alpha is lost. The
// palette argument is ignored.
HRESULT D3DXSaveSurfaceToFile(const char* path, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface8* surface,
                              const PALETTEENTRY*, const RECT* sourceRect) {
  if (!path || !surface) return D3DERR_INVALIDCALL;
  if (format != D3DXIFF_BMP) {
    d3dxLog("save %s: only BMP files are written", path);
    return D3DERR_INVALIDCALL;
  }
  D3DSURFACE_DESC desc{};
  surface->GetDesc(&desc);
  const RECT r = WholeOr(sourceRect, desc);
  if (!ValidRect(r, desc) || !CodecKnows(desc.Format)) return D3DERR_INVALIDCALL;
  tPixels whole;
  const HRESULT hr = ReadSurface(surface, desc, &whole);
  if (FAILED(hr)) return hr;
  const UINT w = UINT(r.right - r.left), h = UINT(r.bottom - r.top);
  // The whole surface is written as read; only a part is copied out first.
  std::vector<uint32_t> pixels(w == desc.Width && h == desc.Height ? 0 : size_t(w) * h);
  // An empty `pixels` marks the whole-surface case and skips the loop. A valid rectangle as large
  // as the surface can only start at 0, 0, so `whole` then has the right origin and row length.
  for (UINT y = 0; !pixels.empty() && y < h; ++y)
    std::memcpy(&pixels[size_t(y) * w], &whole[size_t(r.top + LONG(y)) * desc.Width + size_t(r.left)], 4 * w);
  const std::vector<uint8_t> bytes = EncodeBmp(pixels.empty() ? whole.data() : pixels.data(), w, h);
  // The game's names use backslashes and any case: the one path rule applies here too.
  const std::string resolved = platform::ResolvePath(path);
  // Binary mode keeps the bytes as they are on platforms that translate line ends. An existing
  // file is emptied at this point, before anything is written.
  FILE* file = std::fopen(resolved.c_str(), "wb");
  if (!file) {
    d3dxLog("save %s: cannot open the file", path);
    return E_FAIL;
  }
  // Output is buffered, so a full disk may show up only when fclose flushes; both results count.
  // The file is closed even after a short write, and what was written stays on disk.
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    d3dxLog("save %s: write failed", path);
    return E_FAIL;
  }
  return D3D_OK;
}
