// The renderer: the one graphics device of the program, its window, frames, transforms, lights, fog, shaders,
// vertex and index arrays, viewports and screenshots. Exactly one exists (the application object is one); its
// constructor makes it reachable as cRender::TempRender. It can be constructed before anything else runs: the
// device and the window come with InitDisplay.
#pragma once
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>

#include "Graphics_Engine/IBufferManager.h"
#include "Graphics_Engine/ShaderManager.h"
#include "Graphics_Engine/TextureManager.h"
#include "Graphics_Engine/VBufferManager.h"
#include "Graphics_Engine/Viewport.h"
#include "kernel/Matrix.h"
#include "kernel/Plane.h"
#include "platform/d3d8/D3D8.h"
#include "platform/win/Window.h"

class cShaderData;
struct sFrustrum;

// The device's form of a matrix (the same row-major floats).
inline D3DMATRIX AsD3D(const cMatrix& m) {
  D3DMATRIX out;
  std::memcpy(out.m, m.m, sizeof out.m);
  return out;
}

typedef int CRESULT;
constexpr CRESULT CR_OK = 0;
constexpr CRESULT CR_DEVICELOST = 0x10000003;

// Own error codes of the device choice.
constexpr HRESULT RENDERERR_NOADAPTER = HRESULT(0x82000001u);
constexpr HRESULT RENDERERR_NODEVICE = HRESULT(0x82000002u);
constexpr HRESULT RENDERERR_NOTCONFIRMED = HRESULT(0x82000003u);

// Clear flags of the frame functions.
constexpr int CLEAR_ZBUFFER = 1;
constexpr int CLEAR_STENCIL = 2;
constexpr int CLEAR_TARGET = 4;

// A colour of four 16-bit channels, 0-255 each in use.
struct sColor {
  u16 r, g, b, a;
  D3DCOLOR Packed() const { return D3DCOLOR_ARGB(a, r, g, b); }
};

struct sGammaRamp {
  u16 red[256], green[256], blue[256];
};

// The display settings under the registry key, in the order of the record.
struct sRenderSettings {
  s32 adapter, width, height, bitDepth, vsync, trilinear;
};
constexpr sRenderSettings RENDER_DEFAULT_SETTINGS = {0, 800, 600, 32, 0, 0};

// The enumerated device list.
constexpr int RENDER_MAX_ADAPTERS = 10;
constexpr int RENDER_MAX_DEVICES = 5;
constexpr int RENDER_MAX_MODES = 150;
constexpr int RENDER_ENUM_MODES = 100;
constexpr int RENDER_ENUM_FORMATS = 20;

struct sRenderMode {
  u32 width, height;
  D3DFORMAT format;
  DWORD behavior;
  D3DFORMAT depthFormat;
};

struct sRenderDevice {
  D3DDEVTYPE type;
  D3DCAPS8 caps;
  const char* name;
  BOOL canRenderWindowed;
  int modeCount;
  sRenderMode modes[RENDER_MAX_MODES];
  int currentMode;
  BOOL foundRequestedMode;
  BOOL windowed;
  D3DMULTISAMPLE_TYPE multiSample;
};

struct sRenderAdapter {
  D3DADAPTER_IDENTIFIER8 identifier;
  D3DDISPLAYMODE desktop;
  int deviceCount;
  sRenderDevice devices[RENDER_MAX_DEVICES];
  int currentDevice;
};

constexpr int RENDER_SHADER_CACHE = 64;
constexpr int RENDER_SHADER_NAME = 128;
struct sShaderCacheEntry {
  char name[RENDER_SHADER_NAME];
  DWORD handle;
  u32 vertexFormat;  // 0 for a pixel shader
};

struct sRenderLight {
  u8 enabled;
  D3DLIGHT8 light;
};

// What the device lights a fixed-function draw with: its lights, material and ambient colour.
struct sLightingState {
  D3DLIGHT8 light[8];
  BOOL known[8];
  BOOL enabled[8];
  D3DMATERIAL8 material;
  DWORD ambient;
};

struct sSpecularLight {
  cVector direction;
  float r, g, b;
};

