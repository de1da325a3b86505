// Where each element of a flexible vertex format sits in a vertex.
#pragma once
#include "platform/d3d8/D3D8Types.h"

namespace platform::d3d8 {

struct sFvfLayout {
  UINT size = 0;            // bytes of the elements; a stream's stride may be larger
  int positionCount = 0;    // 3 (XYZ...) or 4 (XYZRHW)
  int weightCount = 0;      // blend weights after the position, the packed indices counted out
  int indicesOffset = -1;   // LASTBETA_UBYTE4: four index bytes in place of the last weight
  int weightOffset = -1, normalOffset = -1, pointSizeOffset = -1, diffuseOffset = -1, specularOffset = -1;
  int texCount = 0;
  int texOffset[8] = {};
  int texSize[8] = {};      // 1 to 4 floats
};

// False for a code with no position or a texture count above 8.
bool FvfLayout(DWORD fvf, sFvfLayout* layout);

}  // namespace platform::d3d8
