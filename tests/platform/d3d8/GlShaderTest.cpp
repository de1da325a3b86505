// Shaders on the OpenGL device, offscreen: every vertex instruction against its value, pixel-shader modifiers,
// a transform shader against the fixed-function picture, four-bone skinning against CPU skinning, the level's
// lightmap shaders and a two-phase ps.1.4 shader.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/D3DX8.h"
#include "platform/d3d8/D3DX8Shader.h"
#include "platform/d3d8/VertexDeclaration.h"
#include "tests/platform/d3d8/GlTestWindow.h"

namespace {

// The target is 32 by 32 and pixels are read as row x W + column, so the centre used by most tests
// is 16 x 32 + 16 = index 528. Tests that name other columns work out their coverage from this
// size.
constexpr UINT W = 32, H = 32;
// Opaque blue. Read-back pixels are compared with the top byte masked off, so an untouched pixel
// is expected as 0x0000FF.
constexpr D3DCOLOR Background = 0xFF0000FF;

// Colour channels as fractions of one. Expected values may lie outside 0 to 1, because ExpectNear
// clamps them before comparing.
struct sRgb {
  float r, g, b;
};

// The field order has to follow the order in which the vertex format lays out its parts, since the
// array goes to the device as raw memory with sizeof as the stride.
struct sQuadVertex {  // XYZ | DIFFUSE | SPECULAR | TEX2 (the second set has three coordinates)
  float x, y, z;
  D3DCOLOR diffuse, specular;
  float u, v;
  float s, t, q;
};
// TEXCOORDSIZE3(1) widens the second set to three floats, which makes a vertex 12 + 8 + 8 + 12 =
// 40 bytes. In shaders declared from this format v0 is the position, v5 diffuse, v6 specular, v7
// the first set and v8 the second.
constexpr DWORD QuadFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(1);

// Reads a shader source byte for byte from the directory given at build time. A file that cannot
// be opened yields an empty string and no error here.
std::string ReadSource(const char* name) {
  std::ifstream in(std::string(RAVX_SHADER_SOURCES) + "/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Fixture that owns the window, the device and the shaders and textures a test creates. The
// helpers record each handle or texture as they make it, so a test can leave early through an
// ASSERT and TearDown still frees them.
class GlShaders : public ::testing::Test {
 protected:
  GlShaders() : window(int(W), int(H)) {}

  void SetUp() override {
    // The backend has to be chosen before Direct3DCreate8, which makes the object the device comes
    // from.
    platform::SetD3D8Backend(platform::eD3D8Backend::OpenGL);
    // A failed ASSERT here leaves SetUp at once and the test body is skipped, but TearDown still
    // runs. That is why TearDown checks the device and the interface for null.
    ASSERT_NE(window.Handle(), nullptr) << SDL_GetError();
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    device = test::CreateTestDevice(d3d, window.Handle(), W, H);
    ASSERT_NE(device, nullptr);
  }
  void TearDown() override {
    // Shaders and textures go before the device that made them. If SetUp failed the lists are
    // empty, so these loops never touch a null device.
    for (DWORD handle : vertexShaders) device->DeleteVertexShader(handle);
    for (DWORD handle : pixelShaders) device->DeletePixelShader(handle);
    for (IDirect3DTexture8* texture : textures) texture->Release();
    if (device) device->Release();
    if (d3d) d3d->Release();
  }

  // Turns assembler text into the token array the device takes. A failure is recorded with the
  // assembler's message and the source, and an empty vector comes back. EXPECT is used because
  // ASSERT needs a function that returns void.
  std::vector<DWORD> Assemble(const std::string& text) {
    LPD3DXBUFFER compiled = nullptr, errors = nullptr;
    const HRESULT hr = D3DXAssembleShader(text.data(), UINT(text.size()), 0, nullptr, &compiled, &errors);
    EXPECT_EQ(hr, D3D_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "") << "\n" << text;
    if (errors) errors->Release();
    if (!compiled) return {};
    const DWORD* begin = static_cast<const DWORD*>(compiled->GetBufferPointer());
    // The buffer size is in bytes, hence the division. The tokens are copied out so that the
    // buffer can be released before returning.
    std::vector<DWORD> tokens(begin, begin + compiled->GetBufferSize() / sizeof(DWORD));
    compiled->Release();
    return tokens;
  }
  // Builds the input declaration from the vertex format, assembles the text and creates the
  // shader. The result is 0 when creation gave no handle; other handles are noted for TearDown and
  // stay owned by the fixture.
  DWORD VertexShader(DWORD fvf, const std::string& text, bool colourIndices = false) {
    DWORD declaration[MAX_FVF_DECL_SIZE];
    EXPECT_EQ(D3DXDeclaratorFromFVF(fvf, declaration), D3D_OK);
    // The declaration must be changed before CreateVertexShader, which takes it together with the
    // tokens. The tests of the vs1 to vs4 sources ask for this form.
    if (colourIndices) platform::d3d8::DeclareBlendIndicesAsColour(declaration, MAX_FVF_DECL_SIZE);
    const std::vector<DWORD> tokens = Assemble(text);
    DWORD handle = 0;
    EXPECT_EQ(device->CreateVertexShader(declaration, tokens.data(), &handle, 0), D3D_OK) << text;
    if (handle) vertexShaders.push_back(handle);
    return handle;
  }
  // Pixel counterpart of VertexShader, without a declaration. The shader is created but not bound,
  // and a result of 0 passed to SetPixelShader selects the texture stages.
  DWORD PixelShader(const std::string& text) {
    const std::vector<DWORD> tokens = Assemble(text);
    DWORD handle = 0;
    EXPECT_EQ(device->CreatePixelShader(tokens.data(), &handle), D3D_OK) << text;
    if (handle) pixelShaders.push_back(handle);
    return handle;
  }
  // Creates a texture, keeps it for release in TearDown and binds it to the stage. A texture that
  // could not be made is reported and leaves the stage as it was.
  IDirect3DTexture8* Texture(UINT w, UINT h, const std::vector<uint32_t>& texels, DWORD stage) {
    IDirect3DTexture8* texture = test::MakeArgbTexture(device, w, h, texels);
    EXPECT_NE(texture, nullptr);
    if (!texture) return nullptr;
    textures.push_back(texture);
    device->SetTexture(stage, texture);
    // Point sampling without mip levels returns one texel unblended, so expected colours can be
    // computed from the texel values alone.
    device->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    return texture;
  }
  // Loads values[i] into register i, starting at c0, of the vertex or the pixel constants.
  // Registers past the end of the list keep what they held, and the constants outlast a change of
  // shader.
  void Constants(const std::vector<std::array<float, 4>>& values, bool pixel = false) {
    for (size_t i = 0; i < values.size(); ++i)
      (pixel ? device->SetPixelShaderConstant(DWORD(i), values[i].data(), 1)
             : device->SetVertexShaderConstant(DWORD(i), values[i].data(), 1));
  }

  // A quad over the whole target in clip coordinates; texture set 0 runs from `uv0` to `uv1` across it.
  HRESULT DrawQuad(D3DCOLOR diffuse = 0xFFC08040, D3DCOLOR specular = 0xFF204060, float u0 = 0, float u1 = 1,
                   sRgb set1 = {0, 0, 0}) {
    // Strip order: top left, top right, bottom left, bottom right. The second set has the same
    // value at all four corners, so interpolation leaves it constant over the quad. With w = 1 the
    // corners at -1 and 1 fall on the edges of the target.
    const sQuadVertex quad[4] = {{-1, 1, 0.5f, diffuse, specular, u0, 0, set1.r, set1.g, set1.b},
                                 {1, 1, 0.5f, diffuse, specular, u1, 0, set1.r, set1.g, set1.b},
                                 {-1, -1, 0.5f, diffuse, specular, u0, 1, set1.r, set1.g, set1.b},
                                 {1, -1, 0.5f, diffuse, specular, u1, 1, set1.r, set1.g, set1.b}};
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, Background, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    // The result is returned instead of checked here, so that callers can stop with ASSERT and
    // name their own case. The scene is closed first either way.
    const HRESULT hr = device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(sQuadVertex));
    EXPECT_EQ(device->EndScene(), D3D_OK);
    return hr;
  }

  std::vector<uint32_t> ReadBack() {
    std::vector<uint32_t> pixels = test::ReadBackBuffer(device, W, H);
    EXPECT_EQ(pixels.size(), size_t(W * H));
    // After a size mismatch has been reported, this pads or cuts the vector to W x H, so tests
    // that index fixed positions stay inside it.
    pixels.resize(W * H);
    return pixels;
  }
  // Splits 0xRRGGBB into fractions and ignores the top byte: 0xC08040 gives about (0.753, 0.502,
  // 0.251).
  static sRgb Colour(uint32_t p) {
    return {float((p >> 16) & 0xFF) / 255.0f, float((p >> 8) & 0xFF) / 255.0f, float(p & 0xFF) / 255.0f};
  }
  // Compares each channel within three steps of an 8-bit colour by default, which absorbs rounding
  // in the shader and in the target.
  static void ExpectNear(uint32_t pixel, sRgb expected, const std::string& what, float tolerance = 3.0f / 255.0f) {
    const sRgb got = Colour(pixel);
    // The target holds only 0 to 1, so the expectation is clamped the same way. Doubling a red of
    // 192/255 gives 1.506 on paper and is compared as 1.
    auto clamp = [](float v) { return v < 0 ? 0.0f : v > 1 ? 1.0f : v; };
    EXPECT_NEAR(got.r, clamp(expected.r), tolerance) << what;
    EXPECT_NEAR(got.g, clamp(expected.g), tolerance) << what;
    EXPECT_NEAR(got.b, clamp(expected.b), tolerance) << what;
  }

  // TearDown releases the device before the members are destroyed, so the window outlives the
  // device drawing to it.
  test::cGlTestWindow window;
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  std::vector<DWORD> vertexShaders, pixelShaders;
  std::vector<IDirect3DTexture8*> textures;
};

// Each vertex instruction computes a colour from constants; the centre pixel shows it (through the texture
// stages, which pass the diffuse colour).
TEST_F(GlShaders, EveryVertexInstructionComputesItsValue) {
  // Worked values: logp of 6 gives exponent 2, mantissa 1.5 and log2 2.585, and a quarter of these
  // is (0.5, 0.375, 0.646). lit with (0.25, 0.5) and power 3 gives (1, 0.25, 0.125), turned by the
  // yzxw swizzle to show the computed parts first. dp4 of c1 and c3 is 0.125 + 0.125 + 0 - 0.5 =
  // -0.25, negated to be visible.
  const struct {
    // Instruction lines put between the common header and the end of the shader. Macros that write
    // only some components, such as m4x3 and m3x2, are preceded by a mov of zero, so the
    // components they leave alone have a known value.
    const char* body;
    // Value expected in oD0 before clamping. expp of 1.75 gives 2 to the floor, 2, then the
    // fraction 0.75 and the full power, about 3.36; scaling x by 0.25 yields (0.5, 0.75, 1) after
    // the clamp.
    sRgb expected;
  } cases[] = {
      {"mov oD0, c1", {0.25f, 0.5f, 0.75f}},
      {"rcp r0, c0.x\nmov oD0, r0", {0.25f, 0.25f, 0.25f}},
      {"rsq r0, c0.y\nmov oD0, r0", {0.25f, 0.25f, 0.25f}},
      {"exp r0, c0.z\nmov oD0, r0", {0.25f, 0.25f, 0.25f}},
      {"log r0, c0.x\nmul oD0, r0, c1.x", {0.5f, 0.5f, 0.5f}},
      {"expp r0, c2.x\nmul r0.x, r0.x, c1.x\nmov oD0, r0", {0.5f, 0.75f, 1.0f}},
      {"logp r0, c2.w\nmul oD0, r0, c1.x", {0.5f, 0.375f, 0.6462f}},
      {"mov r1, c1\nmov r1.w, c2.z\nlit r0, r1\nmov oD0, r0.yzxw", {0.25f, 0.125f, 1.0f}},
      {"mov r1, c2.yxxx\nlit r0, r1\nmov oD0, r0.yzxw", {0.0f, 0.0f, 1.0f}},
      {"dst r0, c1, c1\nmov oD0, r0.yzxw", {0.25f, 0.75f, 1.0f}},
      {"frc r0, c2\nmov oD0, r0", {0.75f, 0.75f, 0.0f}},
      {"slt r0, c1, c1.y\nmov oD0, r0", {1, 0, 0}},
      {"sge r0, c1, c1.y\nmov oD0, r0", {0, 1, 1}},
      {"min r0, c1, c1.y\nmov oD0, r0", {0.25f, 0.5f, 0.5f}},
      {"max r0, c1, c1.y\nmov oD0, r0", {0.5f, 0.5f, 0.75f}},
      {"mad r0, c1, -c1.w, c1.w\nmov oD0, r0", {0.75f, 0.5f, 0.25f}},
      {"add r0, c1, c1\nsub oD0, r0, c1.w", {0.0f, 0.0f, 0.5f}},
      {"dp3 r0, c1, c1\nmov oD0, r0", {0.875f, 0.875f, 0.875f}},
      {"dp4 r0, c1, c3\nmov oD0, -r0", {0.25f, 0.25f, 0.25f}},
      {"m4x4 r0, c1, c4\nmov oD0, r0", {0.25f, 0.75f, 0.5f}},
      {"m3x3 r0, c1, c4\nmov oD0, r0", {0.25f, 0.75f, 0.5f}},
      {"mov r0, c3.z\nm4x3 r0, c1, c4\nmov oD0, r0", {0.25f, 0.75f, 0.5f}},
      {"m3x4 r0, c1, c4\nmov oD0, r0.wzyx", {0.0f, 0.5f, 0.75f}},
      {"mov r0, c3.z\nm3x2 r0, c1, c4\nmov oD0, r0", {0.25f, 0.75f, 0.0f}},
      {"mov r0, c1.zyxw\nmov r0.y, c3.y\nmov oD0, r0", {0.75f, 0.25f, 0.25f}},
      {"def c9, 0.5, 0.25, 1, 1\nmov oD0, c9", {0.5f, 0.25f, 1}},
      {"def c9, 0.5, 0.25, 1, 1\nmov a0.x, c0.x\nmov oD0, c[a0.x + 5]", {0.5f, 0.25f, 1}},
      {"mov a0.x, c0.x\nmov oD0, c[a0.x + 1]", {0, 0, 1}},          // a0 = 4: c5
      {"mov a0.x, c2.x\nmov oD0, c[a0.x]", {0.25f, 0.5f, 0.75f}},   // 1.75 floors to 1
      {"mov a0.x, c2.w\nmov oD0, c[a0.x + 95]", {0, 0, 0}},         // past c95 reads zero
      {"mov a0.x, c2.y\nadd oD0, -c[a0.x + 1], c1.w", {1, 1, 1}},  // -1.25 floors to -2: c-1 reads zero
  };
  // c0 (4, 16, -2, 0.5), c1 (0.25, 0.5, 0.75, 1), c2 (1.75, -1.25, 3, 6), c3 (0.5, 0.25, 0, -0.5), c4-c7 a row swap
  Constants({{4, 16, -2, 0.5f}, {0.25f, 0.5f, 0.75f, 1}, {1.75f, -1.25f, 3, 6}, {0.5f, 0.25f, 0, -0.5f},
             {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}});
  // The constants were loaded once above and serve every case. A def inside a body supplies its
  // own c9, which the loaded list, ending at c7, does not reach.
  for (const auto& c : cases) {
    // The position passes straight through, so the quad fills the target whatever the body
    // computes. The body doubles as the label of a failure.
    const std::string text = std::string("vs.1.1\nmov oPos, v0\n") + c.body + "\n";
    const DWORD shader = VertexShader(QuadFvf, text);
    ASSERT_NE(shader, 0u) << c.body;
    device->SetVertexShader(shader);
    ASSERT_EQ(DrawQuad(), D3D_OK) << c.body;
    ExpectNear(ReadBack()[(H / 2) * W + W / 2], c.expected, c.body);
  }
}

// Every result and source modifier of the pixel models, co-issue, cnd, cmp, lrp, dp3, def and the value clamp.
TEST_F(GlShaders, PixelShaderModifiersAndInstructions) {
  // These two are the default diffuse and specular colours of DrawQuad, 0xFFC08040 and 0xFF204060,
  // and must change together with them.
  const sRgb v0 = {192 / 255.0f, 128 / 255.0f, 64 / 255.0f};
  const sRgb v1 = {32 / 255.0f, 64 / 255.0f, 96 / 255.0f};
  // _bias subtracts 0.5 and _bx2 gives 2v - 1. For cmp, v0_bias is about (0.25, 0.002, -0.25), so
  // red and green take c0 and blue takes c1, giving (0.25, 0.5, 1). In the co-issued pair the
  // alpha half reads r1.b before the colour half overwrites it, hence 1 and not the blue of v0.
  const struct {
    // Complete shader text with its version, as the rules differ by model: cnd in ps.1.1 tests
    // r0.a once against 0.5, while in ps.1.4 it decides for each component.
    const char* text;
    // In the x8 case r1 reaches 8, a second x8 would make 64 but is held at 8, and 8 x 1/64 is
    // 0.125. Without that limit the result would be 1.
    sRgb expected;
  } cases[] = {
      {"ps.1.1\nmov r0, v0", v0},
      {"ps.1.1\nmov r0, v1", v1},
      {"ps.1.1\nmov r0, 1-v0", {1 - v0.r, 1 - v0.g, 1 - v0.b}},
      {"ps.1.1\nmov_x2 r0, v0", {2 * v0.r, 2 * v0.g, 2 * v0.b}},
      {"ps.1.1\nmov_d2 r0, v0", {v0.r / 2, v0.g / 2, v0.b / 2}},
      {"ps.1.1\nsub_x4 r0, c1, v0", {4 * (1 - v0.r), 4 * (1 - v0.g), 4 * (1 - v0.b)}},
      {"ps.1.1\nadd r0, v0_bias, c0", {v0.r - 0.5f + 0.25f, v0.g - 0.5f + 0.5f, v0.b - 0.5f + 1}},
      {"ps.1.1\nadd r0, -v0_bias, c1", {1.5f - v0.r, 1.5f - v0.g, 1.5f - v0.b}},
      {"ps.1.1\nmul r0, v0_bx2, c0", {(2 * v0.r - 1) * 0.25f, (2 * v0.g - 1) * 0.5f, 0}},
      {"ps.1.1\nadd r0, -v0_bx2, c1", {2 - 2 * v0.r, 2 - 2 * v0.g, 2 - 2 * v0.b}},
      {"ps.1.1\nadd_sat r0, v0, c0", {1, 1, 1}},
      {"ps.1.1\nmov_sat r0, -v0", {0, 0, 0}},
      {"ps.1.1\nmad r0, -v0, c0, c1", {1 - v0.r * 0.25f, 1 - v0.g * 0.5f, 1 - v0.b}},
      {"ps.1.1\nlrp r0, c0, v0, c1", {0.25f * v0.r + 0.75f, 0.5f * v0.g + 0.5f, v0.b}},
      {"ps.1.1\ndp3 r0, v0, c0", {0.25f * v0.r + 0.5f * v0.g + v0.b, 0.25f * v0.r + 0.5f * v0.g + v0.b,
                                  0.25f * v0.r + 0.5f * v0.g + v0.b}},
      {"ps.1.1\nmov r0.a, c2.a\ncnd r0, r0.a, v0, c0", v0},
      {"ps.1.1\nmov r0.a, c3.a\ncnd r0, r0.a, v0, c0", {0.25f, 0.5f, 1}},
      {"ps.1.2\ncmp r0, v0_bias, c0, c1", {0.25f, 0.5f, 1}},
      {"ps.1.1\nmov r1, c0\nmul r1.rgb, v0, c1\n+mov r1.a, r1.b\nmov r0, r1.a", {1, 1, 1}},
      {"ps.1.1\ndef c5, 0.5, 0.25, 1, 1\nmov r0, c5", {0.5f, 0.25f, 1}},
      {"ps.1.4\nmov r0, v0_x2", {2 * v0.r, 2 * v0.g, 2 * v0.b}},
      {"ps.1.4\ncnd r0, v0, c0, c1", {0.25f, 0.5f, 1}},
      {"ps.1.4\nmov_x8 r1, c1\nmov_x8 r1, r1\nmul r0, r1, c4", {0.125f, 0.125f, 0.125f}},  // held at 8, not 64
      {"ps.1.4\ntexcrd r1.rgb, t1\nmov r0, r1", {0.5f, 1, 0.25f}},
      {"ps.1.1\ntexcoord t1\nmov r0, t1", {0.5f, 1, 0.25f}},
  };
  // Passes both colours and both coordinate sets through unchanged, so the pixel shader sees
  // exactly what DrawQuad was given.
  const DWORD vs = VertexShader(QuadFvf, "vs.1.1\nmov oPos, v0\nmov oD0, v5\nmov oD1, v6\nmov oT0, v7\nmov oT1, v8\n");
  device->SetVertexShader(vs);
  // The last row zeroes c5, so the def case can reach its expected colour only if the value in the
  // shader wins over the one set on the device.
  Constants({{0.25f, 0.5f, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0.75f}, {0, 0, 0, 0.25f}, {0.015625f, 0.015625f, 0.015625f, 1},
             {0, 0, 0, 0}},
            true);
  for (const auto& c : cases) {
    const DWORD ps = PixelShader(std::string(c.text) + "\n");
    ASSERT_NE(ps, 0u) << c.text;
    device->SetPixelShader(ps);
    // The colours repeat the defaults because the second coordinate set is the last parameter. Its
    // (0.5, 1, 0.25) is what the texcrd and texcoord cases show.
    ASSERT_EQ(DrawQuad(0xFFC08040, 0xFF204060, 0, 1, {0.5f, 1, 0.25f}), D3D_OK) << c.text;
    ExpectNear(ReadBack()[(H / 2) * W + W / 2], c.expected, c.text);
  }
}

TEST_F(GlShaders, TexkillDropsPixelsWithNegativeCoordinates) {
  device->SetVertexShader(VertexShader(QuadFvf, "vs.1.1\nmov oPos, v0\nmov oD0, v5\nmov oT0, v7\nmov oT1, v8\n"));
  // The ps.1.1 form tests the coordinate register itself; the ps.1.4 form tests a temporary filled
  // by texcrd, which has to keep the sign for the kill to work.
  for (const char* text : {"ps.1.1\ntexkill t0\nmov r0, v0\n", "ps.1.4\ntexcrd r1.rgb, t0\ntexkill r1\nmov r0, v0\n"}) {
    device->SetPixelShader(PixelShader(text));
    // u runs from -1 to 1 across the quad while v stays between 0 and 1, so only the sign of u
    // decides. It is about -0.85 at column 2 and 0.85 at column W - 3.
    ASSERT_EQ(DrawQuad(0xFFFFFFFF, 0, -1, 1), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBack();
    EXPECT_EQ(pixels[(H / 2) * W + 2], Background & 0xFFFFFF) << text;  // u < 0
    EXPECT_EQ(pixels[(H / 2) * W + W - 3], 0xFFFFFFu) << text;
  }
}

TEST_F(GlShaders, AlphaTestReadsThePixelShaderAlpha) {
  device->SetVertexShader(VertexShader(QuadFvf, "vs.1.1\nmov oPos, v0\nmov oD0, v5\n"));
  // The colour comes from the vertex and the alpha from a constant. The quad's own alpha is 1 and
  // would pass in both rounds, so the 0.25 round shows that the shader's alpha is the one tested.
  device->SetPixelShader(PixelShader("ps.1.1\nmov r0.rgb, v0\n+mov r0.a, c0.a\n"));
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  // The reference is on the 0 to 255 scale: 0x80 is about 0.502, between the two alphas tried.
  device->SetRenderState(D3DRS_ALPHAREF, 0x80);
  for (float alpha : {0.25f, 0.75f}) {
    Constants({{0, 0, 0, alpha}}, true);
    ASSERT_EQ(DrawQuad(0xFFFFFFFF), D3D_OK);
    EXPECT_EQ(ReadBack()[(H / 2) * W + W / 2], alpha > 0.5f ? 0xFFFFFFu : Background & 0xFFFFFF) << alpha;
  }
}

// The shader's fog factor applies behind a pixel shader and behind the texture stages alike, whatever fog mode
// the fixed pipeline would have used.
TEST_F(GlShaders, VertexFogFactorBlendsTowardTheFogColour) {
  // oFog is the share of the pixel's own colour that remains. With 0.25, a quarter of the blue
  // quad and three quarters of the red fog give (0.75, 0, 0.25).
  device->SetVertexShader(VertexShader(QuadFvf, "vs.1.1\nmov oPos, v0\nmov oD0, v5\nmov oFog.x, c0.x\n"));
  Constants({{0.25f, 0, 0, 0}});
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device->SetRenderState(D3DRS_FOGCOLOR, 0xFFFF0000);
  // Runs all four pairings of table mode with pixel shader or texture stages. The expected colour
  // is the same in each, since the factor written by the vertex shader has to win over the table
  // mode.
  for (DWORD table : {DWORD(D3DFOG_NONE), DWORD(D3DFOG_LINEAR)})
    for (DWORD pixel : {PixelShader("ps.1.1\nmov r0, v0\n"), DWORD(0)}) {
      device->SetRenderState(D3DRS_FOGTABLEMODE, table);
      device->SetPixelShader(pixel);
      ASSERT_EQ(DrawQuad(0xFF0000FF), D3D_OK);
      ExpectNear(ReadBack()[(H / 2) * W + W / 2], {0.75f, 0, 0.25f},
                 std::string(pixel ? "pixel shader" : "texture stages") + ", table mode " + std::to_string(table));
    }
}

// Without a pixel shader the texture stages take the shader's colours and coordinates; specular adds when enabled.
TEST_F(GlShaders, VertexShaderFeedsTheTextureStages) {
  // A single texel gives the same colour at any coordinate, so the result depends only on the
  // stage arithmetic.
  Texture(1, 1, {0xFF808080}, 0);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetVertexShader(VertexShader(QuadFvf, "vs.1.1\nmov oPos, v0\nmov oD0, c0\nmov oD1, c1\nmov oT0, v7\n"));
  // With the texel at 128/255, green is 0.5 x 0.502 = 0.251. Once specular is enabled, c1 adds
  // 0.25 to green and 0.5 to blue.
  Constants({{1, 0.5f, 0, 1}, {0, 0.25f, 0.5f, 0}});
  ASSERT_EQ(DrawQuad(), D3D_OK);
  const float grey = 128 / 255.0f;
  ExpectNear(ReadBack()[(H / 2) * W + W / 2], {grey, 0.5f * grey, 0}, "texture x diffuse");
  // The first draw already wrote oD1 and its colour must not show there; only this state lets it
  // in.
  device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  ASSERT_EQ(DrawQuad(), D3D_OK);
  ExpectNear(ReadBack()[(H / 2) * W + W / 2], {grey, 0.5f * grey + 0.25f, 0.5f}, "plus specular");
}

TEST_F(GlShaders, PointSizeOutputSizesPoints) {
  struct sPoint {
    float x, y, z;
    D3DCOLOR colour;
  } point = {0, 0, 0.5f, 0xFFFFFFFF};
  // The size comes from c0.x, here 8 pixels. A point centred on column 16 then spans about columns
  // 12 to 19, so the centre plus 3 is white and the centre plus 7 is background.
  device->SetVertexShader(VertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE, "vs.1.1\nmov oPos, v0\nmov oD0, v5\nmov oPts.x, c0.x\n"));
  Constants({{8, 0, 0, 0}});
  device->Clear(0, nullptr, D3DCLEAR_TARGET, Background, 1.0f, 0);
  device->BeginScene();
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof point), D3D_OK);
  device->EndScene();
  const std::vector<uint32_t> pixels = ReadBack();
  EXPECT_EQ(pixels[(H / 2) * W + W / 2 + 3], 0xFFFFFFu);
  EXPECT_EQ(pixels[(H / 2) * W + W / 2 + 7], Background & 0xFFFFFF);
}

