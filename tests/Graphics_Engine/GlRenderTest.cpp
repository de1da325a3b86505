// The renderer on the OpenGL device: its own window in the registry's mode, cleared frames read back, and a
// screenshot written and read back.
#include <vector>

#include "tests/Graphics_Engine/BmpRead.h"
#include "tests/Graphics_Engine/RenderFixture.h"

namespace {

class GlRender : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    platform::SetD3D8Backend(platform::eD3D8Backend::OpenGL);
  }
  void StartGl() {
    WriteDisplayValues({{"D3D_Adapter", 0},
                        {"D3D_Width", 640},
                        {"D3D_Height", 480},
                        {"D3D_BitDepth", 32},
                        {"D3D_VSync", 0},
                        {"D3D_Trilinear", 1}});
    render->Init();
    ASSERT_EQ(render->InitDisplay(nullptr, 320, 240, 32, 24, 0, 0, 0, 0, "gl test", false), CR_OK);
    ASSERT_NE(render->GetDevice(), nullptr);
  }
};

TEST_F(GlRender, OpensTheWindowInTheRegistryModeAndClearsFrames) {
  StartGl();
  RECT client{};
  GetClientRect(render->GetHwnd(), &client);
  EXPECT_EQ(client.right - client.left, 640);
  EXPECT_EQ(client.bottom - client.top, 480);
  EXPECT_EQ(cVariables::GetInt("Gfx.Width"), 640);
  const sColor colour{0x20, 0x80, 0xE0, 0xFF};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, colour, 1.0f, 0), CR_OK);
    render->EndFrame();
    render->ShowFrame();
  }
  std::vector<u32> pixels(640 * 480);
  ASSERT_TRUE(render->GetBackBuffer(pixels.data(), true));
  EXPECT_EQ(pixels[0] & 0xFFFFFF, 0x2080E0u);
  EXPECT_EQ(pixels[640 * 240 + 320] & 0xFFFFFF, 0x2080E0u);
  EXPECT_EQ(pixels.back() & 0xFFFFFF, 0x2080E0u);
  EXPECT_TRUE(Logged("---\tFormat: 640x480x32, 24+0 Windowed"));
}

TEST_F(GlRender, AScreenshotHoldsTheClearedColour) {
  StartGl();
  const sColor colour{0xC0, 0x40, 0x10, 0xFF};
  render->ShowEmptyFrame();  // anything shown before is replaced by the next frame
  ASSERT_EQ(render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, colour, 1.0f, 0), CR_OK);
  render->EndFrame();
  render->ShowFrame();
  char name[32];
  ASSERT_TRUE(NextScreenshotName(name, sizeof name));
  EXPECT_STREQ(name, "ScreenShot_0.bmp");
  ASSERT_TRUE(render->CreateScreenshot(name));
  const sBmp bmp = ReadBmp(test::ReadFile(name));
  ASSERT_EQ(bmp.width, 640);
  ASSERT_EQ(bmp.height, 480);
  for (const auto& [x, y] : {std::pair{0, 0}, {639, 0}, {0, 479}, {320, 240}, {639, 479}})
    EXPECT_EQ(bmp.Pixel(x, y), 0xC04010u) << x << "," << y;
}

}  // namespace
