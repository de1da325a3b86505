// libFuzzer target over the shader input paths: token validation and GLSL translation of whatever validates,
// vertex declarations, and the assembler on text. The first byte picks the path; one path puts a version token in
// front and an end token behind the bytes, so that most inputs reach the instruction checks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d8/ShaderAssembler.h"
#include "platform/d3d8/ShaderTokens.h"
#include "platform/d3d8/ShaderTranslator.h"
#include "platform/d3d8/VertexDeclaration.h"

using namespace platform::d3d8;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t selector = data[0];
  const uint8_t mode = selector % 4;
  ++data;
  --size;
  if (mode == 3) {
    std::vector<DWORD> tokens;
    std::string error;
    if (AssembleShader(reinterpret_cast<const char*>(data), size, &tokens, &error)) {
      sShaderProgram program;
      if (!ParseShader(tokens.data(), tokens.size(), &program, &error)) __builtin_trap();  // the assembler validates
    }
    return 0;
  }
  std::vector<DWORD> tokens(size / 4);
  if (!tokens.empty()) std::memcpy(tokens.data(), data, tokens.size() * 4);
  if (mode == 1) {
    static const DWORD versions[] = {0xFFFE0100, 0xFFFE0101, 0xFFFF0101, 0xFFFF0102, 0xFFFF0103, 0xFFFF0104};
    tokens.insert(tokens.begin(), versions[(selector / 4) % 6]);
    tokens.push_back(0x0000FFFF);
  }
  if (mode == 2) {
    sVertexDeclaration declaration;
    std::string error;
    ParseDeclaration(tokens.data(), tokens.size(), &declaration, &error);
    return 0;
  }
  sShaderProgram program;
  std::string error;
  if (!ParseShader(tokens.data(), tokens.size(), &program, &error)) return 0;
  if (!CheckTranslatable(program, &error)) return 0;
  if (program.pixel) {
    sPixelShaderKey key;
    for (unsigned i = 0; i < PsStageCount; ++i) key.sampler[i] = uint8_t((size + i) % 3);
    key.fog = 1;
    key.alphaFunc = uint8_t(size % 9);
    PixelShaderGlsl(program, key, size & 1);
  } else {
    VertexShaderGlsl(program, size & 1, size & 2);
  }
  return 0;
}
