// The renderer on the OpenGL device: its own window in the registry's mode, cleared frames read back, and a
// screenshot written and read back, and the renderer's shaders made by this device.
#include <filesystem>
#include <vector>

#include "platform/d3d8/D3DX8Shader.h"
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

// Shader text assembled here as the build does for the packs.
void WriteAssembled(const char* name, const std::string& text) {
  LPD3DXBUFFER tokens = nullptr;
  ASSERT_EQ(D3DXAssembleShader(text.data(), UINT(text.size()), 0, nullptr, &tokens, nullptr), D3D_OK);
  test::WriteFile(name, std::string(static_cast<const char*>(tokens->GetBufferPointer()), tokens->GetBufferSize()));
  tokens->Release();
}

TEST_F(GlRender, LightmapShadersAndShaderTextAreMadeByTheDevice) {
  std::filesystem::create_directories("Shaders");
  WriteAssembled("Shaders/lightmap.pso", "ps.1.1\ntex t0\ntex t1\nmul_x2 r0.rgb, t0, t1\n+mov r0.a, t0.a\n");
  WriteAssembled("Shaders/DetailLightmap.pso", "ps.1.1\ntex t0\ntex t1\ntex t2\nmul r0, t0, t1\nmul_x2 r0, r0, t2\n");
  test::WriteFile("Shaders/skin.vsh", "vs.1.1\nmul r0, v2.zyxw, c4.w\nmov a0.x, r0.x\n"
                                      "m4x4 oPos, v0, c[a0.x + 22]\nmov oD0, v5\nmov oT0, v7\n");
  StartGl();
  EXPECT_GE(render->SearchShader("Shaders/lightmap.pso"), 0);
  EXPECT_GE(render->SearchShader("Shaders/DetailLightmap.pso"), 0);
  EXPECT_NE(render->LoadVertexShader(VF_BLEND4 | VF_LASTBETA_UBYTE4 | VF_DIFFUSE | VF_TEX1, "Shaders/skin.vsh"), 0u);
  EXPECT_EQ(Log().find("***"), std::string::npos) << Log();
}

}  // namespace
