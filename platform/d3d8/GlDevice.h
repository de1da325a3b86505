// The OpenGL 3.3 core device: the real backend behind Direct3DCreate8.
#pragma once
#include "platform/d3d8/D3D8.h"
#include "platform/win/SdlWindow.h"

namespace platform {
IDirect3D8* CreateGlDirect3D();
}
