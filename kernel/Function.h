// A one-dimensional curve sampled at equal steps, loaded from a ".fv" file and evaluated by linear interpolation.
// The samples are normalised: the curve's value is y minimum + sample * (y maximum - y minimum).
#pragma once
#include "kernel/Types.h"

class cFileInfo;

constexpr int FUNCTION_NAME_SIZE = 32;
constexpr int FUNCTION_PATH_SIZE = 96;
// No curve of the game comes near this; a larger count in a file is damage.
constexpr s32 FUNCTION_MAX_SAMPLES = 1 << 16;

class cFunction {
 public:
  cFunction() = default;
  explicit cFunction(const char* name) { Load(name); }
  ~cFunction() { delete[] samples; }
  cFunction(const cFunction&) = delete;
  cFunction& operator=(const cFunction&) = delete;

  // A required curve: a missing or damaged file is fatal, with the curve's name as the message.
  void Load(const char* name);
  bool Save(const char* name);
  // One routine for both directions; false (with a log line) for a damaged curve, which is then left empty.
  bool Serialize(cFileInfo* stream);
  void ReInit();
  float Value(float x) const;
  float MaxValue() const { return yMax; }
  // Builds a curve in code (the curve writer tool, tests); false for a count or range Serialize would refuse.
  bool Set(const float* values, s32 n, float xMinimum, float xMaximum, float yMinimum, float yMaximum);

  s32 count = 0;
  float* samples = nullptr;
  float xMin = 0, xMax = 1.0f;
  float yMin = 0, yMax = 0;
  float scale = 0;
  s32 clampLow = 0, clampHigh = 0;
  float lowValue = 0, highValue = 0;
  char name[FUNCTION_NAME_SIZE] = {};

 private:
  void Clear();
};
