/*
 * Answers the Direct3D enumeration and check calls from a fixed list of adapters, without asking
 * any real display. An adapter number is an index into that list, and each method tests it before
 * use. Checks look a format up in the adapter's own lists: a malformed request gives
 * D3DERR_INVALIDCALL, a format that is not listed D3DERR_NOTAVAILABLE. CreateDevice validates the
 * request and leaves the making of the device to the derived class's NewDevice.
 */
#include "platform/d3d8/ListedDirect3D.h"

#include <algorithm>

#include "platform/d3d8/Formats.h"

namespace platform {
namespace {

template <class T>
bool Has(const std::vector<T>& list, T value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

sListedAdapter DefaultListedAdapter() {
  sListedAdapter a;
  a.identifier.VendorId = 0x1234;
  a.identifier.DeviceId = 0x5678;
  a.desktop = D3DDISPLAYMODE{800, 600, 60, D3DFMT_X8R8G8B8};
  const UINT sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}};
  // Three sizes in two formats give six modes, the 32-bit one first for each size. The multisample
  // list stays empty, so only D3DMULTISAMPLE_NONE passes its check.
  for (const auto& size : sizes)
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5})
      a.modes.push_back(D3DDISPLAYMODE{size[0], size[1], 60, format});
  // The GL device's capabilities, so that a device made here answers as the game's does.
  a.caps = d3d8::CommonCaps();
  a.displayFormats = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5};
  a.depthFormats = {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8};
  a.textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5,
                      D3DFMT_A4R4G4B4, D3DFMT_DXT1,     D3DFMT_DXT3,   D3DFMT_DXT5};
  return a;
}

UINT cListedDirect3D::GetAdapterCount() { return UINT(adapters.size()); }

HRESULT cListedDirect3D::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* out) {
  if (adapter >= adapters.size() || !out) return D3DERR_INVALIDCALL;
  *out = adapters[adapter].identifier;
  return D3D_OK;
}

// An unknown adapter has 0 modes rather than an error, so a loop over the count simply ends.
UINT cListedDirect3D::GetAdapterModeCount(UINT adapter) {
  return adapter < adapters.size() ? UINT(adapters[adapter].modes.size()) : 0;
}

HRESULT cListedDirect3D::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) {
  if (adapter >= adapters.size() || mode >= adapters[adapter].modes.size() || !out) return D3DERR_INVALIDCALL;
  *out = adapters[adapter].modes[mode];
  return D3D_OK;
}

HRESULT cListedDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) {
  if (adapter >= adapters.size() || !out) return D3DERR_INVALIDCALL;
  *out = adapters[adapter].desktop;
  return D3D_OK;
}

HRESULT cListedDirect3D::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT backBuffer,
                                         BOOL) {
  if (adapter >= adapters.size() || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
  // Both formats must be display formats, but they are looked up separately: a 16-bit display with
  // a 32-bit back buffer passes.
  return Has(adapters[adapter].displayFormats, display) && Has(adapters[adapter].displayFormats, backBuffer)
             ? D3D_OK
             : D3DERR_NOTAVAILABLE;
}

HRESULT cListedDirect3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT, DWORD usage, D3DRESOURCETYPE,
                                           D3DFORMAT format) {
  if (adapter >= adapters.size() || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
  const sListedAdapter& a = adapters[adapter];
  // Only the depth-stencil usage bit picks the list. The display format and resource type are
  // ignored, so a render target is answered like a plain texture.
  const bool found = (usage & D3DUSAGE_DEPTHSTENCIL) ? Has(a.depthFormats, format) : Has(a.textureFormats, format);
  return found ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT cListedDirect3D::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT, BOOL,
                                                    D3DMULTISAMPLE_TYPE samples) {
  if (adapter >= adapters.size() || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
  // No multisampling is accepted without being listed.
  if (samples == D3DMULTISAMPLE_NONE) return D3D_OK;
  return Has(adapters[adapter].multiSamples, samples) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT cListedDirect3D::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT,
                                                D3DFORMAT depth) {
  if (adapter >= adapters.size() || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
  return Has(adapters[adapter].depthFormats, depth) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT cListedDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* out) {
  if (adapter >= adapters.size() || type != D3DDEVTYPE_HAL || !out) return D3DERR_INVALIDCALL;
  *out = adapters[adapter].caps;
  // The ordinal is the index asked for, whatever the stored caps say, so one adapter description
  // can be listed twice.
  out->AdapterOrdinal = adapter;
  return D3D_OK;
}

HRESULT cListedDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior,
                                      D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** out) {
  // Cleared before the other checks, so a caller finds null after a refused request instead of an
  // old pointer.
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // A zero back buffer size is refused, not replaced by the window's. The depth format is checked
  // only when an automatic depth buffer is asked for.
  if (adapter >= adapters.size() || type != D3DDEVTYPE_HAL || !params || params->BackBufferWidth == 0 ||
      params->BackBufferHeight == 0 || !d3d8::FormatInfo(params->BackBufferFormat) ||
      (params->EnableAutoDepthStencil && !d3d8::IsDepthFormat(params->AutoDepthStencilFormat)))
    return D3DERR_INVALIDCALL;
  const DWORD processing = behavior & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                       D3DCREATE_MIXED_VERTEXPROCESSING);
  // Written into the caller's own structure, which therefore shows the count really used.
  if (params->BackBufferCount == 0) params->BackBufferCount = 1;
  // A copy, so that setting the ordinal leaves the listed caps alone.
  D3DCAPS8 caps = adapters[adapter].caps;
  caps.AdapterOrdinal = adapter;
  const D3DDEVICE_CREATION_PARAMETERS creation{adapter, type, focus, behavior};
  return NewDevice(processing, creation, *params, caps, out);
}

}  // namespace platform
