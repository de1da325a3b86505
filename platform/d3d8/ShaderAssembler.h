// Shader assembly text of the 1.x models (vs.1.0/1.1, ps.1.1-1.4) into tokens. Used by the device-side helper
// library at run time and by the build's shader compiler.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/d3d8/D3D8Types.h"

namespace platform::d3d8 {

// True with the tokens (ending in the end token); false with "line N: reason" in `error`. The result has passed
// the same validation the devices apply to token streams.
bool AssembleShader(const char* text, size_t length, std::vector<DWORD>* tokens, std::string* error);

}  // namespace platform::d3d8
