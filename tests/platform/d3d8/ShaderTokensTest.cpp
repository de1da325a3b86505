// Token streams and declarations as outside input: hostile streams are refused without reading past their end,
// declarations from vertex formats, and the devices' shader calls on the recording device.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/d3d8/D3DX8Shader.h"
#include "platform/d3d8/RecordingDevice.h"
#include "platform/d3d8/ShaderAssembler.h"
#include "platform/d3d8/ShaderTokens.h"
#include "platform/d3d8/ShaderTranslator.h"
#include "platform/d3d8/VertexDeclaration.h"

namespace {

using namespace platform::d3d8;

// Checks that malformed shader streams and vertex declarations are turned down with a message, and
// that sound ones are parsed, counted and accepted by the device. The first tests call the parsing
// functions directly with an explicit length, while the later ones go through a device that
// records its draws instead of showing them. Most streams are written as raw tokens: a version
// token, then instructions whose parameters carry register type and number, then the end token.
// The fixture's device tests also need the global backend to be switched before the device is made
// and switched back afterwards.
constexpr DWORD Vs11 = 0xFFFE0101, Ps14 = 0xFFFF0104, End = 0x0000FFFF;

// The parsed program is thrown away, so this answers only whether the stream is accepted. Callers
// that don't need the reason leave error null.
bool Parses(const std::vector<DWORD>& tokens, std::string* error = nullptr) {
  sShaderProgram program;
  return ParseShader(tokens.data(), tokens.size(), &program, error);
}

TEST(ShaderTokens, HostileStreamsAreRefused) {
  const float nan = __builtin_nanf("");
  // A NaN can't be written as an integer literal by value, so its bit pattern is copied into a
  // token with memcpy, which avoids an aliasing cast.
  DWORD nanBits;
  std::memcpy(&nanBits, &nan, 4);
  // Rows sit just past a limit where there is one. For example, 0xA0E4005D names c93, and the four
  // rows of a 4x4 matrix product would then read c93 to c96, one past c95. Likewise 0x0005FFFE
  // announces a comment of five tokens when only three follow.
  const struct {
    const char* what;
    std::vector<DWORD> tokens;
  } cases[] = {
      {"empty", {}},
      {"version alone, no end", {Vs11}},
      {"vs 2.0 version", {0xFFFE0200, End}},
      {"ps 1.5 version", {0xFFFF0105, End}},
      {"not a version", {0x12345678, End}},
      {"unknown opcode", {Vs11, 0x00000030, End}},
      {"reserved instruction bits", {Vs11, 0x00010001, 0x800F0000, 0x90E40000, End}},
      {"instruction cut short", {Vs11, 0x00000001, 0x800F0000}},
      {"parameter without its marker bit", {Vs11, 0x00000001, 0x000F0000, 0x90E40000, End}},
      {"temp past r11", {Vs11, 0x00000001, 0x800F000C, 0x90E40000, End}},
      {"input past v15", {Vs11, 0x00000001, 0x800F0000, 0x90E40010, End}},
      {"constant past c95", {Vs11, 0x00000001, 0x800F0000, 0xA0E40060, End}},
      {"huge register number", {Vs11, 0x00000001, 0x800F0000, 0xA0E40FFF, End}},
      {"matrix rows past c95", {Vs11, 0x00000014, 0xC00F0000, 0x90E40000, 0xA0E4005D, End}},
      {"relative address past c95", {Vs11, 0x00000001, 0x800F0000, 0xA0E42060, End}},
      {"relative input", {Vs11, 0x00000001, 0x800F0000, 0x90E42000, End}},
      {"writing an input", {Vs11, 0x00000001, 0x900F0000, 0x90E40000, End}},
      {"texture output past oT7", {Vs11, 0x00000001, 0xE00F0008, 0x90E40000, End}},
      {"empty write mask", {Vs11, 0x00000001, 0x80000000, 0x90E40000, End}},
      {"unknown source modifier", {Ps14, 0x00000001, 0x800F0000, 0x9BE40000, End}},
      {"relative in a pixel shader", {Ps14, 0x00000001, 0x800F0000, 0xA0E42000, End}},
      {"pixel constant past c7", {Ps14, 0x00000001, 0x800F0000, 0xA0E40008, End}},
      {"unknown result shift", {Ps14, 0x00000001, 0x840F0000, 0x90E40000, End}},
      {"unknown result modifier", {Ps14, 0x00000001, 0x802F0000, 0x90E40000, End}},
      {"co-issue first", {Ps14, 0x40000001, 0x800F0000, 0x90E40000, End}},
      {"comment past the end", {Vs11, 0x0005FFFE, 1, 2, End}},
      {"def cut short", {Vs11, 0x00000051, 0xA00F0000, 0x3F800000, End}},
      {"def with NaN", {Vs11, 0x00000051, 0xA00F0000, nanBits, 0, 0, 0, End}},
      {"def of a temp", {Vs11, 0x00000051, 0x800F0000, 0, 0, 0, 0, End}},
      {"malformed end", {Vs11, 0x8000FFFF}},
      {"vertex-only instruction in a pixel shader", {Ps14, 0x00000006, 0x800F0000, 0x80E40000, End}},
      {"two phases", {Ps14, 0x0000FFFD, 0x0000FFFD, End}},
  };
  for (const auto& c : cases) {
    // A fresh string for each row, so a message left by an earlier row can't satisfy the check
    // that a refusal gives a reason.
    std::string error;
    EXPECT_FALSE(Parses(c.tokens, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  // A null stream counts as zero tokens even when the length claims four.
  EXPECT_EQ(ShaderTokenCount(nullptr, 4), 0u);
}

TEST(ShaderTokens, ParsingStopsAtTheGivenLengthAndCountsTheStream) {
  // Seven tokens: the version, a comment header announcing one token, that token, a three-token
  // mov from v0 to oPos, and the end. 0xDEADBEEF is no valid instruction, so the stream parses
  // only if the comment body is skipped.
  const std::vector<DWORD> good = {Vs11, 0x0001FFFE, 0xDEADBEEF, 0x00000001, 0xC00F0000, 0x90E40000, End};
  EXPECT_TRUE(Parses(good));
  // The count covers the version and the end token too, so it equals the full seven.
  EXPECT_EQ(ShaderTokenCount(good.data(), good.size()), good.size());
  // Every cut of the stream is refused: nothing is read past the length given.
  for (size_t n = 0; n < good.size(); ++n) {
    // The cut is copied into its own vector rather than passed as a shorter length over the good
    // stream, so a read past n leaves the allocation and a memory checker can notice it.
    std::vector<DWORD> cut(good.begin(), good.begin() + long(n));
    EXPECT_FALSE(Parses(cut)) << n;
    EXPECT_EQ(ShaderTokenCount(cut.data(), cut.size()), 0u);
  }
}

// Parsing and translating are separate gates: a stream can be well formed and still use something
// the translator does not support. Each case must therefore pass ParseShader before
// CheckTranslatable turns it down.
TEST(ShaderTokens, TheTranslatorRefusesWhatItDoesNotOffer) {
  const char* text = "ps.1.1\ntex t0\ntexbem t1, t0\nmov r0, t1\n";
  std::vector<DWORD> tokens;
  std::string error;
  ASSERT_TRUE(AssembleShader(text, std::strlen(text), &tokens, &error)) << error;
  sShaderProgram program;
  ASSERT_TRUE(ParseShader(tokens.data(), tokens.size(), &program, &error));
  EXPECT_FALSE(CheckTranslatable(program, &error));
  // The exact wording is compared, so changing this message in the translator means changing it
  // here.
  EXPECT_EQ(error, "texbem is not offered by this device");

  // texm3x2tex on t0 would read a row from below t0.
  const std::vector<DWORD> lowRow = {0xFFFF0101, D3DSIO_TEXM3x2TEX, 0xB00F0000, 0xB0E40001, End};
  // The parse has to succeed here, otherwise the refusal below would say nothing about the
  // translator's own row check.
  ASSERT_TRUE(ParseShader(lowRow.data(), lowRow.size(), &program, &error)) << error;
  EXPECT_FALSE(CheckTranslatable(program, &error));
}

// Follows one declaration from vertex format to tokens, through the parser to byte offsets, then
// through the in-place rewrite of the blend indices. A second format with every kind of element
// checks the upper end.
TEST(VertexDeclaration, FormatsBecomeDeclarations) {
  DWORD declaration[MAX_FVF_DECL_SIZE] = {};
  // The skinning format: three weights and four packed index bytes, normal, one coordinate pair (48 bytes).
  const DWORD skinned = D3DFVF_XYZB4 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_TEX1;
  ASSERT_EQ(D3DXDeclaratorFromFVF(skinned, declaration), D3D_OK);
  // Elements come in the order they lie in the vertex. XYZB4 has four blend values, but the last
  // one holds the packed indices, which leaves a FLOAT3 of weights.
  const DWORD expected[] = {D3DVSD_STREAM(0),
                            D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3),
                            D3DVSD_REG(D3DVSDE_BLENDWEIGHT, D3DVSDT_FLOAT3),
                            D3DVSD_REG(D3DVSDE_BLENDINDICES, D3DVSDT_UBYTE4),
                            D3DVSD_REG(D3DVSDE_NORMAL, D3DVSDT_FLOAT3),
                            D3DVSD_REG(D3DVSDE_TEXCOORD0, D3DVSDT_FLOAT2),
                            D3DVSD_END()};
  EXPECT_EQ(std::vector<DWORD>(declaration, declaration + 7), std::vector<DWORD>(expected, expected + 7));
  // Pins the token layout: token type 2 in the top three bits gives 0x40000000, data type 5
  // shifted by 16 gives 0x00050000, and the register number 2 sits in the low bits.
  EXPECT_EQ(D3DVSD_REG(2, D3DVSDT_UBYTE4), 0x40050002u);

  sVertexDeclaration parsed;
  std::string error;
  // The whole array is passed although only seven tokens are in use, so the parser has to stop at
  // the end token and not at the length.
  ASSERT_TRUE(ParseDeclaration(declaration, MAX_FVF_DECL_SIZE, &parsed, &error)) << error;
  EXPECT_EQ(parsed.size, 48u);
  ASSERT_EQ(parsed.elements.size(), 5u);
  // The stream token yields no element, so elements[2] comes from declaration[3]. Its offset is 12
  // bytes of position plus 12 of weights, which is 24; the four index bytes put the normal at 28,
  // and its 12 bytes put the coordinates at 40.
  EXPECT_EQ(parsed.elements[2].reg, 2u);
  EXPECT_EQ(parsed.elements[2].offset, 24u);
  EXPECT_EQ(parsed.elements[3].offset, 28u);
  EXPECT_EQ(parsed.elements[4].offset, 40u);

  // The renderer's rewrite: the packed indices arrive as a colour.
  EXPECT_TRUE(DeclareBlendIndicesAsColour(declaration, MAX_FVF_DECL_SIZE));
  EXPECT_EQ(declaration[3], D3DVSD_REG(D3DVSDE_BLENDINDICES, D3DVSDT_D3DCOLOR));
  // The first call already changed the type in the array, so a second one has nothing to rewrite
  // and reports false.
  EXPECT_FALSE(DeclareBlendIndicesAsColour(declaration, MAX_FVF_DECL_SIZE));

  // Every element at once still fits the library's limit; colours, sizes and sets land on their registers.
  const DWORD everything = D3DFVF_XYZB5 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE |
                           D3DFVF_SPECULAR | D3DFVF_TEX8 | D3DFVF_TEXCOORDSIZE1(0) | D3DFVF_TEXCOORDSIZE4(7);
  ASSERT_EQ(D3DXDeclaratorFromFVF(everything, declaration), D3D_OK);
  ASSERT_TRUE(ParseDeclaration(declaration, MAX_FVF_DECL_SIZE, &parsed, &error)) << error;
  // Seven elements from position to specular, plus eight coordinate sets, make 15. With nothing
  // left out, each element's index equals its register number: diffuse is 5, and the sets run from
  // 7 to 14.
  ASSERT_EQ(parsed.elements.size(), 15u);
  EXPECT_EQ(parsed.elements[5].type, D3DVSDT_D3DCOLOR);
  EXPECT_EQ(parsed.elements[5].reg, D3DVSDE_DIFFUSE);
  EXPECT_EQ(parsed.elements[7].type, D3DVSDT_FLOAT1);
  EXPECT_EQ(parsed.elements[14].reg, 14u);
  EXPECT_EQ(parsed.elements[14].type, D3DVSDT_FLOAT4);
  // A format without a position can't be declared, and neither can one with nowhere to write the
  // result.
  EXPECT_EQ(D3DXDeclaratorFromFVF(0, declaration), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXDeclaratorFromFVF(D3DFVF_XYZ, nullptr), D3DERR_INVALIDCALL);
}

TEST(VertexDeclaration, HostileDeclarationsAreRefused) {
  const float inf = __builtin_inff();
  DWORD infBits;
  std::memcpy(&infBits, &inf, 4);
  const DWORD reg0 = D3DVSD_REG(0, D3DVSDT_FLOAT3);
  // As with the shader streams, rows break one rule each. D3DVSD_CONST(95, 2) brings all eight of
  // its values but would fill c95 and c96, while the extension token announces four more tokens
  // and only one follows.
  const struct {
    const char* what;
    std::vector<DWORD> tokens;
  } cases[] = {
      {"no end", {D3DVSD_STREAM(0), reg0}},
      {"stream 1", {D3DVSD_STREAM(1), reg0, D3DVSD_END()}},
      {"tessellator stream", {D3DVSD_STREAM(0) | 0x10000000, D3DVSD_END()}},
      {"data before a stream", {reg0, D3DVSD_END()}},
      {"register 16", {D3DVSD_STREAM(0), D3DVSD_REG(16, D3DVSDT_FLOAT3), D3DVSD_END()}},
      {"unknown type", {D3DVSD_STREAM(0), D3DVSD_REG(0, 9), D3DVSD_END()}},
      {"register twice", {D3DVSD_STREAM(0), reg0, reg0, D3DVSD_END()}},
      {"constants past c95", {D3DVSD_CONST(95, 2), 0, 0, 0, 0, 0, 0, 0, 0, D3DVSD_END()}},
      {"constants cut short", {D3DVSD_CONST(0, 1), 0, 0}},
      {"infinite constant", {D3DVSD_CONST(0, 1), infBits, 0, 0, 0, D3DVSD_END()}},
      {"tessellator token", {3u << 29, D3DVSD_END()}},
      {"extension past the end", {(5u << 29) | (4u << 24), 0}},
  };
  for (const auto& c : cases) {
    sVertexDeclaration parsed;
    std::string error;
    EXPECT_FALSE(ParseDeclaration(c.tokens.data(), c.tokens.size(), &parsed, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

// Gives each test its own 64x64 windowed device on the recording backend, with no window handle
// needed.
class RecordingShaders : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetRecordingSetup();
    // The backend is a global choice, so it is made before Direct3DCreate8 and undone in TearDown.
    platform::SetD3D8Backend(platform::eD3D8Backend::Recording);
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = 64;
    params.BackBufferHeight = 64;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = TRUE;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device),
              D3D_OK);
    // The same device seen through its recording type, which gives access to the list of draws.
    // TearDown doesn't release it separately, so it must not be used once device is gone.
    recording = platform::AsRecordingDevice(device);
    ASSERT_NE(recording, nullptr);
  }
  void TearDown() override {
    // GoogleTest runs TearDown even when an assertion in SetUp has failed, so either pointer may
    // still be null. The device goes before the object that created it.
    if (device) device->Release();
    if (d3d) d3d->Release();
    platform::SetD3D8Backend(platform::eD3D8Backend::OpenGL);
  }
  std::vector<DWORD> Assemble(const char* text) {
    std::vector<DWORD> tokens;
    std::string error;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and can't be used
    // in a function that returns one. After a failure the test goes on with whatever tokens there
    // are.
    EXPECT_TRUE(AssembleShader(text, std::strlen(text), &tokens, &error)) << error;
    return tokens;
  }

  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  platform::cRecordingDevice* recording = nullptr;
};

// Walks a pair of shaders through their whole life, and checks at the draw that the recorded state
// holds the handles and constants set before it.
TEST_F(RecordingShaders, ShadersAreCreatedSetRecordedAndDeleted) {
  D3DCAPS8 caps{};
  ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.VertexShaderVersion, D3DVS_VERSION(1, 1));
  EXPECT_EQ(caps.PixelShaderVersion, D3DPS_VERSION(1, 4));
  EXPECT_EQ(caps.MaxVertexShaderConst, 96u);

  DWORD declaration[MAX_FVF_DECL_SIZE];
  ASSERT_EQ(D3DXDeclaratorFromFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE, declaration), D3D_OK);
  // The registers must match the declaration: position arrives in v0 and diffuse in v5. m4x4 reads
  // four rows, c0 to c3, which the SetVertexShaderConstant call below fills.
  const std::vector<DWORD> vs = Assemble("vs.1.1\nm4x4 oPos, v0, c0\nmov oD0, v5\n");
  const std::vector<DWORD> ps = Assemble("ps.1.1\nmov r0, v0\n");
  DWORD vertexHandle = 0, pixelHandle = 0;
  ASSERT_EQ(device->CreateVertexShader(declaration, vs.data(), &vertexHandle, D3DUSAGE_SOFTWAREPROCESSING), D3D_OK);
  // SetVertexShader takes either a vertex format or a shader handle. Bit 0 is reserved in format
  // codes, so having it set marks a handle.
  EXPECT_EQ(vertexHandle & 1, 1u);
  ASSERT_EQ(device->CreatePixelShader(ps.data(), &pixelHandle), D3D_OK);
  // Zero stands for no pixel shader, so it can't be given out as a handle.
  EXPECT_NE(pixelHandle, 0u);
  // A vertex stream handed to the pixel side, and the other way round, is refused.
  DWORD wrong = 0;
  EXPECT_EQ(device->CreatePixelShader(vs.data(), &wrong), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->CreateVertexShader(declaration, ps.data(), &wrong, 0), D3DERR_INVALIDCALL);
  // A refused creation leaves the caller's handle as it was.
  EXPECT_EQ(wrong, 0u);

  ASSERT_EQ(device->SetVertexShader(vertexHandle), D3D_OK);
  ASSERT_EQ(device->SetPixelShader(pixelHandle), D3D_OK);
  const float wvp[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  ASSERT_EQ(device->SetVertexShaderConstant(0, wvp, 4), D3D_OK);
  const float half[4] = {-0.5f, -0.5f, -0.5f, -0.5f};
  ASSERT_EQ(device->SetPixelShaderConstant(0, half, 1), D3D_OK);
  // Two registers from c95 would reach c96, one past the 96 the caps report.
  EXPECT_EQ(device->SetVertexShaderConstant(95, wvp, 2), D3DERR_INVALIDCALL);

  // Three floats and a colour make 16 bytes, the size the declaration describes and the stride of
  // the first draw. The second draw's 12 would cut off the colour.
  struct {
    float x, y, z;
    D3DCOLOR colour;
  } triangle[3] = {{0, 0, 0, 0xFFFFFFFF}, {1, 0, 0, 0xFFFFFFFF}, {0, 1, 0, 0xFFFFFFFF}};
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, 16), D3D_OK);
  // The stride must hold the declared vertex.
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, 12), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  // Only the accepted draw is in the list; the one refused for its stride left no record.
  ASSERT_EQ(recording->draws.size(), 1u);
  const platform::sRecordedDraw& draw = recording->draws[0];
  EXPECT_EQ(draw.state.vertexShader, vertexHandle);
  EXPECT_EQ(draw.state.pixelShader, pixelHandle);
  // Register 3, component 3 is wvp[15], the last float uploaded, so this shows that all four
  // registers arrived.
  EXPECT_EQ(draw.state.vertexConstant[3][3], 1.0f);
  EXPECT_EQ(draw.state.pixelConstant[0][2], -0.5f);

  // The shader is still set when it is deleted. The device has to unset it, so the current handle
  // reads zero afterwards, and the old handle is refused for a second delete or a new set.
  EXPECT_EQ(device->DeletePixelShader(pixelHandle), D3D_OK);
  EXPECT_EQ(device->DeletePixelShader(pixelHandle), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetPixelShader(pixelHandle), D3DERR_INVALIDCALL);
  // Starts at 1 so that the zero below must have been written by GetPixelShader.
  DWORD current = 1;
  device->GetPixelShader(&current);
  EXPECT_EQ(current, 0u);
  EXPECT_EQ(device->DeleteVertexShader(vertexHandle), D3D_OK);
  device->GetVertexShader(&current);
  EXPECT_EQ(current, 0u);
  EXPECT_EQ(device->SetVertexShader(vertexHandle), D3DERR_INVALIDCALL);
}

