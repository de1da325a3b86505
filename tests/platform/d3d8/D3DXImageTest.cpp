// The helper library's image functions on the recording device: files generated here in every format (DDS
// uncompressed and DXT, cube and mips, TGA, BMP, PNG, JPG), resizing and mip chains, surface copies, BMP saving, and
// damaged files refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d8/BmpWriter.h"
#include "platform/d3d8/D3DX8Image.h"
#include "platform/d3d8/ImageWriter.h"
#include "platform/d3d8/RecordingDevice.h"
#include "tests/common/TestCommon.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

using namespace platform::image;


// A DXT1 block of one 5:6:5 colour.
tBytes SolidDxt1(uint16_t colour) {
  // Both end points hold the same colour and all sixteen 2-bit indices are 0, so each pixel takes
  // end point 0. Equal end points put DXT1 in its three-colour mode, where index 3 would be
  // transparent, but index 0 stays opaque.
  tBytes b;
  Put(b, colour, 2);
  Put(b, colour, 2);
  Put(b, 0, 4);
  return b;
}

// ---- other files
tBytes Encoded(bool png, UINT width, UINT height, const std::vector<uint32_t>& argb) {
  // The encoder wants bytes in the order red, green, blue, alpha, so each pixel is taken apart by
  // shifts: 0x80FF4020 becomes FF 40 20 80.
  std::vector<uint8_t> rgba;
  for (uint32_t p : argb) {
    rgba.push_back(uint8_t(p >> 16));
    rgba.push_back(uint8_t(p >> 8));
    rgba.push_back(uint8_t(p));
    rgba.push_back(uint8_t(p >> 24));
  }
  tBytes out;
  // The writer may hand over its output in several pieces, so the sink appends to the buffer
  // instead of replacing what is there.
  auto sink = [](void* context, void* data, int size) {
    auto* o = static_cast<tBytes*>(context);
    o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  // Both writers get four channels. JPEG cannot store the alpha, so a caller must expect opaque
  // pixels back from that branch, and colours that are only close even at quality 100.
  if (png)
    stbi_write_png_to_func(sink, &out, int(width), int(height), 4, rgba.data(), int(width) * 4);
  else
    stbi_write_jpg_to_func(sink, &out, int(width), int(height), 4, rgba.data(), 100);
  return out;
}

// A 2x2 8-bit BMP packed run-length (RLE8), bottom row first: bottom two pixels of colour 1, top row colours 2, 3.
tBytes Rle8Bmp() {
  // Pairs of count and palette index: 2,1 is two pixels of colour 1, then 0,0 ends the row; 1,2
  // and 1,3 are single pixels; the last 0,1 ends the bitmap.
  const tBytes rows = {2, 1, 0, 0, 1, 2, 1, 3, 0, 0, 0, 1};
  tBytes out = {'B', 'M'};
  // The file header's size field: 14 bytes of file header, 40 of info header, 16 for four palette
  // entries and 12 of packed rows make 82. The pixel offset written below is the same sum without
  // the rows, 70.
  Put(out, 14 + 40 + 16 + uint32_t(rows.size()), 4);
  Put(out, 0, 4);
  Put(out, 14 + 40 + 16, 4);
  for (uint32_t v : {40u, 2u, 2u}) Put(out, v, 4);
  Put(out, 1, 2);
  Put(out, 8, 2);
  // Compression 1 marks the rows as RLE8. The packed size has to be given, because it does not
  // follow from width and height as it does for plain rows.
  for (uint32_t v : {1u, uint32_t(rows.size()), 2835u, 2835u, 4u, 4u}) Put(out, v, 4);
  for (uint32_t bgr : {0x000000u, 0x0000FFu, 0x00FF00u, 0xFF0000u}) Put(out, bgr, 4);  // blue, green, red
  out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

// The JPEG without its huffman table segments: readers fall back on the standard tables the writer used.
tBytes WithoutHuffmanTables(const tBytes& jpeg) {
  // Copies the two-byte start marker, then walks the segments up to the scan. Whatever follows is
  // copied whole, since the compressed data after the scan header is not made of segments with
  // lengths.
  tBytes out(jpeg.begin(), jpeg.begin() + 2);
  size_t i = 2;
  while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF && jpeg[i + 1] != 0xDA) {
    // The length is big-endian and counts its own two bytes but not the two marker bytes, hence
    // the step of 2 + length to the next marker.
    const size_t length = size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
    if (jpeg[i + 1] != 0xC4) out.insert(out.end(), jpeg.begin() + i, jpeg.begin() + i + 2 + length);
    i += 2 + length;
  }
  out.insert(out.end(), jpeg.begin() + i, jpeg.end());
  return out;
}

// Fixture that gives each test a fresh Direct3D object and device on the recording backend. Tests
// build a file in memory, turn it into a texture with Load, and compare it either as stored
// (Bytes) or converted to A8R8G8B8 (Pixels). Pixels goes through the library's own surface copy,
// so a fault in that conversion shows up in nearly all of these tests.
class D3DXImage : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recording setup outlives a single test, and some tests change its format list or make
    // creation fail, so it is put back before anything is created.
    platform::ResetRecordingSetup();
    // Lets the L8 case of the uncompressed DDS test expect a texture that keeps its format.
    platform::RecordingSetup().adapters[0].textureFormats.push_back(D3DFMT_L8);
    // Chosen before Direct3DCreate8, so that the objects made below come from the recording
    // backend.
    platform::SetD3D8Backend(platform::eD3D8Backend::Recording);
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = 16;
    params.BackBufferHeight = 16;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = TRUE;
    params.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
              D3D_OK);
  }
  void TearDown() override {
    // TearDown also runs when an assertion in SetUp has failed, so either pointer may still be
    // null here. The device goes before the object that made it.
    if (device) device->Release();
    if (d3d) d3d->Release();
    // The backend choice is shared by the whole process; tests that run later must not inherit the
    // recording one.
    platform::SetD3D8Backend(platform::eD3D8Backend::OpenGL);
  }

  // The defaults keep the file's own format and size and make one level; passing 0 for mips asks
  // for the full chain. A failure is recorded but does not end the test, because a fatal assertion
  // cannot be used in a function that returns a value. Callers therefore check for null, and they
  // must release the texture.
  IDirect3DTexture8* Load(const tBytes& file, D3DFORMAT format = D3DFMT_UNKNOWN, UINT width = D3DX_DEFAULT,
                          UINT height = D3DX_DEFAULT, UINT mips = 1, D3DXIMAGE_INFO* info = nullptr) {
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(
        D3DXCreateTextureFromFileInMemoryEx(device, file.data(), UINT(file.size()), width, height, mips, 0, format,
                                            D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, info, nullptr, &texture),
        D3D_OK);
    return texture;
  }
  // A level's pixels as stored (rows packed), and as A8R8G8B8 through a copy to an image surface.
  static tBytes Bytes(IDirect3DTexture8* texture, UINT level) {
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(level, &desc);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* p = static_cast<const uint8_t*>(locked.pBits);
    // Size covers the whole level, block formats included: a 4x4 level is 8 bytes in DXT1 and 16
    // in DXT3 or DXT5. A row-by-row copy by width would not fit blocks.
    tBytes out(p, p + desc.Size);
    texture->UnlockRect(level);
    return out;
  }
  // Copies the surface into an A8R8G8B8 image of the same size, so nothing is scaled and only the
  // format changes. The result is row by row from the top, with pixel (x, y) at y * width + x.
  std::vector<uint32_t> Pixels(IDirect3DSurface8* surface) {
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    IDirect3DSurface8* image = nullptr;
    EXPECT_EQ(device->CreateImageSurface(desc.Width, desc.Height, D3DFMT_A8R8G8B8, &image), D3D_OK);
    EXPECT_EQ(D3DXLoadSurfaceFromSurface(image, nullptr, nullptr, surface, nullptr, nullptr, D3DX_FILTER_NONE, 0),
              D3D_OK);
    D3DLOCKED_RECT locked{};
    image->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    std::vector<uint32_t> out(size_t(desc.Width) * desc.Height);
    // Rows are copied one at a time because the pitch may be larger than four bytes per pixel.
    for (UINT y = 0; y < desc.Height; ++y)
      std::memcpy(&out[size_t(y) * desc.Width], static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, 4 * desc.Width);
    image->UnlockRect();
    image->Release();
    return out;
  }
  std::vector<uint32_t> Pixels(IDirect3DTexture8* texture, UINT level) {
    IDirect3DSurface8* surface = nullptr;
    // GetSurfaceLevel adds a reference, which is given back once the pixels are read.
    texture->GetSurfaceLevel(level, &surface);
    std::vector<uint32_t> out = Pixels(surface);
    surface->Release();
    return out;
  }

  // Both references belong to the fixture. A test that replaces them must release the old pair and
  // store the new one here for TearDown.
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
};