// The same mesh through the fixed transform and through m4x4 with the transposed product: the same picture.
TEST_F(GlShaders, TransformShaderMatchesTheFixedFunctionPicture) {
  struct sVertex {
    float x, y, z;
    D3DCOLOR colour;
  };
  // Four triangles in a fan of different radii and depths, with colours that vary over each
  // triangle. Errors in position, depth or interpolation therefore all change the picture.
  std::vector<sVertex> mesh;
  const D3DCOLOR colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
  for (int i = 0; i < 4; ++i) {
    const float a = float(i) * 1.3f, r = 0.6f + 0.2f * float(i);
    mesh.push_back({0, 0, float(i) * 0.3f, colours[i]});
    mesh.push_back({r * std::cos(a), r * std::sin(a), 0.2f, colours[i]});
    mesh.push_back({r * std::cos(a + 1.0f), r * std::sin(a + 1.0f), -0.1f, colours[(i + 1) % 4]});
  }
  D3DXMATRIX world, view, projection, rotation, translation;
  D3DXMatrixRotationY(&rotation, 0.4f);
  D3DXMatrixTranslation(&translation, 0.1f, -0.2f, 0.3f);
  // Vectors are rows here, so the left factor applies first: the mesh is rotated and then moved.
  world = rotation * translation;
  const D3DXVECTOR3 eye(0, 0.5f, -3), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, 0.9f, 1.0f, 0.5f, 10.0f);
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  const DWORD fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
  // Both pictures go through this one routine. What differs between the calls is the vertex
  // processing bound beforehand.
  auto draw = [&]() {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, Background, 1.0f, 0);
    device->BeginScene();
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(mesh.size() / 3), mesh.data(), sizeof(sVertex)), D3D_OK);
    device->EndScene();
    return ReadBack();
  };
  // A vertex format in place of a shader handle selects the fixed pipeline, which uses the three
  // transforms set above.
  device->SetVertexShader(fvf);
  const std::vector<uint32_t> fixed = draw();

  D3DXMATRIX wvp = world * view * projection, transposed;
  // m4x4 takes the dot product of the vertex with each of four registers. For row vectors those
  // products are with the matrix columns, so the transpose puts the columns into c0 to c3.
  D3DXMatrixTranspose(&transposed, &wvp);
  device->SetVertexShaderConstant(0, &transposed, 4);
  device->SetVertexShader(VertexShader(fvf, "vs.1.1\nm4x4 oPos, v0, c0\nmov oD0, v5\n"));
  const std::vector<uint32_t> shaded = draw();
  // The coverage count guards against two equally empty pictures passing as equal: more than 128
  // of the 1024 pixels must show the mesh. Up to two differing pixels are allowed for edge
  // rounding.
  int covered = 0, differing = 0;
  for (size_t i = 0; i < fixed.size(); ++i) {
    covered += fixed[i] != (Background & 0xFFFFFF);
    differing += fixed[i] != shaded[i];
  }
  EXPECT_GT(covered, int(W * H / 8));
  EXPECT_LE(differing, 2) << "pixels differ between the fixed and the shader transform";
  if (differing > 2) {
    test::WritePpm("transform_fixed.ppm", fixed, int(W), int(H));
    test::WritePpm("transform_shader.ppm", shaded, int(W), int(H));
  }
}

