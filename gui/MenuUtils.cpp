/*
 * Gathers helpers for the menus: screen and aspect scaling, random picks, 2D geometry and text
 * conversions. They keep no state of their own; Random draws from the shared generator. The two
 * decimal parsers share NumberPrefix, which bounds the number before std::from_chars reads it.
 */
#include "gui/MenuUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "kernel/Random.h"
#include "kernel/Variables.h"
#include "platform/win/Path.h"

void GetMenuScreenScale(int screenWidth, int screenHeight, float* unitsPerPixelX, float* unitsPerPixelY) {
  // The menu plane is the view of a 60 degree camera 37.6 units away, 1.33 times as wide as high.
  const double t = std::tan(0.5235987901687622) * 37.6;
  if (unitsPerPixelY) *unitsPerPixelY = static_cast<float>(t) / static_cast<float>(screenHeight);
  if (unitsPerPixelX) *unitsPerPixelX = static_cast<float>(t * static_cast<double>(1.33f) / screenWidth);
}

void GetMenuPlaneWidening(float* x, float* y) {
  constexpr float LAYOUT_ASPECT = 4.0f / 3.0f, MOST = 4.0f;
  const int width = cVariables::GetInt("Gfx.Width"), height = cVariables::GetInt("Gfx.Height");
  float wx = 1, wy = 1;
  if (width > 0 && height > 0) {
    const float aspect = float(width) / float(height);
    // At least one factor stays 1: 1920 x 1080 has aspect 1.78 and gives x = 1.33, while 1024 x
    // 1280 has 0.8 and gives y = 1.67.
    if (aspect > LAYOUT_ASPECT)
      wx = std::min(aspect / LAYOUT_ASPECT, MOST);
    else
      wy = std::min(LAYOUT_ASPECT / aspect, MOST);
  }
  if (x) *x = wx;
  if (y) *y = wy;
}

int Random(int n) {
  if (n == 0) return 0;
  const s64 r = RandomDraw();
  // 32767 x 32769 is 2^30 - 1, so a draw of at most 32767 gives a result below a positive n: with
  // n = 10 it gives 9, and a draw of 16384 gives 5. The product needs 64 bits.
  return static_cast<int>(static_cast<s64>(n) * r * 32769 / (s64{1} << 30));
}

int RandomDistinct(int* out, int count, int n) {
  // With fewer values than places the redraw loop below could never end, so that is refused, as is
  // a null out.
  if (n < count || !out) return 1;
  for (int i = 0; i < count; ++i) {
    for (;;) {
      const int value = Random(n);
      int j = 0;
      while (j < i && out[j] != value) ++j;
      if (j == i) {
        out[i] = value;
        break;
      }
    }
  }
  return 0;
}

cVector IntersectSegments(const cVector& a, const cVector& b, const cVector& c, const cVector& d) {
  const cVector none(0, 0, 0);
  const float dx1 = b.x - a.x;
  const float dx2 = d.x - c.x;
  float x, y;
  bool checkLowX = true;
  if (dx1 == 0 && dx2 == 0) return none;
  if (dx1 == 0) {
    x = a.x;
    y = c.y + (d.y - c.y) / dx2 * (x - c.x);
    checkLowX = false;
  } else if (dx2 == 0) {
    x = c.x;
    y = a.y + (b.y - a.y) / dx1 * (x - a.x);
  } else {
    const float m1 = (b.y - a.y) / dx1;
    const float m2 = (d.y - c.y) / dx2;
    const float k1 = a.y - m1 * a.x;
    const float k2 = c.y - m2 * c.x;
    // Parallel lines have no single crossing, and a level a-b is turned away because x is found by
    // dividing by m1. For a (0,0), b (4,4), c (0,2), d (2,0) the slopes are 1 and -1 and the lines
    // meet at (1,1).
    if (m1 == m2 || m1 == 0) return none;
    y = (k2 * m1 - m2 * k1) / (m1 - m2);
    x = (y - k1) / m1;
  }
  const bool inside = (!checkLowX || a.x <= x) && x <= b.x && a.y <= y && y <= b.y;
  return inside ? cVector(x, y, 1) : none;
}

