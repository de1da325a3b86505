/*
 * Converts between one byte per character and UTF-8; both functions of the reverse direction share
 * FromUtf8 and differ in its flag.
 */
#include "platform/win/Text.h"

namespace platform {

std::string Latin1ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c < 0x80) {
      out.push_back(char(c));
    } else {
      // 0xE9 becomes 0xC3 0xA9: its top two bits go in the first byte, the low six in the second.
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

namespace {
std::string FromUtf8(std::string_view text, bool drop) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = text[i];
    int len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    // A sequence cut off by the end is shortened, so text[i + 1] below stays inside the text.
    if (i + len > text.size()) len = int(text.size() - i);
    unsigned cp = c;
    if (len == 2) cp = ((c & 0x1Fu) << 6) | (text[i + 1] & 0x3Fu);
    const bool latin1 = (len == 1 && c < 0x80) || (len == 2 && cp < 0x100);
    if (latin1 || !drop) out.push_back(latin1 ? char(cp) : '?');
    i += len;
  }
  return out;
}
}  // namespace

std::string Utf8ToLatin1(std::string_view text) { return FromUtf8(text, false); }
std::string Utf8ToLatin1Dropping(std::string_view text) { return FromUtf8(text, true); }

}  // namespace platform