// The game's four-bone shader with a0-relative bone constants covers exactly the pixels of the same mesh skinned
// on the processor and drawn through the fixed pipeline.
TEST_F(GlShaders, FourBoneSkinningMatchesCpuSkinning) {
  struct sSkinned {  // XYZB4 | LASTBETA_UBYTE4 | NORMAL | TEX1: 48 bytes
    float x, y, z;
    // Three weights are stored and the fourth is what remains to 1. The four index bytes take the
    // room of the fourth blend value in the vertex format.
    float weight[3];
    uint8_t index[4];
    float nx, ny, nz;
    float u, v;
  };
  static_assert(sizeof(sSkinned) == 48);
  const DWORD skinnedFvf = D3DFVF_XYZB4 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_TEX1;
  // The four bones differ in kind: rest, shift, turn and stretch. None of them changes the z
  // direction, so a normal along z keeps pointing along z after blending.
  D3DXMATRIX bones[4];
  D3DXMatrixIdentity(&bones[0]);
  D3DXMatrixTranslation(&bones[1], 0, 0.35f, 0);
  D3DXMatrixRotationZ(&bones[2], 0.5f);
  D3DXMatrixScaling(&bones[3], 0.6f, 1.3f, 1);
  // Bone k of the shader sits at place `order[k]` of the set (byte k = 3 x place), exercising the index order.
  const int place[4] = {2, 0, 3, 1};
  std::vector<sSkinned> mesh;
  const int columns = 6;
  // A grid of 6 by 2 cells with two triangles each, 72 vertices in all, so the mesh bends between
  // bones instead of moving as one quad.
  for (int c = 0; c < columns; ++c)
    for (int row = 0; row < 2; ++row) {
      const float x0 = -0.8f + 1.6f * float(c) / columns, x1 = -0.8f + 1.6f * float(c + 1) / columns;
      const float y0 = row ? 0.0f : -0.7f, y1 = row ? 0.7f : 0.0f;
      const float corners[6][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y0}, {x1, y1}, {x0, y1}};
      for (const auto& corner : corners) {
        sSkinned v{};
        v.x = corner[0];
        v.y = corner[1];
        // t and s run from 0 to 1 across and up the mesh. The implied fourth weight is 0.6 + 0.1t
        // - 0.2s, which stays between 0.4 and 0.7, so all four bones take part over the interior.
        const float t = (corner[0] + 0.8f) / 1.6f, s = (corner[1] + 0.7f) / 1.4f;
        v.weight[0] = 0.4f * (1 - t);
        v.weight[1] = 0.3f * t;
        v.weight[2] = 0.2f * s;
        for (int k = 0; k < 4; ++k) v.index[k] = uint8_t(3 * place[k]);
        v.nz = -1;
        mesh.push_back(v);
      }
    }
  // Bone matrices by place: the constants c22 + 3 x place hold the first three columns.
  D3DXMATRIX byPlace[4];
  // The shader side looks matrices up by place, while the processor side below uses bones[k]
  // directly. Filling this array by place keeps the two in agreement.
  for (int k = 0; k < 4; ++k) byPlace[place[k]] = bones[k];
  std::vector<float> boneConstants;
  // Each register holds one matrix column, so a dot product with (x, y, z, 1) gives one output
  // coordinate. The fourth column is left out because it is (0, 0, 0, 1) for these matrices.
  for (const D3DXMATRIX& m : byPlace)
    for (int column = 0; column < 3; ++column)
      for (int row = 0; row < 4; ++row) boneConstants.push_back(m(row, column));
  // Four bones of three registers fill c22 to c33. The count is in registers of four floats, so 12
  // covers the 48 values.
  device->SetVertexShaderConstant(22, boneConstants.data(), 12);
  D3DXMATRIX projection;
  // The same projection serves both pictures, transposed into c0 to c3 for the shader and through
  // SetTransform for the fixed pipeline. At 2.2 units wide it puts the edge of the view at 1.1.
  D3DXMatrixOrthoLH(&projection, 2.2f, 2.2f, -1, 1);
  D3DXMATRIX transposed;
  D3DXMatrixTranspose(&transposed, &projection);
  device->SetVertexShaderConstant(0, &transposed, 4);
  const float c4[4] = {1, 10, 0, 255.01f};
  device->SetVertexShaderConstant(4, c4, 1);
  const float grey[4] = {0.5f, 0.5f, 0.5f, 1}, dark[4] = {0, 0, 0, 0};
  // The colours of the six lights, c10 to c15, are all the same grey, and their directions follow
  // in c16 to c21. Only the last direction agrees with the normal (0, 0, -1).
  for (DWORD i = 10; i < 16; ++i) device->SetVertexShaderConstant(i, grey, 1);
  const float directions[6][4] = {{1, 0, 0, 0}, {-1, 0, 0, 0}, {0, 1, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, -1, 0}};
  device->SetVertexShaderConstant(16, directions, 6);
  // Clears c5 to c9 first; the write below then fills c5 and c6. In the opposite order those two
  // would end up zero.
  for (DWORD i : {5u, 6u, 7u, 8u, 9u}) device->SetVertexShaderConstant(i, dark, 1);
  const float lightAndView[2][4] = {{0, 0, 1, 0}, {0, 0, 1, 0}};
  device->SetVertexShaderConstant(5, lightAndView, 2);

  device->SetVertexShader(VertexShader(skinnedFvf, ReadSource("vs4.vsh"), true));
  device->Clear(0, nullptr, D3DCLEAR_TARGET, Background, 1.0f, 0);
  device->BeginScene();
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(mesh.size() / 3), mesh.data(), sizeof(sSkinned)), D3D_OK);
  device->EndScene();
  const std::vector<uint32_t> shaded = ReadBack();

  struct sPlain {
    float x, y, z;
    D3DCOLOR colour;
  };
  std::vector<sPlain> skinned;
  for (const sSkinned& v : mesh) {
    // The fourth weight is derived, so the four sum to 1 and the blended point is a weighted mean
    // of the four moved points.
    const float w[4] = {v.weight[0], v.weight[1], v.weight[2], 1 - v.weight[0] - v.weight[1] - v.weight[2]};
    D3DXVECTOR3 sum(0, 0, 0);
    for (int k = 0; k < 4; ++k) {
      D3DXVECTOR3 p(v.x, v.y, v.z), moved;
      // Uses the bone in its original order and treats the point as having w = 1, which matches
      // the column products made from the same matrix for the shader.
      D3DXVec3TransformCoord(&moved, &p, &bones[k]);
      sum = sum + moved * w[k];
    }
    skinned.push_back({sum.x, sum.y, sum.z, 0xFFFFFFFF});
  }
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // The vertices are already skinned, so world and view are identity and only the shared
  // projection remains to be applied.
  device->SetTransform(D3DTS_WORLD, &identity);
  device->SetTransform(D3DTS_VIEW, &identity);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, Background, 1.0f, 0);
  device->BeginScene();
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(skinned.size() / 3), skinned.data(), sizeof(sPlain)),
            D3D_OK);
  device->EndScene();
  const std::vector<uint32_t> reference = ReadBack();

  // Only coverage is compared, since the shader's picture is lit grey and the reference is plain
  // white. At least 171 pixels must be covered, and up to four may differ along edges.
  int covered = 0, differing = 0;
  for (size_t i = 0; i < reference.size(); ++i) {
    const bool inReference = reference[i] != (Background & 0xFFFFFF);
    const bool inShaded = shaded[i] != (Background & 0xFFFFFF);
    covered += inReference;
    differing += inReference != inShaded;
  }
  EXPECT_GT(covered, int(W * H / 6));
  EXPECT_LE(differing, 4);
  if (differing > 4) {
    test::WritePpm("skinning_cpu.ppm", reference, int(W), int(H));
    test::WritePpm("skinning_shader.ppm", shaded, int(W), int(H));
  }
  // A normal facing one light of the six gets that light's colour alone.
  ExpectNear(shaded[(H / 2) * W + W / 2], {0.5f, 0.5f, 0.5f}, "lit by the -z light");
}

