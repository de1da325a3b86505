// The device of a program nobody looks at (a dedicated server started from its command line): memory-backed
// resources and the full state block, so that every caller runs as with a display, but no window, no GL context
// and no drawing. Chosen with platform::SetD3D8Backend(eD3D8Backend::Headless).
#pragma once
#include "platform/d3d8/DeviceBase.h"

namespace platform {

class cHeadlessDevice : public d3d8::cDeviceBase {
 public:
  cHeadlessDevice(IDirect3D8* d3d, const D3DDEVICE_CREATION_PARAMETERS& creation,
                  const D3DPRESENT_PARAMETERS& params, const D3DCAPS8& caps);

 protected:
  HRESULT DoClear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return D3D_OK; }
  HRESULT DoDraw(const d3d8::sDrawCall&) override { return D3D_OK; }
  HRESULT DoPresent() override { return D3D_OK; }
  HRESULT DoReset(D3DPRESENT_PARAMETERS&) override { return D3D_OK; }
  HRESULT DoReadFront(d3d8::cSurface* dest) override;
};

IDirect3D8* CreateHeadlessDirect3D();

}  // namespace platform