// Every uncompressed DDS format keeps its own format and bytes, and reads back as the colours it holds.
TEST_F(D3DXImage, UncompressedDdsFormats) {
  struct sCase {
    const char* name;
    sDdsFormat dds;
    D3DFORMAT expected;  // the texture's format
    unsigned bytes;
    uint32_t value;  // one pixel as stored in the file
    uint32_t argb;   // the same pixel as A8R8G8B8
  };
  // The 24-bit row is the one whose texture format differs from the file: it widens to X8R8G8B8.
  // Narrow channels must spread over the full 0 to 255 range: 0x8F0F holds the nibbles 8, F, 0, F
  // and gives 0x88FF00FF, and 0xF81F has red and blue at 31 and gives 0xFFFF00FF. In A1R5G5B5,
  // 0x7C00 has its alpha bit clear, so it reads as transparent red. Formats without alpha read as
  // opaque.
  const sCase cases[] = {
      {"A8R8G8B8", DdsArgb, D3DFMT_A8R8G8B8, 4, 0x80FF4020, 0x80FF4020},
      {"X8R8G8B8", DdsXrgb, D3DFMT_X8R8G8B8, 4, 0x00FF4020, 0xFFFF4020},
      {"R8G8B8", DdsRgb24, D3DFMT_X8R8G8B8, 3, 0xFF4020, 0xFFFF4020},
      {"R5G6B5", DdsR5G6B5, D3DFMT_R5G6B5, 2, 0xF81F, 0xFFFF00FF},
      {"A1R5G5B5", DdsA1R5G5B5, D3DFMT_A1R5G5B5, 2, 0x7C00, 0x00FF0000},
      {"A4R4G4B4", DdsA4R4G4B4, D3DFMT_A4R4G4B4, 2, 0x8F0F, 0x88FF00FF},
      {"L8", DdsL8, D3DFMT_L8, 1, 0x40, 0xFF404040},
  };
  for (const sCase& c : cases) {
    tBytes file = DdsHeader(4, 2, 1, false, c.dds);
    // Eight pixels fill the 4x2 picture; only the low c.bytes bytes of the value are written for
    // each.
    for (int i = 0; i < 8; ++i) Put(file, c.value, int(c.bytes));
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(file.data(), UINT(file.size()), &info), D3D_OK) << c.name;
    EXPECT_EQ(info.Width, 4u);
    EXPECT_EQ(info.Height, 2u);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DDS);
    EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE);
    IDirect3DTexture8* texture = Load(file);
    ASSERT_NE(texture, nullptr) << c.name;
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, c.expected) << c.name;
    EXPECT_EQ(Pixels(texture, 0), std::vector<uint32_t>(8, c.argb)) << c.name;
    texture->Release();
  }
}

