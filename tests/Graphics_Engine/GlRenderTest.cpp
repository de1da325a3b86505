// The renderer on the OpenGL device: its own window in the registry's mode, cleared frames read back, and a
// screenshot written and read back, and the renderer's shaders made by this device.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "Graphics_Engine/Camera.h"
#include "Graphics_Engine/ShaderData.h"
#include "Graphics_Engine/ObjectFactory.h"
#include "platform/d3d8/D3DX8Shader.h"
#include "platform/d3d8/ImageWriter.h"
#include "platform/video/Avi.h"
#include "tests/Graphics_Engine/BmpRead.h"
#include "tests/Graphics_Engine/RenderFixture.h"

namespace {

// A whole path through clear, present and read-back. The client area is measured without borders,
// so it must match the mode exactly, and the mode must also be found in the variable Gfx.Width and
// in the log's format line.
TEST_F(GlRender, OpensTheWindowInTheRegistryModeAndClearsFrames) {
  StartGl();
  RECT client{};
  GetClientRect(render->GetHwnd(), &client);
  EXPECT_EQ(client.right - client.left, 640);
  EXPECT_EQ(client.bottom - client.top, 480);
  EXPECT_EQ(cVariables::GetInt("Gfx.Width"), 640);
  const sColor colour{0x20, 0x80, 0xE0, 0xFF};
  // All three frames are cleared to the same colour, so the read-back expects that colour
  // whichever of them the buffer holds.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, colour, 1.0f, 0), CR_OK);
    render->EndFrame();
    render->ShowFrame();
  }
  std::vector<u32> pixels(640 * 480);
  ASSERT_TRUE(render->GetBackBuffer(pixels.data(), true));
  // Red sits in bits 16 to 23, so {0x20, 0x80, 0xE0} reads back as 0x2080E0. The mask drops the
  // top byte, which is not checked. First, middle and last pixel are sampled.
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
  // The four corners and the centre, so a picture that is cut short or misses an edge shows up.
  // Only the first entry names std::pair: the element type is deduced from it and the other braces
  // convert to it.
  for (const auto& [x, y] : {std::pair{0, 0}, {639, 0}, {0, 479}, {320, 240}, {639, 479}})
    EXPECT_EQ(bmp.Pixel(x, y), 0xC04010u) << x << "," << y;
}

// Shader text assembled here as the build does for the packs.
void WriteAssembled(const char* name, const std::string& text) {
  // A failed ASSERT leaves only this helper, not the calling test, which then goes on without the
  // file.
  LPD3DXBUFFER tokens = nullptr;
  ASSERT_EQ(D3DXAssembleShader(text.data(), UINT(text.size()), 0, nullptr, &tokens, nullptr), D3D_OK);
  // The tokens are binary and may hold zero bytes, so the string is built from pointer and size.
  // It copies them, which must happen before the buffer is released.
  test::WriteFile(name, std::string(static_cast<const char*>(tokens->GetBufferPointer()), tokens->GetBufferSize()));
  tokens->Release();
}

TEST_F(GlRender, LightmapShadersAndShaderTextAreMadeByTheDevice) {
  // The files are written before StartGl because the test makes no load call of its own for the
  // two pixel shaders; it only searches for them by name.
  std::filesystem::create_directories("Shaders");
  // Colour and alpha are computed as a pair: the colour is twice the product of both textures (0.5
  // x 0.5 gives 0.5), while alpha is taken from the first texture undoubled.
  WriteAssembled("Shaders/lightmap.pso", "ps.1.1\ntex t0\ntex t1\nmul_x2 r0.rgb, t0, t1\n+mov r0.a, t0.a\n");
  // Only the second multiplication doubles, so a third texture at half brightness leaves the
  // product of the first two unchanged.
  WriteAssembled("Shaders/DetailLightmap.pso", "ps.1.1\ntex t0\ntex t1\ntex t2\nmul r0, t0, t1\nmul_x2 r0, r0, t2\n");
  // The swizzle swaps x and z of the packed bone indices, so a0.x comes from v2.z scaled by c4.w.
  // It is used as a constant offset, and m4x4 then reads four constants in a row from there.
  test::WriteFile("Shaders/skin.vsh", "vs.1.1\nmul r0, v2.zyxw, c4.w\nmov a0.x, r0.x\n"
                                      "m4x4 oPos, v0, c[a0.x + 22]\nmov oD0, v5\nmov oT0, v7\n");
  StartGl();
  // The two lookups signal failure differently: a pixel shader index may be 0 and is bad when
  // negative, while a vertex shader handle is bad when 0.
  EXPECT_GE(render->SearchShader("Shaders/lightmap.pso"), 0);
  EXPECT_GE(render->SearchShader("Shaders/DetailLightmap.pso"), 0);
  EXPECT_NE(render->LoadVertexShader(VF_BLEND4 | VF_LASTBETA_UBYTE4 | VF_DIFFUSE | VF_TEX1, "Shaders/skin.vsh"), 0u);
  EXPECT_EQ(Log().find("***"), std::string::npos) << Log();
}

}  // namespace

