// The renderer's cache of vertex and pixel shaders by file name: shader text is assembled and compiled token files
// are checked before the device sees them, vertex shaders get the declaration of their vertex format, and the whole
// cache is made again after a device reset.
#include <cstring>

#include "Graphics_Engine/Render.h"
#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "platform/d3d8/D3DX8Shader.h"
#include "platform/d3d8/ShaderTokens.h"
#include "platform/d3d8/VertexDeclaration.h"

namespace {

constexpr int SHADER_MAX_BYTES = 1 << 20;

struct sShaderKind {
  const char* textExtension;
  const char* compiledExtension;
  const char* textMissing;
  const char* compiledMissing;
  const char* textFailed;
  const char* compiledFailed;
};
constexpr sShaderKind VertexKind = {".vsh",
                                    ".vso",
                                    "***\t%s VSH file not found!",
                                    "***\t%s VSO file not found!",
                                    "***\tVSH error! CreateVertexShader %s",
                                    "***\tVSO error! CreateVertexShader %s"};
constexpr sShaderKind PixelKind = {".psh",
                                   ".pso",
                                   "***\t%s PSH file not found!",
                                   "***\t%s PSH file not found!",
                                   "***\tPS error! CreatePixelShader %s",
                                   "***\tPS error! CreatePixelShader %s"};

// The whole of a shader file, at most `capacity` bytes; -1 when it is not there, -2 when it cannot be read whole.
int ReadShaderFile(const char* name, void* into, int capacity) {
  cFile* file = cFileManager::Open(name, FILE_MODE_READ, "", 0);
  if (!file) return -1;
  if (!file->open) {
    cFileManager::Close(file);
    return -1;
  }
  const int size = file->GetSize();
  int read = -2;
  if (size > 0 && size <= capacity) {
    file->Seek(0);
    if (file->Read(into, size) == size) read = size;
  }
  cFileManager::Close(file);
  return read;
}

void Release(LPD3DXBUFFER& buffer) {
  if (buffer) buffer->Release();
  buffer = nullptr;
}

}  // namespace

int cRender::SearchShader(const char* name) const {
  if (!name) return -1;
  for (int i = 0; i < shaderCount; ++i)
    if (std::strcmp(shaderCache[i].name, name) == 0) return i;
  return -1;
}

bool cRender::AddToShaderCache(const char* name, DWORD handle, u32 vertexFormat) {
  if (shaderCount >= RENDER_SHADER_CACHE) return false;
  sShaderCacheEntry& e = shaderCache[shaderCount];
  if (!CopyTextField(e.name, name)) return false;
  e.handle = handle;
  e.vertexFormat = vertexFormat;
  ++shaderCount;
  return true;
}

DWORD cRender::LoadVertexShader(u32 vertexFormat, const char* name) {
  const int cached = SearchShader(name);
  if (cached >= 0) return shaderCache[cached].handle;
  return CreateShader(true, vertexFormat, name);
}

DWORD cRender::LoadPixelShader(const char* name) {
  const int cached = SearchShader(name);
  if (cached >= 0) return shaderCache[cached].handle;
  return CreateShader(false, 0, name);
}

