// The helper library's shader side: result buffers, shader assembly from text and declarations from vertex
// formats, with the library's names and argument order.
#pragma once
#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/D3DX8.h"

constexpr UINT MAX_FVF_DECL_SIZE = 20;

// A block of bytes handed back by the library (tokens, error text).
struct ID3DXBuffer : IUnknown {
  virtual void* GetBufferPointer() = 0;
  virtual DWORD GetBufferSize() = 0;
};
using LPD3DXBUFFER = ID3DXBuffer*;

HRESULT D3DXCreateBuffer(DWORD size, LPD3DXBUFFER* buffer);

// Assembles vs.1.x / ps.1.x text. On success `compiled` holds the tokens; on failure `errors` (when given) holds
// the text "line N: reason" and the result is D3DXERR_INVALIDDATA. No constants buffer is produced: `constants`
// is set to null when given.
HRESULT D3DXAssembleShader(const void* source, UINT length, DWORD flags, LPD3DXBUFFER* constants,
                           LPD3DXBUFFER* compiled, LPD3DXBUFFER* errors);

// The declaration of a vertex format in at most MAX_FVF_DECL_SIZE tokens.
HRESULT D3DXDeclaratorFromFVF(DWORD fvf, DWORD declaration[MAX_FVF_DECL_SIZE]);
