/*
 * Turns the parser's tokens into checked numbers: a bounded count, a braced list of known length
 * or a single finite float.
 */
#include "Graphics_Engine/ModelReader.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/FileParser.h"
#include "kernel/Log.h"

bool IsToken(const cFileParser* parser, const char* text) { return std::strcmp(parser->Token(), text) == 0; }

bool ReadCount(cFileParser& parser, const char* what, int limit, int* out) {
  if (!parser.GetToken(true)) return false;
  const long long value = std::strtoll(parser.Token(), nullptr, 10);
  // The range test runs on 64 bits, before the cast: 4294967297 would become 1 as an int and pass.
  if (value < 0 || value > limit) {
    logWrite("***\t%s %lld out of range (0..%d)!", what, value, limit);
    return false;
  }
  *out = int(value);
  return true;
}

bool ReadFloats(cFileParser& parser, const char* what, float* values, int count) {
  for (int i = 0; i < count; ++i) values[i] = 0.0f;
  if (!parser.GetToken(true) || std::strcmp(parser.Token(), "{") != 0) {
    logWrite("***\t%s: a braced list expected!", what);
    return false;
  }
  int read = 0;
  while (parser.GetToken(true) && std::strcmp(parser.Token(), "}") != 0) {
    const float value = parser.GetTokenAsFloat();
    if (!std::isfinite(value)) {
      logWrite("***\t%s: a number is not finite!", what);
      return false;
    }
    // Surplus numbers are counted but not stored, so four numbers for a count of 3 stay inside the
    // caller's array and fail below.
    if (read < count) values[read] = value;
    ++read;
  }
  if (read != count) {
    logWrite("***\t%s: %d numbers instead of %d!", what, read, count);
    return false;
  }
  return true;
}

// At the end of the text `out` keeps its old value; a number that is not finite leaves 0.
bool ReadFloat(cFileParser& parser, float* out) {
  if (!parser.GetToken(true)) return false;
  *out = parser.GetTokenAsFloat();
  if (std::isfinite(*out)) return true;
  *out = 0.0f;
  return false;
}
