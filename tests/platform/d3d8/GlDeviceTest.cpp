// The OpenGL device rendering offscreen: read-back, pixel placement, texturing, targets, depth, locks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/GlInternal.h"
#include "platform/d3d8/PresentHook.h"
#include "platform/d3d8/RecordingDevice.h"
#include "tests/platform/d3d8/GlTestWindow.h"

namespace {

// Draws small scenes on an OpenGL-backed Direct3D 8 device and compares the resulting pixels with
// values worked out by hand. The main fixture picks the backend, then creates the interface and a
// 32 x 32 device; its helpers draw screen-space quads and read the back buffer into an array
// indexed by y * W + x. A second fixture adds a vertex buffer for the lock and index tests. What
// the window itself shows is caught by a present hook, which fills a shared pixel array during
// Present. The last two tests use neither fixture: they check device creation and the swap
// interval.
constexpr UINT W = 32, H = 32;

// The member order has to match the order ScreenFvf implies, because the device finds the fields
// by that code alone. Its size, 16 + 4 + 8 = 28 bytes, is passed as the stride. Positions are
// already in pixels and skip the transforms.
struct sScreenVertex {  // XYZRHW | DIFFUSE | TEX1
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
constexpr DWORD ScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Goes with ClipFvf and is 12 + 4 + 8 = 24 bytes. These positions do pass through the transforms;
// with those left at identity they are clip coordinates with w = 1.
struct sClipVertex {  // XYZ | DIFFUSE | TEX1
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
};
constexpr DWORD ClipFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Drops the top byte, so that a comparison doesn't depend on alpha or on the unused byte of an X8
// format: 0xFF336699 becomes 0x336699.
constexpr uint32_t Rgb(uint32_t p) { return p & 0xFFFFFF; }

class GlDevice : public ::testing::Test {
 protected:
  GlDevice() : window(int(W), int(H)) {}

  // The backend is chosen before Direct3DCreate8, which has no argument for it. A failed ASSERT
  // here skips the test body, but TearDown still runs, which is why the pointers start as null and
  // are checked there.
  void SetUp() override {
    platform::SetD3D8Backend(platform::eD3D8Backend::OpenGL);
    ASSERT_NE(window.Handle(), nullptr) << SDL_GetError();
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    device = test::CreateTestDevice(d3d, window.Handle(), W, H);
    ASSERT_NE(device, nullptr);
    device->SetVertexShader(ScreenFvf);
  }
  // The device goes before the interface that created it. The window is a member, so it is
  // destroyed after both.
  void TearDown() override {
    if (device) device->Release();
    if (d3d) d3d->Release();
  }

  // The back buffer as 0x00RRGGBB, row 0 at the top.
  std::vector<uint32_t> ReadBack() {
    std::vector<uint32_t> pixels = test::ReadBackBuffer(device, W, H);
    EXPECT_EQ(pixels.size(), size_t(W * H));
    // After a short read the test has already failed; padding with zeros keeps the callers'
    // indexing inside the array. An ASSERT can't be used here because the method returns a value.
    pixels.resize(W * H);
    return pixels;
  }

  // Writes six vertices, two triangles sharing the diagonal from top right to bottom left. The
  // corners are numbered top left, top right, bottom left, bottom right, and the order 0 1 2, 2 1
  // 3 makes both triangles clockwise on screen, so the default cull mode keeps them. Texture
  // coordinates run from 0 to 1 across the quad.
  static void Quad(sScreenVertex* out, float left, float top, float right, float bottom, float z, D3DCOLOR colour) {
    const sScreenVertex corners[4] = {{left, top, z, 1, colour, 0, 0},
                                      {right, top, z, 1, colour, 1, 0},
                                      {left, bottom, z, 1, colour, 0, 1},
                                      {right, bottom, z, 1, colour, 1, 1}};
    const int order[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i) out[i] = corners[order[i]];
  }
  // Selects the screen-space format itself, so a test can call it straight after drawing with
  // ClipFvf. The ASSERT leaves only this helper; the calling test goes on, with the failure
  // recorded.
  void DrawQuad(float left, float top, float right, float bottom, float z, D3DCOLOR colour) {
    sScreenVertex v[6];
    Quad(v, left, top, right, bottom, z, colour);
    device->SetVertexShader(ScreenFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(sScreenVertex)), D3D_OK);
  }

  // The caller owns the returned texture and has to release it.
  IDirect3DTexture8* MakeTexture(UINT w, UINT h, const std::vector<uint32_t>& texels) {
    IDirect3DTexture8* texture = test::MakeArgbTexture(device, w, h, texels);
    EXPECT_NE(texture, nullptr);
    return texture;
  }
  // With SELECTARG1 the picture is the texture alone; with MODULATE it is the texture times the
  // vertex colour. Point filtering gives each pixel exactly one texel, so the results can be
  // compared without blending between neighbours. The texture stays bound until the test sets
  // stage 0 to null.
  void UseTexture(IDirect3DBaseTexture8* texture, DWORD op) {
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, op);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  }

  test::cGlTestWindow window;
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
};

