// Translated shader programs on the GL device: one GL program per (vertex shader, pixel shader or fixed
// fragment stage, draw state) combination, built on first use.
#pragma once
#include <map>
#include <string>

#include "platform/d3d8/GlInternal.h"
#include "platform/d3d8/ShaderTranslator.h"

namespace platform::d3d8 {

// Compared as bytes: made zeroed, handles first, bytes after.
struct sShadedKey {
  DWORD vertexShader = 0, pixelShader = 0;  // 0: that half is the fixed pipeline
  sPixelShaderKey pixel;
  uint8_t clipControl = 0, flat = 0;
  sFixedKey fixed;  // the fixed half's key
};

struct sGlShadedProgram {
  GLuint program = 0;
  GLint vertexConstants = -1, pixelConstants = -1;
  sGlProgram fixed;  // the uniforms of a fixed half and those both kinds share (same name)
};

class cGlShaderPrograms {
 public:
  ~cGlShaderPrograms();
  // Null when the program cannot be built (logged once).
  const sGlShadedProgram* Get(const sShadedKey& key, const sShaderProgram* vertex, const sShaderProgram* pixel);
  void Forget(DWORD handle);  // drops the programs made from a deleted shader
  void Clear();
  size_t Count() const { return programs.size(); }

 private:
  std::map<std::string, sGlShadedProgram> programs;
};

}  // namespace platform::d3d8