// Constants in a declaration belong to the shader and reach the device's registers when it is set,
// not when it is created. The test reads c10 before and after SetVertexShader to tell the two
// apart.
TEST_F(RecordingShaders, DeclarationConstantsLoadWhenTheShaderIsSet) {
  float value[4] = {1, 2, 3, 4};
  DWORD bits[4];
  std::memcpy(bits, value, sizeof bits);
  // The constant token covers one register, so exactly four raw float patterns follow it before
  // the next token.
  const DWORD declaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_CONST(10, 1),
                               bits[0], bits[1], bits[2], bits[3], D3DVSD_END()};
  const std::vector<DWORD> vs = Assemble("vs.1.1\nmov oPos, v0\n");
  DWORD handle = 0;
  ASSERT_EQ(device->CreateVertexShader(declaration, vs.data(), &handle, 0), D3D_OK);
  float read[4] = {};
  device->GetVertexShaderConstant(10, read, 1);
  EXPECT_EQ(read[0], 0.0f);
  ASSERT_EQ(device->SetVertexShader(handle), D3D_OK);
  device->GetVertexShaderConstant(10, read, 1);
  EXPECT_EQ(read[3], 4.0f);
}

TEST_F(RecordingShaders, HostileStreamsAndDeclarationsAreRefusedByTheDevice) {
  DWORD declaration[MAX_FVF_DECL_SIZE];
  ASSERT_EQ(D3DXDeclaratorFromFVF(D3DFVF_XYZ, declaration), D3D_OK);
  // The interface gives no length: a stream is read to its end token, so these all stop at their fault.
  const DWORD unknownOpcode[] = {Vs11, 0x00000030, End};
  // The destination oPos is valid; the fault is the source, 0x90E40020, which names v32 when
  // inputs end at v15.
  const DWORD badRegister[] = {Vs11, 0x00000001, 0xC00F0000, 0x90E40020, End};
  const DWORD badDeclaration[] = {D3DVSD_STREAM(3), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()};
  const std::vector<DWORD> good = Assemble("vs.1.1\nmov oPos, v0\n");
  DWORD handle = 0;
  EXPECT_EQ(device->CreateVertexShader(declaration, unknownOpcode, &handle, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->CreateVertexShader(declaration, badRegister, &handle, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->CreateVertexShader(badDeclaration, good.data(), &handle, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->CreateVertexShader(declaration, nullptr, &handle, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->CreateVertexShader(nullptr, good.data(), &handle, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->CreatePixelShader(nullptr, &handle), D3DERR_INVALIDCALL);
  // One handle was shared by all the refused calls, so zero here shows that none of them wrote to
  // it.
  EXPECT_EQ(handle, 0u);
  // 0x7F is odd, so it has the form of a shader handle and not of a vertex format.
  EXPECT_EQ(device->SetVertexShader(0x7F), D3DERR_INVALIDCALL);  // never created
}

}  // namespace