namespace {

// Draws `texture` over the whole 640 x 480 screen, texel for texel centred, and reads the frame back.
std::vector<u32> DrawScreenQuad(cRender& render, const sTexture* texture) {
  // The field order must match the format set below: transformed position with rhw, then one pair
  // of texture coordinates.
  struct sVertex {
    float x, y, z, rhw, u, v;
  };
  // Direct3D 8 puts pixel centres at whole coordinates, so a quad from -0.5 to 639.5 covers
  // exactly columns 0 to 639. Without the half-pixel shift, samples would fall on texel borders.
  // The corners are in strip order: top left, top right, bottom left, bottom right.
  const sVertex quad[] = {{-0.5f, -0.5f, 0.5f, 1, 0, 0},
                          {639.5f, -0.5f, 0.5f, 1, 1, 0},
                          {-0.5f, 479.5f, 0.5f, 1, 0, 1},
                          {639.5f, 479.5f, 0.5f, 1, 1, 1}};
  IDirect3DDevice8* device = render.GetDevice();
  EXPECT_EQ(render.BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, sColor{0, 0, 0, 0xFF}, 1.0f, 0), CR_OK);
  render.SetTexture(0, texture);
  // The stage passes the texture through alone, as the vertices carry no colour, and point
  // filtering keeps neighbouring texels from mixing.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
  device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_TEX1);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]);
  render.EndFrame();
  render.ShowFrame();
  std::vector<u32> pixels(640 * 480);
  // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_TRUE(render.GetBackBuffer(pixels.data(), false));  // reads the shown frame
  return pixels;
}

// Compares red, green and blue separately and ignores the top byte. With the default tolerance
// 0x2080E0 matches 0x2083E0 but not 0x2084E0.
bool Near(u32 a, u32 b, int tolerance = 3) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

TEST_F(GlRender, AGeneratedTextureIsDrawnWithItsTexels) {
  std::vector<uint32_t> texels;
  // Red rises and green falls by 16 per texel, so each cell differs from the others by more than
  // Near's tolerance. Texel 5 is 0xFF50AF40.
  for (int i = 0; i < 16; ++i) texels.push_back(0xFF000000u | uint32_t(i * 16) << 16 | uint32_t(255 - i * 16) << 8 | 0x40);
  const auto tga = platform::image::Tga32(4, 4, texels);
  test::WriteFile("cells.tga", std::string(tga.begin(), tga.end()));
  StartGl();
  sTexture* cells = render->LoadTexture("cells.tga", TEXTURE_KEEPSIZE | TEXTURE_NOMIPMAP);
  ASSERT_NE(cells, nullptr);
  const auto pixels = DrawScreenQuad(*render, cells);
  for (int cy = 0; cy < 4; ++cy)
    for (int cx = 0; cx < 4; ++cx) {
      // Samples the middle of each 160 x 120 cell, away from its edges: cell (1, 2) is read at
      // column 240, row 300. A picture flipped either way would put the wrong texel there.
      const u32 got = pixels[size_t(cy * 120 + 60) * 640 + size_t(cx * 160 + 80)];
      EXPECT_TRUE(Near(got, texels[size_t(cy * 4 + cx)])) << cx << "," << cy << ": " << std::hex << got;
    }
}