TEST_F(D3DXImage, DxtBlocksAreKeptOrDecoded) {
  // A 4x4 DXT1 block: red and blue end points, the indices running 0, 1, 2, 3 along each row.
  tBytes block;
  // Red as a number (0xF800) is above blue (0x001F), which selects the mode with four opaque
  // colours. Index 2 is then two thirds red and one third blue, 0xAA0055, and index 3 the reverse,
  // 0x5500AA.
  Put(block, 0xF800, 2);
  Put(block, 0x001F, 2);
  // 0xE4 is 11 10 01 00 in binary and is read from the low bits up, giving indices 0, 1, 2, 3 for
  // one row; the four equal bytes are the four rows.
  Put(block, 0xE4E4E4E4, 4);
  const uint32_t row[4] = {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA};
  // DXT3: explicit alpha nibbles 0..F; DXT5: end points 255 and 0 with index 1 (=0) everywhere.
  tBytes dxt3Alpha;
  // Each byte holds two pixels, the first in the low nibble: 0x10, 0x32 and so on up to 0xFE.
  // Pixel i thus has alpha nibble i.
  for (int i = 0; i < 8; ++i) dxt3Alpha.push_back(uint8_t((2 * i) | ((2 * i + 1) << 4)));
  // The six bytes after the end points are sixteen 3-bit indices; 0x49, 0x92, 0x24 is the bit
  // pattern 001 eight times over, for half of the block.
  const tBytes dxt5Alpha = {255, 0, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24};
  for (D3DFORMAT f : {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5}) {
    tBytes file = DdsHeader(4, 4, 1, false, Dxt(f));
    tBytes data = f == D3DFMT_DXT1 ? block : f == D3DFMT_DXT3 ? dxt3Alpha : dxt5Alpha;
    // DXT3 and DXT5 put eight bytes of alpha before a colour block laid out as in DXT1, so the
    // same block serves all three formats.
    if (f != D3DFMT_DXT1) data.insert(data.end(), block.begin(), block.end());
    file.insert(file.end(), data.begin(), data.end());
    IDirect3DTexture8* texture = Load(file);
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, f) << "kept as blocks";
    EXPECT_EQ(Bytes(texture, 0), data);
    const std::vector<uint32_t> pixels = Pixels(texture, 0);
    for (int i = 0; i < 16; ++i) {
      // A nibble widens to a byte by multiplying by 17, so pixel 5 has alpha 0x55 and pixel 15 has
      // 0xFF.
      const uint32_t alpha = f == D3DFMT_DXT1 ? 0xFF : f == D3DFMT_DXT3 ? uint32_t(i) * 17 : 0;
      EXPECT_EQ(pixels[i], (row[i % 4] & 0xFFFFFF) | (alpha << 24)) << std::hex << f << " pixel " << std::dec << i;
    }
    texture->Release();
  }
  // A device that refuses the blocks when the texture is made gets decoded pixels...
  tBytes dxt1 = DdsHeader(4, 4, 1, false, Dxt(D3DFMT_DXT1));
  dxt1.insert(dxt1.end(), block.begin(), block.end());
  // Set after the loop, whose textures have to be created normally. Load still expects D3D_OK, so
  // the loader has to follow the refused creation with another in A8R8G8B8.
  platform::RecordingSetup().failCreationAfter = 0;
  IDirect3DTexture8* decoded = Load(dxt1);
  ASSERT_NE(decoded, nullptr);
  D3DSURFACE_DESC decodedDesc{};
  decoded->GetLevelDesc(0, &decodedDesc);
  EXPECT_EQ(decodedDesc.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(Pixels(decoded, 0)[3], row[3]);
  decoded->Release();
  // ... and so does a device without the compressed formats.
  device->Release();
  // Both objects are released before the format list changes, and the new ones are made
  // afterwards, so they see the shorter list. They go into the fixture's members, and TearDown
  // releases them like the first pair.
  d3d->Release();
  platform::ResetRecordingSetup();
  platform::RecordingSetup().adapters[0].textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8};
  d3d = Direct3DCreate8(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS params{};
  params.BackBufferWidth = params.BackBufferHeight = 16;
  params.BackBufferFormat = D3DFMT_X8R8G8B8;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.Windowed = TRUE;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
            D3D_OK);
  IDirect3DTexture8* texture = Load(dxt1);
  ASSERT_NE(texture, nullptr);
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(Pixels(texture, 0)[2], row[2]);
  texture->Release();
}

