/*
 * Walks a text data file token by token through one parser. Read loads the file, FindBlock moves
 * past the opening brace, NextKey copies a key, and a reader such as Float or Skip then takes that
 * key's value. The value has to be consumed before the next NextKey call, or it would be read as a
 * key. A refused value has been consumed too, and the caller's variable keeps what it held.
 */
#include "physics/DataBlock.h"

#include <cmath>
#include <cstring>

#include "kernel/Log.h"
#include "kernel/TextField.h"

namespace {
constexpr int DATA_TOKEN_SIZE = 1024;
}  // namespace

// At least one digit is needed and the scan must end at the terminator: "-.5" and "5." pass, while
// "", "." and "1e5" fail.
bool IsNumberToken(const char* t) {
  if (*t == '-' || *t == '+') ++t;
  bool digits = false;
  for (; *t >= '0' && *t <= '9'; ++t) digits = true;
  if (*t == '.') {
    for (++t; *t >= '0' && *t <= '9'; ++t) digits = true;
  }
  return digits && *t == 0;
}

cDataBlock::cDataBlock(const char* name) : file(name ? name : "") { parser.Init(DATA_TOKEN_SIZE); }

bool cDataBlock::Read() { return *file && parser.ParseFile(file); }

bool cDataBlock::FindBlock(const char* name) {
  while (parser.GetToken(true)) {
    if (std::strcmp(parser.Token(), name) != 0) continue;
    return parser.GetToken(true) && std::strcmp(parser.Token(), "{") == 0;
  }
  return false;
}

bool cDataBlock::NextKey() {
  if (!parser.GetToken(true) || std::strcmp(parser.Token(), "}") == 0) return false;
  CopyTextField(key, parser.Token());
  return true;
}

bool cDataBlock::Is(const char* name) const { return std::strcmp(key, name) == 0; }

void cDataBlock::Refuse(const char* why) {
  logWrite("***\t%s: %s \"%s\" for %s refused, the default stays", file, why, parser.Token(), key);
}

bool cDataBlock::ReadNumber(float& out) {
  parser.GetToken(true);
  // NAN marks a token that is no number, so one finite test refuses it along with an overflowed
  // value.
  const float v = IsNumberToken(parser.Token()) ? parser.GetTokenAsFloat() : NAN;
  if (!std::isfinite(v)) {
    Refuse("bad value");
    return false;
  }
  out = v;
  return true;
}

bool cDataBlock::Float(float& out) { return ReadNumber(out); }

bool cDataBlock::Positive(float& out) {
  float v;
  if (!ReadNumber(v)) return false;
  if (!(v > 0)) {
    Refuse("value not positive");
    return false;
  }
  out = v;
  return true;
}

bool cDataBlock::Count(s32& out, s32 low, s32 high) {
  float v;
  if (!ReadNumber(v)) return false;
  // 2.5 differs from its floor and is refused. The range is tested before the cast, since
  // converting a float outside s32 is undefined.
  if (v != std::floor(v) || v < float(low) || v > float(high)) {
    Refuse("count out of range");
    return false;
  }
  out = s32(v);
  return true;
}

bool cDataBlock::Name(char* out, int size) {
  parser.GetToken(true);
  if (int(std::strlen(parser.Token())) >= size) {
    Refuse("name too long");
    return false;
  }
  return CopyTextField(out, size_t(size), parser.Token());
}