TEST_F(GlDevice, ClearColourReadsBackAndTheFrontBufferIsTakenBeforeTheRamp) {
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00336699, 1.0f, 0), D3D_OK);
  const std::vector<uint32_t> pixels = ReadBack();
  EXPECT_EQ(pixels[0], 0x336699u);
  EXPECT_EQ(pixels[W * H - 1], 0x336699u);

  // A rectangle clear touches only its rectangle, counted from the top.
  const D3DRECT rect{4, 2, 8, 3};
  // Right and bottom are exclusive: the rectangle {4, 2, 8, 3} covers pixels 4 to 7 of row 2. The
  // probes at (8, 2) and (4, 3) sit just outside and must keep the first colour.
  device->Clear(1, &rect, D3DCLEAR_TARGET, 0x00FF0000, 1.0f, 0);
  const std::vector<uint32_t> after = ReadBack();
  EXPECT_EQ(after[2 * W + 4], 0xFF0000u);
  EXPECT_EQ(after[2 * W + 8], 0x336699u);
  EXPECT_EQ(after[3 * W + 4], 0x336699u);

  D3DGAMMARAMP ramp;
  // A reversed ramp, from 65535 at level 0 down to 0 at level 255. Had it been applied to the
  // front buffer copy, 0x336699 would read as 0xCC9966 below.
  for (int i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = WORD((255 - i) * 257);
  device->SetGammaRamp(D3DSGR_NO_CALIBRATION, &ramp);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  IDirect3DSurface8* shot = nullptr;
  ASSERT_EQ(device->CreateImageSurface(W, H, D3DFMT_A8R8G8B8, &shot), D3D_OK);
  ASSERT_EQ(device->GetFrontBuffer(shot), D3D_OK);
  D3DLOCKED_RECT locked{};
  shot->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  const uint32_t* front = static_cast<uint32_t*>(locked.pBits);
  // The clear colour had a zero top byte, yet the copy reports full alpha.
  EXPECT_EQ(front[0], 0xFF336699u);
  EXPECT_EQ(front[2 * W + 5], 0xFFFF0000u);
  // A wider surface takes the same rows at its own pitch.
  IDirect3DSurface8* wide = nullptr;
  // Rows of this surface are 35 pixels, so a copy that ignored the pitch would drift by three
  // pixels a row. The first surface stays locked meanwhile, because its pixels are the reference;
  // the comparison covers the 32 pixels that both share.
  ASSERT_EQ(device->CreateImageSurface(W + 3, H, D3DFMT_A8R8G8B8, &wide), D3D_OK);
  ASSERT_EQ(device->GetFrontBuffer(wide), D3D_OK);
  D3DLOCKED_RECT wideLocked{};
  wide->LockRect(&wideLocked, nullptr, D3DLOCK_READONLY);
  for (UINT y = 0; y < H; ++y)
    EXPECT_EQ(std::memcmp(static_cast<const uint8_t*>(wideLocked.pBits) + size_t(y) * size_t(wideLocked.Pitch),
                          front + size_t(y) * W, W * 4),
              0)
        << y;
  wide->UnlockRect();
  wide->Release();
  shot->UnlockRect();
  shot->Release();
}

// The window's pixels as 0x00RRGGBB, row 0 at the top, read as the frame is presented.
std::vector<uint32_t> ShownPixels;

// Runs inside Present through the hook, with the window's frame there to be read. OpenGL returns
// the bottom row first, so row y is taken from height - 1 - y: at height 32, output row 0 comes
// from row 31. The bytes arrive as red, green, blue, alpha and are packed without alpha.
void ReadShown(SDL_Window*, int width, int height, void*) {
  std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  ShownPixels.assign(size_t(width) * size_t(height), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = &rgba[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];
      ShownPixels[size_t(y) * size_t(width) + size_t(x)] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
}

TEST_F(GlDevice, TheWindowShowsEveryLevelThroughTheHighByteOfItsRampEntry) {
  // Pixel k (k < 256, from the top left) holds red k, green 255 - k and blue 37 k mod 256: every level of each
  // channel appears, each channel through its own ramp.
  auto colourOf = [](uint32_t k) { return k << 16 | (255 - k) << 8 | ((37 * k) & 0xFF); };
  // Single-pixel clears fill the first eight rows, 32 pixels each. Pixel 33 is at (1, 1) and gets
  // red 33, green 222 and blue 197, since 37 * 33 = 1221 and 1221 mod 256 = 197. As 37 is odd, the
  // blue values run through all 256 levels without a repeat.
  for (uint32_t k = 0; k < 256; ++k) {
    const D3DRECT rect{LONG(k % W), LONG(k / W), LONG(k % W + 1), LONG(k / W + 1)};
    ASSERT_EQ(device->Clear(1, &rect, D3DCLEAR_TARGET, colourOf(k), 1.0f, 0), D3D_OK);
  }
  // A plain function pointer is enough because the lambdas below capture nothing. Channels count 0
  // for red, 1 for green, 2 for blue.
  struct sCase {
    const char* name;
    WORD (*entry)(int channel, int level);
  };
  // Straight and bent ramps in turn: the window switches between copying the frame and looking each level up.
  const sCase cases[] = {
      {"the straight ramp of level x 257", [](int, int i) { return WORD(i * 257); }},
      {"a reversed ramp", [](int, int i) { return WORD((255 - i) * 257); }},
      {"the straight ramp of level x 256", [](int, int i) { return WORD(i * 256); }},
      // The game's own at its defaults: its entries run up to 65,280, white's high byte.
      {"the game's ramp", [](int, int i) { return WORD((i + 0.5) / 255.5 * 65280.0); }},
      {"a ramp per channel",
       [](int c, int i) {
         const double x = i / 255.0;
         // Red is squared, green takes the square root and blue is inverted, so a mix-up of
         // channels changes the picture. Adding 0.5 rounds to nearest, and the largest value,
         // 65535.5, still truncates to 65535.
         return WORD(65535.0 * (c == 0 ? x * x : c == 1 ? std::sqrt(x) : 1.0 - x) + 0.5);
       }},
  };
  platform::d3d8::SetPresentHook(ReadShown, nullptr);
  // One device through all of them: each new ramp must reach the window on the next present.
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    D3DGAMMARAMP ramp;
    for (int i = 0; i < 256; ++i) {
      ramp.red[i] = c.entry(0, i);
      ramp.green[i] = c.entry(1, i);
      ramp.blue[i] = c.entry(2, i);
    }
    device->SetGammaRamp(D3DSGR_NO_CALIBRATION, &ramp);
    // Emptied before each present, so that if the hook doesn't run the size check fails instead of
    // the previous ramp's picture being compared. Nothing is redrawn between the ramps: the same
    // frame is shown again with a new lookup.
    ShownPixels.clear();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(ShownPixels.size(), size_t(W * H));
    // The window has 8 bits per channel, so the expected level is the entry's high byte. In the
    // reversed ramp level 33 has the entry 222 * 257 = 57054, and 57054 / 256 gives 222.
    auto level = [](WORD entry) { return uint32_t(entry / 256); };
    int wrong = 0;
    for (uint32_t k = 0; k < 256; ++k) {
      const uint32_t in = colourOf(k);
      const uint32_t want = level(ramp.red[in >> 16]) << 16 | level(ramp.green[(in >> 8) & 0xFF]) << 8 |
                            level(ramp.blue[in & 0xFF]);
      // Counts every mismatch but reports the first five, so that a wholly wrong ramp doesn't
      // flood the log.
      if (ShownPixels[k] != want && ++wrong <= 5)
        ADD_FAILURE() << "pixel " << k << ": shown " << std::hex << ShownPixels[k] << ", wanted " << want;
    }
    EXPECT_EQ(wrong, 0);
  }
  platform::d3d8::SetPresentHook(nullptr, nullptr);
}