TEST_F(D3DXImage, CubeDdsWithMipsFillsEveryFaceAndLevel) {
  // 8x8 faces, 4 levels, DXT1 solid blocks of a colour per face.
  const uint16_t colours[6] = {0xF800, 0x07E0, 0x001F, 0xFFE0, 0x07FF, 0xF81F};
  const uint32_t argb[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
  tBytes file = DdsHeader(8, 8, 4, true, Dxt(D3DFMT_DXT1));
  // A cube file holds one face after another, each with its whole mip chain. An 8x8 level takes
  // four 4x4 blocks; the 4x4, 2x2 and 1x1 levels take one each, since a block cannot be split.
  // That is 7 blocks, or 56 bytes, a face.
  for (int face = 0; face < 6; ++face)
    for (int blocks : {4, 1, 1, 1}) {
      for (int i = 0; i < blocks; ++i) {
        const tBytes b = SolidDxt1(colours[face]);
        file.insert(file.end(), b.begin(), b.end());
      }
    }
  D3DXIMAGE_INFO info{};
  IDirect3DCubeTexture8* cube = nullptr;
  ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemoryEx(device, file.data(), UINT(file.size()), D3DX_DEFAULT, 0, 0,
                                                    D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                    &info, nullptr, &cube),
            D3D_OK);
  EXPECT_EQ(info.ResourceType, D3DRTYPE_CUBETEXTURE);
  EXPECT_EQ(info.MipLevels, 4u);
  EXPECT_EQ(cube->GetLevelCount(), 4u);
  for (int face = 0; face < 6; ++face)
    for (UINT level = 0; level < 4; ++level) {
      IDirect3DSurface8* surface = nullptr;
      ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACES(face), level, &surface), D3D_OK);
      const std::vector<uint32_t> pixels = Pixels(surface);
      // Each face is one solid colour, so the first and last pixels are enough to show a face or
      // level read from the wrong offset.
      EXPECT_EQ(pixels.front(), argb[face]) << "face " << face << " level " << level;
      EXPECT_EQ(pixels.back(), argb[face]) << "face " << face << " level " << level;
      surface->Release();
    }
  cube->Release();

  // A flat image is no cube, and a cube missing a face is refused.
  const tBytes flat = Tga32(1, 1, {0xFFFFFFFF});
  EXPECT_EQ(D3DXCreateCubeTextureFromFileInMemoryEx(device, flat.data(), UINT(flat.size()), 0, 0, 0, D3DFMT_UNKNOWN,
                                                    D3DPOOL_MANAGED, 0, 0, 0, nullptr, nullptr, &cube),
            D3DXERR_INVALIDDATA);
  tBytes fiveFaces = file;
  // Byte 113 of the file holds the cube flag (0x02) and the six face bits (0x04 to 0x80). 0x7E
  // drops the top one while the data of all six faces stays, so the refusal must come from the
  // flags.
  fiveFaces[112 + 1] = 0x7E;  // clears one face bit
  EXPECT_EQ(D3DXCreateCubeTextureFromFileInMemoryEx(device, fiveFaces.data(), UINT(fiveFaces.size()), 0, 0, 0,
                                                    D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 0, 0, 0, nullptr, nullptr, &cube),
            D3DXERR_INVALIDDATA);
}

