#include "game/GameNames.h"

#include <cstring>

#include "kernel/Log.h"

namespace {
bool Printable(unsigned char c) { return (c >= 0x20 && c < 0x7F) || c >= 0xA0; }
bool Separator(char c) { return c == '\\' || c == '/'; }

// Checks one part of a path (or a whole plain name): "." and ".." are refused.
bool DotPart(const char* begin, const char* end) {
  const long n = end - begin;
  return (n == 1 && begin[0] == '.') || (n == 2 && begin[0] == '.' && begin[1] == '.');
}

bool Follows(const char* text, eGameNameKind kind) {
  if (!text) return false;
  const size_t len = std::strlen(text);
  const size_t max = kind == GAME_NAME_PATH ? GAME_PATH_MAX : GAME_NAME_MAX;
  if (len > max) return false;
  if (len == 0) return kind == GAME_NAME_PATH;
  for (size_t i = 0; i < len; ++i)
    if (!Printable(static_cast<unsigned char>(text[i]))) return false;
  if (kind == GAME_NAME_OBJECT) return true;
  if (std::strchr(text, ':')) return false;
  if (kind == GAME_NAME_PLAIN) return !std::strpbrk(text, "\\/") && !DotPart(text, text + len);
  if (Separator(text[0])) return false;
  const char* part = text;
  for (const char* p = text;; ++p) {
    if (*p == 0 || Separator(*p)) {
      // ".." climbs out of the game's folders; a lone "." part is harmless.
      if (p - part == 2 && part[0] == '.' && part[1] == '.') return false;
      if (*p == 0) break;
      part = p + 1;
    }
  }
  return true;
}
}  // namespace

bool CheckGameName(const char* text, eGameNameKind kind, const char* who) {
  if (Follows(text, kind)) return true;
  // The refused text is outside input: log a short, printable excerpt of it.
  char shown[48];
  size_t n = 0;
  for (const char* p = text ? text : ""; *p && n < sizeof(shown) - 1; ++p)
    shown[n++] = Printable(static_cast<unsigned char>(*p)) ? *p : '?';
  shown[n] = 0;
  logWrite("***\t%s: bad name refused (%s%s)", who, shown, text && std::strlen(text) > n ? "..." : "");
  return false;
}