float Hypot2D(float x, float y) { return std::sqrt(std::pow(x, 2.0f) + std::pow(y, 2.0f)); }

float Min4(float a, float b, float c, float d) {
  float m = a;
  for (const float v : {b, c, d})
    if (v < m) m = v;
  return m;
}

const char* UIntToHex(u32 value, int minDigits, char (&out)[HEX_TEXT_SIZE]) {
  constexpr char digits[] = "0123456789ABCDEF";
  constexpr int last = HEX_TEXT_SIZE - 1;
  const int wanted = minDigits == -1 ? 2 : (minDigits > last ? last : minDigits);
  // Built from the end of the buffer towards its start.
  char* p = out + last;
  *p = 0;
  for (; value != 0; value >>= 4) *--p = digits[value & 15];
  while (out + last - p < wanted) *--p = '0';
  std::memmove(out, p, static_cast<size_t>(out + last - p) + 1);
  return out;
}

u32 HexToInt(const char* text) {
  constexpr char digits[] = "0123456789ABCDEF";
  if (!text) return 0;
  const size_t len = std::strlen(text);
  u32 value = 0;
  u32 weight = 1;
  // The first two characters are skipped without being checked: "0x1F" gives 15 + 1 x 16 = 31. The
  // weight wraps to 0 after eight digits, so digits further left add nothing.
  for (size_t i = len; i > 2; --i) {
    char ch = text[i - 1];
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    const char* at = ch ? std::strchr(digits, ch) : nullptr;
    value += static_cast<u32>(at ? at - digits : 16) * weight;
    weight *= 16;
  }
  return value;
}

int IsTrue(const char* text) { return text && platform::EqualNoCase(text, "TRUE") ? 1 : 0; }

const char* BoolText(int flag) { return flag ? "true" : "false"; }

namespace {

// The length of the number at the start of `text` (after blanks and a '+'), 0 when there is none.
size_t NumberPrefix(const char*& text, bool fraction) {
  while (*text == ' ' || *text == '\t') ++text;
  // std::from_chars accepts no leading plus, so it is stepped over here; text is a reference, so
  // the caller's pointer moves along. "+-5" keeps its plus and counts as no number.
  if (*text == '+' && text[1] != '-') ++text;
  const char* p = text;
  if (*p == '-') ++p;
  size_t digits = 0;
  while (*p >= '0' && *p <= '9') ++p, ++digits;
  if (fraction && *p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') ++p, ++digits;
  }
  if (digits == 0) return 0;
  if (fraction && (*p == 'e' || *p == 'E')) {
    const char* e = p + 1;
    if (*e == '+' || *e == '-') ++e;
    if (*e >= '0' && *e <= '9') {
      while (*e >= '0' && *e <= '9') ++e;
      p = e;
    }
  }
  return static_cast<size_t>(p - text);
}

}  // namespace

float MenuTextToFloat(const char* text) {
  if (!text) return 0.0f;
  const size_t n = NumberPrefix(text, true);
  float value = 0.0f;
  if (n == 0) return 0.0f;
  const auto result = std::from_chars(text, text + n, value, std::chars_format::general);
  if (result.ec != std::errc() || !std::isfinite(value)) return 0.0f;
  return value;
}

s32 MenuTextToInt(const char* text) {
  if (!text) return 0;
  const size_t n = NumberPrefix(text, false);
  s32 value = 0;
  if (n == 0) return 0;
  // "3000000000" is out of range and gives 0; "12.7" ends at the point and gives 12.
  const auto result = std::from_chars(text, text + n, value);
  return result.ec == std::errc() ? value : 0;
}

s32 WholeTexels(float a, float b) {
  const float d = std::trunc(a - b);
  // The bound is 2^31, the first magnitude too large for an s32; 10.2 and 12.9 give 2.
  return std::isfinite(d) && std::fabs(d) < 2147483648.0f ? static_cast<s32>(std::fabs(d)) : 0;
}
