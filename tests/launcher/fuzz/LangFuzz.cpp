// Arbitrary bytes as the launcher's "lang.txt": split by the tokenizer (across lines and line by line, with a
// small token buffer too) and read by the launcher's loader.
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "launcher/Config.h"
#include "launcher/setmora/strlib/Tokenizer.h"

namespace {
void Drain(tTokenizer& t, bool crossLines) {
  // Line by line a call may stop at the same line end again: bounded, as a reader that stops there would be.
  for (int i = 0; i < 100000 && t.GetToken(crossLines); ++i) {
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  for (int capacity : {1024, 3}) {
    tTokenizer t;
    t.Init(capacity);
    t.SetMemory(data, int(size));
    Drain(t, true);
    t.Rewind();
    Drain(t, false);
    t.Done();
  }
  FILE* f = std::fopen("lang.txt", "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  cConfig config;
  config.Load();
  return 0;
}
