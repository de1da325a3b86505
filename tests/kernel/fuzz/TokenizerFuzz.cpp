// Runs the tokenizer and the number readers over arbitrary text; the first byte picks the token capacity and the
// line mode of each call.
#include <cstdint>
#include <cstring>

#include "kernel/FileParser.h"
#include "kernel/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  logOpen();  // each run starts its log afresh
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  cFileParser parser;
  parser.Init((mode & 0x80) ? 2048 : 2 + (mode & 0x0F));
  parser.ParseBuffer(data + 1, static_cast<int>(size - 1));
  unsigned calls = 0, fails = 0;
  float f[4];
  s32 d[4];
  while (calls < 20000 && fails < 4) {
    ++calls;
    const bool cross = ((mode >> (calls % 5)) & 1) != 0;
    if (calls % 7 == 0) {
      cFileParser saved = parser;
      (calls % 2 ? FloatLoader(parser, f, 4) : DwordLoader(parser, d, 4));
      if (calls % 3 == 0) parser = saved;
      continue;
    }
    if (!parser.GetToken(cross)) {
      if (parser.GetActBufferPos() == nullptr) break;
      ++fails;
      if (!cross) parser.GetToken(true);
      continue;
    }
    fails = 0;
    volatile s32 i = parser.GetTokenAsInt();
    volatile float v = parser.GetTokenAsFloat();
    (void)i;
    (void)v;
    if (std::strlen(parser.Token()) > 2046) __builtin_trap();
  }
  return 0;
}
