// Runs the sound definition reader over arbitrary text: the define header, every definition and the volumes
// block. The first byte picks the reader; nothing may be read or written past a field.
#include <cstdint>
#include <cstring>

#include "kernel/Log.h"
#include "sound/SoundDefParser.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  logOpen();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  cSoundDefParser parser;
  parser.OpenBuffer(data + 1, static_cast<int>(size - 1), "fuzz.dat");
  const sSoundVolumes volumes{1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, {1, 100}};
  if (mode & 1) {
    sSoundVolumes read;
    parser.LoadVolumes(&read);
    return 0;
  }
  sSoundDef def;
  for (int n = 0; n < 10000 && parser.SoundLoader(&def, (mode & 2) ? "Sound44/" : "", &volumes); ++n) {
    if (def.randomfiles < 0 || def.randomfiles > SOUND_RANDOM_FILES) __builtin_trap();
    for (int i = 0; i < def.randomfiles; ++i)
      if (!def.randomfilename[i][0] || std::strlen(def.randomfilename[i]) >= SOUND_TEXT_SIZE) __builtin_trap();
    if (def.volume < 0 || def.volume > 255 || std::strlen(def.filename) >= SOUND_TEXT_SIZE) __builtin_trap();
  }
  parser.Close();
  return 0;
}
