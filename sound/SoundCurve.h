// A ".fv" curve that a sound definition names for its volume or frequency. Unlike the engine's required curves a
// sound curve is optional: a missing or damaged file leaves it unloaded, and an unloaded curve is 0 everywhere.
#pragma once
#include "kernel/Function.h"
#include "kernel/Types.h"

class cSoundCurve {
 public:
  // The path is used as given (the caller puts the rate folder in front).
  bool Load(const char* path);
  void Free();
  float Value(float x) const { return loaded ? curve.Value(x) : 0.0f; }
  bool IsLoaded() const { return loaded != 0; }
  s32 GetCount() const { return loaded ? curve.count : 0; }
  s32 GetSecondWord() const { return secondWord; }
  float GetXMin() const { return curve.xMin; }
  float GetXMax() const { return curve.xMax; }
  float GetYMin() const { return curve.yMin; }
  float GetYMax() const { return curve.yMax; }

 private:
  cFunction curve;  // reads and checks the file, and evaluates it
  u8 loaded = 0;
  s32 secondWord = 0;
};
