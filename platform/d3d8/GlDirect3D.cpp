#include "platform/d3d8/GlDevice.h"
namespace platform {
IDirect3D8* CreateGlDirect3D() { return nullptr; }
}
