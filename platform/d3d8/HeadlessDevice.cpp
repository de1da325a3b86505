#include "platform/d3d8/HeadlessDevice.h"

#include <cstring>

namespace platform {

cHeadlessDevice::cHeadlessDevice(IDirect3D8* d3d, const D3DDEVICE_CREATION_PARAMETERS& creation,
                                 const D3DPRESENT_PARAMETERS& params, const D3DCAPS8& caps)
    : cDeviceBase(d3d, creation, params, caps) {
  MakeImplicitSurfaces();
  SetDefaultState();
}

// Nothing was ever shown: a screenshot of the front buffer is black.
HRESULT cHeadlessDevice::DoReadFront(d3d8::cSurface* dest) {
  for (UINT y = 0; y < params.BackBufferHeight; ++y)
    std::memset(dest->Bits() + size_t(y) * dest->Pitch(), 0, size_t(params.BackBufferWidth) * 4);
  return D3D_OK;
}

}  // namespace platform
