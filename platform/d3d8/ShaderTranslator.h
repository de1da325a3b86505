// Validated 1.x shader programs as GLSL 3.30 sources. The vertex side writes the varyings the fixed-function
// fragment stage reads (vDiffuse, vSpecular, vStage0-7) plus vFog, so a vertex shader pairs with either a translated
// pixel shader or the texture-stage program.
#pragma once
#include <string>

#include "platform/d3d8/ShaderTokens.h"

namespace platform::d3d8 {

constexpr unsigned PsStageCount = 6;

// What a pixel program depends on besides its tokens.
struct sPixelShaderKey {
  uint8_t sampler[PsStageCount] = {};  // 0 none bound, 1 2D, 2 cube
  uint8_t fog = 0;                     // blend toward uFogColour by vFog
  uint8_t fogTable = 0;                // with fog: D3DFOGMODE turning vFog (eye depth) into the factor, 0: vFog is it
  uint8_t alphaFunc = 0;               // 0: no alpha test, else the compare function
};

// False with a reason for an instruction the translator does not offer.
bool CheckTranslatable(const sShaderProgram& program, std::string* error);

// Whether a vertex program sets the point size (oPts); the device then lets the program size its points.
bool WritesPointSize(const sShaderProgram& program);

// Uniforms: vertex uVc[96], uPixel (half a pixel in clip units); pixel uPc[8], uFogColour, uFog (table fog:
// start, end, density), uAlphaRef, samplers uTexture0-5.
std::string VertexShaderGlsl(const sShaderProgram& program, bool clipControl, bool flat);
std::string PixelShaderGlsl(const sShaderProgram& program, const sPixelShaderKey& key, bool flat);
// The fog factor (GLSL) of the distance expression `d` in D3DFOGMODE `mode` from uFog; 1 meaning no fog.
std::string FogFactorGlsl(uint8_t mode, const char* d);
// The alpha test of a fragment program (D3DCMPFUNC against uAlphaRef on the 0-255 scale) on the vec4 `colour`;
// empty for none or ALWAYS.
std::string AlphaTestGlsl(uint8_t alphaFunc, const std::string& colour);

}  // namespace platform::d3d8