// The level's shaders: base x lightmap x 2, and with the detail texture as a signed modulation.
TEST_F(GlShaders, LightmapShadersBlendBaseLightmapAndDetail) {
  struct sLevelVertex {  // XYZ | TEX2
    float x, y, z, u0, v0, u1, v1;
  };
  const sLevelVertex quad[4] = {{-1, 1, 0.5f, 0, 0, 0, 0}, {1, 1, 0.5f, 1, 0, 1, 0}, {-1, -1, 0.5f, 0, 1, 0, 1},
                                {1, -1, 0.5f, 1, 1, 1, 1}};
  Texture(1, 1, {0xFF8040FF}, 0);  // base (0.5, 0.25, 1)
  Texture(1, 1, {0xFFC08040}, 1);  // lightmap (0.75, 0.5, 0.25)
  Texture(1, 1, {0xFFC08040}, 2);  // detail
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  device->SetVertexShaderConstant(0, &identity, 4);
  // c5 and c6 go to the vertex shader. The array called half holds -0.5 and goes to pixel constant
  // c0.
  const float c5[4] = {512, 16, 0, 255.01f}, c6[4] = {100, 0.01f, 0, 1}, half[4] = {-0.5f, -0.5f, -0.5f, -0.5f};
  device->SetVertexShaderConstant(5, c5, 1);
  device->SetVertexShaderConstant(6, c6, 1);
  device->SetPixelShaderConstant(0, half, 1);
  // This vertex shader stays bound for both pixel shaders, so the two cases differ in pixel work
  // alone.
  device->SetVertexShader(VertexShader(D3DFVF_XYZ | D3DFVF_TEX2, ReadSource("lightmap.vsh")));
  const sRgb base = {128 / 255.0f, 64 / 255.0f, 1}, light = {192 / 255.0f, 128 / 255.0f, 64 / 255.0f};
  // About (0.756, 0.252, 0.502) with these texels, for example 2 x 0.502 x 0.753 for red.
  const sRgb lit = {2 * base.r * light.r, 2 * base.g * light.g, 2 * base.b * light.b};
  // The detail texel has the same colour as the lightmap, so light is reused here. Mapping v to
  // 2(v - 0.5) gives about (0.506, 0.004, -0.498): red brightens to 1.138 and is clamped to 1,
  // green hardly moves, and blue halves to 0.252.
  const sRgb detail = {2 * (light.r - 0.5f), 2 * (light.g - 0.5f), 2 * (light.b - 0.5f)};
  const struct {
    const char* file;
    sRgb expected;
  } cases[] = {{"lightmap.psh", lit},
               {"DetailLightmap.psh",
                {lit.r * (1 + detail.r), lit.g * (1 + detail.g), lit.b * (1 + detail.b)}}};
  for (const auto& c : cases) {
    device->SetPixelShader(PixelShader(ReadSource(c.file)));
    device->Clear(0, nullptr, D3DCLEAR_TARGET, Background, 1.0f, 0);
    device->BeginScene();
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(sLevelVertex)), D3D_OK) << c.file;
    device->EndScene();
    ExpectNear(ReadBack()[(H / 2) * W + W / 2], c.expected, c.file);
  }
}

