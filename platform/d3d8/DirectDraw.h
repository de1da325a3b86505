// The one thing the game asks DirectDraw 7: how much video memory there is. The totals come from a setting, since
// GL gives no portable answer.
#pragma once
#include "platform/d3d8/D3D8Types.h"

struct DDSCAPS2 {
  DWORD dwCaps, dwCaps2, dwCaps3, dwCaps4;
};
constexpr DWORD DDSCAPS_TEXTURE = 0x1000;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x4000;
constexpr DWORD DDSCAPS_LOCALVIDMEM = 0x10000000;
constexpr HRESULT DD_OK = 0;
constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;

struct IDirectDraw7 {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) = 0;

 protected:
  virtual ~IDirectDraw7() = default;
};

// `guid` and `iid` are accepted and ignored (null: the primary display, IDirectDraw7).
HRESULT DirectDrawCreateEx(const void* guid, void** out, const void* iid, void* outer);

namespace platform {
// The totals DirectDraw reports: local video memory, and the part of it free for textures.
struct sVideoMemory {
  DWORD localTotal = 256u << 20;
  DWORD textureTotal = 240u << 20;
};
void SetVideoMemory(const sVideoMemory& totals);
sVideoMemory GetVideoMemory();
}  // namespace platform
