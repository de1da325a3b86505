/*
 * Loads a text mask into one flat array of cells, row after row, and answers point queries against
 * it. Load empties the object first and sets the size only once the cells are in place, so a
 * failed load leaves no cells and Test then lets every point through.
 */
#include "gui/Mask.h"

#include <cstring>

#include "kernel/FileParser.h"
#include "kernel/Log.h"

void cMask::Clear() {
  delete[] data;
  data = nullptr;
  width = height = 0;
}

bool cMask::Load(const char* fileName) {
  Clear();
  cFileParser parser;
  parser.Init(2048);
  if (!fileName || !parser.ParseFile(fileName)) {
    logWrite("*** cMask::Load - File not exist: %s", fileName ? fileName : "");
    return false;
  }
  // A missing token counts as 0, which the range check below refuses.
  const s32 w = parser.GetToken(true) ? parser.GetTokenAsInt() : 0;
  const s32 h = parser.GetToken(true) ? parser.GetTokenAsInt() : 0;
  if (w < 1 || w > MASK_MAX_SIZE || h < 1 || h > MASK_MAX_SIZE) {
    logWrite("*** cMask::Load - Bad mask size %d x %d: %s", w, h, fileName);
    return false;
  }
  // The cells start as zero bytes, so what a short or missing row leaves unfilled is logged by
  // Test and counts as outside.
  data = new char[static_cast<size_t>(w) * static_cast<size_t>(h)]();
  // A row longer than the width is cut at the width; rows beyond the height are not read.
  for (s32 row = 0; row < h && parser.GetToken(true); ++row) {
    const size_t n = std::strlen(parser.Token());
    std::memcpy(data + static_cast<size_t>(row) * static_cast<size_t>(w), parser.Token(),
                n < static_cast<size_t>(w) ? n : static_cast<size_t>(w));
  }
  width = w;
  height = h;
  return true;
}

int cMask::Test(float u, float v) const {
  if (!data) return 1;
  // Written as a negated test so that a NaN coordinate also ends up outside.
  if (!(u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f)) return 0;
  s32 column = static_cast<s32>(static_cast<float>(width) * u);
  s32 row = static_cast<s32>(static_cast<float>(height) * v);
  // A fraction just below 1 may round up to the size in float arithmetic.
  if (column >= width) column = width - 1;
  if (row >= height) row = height - 1;
  const char cell = data[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)];
  if (cell != '0' && cell != '1') logWrite("Error in Mask!!!");
  return cell == '1' ? 1 : 0;
}