// A discarding or flipping swap hands the drawn image over to the front and draws on into the one it held; a
// copying swap copies the frame and keeps it. Either way each present shows its frame, drawing the next frame never
// reaches the shown one, and a present with nothing drawn since shows the last frame again (a window repainted).
TEST_F(GlDevice, EachPresentShowsItsFrameAndTheNextFrameLeavesItAlone) {
  const struct {
    const char* name;
    D3DSWAPEFFECT effect;
  } cases[] = {{"discard", D3DSWAPEFFECT_DISCARD}, {"flip", D3DSWAPEFFECT_FLIP}, {"copy", D3DSWAPEFFECT_COPY}};
  // One image surface serves all three cases. It lives in system memory, so it may stay alive
  // across the Reset calls below.
  IDirect3DSurface8* shot = nullptr;
  ASSERT_EQ(device->CreateImageSurface(W, H, D3DFMT_A8R8G8B8, &shot), D3D_OK);
  // Looks at a single pixel near the centre, (16, 16), which is enough because the frames here are
  // clears of one colour.
  auto front = [&] {
    EXPECT_EQ(device->GetFrontBuffer(shot), D3D_OK);
    D3DLOCKED_RECT locked{};
    shot->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    const uint32_t pixel = Rgb(static_cast<const uint32_t*>(locked.pBits)[W * (H / 2) + W / 2]);
    shot->UnlockRect();
    return pixel;
  };
  auto present = [&] {
    ShownPixels.clear();
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // If the hook delivered no full frame, the lambda returns a value that matches none of the
    // colours drawn, so the caller's comparison fails.
    return ShownPixels.size() == size_t(W * H) ? ShownPixels[W * (H / 2) + W / 2] : 0xDEADu;
  };
  platform::d3d8::SetPresentHook(ReadShown, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    D3DPRESENT_PARAMETERS params = test::WindowedParams(W, H);
    params.SwapEffect = c.effect;
    // Reset is how the swap effect changes on a living device, so each case starts with new
    // buffers.
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FF0000, 1.0f, 0);
    EXPECT_EQ(present(), 0xFF0000u);
    EXPECT_EQ(front(), 0xFF0000u);
    // Reading the back buffer after a present makes sense for the copying swap alone; with the
    // other two its content is no longer the frame just drawn.
    if (c.effect == D3DSWAPEFFECT_COPY) EXPECT_EQ(ReadBack()[W * (H / 2)], 0xFF0000u);
    // Nothing was drawn since the last present, so the same red has to appear again.
    EXPECT_EQ(present(), 0xFF0000u);
    EXPECT_EQ(front(), 0xFF0000u);
    // Three frames more, so that each image is drawn into after it was shown.
    for (const uint32_t colour : {0x0000FF00u, 0x000000FFu, 0x00808080u}) {
      // The front buffer is read before and after the clear. If both shared one image, the new
      // colour would already show in the second reading, before Present.
      const uint32_t shown = front();
      device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
      EXPECT_EQ(front(), shown);
      EXPECT_EQ(present(), colour);
      EXPECT_EQ(front(), colour);
    }
  }
  platform::d3d8::SetPresentHook(nullptr, nullptr);
  shot->Release();
}

TEST_F(GlDevice, PreTransformedVerticesLandOnExactPixels) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  device->BeginScene();
  DrawQuad(1.5f, 1.5f, 3.5f, 3.5f, 0.5f, 0xFFFF0000);  // covers the centres 2 and 3
  // With pixel centres at integers these edges run through centres. The top-left rule then
  // decides: the left and top edges keep their pixels, the right and bottom ones don't, so x = 10
  // is drawn and x = 14 is not.
  DrawQuad(10, 4, 14, 6, 0.5f, 0xFF00FF00);             // integer edges: pixels 10-13, rows 4-5
  const sScreenVertex point{20, 7, 0.5f, 1, 0xFF0000FF, 0, 0};
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof point), D3D_OK);
  device->EndScene();
  const std::vector<uint32_t> p = ReadBack();
  struct sProbe {
    UINT x, y;
    uint32_t colour;
  };
  // The probes take pixels inside each shape and pixels just beyond its edges, so a shift of one
  // pixel in either direction fails at least one of them.
  const sProbe probes[] = {{1, 2, 0},         {2, 1, 0},         {2, 2, 0xFF0000},  {3, 3, 0xFF0000},
                           {4, 3, 0},         {3, 4, 0},         {9, 4, 0},         {10, 4, 0x00FF00},
                           {13, 5, 0x00FF00}, {14, 5, 0},        {13, 6, 0},        {10, 3, 0},
                           {20, 7, 0x0000FF}, {21, 7, 0},        {20, 8, 0},        {19, 6, 0}};
  for (const sProbe& probe : probes) EXPECT_EQ(p[probe.y * W + probe.x], probe.colour) << probe.x << "," << probe.y;
}

// Draws submitted in the middle of a frame keep their place in it: a blended quad after the submission still
// mixes with what was drawn before it.
TEST_F(GlDevice, DrawingSubmittedMidFrameKeepsTheFrameAsDrawn) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  device->BeginScene();
  DrawQuad(0, 0, 8, 8, 0.5f, 0xFFFF0000);
  platform::SubmitDrawing(device);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // Alpha 0x80 is 128 / 255. Over black this leaves blue 128; over the red, columns 4 to 7, it
  // leaves red 127 and blue 128. If the submission had lost the first quad, the red part there
  // would be 0.
  DrawQuad(4, 0, 12, 8, 0.5f, 0x800000FF);
  device->EndScene();
  platform::SubmitDrawing(device);
  const std::vector<uint32_t> p = ReadBack();
  EXPECT_EQ(p[2 * W + 2], 0xFF0000u) << "before the submission alone";
  EXPECT_EQ(p[2 * W + 10], 0x000080u) << "after it alone";
  const uint32_t both = p[2 * W + 6];
  EXPECT_NEAR(double(both >> 16), 0x7F, 1.0) << std::hex << both;
  EXPECT_NEAR(double(both & 0xFF), 0x80, 1.0) << std::hex << both;
}

