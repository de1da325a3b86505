// The depth-format search the display and the render targets share: the first of D16, D15S1, D24X8, D24S8,
// D24X4S4 and D32 that holds the depth and stencil bits and that the adapter offers beside `target`.
#pragma once
#include "platform/d3d8/D3D8.h"

bool FindDepthStencilFormat(IDirect3D8* d3d, UINT adapter, D3DDEVTYPE type, D3DFORMAT target, int depthBits,
                            int stencilBits, D3DFORMAT* out);