// Phase one reads a texture and a coordinate set; phase two uses the texel as coordinates into another texture.
TEST_F(GlShaders, TwoPhasePixelShaderReadsDependently) {
  Texture(1, 1, {0xFFC04000}, 0);  // (0.75, 0.25, 0): the coordinates of the second read
  // All other texels are black, so a second read at any wrong place gives black instead of the
  // expected colour.
  std::vector<uint32_t> lookup(16, 0xFF000000);
  // The first texel is about (0.753, 0.251). On a 4 by 4 texture that is column 3.01 and row
  // 1.004, so point sampling picks column 3 of row 1, which is index 7.
  lookup[1 * 4 + 3] = 0xFFFF80FF;  // texel (3, 1): (1, 0.5, 1)
  Texture(4, 4, lookup, 1);
  device->SetVertexShader(VertexShader(QuadFvf, "vs.1.1\nmov oPos, v0\nmov oT0, v7\nmov oT1, v8\n"));
  // r0 read in phase one supplies the coordinates in phase two, and r2 carries the second set
  // across the phase marker. The product is (1, 0.502, 1) x (0.5, 1, 0.25) = (0.5, 0.502, 0.25).
  device->SetPixelShader(PixelShader(
      "ps.1.4\ntexld r0, t0\ntexcrd r2.rgb, t1\nphase\ntexld r1, r0\nmul r0.rgb, r1, r2\n+mov r0.a, r1.a\n"));
  ASSERT_EQ(DrawQuad(0xFFFFFFFF, 0, 0, 1, {0.5f, 1, 0.25f}), D3D_OK);
  ExpectNear(ReadBack()[(H / 2) * W + W / 2], {0.5f, 128 / 255.0f, 0.25f}, "dependent read");
}

