// The reader of the ".shd" effect files: capability checks with a fallback effect, "#define"s, "#include"s and
// passes of state commands, compiled into the per-bind and on-change lists the shader manager carries out. Unknown
// commands, states, values and variables stop the program; chains of inclusions and fallbacks are bounded.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Graphics_Engine/ShaderManager.h"
#include "Graphics_Engine/ShaderNames.h"
#include "kernel/FileParser.h"
#include "kernel/Log.h"
#include "platform/win/Path.h"

namespace {

// The fallback of each attempt until its file names another with #fallback. If this file fails
// without naming one it falls back to itself, and LoadShaderList stops because it was tried
// already.
constexpr const char* DEFAULT_FALLBACK = "Test\\Default.shd";
constexpr int TOKEN_CAPACITY = 2048;
// Device versions are computed as major plus minor times 0.1f, so 1.4 may differ in its last bits
// from the 1.4 read out of a file. Without the slack an exact match could count as too low.
constexpr float VERSION_SLACK = 1e-4f;

// A command as read: the kind and up to four variables (an on-change command is kept as it is read).
using sEntry = sShaderChange;

// State shared by the nested calls of a load. The two lists hold only the pass being read, while
// passId runs on from effect to effect, so passes of different effects never share an id between
// resets. It starts at 1 because BindShaderPass does not run the on-change list of id 0.
struct sReader {
  std::vector<sEntry> onChange, perBind;
  u32 passId = 1;
  std::string fallback;
  bool failed = false;
  std::vector<std::string> chain;  // the files being read, outermost first
};
sReader Reader;

bool SameFile(const std::string& a, const std::string& b) {
  return platform::EqualNoCase(platform::NormalizePath(a), platform::NormalizePath(b));
}

// Whether `file` may be opened now: its name fits, it is not already being read and the chain is not too deep.
bool MayOpen(const char* file, const char* what) {
  if (std::strlen(file) >= SHADER_NAME_SIZE) {
    logWrite("@@@ SHADER ERROR: %s name too long: %.60s...", what, file);
    return false;
  }
  for (const std::string& open : Reader.chain)
    if (SameFile(open, file)) {
      logWrite("@@@ SHADER ERROR: %s includes itself!", file);
      return false;
    }
  if (Reader.chain.size() >= size_t(SHADER_INCLUDE_DEPTH)) {
    logWrite("@@@ SHADER ERROR: %s nested too deep!", file);
    return false;
  }
  return true;
}

[[noreturn]] void Fatal(const char* message) { FatalError(message); }

std::string NextToken(cFileParser& parser) { return parser.GetToken(true) ? parser.Token() : std::string(); }

// Reads one operand as a variable: a named value by table, else a defined variable, else a literal
// in the form `kind` asks for. On-change commands keep the returned pointer and read through it at
// bind time, so the variable must outlive the pass. A matrix has no literal form and must be a
// defined variable.
const sShaderVariable* ReadValue(cFileParser& parser, int kind) {
  const std::string token = NextToken(parser);
  if (kind == SHADER_VALUE_NAMED) {
    u32 value = 0;
    if (!FindShaderValue(token.c_str(), &value)) {
      logWrite("@@@ SHADER ERROR: unwknown renderstate parameter: %s", token.c_str());
      Fatal("shader error: unwknown renderstate parameter!");
    }
    return cShaderVariables::AddDword(value);
  }
  // A defined variable goes before a literal, and its type is not compared with `kind`; a slot of
  // the wrong type is passed over later, in RunPerBind.
  if (const sShaderVariable* v = cShaderVariables::Find(token.c_str())) return v;
  u32 integer = 0;
  float floats[4];
  switch (kind) {
    case SHADER_VALUE_DWORD:
    case SHADER_VALUE_INTEGER:
      if (ShaderTokenToInt(token.c_str(), &integer)) return cShaderVariables::AddDword(integer);
      break;
    case SHADER_VALUE_FLOAT:
      if (ShaderTokenToFloat(token.c_str(), &floats[0])) return cShaderVariables::AddFloat(floats[0]);
      break;
    case SHADER_VALUE_VECTOR: {
      bool read = ShaderTokenToFloat(token.c_str(), &floats[0]);
      for (int i = 1; i < 4 && read; ++i) read = ShaderTokenToFloat(NextToken(parser).c_str(), &floats[i]);
      if (read) return cShaderVariables::AddVector(floats);
      break;
    }
    default:
      break;
  }
  logWrite("@@@\tSHADER ERROR: try to use unknown variable: %s", token.c_str());
  Fatal("shader error: unwknown variable!");
}

const sShaderStateName* ReadState(cFileParser& parser) {
  const std::string token = NextToken(parser);
  const sShaderStateName* row = FindShaderState(token.c_str());
  if (!row) {
    logWrite("@@@ SHADER ERROR: unknown renderstate : %s", token.c_str());
    Fatal("shader error: unwknown renderstate!");
  }
  return row;
}

// A stage or register number that indexes one of the eight-entry tables.
void CheckIndex(const sShaderVariable* v, const char* what, const char* file) {
  // The value is unsigned, so one comparison refuses negative numbers too: -1 arrives as
  // 4294967295.
  const u32 index = v->First();
  if (index < u32(SHADER_STAGES)) return;
  logWrite("@@@ SHADER ERROR: %s: %s %u out of range!", file, what, index);
  Fatal("shader error: index out of range!");
}

bool Slotted(const sShaderVariable* v) { return v && v->slot >= 0; }

// One operand with a slot is enough to make a command per-bind: the on-change list is skipped
// while the same pass stays bound, so a newly bound value would not reach the device from there.
// The limit holds for each list by itself.
void AddCommand(sEntry entry, bool perBind, const char* file) {
  perBind = perBind || Slotted(entry.x) || Slotted(entry.y) || Slotted(entry.z) || Slotted(entry.w);
  std::vector<sEntry>& list = perBind ? Reader.perBind : Reader.onChange;
  if (list.size() >= size_t(SHADER_MAX_COMMANDS)) {
    logWrite("@@@ SHADER_ERROR: %s shader: too much command!", file);
    Fatal("shader error: too much command!");
  }
  list.push_back(entry);
}

// Flattens a per-bind command into plain numbers, so binding needs no variable pointers. A texture
// becomes its bare slot number, other slotted operands a reference of type and slot, and
// 0xFFFFFFFF stands for no second value. The default case reads y, so commands that reach it need
// a second operand.
sShaderCommand Compile(const sEntry& e) {
  switch (e.kind) {
    case SHADER_CMD_TEXTURE:
      return {e.kind, e.x->First(), u32(e.y->slot), 0, 0};
    case SHADER_CMD_STAGESTATE:
      return {e.kind, e.x->First(), e.y->First(), e.z->SlotReference(), e.w ? e.w->SlotReference() : 0xFFFFFFFFu};
    default:
      return {e.kind, e.x->First(), e.y->SlotReference(), 0, 0};
  }
}

}  // namespace

