// Screenshot names, screenshots with the gamma ramp, tiled screenshots, copies into memory and the cursor image.
#include <cstdio>

#include "Graphics_Engine/CursorImage.h"
#include "tests/Graphics_Engine/BmpRead.h"
#include "tests/Graphics_Engine/RenderFixture.h"

namespace {

// Adds a 320 by 240, 60 Hz mode to the first adapter's list in the recording setup; 16 bits gives
// 5-6-5, any other depth X8R8G8B8.
void SmallDisplay(int bits) {
  platform::RecordingSetup().adapters[0].modes.push_back(
      D3DDISPLAYMODE{320, 240, 60, bits == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8});
}

// Tests call Start first, InvertRed if they need a ramp, then Frame for each picture.
class Screenshots : public RenderTest {
 protected:
  // The mode and the settings go in before StartDisplay, so the display starts with both in place.
  void Start(int bits, bool fullScreen) {
    SmallDisplay(bits);
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvane\\ravxgame", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                   nullptr);
    const std::pair<const char*, DWORD> values[] = {{"D3D_Adapter", 0},  {"D3D_Width", 320},
                                                    {"D3D_Height", 240}, {"D3D_BitDepth", DWORD(bits)},
                                                    {"D3D_VSync", 0},    {"D3D_Trilinear", 0}};
    // The size of 4 is that of the DWORD behind each REG_DWORD value.
    for (const auto& [name, v] : values) RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
    RegCloseKey(key);
    StartDisplay(fullScreen);
  }
  void Frame(sColor colour) {
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    ASSERT_EQ(render->BeginFrame(CLEAR_TARGET, colour, 1.0f, 0), CR_OK);
    render->EndFrame();
  }
  // Red turned around, green and blue as they are.
  void InvertRed() {
    sGammaRamp ramp;
    for (int i = 0; i < 256; ++i) {
      // Multiplying by 257 spreads 0..255 over the full 16 bits: 255 gives 65535. Red 0x30 becomes
      // (255 - 48) * 257 = 0xCFCF, which shows as 0xCF.
      ramp.red[i] = u16((255 - i) * 257);
      ramp.green[i] = ramp.blue[i] = u16(i * 257);
    }
    render->SetGamma(&ramp);
  }
};

TEST_F(Screenshots, NamesTakeTheFirstFreeNumber) {
  char name[32];
  ASSERT_TRUE(NextScreenshotName(name, sizeof name));
  EXPECT_STREQ(name, "ScreenShot_0.bmp");
  test::WriteFile("ScreenShot_0.bmp", "x");
  test::WriteFile("ScreenShot_1.bmp", "x");
  test::WriteFile("screenshot_3.BMP", "x");  // the same file to the saver
  // 0 and 1 are taken, so 2 is the first gap; the existing 3 does not matter yet.
  ASSERT_TRUE(NextScreenshotName(name, sizeof name));
  EXPECT_STREQ(name, "ScreenShot_2.bmp");
  // The search starts at 3, which the file with the other casing occupies, so 4 is next.
  ASSERT_TRUE(NextScreenshotName(name, sizeof name, 3));
  EXPECT_STREQ(name, "ScreenShot_4.bmp");
  // The shortest name has 16 characters and needs 17 bytes with its terminator, so eight bytes
  // must give false rather than a cut name.
  char tiny[8];
  EXPECT_FALSE(NextScreenshotName(tiny, sizeof tiny));
}

TEST_F(Screenshots, AScreenshotIsTheShownFrameThroughTheGammaRamp) {
  Start(32, false);
  InvertRed();
  Frame(sColor{0x30, 0x60, 0x90, 0xFF});
  render->ShowFrame();
  ASSERT_TRUE(render->CreateScreenshot("ScreenShot_0.bmp"));
  const sBmp bmp = ReadBmp(test::ReadFile("ScreenShot_0.bmp"));
  ASSERT_EQ(bmp.width, 320);
  ASSERT_EQ(bmp.height, 240);
  EXPECT_EQ(bmp.bits, 24);
  // Only red changes on its way through the ramp: 0xFF - 0x30 = 0xCF, while 0x60 and 0x90 stay.
  EXPECT_EQ(bmp.Pixel(0, 0), 0xCF6090u);
  EXPECT_EQ(bmp.Pixel(319, 239), 0xCF6090u);

  std::vector<u32> copy(320 * 240);
  // The flag chooses whether the copy goes through the ramp: false gives the drawn colour, true
  // the one a screenshot would have. The checks mask off the top byte, which is no part of the
  // colour.
  ASSERT_TRUE(render->GetBackBuffer(copy.data(), false));
  EXPECT_EQ(copy[0] & 0xFFFFFF, 0x306090u);
  ASSERT_TRUE(render->GetBackBuffer(copy.data(), true));
  EXPECT_EQ(copy[320 * 240 - 1] & 0xFFFFFF, 0xCF6090u);
}

TEST_F(Screenshots, NoSurfaceMeansNothingWritten) {
  Start(32, false);
  platform::RecordingSetup().failCreationAfter = 0;
  EXPECT_FALSE(render->CreateScreenshot("ScreenShot_0.bmp"));
  EXPECT_TRUE(Logged("nemjottossze1"));
  // The open must fail: a failed screenshot may not leave even an empty file behind.
  EXPECT_FALSE(std::fopen("ScreenShot_0.bmp", "rb"));
  std::vector<u32> copy(320 * 240);
  // Set anew so that the memory copy meets a failing creation as well.
  platform::RecordingSetup().failCreationAfter = 0;
  EXPECT_FALSE(render->GetBackBuffer(copy.data(), true));
  platform::RecordingSetup().failCreationAfter = -1;
}

TEST_F(Screenshots, TiledScreenshotsPutTileRowZeroAtTheBottom) {
  Start(32, false);
  InvertRed();
  // Red is 0 in each tile, so the turned ramp makes it 0xFF in the saved image; green and blue
  // tell the tiles apart.
  const sColor colours[2][2] = {{{0x00, 0x11, 0x22, 0xFF}, {0x00, 0x33, 0x44, 0xFF}},
                                {{0x00, 0x55, 0x66, 0xFF}, {0x00, 0x77, 0x88, 0xFF}}};  // [column][row]
  render->StartTileScreenshot(2, 2);
  for (int c = 0; c < 2; ++c)
    for (int r = 0; r < 2; ++r) {
      // Each tile is selected, drawn and then copied, because the copy takes what the back buffer
      // holds at that moment.
      render->SetTileXY(c, r);
      Frame(colours[c][r]);
      render->CopyTileScreenshot(c, r);
    }
  ASSERT_TRUE(render->SaveTileScreenshot("big.bmp"));
  const sBmp bmp = ReadBmp(test::ReadFile("big.bmp"));
  ASSERT_EQ(bmp.width, 640);
  ASSERT_EQ(bmp.height, 480);
  // Each tile is 320 by 240 and Pixel counts rows from the top, so y = 470 lies in the lower half,
  // where tile row 0 belongs, and x = 630 in the second column.
  EXPECT_EQ(bmp.Pixel(10, 470), 0xFF1122u);   // bottom left: tile (0, 0)
  EXPECT_EQ(bmp.Pixel(10, 10), 0xFF3344u);    // top left: tile (0, 1)
  EXPECT_EQ(bmp.Pixel(630, 470), 0xFF5566u);  // bottom right: tile (1, 0)
  EXPECT_EQ(bmp.Pixel(630, 10), 0xFF7788u);
  // The tile state is back to one tile; saving again without a start writes nothing.
  EXPECT_FALSE(render->SaveTileScreenshot("again.bmp"));
  EXPECT_FALSE(std::fopen("again.bmp", "rb"));
}

TEST_F(Screenshots, SixteenBitTilesAreSavedWithoutGamma) {
  Start(16, true);
  InvertRed();  // would turn black red
  render->StartTileScreenshot(2, 1);
  render->SetTileXY(0, 0);
  Frame(sColor{0, 0, 0, 0xFF});
  render->CopyTileScreenshot(0, 0);
  render->SetTileXY(1, 0);
  Frame(sColor{0, 0, 0, 0xFF});
  // This device clears only 32-bit targets: the second tile is painted by hand, full green in 5-6-5.
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(render->GetDevice()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(back->LockRect(&locked, nullptr, 0), D3D_OK);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x)
      reinterpret_cast<u16*>(static_cast<u8*>(locked.pBits) + y * locked.Pitch)[x] = 0x07E0;
  back->UnlockRect();
  // GetBackBuffer handed out a reference, which must be given back.
  back->Release();
  // No frame is drawn in between, so the copy picks up the painted pixels.
  render->CopyTileScreenshot(1, 0);
  ASSERT_TRUE(render->SaveTileScreenshot("big.bmp"));
  const sBmp bmp = ReadBmp(test::ReadFile("big.bmp"));
  ASSERT_EQ(bmp.width, 640);
  EXPECT_EQ(bmp.bits, 24);
  // With the ramp applied this pixel would be 0xFF0000.
  EXPECT_EQ(bmp.Pixel(5, 5), 0u);
  // Six full green bits must widen to 0xFF, not stop at 0xFC.
  EXPECT_EQ(bmp.Pixel(635, 5), 0x00FF00u);
}

TEST_F(Screenshots, AFileThatCannotBeWrittenIsReported) {
  Start(32, false);
  Frame(sColor{0x10, 0x20, 0x30, 0xFF});
  render->ShowFrame();
  EXPECT_FALSE(render->CreateScreenshot("missing/ScreenShot_0.bmp"));
  EXPECT_TRUE(Logged("***\tScreenshot missing/ScreenShot_0.bmp not written."));
  render->StartTileScreenshot(1, 1);
  render->CopyTileScreenshot(0, 0);
  EXPECT_FALSE(render->SaveTileScreenshot("missing/big.bmp"));
  EXPECT_FALSE(render->SaveTileScreenshot("big.bmp"));  // the tile image went with the failed save
}

TEST(CursorImage, MasksBecomeOpaqueColourOrTransparency) {
  // 2 x 2 colour cursor: the mask clears the top-right pixel (rows bottom-up).
  const u32 mask[4] = {0, 0, 0, 0xFFFFFF};
  const u32 colour[4] = {0x000001, 0x000002, 0x000003, 0x000004};
  u32 out[4];
  // The output runs top-down, so out[0] comes from input 2 and out[3] from input 1. Input 3 has
  // its mask set and turns into 0; the others gain an alpha of 0xFF.
  BuildCursorImage(mask, colour, 2, 2, out);
  EXPECT_EQ(out[0], 0xFF000003u);
  EXPECT_EQ(out[1], 0u);
  EXPECT_EQ(out[2], 0xFF000001u);
  EXPECT_EQ(out[3], 0xFF000002u);

  static u32 arrow[CURSOR_SIDE * CURSOR_SIDE * 2];
  static u32 image[CURSOR_SIDE * CURSOR_SIDE];
  ArrowCursorMask(arrow);
  // Without colour pixels the height passed is that of the mask, two squares on top of each other,
  // while the image receives one square.
  BuildCursorImage(arrow, nullptr, CURSOR_SIDE, CURSOR_SIDE * 2, image);
  EXPECT_EQ(image[0], 0xFF000000u);                    // the tip: black
  EXPECT_EQ(image[2 * CURSOR_SIDE + 1], 0xFFFFFFFFu);  // inside: white
  EXPECT_EQ(image[5], 0u);                             // beside it: transparent
  EXPECT_EQ(image[31 * CURSOR_SIDE + 31], 0u);
}

TEST_F(Screenshots, TheDeviceCursorIsTheArrow) {
  Start(32, false);
  // Drops the calls made during startup, so the counts below belong to the mouse calls alone.
  rec->calls.clear();
  render->ShowMouse(true);
  // The hot spot is 0 0, the corner where the arrow has its tip.
  EXPECT_EQ(Calls("SetCursorProperties 0 0").size(), 1u);
  EXPECT_EQ(Calls("ShowCursor 1").size(), 1u);
  render->SetMousePosition(10, 20);
  EXPECT_EQ(Calls("SetCursorPosition 10 20 0").size(), 1u);
  render->ShowMouse(false);
  EXPECT_EQ(Calls("ShowCursor 0").size(), 1u);
}

}  // namespace