TEST_F(GlDevice, CullModeFollowsScreenWinding) {
  // On screen (y down) 0 -> 1 -> 2 runs clockwise: the front face, kept by CULL_CCW.
  const sScreenVertex clockwise[3] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                      {16, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                      {0, 16, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
  // Swapping the last two vertices reverses the winding while the covered pixels stay the same, so
  // the cull mode alone decides what shows.
  const sScreenVertex counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
  struct sCase {
    DWORD cull;
    const sScreenVertex* triangle;
    uint32_t expected;
  };
  // The cull mode names the winding that is thrown away: CCW keeps the clockwise triangle, CW
  // keeps the other and NONE keeps either.
  const sCase cases[] = {{D3DCULL_CCW, clockwise, 0xFFFFFF}, {D3DCULL_CCW, counter, 0},
                         {D3DCULL_CW, clockwise, 0},         {D3DCULL_CW, counter, 0xFFFFFF},
                         {D3DCULL_NONE, counter, 0xFFFFFF}};
  for (const sCase& c : cases) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->SetRenderState(D3DRS_CULLMODE, c.cull);
    device->BeginScene();
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, c.triangle, sizeof(sScreenVertex));
    device->EndScene();
    // Pixel (2, 2) lies well inside the triangle, whose long edge runs where x + y = 16.
    EXPECT_EQ(ReadBack()[2 * W + 2], c.expected) << "cull " << c.cull;
  }
}

// A checker texture modulated by a colour per corner, against the image computed from the same inputs.
TEST_F(GlDevice, TexturedVertexColouredQuadMatchesItsReference) {
  const uint32_t checker[4] = {0xFFFFFFFF, 0xFF808080, 0xFF404040, 0xFFC0C0C0};
  IDirect3DTexture8* texture = MakeTexture(2, 2, {checker[0], checker[1], checker[2], checker[3]});
  UseTexture(texture, D3DTOP_MODULATE);
  const D3DCOLOR corner[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};  // TL, TR, BL, BR
  // Clip-space corners with the identity transforms; the texture coordinates sit half a pixel in so that no pixel
  // centre falls on a texel edge.
  const float o = 0.5f / W;
  // The offset is 0.5 / 32 = 0.015625. Pixel 15 then samples at 0.484 and pixel 16 at 0.516,
  // clearly on either side of the texel edge at 0.5. The four vertices form a strip in the order
  // top left, top right, bottom left, bottom right.
  const sClipVertex v[4] = {{-1, 1, 0.5f, corner[0], o, o},
                            {1, 1, 0.5f, corner[1], 1 + o, o},
                            {-1, -1, 0.5f, corner[2], o, 1 + o},
                            {1, -1, 0.5f, corner[3], 1 + o, 1 + o}};
  device->SetVertexShader(ClipFvf);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  device->BeginScene();
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(sClipVertex)), D3D_OK);
  device->EndScene();
  const std::vector<uint32_t> actual = ReadBack();

  // Pixel centres sit at integer coordinates: pixel i is i/W of the way across.
  std::vector<uint32_t> expected(W * H);
  for (UINT y = 0; y < H; ++y)
    for (UINT x = 0; x < W; ++x) {
      const float s = float(x) / W, t = float(y) / H;
      // Integer division picks the texel: x from 0 to 15 gives column 0 and x from 16 to 31 gives
      // column 1, likewise for rows.
      const uint32_t texel = checker[(y * 2 / H) * 2 + (x * 2 / W)];
      uint32_t out = 0;
      // Handles blue, green and red in turn. Alpha is left out, so the top byte stays 0 as in the
      // pixels read back.
      for (int shift = 0; shift <= 16; shift += 8) {
        auto channel = [&](D3DCOLOR c) { return float((c >> shift) & 0xFF); };
        // The two triangles of the strip split the quad along the diagonal TR-BL; each interpolates its own
        // three corners.
        float colour;
        // Each half starts from its own outer corner and adds the slope along both sides. At pixel
        // (8, 8) s and t are 0.25: red is 255 - 63.75 - 63.75 = 127.5, green and blue are 63.75.
        // The texel there is white, so the expected pixel is 0x804040.
        if (s + t <= 1.0f)
          colour = channel(corner[0]) + s * (channel(corner[1]) - channel(corner[0])) +
                   t * (channel(corner[2]) - channel(corner[0]));
        else
          colour = channel(corner[3]) + (1 - s) * (channel(corner[2]) - channel(corner[3])) +
                   (1 - t) * (channel(corner[1]) - channel(corner[3]));
        const float value = colour * float((texel >> shift) & 0xFF) / 255.0f;
        out |= uint32_t(std::lround(std::clamp(value, 0.0f, 255.0f))) << shift;
      }
      expected[y * W + x] = out;
    }
  // An exact match isn't asked for, because the driver may round its interpolated colours
  // differently from the floats above.
  EXPECT_LE(test::CompareImages("textured_quad", actual, expected, W, H, 4), 4);
  device->SetTexture(0, nullptr);
  texture->Release();
}

// A 16 x 16 render-target texture with its level, and the device's back buffer and depth surface to go back to;
// all released at the end of the test.
struct sTargetTexture {
  // If the texture can't be created, all four pointers stay null. The tests therefore check target
  // before they use the rest.
  explicit sTargetTexture(IDirect3DDevice8* device) {
    if (device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target) != D3D_OK)
      return;
    target->GetSurfaceLevel(0, &level);
    device->GetRenderTarget(&back);
    device->GetDepthStencilSurface(&depth);
  }
  // Runs when the test body is left, also through a failed ASSERT, and so before TearDown releases
  // the device. The surfaces go before the texture, and pointers never filled are skipped.
  ~sTargetTexture() {
    for (IUnknown* held : {static_cast<IUnknown*>(level), static_cast<IUnknown*>(back), static_cast<IUnknown*>(depth),
                           static_cast<IUnknown*>(target)})
      if (held) held->Release();
  }
  IDirect3DTexture8* target = nullptr;
  IDirect3DSurface8* level = nullptr;
  IDirect3DSurface8* back = nullptr;
  IDirect3DSurface8* depth = nullptr;
};

