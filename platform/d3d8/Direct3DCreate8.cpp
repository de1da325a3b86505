#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/DeviceBase.h"
#include "platform/d3d8/GlDevice.h"
#include "platform/d3d8/HeadlessDevice.h"
#include "platform/d3d8/RecordingDevice.h"

namespace platform {
namespace {
eD3D8Backend backend = eD3D8Backend::OpenGL;
}

void SetD3D8Backend(eD3D8Backend chosen) { backend = chosen; }
eD3D8Backend GetD3D8Backend() { return backend; }

void InjectCooperativeLevel(IDirect3DDevice8* device, HRESULT result) {
  if (auto* base = dynamic_cast<d3d8::cDeviceBase*>(device)) base->InjectCooperativeLevel(result);
}

}  // namespace platform

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
  if (sdkVersion != D3D_SDK_VERSION) return nullptr;
  if (platform::GetD3D8Backend() == platform::eD3D8Backend::Recording)
    return platform::RecordingSetup().direct3DFails ? nullptr : platform::CreateRecordingDirect3D();
  if (platform::GetD3D8Backend() == platform::eD3D8Backend::Headless) return platform::CreateHeadlessDirect3D();
  return platform::CreateGlDirect3D();
}