// The detail shader places each copy of a mesh by the instance constants of its slot.
TEST_F(GlShaders, DetailShaderPlacesEachCopyByItsSlot) {
  struct sDetailVertex {  // XYZ | NORMAL | TEX2: the second set's u is the copy's constant base
    float x, y, z, nx, ny, nz, u, v, base, unused;
  };
  std::vector<sDetailVertex> vertices;
  const float corners[6][2] = {{-0.25f, -0.25f}, {0.25f, -0.25f}, {-0.25f, 0.25f},
                               {0.25f, -0.25f},  {0.25f, 0.25f},  {-0.25f, 0.25f}};
  // Both copies have identical corners and differ only in base, 0 or 4, because a slot takes four
  // registers. Copy 0 uses c8 to c11 and copy 1 uses c12 to c15.
  for (int copy = 0; copy < 2; ++copy)
    for (const auto& corner : corners) vertices.push_back({corner[0], corner[1], 0.5f, 0, 1, 0, 0, 0, 4.0f * float(copy), 0});
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  device->SetVertexShaderConstant(0, &identity, 4);
  const float constants[4][4] = {{1, 10, 0, 255.01f}, {0, 1, 0, 0}, {0.75f, 0, 0, 0}, {0.25f, 0, 0, 0}};
  device->SetVertexShaderConstant(4, constants, 4);
  // Slot 0 moves left and keeps full red, slot 1 moves right at half.
  const float slots[8][4] = {{1, 0, 0, -0.5f}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 1, 1, 0},
                             {1, 0, 0, 0.5f},  {0, 1, 0, 0}, {0, 0, 1, 0}, {0.5f, 1, 1, 0}};
  device->SetVertexShaderConstant(8, slots, 8);
  device->SetVertexShader(VertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2, ReadSource("details.vsh")));
  device->Clear(0, nullptr, D3DCLEAR_TARGET, Background, 1.0f, 0);
  device->BeginScene();
  // Both copies go in one draw of 12 vertices. The shifts leave a gap, with the first copy over
  // columns 4 to 11 and the second over 20 to 27, so columns 8 and 24 are inside and column 16
  // must stay background.
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 4, vertices.data(), sizeof(sDetailVertex)), D3D_OK);
  device->EndScene();
  const std::vector<uint32_t> pixels = ReadBack();
  ExpectNear(pixels[(H / 2) * W + W / 4], {1, 0, 0}, "slot 0");
  ExpectNear(pixels[(H / 2) * W + 3 * W / 4], {0.5f, 0, 0}, "slot 1");
  EXPECT_EQ(pixels[(H / 2) * W + W / 2], Background & 0xFFFFFF);
}