TEST_F(GlDevice, RenderTargetTextureSamplesTheWayItWasDrawn) {
  sTargetTexture t(device);
  ASSERT_NE(t.target, nullptr);
  IDirect3DTexture8* const target = t.target;
  IDirect3DSurface8 *const level = t.level, *const back = t.back, *const depth = t.depth;

  ASSERT_EQ(device->SetRenderTarget(level, nullptr), D3D_OK);
  D3DVIEWPORT8 viewport{};
  device->GetViewport(&viewport);
  // Nothing here sets a viewport: changing the target has to bring it to the new target's 16
  // pixels.
  EXPECT_EQ(viewport.Width, 16u);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x000000FF, 1.0f, 0);
  const D3DRECT top{0, 0, 16, 4};
  // The target now has red in rows 0 to 3 and blue below. Together with the green corner drawn
  // next, the picture is different upside down and mirrored, so either mistake shows.
  device->Clear(1, &top, D3DCLEAR_TARGET, 0x00FF0000, 1.0f, 0);
  device->BeginScene();
  DrawQuad(0, 12, 4, 16, 0.5f, 0xFF00FF00);  // bottom-left corner
  device->EndScene();

  ASSERT_EQ(device->SetRenderTarget(back, depth), D3D_OK);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  // Takes the texture alone, so the white vertex colour of the quad has no part in the result.
  UseTexture(target, D3DTOP_SELECTARG1);
  device->BeginScene();
  DrawQuad(-0.5f, -0.5f, 15.5f, 15.5f, 0.5f, 0xFFFFFFFF);  // texel centres on pixel centres
  device->EndScene();
  const std::vector<uint32_t> p = ReadBack();
  // OpenGL counts image rows from the bottom, so a missing or doubled flip would bring the green
  // corner up here. The probes also pin the edges: row 3 is still red and row 4 blue, column 4 is
  // past the green, and row 16 is outside the quad.
  EXPECT_EQ(p[0], 0xFF0000u);            // top stays on top
  EXPECT_EQ(p[3 * W + 15], 0xFF0000u);
  EXPECT_EQ(p[4 * W + 8], 0x0000FFu);
  EXPECT_EQ(p[15 * W + 0], 0x00FF00u);   // bottom-left stays bottom-left
  EXPECT_EQ(p[15 * W + 4], 0x0000FFu);
  EXPECT_EQ(p[11 * W + 3], 0x0000FFu);
  EXPECT_EQ(p[16 * W + 0], 0u);

  device->SetTexture(0, nullptr);
}

// A render-target texture is sampled from a copy taken as the frame buffer leaves it: each time it is drawn into
// again, the draws that sample it next see the new picture.
TEST_F(GlDevice, RenderTargetTextureDrawnAgainIsSampledAnew) {
  sTargetTexture t(device);
  ASSERT_NE(t.target, nullptr);
  IDirect3DTexture8* const target = t.target;
  IDirect3DSurface8 *const level = t.level, *const back = t.back, *const depth = t.depth;
  // Clears the back buffer before drawing, so an earlier result can't pass for a new one. The
  // texture is unbound at the end, before the loop makes it the render target again.
  const auto sampled = [&] {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    UseTexture(target, D3DTOP_SELECTARG1);
    device->BeginScene();
    DrawQuad(-0.5f, -0.5f, 15.5f, 15.5f, 0.5f, 0xFFFFFFFF);
    device->EndScene();
    device->SetTexture(0, nullptr);
    return ReadBack()[8 * W + 8];
  };
  for (const uint32_t colour : {0xFF0000u, 0x00FF00u, 0x0000FFu}) {
    ASSERT_EQ(device->SetRenderTarget(level, nullptr), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
    ASSERT_EQ(device->SetRenderTarget(back, depth), D3D_OK);
    // Each round clears the target to a new colour, so a sampling copy left over from the round
    // before would return the wrong one.
    EXPECT_EQ(sampled(), colour);
    EXPECT_EQ(sampled(), colour) << "a second look at an unchanged target";
  }

}

TEST_F(GlDevice, DepthTestKeepsTheNearestAndClipDepthRunsFromZero) {
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  device->BeginScene();
  DrawQuad(0, 0, W, H, 0.5f, 0xFFFF0000);
  DrawQuad(0, 0, W, H, 0.7f, 0xFF00FF00);      // behind: hidden
  DrawQuad(0, 0, W / 2, H, 0.3f, 0xFF0000FF);  // in front on the left
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  DrawQuad(0, 0, W, 4, 0.1f, 0xFFFFFFFF);      // drawn on top rows, leaves depth alone
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  // The depth under these rows is 0.3 on the left and 0.5 on the right, and 0.2 passes against
  // both. Had the white quad written its 0.1, this one would be hidden and the probe at (20, 1)
  // would read white.
  DrawQuad(0, 0, W, 4, 0.2f, 0xFF00FFFF);      // still passes where the white left no depth
  device->EndScene();
  std::vector<uint32_t> p = ReadBack();
  EXPECT_EQ(p[10 * W + 4], 0x0000FFu);
  EXPECT_EQ(p[10 * W + 20], 0xFF0000u);
  EXPECT_EQ(p[1 * W + 20], 0x00FFFFu);

  // Clip z 0.2 lands at depth 0.2: in front of a 0.25 clear, as on the original interface.
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 0.25f, 0);
  // OpenGL's own depth range would place clip z 0.2 at (0.2 + 1) / 2 = 0.6, behind the 0.25 clear,
  // and the quad would vanish. The yellow centre pixel proves that depth is taken as 0 to 1.
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
  device->SetVertexShader(ClipFvf);
  const sClipVertex v[4] = {{-1, 1, 0.2f, 0xFFFFFF00, 0, 0},
                            {1, 1, 0.2f, 0xFFFFFF00, 0, 0},
                            {-1, -1, 0.2f, 0xFFFFFF00, 0, 0},
                            {1, -1, 0.2f, 0xFFFFFF00, 0, 0}};
  device->BeginScene();
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(sClipVertex));
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  // At depth 0.9 this lies behind the 0.2 just written, so it can show only if the test is really
  // off.
  DrawQuad(0, 0, 2, 2, 0.9f, 0xFFFF00FF);  // depth off: drawn regardless
  device->EndScene();
  p = ReadBack();
  EXPECT_EQ(p[16 * W + 16], 0xFFFF00u);
  EXPECT_EQ(p[0], 0xFF00FFu);
}

