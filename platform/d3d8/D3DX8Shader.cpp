/*
 * Hands shader tokens and error text to callers in reference-counted byte buffers.
 * D3DXAssembleShader collects the assembler's outcome in local containers and copies it into a new
 * buffer: tokens into `compiled` on success, text into `errors` on failure. Outputs that are given
 * are cleared first, so a failed call leaves no stale pointer behind.
 */
#include "platform/d3d8/D3DX8Shader.h"

#include <cstring>
#include <vector>

#include "platform/d3d8/Resources.h"
#include "platform/d3d8/ShaderAssembler.h"

namespace {

class cBuffer final : public platform::d3d8::tComObject<ID3DXBuffer> {
 public:
  explicit cBuffer(DWORD size) : bytes(size) {}
  void* GetBufferPointer() override { return bytes.data(); }
  DWORD GetBufferSize() override { return DWORD(bytes.size()); }

 private:
  std::vector<uint8_t> bytes;
};

LPD3DXBUFFER MakeBuffer(const void* data, size_t size) {
  cBuffer* buffer = new cBuffer(DWORD(size));
  if (size) std::memcpy(buffer->GetBufferPointer(), data, size);
  return buffer;
}

}  // namespace

HRESULT D3DXCreateBuffer(DWORD size, LPD3DXBUFFER* buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = new cBuffer(size);
  return D3D_OK;
}

HRESULT D3DXAssembleShader(const void* source, UINT length, DWORD, LPD3DXBUFFER* constants, LPD3DXBUFFER* compiled,
                           LPD3DXBUFFER* errors) {
  if (constants) *constants = nullptr;
  if (errors) *errors = nullptr;
  if (!compiled) return D3DERR_INVALIDCALL;
  *compiled = nullptr;
  if (!source) return D3DERR_INVALIDCALL;
  std::vector<DWORD> tokens;
  std::string error;
  if (!platform::d3d8::AssembleShader(static_cast<const char*>(source), length, &tokens, &error)) {
    // The extra byte copies the terminating zero, so the buffer can be read as a C string.
    if (errors) *errors = MakeBuffer(error.c_str(), error.size() + 1);
    return D3DXERR_INVALIDDATA;
  }
  *compiled = MakeBuffer(tokens.data(), tokens.size() * sizeof(DWORD));
  return D3D_OK;
}