// The image shader takes its colour in red, blue, green order.
TEST_F(GlShaders, GameImageShaderColoursInItsOrder) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  device->SetVertexShaderConstant(0, &identity, 4);
  // Three different values, so any other channel order would give a different colour at the
  // centre.
  const float colour[4] = {1, 0.5f, 0.25f, 1};
  device->SetVertexShaderConstant(4, colour, 1);
  device->SetVertexShader(VertexShader(D3DFVF_XYZ | D3DFVF_TEX1, ReadSource("GameImage.vsh")));
  struct sImageVertex {
    float x, y, z, u, v;
  } quad[4] = {{-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {-1, -1, 0.5f, 0, 1}, {1, -1, 0.5f, 1, 1}};
  // No clear is needed because the quad covers the whole target and only its centre is read.
  device->BeginScene();
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(sImageVertex)), D3D_OK);
  device->EndScene();
  ExpectNear(ReadBack()[(H / 2) * W + W / 2], {1, 0.25f, 0.5f}, "red, green from z, blue from y");
}

// Every shader the game ships assembles, is taken by the device and draws.
TEST_F(GlShaders, TheGameShadersAssembleAndDraw) {
  const DWORD skinnedFvf = D3DFVF_XYZB4 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_TEX1;
  // One zeroed buffer serves all the formats: 144 bytes cover three vertices at strides of 48, 40
  // and 28. With all positions equal the triangle has no area, so this test checks that calls
  // succeed and reads no pixels.
  std::vector<uint8_t> vertices(48 * 3, 0);
  for (const char* file : {"vs1.vsh", "vs2.vsh", "vs3.vsh", "vs4.vsh"}) {
    device->SetVertexShader(VertexShader(skinnedFvf, ReadSource(file), true));
    device->BeginScene();
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices.data(), 48), D3D_OK) << file;
    device->EndScene();
  }
  device->SetVertexShader(VertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2, ReadSource("details.vsh")));
  device->BeginScene();
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices.data(), 40), D3D_OK) << "details.vsh";
  device->EndScene();
  // Stays bound through the loop below, so each pixel shader is drawn with the vertex shader it is
  // paired with in the lightmap test.
  device->SetVertexShader(VertexShader(D3DFVF_XYZ | D3DFVF_TEX2, ReadSource("lightmap.vsh")));
  for (const char* file : {"lightmap.psh", "DetailLightmap.psh"}) {
    device->SetPixelShader(PixelShader(ReadSource(file)));
    device->BeginScene();
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices.data(), 28), D3D_OK) << file;
    device->EndScene();
  }
}

