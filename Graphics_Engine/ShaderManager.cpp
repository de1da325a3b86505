/*
 * Holds the loaded effects and puts their passes on the device, sending only states that have
 * changed. Load gives an id for a file; the typed slots are then filled, StartShader picks the
 * effect and returns how many passes to draw, BindPass sets each one and EndShader closes. A pass
 * runs its on-change commands only when another pass was bound last, but its per-bind commands
 * each time, from the current slots. RS, TS and Texture mirror the device, so device changes made
 * elsewhere must be followed by SetDirty.
 */
#include "Graphics_Engine/ShaderManager.h"

#include <cstring>

#include "Graphics_Engine/Render.h"
#include "kernel/Crc32.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "kernel/Variables.h"
#include "platform/win/Path.h"

sOneShader cShaderManager::Shaders[SHADER_MAX_EFFECTS];
// Signed 64 bits leave room for -1 as unknown: no 32-bit state value equals it, so the first set
// of a state reaches the device.
s64 cShaderManager::RS[SHADER_STATES];
s64 cShaderManager::TS[SHADER_STAGES * SHADER_STATES];
IDirect3DBaseTexture8* cShaderManager::Texture[SHADER_STAGES];
sOneShader* cShaderManager::ActiveShader = nullptr;
// The id of the pass whose on-change list ran last. Pass ids start at 1, so -1 and 0 match none.
s32 cShaderManager::LastStateBlock = -1;
// 0 binds passes as usual, 1 makes BindPass do nothing, and 2 marks a filled slot or unknown
// device state, so the next StartShader may not take its shortcut.
int cShaderManager::NotBind = 0;
IDirect3DDevice8* cShaderManager::d3dDevice = nullptr;
u32 cShaderManager::Dwords[SHADER_SLOT_COUNT];
float cShaderManager::Floats[SHADER_SLOT_COUNT];
cMatrix cShaderManager::Matrices[SHADER_SLOT_COUNT];
float cShaderManager::Vectors[SHADER_SLOT_COUNT][4];
sTexture* cShaderManager::Textures[SHADER_SLOT_COUNT];
int cShaderManager::TextureState = 0, cShaderManager::UniqueTextures = 0, cShaderManager::CubeMap = 0;
float cShaderManager::VertexShaderVersion = 0.0f, cShaderManager::PixelShaderVersion = 0.0f;