TEST_F(GlRender, AVideoTextureShowsTheFrameOfItsTime) {
  std::vector<std::vector<uint8_t>> frames;
  // Each frame is one even grey, ten levels brighter than the one before, so a neighbouring frame
  // is outside the tolerance.
  for (int f = 0; f < 20; ++f) frames.emplace_back(size_t(64 * 64 * 3), uint8_t(f * 10));
  test::WriteFile("screen.avi", platform::WriteAvi(64, 64, 66666, frames));
  StartGl();
  sTexture* screen = render->LoadTexture("screen.avi", 0);
  ASSERT_NE(screen, nullptr);
  render->GetAviFrame(screen, 1000);  // frame 15
  const auto pixels = DrawScreenQuad(*render, screen);
  // At 66666 microseconds a frame, 1000 ms falls in frame 15, whose bytes are 15 x 10 = 150 =
  // 0x96.
  EXPECT_TRUE(Near(pixels[240 * 640 + 320], 0x969696u)) << std::hex << pixels[240 * 640 + 320];
}

}  // namespace

namespace {

// A plate whose three levels of detail carry red, green and blue textures, seen through a camera at three
// distances: the centre of the screen shows the level in range.
TEST_F(GlRender, AModelSwitchesItsLevelsOfDetailWithDistance) {
  // Each texture is a single colour, so the result does not depend on where it is sampled.
  for (const auto& [name, colour] : {std::pair{"red.tga", 0xFFFF0000u}, {"green.tga", 0xFF00FF00u}, {"blue.tga", 0xFF0000FFu}}) {
    const auto tga = platform::image::Tga32(4, 4, std::vector<uint32_t>(16, colour));
    test::WriteFile(name, std::string(tga.begin(), tga.end()));
  }
  // Builds the text of one 4 x 4 plate in the plane z = 0. The range limits are cut to whole
  // numbers when written.
  auto mesh = [](const char* name, int level, float lo, float hi, const char* texture) {
    return std::string("cMesh { Name ") + name + " LODLevel " + std::to_string(level) + " LODMin " +
           std::to_string(int(lo)) + " LODMax " + std::to_string(int(hi)) +
           " SubMeshNumber 1 cSubMesh { Shader { Type BASE BaseTexture " + texture +
           " } Type TriangleList VertexNumber 4 Coordinates { -2 -2 0 2 -2 0 -2 2 0 2 2 0 } "
           "Textcoord0 { 0 1 1 1 0 0 1 0 } IndexNumber 6 Indices { 0 2 1 1 2 3 } } }\n";
  };
  // The ranges meet at 10 and 30 without a gap. The only instance names Plate, so green and blue
  // can reach the screen only as its further levels.
  test::WriteFile("plate.sca", "cPrimitive { Name plate MeshNumber 3 " + mesh("Plate", 0, 0, 10, "red.tga") +
                                   mesh("PlateLOD1", 1, 10, 30, "green.tga") + mesh("PlateLOD2", 2, 30, 100, "blue.tga") +
                                   "InstanceNumber 1 cInstance { Mesh Plate } }");
  test::WriteFile("camera.dat", "cCamera { Name Cam }");
  StartGl();
  // The variables carry the camera's name from camera.dat as their prefix and are set before it is
  // loaded.
  cVariables::CreateAVar("Cam.FovX", 60.0f);
  cVariables::CreateAVar("Cam.FovY", 45.0f);
  cVariables::CreateAVar("Cam.NearPlane", 1.0f);
  cVariables::CreateAVar("Cam.FarPlane", 500.0f);
  cObject* camera = cObjectFactory::LoadStructure("camera.dat", nullptr);
  cObject* plate = cObjectFactory::CreateObject("plate.sca");
  ASSERT_TRUE(camera && plate);
  // Only the camera's Draw is called below, so the plate has to be its child to be drawn.
  camera->AttachChild(plate);
  // The distances lie well inside the ranges 0 to 10, 10 to 30 and 30 to 100, not on their limits.
  for (const auto& [distance, expected] : {std::pair{5.0f, 0xFF0000u}, {20.0f, 0x00FF00u}, {50.0f, 0x0000FFu}}) {
    static_cast<cCamera*>(camera)->position = cVector(0, 0, -distance);
    ASSERT_EQ(render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, sColor{0, 0, 0, 0xFF}, 1.0f, 0), CR_OK);
    camera->Draw(nullptr);
    render->EndFrame();
    render->ShowFrame();
    std::vector<u32> pixels(640 * 480);
    ASSERT_TRUE(render->GetBackBuffer(pixels.data(), false));
    EXPECT_TRUE(Near(pixels[240 * 640 + 320], expected)) << distance << ": " << std::hex << pixels[240 * 640 + 320];
  }
  // The plate is detached first, so it is no longer the camera's child when the two are deleted
  // separately. Having come from CreateObject, it also gets a Release before its delete; the
  // camera from LoadStructure does not.
  camera->DetachChild(plate);
  plate->Release();
  delete plate;
  delete camera;
  cObjectFactory::ClearCache();
}

}  // namespace