void cShaderManager::ResetReader() {
  // Pass ids start at 1 again, so LastStateBlock has to be reset along with this, as Init does. A
  // stale id could match a new pass, whose on-change list would then be skipped.
  Reader = sReader{};
}

// Tries the file, then the fallback it names, until one meets its requirements or a name comes up
// again. If A fails and names B, and B fails and names A, the loop ends after two attempts with no
// passes. A missing file does not count as failed: the effect is left without passes and no
// fallback is tried.
void cShaderManager::LoadShaderList(const char* file, sOneShader& effect) {
  std::vector<std::string> tried;
  std::string current = file;
  for (;;) {
    FreePasses(effect);
    Reader.fallback = DEFAULT_FALLBACK;
    Reader.failed = false;
    Reader.onChange.clear();
    Reader.perBind.clear();
    Reader.chain.clear();
    tried.push_back(current);
    ParseShaderFile(current.c_str(), effect);
    if (!Reader.failed) return;
    FreePasses(effect);
    const std::string next = Reader.fallback;
    if (std::any_of(tried.begin(), tried.end(), [&](const std::string& t) { return SameFile(t, next); })) {
      logWrite("@@@ SHADER ERROR: %s falls back to %s, which was tried already: no passes.", file, next.c_str());
      return;
    }
    current = next;
  }
}

