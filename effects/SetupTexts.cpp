#include "effects/SetupTexts.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void AppendFormat(std::string& text, const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n < 0) return;
  if (size_t(n) < sizeof line) {
    text.append(line, size_t(n));
    return;
  }
  // A long texture name: format again into room of the right size.
  std::string longer(size_t(n) + 1, '\0');
  va_start(args, format);
  std::vsnprintf(longer.data(), longer.size(), format, args);
  va_end(args);
  text.append(longer.data(), size_t(n));
}

std::string TextureToken(const char* name) {
  if (!name) return {};
  // The tokenizer ends a bare token at a blank (any byte up to 32, Latin-1 bytes included as it reads them signed),
  // a comma, a semicolon, a brace or a double quote, and reads a token that starts with '@' as quoted.
  bool quote = name[0] == '@';
  for (const char* c = name; *c && !quote; ++c)
    quote = static_cast<signed char>(*c) <= 32 || std::strchr(",;{}\"", *c) != nullptr;
  if (!quote) return name;
  // A name the reader took from "..." holds no '"'; one it took from @...@ holds no '@'.
  const char close = std::strchr(name, '"') ? '@' : '"';
  return close + std::string(name) + close;
}

int WholeValue(float value) {
  if (!(value == value)) return 0;
  if (value >= 2147483520.0f) return 2147483647;
  if (value <= -2147483648.0f) return -2147483647 - 1;
  return int(value);
}
