/*
 * Answers the video memory query from process-wide totals, read at each call, so an object created
 * earlier also reports values set later.
 */
#include "platform/d3d8/DirectDraw.h"

#include "platform/d3d8/Resources.h"

namespace platform {
namespace {
sVideoMemory totals;

class cDirectDraw final : public d3d8::tComObject<IDirectDraw7> {
 public:
  HRESULT GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) override {
    if (!caps) return DDERR_INVALIDPARAMS;
    // One amount serves as both total and free: created resources are not deducted.
    const DWORD amount = (caps->dwCaps & DDSCAPS_TEXTURE) ? totals.textureTotal : totals.localTotal;
    if (total) *total = amount;
    if (free) *free = amount;
    return DD_OK;
  }
};
}  // namespace

void SetVideoMemory(const sVideoMemory& value) { totals = value; }
sVideoMemory GetVideoMemory() { return totals; }
}  // namespace platform

HRESULT DirectDrawCreateEx(const void*, void** out, const void*, void*) {
  // Callers must cast the result back to IDirectDraw7, the type stored.
  if (!out) return DDERR_INVALIDPARAMS;
  *out = static_cast<IDirectDraw7*>(new platform::cDirectDraw());
  return DD_OK;
}
