// The AVI reader takes any bytes: it refuses or reads frames, never past its data.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/video/Avi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::cAviReader avi;
  if (!avi.OpenMemory(std::string(reinterpret_cast<const char*>(data), size))) return 0;
  std::vector<uint8_t> pixels;
  for (uint32_t f = 0; f < avi.Info().frames && f < 4; ++f) avi.ReadFrame(f, pixels);
  return 0;
}