TEST_F(D3DXImage, ResizingAndMipChainsAverageThePixels) {
  // 4x4: left half black, right half white, alpha opaque.
  std::vector<uint32_t> argb(16);
  for (int i = 0; i < 16; ++i) argb[i] = (i % 4) < 2 ? 0xFF000000 : 0xFFFFFFFF;
  const tBytes file = Tga32(4, 4, argb);
  D3DXIMAGE_INFO info{};
  // Zero mips asks for the full chain, which for 4x4 is 4x4, 2x2 and 1x1.
  IDirect3DTexture8* texture = Load(file, D3DFMT_A8R8G8B8, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_TGA);
  EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(texture->GetLevelCount(), 3u);
  EXPECT_EQ(Pixels(texture, 0), argb);
  // Each level 1 pixel averages a 2x2 group of a single colour, so black and white stay exact.
  EXPECT_EQ(Pixels(texture, 1), (std::vector<uint32_t>{0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}));
  const uint32_t grey = Pixels(texture, 2)[0];
  // Two black and two white pixels average 127.5, so rounding either way is accepted. Alpha is 255
  // throughout and must not drift.
  EXPECT_NEAR(int(grey & 0xFF), 128, 1);
  EXPECT_EQ(grey >> 24, 0xFFu);
  texture->Release();

  // Asked for 2x1 in R5G6B5: resized then converted.
  texture = Load(file, D3DFMT_R5G6B5, 2, 1, 1);
  ASSERT_NE(texture, nullptr);
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 2u);
  EXPECT_EQ(desc.Height, 1u);
  EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
  EXPECT_EQ(Pixels(texture, 0), (std::vector<uint32_t>{0xFF000000, 0xFFFFFFFF}));
  texture->Release();

  // An uncompressed picture asked for as DXT5 is compressed.
  texture = Load(file, D3DFMT_DXT5, D3DX_DEFAULT, D3DX_DEFAULT, 1);
  ASSERT_NE(texture, nullptr);
  // The picture is a single block with two colours, both exact as 5:6:5 end points, and constant
  // alpha. That makes even a lossy format return it unchanged.
  EXPECT_EQ(Pixels(texture, 0), argb);
  texture->Release();
}

TEST_F(D3DXImage, TgaBmpPngAndJpgFiles) {
  // The last pixel is white with zero alpha: its colour must come through, so a loader that
  // multiplied colour by alpha would fail. The second list has the same colours fully opaque, for
  // the formats that carry no alpha.
  const std::vector<uint32_t> argb = {0x80FF0000, 0xFF00FF00, 0xFF0000FF, 0x00FFFFFF};
  const std::vector<uint32_t> opaque = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  struct sCase {
    const char* name;
    tBytes file;
    D3DXIMAGE_FILEFORMAT format;
    D3DFORMAT pixelFormat;
    std::vector<uint32_t> expected;
    int tolerance;
  };
  const tBytes bmp = platform::d3d8::EncodeBmp(opaque.data(), 2, 2);
  // JPEG is lossy, so it gets a wide tolerance, still narrow enough to tell 0 from 255. The
  // run-length picture reads green, red over blue, blue, because its rows are stored bottom first.
  const sCase cases[] = {
      {"tga", Tga32(2, 2, argb), D3DXIFF_TGA, D3DFMT_A8R8G8B8, argb, 0},
      {"bmp", bmp, D3DXIFF_BMP, D3DFMT_X8R8G8B8, opaque, 0},
      {"png", Encoded(true, 2, 2, argb), D3DXIFF_PNG, D3DFMT_A8R8G8B8, argb, 0},
      {"run-length bmp", Rle8Bmp(), D3DXIFF_BMP, D3DFMT_X8R8G8B8, {0xFF00FF00, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF}, 0},
      {"jpg", Encoded(false, 2, 2, opaque), D3DXIFF_JPG, D3DFMT_X8R8G8B8, opaque, 80},
  };
  for (const sCase& c : cases) {
    D3DXIMAGE_INFO info{};
    IDirect3DTexture8* texture = Load(c.file, D3DFMT_UNKNOWN, D3DX_DEFAULT, D3DX_DEFAULT, 1, &info);
    ASSERT_NE(texture, nullptr) << c.name;
    EXPECT_EQ(info.ImageFileFormat, c.format) << c.name;
    EXPECT_EQ(info.Format, c.pixelFormat) << c.name;
    const std::vector<uint32_t> pixels = Pixels(texture, 0);
    // Channels are compared one by one, as a tolerance on the packed value would let a small
    // difference in the low byte pass but not the same difference in a higher one.
    for (size_t i = 0; i < 4; ++i)
      for (int shift = 0; shift < 32; shift += 8)
        EXPECT_NEAR(int((pixels[i] >> shift) & 0xFF), int((c.expected[i] >> shift) & 0xFF), c.tolerance)
            << c.name << " pixel " << i;
    texture->Release();
  }
}

