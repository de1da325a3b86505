// Shader assembly text to tokens: a table of instructions against their expected tokens, and the errors a bad
// source gets (with its line).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d8/D3DX8Shader.h"
#include "platform/d3d8/ShaderAssembler.h"
#include "platform/d3d8/ShaderTokens.h"

namespace {

using platform::d3d8::AssembleShader;

// Checks the shader assembler in both directions: good text must give exact tokens, bad text must
// give a message and no tokens. The first test wraps a table line in a version line, assembles it
// and compares what lies between the version and end tokens. Whole sources with comments and
// co-issue come next, then a table of errors matched by a part of their message. The last test
// goes through D3DXAssembleShader, which hands the same results over as buffers the caller has to
// release.
struct sGolden {
  const char* version;
  const char* line;
  std::vector<DWORD> tokens;  // the instruction's tokens, without the version and end tokens
};

// A token line is the opcode, then the destination, then the sources. In `add r1.xy, -r2.yzwx, c3`
// the destination 0x80030001 has write mask 3 for xy and register 1; the source 0x81390002 has
// modifier 1 for the minus and swizzle 0x39, two bits per component from the lowest up: 1, 2, 3,
// 0. A short swizzle repeats its last component, so .zw becomes 0xFE. In `c[a0.x + 22]` the bit
// 0x2000 marks the relative address and 0x16 is the 22. The numbers of a def are stored as float
// bits.
const sGolden goldens[] = {
    // vertex model: registers, masks, swizzles, negation, relative addressing, outputs
    {"vs.1.1", "mov r0, v0", {0x00000001, 0x800F0000, 0x90E40000}},
    {"vs.1.1", "add r1.xy, -r2.yzwx, c3", {0x00000002, 0x80030001, 0x81390002, 0xA0E40003}},
    {"vs.1.1", "mad r11.w, v15.x, c95.zw, r0", {0x00000004, 0x8008000B, 0x9000000F, 0xA0FE005F, 0x80E40000}},
    {"vs.1.1", "m4x4 oPos, v0, c0", {0x00000014, 0xC00F0000, 0x90E40000, 0xA0E40000}},
    {"vs.1.1", "m3x2 r0.xy, v3, c4", {0x00000018, 0x80030000, 0x90E40003, 0xA0E40004}},
    {"vs.1.1", "mov oD0, v5", {0x00000001, 0xD00F0000, 0x90E40005}},
    {"vs.1.1", "mov oD1.xyz, v6", {0x00000001, 0xD0070001, 0x90E40006}},
    {"vs.1.1", "mov oT7.xy, v14", {0x00000001, 0xE0030007, 0x90E4000E}},
    {"vs.1.1", "mov oFog.x, r0.w", {0x00000001, 0xC0010001, 0x80FF0000}},
    {"vs.1.1", "mov oPts.x, c1.y", {0x00000001, 0xC0010002, 0xA0550001}},
    {"vs.1.1", "mov a0.x, r1.x", {0x00000001, 0xB0010000, 0x80000001}},
    {"vs.1.1", "dp4 r0.x, v0, c[a0.x + 22]", {0x00000009, 0x80010000, 0x90E40000, 0xA0E42016}},
    {"vs.1.1", "dp3 r0.y, v3, c[23 + a0.x].xyz", {0x00000008, 0x80020000, 0x90E40003, 0xA0A42017}},
    {"vs.1.1", "mov r0, c[a0.x]", {0x00000001, 0x800F0000, 0xA0E42000}},
    {"vs.1.1", "rcp r0.w, r0.w", {0x00000006, 0x80080000, 0x80FF0000}},
    {"vs.1.1", "rsq r1, c0.x", {0x00000007, 0x800F0001, 0xA0000000}},
    {"vs.1.1", "expp r0, v0.w", {0x0000004E, 0x800F0000, 0x90FF0000}},
    {"vs.1.1", "logp r0, v0.w", {0x0000004F, 0x800F0000, 0x90FF0000}},
    {"vs.1.1", "exp r0, v0.z", {0x0000000E, 0x800F0000, 0x90AA0000}},
    {"vs.1.1", "log r0, v0.z", {0x0000000F, 0x800F0000, 0x90AA0000}},
    {"vs.1.1", "lit r0, r1", {0x00000010, 0x800F0000, 0x80E40001}},
    {"vs.1.1", "dst r0, r1, r2", {0x00000011, 0x800F0000, 0x80E40001, 0x80E40002}},
    {"vs.1.1", "frc r0.xy, r1", {0x00000013, 0x80030000, 0x80E40001}},
    {"vs.1.1", "slt r0, r1, r2", {0x0000000C, 0x800F0000, 0x80E40001, 0x80E40002}},
    {"vs.1.1", "sge r0, r1, r2", {0x0000000D, 0x800F0000, 0x80E40001, 0x80E40002}},
    {"vs.1.1", "min r0, r1, r2", {0x0000000A, 0x800F0000, 0x80E40001, 0x80E40002}},
    {"vs.1.1", "max r0, r1, -r2", {0x0000000B, 0x800F0000, 0x80E40001, 0x81E40002}},
    {"vs.1.1", "nop", {0x00000000}},
    {"vs.1.1", "def c4, 1.0, 0.5, 0, -2", {0x00000051, 0xA00F0004, 0x3F800000, 0x3F000000, 0x00000000, 0xC0000000}},
    // pixel models: texture instructions, result and source modifiers, co-issue
    {"ps.1.1", "tex t0", {0x00000042, 0xB00F0000}},
    {"ps.1.1", "texcoord t1", {0x00000040, 0xB00F0001}},
    {"ps.1.1", "texkill t3", {0x00000041, 0xB00F0003}},
    {"ps.1.1", "mul_x2 r0.rgb, t0, t1", {0x00000005, 0x81070000, 0xB0E40000, 0xB0E40001}},
    {"ps.1.1", "add_sat r0, t0_bx2, 1-v0", {0x00000002, 0x801F0000, 0xB4E40000, 0x96E40000}},
    {"ps.1.1", "mad_d2 r0, -r1_bias, c0, r0", {0x00000004, 0x8F0F0000, 0x83E40001, 0xA0E40000, 0x80E40000}},
    {"ps.1.1", "mov_x4_sat r1.a, -v1_bx2.b", {0x00000001, 0x82180001, 0x95AA0001}},
    {"ps.1.1", "sub_d8 r0, c7, t3", {0x00000003, 0x8D0F0000, 0xA0E40007, 0xB0E40003}},
    {"ps.1.1", "cnd r0, r0.a, t0, t1", {0x00000050, 0x800F0000, 0x80FF0000, 0xB0E40000, 0xB0E40001}},
    {"ps.1.1", "lrp r0, c0, r0, r1", {0x00000012, 0x800F0000, 0xA0E40000, 0x80E40000, 0x80E40001}},
    {"ps.1.1", "dp3_sat r0, t0_bx2, v0_bx2", {0x00000008, 0x801F0000, 0xB4E40000, 0x94E40000}},
    {"ps.1.1", "texm3x2pad t1, t0_bx2", {0x00000047, 0xB00F0001, 0xB4E40000}},
    {"ps.1.1", "texm3x2tex t2, t0_bx2", {0x00000048, 0xB00F0002, 0xB4E40000}},
    {"ps.1.1", "texreg2ar t1, t0", {0x00000045, 0xB00F0001, 0xB0E40000}},
    {"ps.1.2", "cmp r0, r1, t0, c1", {0x00000058, 0x800F0000, 0x80E40001, 0xB0E40000, 0xA0E40001}},
    {"ps.1.2", "dp4 r0, t0, c1", {0x00000009, 0x800F0000, 0xB0E40000, 0xA0E40001}},
    {"ps.1.4", "texld r0, t0", {0x00000042, 0x800F0000, 0xB0E40000}},
    {"ps.1.4", "texld r5, r2", {0x00000042, 0x800F0005, 0x80E40002}},
    {"ps.1.4", "texcrd r1.rgb, t1_dz", {0x00000040, 0x80070001, 0xB9E40001}},
    {"ps.1.4", "texcrd r1.rgb, t5_dw.xyw", {0x00000040, 0x80070001, 0xBAF40005}},
    {"ps.1.4", "texkill r4", {0x00000041, 0x800F0004}},
    {"ps.1.4", "mov r0, -v0_x2", {0x00000001, 0x800F0000, 0x98E40000}},
    {"ps.1.4", "cnd r0.rg, r1, r2, r3.r", {0x00000050, 0x80030000, 0x80E40001, 0x80E40002, 0x80000003}},
    {"ps.1.4", "phase", {0x0000FFFD}},
    {"ps.1.4", "def c7, 0.25, 0.25, 0.25, 1", {0x00000051, 0xA00F0007, 0x3E800000, 0x3E800000, 0x3E800000, 0x3F800000}},
};

// A line is assembled alone, so an entry must not depend on registers written before it. A line
// that fails to assemble ends the test, while wrong tokens are reported and the loop goes on.
TEST(ShaderAssembler, InstructionsAssembleToTheirTokens) {
  for (const sGolden& g : goldens) {
    const std::string text = std::string(g.version) + "\n" + g.line + "\n";
    std::vector<DWORD> tokens;
    std::string error;
    ASSERT_TRUE(AssembleShader(text.data(), text.size(), &tokens, &error)) << g.line << ": " << error;
    // Guards the range below: with fewer than two tokens, begin + 1 would lie past end - 1.
    ASSERT_GE(tokens.size(), 2u);
    std::vector<DWORD> body(tokens.begin() + 1, tokens.end() - 1);
    EXPECT_EQ(body, g.tokens) << g.line;
    EXPECT_EQ(tokens.back(), 0x0000FFFFu);
    // Works from the spelling in the table: the first letter tells the shader kind and character 5
    // is the minor version, so "ps.1.4" gives 4. The vertex entries are all 1.1.
    const bool pixel = g.version[0] == 'p';
    EXPECT_EQ(tokens.front(), pixel ? D3DPS_VERSION(1, DWORD(g.version[5] - '0')) : D3DVS_VERSION(1, 1)) << g.line;
  }
}

// Comments and blank lines may stand before the version, both comment signs are accepted after an
// instruction, and the version may be written with underscores.
TEST(ShaderAssembler, CommentsBlankLinesCoIssueAndVersionSpellings) {
  const char* text =
      "; a comment\n"
      "\n"
      "ps_1_1   // the other version spelling\n"
      "tex t0 ; sample\n"
      "mul r0.rgb, t0, v0\n"
      "  + mov r0.a, t0.a\n";
  std::vector<DWORD> tokens;
  std::string error;
  ASSERT_TRUE(AssembleShader(text, std::strlen(text), &tokens, &error)) << error;
  // The mov joined by "+" carries the extra bit 0x40000000 in its opcode token, giving 0x40000001.
  // The pair splits the result: mask 7 for rgb in the first, mask 8 for alpha in the second.
  const std::vector<DWORD> expected = {0xFFFF0101, 0x00000042, 0xB00F0000, 0x00000005, 0x80070000, 0xB0E40000,
                                       0x90E40000, 0x40000001, 0x80080000, 0xB0FF0000, 0x0000FFFF};
  EXPECT_EQ(tokens, expected);
}

// Pins the wording of the messages as well as the refusal, so a changed message needs its entry
// here changed too.
TEST(ShaderAssembler, BadSourceIsRefusedWithItsLineAndReason) {
  const struct {
    const char* text;
    const char* expected;  // a part of the message
  } cases[] = {
      {"mov r0, v0\n", "line 1: expected a version"},
      {"vs.1.2\nmov r0, v0\n", "line 1: unsupported version"},
      {"vs.2.0\nmov r0, v0\n", "line 1: expected a version"},
      {"", "no version line"},
      {"vs.1.1\n\nfoo r0, v0\n", "line 3: unknown instruction \"foo\""},
      {"vs.1.1\nmov r0\n", "line 2: mov takes 2 operands, found 1"},
      {"vs.1.1\nmov r0, v0\nmov r12, v0\n", "line 3: destination register 12"},
      {"vs.1.1\nmov r0, c96\n", "line 2: source register 96"},
      {"vs.1.1\nmov r0, v16\n", "line 2: source register 16"},
      {"vs.1.1\nmov r0, x3\n", "line 2: unknown register \"x3\""},
      {"vs.1.1\nmov r0.yx, v0\n", "line 2: bad write mask"},
      {"vs.1.1\nmov r0, v0.xyzwx\n", "line 2: bad swizzle"},
      {"vs.1.1\nmov r0, v0.q\n", "line 2: bad swizzle"},
      {"vs.1.1\nmov_sat r0, v0\n", "line 2: result modifiers in a vertex shader"},
      {"vs.1.1\nmov r0, v0_bx2\n", "line 2: source modifier 4 in a vertex shader"},
      {"vs.1.1\nmov a0.y, r0.x\n", "line 2: a0 is written by mov a0.x alone"},
      {"vs.1.1\nmov r0, c[a0.x + 99]\n", "line 2: source register 99"},
      {"vs.1.1\nmov r0, c[a0.y + 1]\n", "line 2: bad constant address"},
      {"vs.1.1\nm4x4 oPos, v0, c93\n", "line 2: source register 93"},
      {"ps.1.1\nrcp r0, c0\n", "line 2: unknown instruction \"rcp\""},
      {"ps.1.1\nmov r0, t0_x2\n", "line 2: source modifier needs ps.1.4"},
      {"ps.1.1\nmov r2, t0\n", "line 2: destination register 2"},
      {"ps.1.1\nphase\n", "line 2: phase needs ps.1.4"},
      {"ps.1.4\ntexld r0, t0\nphase\nphase\n", "line 4: second phase marker"},
      {"ps.1.1\nmul_x3 r0, t0, t1\n", "line 2: unknown instruction modifier"},
      {"ps.1.1\ndef c0, 1, 2, x, 4\n", "line 2: \"x\" is not a number"},
      {"ps.1.1\ndef c8, 1, 2, 3, 4\n", "line 2: def of a register other than a constant"},
      {"ps.1.1\ntex r0\n", "line 2: texture instruction writing a register other than t#"},
      {"vs.1.1\n+mov r0, v0\n", "line 2: misplaced co-issue"},
  };
  for (const auto& c : cases) {
    std::vector<DWORD> tokens;
    std::string error;
    EXPECT_FALSE(AssembleShader(c.text, std::strlen(c.text), &tokens, &error)) << c.text;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " gave: " << error;
    // Instructions before the bad one must not leave a partial token list behind, as with the
    // second mov of a source.
    EXPECT_TRUE(tokens.empty());
  }
}

// Covers what the wrapper adds to the assembler: which outputs are set or cleared, their sizes,
// and the result codes.
TEST(ShaderAssembler, TheHelperLibraryCallHandsBackTokensOrErrorText) {
  const char* good = "vs.1.1\nmov oPos, v0\n";
  // `constants` starts as a made-up non-null pointer that must not be used; finding null
  // afterwards proves the call wrote to it.
  LPD3DXBUFFER constants = reinterpret_cast<LPD3DXBUFFER>(1), compiled = nullptr, errors = nullptr;
  ASSERT_EQ(D3DXAssembleShader(good, UINT(std::strlen(good)), 0, &constants, &compiled, &errors), D3D_OK);
  EXPECT_EQ(constants, nullptr);
  EXPECT_EQ(errors, nullptr);
  ASSERT_NE(compiled, nullptr);
  // Version, mov, destination, source and end make five tokens, so the end token is at index 4.
  ASSERT_EQ(compiled->GetBufferSize(), 5 * sizeof(DWORD));
  const DWORD* tokens = static_cast<const DWORD*>(compiled->GetBufferPointer());
  EXPECT_EQ(tokens[0], D3DVS_VERSION(1, 1));
  EXPECT_EQ(tokens[4], 0x0000FFFFu);
  compiled->Release();

  const char* bad = "vs.1.1\nmov oPos, v99\n";
  // `compiled` still holds the released buffer's address, so the null check below shows that a
  // failure clears it. Passing null for the constants is allowed.
  EXPECT_EQ(D3DXAssembleShader(bad, UINT(std::strlen(bad)), 0, nullptr, &compiled, &errors), D3DXERR_INVALIDDATA);
  EXPECT_EQ(compiled, nullptr);
  ASSERT_NE(errors, nullptr);
  // Read as a C string, so the buffer has to include the closing zero.
  EXPECT_STREQ(static_cast<const char*>(errors->GetBufferPointer()), "line 2: source register 99 of type 1 out of range");
  errors->Release();
  // A null place for the compiled shader is a wrong call, not bad source, hence D3DERR_INVALIDCALL
  // instead of D3DXERR_INVALIDDATA, even though the length 5 covers just "vs.1.".
  EXPECT_EQ(D3DXAssembleShader(good, 5, 0, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
}

}  // namespace
