/*
 * Keeps the shaders a device has created, by handle, and does its checking at creation. A function
 * stream is parsed, then tested for translatability, then matched against the expected kind. An
 * object enters its map only after all of that has passed, so a refused call leaves the table as
 * it was.
 */
#include "platform/d3d8/ShaderTable.h"

#include <cstdio>

#include "platform/d3d8/ShaderTranslator.h"

namespace platform::d3d8 {
namespace {

// The interface passes token streams without a length: they are read up to their end token, never further than
// MaxShaderTokens.
bool ReadProgram(const DWORD* function, bool pixel, sShaderProgram* program) {
  std::string error;
  if (!ParseShader(function, MaxShaderTokens, program, &error) || !CheckTranslatable(*program, &error)) {
    std::fprintf(stderr, "d3d8: shader refused: %s\n", error.c_str());
    return false;
  }
  // ParseShader takes either kind and sets `pixel` from the version token, so a mismatch can be
  // seen only after parsing.
  if (program->pixel != pixel) {
    std::fprintf(stderr, "d3d8: shader refused: a %s shader where a %s shader belongs\n", program->pixel ? "pixel" : "vertex",
             pixel ? "pixel" : "vertex");
    return false;
  }
  return true;
}

}  // namespace

HRESULT cShaderTable::AddVertex(DWORD handle, const DWORD* declaration, const DWORD* function, DWORD usage) {
  auto object = std::make_unique<sVertexShaderObject>();
  std::string error;
  if (!ParseDeclaration(declaration, MaxShaderTokens, &object->declaration, &error)) {
    std::fprintf(stderr, "d3d8: vertex declaration refused: %s\n", error.c_str());
    return D3DERR_INVALIDCALL;
  }
  // A declaration without a function asks for fixed-function processing of declared data: not offered.
  if (!function || !ReadProgram(function, false, &object->program)) return D3DERR_INVALIDCALL;
  object->usage = usage;
  // Storing under a handle already in use destroys the earlier object, and with it what Vertex
  // returned for that handle.
  vertex[handle] = std::move(object);
  return D3D_OK;
}

HRESULT cShaderTable::AddPixel(DWORD handle, const DWORD* function) {
  auto object = std::make_unique<sPixelShaderObject>();
  if (!function || !ReadProgram(function, true, &object->program)) return D3DERR_INVALIDCALL;
  pixel[handle] = std::move(object);
  return D3D_OK;
}

// Null for an unknown handle. The table keeps ownership; the pointer lasts until the handle is
// removed or added again.
const sVertexShaderObject* cShaderTable::Vertex(DWORD handle) const {
  const auto found = vertex.find(handle);
  return found == vertex.end() ? nullptr : found->second.get();
}

const sPixelShaderObject* cShaderTable::Pixel(DWORD handle) const {
  const auto found = pixel.find(handle);
  return found == pixel.end() ? nullptr : found->second.get();
}

bool cShaderTable::RemoveVertex(DWORD handle) { return vertex.erase(handle) > 0; }
bool cShaderTable::RemovePixel(DWORD handle) { return pixel.erase(handle) > 0; }

}  // namespace platform::d3d8
