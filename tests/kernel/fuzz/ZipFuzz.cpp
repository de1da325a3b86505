// Feeds arbitrary bytes to the pack reader as a pack file, through the mapped view and the stream, and extracts
// every entry into a buffer of exactly the size the directory claims (ASan catches any write past it).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/Log.h"
#include "kernel/OneZipFile.h"
#include "kernel/PackWriter.h"

namespace {
// Seeds in the corpus folder so that the run starts from real packs rather than from nothing.
void WriteSeeds(const std::string& folder) {
  cPackWriter w;
  w.Add("Autoexec/Autoexec.cfg", "Sound.EffectVolume 80\n", false);
  w.Add("fv/menu/slide.fv", std::string(200, 'a') + "bcd", true);
  w.Add("empty", "", true);
  const std::string packs[] = {w.Build(), cPackWriter().Build()};
  for (size_t i = 0; i < 2; ++i) {
    const std::string path = folder + "/seed" + std::to_string(i) + ".cod";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(packs[i].data(), 1, packs[i].size(), f);
      std::fclose(f);
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  logOpen();  // each run starts its log afresh
  for (int i = 1; i < *argc; ++i)
    if ((*argv)[i][0] != '-') WriteSeeds((*argv)[i]);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = "zip_fuzz_input.cod";
  FILE* f = std::fopen(path, "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  for (bool map : {true, false}) {
    cOneZipFile::MapPacks = map;
    cOneZipFile zip;
    if (!zip.Open(path, 0)) continue;
    char name[ZIP_NAME_SIZE];
    int index = -1;
    for (int i = 0; i < zip.GetEntryNum(); ++i) {
      zip.GetEntryName(i, name, sizeof name);
      zip.Find(name, &index);
      if (!zip.CheckEntry(i)) continue;
      const uint32_t room = zip.GetEntrySize(i);
      if (room > (64u << 20)) continue;
      std::vector<uint8_t> buffer(room);
      zip.Extract(i, buffer.data(), room);
    }
  }
  cOneZipFile::MapPacks = true;
  return 0;
}