// Reads one file at top level and calls itself for an #include, adding passes to the same effect.
// An unmet requirement only sets a flag and reading goes on, so a #fallback further down still
// counts. Unknown words are skipped here, unlike inside a pass. Once the file is on the chain the
// loop must not be left by a return, or the file would stay marked as open.
void cShaderManager::ParseShaderFile(const char* file, sOneShader& effect) {
  if (!MayOpen(file, "shader file")) return;
  cFileParser parser;
  parser.Init(TOKEN_CAPACITY);
  if (!parser.ParseFile(file)) return;  // a missing file reads as no tokens
  Reader.chain.push_back(file);
  while (parser.GetToken(true)) {
    const std::string token = parser.Token();
    if (platform::EqualNoCase(token, "#version")) {
      float version = 0;
      if (ShaderTokenToFloat(NextToken(parser).c_str(), &version) && version > 2.0f) Reader.failed = true;
    } else if (platform::EqualNoCase(token, "#require")) {
      const std::string capability = NextToken(parser);
      float have = 0;
      if (platform::EqualNoCase(capability, "TEXTURESTATE"))
        have = float(TextureState);
      else if (platform::EqualNoCase(capability, "UNIQUETEXTURES"))
        have = float(UniqueTextures);
      else if (platform::EqualNoCase(capability, "CUBEMAP"))
        have = float(CubeMap);
      else if (platform::EqualNoCase(capability, "VERTEXSHADER"))
        have = VertexShaderVersion;
      else if (platform::EqualNoCase(capability, "PIXELSHADER"))
        have = PixelShaderVersion;
      else
        continue;  // its value is read as a top-level token
      const std::string value = NextToken(parser);
      float wanted = 0;
      if (!ShaderTokenToFloat(value.c_str(), &wanted)) wanted = float(std::atoi(value.c_str()));
      if (wanted > have + VERSION_SLACK) Reader.failed = true;
    } else if (platform::EqualNoCase(token, "#fallback")) {
      Reader.fallback = NextToken(parser);
    } else if (platform::EqualNoCase(token, "#include")) {
      const std::string included = NextToken(parser);
      ParseShaderFile(included.c_str(), effect);
    } else if (platform::EqualNoCase(token, "#define")) {
      cShaderVariables::Define(parser, file);
    } else if (platform::EqualNoCase(token, "#passnum")) {
      // Without an accepted #passnum the capacity stays at the 2 set by FreePasses, and a third
      // pass stops the program.
      const int count = std::atoi(NextToken(parser).c_str());
      if (count < 1 || count > SHADER_MAX_PASSES)
        logWrite("@@@ SHADER ERROR: %s: #passnum %d refused!", file, count);
      else if (effect.passCount > 0)
        logWrite("@@@ SHADER ERROR: %s: #passnum after the first pass ignored!", file);
      else
        effect.passCapacity = count;
    } else if (platform::EqualNoCase(token, "Pass")) {
      if (effect.passCount >= effect.passCapacity) {
        logWrite("@@@ SHADER_ERROR: %s shader: too much pass!", file);
        FatalError("shader error: too much pass!");
      }
      if (effect.passes.empty()) effect.passes.reserve(size_t(effect.passCapacity));
      // ReadShaderPass only appends, so without this the pass would also get the commands of the
      // one before.
      Reader.onChange.clear();
      Reader.perBind.clear();
      ReadShaderPass(parser, file);
      sShaderPass pass;
      for (const sEntry& e : Reader.perBind) pass.perBind.push_back(Compile(e));
      pass.onChange = Reader.onChange;
      pass.id = Reader.passId++;
      effect.passes.push_back(std::move(pass));
      ++effect.passCount;
    }
  }
  Reader.chain.pop_back();
}

