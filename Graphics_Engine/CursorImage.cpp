/*
 * Builds cursor pictures in two steps that share one layout: ArrowCursorMask makes a monochrome
 * mask from the text drawing, and BuildCursorImage turns such a mask, or a mask with a colour
 * bitmap, into top-down pixels with alpha.
 */
#include "Graphics_Engine/CursorImage.h"

namespace {
// The arrow, top row first: 'X' black, '.' white, anything else transparent.
constexpr const char* Arrow[] = {
    "X",         "XX",        "X.X",        "X..X",        "X...X",        "X....X",      "X.....X",
    "X......X",  "X.......X", "X........X", "X.........X", "X......XXXXX", "X...X..X",    "X..XX..X",
    "X.X  X..X", "XX   X..X", "X     X..X", "      X..X",  "       X..X",  "       X..X", "        XX",
};
constexpr int ARROW_ROWS = sizeof Arrow / sizeof Arrow[0];
constexpr u32 WHITE = 0x00FFFFFF;
}  // namespace

void BuildCursorImage(const u32* mask, const u32* color, int width, int maskHeight, u32* out) {
  const int imageHeight = color ? maskHeight : maskHeight / 2;
  for (int y = 0; y < imageHeight; ++y) {
    const int row = imageHeight - 1 - y;  // bottom-up within its half
    for (int x = 0; x < width; ++x) {
      // For a 32 x 64 monochrome mask, output row 0 reads its AND pixel from stored row 63 and its
      // XOR pixel from row 31.
      const u32 m = color ? mask[row * width + x] : mask[(imageHeight + row) * width + x];
      const u32 c = color ? color[row * width + x] : mask[row * width + x];
      out[y * width + x] = m == 0 ? (c | 0xFF000000u) : 0;
    }
  }
}

void ArrowCursorMask(u32* mask) {
  for (int y = 0; y < CURSOR_SIDE; ++y) {
    const char* line = y < ARROW_ROWS ? Arrow[y] : "";
    bool ended = false;
    for (int x = 0; x < CURSOR_SIDE; ++x) {
      // Stays set once the terminator is met, so the rest of the row is filled without reading
      // past the end of the string.
      ended = ended || line[x] == 0;
      const char c = ended ? ' ' : line[x];
      // AND half above the XOR half, both stored bottom-up.
      u32& andPixel = mask[(2 * CURSOR_SIDE - 1 - y) * CURSOR_SIDE + x];
      u32& xorPixel = mask[(CURSOR_SIDE - 1 - y) * CURSOR_SIDE + x];
      andPixel = (c == 'X' || c == '.') ? 0 : WHITE;
      xorPixel = c == '.' ? WHITE : 0;
    }
  }
}