TEST_F(GlDevice, AlphaBlendMixesWithTheTarget) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x000000FF, 1.0f, 0);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->BeginScene();
  DrawQuad(0, 0, W, H, 0.5f, 0x80FF0000);
  device->EndScene();
  const uint32_t p = ReadBack()[5 * W + 5];
  // Alpha 0x80 weighs the source 128 / 255 and the target 127 / 255, so full red gives 128 and
  // full blue 127. A tolerance of 2 leaves room for the driver's rounding.
  EXPECT_NEAR(int(p >> 16), 128, 2);
  EXPECT_NEAR(int(p & 0xFF), 127, 2);
}

// The device hands the driver only what changed between draws; every switch must still reach the picture, in
// order, across draws, a clear and a present.
TEST_F(GlDevice, StateSwitchedBetweenDrawsReachesEachDraw) {
  const float third = float(W) / 3.0f;
  // The second frame begins with the blend factors the first one left behind, ONE and ZERO. It
  // comes out right only if the change back to source alpha reaches the driver again after the
  // clear and the present.
  for (int frame = 0; frame < 2; ++frame) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x000000FF, 1.0f, 0);
    device->BeginScene();
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    DrawQuad(0, 0, third, H, 0.5f, 0x80FF0000);  // half red over blue
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // A third is about 10.67 pixels, so the three bands cover columns 0 to 10, 11 to 21 and 22 to
    // 31. The probes at 5, 16 and 29 keep clear of the borders.
    DrawQuad(third, 0, 2 * third, H, 0.5f, 0x80FF0000);  // red, alpha ignored
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_GREEN);
    // Opaque green would replace the blue entirely; with the mask letting green through alone, the
    // blue of the clear survives and the pixel reads 0x00FFFF.
    DrawQuad(2 * third, 0, float(W), H, 0.5f, 0xFF00FF00);  // green added to the blue, red masked
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    // Blending of one times the source and zero times the target is the same as none.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    // The colour has zero alpha. Under the earlier source-alpha factors this quad would be
    // invisible, so white at (1, 1) shows that the new factors took effect.
    DrawQuad(0, 0, 4, 4, 0.5f, 0x00FFFFFF);
    device->EndScene();
    const std::vector<uint32_t> pixels = ReadBack();
    const uint32_t half = pixels[size_t(H / 2) * W + 5];
    EXPECT_NEAR(int(half >> 16), 128, 2) << frame;
    EXPECT_NEAR(int(half & 0xFF), 127, 2) << frame;
    EXPECT_EQ(pixels[size_t(H / 2) * W + size_t(W / 2)], 0xFF0000u) << frame;
    EXPECT_EQ(pixels[size_t(H / 2) * W + W - 3], 0x00FFFFu) << frame;
    EXPECT_EQ(pixels[size_t(1) * W + 1], 0xFFFFFFu) << frame;
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

TEST_F(GlDevice, DepthTextureIsSampledAfterDrawingIntoIt) {
  IDirect3DTexture8* colour = nullptr;
  IDirect3DTexture8* depth = nullptr;
  ASSERT_EQ(device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &colour), D3D_OK);
  ASSERT_EQ(device->CreateTexture(16, 16, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24X8, D3DPOOL_DEFAULT, &depth), D3D_OK);
  IDirect3DSurface8* colourLevel = nullptr;
  IDirect3DSurface8* depthLevel = nullptr;
  IDirect3DSurface8* back = nullptr;
  IDirect3DSurface8* backDepth = nullptr;
  colour->GetSurfaceLevel(0, &colourLevel);
  depth->GetSurfaceLevel(0, &depthLevel);
  device->GetRenderTarget(&back);
  device->GetDepthStencilSurface(&backDepth);
  ASSERT_EQ(device->SetRenderTarget(colourLevel, depthLevel), D3D_OK);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  device->BeginScene();
  // With a fresh depth of 1.0 the quad passes and writes 0.25 into columns 0 to 7. The colour
  // target is needed for the draw but is not looked at.
  DrawQuad(0, 0, 8, 16, 0.25f, 0xFFFFFFFF);  // left half at depth 0.25, right half stays 1
  device->EndScene();
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  // The depth texture has to stop being the depth target before it is sampled. The depth test is
  // already off, so the sampling quad can't be rejected.
  ASSERT_EQ(device->SetRenderTarget(back, backDepth), D3D_OK);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  UseTexture(depth, D3DTOP_SELECTARG1);
  device->BeginScene();
  DrawQuad(-0.5f, -0.5f, 15.5f, 15.5f, 0.5f, 0xFFFFFFFF);
  device->EndScene();
  const std::vector<uint32_t> p = ReadBack();
  // Sampled depth arrives as a colour level: 0.25 * 255 = 63.75, about 64, while the untouched
  // right half reads 1.0 as 255. The check looks at the blue channel alone.
  EXPECT_NEAR(int(p[4 * W + 2] & 0xFF), 64, 2);
  EXPECT_EQ(p[4 * W + 12] & 0xFF, 255u);
  device->SetTexture(0, nullptr);
  for (IUnknown* object : {static_cast<IUnknown*>(colourLevel), static_cast<IUnknown*>(depthLevel),
                           static_cast<IUnknown*>(back), static_cast<IUnknown*>(backDepth),
                           static_cast<IUnknown*>(colour), static_cast<IUnknown*>(depth)})
    object->Release();
}

TEST_F(GlDevice, CubeFacesAreTargetsOfTheirOwn) {
  IDirect3DCubeTexture8* cube = nullptr;
  ASSERT_EQ(device->CreateCubeTexture(8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &cube), D3D_OK);
  IDirect3DSurface8* back = nullptr;
  device->GetRenderTarget(&back);
  // All six faces are cleared before one is read back, so a clear that landed on another face
  // shows up as a wrong colour. The colours run from 0x100000 for face 0 to 0x600000 for face 5.
  for (DWORD face = 0; face < 6; ++face) {
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACES(face), 0, &surface), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(surface, nullptr), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00100000u * (face + 1), 1.0f, 0);
    // The local reference can go while the surface is still the target, as the device holds its
    // own.
    surface->Release();
  }
  // Takes the last face off the device before the faces are locked.
  device->SetRenderTarget(back, nullptr);
  back->Release();
  for (DWORD face = 0; face < 6; ++face) {
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(face), 0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    uint32_t pixel;
    // Row 3, byte 12, is pixel (3, 3) at 4 bytes a pixel. The row offset uses the returned pitch,
    // which need not be 32 bytes.
    std::memcpy(&pixel, static_cast<uint8_t*>(locked.pBits) + 3 * locked.Pitch + 12, 4);
    EXPECT_EQ(Rgb(pixel), 0x00100000u * (face + 1)) << face;
    cube->UnlockRect(D3DCUBEMAP_FACES(face), 0);
  }
  cube->Release();
}