namespace {

constexpr const char* DASHES = "-----------------------------------------------";
constexpr u16 MAX_USES = 0xFFFF;

// The low two bytes are the major and minor version: 0xFFFF0104 gives 1 + 4 * 0.1, about 1.4.
float Version(DWORD v) { return float((v >> 8) & 0xFF) + float(v & 0xFF) * 0.1f; }

bool SlotInRange(int slot, const char* what) {
  if (slot >= 0 && slot < SHADER_SLOT_COUNT) return true;
  logWrite("@@@ SHADER ERROR: %s slot %d out of range!", what, slot);
  return false;
}

// The slot a compiled reference names when it is of `type`, else -1.
int SlotOf(u32 reference, int type) {
  // The type is in the upper 16 bits and the slot in the lower: 0x00020005 is slot 5 of type 2.
  if (reference == 0xFFFFFFFFu || int(reference >> 16) != type) return -1;
  const int slot = int(reference & 0xFFFF);
  return slot < SHADER_SLOT_COUNT ? slot : -1;
}

// Direct3D takes float states as the bits of the float in a dword, so 1.0f has to go out as
// 0x3F800000, not as 1.
u32 Bits(float f) {
  u32 b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// A dword or float slot's 32 bits; false for a reference of another type.
bool ScalarSlot(u32 reference, u32* out) {
  int slot = SlotOf(reference, SHADER_VAR_DWORD);
  if (slot >= 0) {
    *out = cShaderManager::Dwords[slot];
    return true;
  }
  slot = SlotOf(reference, SHADER_VAR_FLOAT);
  if (slot >= 0) {
    *out = Bits(cShaderManager::Floats[slot]);
    return true;
  }
  return false;
}

}  // namespace

// The device must be stored under its variable name before this runs, because DetectRequirements
// reads its capabilities here. Without a device they all read as 0, and even a #require of 1
// fails.
void cShaderManager::Init() {
  ResetReader();
  LastStateBlock = -1;
  d3dDevice = static_cast<IDirect3DDevice8*>(cVariables::GetPtr("System.d3dDevice"));
  ActiveShader = nullptr;
  NotBind = 0;
  DetectRequirements();
  cShaderVariables::Done();
  std::memset(Dwords, 0, sizeof Dwords);
  std::memset(Floats, 0, sizeof Floats);
  std::memset(Vectors, 0, sizeof Vectors);
  for (auto& t : Textures) t = nullptr;
  for (auto& m : Matrices) m.Ident();
  for (auto& v : RS) v = -1;
  for (auto& v : TS) v = -1;
  for (auto& t : Texture) t = nullptr;
  for (auto& s : Shaders) {
    FreePasses(s);
    s.useCount = 0;
    s.nameHash = 0;
    std::memset(s.name, 0, sizeof s.name);
  }
}

void cShaderManager::Done() {
  for (auto& s : Shaders) {
    FreePasses(s);
    s.useCount = 0;
    s.nameHash = 0;
    std::memset(s.name, 0, sizeof s.name);
  }
  ActiveShader = nullptr;
  cShaderVariables::Done();
  d3dDevice = nullptr;
  for (auto& t : Textures) t = nullptr;
  for (auto& t : Texture) t = nullptr;
}

// Empties an effect but keeps its name and use count, which Restore needs to load it again. The
// capacity goes back to 2, the number of passes allowed without a #passnum.
void cShaderManager::FreePasses(sOneShader& effect) {
  effect.passes.clear();
  effect.passes.shrink_to_fit();
  effect.passCount = 0;
  effect.passCapacity = 2;
  effect.endPass = 0;
}

void cShaderManager::DetectRequirements() {
  D3DCAPS8 caps{};
  if (d3dDevice) d3dDevice->GetDeviceCaps(&caps);
  TextureState = int(caps.MaxTextureBlendStages);
  UniqueTextures = int(caps.MaxSimultaneousTextures);
  CubeMap = (caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP) ? 1 : 0;
  VertexShaderVersion = Version(caps.VertexShaderVersion);
  PixelShaderVersion = Version(caps.PixelShaderVersion);
  logWrite("%s", DASHES);
  logWrite("---\t\tShader Manager\t\t    ---");
  logWrite("%s", DASHES);
  logWrite("---\ttexture state: %d", TextureState);
  logWrite("---\tuniquetextures: %d", UniqueTextures);
  logWrite("---\tcubemap supported: %d", CubeMap);
  logWrite("---\tvertex shader version: %f", double(VertexShaderVersion));
  logWrite("---\tpixel shader version: %f", double(PixelShaderVersion));
  logWrite("%s", DASHES);
}

int cShaderManager::SearchShader(const char* file) {
  const u32 hash = NameHash(file);
  for (int i = 0; i < SHADER_MAX_EFFECTS; ++i)
    if (Shaders[i].useCount && Shaders[i].nameHash == hash && platform::EqualNoCase(Shaders[i].name, file)) return i;
  return -1;
}

int cShaderManager::SearchTheFirstFreeShader() {
  for (int i = 0; i < SHADER_MAX_EFFECTS; ++i)
    if (!Shaders[i].useCount) return i;
  FatalError("Not enought the allocated shader memory!");
}

// A file already loaded only gains a use and keeps its id. A name too long for the field is kept
// cut and gets no passes, so two long names with the same beginning share one entry.
int cShaderManager::Load(const char* file) {
  if (!file) file = "";
  // The name as it is kept (cut to its field); a name that had to be cut is never opened.
  char name[SHADER_NAME_SIZE] = {};
  const bool fits = CopyTextField(name, file);
  if (!fits) logWrite("@@@ SHADER ERROR: shader file name too long: %.60s...", file);
  const int found = SearchShader(name);
  if (found >= 0) {
    // The count stops at 65535: going round to 0 would mark the entry as free while it is still in
    // use.
    if (Shaders[found].useCount < MAX_USES) ++Shaders[found].useCount;
    return found;
  }
  const int id = SearchTheFirstFreeShader();
  sOneShader& effect = Shaders[id];
  if (fits)
    LoadShaderList(name, effect);
  else
    FreePasses(effect);
  std::memset(effect.name, 0, sizeof effect.name);
  // The name asked for is kept even when a fallback supplied the passes, so Restore starts from
  // the requested file again.
  std::memcpy(effect.name, name, sizeof effect.name);
  effect.nameHash = NameHash(effect.name);
  effect.useCount = 1;
  return id;
}

void cShaderManager::BindFloat(int slot, float value) {
  if (!SlotInRange(slot, "float")) return;
  Floats[slot] = value;
  // Set even when the value is the same as before. If StartShader has already chosen to skip the
  // pass, this turns 1 into 2 and BindPass binds after all.
  NotBind = 2;
}

void cShaderManager::BindDword(int slot, unsigned long value) {
  if (!SlotInRange(slot, "dword")) return;
  Dwords[slot] = u32(value);
  NotBind = 2;
}

void cShaderManager::BindMatrix(int slot, const cMatrix& value) {
  if (!SlotInRange(slot, "matrix")) return;
  Matrices[slot] = value;
  NotBind = 2;
}

void cShaderManager::BindVector4(int slot, const float* value) {
  if (!SlotInRange(slot, "vector") || !value) return;
  std::memcpy(Vectors[slot], value, sizeof Vectors[slot]);
  NotBind = 2;
}

void cShaderManager::BindTexture(int slot, sTexture* value) {
  if (!SlotInRange(slot, "texture")) return;
  // Only the pointer is stored, and RunPerBind reads through it, so the texture must live as long
  // as the slot names it.
  Textures[slot] = value;
  NotBind = 2;
}

int cShaderManager::StartShader(int id) {
  if (id < 0 || id >= SHADER_MAX_EFFECTS) return 0;
  sOneShader* effect = &Shaders[id];
  // The same one-pass effect with no slot filled since is still on the device and need not be
  // bound again. This counts on BindPass having followed the earlier StartShader.
  if (NotBind != 2 && ActiveShader == effect && effect->passCount == 1 && effect->endPass == 0) {
    NotBind = 1;
    return 1;
  }
  NotBind = 0;
  ActiveShader = effect;
  // With three passes and an endPass of 1 the caller draws two, and EndShader binds the third.
  return effect->passCount - effect->endPass;
}

void cShaderManager::BindPass(int pass) {
  if (NotBind != 1) BindShaderPass(pass);
}

void cShaderManager::EndShader() {
  if (ActiveShader && ActiveShader->endPass && ActiveShader->passCount > 0)
    BindShaderPass(ActiveShader->passCount - 1);
}

void cShaderManager::SetDirty() {
  if (d3dDevice) d3dDevice->SetPixelShader(0);
  for (auto& v : RS) v = -1;
  for (auto& v : TS) v = -1;
  for (auto& t : Texture) t = nullptr;
  LastStateBlock = 0;
  NotBind = 2;
}

// Skips a value the device already has. The device pointer is not tested here; BindShaderPass does
// that before it runs a command.
void cShaderManager::SetRenderState(u32 state, u32 value) {
  if (state >= SHADER_STATES || RS[state] == s64(value)) return;
  RS[state] = value;
  d3dDevice->SetRenderState(D3DRENDERSTATETYPE(state), value);
}

void cShaderManager::SetStageState(u32 stage, u32 state, u32 value) {
  if (stage >= SHADER_STAGES || state >= SHADER_STATES) return;
  s64& cached = TS[stage * SHADER_STATES + state];
  if (cached == s64(value)) return;
  cached = value;
  d3dDevice->SetTextureStageState(stage, D3DTEXTURESTAGESTATETYPE(state), value);
}

void cShaderManager::RunOnChange(const sShaderChange& c) {
  switch (c.kind) {
    case SHADER_CMD_RENDERSTATE:
      SetRenderState(c.x->First(), c.y->First());
      break;
    case SHADER_CMD_STAGESTATE:
      SetStageState(c.x->First(), c.y->First(), c.z->First() | (c.w ? c.w->First() : 0u));
      break;
    case SHADER_CMD_TEXTURETRANSFORM:
    case SHADER_CMD_TRANSFORM: {
      if (c.y->value.size() != 16) break;  // a matrix defined without a value
      // D3DTS_TEXTURE0 is 16, so stage 3 gives 19, the transform of texture stage 3.
      const u32 target = c.kind == SHADER_CMD_TRANSFORM ? c.x->First() : u32(D3DTS_TEXTURE0) + c.x->First();
      if (c.kind == SHADER_CMD_TEXTURETRANSFORM && c.x->First() >= SHADER_STAGES) break;
      D3DMATRIX m;
      std::memcpy(&m, c.y->value.data(), sizeof m);
      d3dDevice->SetTransform(D3DTRANSFORMSTATETYPE(target), &m);
      break;
    }
    default:
      break;  // textures are per-bind; pixel shaders and their constants are stored only
  }
}

void cShaderManager::RunPerBind(const sShaderCommand& c) {
  switch (c.kind) {
    case SHADER_CMD_TEXTURE: {
      // A constant texture variable has no slot: nothing to bind.
      if (c.x >= SHADER_STAGES || c.y >= SHADER_SLOT_COUNT) break;
      const sTexture* texture = Textures[c.y];
      UseProcedural(texture);  // also when the stage already holds it: the picture may be due
      IDirect3DBaseTexture8* bound = BoundTexture(texture);
      if (bound == Texture[c.x]) break;
      if (texture && texture->material && cRender::TempRender)
        cRender::TempRender->GetTextureManager().SetMaterial(texture->material);
      d3dDevice->SetTexture(c.x, bound);
      Texture[c.x] = bound;
      break;
    }
    case SHADER_CMD_RENDERSTATE: {
      u32 value;
      if (ScalarSlot(c.y, &value)) SetRenderState(c.x, value);
      break;
    }
    case SHADER_CMD_STAGESTATE: {
      u32 value;
      if (!ScalarSlot(c.z, &value)) break;
      const int orSlot = SlotOf(c.w, SHADER_VAR_DWORD);
      if (orSlot >= 0) value |= Dwords[orSlot];
      SetStageState(c.x, c.y, value);
      break;
    }
    case SHADER_CMD_TEXTURETRANSFORM:
    case SHADER_CMD_TRANSFORM: {
      const int slot = SlotOf(c.y, SHADER_VAR_MATRIX);
      if (slot < 0 || (c.kind == SHADER_CMD_TEXTURETRANSFORM && c.x >= SHADER_STAGES)) break;
      const D3DMATRIX m = AsD3D(Matrices[slot]);
      const u32 target = c.kind == SHADER_CMD_TRANSFORM ? c.x : u32(D3DTS_TEXTURE0) + c.x;
      d3dDevice->SetTransform(D3DTRANSFORMSTATETYPE(target), &m);
      break;
    }
    case SHADER_CMD_PSCONSTANT: {
      if (c.x >= SHADER_STAGES) break;
      float constant[4];
      const int vector = SlotOf(c.y, SHADER_VAR_VECTOR);
      const int scalar = SlotOf(c.y, SHADER_VAR_FLOAT);
      // A register holds four floats: a vector slot fills it as it is, while a float slot is
      // spread, so 0.5 becomes (0.5, 0.5, 0.5, 0.5).
      if (vector >= 0)
        std::memcpy(constant, Vectors[vector], sizeof constant);
      else if (scalar >= 0)
        constant[0] = constant[1] = constant[2] = constant[3] = Floats[scalar];
      else
        break;
      d3dDevice->SetPixelShaderConstant(c.x, constant, 1);
      break;
    }
    default:
      break;
  }
}

// Binding the pass with id 7 twice in a row runs its on-change list once and its per-bind list
// twice. The on-change list goes first. Ids differ between effects too, so another effect's pass
// is not mistaken for this one.
void cShaderManager::BindShaderPass(int pass) {
  if (!ActiveShader || !d3dDevice || pass < 0 || pass >= ActiveShader->passCount) return;
  const sShaderPass& p = ActiveShader->passes[size_t(pass)];
  if (p.id != 0 && s32(p.id) != LastStateBlock) {
    LastStateBlock = s32(p.id);
    for (const sShaderChange& c : p.onChange) RunOnChange(c);
  }
  for (const sShaderCommand& c : p.perBind) RunPerBind(c);
}

// Names and use counts stay, so ids held by callers remain valid. Until Restore these effects have
// no passes: StartShader returns 0 and BindShaderPass refuses any pass number.
void cShaderManager::Invalidate() {
  for (auto& s : Shaders)
    if (s.useCount) FreePasses(s);
}

// Reloaded passes get fresh ids because the reader's counter runs on, so the first bind of each
// runs its on-change list.
void cShaderManager::Restore() {
  for (auto& s : Shaders)
    if (s.useCount) LoadShaderList(s.name, s);
}
