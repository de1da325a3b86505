// Where a picture of width x height is shown in an area of intoWidth x intoHeight: as large as fits with its aspect
// kept, centred, with bars beside it. The game's frame and the logo video are placed the same way.
#pragma once
#include "platform/win/WinTypes.h"

namespace platform {

struct sPresentRect {
  int x, y, width, height;
};
sPresentRect PresentRect(UINT width, UINT height, UINT intoWidth, UINT intoHeight);

}  // namespace platform