TEST_F(GlDevice, ResetGivesANewBackBufferAndInjectedLossIsReported) {
  // Puts the device into the state of a loss that is ready for Reset. TestCooperativeLevel reports
  // that very code, while Present answers with the general DEVICELOST until Reset succeeds.
  platform::InjectCooperativeLevel(device, D3DERR_DEVICENOTRESET);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  D3DPRESENT_PARAMETERS params = test::WindowedParams(W / 2, H / 2);
  ASSERT_EQ(device->Reset(&params), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  IDirect3DSurface8* back = nullptr;
  // The back buffer is fetched after the Reset; a reference held across it would stand in its way,
  // as buffers of the old size have to go.
  ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  EXPECT_EQ(desc.Width, W / 2);
  DWORD lighting = 0;
  device->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, DWORD(TRUE));  // states start over
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00ABCDEF, 1.0f, 0);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  uint32_t pixel;
  // Row 15, byte 60, is pixel (15, 15), the last one of the new 16 x 16 buffer, so the clear must
  // have covered the new size.
  std::memcpy(&pixel, static_cast<uint8_t*>(locked.pBits) + 15 * locked.Pitch + 60, 4);
  EXPECT_EQ(Rgb(pixel), 0xABCDEFu);
  back->UnlockRect();
  back->Release();
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(GlDevice, CursorTakesAnImageSurface) {
  IDirect3DSurface8* image = nullptr;
  ASSERT_EQ(device->CreateImageSurface(32, 32, D3DFMT_A8R8G8B8, &image), D3D_OK);
  EXPECT_EQ(device->SetCursorProperties(0, 0, image), D3D_OK);
  EXPECT_EQ(device->SetCursorProperties(40, 0, image), D3DERR_INVALIDCALL);  // hot spot outside the image
  // ShowCursor returns the previous state: hidden at first, then shown by the call before.
  EXPECT_EQ(device->ShowCursor(TRUE), FALSE);
  EXPECT_EQ(device->ShowCursor(FALSE), TRUE);
  device->SetCursorPosition(5, 5, 0);
  image->Release();
}

// Indexed draws from buffers: 16- and 32-bit indices, the base vertex of SetIndices, and the lock rules.
class GlBuffers : public GlDevice {
 protected:
  IDirect3DVertexBuffer8* vb = nullptr;
  // Room for 24 vertices, four quads of six. The buffer is bound to stream 0 here, so the tests
  // can draw without binding it again.
  void SetUp() override {
    GlDevice::SetUp();
    ASSERT_EQ(device->CreateVertexBuffer(24 * sizeof(sScreenVertex), D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC,
                                         ScreenFvf, D3DPOOL_DEFAULT, &vb),
              D3D_OK);
    device->SetStreamSource(0, vb, sizeof(sScreenVertex));
  }
  // Unbinds and releases the buffer while the device still exists; the base class then releases
  // the device.
  void TearDown() override {
    device->SetStreamSource(0, nullptr, 0);
    if (vb) vb->Release();
    GlDevice::TearDown();
  }
  // Writes one full-height quad, six vertices starting at vertex number first. Lock wants bytes:
  // first = 6 gives offset 6 * 28 = 168 and a length of 168, and the pointer it returns already
  // stands at that offset. The quad is built in a local array because the buffer is write-only.
  void Write(UINT first, float left, float right, D3DCOLOR colour, DWORD flags) {
    BYTE* data = nullptr;
    ASSERT_EQ(vb->Lock(first * sizeof(sScreenVertex), 6 * sizeof(sScreenVertex), &data, flags), D3D_OK);
    sScreenVertex v[6];
    Quad(v, left, 0, right, float(H), 0.5f, colour);
    std::memcpy(data, v, sizeof v);
    vb->Unlock();
  }
};

TEST_F(GlBuffers, DiscardLeavesTheEarlierDrawItsVertices) {
  Write(0, 0, 16, 0xFFFF0000, D3DLOCK_DISCARD);
  device->BeginScene();
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
  // Reuses the range the first draw read from, before the scene has ended. DISCARD has to hand out
  // fresh storage; if the first draw saw these new vertices, the left half would stay without its
  // red.
  Write(0, 16, 32, 0xFF00FF00, D3DLOCK_DISCARD);
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
  device->EndScene();
  const std::vector<uint32_t> p = ReadBack();
  EXPECT_EQ(p[8 * W + 4], 0xFF0000u);
  EXPECT_EQ(p[8 * W + 24], 0x00FF00u);
}

TEST_F(GlBuffers, NoOverwriteAppendsBesideTheVerticesInFlight) {
  Write(0, 0, 16, 0xFFFF0000, D3DLOCK_DISCARD);
  device->BeginScene();
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
  // NOOVERWRITE is the caller's promise to leave vertices in use alone. It holds here: the first
  // draw uses 0 to 5, and this writes 6 to 11.
  Write(6, 16, 32, 0xFF00FF00, D3DLOCK_NOOVERWRITE);
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 6, 2);
  device->EndScene();
  const std::vector<uint32_t> p = ReadBack();
  EXPECT_EQ(p[8 * W + 4], 0xFF0000u);
  EXPECT_EQ(p[8 * W + 24], 0x00FF00u);
}

TEST_F(GlBuffers, RangeLockWritesOnlyItsRange) {
  Write(0, 0, 16, 0xFFFF0000, 0);
  Write(6, 16, 32, 0xFF00FF00, 0);
  Write(6, 16, 32, 0xFF0000FF, 0);  // the second quad only
  device->BeginScene();
  // Four triangles take twelve vertices, so one draw shows both quads: the rewritten one in blue
  // and its untouched neighbour still in red.
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 4);
  device->EndScene();
  const std::vector<uint32_t> p = ReadBack();
  EXPECT_EQ(p[8 * W + 4], 0xFF0000u);
  EXPECT_EQ(p[8 * W + 24], 0x0000FFu);
}

