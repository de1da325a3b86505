// The two name tables of the shader effect files: state names (render and texture-stage states share one table)
// with the kind of value each takes, and value names. Both are searched from the top without regard to letter
// case; the first match wins.
#pragma once
#include "kernel/Types.h"

// Kinds of a command's value.
enum eShaderValueKind {
  SHADER_VALUE_NONE = 0,
  SHADER_VALUE_DWORD = 1,
  SHADER_VALUE_FLOAT = 2,
  SHADER_VALUE_INTEGER = 3,
  SHADER_VALUE_VECTOR = 4,
  SHADER_VALUE_MATRIX = 5,
  SHADER_VALUE_NAMED = 6,
};

struct sShaderStateName {
  const char* name;
  u32 number;
  int valueKind;
  int secondKind;  // SHADER_VALUE_NONE: no value after "|"
};
struct sShaderValueName {
  const char* name;
  u32 value;
};

constexpr int SHADER_STATE_NAMES = 91;
constexpr int SHADER_VALUE_NAMES = 128;

const sShaderStateName* FindShaderState(const char* name);
bool FindShaderValue(const char* name, u32* value);
