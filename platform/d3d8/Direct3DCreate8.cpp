/*
 * Picks the Direct3D 8 implementation a program gets and passes a few extra controls to a device
 * through its public interface. The chosen backend and the table of creators are process-wide, so
 * both must be set before Direct3DCreate8 runs to influence it.
 */
#include "platform/d3d8/D3D8.h"

#include <iterator>

#include "platform/d3d8/DeviceBase.h"
#include "platform/d3d8/GlDevice.h"
#include "platform/d3d8/HeadlessDevice.h"

namespace platform {
namespace {
eD3D8Backend backend = eD3D8Backend::OpenGL;
// Indexed by the backend's enum value; null means no creator was registered there.
IDirect3D8* (*registered[3])() = {};
}

void SetD3D8Backend(eD3D8Backend chosen) { backend = chosen; }
eD3D8Backend GetD3D8Backend() { return backend; }

void RegisterD3D8Backend(eD3D8Backend which, IDirect3D8* (*create)()) {
  const unsigned index = unsigned(which);
  if (index < std::size(registered)) registered[index] = create;
}

void InjectCooperativeLevel(IDirect3DDevice8* device, HRESULT result) {
  // The cast gives null for a null device or one not derived from cDeviceBase, and the call then
  // does nothing.
  if (auto* base = dynamic_cast<d3d8::cDeviceBase*>(device)) base->InjectCooperativeLevel(result);
}

void SubmitDrawing(IDirect3DDevice8* device) {
  if (auto* base = dynamic_cast<d3d8::cDeviceBase*>(device)) base->SubmitDrawing();
}

void WarmDraws(IDirect3DDevice8* device, bool on) {
  if (auto* base = dynamic_cast<d3d8::cDeviceBase*>(device)) base->WarmDraws(on);
}

}  // namespace platform

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
  if (sdkVersion != D3D_SDK_VERSION) return nullptr;
  switch (platform::GetD3D8Backend()) {
    case platform::eD3D8Backend::OpenGL:
      return platform::CreateGlDirect3D();
    case platform::eD3D8Backend::Headless:
      return platform::CreateHeadlessDirect3D();
    default: {
      // The range check keeps an enum value beyond the table from reading past it.
      const unsigned index = unsigned(platform::GetD3D8Backend());
      auto* create = index < std::size(platform::registered) ? platform::registered[index] : nullptr;
      return create ? create() : nullptr;
    }
  }
}
