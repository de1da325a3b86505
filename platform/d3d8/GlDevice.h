// The OpenGL 3.3 core device: the real backend behind Direct3DCreate8.
#pragma once
#include "platform/d3d8/D3D8.h"

namespace platform {
IDirect3D8* CreateGlDirect3D();
// The context the device asks for (OpenGL 3.3 core, double-buffered). Window systems that fix the pixel format
// when the window is made need these set before SDL_CreateWindow(... SDL_WINDOW_OPENGL ...).
void SetGlContextAttributes();
}
