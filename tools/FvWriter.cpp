// ravx_fv: writes one ".fv" curve with the game's own curve serializer.
//   ravx_fv <out.fv> <x min> <x max> <y min> <y max> <sample>...
// Samples are normalised values (0 = y min, 1 = y max) at equal steps from x min to x max.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "kernel/FileManager.h"
#include "kernel/Function.h"

namespace {
bool Number(const char* text, float* out) {
  char* end = nullptr;
  *out = std::strtof(text, &end);
  return end != text && *end == 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 7) {
    std::fprintf(stderr, "usage: ravx_fv <out.fv> <x min> <x max> <y min> <y max> <sample>...\n");
    return 2;
  }
  float range[4];
  std::vector<float> samples;
  bool good = true;
  for (int i = 0; i < 4; ++i) good = good && Number(argv[2 + i], &range[i]);
  for (int i = 6; i < argc; ++i) {
    float v = 0;
    good = good && Number(argv[i], &v);
    samples.push_back(v);
  }
  cFunction curve;
  if (!good || !curve.Set(samples.data(), static_cast<s32>(samples.size()), range[0], range[1], range[2], range[3])) {
    std::fprintf(stderr, "ravx_fv: bad numbers or range for %s\n", argv[1]);
    return 1;
  }
  const std::filesystem::path out = argv[1];
  if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path());
  cFileManager::Init(true);
  const bool saved = curve.Save(argv[1]);
  cFileManager::Done();
  if (!saved) {
    std::fprintf(stderr, "ravx_fv: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