namespace {

// A few material recipes over a grey background, drawn as a screen quad from a vertex array (or from memory for
// the particle path): the centre pixel shows what each recipe makes of a texture.
TEST_F(GlRender, MaterialRecipesBlendAsTheirTypesSay) {
  StartGl();
  // Field order follows the format below: transformed position, diffuse colour, texture
  // coordinates.
  struct sVertex {
    float x, y, z, rhw;
    u32 colour;
    float u, v;
  };
  const sVertex quad[] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                          {639.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                          {-0.5f, 479.5f, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                          {639.5f, 479.5f, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
  const u32 format = VF_TRANSFORMED | VF_DIFFUSE | VF_TEX1;
  cVBuffer* array = render->CreateVertexArray(format, 4, false, false);
  ASSERT_NE(array, nullptr);
  void* data = nullptr;
  // The lock returns where the vertices start in the array; ShowPrimitive needs that position
  // later.
  const int first = render->LockVertexArray(array, &data);
  ASSERT_NE(data, nullptr);
  std::memcpy(data, quad, sizeof quad);
  render->UnlockVertexArray(array);
  struct sCase {
    const char* name;
    u32 type;
    u32 texel;  // ARGB
    u32 expected;
    bool particle;
  };
  // Expected values over the 0x40 grey, for texel 0x2040C0. Additive sums and clamps: 0x40 + 0xC0
  // gives 0xFF. Alpha blend at 0x80 takes about half of each: red is 0x10 + 0x20 = 0x30. Decal
  // multiplies: 0x20 x 0x40 / 255 = 0x08. The particle adds the texel weighted by its alpha: 0x40
  // + 0x10 = 0x50. In the alpha test case, alpha 0x40 is rejected and the grey stays.
  const sCase cases[] = {
      {"base", MATERIAL_BASE, 0xFF2040C0, 0x2040C0, false},
      {"base alpha test", MATERIAL_BASE, 0x402040C0, 0x404040, false},
      {"additive", MATERIAL_ADDITIVE, 0xFF2040C0, 0x6080FF, false},
      {"alpha blend", MATERIAL_ALPHABLEND, 0x802040C0, 0x304080, false},
      {"decal", MATERIAL_DECAL, 0xFF2040C0, 0x081030, false},
      {"particle", MATERIAL_ADDITIVE, 0x802040C0, 0x5060A0, true},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = std::string(c.name) + ".tga";
    const auto tga = platform::image::Tga32(4, 4, std::vector<uint32_t>(16, c.texel));
    test::WriteFile(file, std::string(tga.begin(), tga.end()));
    cShaderData material;
    material.type = c.type;
    material.baseTexture = render->LoadTexture(file.c_str(), TEXTURE_KEEPSIZE | TEXTURE_NOMIPMAP);
    ASSERT_NE(material.baseTexture, nullptr);
    ASSERT_EQ(render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, sColor{0x40, 0x40, 0x40, 0xFF}, 1.0f, 0), CR_OK);
    // The particle path reads the vertices straight from quad with their stride; the other cases
    // use the copy in the vertex array.
    if (c.particle) {
      render->StartParticles(format, true, false, true);
      render->ShowParticle(&material, 2, quad, sizeof quad[0]);
      render->EndParticles();
    } else {
      render->SetVertexArray(array);
      render->ShowPrimitive(&material, 2, 2, first);
    }
    render->EndFrame();
    render->ShowFrame();
    std::vector<u32> pixels(640 * 480);
    ASSERT_TRUE(render->GetBackBuffer(pixels.data(), false));
    EXPECT_TRUE(Near(pixels[240 * 640 + 320], c.expected, 3)) << std::hex << pixels[240 * 640 + 320];
    render->SetLastFVF();
  }
  render->DeleteVertexArray(array);
}

// The halo (muzzle light) recipe adds the diffuse colour weighted by how far the specular colour lies from mid
// grey: its alpha is the specular dot product, smoothed, plus 1/255, and the blend adds colour x (1 - alpha).
TEST_F(GlRender, HaloAddsDiffuseWeightedByTheSpecularDotProduct) {
  StartGl();
  struct sVertex {
    float x, y, z, rhw;
    u32 diffuse, specular;
  };
  const u32 format = VF_TRANSFORMED | VF_DIFFUSE | VF_SPECULAR;
  cVBuffer* array = render->CreateVertexArray(format, 4, false, false);
  cIBuffer* indices = render->CreateIndexArray(VF_INDEX16, 6, false, false);
  ASSERT_NE(array, nullptr);
  ASSERT_NE(indices, nullptr);
  void* data = nullptr;
  const int firstIndex = render->LockIndexArray(indices, &data);
  ASSERT_NE(data, nullptr);
  // Two triangles sharing the edge 1-2; the 16-bit type must match VF_INDEX16.
  const u16 triangles[6] = {0, 1, 2, 2, 1, 3};
  std::memcpy(data, triangles, sizeof triangles);
  render->UnlockIndexArray(indices);
  const u32 diffuse = 0xFF8040C0;
  // From almost full effect to none: 0x80 gives an alpha near 0.004, 0xA4 about 0.44, 0xC0 about
  // 0.95, and 0xFF clamps to 1, leaving the background unchanged.
  for (const u32 grey : {0x80u, 0xA4u, 0xC0u, 0xFFu}) {
    SCOPED_TRACE(grey);
    // The multiplication copies the grey into all three channels: 0xA4 becomes 0xA4A4A4.
    const u32 specular = 0xFF000000 | grey * 0x010101;
    const sVertex quad[] = {{-0.5f, -0.5f, 0.5f, 1, diffuse, specular},
                            {639.5f, -0.5f, 0.5f, 1, diffuse, specular},
                            {-0.5f, 479.5f, 0.5f, 1, diffuse, specular},
                            {639.5f, 479.5f, 0.5f, 1, diffuse, specular}};
    // Cleared so that the check below tests this lock and not the pointer left by an earlier one.
    data = nullptr;
    const int firstVertex = render->LockVertexArray(array, &data);
    ASSERT_NE(data, nullptr);
    std::memcpy(data, quad, sizeof quad);
    render->UnlockVertexArray(array);
    cShaderData material;
    material.type = MATERIAL_HALO;
    ASSERT_EQ(render->BeginFrame(CLEAR_TARGET | CLEAR_ZBUFFER, sColor{0x40, 0x40, 0x40, 0xFF}, 1.0f, 0), CR_OK);
    render->SetVertexArray(array);
    // The indices are written once and count from 0, so the start of the freshly locked vertices
    // is passed here in every round.
    render->SetIndexArray(indices, firstVertex);
    render->ShowIndexedPrimitive(&material, 1, firstIndex, 2, 0, 4);
    render->EndFrame();
    render->ShowFrame();
    std::vector<u32> pixels(640 * 480);
    ASSERT_TRUE(render->GetBackBuffer(pixels.data(), false));
    // Each channel is mapped from 0..255 to -1..1. All three are equal, so the dot product of the
    // colour with itself is 3c², clamped to 1.
    const float c = 2.0f * float(grey) / 255.0f - 1.0f;
    const float dot = std::min(1.0f, 3.0f * c * c);
    const float alpha = std::min(1.0f, 2.0f * dot - dot * dot + 1.0f / 255.0f);
    u32 expected = 0;
    for (int shift : {0, 8, 16}) {
      // The background's 0x40 is added in full. Adding 0.5 below rounds to nearest, and the clamp
      // matters for blue at grey 0x80, where 0xC0 and 0x40 together reach the limit.
      const float channel = float((diffuse >> shift) & 0xFF) * (1.0f - alpha) + 0x40;
      expected |= u32(std::min(255.0f, channel + 0.5f)) << shift;
    }
    EXPECT_TRUE(Near(pixels[240 * 640 + 320], expected, 4))
        << std::hex << pixels[240 * 640 + 320] << " expected " << expected;
    render->SetLastFVF();
  }
  render->DeleteIndexArray(indices);
  render->DeleteVertexArray(array);
}

}  // namespace
