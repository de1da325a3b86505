#include "platform/win/PresentRect.h"

#include <cstdint>

namespace platform {

sPresentRect PresentRect(UINT width, UINT height, UINT intoWidth, UINT intoHeight) {
  if (width == 0 || height == 0) return sPresentRect{0, 0, int(intoWidth), int(intoHeight)};
  // Full height when the picture is relatively narrower than the area (bars left and right), else full width.
  if (uint64_t(width) * intoHeight <= uint64_t(intoWidth) * height) {
    const int w = int((uint64_t(width) * intoHeight + height / 2) / height);
    return sPresentRect{(int(intoWidth) - w) / 2, 0, w, int(intoHeight)};
  }
  const int h = int((uint64_t(height) * intoWidth + width / 2) / width);
  return sPresentRect{0, (int(intoHeight) - h) / 2, int(intoWidth), h};
}

}  // namespace platform
