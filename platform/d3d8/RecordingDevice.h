// The recording device for tests: configurable adapters, modes, formats and caps, memory-backed resources, every
// call kept as a text line and every draw kept with the bytes it read, and injectable results for the lost-device
// paths and for creation failures. Chosen with platform::SetD3D8Backend(eD3D8Backend::Recording); built into
// the test programs only.
#pragma once
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d8/DeviceBase.h"
#include "platform/d3d8/ListedDirect3D.h"

namespace platform {

using sRecordingAdapter = sListedAdapter;

struct sRecordingSetup {
  std::vector<sRecordingAdapter> adapters;
  std::map<DWORD, HRESULT> createDeviceResult;  // by vertex-processing flag (0x20, 0x40, 0x80)
  std::deque<HRESULT> cooperativeLevels;        // answered in turn by TestCooperativeLevel, then D3D_OK
  HRESULT resetResult = D3D_OK;
  int failCreationAfter = -1;  // this many resource creations succeed, then one fails with creationFailure
  HRESULT creationFailure = D3DERR_OUTOFVIDEOMEMORY;
  bool direct3DFails = false;  // Direct3DCreate8 answers null
};

sRecordingAdapter DefaultRecordingAdapter();  // 800x600 desktop, a handful of modes, full caps with vs.1.1 and ps.1.4
sRecordingSetup& RecordingSetup();            // read when Direct3DCreate8 and CreateDevice run
void ResetRecordingSetup();                   // one default adapter, nothing injected

struct sRecordedDraw {
  d3d8::sDrawCall call;
  d3d8::sDeviceState state;  // resource pointers are identities only: no reference is held
  std::shared_ptr<d3d8::tZeroedBytes> vertices;  // the block the draw read (a copy for user memory)
  std::shared_ptr<d3d8::tZeroedBytes> indices;
  // The vertex the draw reads at `index` (after the start vertex or base vertex), or null past the data.
  const uint8_t* Vertex(UINT index) const;
};

class cRecordingDevice : public d3d8::cDeviceBase {
 public:
  cRecordingDevice(IDirect3D8* d3d, const D3DDEVICE_CREATION_PARAMETERS& creation,
                   const D3DPRESENT_PARAMETERS& params, const D3DCAPS8& caps);
  std::vector<std::string> calls;
  std::vector<sRecordedDraw> draws;
  int presents = 0;
  void ClearRecording();  // also lets go of the blocks in flight

  HRESULT TestCooperativeLevel() override;

 protected:
  HRESULT DoClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
  HRESULT DoDraw(const d3d8::sDrawCall& draw) override;
  HRESULT DoPresent() override;
  HRESULT DoReset(D3DPRESENT_PARAMETERS& params) override;
  HRESULT DoReadFront(d3d8::cSurface* dest) override;
  HRESULT CreationResult(const char* call) override;
  // Recorded as "Lock vertex|index <offset> <bytes> flags 0x<flags>".
  void OnBufferLock(d3d8::cBufferCore* buffer, DWORD flags) override;

 private:
  std::vector<uint8_t> front;
};

cRecordingDevice* AsRecordingDevice(IDirect3DDevice8* device);  // null for the GL device
IDirect3D8* CreateRecordingDirect3D();

}  // namespace platform
