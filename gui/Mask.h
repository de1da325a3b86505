// The hit-test mask that gives a button a clickable shape other than its rectangle: width x height cells of "1"
// (inside) and "0" (outside), the first row at the top.
#pragma once
#include "kernel/Types.h"

constexpr s32 MASK_MAX_SIZE = 4096;

class cMask {
 public:
  cMask() = default;
  ~cMask() { Clear(); }
  cMask(const cMask&) = delete;
  cMask& operator=(const cMask&) = delete;

  // Reads a mask file (width, height, then one token of "0"/"1" per row); false, with the mask left empty, when
  // the file is missing or its size is out of range.
  bool Load(const char* fileName);
  // The cell at the fractions (u, v) of the width and height; a point outside [0, 1) is never inside. An empty
  // mask lets every point through, so the element's rectangle alone decides.
  int Test(float u, float v) const;
  void Clear();

  char* data = nullptr;
  s32 height = 0;
  s32 width = 0;
};
