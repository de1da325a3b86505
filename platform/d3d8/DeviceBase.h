// What both devices share: the state block every Set/Get call reads and writes, resource creation and lock
// checks, draw validation, and the call log the recording device keeps. A backend overrides the hooks.
#pragma once
#include <cstdarg>
#include <string>
#include <vector>

#include "platform/d3d8/Resources.h"
#include "platform/d3d8/ShaderTable.h"

namespace platform::d3d8 {

constexpr unsigned MaxLights = 16;
constexpr unsigned MaxStreams = 16;
constexpr unsigned MaxClipPlanes = 6;
constexpr unsigned MaxVertexConstants = 96;
constexpr unsigned MaxPixelConstants = 8;
constexpr unsigned TransformSlots = 2 + 8 + 4;  // view, projection, texture 0-7, world 0-3

// Everything a draw depends on. Bound resources hold a reference while bound.
struct sDeviceState {
  DWORD renderState[D3DRS_COUNT] = {};
  DWORD stageState[D3D8_MAX_STAGES][D3DTSS_COUNT] = {};
  D3DMATRIX transform[TransformSlots] = {};
  D3DVIEWPORT8 viewport{};
  D3DMATERIAL8 material{};
  D3DLIGHT8 light[MaxLights] = {};
  bool lightSet[MaxLights] = {};
  bool lightEnabled[MaxLights] = {};
  float clipPlane[MaxClipPlanes][4] = {};
  IDirect3DBaseTexture8* texture[D3D8_MAX_STAGES] = {};
  IDirect3DVertexBuffer8* stream[MaxStreams] = {};
  UINT streamStride[MaxStreams] = {};
  IDirect3DIndexBuffer8* indices = nullptr;
  UINT baseVertex = 0;
  DWORD vertexShader = 0;  // an FVF code, or a created shader's handle (bit 0 set)
  DWORD pixelShader = 0;
  float vertexConstant[MaxVertexConstants][4] = {};
  float pixelConstant[MaxPixelConstants][4] = {};
  IDirect3DSurface8* renderTarget = nullptr;
  IDirect3DSurface8* depthStencil = nullptr;
};
int TransformSlot(D3DTRANSFORMSTATETYPE state);  // -1 for a state outside the table
float AsFloat(DWORD bits);
DWORD AsBits(float value);

// One validated draw as a backend receives it.
struct sDrawCall {
  D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
  UINT primitiveCount = 0;
  UINT elementCount = 0;  // vertices read by the primitives (indices when indexed)
  DWORD fvf = 0;
  UINT stride = 0;
  cVertexBuffer* vertexBuffer = nullptr;  // null for the ...UP calls
  const uint8_t* userVertices = nullptr;
  UINT userVertexBytes = 0;
  UINT startVertex = 0;
  bool indexed = false;
  cIndexBuffer* indexBuffer = nullptr;
  const void* userIndices = nullptr;
  bool index32 = false;
  UINT startIndex = 0;
  UINT baseVertex = 0;
  UINT minIndex = 0, numVertices = 0;
};
UINT PrimitiveVertexCount(D3DPRIMITIVETYPE type, UINT primitives);  // 0 for an unknown type

class cDeviceBase : public tComObject<IDirect3DDevice8> {
 public:
  cDeviceBase(IDirect3D8* d3d, const D3DDEVICE_CREATION_PARAMETERS& creation, const D3DPRESENT_PARAMETERS& params,
              const D3DCAPS8& caps);
  ~cDeviceBase() override;

  // Resource bookkeeping and the backend's hooks.
  void Register(cResource* resource);
  void Unregister(cResource* resource);
  virtual HRESULT OnResourceCreated(cResource* resource) { return D3D_OK; }
  // Hands a new resource to the caller once the device has taken it on; a refused one is released.
  template <class T, class I>
  HRESULT Adopt(T* resource, I** out) {
    const HRESULT hr = OnResourceCreated(resource);
    if (FAILED(hr)) {
      resource->Release();
      return hr;
    }
    *out = resource;
    return D3D_OK;
  }
  virtual void OnResourceDestroyed(cResource* resource) {}
  virtual HRESULT OnSurfaceLock(cSurface* surface, DWORD flags) { return D3D_OK; }
  virtual void OnSurfaceUnlock(cSurface* surface) {}
  virtual void OnBufferLock(cBufferCore* buffer, DWORD flags) {}
  virtual void OnBufferUnlock(cBufferCore* buffer) {}
  virtual void OnShaderDeleted(DWORD handle) {}
  // Test hook: TestCooperativeLevel answers `result` until changed (never lost by itself).
  void InjectCooperativeLevel(HRESULT result) { cooperativeLevel = result; }
  // Starts the drawing submitted so far where a backend queues it; nothing where none is queued.
  virtual void SubmitDrawing() {}
  // Draws build what their state needs and cover nothing while on, where a backend builds code (platform::WarmDraws).
  virtual void WarmDraws(bool on) {}
  const sDeviceState& State() const { return state; }
  const D3DPRESENT_PARAMETERS& Params() const { return params; }