// Fixed vertex processing feeds a pixel shader; setting no pixel shader returns to the texture stages.
TEST_F(GlShaders, PixelShaderBehindFixedVertexProcessing) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // With identity transforms the fixed pipeline leaves the quad in clip coordinates, so DrawQuad
  // covers the target as it does behind the shaders.
  device->SetTransform(D3DTS_WORLD, &identity);
  device->SetTransform(D3DTS_VIEW, &identity);
  device->SetTransform(D3DTS_PROJECTION, &identity);
  device->SetPixelShader(PixelShader("ps.1.4\ntexcrd r1.rgb, t1\nmul r0.rgb, v0, r1\n+mov r0.a, v0.a\n"));
  device->SetVertexShader(QuadFvf);
  // The diffuse colour is white, so the product shows the second coordinate set itself, including
  // its third coordinate.
  ASSERT_EQ(DrawQuad(0xFFFFFFFF, 0, 0, 1, {0.5f, 1, 0.25f}), D3D_OK);
  ExpectNear(ReadBack()[(H / 2) * W + W / 2], {0.5f, 1, 0.25f}, "fixed vertex, pixel shader");
  // The next draw leaves the second set at zero. Were the pixel shader still active its product
  // would be black, so pure green shows that the texture stages took over.
  device->SetPixelShader(0);
  ASSERT_EQ(DrawQuad(0xFF00FF00), D3D_OK);
  EXPECT_EQ(ReadBack()[(H / 2) * W + W / 2], 0x00FF00u);
}

// Fixed vertex processing feeding the lightmap pixel shader (the lightmapped material) is fogged like the same
// quad drawn by the texture stages, in vertex and in table fog: the quad runs from depth 0.1 to 0.9 across.
TEST_F(GlShaders, FogAppliesBehindAPixelShaderFedByFixedVertexProcessing) {
  struct sLevelVertex {  // XYZ | TEX2
    float x, y, z, u0, v0, u1, v1;
  };
  const sLevelVertex quad[4] = {{-1, 1, 0.1f, 0, 0, 0, 0}, {1, 1, 0.9f, 1, 0, 1, 0}, {-1, -1, 0.1f, 0, 1, 0, 1},
                                {1, -1, 0.9f, 1, 1, 1, 1}};
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  device->SetTransform(D3DTS_WORLD, &identity);
  device->SetTransform(D3DTS_VIEW, &identity);
  device->SetTransform(D3DTS_PROJECTION, &identity);
  // The draws below clear only colour, and without a depth test the depth left by one draw cannot
  // affect the next.
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  Texture(1, 1, {0xFF8040FF}, 0);  // base
  Texture(1, 1, {0xFFC08040}, 1);  // lightmap
  // Stage 0 takes the base alone and stage 1 multiplies it by the lightmap and doubles it, the
  // same arithmetic the lightmap pixel shader is tested for above. That makes this setup a fair
  // reference.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
  const float range[2] = {0.0f, 1.0f};
  DWORD bits[2];
  // The fog range is passed as the bit pattern of a float in a DWORD, so it is copied and not
  // converted: 1.0f must arrive as 0x3F800000, not as 1.
  std::memcpy(bits, range, sizeof bits);
  device->SetRenderState(D3DRS_FOGCOLOR, 0xFF00FF00);
  device->SetRenderState(D3DRS_FOGSTART, bits[0]);
  device->SetRenderState(D3DRS_FOGEND, bits[1]);
  // Selects fixed vertex processing for every draw in this test; the lambda changes only the pixel
  // side, where 0 means the texture stages.
  device->SetVertexShader(D3DFVF_XYZ | D3DFVF_TEX2);
  const DWORD lightmap = PixelShader(ReadSource("lightmap.psh"));
  auto draw = [&](DWORD pixel) {
    device->SetPixelShader(pixel);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, Background, 1.0f, 0);
    device->BeginScene();
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(sLevelVertex)), D3D_OK);
    device->EndScene();
    return ReadBack();
  };
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  // An unfogged picture, kept so that the loop can show that fog changes the near side as well.
  const std::vector<uint32_t> clear = draw(lightmap);
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  const struct {
    const char* name;
    // Each entry sets both modes, one linear and one off, so the mode of the previous round does
    // not carry over.
    DWORD vertexMode, tableMode;
  } modes[] = {{"vertex fog", D3DFOG_LINEAR, D3DFOG_NONE}, {"table fog", D3DFOG_NONE, D3DFOG_LINEAR}};
  for (const auto& mode : modes) {
    device->SetRenderState(D3DRS_FOGVERTEXMODE, mode.vertexMode);
    device->SetRenderState(D3DRS_FOGTABLEMODE, mode.tableMode);
    // Both pictures are drawn under the same fog state, so the difference between them comes from
    // the pixel side alone.
    const std::vector<uint32_t> stages = draw(0), shaded = draw(lightmap);
    ASSERT_EQ(stages.size(), shaded.size());
    // Compares every pixel, and so the whole run of depths, and not just the centre.
    for (size_t i = 0; i < stages.size(); ++i) ExpectNear(shaded[i], Colour(stages[i]), mode.name);
    // The far side is mostly fog colour, the near side mostly the lit base: fog did apply.
    const size_t row = (H / 2) * W;
    // With fog from 0 to 1 the fog share equals the depth. Near the right edge that is about 0.86,
    // so green is roughly 0.14 x 0.25 + 0.86 = 0.90; near the left edge it is about 0.35.
    EXPECT_GT(Colour(shaded[row + W - 2]).g, 0.85f) << mode.name;
    EXPECT_NE(shaded[row + 1], clear[row + 1]) << mode.name;
    EXPECT_LT(Colour(shaded[row + 1]).g, Colour(shaded[row + W - 2]).g) << mode.name;
    // Both modes write the same file names, so returning after the first failure keeps its
    // pictures from being overwritten by the next round.
    if (HasFailure()) {
      test::WritePpm("fog_stages.ppm", stages, int(W), int(H));
      test::WritePpm("fog_pixel_shader.ppm", shaded, int(W), int(H));
      return;
    }
  }
}

}  // namespace