TEST_F(GlBuffers, IndexedDrawsAddTheBaseVertex) {
  Write(0, 0, 8, 0xFFFF0000, 0);
  Write(6, 8, 16, 0xFF00FF00, 0);
  Write(12, 16, 24, 0xFF0000FF, 0);
  for (D3DFORMAT format : {D3DFMT_INDEX16, D3DFMT_INDEX32}) {
    const UINT size = format == D3DFMT_INDEX32 ? 4 : 2;
    IDirect3DIndexBuffer8* ib = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(12 * size, D3DUSAGE_WRITEONLY, format, D3DPOOL_MANAGED, &ib), D3D_OK);
    BYTE* data = nullptr;
    ib->Lock(0, 0, &data, 0);
    // Fills in the sequence 0 to 5 twice, so that the draw below can start at the second run.
    for (UINT i = 0; i < 12; ++i) {
      const uint32_t index = i % 6;
      std::memcpy(data + i * size, &index, size);  // little-endian: the low bytes first
    }
    ib->Unlock();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->SetIndices(ib, 6);  // the second quad
    device->BeginScene();
    // The start, 6, counts indices, not bytes: 12 bytes in for 16-bit and 24 for 32-bit. The
    // values read there are 0 to 5, and the base of 6 turns them into vertices 6 to 11, the green
    // quad. Without the base the red one at column 4 would show instead.
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 6, 6, 2), D3D_OK);
    device->EndScene();
    const std::vector<uint32_t> p = ReadBack();
    EXPECT_EQ(p[8 * W + 4], 0u) << format;
    EXPECT_EQ(p[8 * W + 12], 0x00FF00u) << format;
    EXPECT_EQ(p[8 * W + 20], 0u) << format;
    device->SetIndices(nullptr, 0);
    ib->Release();
  }
}

TEST(GlDeviceCreation, AWindowWithoutOpenGlIsRefused) {
  // The window is created without the OpenGL flag. The adapter and capability queries below still
  // have to work, as they need no window; only creating a device fails.
  test::cGlTestWindow plain(16, 16, SDL_WINDOW_HIDDEN);
  ASSERT_NE(plain.Handle(), nullptr);
  platform::SetD3D8Backend(platform::eD3D8Backend::OpenGL);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  ASSERT_GE(d3d->GetAdapterCount(), 1u);
  EXPECT_GE(d3d->GetAdapterModeCount(0), 1u);
  D3DCAPS8 caps{};
  ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_EQ(caps.VertexShaderVersion, D3DVS_VERSION(1, 1));
  EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
  // It claims what it draws (point and spot lights, user clip planes, projected textures), and the recording
  // device claims exactly the same.
  EXPECT_TRUE(caps.VertexProcessingCaps & D3DVTXPCAPS_POSITIONALLIGHTS);
  EXPECT_EQ(caps.MaxUserClipPlanes, 6u);
  EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_PROJECTED);
  // Clears whatever setup earlier tests gave the recording backend, so its default capabilities
  // are the ones compared.
  platform::ResetRecordingSetup();
  platform::SetD3D8Backend(platform::eD3D8Backend::Recording);
  IDirect3D8* recording = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(recording, nullptr);
  D3DCAPS8 recorded{};
  ASSERT_EQ(recording->GetDeviceCaps(0, D3DDEVTYPE_HAL, &recorded), D3D_OK);
  recording->Release();
  platform::SetD3D8Backend(platform::eD3D8Backend::OpenGL);
  // Compares the structures byte for byte. Both were zeroed first, so a field that neither backend
  // fills in can't differ by chance.
  EXPECT_EQ(std::memcmp(&caps, &recorded, sizeof caps), 0);
  D3DPRESENT_PARAMETERS params = test::WindowedParams(16, 16);
  IDirect3DDevice8* device = nullptr;
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, plain.Handle(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                              &device),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(device, nullptr);
  // A missing window is told apart from an unsuitable one: an invalid call here, not available
  // above.
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
            D3DERR_INVALIDCALL);
  d3d->Release();
}

// D3D_VSync reaches the swap: the renderer asks for the copy-with-vertical-sync swap in a window and for an interval
// in full screen.
TEST(GlSwapInterval, FollowsTheSwapEffectInAWindowAndTheIntervalInFullScreen) {
  // The expected number is how many vertical blanks a swap waits for, with 0 for none. In a window
  // the swap effect decides and the interval is ignored; in full screen it is the other way round,
  // so COPY_VSYNC with IMMEDIATE gives 0.
  const struct {
    BOOL windowed;
    D3DSWAPEFFECT effect;
    UINT interval;
    int expected;
  } cases[] = {
      {TRUE, D3DSWAPEFFECT_COPY_VSYNC, 0, 1},
      {TRUE, D3DSWAPEFFECT_DISCARD, 0, 0},
      {TRUE, D3DSWAPEFFECT_DISCARD, D3DPRESENT_INTERVAL_ONE, 0},  // the interval is a full-screen setting
      {FALSE, D3DSWAPEFFECT_COPY_VSYNC, D3DPRESENT_INTERVAL_IMMEDIATE, 0},
      {FALSE, D3DSWAPEFFECT_DISCARD, D3DPRESENT_INTERVAL_ONE, 1},
      {FALSE, D3DSWAPEFFECT_DISCARD, D3DPRESENT_INTERVAL_THREE, 3},
      {FALSE, D3DSWAPEFFECT_DISCARD, D3DPRESENT_INTERVAL_DEFAULT, 0},
      {FALSE, D3DSWAPEFFECT_DISCARD, 0x40, 0},  // no interval of the interface
  };
  for (const auto& c : cases) {
    D3DPRESENT_PARAMETERS params{};
    params.Windowed = c.windowed;
    params.SwapEffect = c.effect;
    params.FullScreen_PresentationInterval = c.interval;
    // The interval follows from the parameters alone, so full-screen cases can be checked without
    // a window or a change of display mode.
    EXPECT_EQ(platform::d3d8::SwapIntervalOf(params), c.expected) << c.windowed << " " << c.effect << " " << c.interval;
  }
}

}  // namespace