DWORD cRender::CreateShader(bool vertex, u32 vertexFormat, const char* name) {
  if (!name || !d3dDevice) return 0;
  const sShaderKind& kind = vertex ? VertexKind : PixelKind;
  const bool text = std::strstr(name, kind.textExtension) != nullptr;
  const bool compiled = std::strstr(name, kind.compiledExtension) != nullptr;
  if (!text && !compiled) return 0;
  const char* failed = compiled ? kind.compiledFailed : kind.textFailed;
  // The cache has a fixed size and exact names; a shader it could not hold again would be lost at a reset.
  if (shaderCount >= RENDER_SHADER_CACHE || std::strlen(name) >= RENDER_SHADER_NAME) {
    logWrite("***\tShader cache full or name too long: %s", name);
    return 0;
  }
  static DWORD file[SHADER_MAX_BYTES / 4];
  const int size = ReadShaderFile(name, file, SHADER_MAX_BYTES);
  if (size == -1) {
    logWrite(compiled ? kind.compiledMissing : kind.textMissing, name);
    return 0;
  }
  const DWORD* tokens = nullptr;
  size_t available = 0;
  LPD3DXBUFFER assembled = nullptr;
  if (size > 0 && compiled) {
    tokens = file;
    available = size_t(size) / 4;
  } else if (size > 0) {
    LPD3DXBUFFER errors = nullptr;
    if (SUCCEEDED(D3DXAssembleShader(file, UINT(size), 0, nullptr, &assembled, &errors)) && assembled) {
      tokens = static_cast<const DWORD*>(assembled->GetBufferPointer());
      available = assembled->GetBufferSize() / 4;
    } else if (errors) {
      logWrite("***\t%s: %.200s", name, static_cast<const char*>(errors->GetBufferPointer()));
    }
    Release(errors);
  }
  // The device reads a token stream up to its end token: one that does not end within the file is refused here.
  DWORD handle = 0;
  HRESULT hr = E_FAIL;
  if (tokens && platform::d3d8::ShaderTokenCount(tokens, available) != 0) {
    if (vertex) {
      DWORD declaration[MAX_FVF_DECL_SIZE];
      const DWORD fvf = ConvertVertexFormat(vertexFormat & ~(VF_INDEX16 | VF_INDEX32));
      hr = D3DXDeclaratorFromFVF(fvf, declaration);
      if (SUCCEEDED(hr)) {
        // Packed blend indices are read as a colour, which every device takes.
        platform::d3d8::DeclareBlendIndicesAsColour(declaration, MAX_FVF_DECL_SIZE);
        const DWORD usage = behaviorFlags == D3DCREATE_HARDWARE_VERTEXPROCESSING ? 0 : D3DUSAGE_SOFTWAREPROCESSING;
        hr = d3dDevice->CreateVertexShader(declaration, tokens, &handle, usage);
      }
    } else {
      hr = d3dDevice->CreatePixelShader(tokens, &handle);
    }
  } else if (tokens) {
    logWrite("***\t%s: damaged shader tokens", name);
  }
  Release(assembled);
  if (FAILED(hr) || !handle) {
    logWrite(failed, name);
    return 0;
  }
  AddToShaderCache(name, handle, vertex ? vertexFormat : 0);
  return handle;
}

// The device keeps its shaders across a reset; the cache makes them all again, so the old ones are deleted here.
void cRender::InvalidateShaders() {
  logWrite("---\tInvalidateShaders");
  if (shaderCount == 0) return;
  for (int i = 0; d3dDevice && i < shaderCount; ++i) {
    if (shaderCache[i].vertexFormat)
      d3dDevice->DeleteVertexShader(shaderCache[i].handle);
    else
      d3dDevice->DeletePixelShader(shaderCache[i].handle);
  }
  // The device may hand the same numbers out again: nothing may be taken as already set.
  currentVertexShader = 0;
  std::memcpy(savedShaders, shaderCache, sizeof(sShaderCacheEntry) * size_t(shaderCount));
  savedShaderCount = shaderCount;
  shaderCount = 0;
}

void cRender::RestoreShaders() {
  shaderCount = 0;
  for (int i = 0; i < savedShaderCount; ++i) {
    const sShaderCacheEntry& e = savedShaders[i];
    if (e.vertexFormat)
      LoadVertexShader(e.vertexFormat, e.name);
    else
      LoadPixelShader(e.name);
  }
  savedShaderCount = 0;
}

void cRender::SetVertexShader(DWORD handle) {
  if (handle == currentVertexShader) return;
  currentVertexShader = handle;
  if (d3dDevice) d3dDevice->SetVertexShader(handle);
}

cMatrix cRender::SetWorldViewProjectionConstants() {
  cMatrix wvp = world;
  wvp.Concat(view);
  wvp.Concat(projection);
  wvp.Transpose();
  SetVertexShaderConstant(0, wvp.m, 4);
  return world;
}

void cRender::SetVertexShaderConstant(int first, const void* data, int count) {
  if (d3dDevice && first >= 0 && count >= 0) d3dDevice->SetVertexShaderConstant(DWORD(first), data, DWORD(count));
}

void cRender::SetPixelShaderConstant(int first, const void* data, int count) {
  if (d3dDevice && first >= 0 && count >= 0) d3dDevice->SetPixelShaderConstant(DWORD(first), data, DWORD(count));
}

void cRender::SetPixelShader(DWORD handle) {
  if (d3dDevice) d3dDevice->SetPixelShader(handle);
}