class cRender {
 public:
  cRender();
  virtual ~cRender();

  // ---- set-up (device, window, settings)
  void Init();
  void AddIcon(HICON icon) { hIcon = icon; }
  CRESULT InitDisplay(HWND window, int width, int height, int bpp, int depthBits, int stencilBits, int fullScreen,
                      int vsync, int multisample, const char* title, bool explicitMode);
  // Callable twice: at shutdown and again from a fatal error.
  void Done();
  HWND GetHwnd() const { return hWnd; }
  DWORD GetVendorId() const;
  DWORD GetDeviceId() const;
  DWORD GetVideoMemory() const;
  bool GetUBYTE4Support() const { return ubyte4Support; }
  bool InSoftwareVPMode() const {
    return (behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING)) != 0;
  }
  int GetMaxVertexShaderConst() const { return InSoftwareVPMode() ? 96 : int(maxVertexShaderConst); }
  IDirect3DDevice8* GetDevice() const { return d3dDevice; }
  const D3DCAPS8& GetCaps() const { return d3dCaps; }
  DWORD GetBehaviorFlags() const { return behaviorFlags; }
  // The lightmap pixel shader was loaded with the display (the level's shader path needs it).
  bool HasLightmapShader() const { return lightmapShader != 0; }
  static LRESULT StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static D3DFORMAT D3D_FormatConverter(D3DFORMAT format);
  // The registry reader of the display settings: false when the key or the value is missing or is not 32 bits.
  static bool ReadRegistryValue(const char* name, DWORD* buffer);
  const sRenderSettings& GetSettings() const { return settings; }

  // ---- frames and statistics
  CRESULT BeginFrame(int flags, sColor color, float z, DWORD stencil);
  CRESULT FastBeginFrame(int flags, sColor color, float z, DWORD stencil);
  CRESULT Clear(int flags, sColor color, float z, DWORD stencil);
  CRESULT EndFrame();
  CRESULT ShowFrame();
  // Sets the device to work on the frame's draws so far while the rest are submitted (see platform::SubmitDrawing).
  void SubmitDrawing() {
    if (d3dDevice) platform::SubmitDrawing(d3dDevice);
  }
  // While on, draws build the device's code for their state and cover no pixel (see platform::WarmDraws).
  void WarmDraws(bool on) {
    if (d3dDevice) platform::WarmDraws(d3dDevice, on);
  }
  CRESULT TestFrame();
  // A cleared frame shown when nothing else drew one in a main-loop pass, so the window stays live. The variable
  // "Debug.ScreenShotAtFrame" (n > 0) has the n-th of these frames saved as the next free "ScreenShot_%d.bmp".
  void ShowEmptyFrame();
  u32 GetFramesBegun() const { return framesBegun; }
  int GetBatches();
  int GetFrames();
  int GetTPF();
  int GetMaxTPF() const { return maxPrimitives; }
  // The running count of primitives drawn, which GetTPF resets: a phase of a frame drew the difference.
  int GetPrimitivesDrawn() const { return framePrimitives; }
  // The last shown frame closed a span of "Debug.LogFrameRate" and its rate line was logged.
  bool FrameRateLogged() const { return frameRateLogged != 0; }
  int GetMinTPF() const { return minPrimitives; }
  void ResetStat();
  // The drawing members count what they draw. The counts run on until read, and a program that never reads them
  // (a dedicated server) runs for hours: they stop at their largest value rather than overflow.
  void CountPrimitives(int primitives) {
    constexpr int MOST = std::numeric_limits<int>::max();
    framePrimitives = primitives > 0 && framePrimitives > MOST - primitives ? MOST : framePrimitives + primitives;
    if (frameBatches < MOST) ++frameBatches;
  }

  // ---- transforms, viewports, cameras
  void SetObjectMatrix(const cMatrix* m);
  void SetViewMatrix(const cMatrix* m);
  void SetProjectionMatrix(const cMatrix* m);
  void SetProjectionMatrix(float bias);
  void GetWorldMatrix(cMatrix* out) const { *out = world; }
  void GetViewMatrix(cMatrix* out) const { *out = view; }
  void GetProjMatrix(cMatrix* out) const { *out = projection; }
  void GetProjectionMatrix(cMatrix* out) const { *out = projection; }
  void GetBiasedProjectionMatrix(cMatrix* out) const { *out = biasedProjection; }
  void GetCameraMatrix(cMatrix* out) const { *out = view; }
  void GetInvertedCameraMatrix(cMatrix* out) const { *out = view.Invert(); }
  void GetInvertedViewIndependentCameraMatrix(cMatrix* out) const;
  const cVector& GetCameraPos() const { return cameraPos; }
  const cVector& GetCameraAt() const { return cameraAt; }
  const cVector& GetCameraUp() const { return cameraUp; }
  cViewport* GetViewport() { return &viewport; }
  void SetTextureMatrix(const cMatrix& m) { textureMatrix = m; }
  void SetViewport(const cViewport* v, float scale = 1.0f, const cMatrix* post = nullptr);
  // The view and projection SetViewport would make, kept in the renderer's matrices without touching the device,
  // the current viewport or the camera vectors.
  void EmulateViewport(const cViewport* v, float scale = 1.0f, const cMatrix* post = nullptr);
  void SetCamView(const cVector& eye, const cVector& target, const cVector& up);
  // False (and `out` untouched) for a face above 5.
  bool GetCubeMapViewMatrix(int face, const cVector& position, cMatrix* out) const;
  cVector Project(const cVector& point, float* invW = nullptr) const;
  // The six planes of the view frustum, made from the frustum's corners (near plane first, far plane second).
  void MakeFrustrum(sFrustrum* out) const;

  // ---- lights and fog
  void SetDiffuseLight(int index, const cVector& direction, float r, float g, float b);
  void SetupDirectionalLight(const cVector& direction, float dr, float dg, float db, float sr, float sg, float sb,
                             float ar, float ag, float ab);
  void SetSpecularLight(const cVector& direction, float r, float g, float b);
  void LightOff();
  // A draw moved later in the frame is lit as it was at its old place: the state is read before and put back
  // around it (the caches of the renderer are left as they are, so put back what was read last).
  void SaveLighting(sLightingState* out) const;
  void ApplyLighting(const sLightingState& state);
  bool GetLightEnable(int i) const { return i >= 0 && i < 8 && lights[i].enabled; }
  const D3DLIGHT8* GetLight(int i) const { return i >= 0 && i < 8 ? &lights[i].light : nullptr; }
  const sSpecularLight& GetSpecularLight() const { return specularLight; }
  const D3DMATERIAL8* GetDefaultMaterial() const { return textureManager.GetDefaultMaterial(); }
  const D3DMATERIAL8* GetMaterial() const { return textureManager.GetMaterial(); }
  void SetFogColor(DWORD color);
  void SetFogDensity(float density);
  void SetFogType(int type);
  void SetFogStart(float start);
  void SetFogEnd(float end);
  float GetFogStart() const { return fogStart; }
  float GetFogEnd() const { return fogEnd; }
  void SetGamma(const sGammaRamp* ramp);

  // ---- render targets
  void PushBackBuffer();
  void PopBackBuffer();
  bool RenderToTexture(const sTexture* target, int face);
  sTexture* MakeRenderTexture(const char* name, u32 height, u32 width, bool mipmaps, bool depthBuffer,
                              sTexture* linked = nullptr, bool depthTexture = false) {
    return textureManager.MakeRenderTexture(name, height, width, mipmaps, depthBuffer, linked, depthTexture);
  }
  sTexture* MakeRenderCubeMap(const char* name, u32 edge, bool mipmaps) {
    return textureManager.MakeRenderCubeMap(name, edge, mipmaps);
  }

  // ---- textures
  sTexture* LoadTexture(const char* name, u32 flags) { return textureManager.Load(name, flags); }
  sTexture* SearchTexture(const char* name) const { return textureManager.Search(name); }
  void ReleaseTexture(sTexture* texture) { textureManager.Release(texture); }
  void SetTexture(int stage, const sTexture* texture) { textureManager.SetTexture(stage, texture); }
  void SaveTexture(const char* name, sTexture* texture, int format) { textureManager.SaveTexture(name, texture, format); }
  void UpdateProceduralTextures() { textureManager.UpdateProceduralTextures(); }
  void GetAviFrame(sTexture* texture, u32 milliseconds) { textureManager.GetAviFrame(texture, milliseconds); }
  void DeleteAllTexture() { textureManager.DeleteAll(); }
  void SetTextureSize(float factor) { textureManager.SetTextureSize(factor); }
  void SetMaximumTextureSize(u32 width, u32 height) { textureManager.SetMaximumTextureSize(width, height); }
  cTextureManager& GetTextureManager() { return textureManager; }

  // ---- shaders
  void UseVertexShader(bool on);
  void SetVertexShader(DWORD handle);
  DWORD GetCurrentVertexShader() const { return currentVertexShader; }
  void SetVertexShaderConstant(int first, const void* data, int count);
  // The transposed world x view x projection into constants 0-3, as the game's vertex shaders take it; returns the
  // world matrix it used.
  cMatrix SetWorldViewProjectionConstants();
  void SetPixelShaderConstant(int first, const void* data, int count);
  void SetPixelShader(DWORD handle);
  DWORD LoadVertexShader(u32 vertexFormat, const char* name);
  DWORD LoadPixelShader(const char* name);
  int SearchShader(const char* name) const;
  void InvalidateShaders();
  void RestoreShaders();

  // ---- shader effects
  int LoadShader(const char* name) { return cShaderManager::Load(name); }
  int StartShader(int id) { return cShaderManager::StartShader(id); }
  void BindPass(int pass) { cShaderManager::BindPass(pass); }
  void EndShader() { cShaderManager::EndShader(); }
  void BindFloat(int slot, float value) { cShaderManager::BindFloat(slot, value); }
  void BindDword(int slot, unsigned long value) { cShaderManager::BindDword(slot, value); }
  void BindMatrix(int slot, const cMatrix& value) { cShaderManager::BindMatrix(slot, value); }
  void BindVector4(int slot, const float* value) { cShaderManager::BindVector4(slot, value); }
  void BindTexture(int slot, sTexture* value) { cShaderManager::BindTexture(slot, value); }

  // ---- vertex and index arrays
  cVBuffer* CreateVertexArray(u32 vertexFormat, int count, bool dynamic, bool software) {
    return vBufferManager.Create(vertexFormat, count, dynamic, software);
  }
  void DeleteVertexArray(cVBuffer* b) { vBufferManager.Delete(b); }
  int LockVertexArray(cVBuffer* b, void** data, int offset = 0, int count = 0) {
    return vBufferManager.Lock(b, data, offset, count);
  }
  void UnlockVertexArray(cVBuffer* b) { vBufferManager.Unlock(b); }
  void SetVertexArray(cVBuffer* b) { vBufferManager.Set(b); }
  cIBuffer* CreateIndexArray(u32 indexFormat, int count, bool dynamic, bool software) {
    return iBufferManager.Create(indexFormat, count, dynamic, software);
  }
  void DeleteIndexArray(cIBuffer* b) { iBufferManager.Delete(b); }
  int LockIndexArray(cIBuffer* b, void** data) { return iBufferManager.Lock(b, data); }
  void UnlockIndexArray(cIBuffer* b) { iBufferManager.Unlock(b); }
  void SetIndexArray(cIBuffer* b, int baseVertex) { iBufferManager.Set(b, baseVertex); }
  void SetLastFVF() {
    vBufferManager.SetLastFVF();
    vBufferManager.NewFrame();
    cShaderManager::SetDirty();
  }
  // After a draw through a vertex shader of the caller's own: back to the fixed function without a pixel shader,
  // and every state, stage and texture bound anew by the next draw, since that draw went around the caches.
  void EndCustomShaderDraw() {
    UseVertexShader(false);
    SetPixelShader(0);
    SetLastFVF();
  }
  cVBufferManager& GetVBufferManager() { return vBufferManager; }
  cIBufferManager& GetIBufferManager() { return iBufferManager; }

  // ---- material drawing (own primitive codes: 0 points, 1 triangle list, 2 strip, 3 line list, else line strip)
  void ShowPrimitive(const cShaderData* data, int type, int count, int startVertex);
  void ShowIndexedPrimitive(const cShaderData* data, int type, int startIndex, int count, int minIndex, int vertices);
  void ShowPrimitiveUM(const cShaderData* data, int type, u32 format, const void* vertices, int stride, int count);
  void DrawPrimitive(int type, int count, int startVertex);
  // Nothing at all for a count of 0.
  void DrawIndexedPrimitive(int type, int startIndex, int count, int minIndex, int vertices);
  void DrawPrimitiveUM(int type, u32 format, const void* vertices, int stride, int count);
  void DrawIndexedPrimitiveUM(int type, u32 format, const void* vertices, int stride, int vertexCount, u32 indexFormat,
                              const void* indices, int count);
  void SetPointSprite(bool on);
  void StartParticles(u32 format, bool additive, bool noDepthTest, bool setFormat);
  void ShowParticle(const cShaderData* data, int count, const void* vertices, int stride);
  void EndParticles();
  void ColorWrite(bool on);

  // ---- screenshots and the cursor
  // False when nothing was written.
  bool CreateScreenshot(const char* fileName);
  // Copies the screen into `destination` (rows of width x 4 bytes, 4-byte aligned); false when it could not.
  bool GetBackBuffer(void* destination, bool applyGamma);
  void StartTileScreenshot(int columns, int rows);
  void CopyTileScreenshot(int column, int row);
  bool SaveTileScreenshot(const char* fileName);
  void SetTileXY(int column, int row);
  void ShowMouse(bool show);
  void SetMousePosition(int x, int y);

  static cRender* TempRender;

 protected:
  LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HRESULT ConfirmDevice(const D3DCAPS8* caps, DWORD behavior, D3DFORMAT format) const;
  static HRESULT D3D_FormatCompatible(D3DFORMAT format, int bits);
  bool D3D_FindDepthStencilFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT target, D3DFORMAT* out) const;
  HRESULT D3D_BuildDeviceList();
  HRESULT D3D_Create(const char* title);
  HRESULT D3D_EnvInit();
  void D3D_AdjustWindow();
  HRESULT D3D_Resize();
  void D3D_Cleanup();
  void SetDefaultRenderStates();
  void Invalidate3dThings();
  void Restore3dThings();
  int Init3dThings() { return 0; }
  int Delete3dThings() { return 0; }
  void Test(int) {}
  CRESULT LostDeviceTest();
  void ResetCurrentViewport();
  void ReleaseTargetSurfaces();
  // Releases each surface held and clears its slot.
  static void ReleaseSurfaces(std::initializer_list<IDirect3DSurface8**> slots);
  DWORD CreateShader(bool vertex, u32 vertexFormat, const char* name);
  bool AddToShaderCache(const char* name, DWORD handle, u32 vertexFormat);
  void BuildProjection(const cViewport& v, float bias, bool tiles, cMatrix* out) const;
  void ApplyGammaRamp(u8* bits, int width, int height, int pitch, const D3DGAMMARAMP& ramp) const;
  // Material recipes.
  void RS(D3DRENDERSTATETYPE state, DWORD value);
  void TSS(int stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
  void ColorOp(int stage, DWORD op, DWORD arg1, DWORD arg2);
  void AlphaOp(int stage, DWORD op, DWORD arg1, DWORD arg2);
  void StageOff(int stage);
  void AlphaTest(bool on, DWORD reference);
  void Blend(DWORD source, DWORD destination);
  void UvTransform(int stage);
  void MaterialTexture(int stage, const sTexture* texture);
  void BaseCoordinates(const cShaderData* d);
  void IndexedBaseStart(const cShaderData* d);
  using tDraw = std::function<void()>;
  void IndexedDiffuse(const cShaderData* d, const tDraw& draw);
  void IndexedLightmap(const cShaderData* d, const tDraw& draw);
  void IndexedBlended(const cShaderData* d, const tDraw& draw);
  void AlphaBlended(const cShaderData* d, const tDraw& draw);
  void BaseRecipe(const cShaderData* d);
  void LightmapRecipe(const cShaderData* d);
  void ModulateRecipe(const cShaderData* d, int coordinateSet);
  void FlatColorRecipe(const cShaderData* d);

  // Device and settings.
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* d3dDevice = nullptr;
  D3DCAPS8 d3dCaps{};
  D3DSURFACE_DESC backBufferDesc{};
  D3DPRESENT_PARAMETERS presentParams{};
  sRenderSettings settings = RENDER_DEFAULT_SETTINGS;
  int width = 640, height = 480, colorDepth = 16;
  int minDepthBits = 16, minStencilBits = 0;
  int useDepthBuffer = 1;
  D3DMULTISAMPLE_TYPE multiSample = D3DMULTISAMPLE_NONE;
  int fullScreenArgument = 0;

  // Window.
  HWND hWnd = nullptr;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HWND hWndFocus = nullptr;
  DWORD windowStyle = 0;
  RECT windowRect{}, clientRect{};
  bool windowed = true;
  bool classRegistered = false;
  bool ownWindow = false;

  // State.
  bool ready = false;
  bool active = false;
  u8 deviceLost = 0;
  u8 frameRateLogged = 0;
  u8 pushFailed = 0;
  u8 mouseShown = 0;
  D3DSWAPEFFECT swapEffect = D3DSWAPEFFECT_DISCARD;
  UINT backBufferCount = 1;
  DWORD behaviorFlags = 0;
  DWORD maxVertexShaderConst = 0;
  float maxPixelShaderValue = 0;
  bool ubyte4Support = false;
  DWORD maxVertexIndex = 0;

  // Device list.
  sRenderAdapter adapters[RENDER_MAX_ADAPTERS];
  int adapterCount = 0;
  int currentAdapter = 0;

  // Frames and transforms.
  cMatrix textureMatrix, view, world, projection, biasedProjection;
  cVector cameraPos, cameraAt, cameraUp;
  cViewport viewport;
  float lastOrthoScale = -1.0f;
  long long totalPrimitives = 0;
  int frames = 0, framePrimitives = 0, frameBatches = 0;
  int maxPrimitives = 0, minPrimitives = 1000000;
  u32 framesBegun = 0;
  int lastVertexFormat = -1;

  // Lights, fog, material.
  sRenderLight lights[8];
  sSpecularLight specularLight{};
  int fogType = 3;
  float fogStart = 0.0f, fogEnd = 1.0f;

  // Shaders.
  DWORD currentVertexShader = 0;
  sShaderCacheEntry shaderCache[RENDER_SHADER_CACHE];
  int shaderCount = 0;
  sShaderCacheEntry savedShaders[RENDER_SHADER_CACHE];
  int savedShaderCount = 0;
  DWORD detailLightmapShader = 0, lightmapShader = 0;
  s32* detailTexture = nullptr;
  s32* screenShotAtFrame = nullptr;
  u32 emptyFrames = 0;

  // Render targets.
  IDirect3DSurface8* savedBackBuffer = nullptr;
  IDirect3DSurface8* savedDepth = nullptr;
  IDirect3DSurface8* targetColor = nullptr;
  IDirect3DSurface8* targetDepth = nullptr;

  // Screenshot tiles.
  int tileColumns = 1, tileRows = 1, tileX = 0, tileY = 0;
  D3DSURFACE_DESC tileDesc{};
  IDirect3DSurface8* tileSurface = nullptr;
  IDirect3DSurface8* tempSurface = nullptr;

  cTextureManager textureManager;
  cVBufferManager vBufferManager;
  cIBufferManager iBufferManager;
};

// "ScreenShot_%d.bmp" with the first number from `first` on that no file has yet (at most 10000 tries); false when
// all are taken.
bool NextScreenshotName(char* out, int size, int first = 0);
