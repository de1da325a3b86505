/*
 * Makes a Direct3D factory with one default adapter, renamed as headless, whose devices draw
 * nothing. The base class checks a CreateDevice request and then calls NewDevice, which hands back
 * a cHeadlessDevice with its implicit surfaces and default state already set up.
 */
#include "platform/d3d8/HeadlessDevice.h"

#include <cstring>

#include "platform/d3d8/ListedDirect3D.h"

namespace platform {
namespace {

class cHeadlessDirect3D final : public cListedDirect3D {
 public:
  using cListedDirect3D::cListedDirect3D;

 protected:
  HRESULT NewDevice(DWORD, const D3DDEVICE_CREATION_PARAMETERS& creation, const D3DPRESENT_PARAMETERS& params,
                    const D3DCAPS8& caps, IDirect3DDevice8** out) override {
    *out = new cHeadlessDevice(this, creation, params, caps);
    return D3D_OK;
  }
};

}  // namespace

cHeadlessDevice::cHeadlessDevice(IDirect3D8* d3d, const D3DDEVICE_CREATION_PARAMETERS& creation,
                                 const D3DPRESENT_PARAMETERS& params, const D3DCAPS8& caps)
    : cDeviceBase(d3d, creation, params, caps) {
  MakeImplicitSurfaces();
  SetDefaultState();
}

// Nothing was ever shown: a screenshot of the front buffer is black.
HRESULT cHeadlessDevice::DoReadFront(d3d8::cSurface* dest) {
  // Cleared row by row because the pitch may be wider than the picture. The surface must hold
  // 4-byte pixels and be at least the back buffer's size.
  for (UINT y = 0; y < params.BackBufferHeight; ++y)
    std::memset(dest->Bits() + size_t(y) * dest->Pitch(), 0, size_t(params.BackBufferWidth) * 4);
  return D3D_OK;
}

IDirect3D8* CreateHeadlessDirect3D() {
  sListedAdapter adapter = DefaultListedAdapter();
  std::strcpy(adapter.identifier.Driver, "headless");
  std::strcpy(adapter.identifier.Description, "Headless device");
  return new cHeadlessDirect3D({adapter});
}

}  // namespace platform
