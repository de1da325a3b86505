// The renderer's cache of vertex and pixel shaders by file name: compiled token files are read through the file
// manager, vertex shaders get the declaration of their vertex format, and the whole cache is made again after a
// device reset.
#include <cstring>

#include "Graphics_Engine/Render.h"
#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"

namespace {

// Declaration tokens of the device interface: stream selection, one register per element, and the end.
constexpr DWORD DECL_STREAM = 0x20000000;
constexpr DWORD DECL_REGISTER = 0x40000000;
constexpr DWORD DECL_END = 0xFFFFFFFF;
constexpr DWORD DECL_FLOAT2 = 1, DECL_FLOAT3 = 2, DECL_FLOAT4 = 3, DECL_D3DCOLOR = 4;
constexpr int DECL_MAX_TOKENS = 20;
constexpr DWORD SHADER_END_TOKEN = 0x0000FFFF;
constexpr int SHADER_MAX_BYTES = 1 << 20;

// The input registers the vertex shaders expect for each element.
enum eInputRegister {
  REG_POSITION = 0,
  REG_WEIGHTS = 1,
  REG_INDICES = 2,
  REG_NORMAL = 3,
  REG_DIFFUSE = 5,
  REG_SPECULAR = 6,
  REG_TEXTURE0 = 7
};

constexpr DWORD Register(DWORD reg, DWORD type) { return DECL_REGISTER | (type << 16) | reg; }

// The declaration of a vertex format; the packed blend indices are read as a colour, which every device takes.
int BuildDeclaration(u32 bits, DWORD* tokens) {
  int n = 0;
  tokens[n++] = DECL_STREAM | 0;
  if (bits & VF_BLEND4) {
    tokens[n++] = Register(REG_POSITION, DECL_FLOAT3);
    if (bits & VF_LASTBETA_UBYTE4) {
      tokens[n++] = Register(REG_WEIGHTS, DECL_FLOAT3);
      tokens[n++] = Register(REG_INDICES, DECL_D3DCOLOR);
    } else {
      tokens[n++] = Register(REG_WEIGHTS, DECL_FLOAT4);
    }
  } else if (bits & VF_TRANSFORMED) {
    tokens[n++] = Register(REG_POSITION, DECL_FLOAT4);
  } else if (bits & VF_POSITION) {
    tokens[n++] = Register(REG_POSITION, DECL_FLOAT3);
  }
  if (bits & VF_NORMAL) tokens[n++] = Register(REG_NORMAL, DECL_FLOAT3);
  if (bits & VF_DIFFUSE) tokens[n++] = Register(REG_DIFFUSE, DECL_D3DCOLOR);
  if (bits & VF_SPECULAR) tokens[n++] = Register(REG_SPECULAR, DECL_D3DCOLOR);
  int sets = 0;
  for (int i = 0; i < 7; ++i)
    if (bits & (VF_TEX1 << i)) sets |= i + 1;
  for (int i = 0; i < sets && n < DECL_MAX_TOKENS - 1; ++i)
    tokens[n++] = Register(REG_TEXTURE0 + DWORD(i), DECL_FLOAT2);
  tokens[n++] = DECL_END;
  return n;
}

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

// The tokens of a compiled shader file: whole words, a sane size, and the end token last. Empty when not so.
bool ReadTokens(const char* name, DWORD* tokens, int maxTokens, int* count, bool* found) {
  *found = false;
  cFile* file = cFileManager::Open(name, FILE_MODE_READ, "", 0);
  if (!file) return false;
  if (!file->open) {
    cFileManager::Close(file);
    return false;
  }
  *found = true;
  const int size = file->GetSize();
  bool ok = size >= 8 && size % 4 == 0 && size / 4 <= maxTokens;
  if (ok) {
    file->Seek(0);
    ok = file->Read(tokens, size) == size && tokens[size / 4 - 1] == SHADER_END_TOKEN;
  }
  *count = ok ? size / 4 : 0;
  cFileManager::Close(file);
  return ok;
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
  // The cache has a fixed size and exact names; a shader it could not hold again would be lost at a reset.
  if (shaderCount >= RENDER_SHADER_CACHE || std::strlen(name) >= RENDER_SHADER_NAME) {
    logWrite("***\tShader cache full or name too long: %s", name);
    return 0;
  }
  static DWORD tokens[SHADER_MAX_BYTES / 4];
  int count = 0;
  bool found = false;
  const bool read = ReadTokens(name, tokens, SHADER_MAX_BYTES / 4, &count, &found);
  if (!found) {
    logWrite(compiled ? kind.compiledMissing : kind.textMissing, name);
    return 0;
  }
  // Shader text needs an assembler, which the device layer does not offer: such a shader fails like a bad one.
  DWORD handle = 0;
  HRESULT hr = E_FAIL;
  if (read && compiled) {
    if (vertex) {
      DWORD declaration[DECL_MAX_TOKENS];
      BuildDeclaration(vertexFormat, declaration);
      const DWORD usage = behaviorFlags == D3DCREATE_HARDWARE_VERTEXPROCESSING ? 0 : D3DUSAGE_SOFTWAREPROCESSING;
      hr = d3dDevice->CreateVertexShader(declaration, tokens, &handle, usage);
    } else {
      hr = d3dDevice->CreatePixelShader(tokens, &handle);
    }
  }
  if (FAILED(hr) || !handle) {
    logWrite(compiled ? kind.compiledFailed : kind.textFailed, name);
    return 0;
  }
  AddToShaderCache(name, handle, vertex ? vertexFormat : 0);
  return handle;
}

void cRender::InvalidateShaders() {
  logWrite("---\tInvalidateShaders");
  if (shaderCount == 0) return;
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

void cRender::SetVertexShaderConstant(int first, const void* data, int count) {
  if (d3dDevice && first >= 0 && count >= 0) d3dDevice->SetVertexShaderConstant(DWORD(first), data, DWORD(count));
}

void cRender::SetPixelShaderConstant(int first, const void* data, int count) {
  if (d3dDevice && first >= 0 && count >= 0) d3dDevice->SetPixelShaderConstant(DWORD(first), data, DWORD(count));
}

void cRender::SetPixelShader(DWORD handle) {
  if (d3dDevice) d3dDevice->SetPixelShader(handle);
}
