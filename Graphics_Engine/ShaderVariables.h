// The named values of the shader effect files: one list shared by every effect, newest first, from the shader
// manager's Init to its Done. "#define" adds variables (constants or references to the manager's bound slots);
// literals in commands become constants named after their value and shared by every command that uses it.
#pragma once
#include <string>
#include <vector>

#include "kernel/Types.h"

class cFileParser;

enum eShaderVariableType {
  SHADER_VAR_DWORD = 1,
  SHADER_VAR_FLOAT = 2,
  SHADER_VAR_TEXTURE = 3,
  SHADER_VAR_VECTOR = 4,
  SHADER_VAR_MATRIX = 5,
  SHADER_VAR_STRING = 7,
};

constexpr int SHADER_VARIABLE_NAME = 259;
constexpr int SHADER_SLOT_COUNT = 16;

struct sShaderVariable {
  std::string name;
  int type = 0;
  int slot = -1;            // -1: a constant; else the bound slot of its type
  std::vector<u32> value;   // the constant's words (a dword, a float's bits, 4 or 16 floats); may be empty
  std::string text;         // a string's text, a texture's name
  sShaderVariable* next = nullptr;
  sShaderVariable* prev = nullptr;

  // The first word of the stored value, 0 without one.
  u32 First() const { return value.empty() ? 0u : value[0]; }
  // The type in the high 16 bits and the slot in the low ones; all bits set for a constant.
  u32 SlotReference() const { return slot < 0 ? 0xFFFFFFFFu : u32(type) << 16 | u32(slot); }
};

class cShaderVariables {
 public:
  static sShaderVariable* Find(const char* name);
  static sShaderVariable* AddDword(u32 value);
  static sShaderVariable* AddFloat(float value);
  static sShaderVariable* AddVector(const float value[4]);
  static sShaderVariable* AddString(const char* text);
  // Reads one "#define" after its keyword; a malformed definition is logged and dropped.
  static void Define(cFileParser& parser, const char* file);
  static void Done();
  static const sShaderVariable* First() { return Head; }

 private:
  static sShaderVariable* Add(const std::string& name, int type, int slot);
  static sShaderVariable* Head;
};

// Literal numbers of the effect files; false when the token is not one. A float that is not finite reads as 0 with a
// log line.
bool ShaderTokenToInt(const char* token, u32* out);
bool ShaderTokenToFloat(const char* token, float* out);
