// A factory over a fixed list of adapters (modes, formats, caps) that makes memory-backed devices: the headless
// program's, and the base of devices that tests configure.
#pragma once
#include <vector>

#include "platform/d3d8/DeviceBase.h"

namespace platform {

struct sListedAdapter {
  D3DADAPTER_IDENTIFIER8 identifier{};
  D3DDISPLAYMODE desktop{};
  std::vector<D3DDISPLAYMODE> modes;
  D3DCAPS8 caps{};
  std::vector<D3DFORMAT> displayFormats;       // CheckDeviceType
  std::vector<D3DFORMAT> depthFormats;         // CheckDeviceFormat(DEPTHSTENCIL) and CheckDepthStencilMatch
  std::vector<D3DFORMAT> textureFormats;       // CheckDeviceFormat for textures and render targets
  std::vector<D3DMULTISAMPLE_TYPE> multiSamples;
};

// 800x600 desktop, a handful of modes, the GL device's caps (vs.1.1 and ps.1.4); no name.
sListedAdapter DefaultListedAdapter();

class cListedDirect3D : public d3d8::tComObject<IDirect3D8> {
 public:
  explicit cListedDirect3D(std::vector<sListedAdapter> listed) : adapters(std::move(listed)) {}

  UINT GetAdapterCount() override;
  HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* out) override;
  UINT GetAdapterModeCount(UINT adapter) override;
  HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) override;
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override;
  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT backBuffer, BOOL) override;
  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT, DWORD usage, D3DRESOURCETYPE,
                            D3DFORMAT format) override;
  HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT, BOOL,
                                     D3DMULTISAMPLE_TYPE samples) override;
  HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT, D3DFORMAT depth) override;
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* out) override;
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior, D3DPRESENT_PARAMETERS* params,
                       IDirect3DDevice8** out) override;

 protected:
  // Makes the device once the request is found valid; `processing` is the vertex-processing flag asked for.
  virtual HRESULT NewDevice(DWORD processing, const D3DDEVICE_CREATION_PARAMETERS& creation,
                            const D3DPRESENT_PARAMETERS& params, const D3DCAPS8& caps, IDirect3DDevice8** out) = 0;

 private:
  std::vector<sListedAdapter> adapters;
};

}  // namespace platform