// A JPEG that leaves out its huffman tables decodes with the standard ones, to the same picture every time.
TEST_F(D3DXImage, JpgWithoutHuffmanTablesUsesTheStandardOnes) {
  std::vector<uint32_t> picture(64);
  // The largest step, 63, gives 252, 189 and 126 in the three channels, so none carries into its
  // neighbour and each is a smooth ramp.
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = 0xFF000000u | uint32_t(i * 0x040302);
  const tBytes jpeg = Encoded(false, 8, 8, picture), bare = WithoutHuffmanTables(jpeg);
  // Makes sure tables were really cut out; otherwise the test would compare a file with itself.
  ASSERT_LT(bare.size(), jpeg.size());
  IDirect3DTexture8* withTables = Load(jpeg);
  IDirect3DTexture8* without = Load(bare);
  ASSERT_NE(withTables, nullptr);
  ASSERT_NE(without, nullptr);
  // Exact, although JPEG is lossy: both files hold the same compressed data, so the same tables
  // must give the same pixels.
  EXPECT_EQ(Pixels(without, 0), Pixels(withTables, 0));
  withTables->Release();
  without->Release();
}

TEST_F(D3DXImage, SavedBmpReadsBackAsTheSurface) {
  test::cTempDir dir;
  IDirect3DSurface8* surface = nullptr;
  ASSERT_EQ(device->CreateImageSurface(3, 2, D3DFMT_A8R8G8B8, &surface), D3D_OK);
  // All six are opaque because the saved file has no alpha, and the comparison after loading would
  // fail for any other value.
  const uint32_t pixels[6] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFD0E0F0, 0xFF000000};
  D3DLOCKED_RECT locked{};
  surface->LockRect(&locked, nullptr, 0);
  for (int y = 0; y < 2; ++y) std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, pixels + 3 * y, 12);
  surface->UnlockRect();
  const std::string path = dir.File("shot.bmp");
  ASSERT_EQ(D3DXSaveSurfaceToFile(path.c_str(), D3DXIFF_BMP, surface, nullptr, nullptr), D3D_OK);
  // BMP saves, while PNG is refused with an error rather than written as something else.
  EXPECT_EQ(D3DXSaveSurfaceToFile(dir.File("shot.png").c_str(), D3DXIFF_PNG, surface, nullptr, nullptr),
            D3DERR_INVALIDCALL);
  const std::string text = test::ReadFile(path);
  const tBytes file(text.begin(), text.end());
  ASSERT_EQ(file.size(), 54u + 2 * 12u);  // rows of 9 bytes padded to 12
  EXPECT_EQ(file[0], 'B');
  // Offset 28 is the bits per pixel field.
  EXPECT_EQ(file[28], 24);
  // The bottom row starts with 0xFFA0B0C0, whose blue byte is 0xC0.
  EXPECT_EQ(file[54], 0xC0) << "the bottom row comes first, blue first";
  IDirect3DTexture8* texture = Load(file);
  ASSERT_NE(texture, nullptr);
  // The vectors must match in length too, so the texture has to stay 3x2 and not be rounded up to
  // a power of two.
  EXPECT_EQ(Pixels(texture, 0), std::vector<uint32_t>(pixels, pixels + 6));
  texture->Release();

  // A rectangle of the surface only, under a name in the game's own spelling (backslash, other case).
  ASSERT_EQ(mkdir(dir.File("Shots").c_str(), 0700), 0);
  const RECT right{1, 0, 3, 2};
  ASSERT_EQ(D3DXSaveSurfaceToFile((dir.Path() + "/shots\\part.bmp").c_str(), D3DXIFF_BMP, surface, nullptr, &right),
            D3D_OK);
  const std::string part = test::ReadFile(dir.File("Shots/part.bmp"));
  // The right and bottom edges are exclusive, so the rectangle is 2x2; a row of 6 bytes is padded
  // to 8.
  EXPECT_EQ(part.size(), 54u + 2 * 8u);
  surface->Release();
}

