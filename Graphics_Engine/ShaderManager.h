// The shader effects of the renderer: up to 250 ".shd" effects found by name and shared, bound to the device pass
// by pass. A pass runs its on-change commands (constants only) when it differs from the pass bound last, and its
// per-bind commands (values from the numbered slots the program binds) every time. Caches of the device's render
// states, texture-stage states and stage textures keep unchanged values from being sent again. All static.
#pragma once
#include <vector>

#include "Graphics_Engine/ShaderVariables.h"
#include "kernel/Matrix.h"
#include "kernel/Types.h"
#include "platform/d3d8/D3D8.h"

struct sTexture;
class cFileParser;

constexpr int SHADER_MAX_EFFECTS = 250;
constexpr int SHADER_NAME_SIZE = 260;
constexpr int SHADER_STAGES = 8;
constexpr int SHADER_STATES = 256;
constexpr int SHADER_MAX_COMMANDS = 256;
constexpr int SHADER_MAX_PASSES = 32;
constexpr int SHADER_INCLUDE_DEPTH = 8;

enum eShaderCommandKind {
  SHADER_CMD_TEXTURE = 0,
  SHADER_CMD_RENDERSTATE = 1,
  SHADER_CMD_STAGESTATE = 2,
  SHADER_CMD_TEXTURETRANSFORM = 3,
  SHADER_CMD_TRANSFORM = 4,
  SHADER_CMD_PIXELSHADER = 5,
  SHADER_CMD_PSCONSTANT = 6,
};

// A compiled per-bind command; a slot reference is the variable's type << 16 | its slot.
struct sShaderCommand {
  u32 kind, x, y, z, w;
};

// An on-change command: its values are read from constant variables when it runs.
struct sShaderChange {
  u32 kind;
  const sShaderVariable* x;
  const sShaderVariable* y;
  const sShaderVariable* z;
  const sShaderVariable* w;
};

struct sShaderPass {
  u32 id = 0;
  std::vector<sShaderCommand> perBind;
  std::vector<sShaderChange> onChange;
};

struct sOneShader {
  s32 passCapacity = 2;
  s32 passCount = 0;
  s32 endPass = 0;
  std::vector<sShaderPass> passes;
  u16 useCount = 0;  // 0: a free slot
  u32 nameHash = 0;
  char name[SHADER_NAME_SIZE] = {};
};

class cShaderManager {
 public:
  static void Init();
  static void Done();
  static int Load(const char* file);

  static void BindFloat(int slot, float value);
  static void BindDword(int slot, unsigned long value);
  static void BindMatrix(int slot, const cMatrix& value);
  static void BindVector4(int slot, const float* value);
  static void BindTexture(int slot, sTexture* value);

  static int StartShader(int id);
  static void BindPass(int pass);
  static void EndShader();

  static void Invalidate();
  static void Restore();
  static void SetDirty();

  static float GetVertexShaderVersion() { return VertexShaderVersion; }
  static float GetPixelShaderVersion() { return PixelShaderVersion; }
  static const sOneShader* GetShader(int id) { return id >= 0 && id < SHADER_MAX_EFFECTS ? &Shaders[id] : nullptr; }

  static sOneShader Shaders[SHADER_MAX_EFFECTS];
  // The device's values as last sent; -1 is unknown (every value a device takes fits 32 bits).
  static s64 RS[SHADER_STATES];
  static s64 TS[SHADER_STAGES * SHADER_STATES];
  static IDirect3DBaseTexture8* Texture[SHADER_STAGES];
  static sOneShader* ActiveShader;
  static s32 LastStateBlock;
  static int NotBind;  // 0 bind, 1 the pass is still on the device, 2 a slot changed since the last start
  static IDirect3DDevice8* d3dDevice;

  static u32 Dwords[SHADER_SLOT_COUNT];
  static float Floats[SHADER_SLOT_COUNT];
  static cMatrix Matrices[SHADER_SLOT_COUNT];
  static float Vectors[SHADER_SLOT_COUNT][4];
  static sTexture* Textures[SHADER_SLOT_COUNT];

  static int TextureState, UniqueTextures, CubeMap;
  static float VertexShaderVersion, PixelShaderVersion;

 private:
  static int SearchShader(const char* file);
  static int SearchTheFirstFreeShader();
  static void BindShaderPass(int pass);
  static void RunOnChange(const sShaderChange& c);
  static void RunPerBind(const sShaderCommand& c);
  static void SetRenderState(u32 state, u32 value);
  static void SetStageState(u32 stage, u32 state, u32 value);
  static void DetectRequirements();
  static void FreePasses(sOneShader& effect);

  // The effect-file reader.
  static void ResetReader();
  static void LoadShaderList(const char* file, sOneShader& effect);
  static void ParseShaderFile(const char* file, sOneShader& effect);
  static void ReadShaderPass(cFileParser& parser, const char* file);
};
