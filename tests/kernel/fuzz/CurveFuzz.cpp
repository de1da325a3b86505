// Reads arbitrary bytes as a ".fv" curve and samples whatever was accepted across and beyond its range.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "kernel/FileManager.h"
#include "kernel/Function.h"
#include "kernel/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  logOpen();
  cFileManager::Init(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen("fuzz.fv", "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  cFile* file = cFileManager::Open("fuzz.fv", FILE_MODE_READ, "", 0);
  if (!file) return 0;
  cFunction curve;
  const bool good = curve.Serialize(file);
  cFileManager::Close(file);
  if (!good) return 0;
  for (int i = -4; i <= 20; ++i) {
    const float x = curve.xMin + (curve.xMax - curve.xMin) * float(i) / 16.0f;
    volatile float y = curve.Value(x);
    (void)y;
  }
  return 0;
}