TEST_F(D3DXImage, SurfaceCopiesConvertAndPointSample) {
  IDirect3DSurface8 *source = nullptr, *dest = nullptr;
  ASSERT_EQ(device->CreateImageSurface(2, 2, D3DFMT_A8R8G8B8, &source), D3D_OK);
  ASSERT_EQ(device->CreateImageSurface(4, 4, D3DFMT_R5G6B5, &dest), D3D_OK);
  const uint32_t colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  D3DLOCKED_RECT locked{};
  source->LockRect(&locked, nullptr, 0);
  for (int y = 0; y < 2; ++y) std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, colours + 2 * y, 8);
  source->UnlockRect();
  // Into the bottom-right quarter, pixel for pixel.
  const RECT quarter{2, 2, 4, 4};
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(dest, nullptr, &quarter, source, nullptr, nullptr, D3DX_FILTER_NONE, 0), D3D_OK);
  std::vector<uint32_t> pixels = Pixels(dest);
  // A pixel outside the target rectangle must stay untouched. It reads as opaque black because
  // R5G6B5 stores no alpha.
  EXPECT_EQ(pixels[0], 0xFF000000u);
  EXPECT_EQ(pixels[2 * 4 + 2], colours[0]);
  EXPECT_EQ(pixels[3 * 4 + 3], colours[3]);
  // Stretched over the whole target: each source pixel covers 2x2.
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(dest, nullptr, nullptr, source, nullptr, nullptr, D3DX_FILTER_NONE, 0), D3D_OK);
  // No filter means that source pixels are repeated, not blended: (1, 1) comes from source (0, 0),
  // (2, 1) from (1, 0) and (0, 3) from (0, 1).
  pixels = Pixels(dest);
  EXPECT_EQ(pixels[1 * 4 + 1], colours[0]);
  EXPECT_EQ(pixels[1 * 4 + 2], colours[1]);
  EXPECT_EQ(pixels[3 * 4 + 0], colours[2]);
  // One pixel past the right and bottom edges of the 4x4 target; such a rectangle is refused, not
  // clipped.
  const RECT outside{3, 3, 5, 5};
  EXPECT_EQ(D3DXLoadSurfaceFromSurface(dest, nullptr, &outside, source, nullptr, nullptr, D3DX_FILTER_NONE, 0),
            D3DERR_INVALIDCALL);
  source->Release();
  dest->Release();
}

TEST_F(D3DXImage, EmptyTexturesAndErrorTexts) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(D3DXCreateTexture(device, 64, 16, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_SYSTEMMEM, &texture), D3D_OK);
  // The chain follows the longer side: 64, 32, 16, 8, 4, 2, 1. The shorter side stays at 1 once it
  // gets there.
  EXPECT_EQ(texture->GetLevelCount(), 7u);
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(desc.Pool, D3DPOOL_SYSTEMMEM);
  texture->Release();
  char text[64];
  D3DXGetErrorString(D3DXERR_INVALIDDATA, text, sizeof text);
  EXPECT_STREQ(text, "D3DXERR_INVALIDDATA");
}

