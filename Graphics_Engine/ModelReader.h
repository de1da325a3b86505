// Reading helpers of the model text format: counts bounded before anything is sized from them, and braced runs of
// finite floats. Model files are outside input.
#pragma once
#include "kernel/Types.h"

class cFileParser;

// The largest count of each kind a model may give; a sub-mesh's indices are 16-bit.
constexpr int MODEL_MAX_VERTICES = 65536;
constexpr int MODEL_MAX_INDICES = 3 * 1024 * 1024;
constexpr int MODEL_MAX_ITEMS = 65536;  // meshes, sub-meshes, instances, locators, bones, weight maps, children
constexpr int MODEL_MAX_BYTES = 16 * 1024 * 1024;  // physics blocks

// Whether the parser's current token is `text` (keys compare exactly).
bool IsToken(const cFileParser* parser, const char* text);

// The next token as a count within 0..limit; false (with a log line naming `what`) otherwise.
bool ReadCount(cFileParser& parser, const char* what, int limit, int* out);
// A braced run of exactly `count` finite floats; false (with a log line naming `what`) otherwise.
bool ReadFloats(cFileParser& parser, const char* what, float* values, int count);
// The next token as one float; false when it is not finite.
bool ReadFloat(cFileParser& parser, float* out);
