/*
 * Turns a vertex format code into byte offsets by walking the elements in their fixed order and
 * advancing one running offset. Each present element records the offset before adding its size, so
 * reordering the steps would misplace everything after them.
 */
#include "platform/d3d8/Fvf.h"

namespace platform::d3d8 {

bool FvfLayout(DWORD fvf, sFvfLayout* out) {
  // Filled locally, so a rejected code leaves the caller's layout untouched.
  sFvfLayout layout;
  const DWORD position = fvf & D3DFVF_POSITION_MASK;
  if (position == 0) return false;
  UINT offset = 0;
  if (position == D3DFVF_XYZRHW) {
    layout.positionCount = 4;
    offset = 16;
  } else {
    layout.positionCount = 3;
    offset = 12;
    // XYZ 0x2, XYZB1 0x6 ... XYZB5 0xE: the weight count steps with the code.
    int betas = position == D3DFVF_XYZ ? 0 : int((position - D3DFVF_XYZB1) / 2 + 1);
    if (betas > 0) {
      layout.weightOffset = int(offset);
      // XYZB4 with this flag gives 3 weights at 12 and indices at 24; the next element starts at
      // 28.
      if (fvf & D3DFVF_LASTBETA_UBYTE4) {
        layout.weightCount = betas - 1;
        layout.indicesOffset = int(offset) + 4 * (betas - 1);
      } else {
        layout.weightCount = betas;
      }
      offset += 4 * UINT(betas);
    }
  }
  if (fvf & D3DFVF_NORMAL) {
    layout.normalOffset = int(offset);
    offset += 12;
  }
  if (fvf & D3DFVF_PSIZE) {
    layout.pointSizeOffset = int(offset);
    offset += 4;
  }
  if (fvf & D3DFVF_DIFFUSE) {
    layout.diffuseOffset = int(offset);
    offset += 4;
  }
  if (fvf & D3DFVF_SPECULAR) {
    layout.specularOffset = int(offset);
    offset += 4;
  }
  layout.texCount = int((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
  // The texture arrays hold eight entries, so this check must precede the loop.
  if (layout.texCount > 8) return false;
  // The two size bits of each set: 0 -> 2 floats, 1 -> 3, 2 -> 4, 3 -> 1.
  constexpr int sizes[4] = {2, 3, 4, 1};
  for (int i = 0; i < layout.texCount; ++i) {
    layout.texOffset[i] = int(offset);
    // Set 0 uses bits 16-17, set 1 bits 18-19, and so on.
    layout.texSize[i] = sizes[(fvf >> (16 + 2 * i)) & 3];
    offset += 4 * UINT(layout.texSize[i]);
  }
  layout.size = offset;
  *out = layout;
  return true;
}

}  // namespace platform::d3d8