// Damaged and hostile files: each is refused, none is read past its end (the sanitizer build watches).
TEST_F(D3DXImage, DamagedFilesAreRefused) {
  tBytes good = DdsHeader(8, 8, 4, false, DdsArgb);
  // Exactly the pixels of the 8x8, 4x4, 2x2 and 1x1 levels, 85 in all at four bytes each. Since
  // nothing is left over, cutting one byte already makes the file too short.
  good.resize(good.size() + (64 + 16 + 4 + 1) * 4, 0x7F);
  // Takes the file by value and returns the changed copy, so the originals stay intact and calls
  // can be nested. The value is written as four little-endian bytes.
  auto with = [](tBytes file, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[offset + i] = uint8_t(value >> (8 * i));
    return file;
  };
  const tBytes tga = Tga32(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF));
  const tBytes bmp = platform::d3d8::EncodeBmp(std::vector<uint32_t>(16, 0xFF808080).data(), 4, 4);
  const tBytes png = Encoded(true, 2, 2, {0, 0, 0, 0});
  const tBytes jpg = Encoded(false, 16, 16, std::vector<uint32_t>(256, 0xFF8040C0));
  // 8192 x 8192 16-bit RGBA pixels claimed by 68 bytes: refused before half a gigabyte is set aside for them.
  const tBytes pngHugeClaim = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
                               0x44, 0x52, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x20, 0x00, 0x10, 0x06, 0x00, 0x00,
                               0x01, 0x55, 0x3d, 0x26, 0x8c, 0x00, 0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78,
                               0x9c, 0x63, 0x60, 0x40, 0x05, 0x00, 0x00, 0x10, 0x00, 0x01, 0x39, 0xbd, 0x8f, 0x65,
                               0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  struct sCase {
    const char* name;
    tBytes file;
  };
  // In the DDS cases, offset 12 is the height, 16 the width, 28 the mip count, 80 the pixel format
  // flags, 88 the bits per pixel and 112 the cube and volume flags. Some sizes are picked to break
  // 32-bit sums: width 0x40000000 times four bytes wraps to 0, and BMP height 0x80000000 is the
  // one negative value whose sign cannot be turned. In TGA, offset 12 covers width and height
  // together, 16 bits each.
  const sCase cases[] = {
      {"dds magic only", {'D', 'D', 'S', ' '}},
      {"dds header cut", tBytes(good.begin(), good.begin() + 100)},
      {"dds data cut", tBytes(good.begin(), good.end() - 1)},
      {"dds header size", with(good, 4, 100)},
      {"dds zero width", with(good, 16, 0)},
      {"dds huge width", with(good, 16, 0x40000000)},
      {"dds huge mip count", with(with(good, 28, 0xFFFFFFFF), 16, 8192)},
      {"dds unknown fourcc", with(with(good, 80, DdsFourCC), 84, 0x31545846)},
      {"dds pixel size", with(good, 88, 12)},
      {"dds volume", with(good, 112, 0x200000)},
      {"dds cube not square", with(with(good, 112, 0xFE00), 12, 4)},
      {"tga cut", tBytes(tga.begin(), tga.end() - 1)},
      {"tga huge", with(tga, 12, 0xFFFFFFFF)},
      {"tga header cut", {0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0xBD, 0xFF, 0x09, 0x19, 0x42, 0x00, 0x18, 0x18,
                          0x18, 0x10}},
      {"tga run-length huge", [&] {
         tBytes file(tga.begin(), tga.begin() + 18 + 64);
         // Type 10 is run-length true colour, and the size becomes 8192x8192. The 64 bytes left
         // hold at most twelve whole runs of up to 128 pixels, far too few, but a plain size check
         // does not apply to packed data.
         file[2] = 10;
         return with(file, 12, 0x20002000);
       }()},
      {"bmp cut", tBytes(bmp.begin(), bmp.end() - 4)},
      {"bmp huge", with(bmp, 18, 0x7FFFFFFF)},
      {"bmp negative huge", with(bmp, 22, 0x80000000)},
      {"png header only", tBytes(png.begin(), png.begin() + 20)},
      {"png cut", tBytes(png.begin(), png.end() - 13)},
      {"png huge claim", pngHugeClaim},
      {"jpg huffman counts past 256", {0xff, 0xd8, 0xff, 0xc4, 0x3f, 0xff, 0x00, 0xff, 0xd9}},
      {"jpg cut", tBytes(jpg.begin(), jpg.begin() + jpg.size() / 2)},
      {"jpg no frame", {0xff, 0xd8, 0xff, 0xd9}},
      {"noise", tBytes{0x13, 0x37, 0x00, 0xFF, 0x42, 0x42, 0x42}},
  };
  for (const sCase& c : cases) {
    // Calls the library directly, as Load would record the wanted error as a failure. The pointer
    // must still be null afterwards, so a refusal hands out no half-made texture.
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, c.file.data(), UINT(c.file.size()), 0, 0, 0, 0,
                                                  D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 0, 0, 0, nullptr, nullptr, &texture),
              D3DXERR_INVALIDDATA)
        << c.name;
    EXPECT_EQ(texture, nullptr) << c.name;
  }
  IDirect3DTexture8* texture = nullptr;
  // The data pointer is valid but the length is 0, so the length alone has to decide.
  EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, good.data(), 0, 0, 0, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 0,
                                                0, 0, nullptr, nullptr, &texture),
            D3DXERR_INVALIDDATA)
      << "no bytes";
  // Shows that the DDS cases above were refused for their damage and not for something in the file
  // they were made from.
  texture = Load(good, D3DFMT_UNKNOWN, 0, 0, 0);
  ASSERT_NE(texture, nullptr) << "the undamaged file loads";
  EXPECT_EQ(texture->GetLevelCount(), 4u);
  texture->Release();
}

}  // namespace