  HRESULT TestCooperativeLevel() override;
  UINT GetAvailableTextureMem() override;
  HRESULT ResourceManagerDiscardBytes(DWORD bytes) override;
  HRESULT GetDirect3D(IDirect3D8** d3d) override;
  HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
  HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
  HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* out) override;
  HRESULT SetCursorProperties(UINT hotX, UINT hotY, IDirect3DSurface8* image) override;
  void SetCursorPosition(int x, int y, DWORD flags) override;
  BOOL ShowCursor(BOOL show) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
  HRESULT Present(const RECT* source, const RECT* dest, HWND window, const void* dirty) override;
  HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) override;
  HRESULT GetRasterStatus(D3DRASTER_STATUS* status) override;
  void SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp) override;
  void GetGammaRamp(D3DGAMMARAMP* ramp) override;

  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture8** texture) override;
  HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DCubeTexture8** texture) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** buffer) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer8** buffer) override;
  HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples, BOOL lockable,
                             IDirect3DSurface8** surface) override;
  HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples,
                                    IDirect3DSurface8** surface) override;
  HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) override;
  HRESULT CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count, IDirect3DSurface8* dest,
                    const POINT* destPoints) override;
  HRESULT UpdateTexture(IDirect3DBaseTexture8* source, IDirect3DBaseTexture8* dest) override;
  HRESULT GetFrontBuffer(IDirect3DSurface8* dest) override;
  HRESULT SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depth) override;
  HRESULT GetRenderTarget(IDirect3DSurface8** target) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface8** depth) override;

  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE which, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE which, D3DMATRIX* matrix) override;
  HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE which, const D3DMATRIX* matrix) override;
  HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
  HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
  HRESULT SetMaterial(const D3DMATERIAL8* material) override;
  HRESULT GetMaterial(D3DMATERIAL8* material) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
  HRESULT GetLight(DWORD index, D3DLIGHT8* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
  HRESULT SetClipPlane(DWORD index, const float* plane) override;
  HRESULT GetClipPlane(DWORD index, float* plane) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE which, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE which, DWORD* value) override;
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT ValidateDevice(DWORD* passes) override;

  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT startIndex,
                               UINT primitiveCount) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) override;
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT primitiveCount,
                                 const void* indices, D3DFORMAT indexFormat, const void* vertices,
                                 UINT stride) override;

  HRESULT CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle, DWORD usage) override;
  HRESULT SetVertexShader(DWORD handle) override;
  HRESULT GetVertexShader(DWORD* handle) override;
  HRESULT DeleteVertexShader(DWORD handle) override;
  HRESULT SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) override;
  HRESULT GetVertexShaderConstant(DWORD reg, void* data, DWORD count) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
  HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertex) override;
  HRESULT GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertex) override;
  HRESULT CreatePixelShader(const DWORD* function, DWORD* handle) override;
  HRESULT SetPixelShader(DWORD handle) override;
  HRESULT GetPixelShader(DWORD* handle) override;
  HRESULT DeletePixelShader(DWORD handle) override;
  HRESULT SetPixelShaderConstant(DWORD reg, const void* data, DWORD count) override;
  HRESULT GetPixelShaderConstant(DWORD reg, void* data, DWORD count) override;

 protected:
  // Backend work behind the validated calls.
  virtual HRESULT DoClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                          DWORD stencil) = 0;
  virtual HRESULT DoDraw(const sDrawCall& draw) = 0;
  virtual HRESULT DoPresent() = 0;
  // Before the new surfaces are made; may settle what the window system could not give (full screen).
  virtual HRESULT DoReset(D3DPRESENT_PARAMETERS& params) = 0;
  virtual HRESULT DoReadFront(cSurface* dest) = 0;
  virtual HRESULT DoCopy(cSurface* source, const RECT& rect, cSurface* dest, POINT at);
  virtual void DoCursor() {}
  // Resource creation results: a test hook of the recording device may fail them.
  virtual HRESULT CreationResult(const char* call) { return D3D_OK; }

  // Appends a line to the call log when one is attached (the recording device); free otherwise.
  void Note(const char* format, ...) __attribute__((format(printf, 2, 3)));
  std::vector<std::string>* log = nullptr;

  void MakeImplicitSurfaces();
  void ReleaseState();
  void SetDefaultState();
  HRESULT ValidateDraw(sDrawCall& draw);

  IDirect3D8* d3d;
  D3DDEVICE_CREATION_PARAMETERS creation;
  D3DPRESENT_PARAMETERS params;
  D3DCAPS8 caps;
  sDeviceState state;
  cSurface* backBuffer = nullptr;
  cSurface* autoDepth = nullptr;
  D3DGAMMARAMP gamma{};
  bool inScene = false;
  bool cursorShown = false;
  UINT cursorHotX = 0, cursorHotY = 0;
  cSurface* cursorImage = nullptr;  // a private copy
  int cursorX = 0, cursorY = 0;
  HRESULT cooperativeLevel = D3D_OK;
  DWORD nextShaderHandle = 1;
  cShaderTable shaders;

 private:
  std::vector<cResource*> living;
};

// The capabilities both devices share; each device adjusts them.
D3DCAPS8 CommonCaps();

}  // namespace platform::d3d8