// Reads commands until End or the end of the file. The opening bracket is part of the command
// word, so the first operand is the next token. An included file is read by a nested call into the
// same lists, and an End in it closes only that file, not the pass around it.
void cShaderManager::ReadShaderPass(cFileParser& parser, const char* file) {
  while (parser.GetToken(true)) {
    const std::string token = parser.Token();
    if (platform::EqualNoCase(token, "End")) return;
    if (platform::EqualNoCase(token, "SetRenderState(")) {
      const sShaderStateName* row = ReadState(parser);
      const sShaderVariable* value = ReadValue(parser, row->valueKind);
      NextToken(parser);  // ")"
      AddCommand({SHADER_CMD_RENDERSTATE, cShaderVariables::AddDword(row->number), value, nullptr, nullptr}, false,
                 file);
    } else if (platform::EqualNoCase(token, "SetTextureStageState(")) {
      const sShaderVariable* stage = ReadValue(parser, SHADER_VALUE_DWORD);
      CheckIndex(stage, "stage", file);
      const sShaderStateName* row = ReadState(parser);
      const sShaderVariable* value = ReadValue(parser, row->valueKind);
      const sShaderVariable* second = nullptr;
      // This token is either the bar before a second value or the closing bracket, which completes
      // the command.
      if (NextToken(parser) == "|") {
        if (row->secondKind != SHADER_VALUE_NONE) second = ReadValue(parser, row->secondKind);
        NextToken(parser);  // ")"
      }
      AddCommand({SHADER_CMD_STAGESTATE, stage, cShaderVariables::AddDword(row->number), value, second}, false, file);
    } else if (platform::EqualNoCase(token, "SetTexture(")) {
      // No variable is looked up for this stage: atoi takes the leading number, and a word without
      // one gives stage 0.
      const sShaderVariable* stage = cShaderVariables::AddDword(u32(std::atoi(NextToken(parser).c_str())));
      CheckIndex(stage, "stage", file);
      const std::string name = NextToken(parser);
      const sShaderVariable* texture = cShaderVariables::Find(name.c_str());
      if (!texture) {
        logWrite("@@@ SHADER ERROR: unknown variable: %s (%s,%d)", name.c_str(), "SHADER.SHD", parser.ActLine());
        Fatal("shader error: unwknown variable!");
      }
      if (texture->slot < 0) logWrite("@@@ SHADER ERROR: %s: SetTexture( of the constant %s does nothing.", file,
                                       name.c_str());
      NextToken(parser);  // ")"
      // Forced per-bind even when the texture stays the same, since RunPerBind has to call
      // UseProcedural at each bind.
      AddCommand({SHADER_CMD_TEXTURE, stage, texture, nullptr, nullptr}, true, file);
    } else if (platform::EqualNoCase(token, "SetTransform(")) {
      const sShaderVariable* transform = ReadValue(parser, SHADER_VALUE_NAMED);
      const sShaderVariable* matrix = ReadValue(parser, SHADER_VALUE_MATRIX);
      NextToken(parser);
      AddCommand({SHADER_CMD_TRANSFORM, transform, matrix, nullptr, nullptr}, false, file);
    } else if (platform::EqualNoCase(token, "SetTextureTransform(")) {
      const sShaderVariable* stage = ReadValue(parser, SHADER_VALUE_DWORD);
      CheckIndex(stage, "stage", file);
      const sShaderVariable* matrix = ReadValue(parser, SHADER_VALUE_MATRIX);
      NextToken(parser);
      AddCommand({SHADER_CMD_TEXTURETRANSFORM, stage, matrix, nullptr, nullptr}, false, file);
    } else if (platform::EqualNoCase(token, "SetPixelShaderConstans(")) {
      const sShaderVariable* reg = ReadValue(parser, SHADER_VALUE_DWORD);
      CheckIndex(reg, "pixel shader register", file);
      const sShaderVariable* value = ReadValue(parser, SHADER_VALUE_FLOAT);
      NextToken(parser);
      AddCommand({SHADER_CMD_PSCONSTANT, reg, value, nullptr, nullptr}, false, file);
    } else if (platform::EqualNoCase(token, "PixelShader")) {
      NextToken(parser);
      const std::string shader = NextToken(parser);
      if (!platform::EqualNoCase(shader, "NULL"))
        AddCommand({SHADER_CMD_PIXELSHADER, cShaderVariables::AddString(shader.c_str()), nullptr, nullptr, nullptr},
                   false, file);
    } else if (platform::EqualNoCase(token, "VertexShader")) {
      // Both tokens are consumed without effect; left in the stream they would be taken for
      // commands and stop the program.
      NextToken(parser);
      NextToken(parser);
    } else if (platform::EqualNoCase(token, "#include")) {
      const std::string included = NextToken(parser);
      // A refused or missing include is passed over, and the pass goes on with the next command.
      if (!MayOpen(included.c_str(), "include")) continue;
      cFileParser inner;
      inner.Init(TOKEN_CAPACITY);
      if (!inner.ParseFile(included.c_str())) continue;
      Reader.chain.push_back(included);
      ReadShaderPass(inner, included.c_str());
      Reader.chain.pop_back();
    } else {
      logWrite("@@@ SHADER PASS WARNING: %s unknown!", token.c_str());
      Fatal("shader error: unwknown thing!");
    }
  }
}
