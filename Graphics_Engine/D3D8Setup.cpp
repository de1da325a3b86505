// The renderer's set-up: display settings, the device list and the device choice, the window, the device and what
// lives on it, resets after a lost device, the default render states and the shutdown.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Graphics_Engine/DepthFormat.h"
#include "Graphics_Engine/Render.h"
#include "kernel/Events.h"
#include "kernel/GameEngine.h"
#include "kernel/RestartHook.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"
#include "kernel/WinProcList.h"
#include "platform/d3d8/D3DX8.h"
#include "platform/d3d8/DirectDraw.h"
#include "platform/win/Registry.h"

// Set by the constructor and cleared by the destructor. It gives plain function callbacks, such as
// the window procedure and the restart hook, a way to the renderer.
cRender* cRender::TempRender = nullptr;

namespace {

constexpr const char* RENDER_CLASS = "Morvane_Core_Render_Class";
constexpr const char* REGISTRY_KEY = "SOFTWARE\\Morvane\\ravxgame";
constexpr const char* SOURCE_NAME = "Graphics_Engine/cD3D8_Setup";
constexpr int SOURCE_LINE = 951;
constexpr DWORD WINDOWED_STYLE = 0x10CE0000;             // visible, caption, system menu, sizing frame, minimise box
constexpr DWORD FULLSCREEN_STYLE = 0x90000000;           // pop-up, visible
constexpr DWORD FULLSCREEN_ADJUSTED_STYLE = 0x90080000;  // pop-up, visible, system menu
constexpr DWORD HARDWARE_VP = D3DCREATE_HARDWARE_VERTEXPROCESSING;
constexpr DWORD MIXED_VP = D3DCREATE_MIXED_VERTEXPROCESSING;
constexpr DWORD SOFTWARE_VP = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
constexpr int REGISTRY_READ_TRIES = 4;

// The six values in the order they are read, with the range each must lie in to be used.
struct sSettingValue {
  const char* name;
  s32 sRenderSettings::*field;
  s32 low, high;
};
// The upper limit on the last two only rules out values with the top bit set, which turn negative
// as s32. The bit depth range still lets through values such as 20, which Init rejects separately.
constexpr sSettingValue SettingValues[] = {
    {"D3D_Width", &sRenderSettings::width, 320, 8192},
    {"D3D_Adapter", &sRenderSettings::adapter, 0, RENDER_MAX_ADAPTERS - 1},
    {"D3D_Height", &sRenderSettings::height, 240, 8192},
    {"D3D_BitDepth", &sRenderSettings::bitDepth, 16, 32},
    {"D3D_VSync", &sRenderSettings::vsync, 0, 0x7FFFFFFF},
    {"D3D_Trilinear", &sRenderSettings::trilinear, 0, 0x7FFFFFFF},
};

struct sRenderStateValue {
  D3DRENDERSTATETYPE state;
  DWORD value;
};
// The default render states, in the order they are set; the last four make every drawn pixel clear its stencil.
constexpr sRenderStateValue DefaultRenderStates[] = {
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_CLIPPING, FALSE},
    {D3DRS_LIGHTING, FALSE},
    {D3DRS_SPECULARENABLE, FALSE},
    {D3DRS_DITHERENABLE, TRUE},
    {D3DRS_ALPHABLENDENABLE, FALSE},
    {D3DRS_ALPHATESTENABLE, FALSE},
    {D3DRS_LOCALVIEWER, FALSE},
    {D3DRS_DEBUGMONITORTOKEN, D3DDMT_ENABLE},
    {D3DRS_AMBIENT, 0},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_ZENABLE, D3DZB_TRUE},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_EDGEANTIALIAS, FALSE},
    {D3DRS_CLIPPLANEENABLE, 0},
    {D3DRS_VERTEXBLEND, D3DVBF_DISABLE},
    {D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
    {D3DRS_STENCILENABLE, FALSE},
    {D3DRS_LOCALVIEWER, FALSE},
    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_COLORVERTEX, TRUE},
    {D3DRS_STENCILENABLE, TRUE},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_STENCILWRITEMASK, 0xFF},
    {D3DRS_STENCILPASS, D3DSTENCILOP_ZERO},
};

// Depth formats in the order they are tried, with the most depth and stencil bits each can hold.
struct sDepthCandidate {
  D3DFORMAT format;
  int depthBits, stencilBits;
  bool exactStencil;  // formats without stencil only serve a request for none
};
// The first fitting entry wins, so order is preference. A request for 16 depth bits and no stencil
// tries D16 first. One for 16 and 1 passes over D16 for its stencil and D15S1 for its depth, and
// arrives at D24S8.
constexpr sDepthCandidate DepthCandidates[] = {
    {D3DFMT_D16, 16, 0, true},    {D3DFMT_D15S1, 15, 1, false},   {D3DFMT_D24X8, 24, 0, true},
    {D3DFMT_D24S8, 24, 8, false}, {D3DFMT_D24X4S4, 24, 4, false}, {D3DFMT_D32, 32, 0, true},
};

struct sFormatBits {
  D3DFORMAT format;
  int bits;
};
constexpr sFormatBits ColourBits[] = {
    {D3DFMT_X8R8G8B8, 32}, {D3DFMT_A8R8G8B8, 32}, {D3DFMT_R8G8B8, 24},
    {D3DFMT_X1R5G5B5, 16}, {D3DFMT_A1R5G5B5, 16}, {D3DFMT_R5G6B5, 16},
};

// Returns 0 for a format outside the table, which callers take as unknown.
int ColourBitsOf(D3DFORMAT format) {
  for (const auto& f : ColourBits)
    if (f.format == format) return f.bits;
  return 0;
}

struct sDeviceError {
  HRESULT code;
  const char* text;
};
constexpr sDeviceError DeviceErrors[] = {
    {D3DERR_NOTAVAILABLE, "\tDevice not available!"},
    {D3DERR_OUTOFVIDEOMEMORY, "\tOut of video memory!"},
    {D3DERR_INVALIDCALL, "\tInvalid D3D call!"},
};

// The published pointer is set only near the end of InitDisplay, so an error raised earlier, for
// instance while the device is being created, finds the renderer through TempRender.
void DoneOnFatalError() {
  cRender* render = static_cast<cRender*>(cVariables::GetPtr("System.Render"));
  if (!render) render = cRender::TempRender;
  if (render) render->Done();
}

// A restarted game loads its textures again.
void DeleteTexturesOnRestart() {
  if (cRender::TempRender) cRender::TempRender->DeleteAllTexture();
}

// Formats sort by descending enum value, sizes ascending within a format. The search for the
// requested mode takes the first match, so this order settles ties: a 16-bit request meets
// X1R5G5B5 before R5G6B5 when both are usable.
bool ModeLess(const sRenderMode& a, const sRenderMode& b) {
  if (a.format != b.format) return a.format > b.format;
  if (a.width != b.width) return a.width < b.width;
  return a.height < b.height;
}

}  // namespace

cRender::cRender() {
  TempRender = this;
  tileColumns = tileRows = 1;
  tileX = tileY = 0;
}

cRender::~cRender() {
  // Objects that outlive the renderer (cached models at exit) must not reach it.
  if (TempRender == this) TempRender = nullptr;
}

bool cRender::ReadRegistryValue(const char* name, DWORD* buffer) {
  HKEY key = nullptr;
  if (!name || !buffer || RegOpenKeyEx(HKEY_LOCAL_MACHINE, REGISTRY_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  DWORD type = 0, size = 0;
  // Passing no data buffer asks only for type and size, so an oversized value is turned away
  // before any of it is read.
  LSTATUS status = RegQueryValueEx(key, name, nullptr, &type, nullptr, &size);
  bool found = false;
  // The value must fit the 32-bit buffer: a longer one is refused, never written past it, and a value that keeps
  // growing between the queries ends the loop.
  for (int tries = 0; tries < REGISTRY_READ_TRIES && (status == ERROR_SUCCESS || status == ERROR_MORE_DATA); ++tries) {
    if (size > sizeof(DWORD)) break;
    DWORD value = 0;
    size = sizeof value;
    status = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    if (status == ERROR_MORE_DATA) continue;
    // The size alone proves nothing, since a short string can also take four bytes; the type must
    // match too. The caller's buffer is written only here and keeps its content on failure.
    if (status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value) {
      *buffer = value;
      found = true;
    }
    break;
  }
  RegCloseKey(key);
  return found;
}

void cRender::Init() {
  logWrite("---\tInit render engine.");
  ResetStat();
  // Registered before anything can fail, so a fatal error during set-up still closes the display.
  SetFatalErrorDisplayDone(DoneOnFatalError);
  sRenderSettings read{};
  bool complete = true, inRange = true;
  for (const auto& v : SettingValues) {
    DWORD value = 0;
    if (!ReadRegistryValue(v.name, &value)) {
      // Only the first missing value is logged, but the loop goes on through the others.
      if (complete) logWrite("***\tDisplay setting %s missing, using the defaults.", v.name);
      complete = false;
      continue;
    }
    const s32 s = s32(value);
    if (s < v.low || s > v.high) inRange = false;
    read.*v.field = s;
  }
  if (read.bitDepth != 16 && read.bitDepth != 24 && read.bitDepth != 32) inRange = false;
  if (complete && !inRange) logWrite("***\tDisplay settings out of range, using the defaults.");
  // One missing or unusable value and all six take their defaults together.
  settings = complete && inRange ? read : RENDER_DEFAULT_SETTINGS;
  // D3D_EnvInit works this out again, because InitDisplay may replace the vsync setting in
  // between.
  swapEffect = settings.vsync ? D3DSWAPEFFECT_COPY_VSYNC : D3DSWAPEFFECT_DISCARD;
  backBufferCount = 1;
  useDepthBuffer = 1;
  minDepthBits = 16;
  minStencilBits = 0;
  width = 640;
  height = 480;
  colorDepth = 16;
  ResetCurrentViewport();
}

void cRender::ResetCurrentViewport() {
  // No real viewport has these values, so the next SetViewport always applies.
  viewport.Init();
  viewport.SetupViewport(0, 0, 0, 0, -1.0f, -100.0f, 0, 0);
}

// Brings the renderer from settings to a working device. The order matters: D3D_Create settles the
// mode, the variables then publish it, and the managers start last because they need the device. A
// given window becomes the renderer's own, and D3D_Cleanup destroys it.
CRESULT cRender::InitDisplay(HWND window, int w, int h, int bpp, int, int stencilBits, int fullScreen, int vsync,
                             int multisample, const char* title, bool explicitMode) {
  // Without an explicit mode the stored size and bit depth replace the arguments. Vsync, full
  // screen and multisampling come from the arguments either way.
  if (!explicitMode) {
    w = settings.width;
    h = settings.height;
    bpp = settings.bitDepth;
  }
  width = w;
  height = h;
  colorDepth = bpp;
  // Only a 32-bit mode asks for 24 depth bits; 16 and 24 make do with 16. D3D_Create repeats this
  // rule when it changes the colour depth.
  minDepthBits = bpp == 32 ? 24 : 16;
  hInstance = static_cast<HINSTANCE>(cVariables::GetPtr("Global_WIN32_hInstance"));
  hWnd = window;
  settings.vsync = vsync;
  windowed = !fullScreen;
  fullScreenArgument = fullScreen;
  useDepthBuffer = 1;
  minStencilBits = stencilBits;
  // The D3D8 sample types from two upward equal their sample counts, so 4 converts directly; 0, 1
  // and negative values mean no multisampling.
  multiSample = multisample >= 2 ? D3DMULTISAMPLE_TYPE(multisample) : D3DMULTISAMPLE_NONE;

  logWrite("---\tInit D3D.");
  if (FAILED(D3D_Create(title ? title : ""))) FatalError("3D Card init error!");

  // These references are taken after D3D_Create because it fills the list, and may fill it twice,
  // before the current indices are final.
  const sRenderAdapter& adapter = adapters[currentAdapter];
  const sRenderDevice& device = adapter.devices[adapter.currentDevice];
  const sRenderMode& mode = device.modes[device.currentMode];
  maxVertexIndex = d3dCaps.MaxVertexIndex;
  if (d3dCaps.AlphaCmpCaps & D3DPCMPCAPS_GREATEREQUAL) logWrite("---\tGreaterEqual alpha test enabled.");

  cVariables::CreateAVar("Gfx.maxindex", int(maxVertexIndex));
  cVariables::CreateAVar("Gfx.maxtexturewidth", 2048);
  cVariables::CreateAVar("Gfx.maxtextureheight", 2048);
  // Published only now, since D3D_Create may have replaced the requested size and depth with the
  // defaults.
  cVariables::CreateAVar("Gfx.Width", width);
  cVariables::CreateAVar("Gfx.Height", height);
  cVariables::CreateAVar("Gfx.Bpp", colorDepth);
  cVariables::CreateAVar("Gfx.Depth", minDepthBits);
  cVariables::CreateAVar("Gfx.Stencil", minStencilBits);
  cVariables::CreateAVar("Gfx.FullScreen", fullScreen);
  cVariables::CreateAVar("Gfx.Screen_Start_X", int(windowRect.left));
  cVariables::CreateAVar("Gfx.Screen_Start_Y", int(windowRect.top));
  cVariables::SetPtr("System.HWND", hWnd);
  cVariables::CreateAVar("System.Adapter", currentAdapter);
  cVariables::CreateAVar("System.Adapter_Description", adapter.identifier.Description);
  cVariables::CreateAVar("Gfx.Format", int(mode.format));
  cVariables::CreateAVar("Gfx.DepthStencilFormat", int(mode.depthFormat));

  logWrite("---\tDevice: %s", adapter.identifier.Description);
  logWrite("---\tFormat: %dx%dx%d, %d+%d %s", width, height, ColourBitsOf(mode.format), minDepthBits, minStencilBits,
           fullScreen ? "FullScreen" : "Windowed");
  logWrite("---\tMax Vertex Index: %d", int(maxVertexIndex));

  SetDefaultRenderStates();
  d3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  cVariables::SetPtr("System.d3dDevice", d3dDevice);
  cVariables::SetPtr("System.Render", this);

  cShaderManager::Init();
  textureManager.Init(d3d, d3dDevice, UINT(currentAdapter), adapter.devices[adapter.currentDevice].type,
                      backBufferDesc.Format);
  vBufferManager.Init(d3dDevice);
  iBufferManager.Init(d3dDevice);
  D3DMATERIAL8 material{};
  material.Diffuse = material.Ambient = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
  d3dDevice->SetMaterial(&material);
  textureManager.SetDefaultMaterial(&material);
  // Hooked up once the texture manager has its device; Done removes the hook again.
  SetRestartHook(DeleteTexturesOnRestart);

  shaderCount = 0;
  currentVertexShader = 0;
  detailLightmapShader = lightmapShader = 0;
  // The small margin lets a version pass that rounding has left just under 1.1. On older hardware
  // both handles stay 0, meaning no shader.
  if (cShaderManager::GetPixelShaderVersion() >= 1.1f - 1e-4f) {
    detailLightmapShader = LoadPixelShader("Shaders/DetailLightmap.pso");
    lightmapShader = LoadPixelShader("Shaders/lightmap.pso");
  }
  cVariables::GetIntPointer("Graphics.DetailTexture", &detailTexture);
  cVariables::GetIntPointer("Debug.ScreenShotAtFrame", &screenShotAtFrame);
  emptyFrames = 0;
  deviceLost = 0;
  return CR_OK;
}

// Runs in stages: the Direct3D object, the device list, the window, then the device through
// D3D_EnvInit. Each failing stage releases the Direct3D object and clears the pointer, so a later
// Done does not release it twice. The ready flag stays false until all have passed, which WndProc
// takes into account.
HRESULT cRender::D3D_Create(const char* title) {
  ready = false;
  d3d = Direct3DCreate8(D3D_SDK_VERSION);
  if (!d3d) return E_FAIL;
  HRESULT listed = D3D_BuildDeviceList();
  // A stored mode the display does not offer (one from another machine, say) would stop every start until the
  // file is edited by hand; the defaults are tried instead, as for values out of range.
  const sRenderSettings& defaults = RENDER_DEFAULT_SETTINGS;
  // Retries at most once, and only if the failed mode differs from the defaults; repeating the
  // same request would fail the same way. With 800 x 600 not offered, size and depth are all
  // replaced together, so no mixed mode arises.
  if (listed == RENDERERR_NODEVICE &&
      (width != defaults.width || height != defaults.height || colorDepth != defaults.bitDepth)) {
    logWrite("***\tDisplay mode %dx%dx%d not offered, using the defaults.", width, height, colorDepth);
    settings.width = width = defaults.width;
    settings.height = height = defaults.height;
    settings.bitDepth = colorDepth = defaults.bitDepth;
    minDepthBits = colorDepth == 32 ? 24 : 16;
    listed = D3D_BuildDeviceList();
  }
  if (FAILED(listed)) {
    d3d->Release();
    d3d = nullptr;
    return E_FAIL;
  }
  // A device that shows nothing needs no window.
  const bool headless = platform::GetD3D8Backend() == platform::eD3D8Backend::Headless;
  if (!hWnd && !headless) {
    WNDCLASS wc{};
    wc.lpfnWndProc = StaticWndProc;
    wc.hInstance = hInstance;
    wc.hIcon = hIcon;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = RENDER_CLASS;
    classRegistered = RegisterClass(&wc) != 0;
    windowStyle = windowed ? WINDOWED_STYLE : FULLSCREEN_STYLE;
    RECT r{0, 0, width, height};
    // The requested size is that of the drawing area, so the outer rectangle is enlarged by the
    // frame before the window is created.
    AdjustWindowRect(&r, windowStyle, TRUE);
    hWnd = CreateWindow(RENDER_CLASS, title, windowStyle, 0, 0, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                        hInstance, nullptr);
    if (!hWnd) {
      d3d->Release();
      d3d = nullptr;
      return E_FAIL;
    }
  } else if (windowed && hWnd) {
    windowStyle = WINDOWED_STYLE;
    SetWindowPos(hWnd, HWND_TOPMOST, 0, 0, width, height, 0);
    D3D_AdjustWindow();
  } else {
    windowStyle = FULLSCREEN_STYLE;
  }
  // A focus window set beforehand is kept; otherwise the drawing window serves as both.
  if (!hWndFocus) hWndFocus = hWnd;
  // Reads back the style the window really has, since a window passed in may differ from the one
  // assumed above. The rectangles read next are the ones WndProc compares against after a resize.
  windowStyle = DWORD(GetWindowLong(hWnd, GWL_STYLE));
  GetWindowRect(hWnd, &windowRect);
  GetClientRect(hWnd, &clientRect);
  if (FAILED(D3D_EnvInit())) {
    d3d->Release();
    d3d = nullptr;
    return E_FAIL;
  }
  ready = true;
  cVariables::SetPtr("Global_WIN32_hWnd", hWnd);
  return D3D_OK;
}

// Hardware processing needs vertex shaders of version 1.0 or later. Mixed and software modes pass
// regardless, because the runtime can execute the shaders on the processor. A card with hardware
// transform but shader version 0.0 therefore ends up with mixed processing.
HRESULT cRender::ConfirmDevice(const D3DCAPS8* caps, DWORD behavior, D3DFORMAT) const {
  const float version = float(D3DSHADER_VERSION_MAJOR(caps->VertexShaderVersion)) +
                        float(D3DSHADER_VERSION_MINOR(caps->VertexShaderVersion)) * 0.1f;
  if (version >= 1.0f || (behavior & (SOFTWARE_VP | MIXED_VP))) return D3D_OK;
  return RENDERERR_NOTCONFIRMED;
}

// Treats 24 and 32 bits as interchangeable, so a request for 32 accepts R8G8B8. A4R4G4B4 is
// missing from the colour table and is counted as 16 bits here.
HRESULT cRender::D3D_FormatCompatible(D3DFORMAT format, int bits) {
  const int have = ColourBitsOf(format) ? ColourBitsOf(format) : (format == D3DFMT_A4R4G4B4 ? 16 : 0);
  if (bits == 16 && have == 16) return D3D_OK;
  if ((bits == 24 || bits == 32) && (have == 24 || have == 32)) return D3D_OK;
  return RENDERERR_NOTCONFIRMED;
}

// Walks the candidates in order and checks the requested bits first, then asks the device whether
// it supports the format and whether it works with the colour target. The output is written only
// on success. The same target format is passed for the display and the render target.
bool FindDepthStencilFormat(IDirect3D8* d3d, UINT adapter, D3DDEVTYPE type, D3DFORMAT target, int depthBits,
                            int stencilBits, D3DFORMAT* out) {
  if (!d3d) return false;
  for (const auto& c : DepthCandidates) {
    if (depthBits > c.depthBits || stencilBits > c.stencilBits) continue;
    if (c.exactStencil && stencilBits != 0) continue;
    if (FAILED(d3d->CheckDeviceFormat(adapter, type, target, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, c.format)))
      continue;
    if (FAILED(d3d->CheckDepthStencilMatch(adapter, type, target, target, c.format))) continue;
    *out = c.format;
    return true;
  }
  return false;
}

bool cRender::D3D_FindDepthStencilFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT target, D3DFORMAT* out) const {
  return FindDepthStencilFormat(d3d, adapter, type, target, minDepthBits, minStencilBits, out);
}

// Gathers each adapter's modes, keeps those whose format the device can really use, marks the one
// matching the request and finally picks adapter and device. It can run again with another size,
// as every entry is reset first. Success means that the current adapter, device and mode indices
// are all valid.
HRESULT cRender::D3D_BuildDeviceList() {
  adapterCount = 0;
  const int available = std::min<int>(int(d3d->GetAdapterCount()), RENDER_MAX_ADAPTERS);
  for (int a = 0; a < available; ++a) {
    sRenderAdapter& adapter = adapters[adapterCount];
    adapter = sRenderAdapter{};
    d3d->GetAdapterIdentifier(UINT(a), 0, &adapter.identifier);
    // The description is later logged and published as a string, so its end is forced.
    adapter.identifier.Description[sizeof adapter.identifier.Description - 1] = 0;
    d3d->GetAdapterDisplayMode(UINT(a), &adapter.desktop);

    // Distinct modes (refresh rates are not told apart) and the formats they use.
    sRenderMode modes[RENDER_ENUM_MODES];
    int modeCount = 0;
    // Slot 0 is reserved for the desktop format. The test for windowed rendering further down
    // depends on this, as a window shares the desktop's format.
    D3DFORMAT formats[RENDER_ENUM_FORMATS] = {adapter.desktop.Format};
    int formatCount = 1;
    const UINT total = d3d->GetAdapterModeCount(UINT(a));
    for (UINT m = 0; m < total; ++m) {
      D3DDISPLAYMODE mode{};
      if (FAILED(d3d->EnumAdapterModes(UINT(a), m, &mode))) continue;
      if (mode.Width < 320 || mode.Height < 240) continue;
      bool known = false;
      for (int i = 0; i < modeCount && !known; ++i)
        known = modes[i].width == mode.Width && modes[i].height == mode.Height && modes[i].format == mode.Format;
      // Once the table is full, further distinct modes are passed over and the loop just runs out.
      if (known || modeCount == RENDER_ENUM_MODES) continue;
      modes[modeCount++] = sRenderMode{mode.Width, mode.Height, mode.Format, 0, D3DFMT_UNKNOWN};
      if (std::find(formats, formats + formatCount, mode.Format) == formats + formatCount &&
          formatCount < RENDER_ENUM_FORMATS)
        formats[formatCount++] = mode.Format;
    }
    std::sort(modes, modes + modeCount, ModeLess);

    sRenderDevice& device = adapter.devices[0];
    device.type = D3DDEVTYPE_HAL;
    device.name = "HAL";
    device.multiSample = D3DMULTISAMPLE_NONE;
    d3d->GetDeviceCaps(UINT(a), device.type, &device.caps);
    bool confirmed[RENDER_ENUM_FORMATS] = {};
    DWORD behavior[RENDER_ENUM_FORMATS] = {};
    D3DFORMAT depth[RENDER_ENUM_FORMATS] = {};
    for (int f = 0; f < formatCount; ++f) {
      if (FAILED(d3d->CheckDeviceType(UINT(a), device.type, formats[f], formats[f], FALSE))) continue;
      DWORD chosen = 0;
      // Tries the fastest processing first: hardware, then mixed, then software. Without hardware
      // transform only software remains, and ConfirmDevice accepts that in any case.
      if (device.caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) {
        if (SUCCEEDED(ConfirmDevice(&device.caps, HARDWARE_VP, formats[f]))) {
          chosen = HARDWARE_VP;
          logWrite("---\tT&L: HW VProcess");
        } else if (SUCCEEDED(ConfirmDevice(&device.caps, MIXED_VP, formats[f]))) {
          chosen = MIXED_VP;
          logWrite("---\tT&L: MIXED HW VProcess");
        }
      }
      if (!chosen && SUCCEEDED(ConfirmDevice(&device.caps, SOFTWARE_VP, formats[f]))) {
        chosen = SOFTWARE_VP;
        logWrite("---\tT&L: SOFTWARE VProcess");
      }
      if (!chosen) continue;
      // A format without a matching depth buffer stays unconfirmed, and its modes drop out of the
      // list below.
      if (useDepthBuffer && !D3D_FindDepthStencilFormat(UINT(a), device.type, formats[f], &depth[f])) continue;
      confirmed[f] = true;
      behavior[f] = chosen;
    }
    for (int m = 0; m < modeCount && device.modeCount < RENDER_MAX_MODES; ++m) {
      const int f = int(std::find(formats, formats + formatCount, modes[m].format) - formats);
      if (f == formatCount || !confirmed[f]) continue;
      device.modes[device.modeCount++] =
          sRenderMode{modes[m].width, modes[m].height, modes[m].format, behavior[f], depth[f]};
    }
    // Prefers a mode matching in size and colour depth. For 1024 x 768 at 32 bits, a 16-bit mode
    // of that size is passed over here.
    for (int m = 0; m < device.modeCount && !device.foundRequestedMode; ++m) {
      const sRenderMode& mode = device.modes[m];
      if (int(mode.width) == width && int(mode.height) == height &&
          SUCCEEDED(D3D_FormatCompatible(mode.format, colorDepth))) {
        device.currentMode = m;
        device.foundRequestedMode = TRUE;
      }
    }
    // In a window the size alone is enough, because the back buffer takes the desktop's format and
    // not the mode's. Full screen gets no such second chance.
    for (int m = 0; m < device.modeCount && !device.foundRequestedMode && windowed; ++m) {
      if (int(device.modes[m].width) == width && int(device.modes[m].height) == height) {
        device.currentMode = m;
        device.foundRequestedMode = TRUE;
      }
    }
    if (confirmed[0] && (device.caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED))
      device.canRenderWindowed = device.windowed = TRUE;
    // An adapter without usable modes keeps its place with no devices. The list index thus stays
    // equal to the system's adapter number, which the stored setting and the later device calls
    // rely on.
    if (device.modeCount > 0) adapter.deviceCount = 1;
    ++adapterCount;
  }
  if (adapterCount == 0) return RENDERERR_NOADAPTER;

  // The stored adapter number indexes the list only when there is such an adapter.
  currentAdapter = settings.adapter;
  if (currentAdapter < 0 || currentAdapter >= adapterCount) {
    logWrite("***\tAdapter %d not present, using adapter 0.", currentAdapter);
    currentAdapter = 0;
  }
  sRenderAdapter& adapter = adapters[currentAdapter];
  for (int d = 0; d < adapter.deviceCount; ++d) {
    const sRenderDevice& device = adapter.devices[d];
    if (!device.foundRequestedMode) continue;
    if (!windowed) {
      adapter.currentDevice = d;
      return D3D_OK;
    }
    // A window first wants the requested colour depth as well. The loop after this one gives up
    // that condition and accepts any windowed device with a mode of the right size.
    if (device.windowed && SUCCEEDED(D3D_FormatCompatible(device.modes[device.currentMode].format, colorDepth))) {
      adapter.currentDevice = d;
      logWrite("---\t%s", device.name);
      return D3D_OK;
    }
  }
  if (windowed)
    for (int d = 0; d < adapter.deviceCount; ++d)
      if (adapter.devices[d].foundRequestedMode && adapter.devices[d].windowed) {
        adapter.currentDevice = d;
        logWrite("---\tEverything:%s", adapter.devices[d].name);
        return D3D_OK;
      }
  return RENDERERR_NODEVICE;
}

// Applies the style only, leaving size and position alone. It runs before the device is created
// and again before each reset.
void cRender::D3D_AdjustWindow() {
  if (!hWnd) return;
  SetWindowLong(hWnd, GWL_STYLE, LONG(windowed ? windowStyle : FULLSCREEN_ADJUSTED_STYLE));
}

// Fills presentParams from the chosen mode and creates the device with them. D3D_Resize passes the
// same structure to Reset, so it must keep describing the current display. The device's real
// abilities and back buffer are recorded afterwards.
HRESULT cRender::D3D_EnvInit() {
  logWrite("---\tInit 3d enviroment.");
  swapEffect = settings.vsync ? D3DSWAPEFFECT_COPY_VSYNC : D3DSWAPEFFECT_DISCARD;
  D3D_AdjustWindow();
  const sRenderAdapter& adapter = adapters[currentAdapter];
  const sRenderDevice& device = adapter.devices[adapter.currentDevice];
  const sRenderMode& mode = device.modes[device.currentMode];

  presentParams = D3DPRESENT_PARAMETERS{};
  presentParams.Windowed = device.windowed && windowed;
  presentParams.BackBufferCount = backBufferCount;
  presentParams.MultiSampleType = device.multiSample;
  const D3DFORMAT sampleFormat = presentParams.Windowed ? adapter.desktop.Format : mode.format;
  // The support test uses the format the back buffer will have. If it fails, the device's own
  // setting of no multisampling stays.
  if (SUCCEEDED(d3d->CheckDeviceMultiSampleType(UINT(currentAdapter), device.type, sampleFormat, presentParams.Windowed,
                                                multiSample))) {
    logWrite("---\tMultisample: ok");
    presentParams.MultiSampleType = multiSample;
  }
  presentParams.SwapEffect = swapEffect;
  // D3D8 accepts a presentation interval only in full screen, so a window keeps the zero from the
  // cleared structure. A vsync setting of 2 waits for two refreshes; 0 and anything above 3
  // present at once.
  if (!presentParams.Windowed) {
    static constexpr UINT Intervals[] = {D3DPRESENT_INTERVAL_IMMEDIATE, D3DPRESENT_INTERVAL_ONE,
                                         D3DPRESENT_INTERVAL_TWO, D3DPRESENT_INTERVAL_THREE};
    const s32 v = settings.vsync;
    presentParams.FullScreen_PresentationInterval = v >= 0 && v <= 3 ? Intervals[v] : D3DPRESENT_INTERVAL_IMMEDIATE;
  }
  presentParams.EnableAutoDepthStencil = TRUE;
  presentParams.AutoDepthStencilFormat = mode.depthFormat;
  // Direct3D refuses to lock the back buffer unless this flag was given at creation.
  presentParams.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  presentParams.hDeviceWindow = hWnd;
  presentParams.BackBufferWidth = mode.width;
  presentParams.BackBufferHeight = mode.height;
  presentParams.BackBufferFormat = presentParams.Windowed ? adapter.desktop.Format : mode.format;

  const HRESULT hr =
      d3d->CreateDevice(UINT(currentAdapter), D3DDEVTYPE_HAL, hWndFocus, mode.behavior, &presentParams, &d3dDevice);
  if (FAILED(hr)) {
    d3dDevice = nullptr;
    logWrite("***\t%s %d", SOURCE_NAME, SOURCE_LINE);
    for (const auto& e : DeviceErrors)
      if (e.code == hr) logWrite("%s", e.text);
    currentAdapter = 0;
    return hr;
  }
  // The structure is passed to CreateDevice by address and may come back changed, so it is
  // compared with the request here.
  if (!windowed && presentParams.Windowed) {
    // The window system gave no full screen: play on in a window of the same size.
    logWrite("***\tFull screen not available, running in a window.");
    windowed = true;
    windowStyle = WINDOWED_STYLE;
    SetWindowLong(hWnd, GWL_STYLE, LONG(windowStyle));
    // The client area keeps the requested size, and the frame is added around it. The result is
    // stored so that the call below places the window with it.
    RECT r{0, 0, width, height};
    AdjustWindowRect(&r, windowStyle, TRUE);
    windowRect = RECT{0, 0, r.right - r.left, r.bottom - r.top};
  }
  if (windowed)
    SetWindowPos(hWnd, HWND_NOTOPMOST, windowRect.left, windowRect.top, windowRect.right - windowRect.left,
                 windowRect.bottom - windowRect.top, SWP_SHOWWINDOW);
  d3dDevice->GetDeviceCaps(&d3dCaps);
  if (d3dCaps.VertexProcessingCaps & D3DVTXPCAPS_NO_VSDT_UBYTE4) {
    logWrite("***\tDevice not support UBYTE4");
    ubyte4Support = false;
  } else {
    logWrite("---\tDevice support UBYTE4");
    ubyte4Support = true;
  }
  maxVertexShaderConst = d3dCaps.MaxVertexShaderConst;
  maxPixelShaderValue = d3dCaps.MaxPixelShaderValue;
  logWrite("---\tMaxVertexShaderConst: %d", int(maxVertexShaderConst));
  behaviorFlags = mode.behavior;
  // GetBackBuffer adds a reference. It has to be given back here, since a surface still held would
  // make a later Reset fail.
  IDirect3DSurface8* back = nullptr;
  if (SUCCEEDED(d3dDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back)) && back) {
    back->GetDesc(&backBufferDesc);
    back->Release();
  }
  active = true;
  return D3D_OK;
}

// Resets the device with the current presentParams, after a loss or a change of size. Direct3D 8
// refuses a reset while default-pool resources exist, so they are released first and restored only
// on success. After a failure they stay released and the lost flag is not cleared.
HRESULT cRender::D3D_Resize() {
  logWrite("---\tRestart 3d card.");
  if (!d3dDevice) return E_FAIL;
  Invalidate3dThings();
  D3D_AdjustWindow();
  const HRESULT hr = d3dDevice->Reset(&presentParams);
  if (FAILED(hr)) {
    char text[256] = {};
    // Tells system codes from Direct3D ones by the facility bits. 0x8007000E leaves 0x00070000,
    // which is within the limit and so a Windows error; 0x88760868 leaves 0x08760000 and is
    // treated as a Direct3D error.
    const bool systemCode = (DWORD(hr) & 0x1FFF0000u) <= 0x000F0000u;
    const bool named = SUCCEEDED(D3DXGetErrorString(hr, text, sizeof text));
    if (systemCode)
      logWrite("Windows Error ; %08X ; %s", unsigned(hr), named ? text : "");
    else if (named)
      logWrite("D3D Error ; %08X ; %s\n", unsigned(hr), text);
    else
      logWrite("Bad Error ; %08X ; GetError failed!!\n", unsigned(hr));
    return hr;
  }
  Restore3dThings();
  deviceLost = 0;
  pushFailed = 0;
  return D3D_OK;
}

void cRender::Invalidate3dThings() {
  logWrite("---\tInvalidate gfx memory.");
  ReleaseTargetSurfaces();
  cShaderManager::Invalidate();
  textureManager.Invalidate();
  vBufferManager.Invalidate();
  iBufferManager.Invalidate();
  InvalidateShaders();
}

// Runs after a successful reset, which has put all device state back to its initial values.
// Resources return first, then the default states, and the shader manager is marked dirty so that
// it does not rely on what it set before. The mouse setting and the viewport follow.
void cRender::Restore3dThings() {
  logWrite("---\tRestore gfx memory.");
  cShaderManager::Restore();
  textureManager.Restore();
  vBufferManager.Restore();
  iBufferManager.Restore();
  RestoreShaders();
  // Restored shaders come back under new handles.
  const int detail = SearchShader("Shaders/DetailLightmap.pso");
  const int lightmap = SearchShader("Shaders/lightmap.pso");
  detailLightmapShader = detail >= 0 ? shaderCache[detail].handle : 0;
  lightmapShader = lightmap >= 0 ? shaderCache[lightmap].handle : 0;
  SetDefaultRenderStates();
  cShaderManager::SetDirty();
  ShowMouse(mouseShown != 0);
  ResetCurrentViewport();
}

void cRender::SetDefaultRenderStates() {
  if (!d3dDevice) return;
  cMatrix identity;
  identity.Ident();
  SetObjectMatrix(&identity);
  D3DXMATRIX perspective;
  D3DXMatrixPerspectiveFovLH(&perspective, D3DX_PI / 4.0f, 1.0f, 1.0f, 100.0f);
  cMatrix p;
  // Copies the numbers across as they are, which requires cMatrix to have the same element order
  // as D3DXMATRIX.
  std::memcpy(p.m, perspective.m, sizeof p.m);
  SetProjectionMatrix(&p);
  // Colour and alpha are switched off on every stage, so whoever draws must enable the stages it
  // uses. Only the filter between mip levels depends on a setting.
  for (DWORD stage = 0; stage < D3D8_MAX_STAGES; ++stage) {
    d3dDevice->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d3dDevice->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    d3dDevice->SetTextureStageState(stage, D3DTSS_MAXANISOTROPY, 1);
    d3dDevice->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    d3dDevice->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    d3dDevice->SetTextureStageState(stage, D3DTSS_MIPFILTER, settings.trilinear ? D3DTEXF_LINEAR : D3DTEXF_POINT);
  }
  for (const auto& s : DefaultRenderStates) d3dDevice->SetRenderState(s.state, s.value);
}

LRESULT cRender::StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return TempRender ? TempRender->WndProc(window, message, wParam, lParam) : 0;
}

// Handles the messages that affect the display. Cases that break go on to the shared procedure
// list, while those that return settle the message here and the list never sees it.
LRESULT cRender::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      active = !(wParam == SIZE_MINIMIZED || wParam == SIZE_MAXHIDE);
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) cGameEngine::AddEvent(EV_SYS_DEACTIVATED, nullptr);
      if (LOWORD(wParam) == WA_ACTIVE) cGameEngine::AddEvent(EV_SYS_ACTIVATED, nullptr);
      break;
    case WM_PAINT:
      // Presents the last image only while the renderer is not ready, when no frame loop can be
      // expected to refresh the window.
      if (d3dDevice && !ready && windowed) d3dDevice->Present(nullptr, nullptr, nullptr, nullptr);
      break;
    case WM_CLOSE:
      // Returning here keeps the system's own handling from destroying the window; that is left to
      // D3D_Cleanup, after the device is gone.
      PostQuitMessage(0);
      return 0;
    case WM_SETCURSOR:
      if (active && ready && !windowed) {
        SetCursor(nullptr);
        return 1;
      }
      break;
    case WM_GETMINMAXINFO:
      if (auto* info = reinterpret_cast<MINMAXINFO*>(lParam)) info->ptMinTrackSize = POINT{100, 100};
      break;
    case WM_SYSCOMMAND:
      if (!windowed) {
        // The system uses the low four bits for itself, so they are masked off: dragging by the
        // title bar arrives as 0xF012 and has to match SC_MOVE, 0xF010. Returning 1 blocks these
        // commands in full screen.
        switch (wParam & 0xFFF0) {
          case SC_SIZE:
          case SC_MOVE:
          case SC_MAXIMIZE:
          case SC_KEYMENU:
          case SC_MONITORPOWER:
            return 1;
        }
      }
      break;
    case WM_POWERBROADCAST:
      if (wParam == PBT_APMQUERYSUSPEND || wParam == PBT_APMRESUMESUSPEND) return 1;
      break;
    case WM_EXITSIZEMOVE:
      // Acts once when the drag ends, not at each step, because a device reset is costly.
      if (active && windowed && hWnd) {
        const RECT oldClient = clientRect;
        GetWindowRect(hWnd, &windowRect);
        GetClientRect(hWnd, &clientRect);
        cVariables::CreateAVar("Gfx.Screen_Start_X", int(windowRect.left));
        cVariables::CreateAVar("Gfx.Screen_Start_Y", int(windowRect.top));
        const LONG w = clientRect.right - clientRect.left, h = clientRect.bottom - clientRect.top;
        // A window that was only moved has the same client size and needs no reset. An empty area
        // is left out too, as Direct3D would read a zero size as a request to choose one itself.
        if (d3dDevice && w > 0 && h > 0 &&
            (w != oldClient.right - oldClient.left || h != oldClient.bottom - oldClient.top)) {
          presentParams.BackBufferWidth = UINT(w);
          presentParams.BackBufferHeight = UINT(h);
          // Cleared during the reset and set again only on success, so after a failed one the
          // renderer stays not ready.
          ready = false;
          if (FAILED(D3D_Resize())) return 0;
          ready = true;
        }
      }
      break;
  }
  return cWinProcList::WinProc(nullptr, window, message, wParam, lParam);
}

// Shuts down from the outside in: managers first, while the device still exists, then device and
// window, then the published pointers. A repeated call finds the pointers null and passes over
// both blocks, so the fatal error path may call it after a normal close.
void cRender::Done() {
  if (d3dDevice) {
    // Removes the hook only if it is still this renderer's, leaving one that other code has set
    // since.
    if (GetRestartHook() == DeleteTexturesOnRestart) SetRestartHook(nullptr);
    textureManager.Done();
    vBufferManager.Done();
    iBufferManager.Done();
    cShaderManager::Done();
    logWrite("---\tDestroy render engine.");
  }
  if (d3dDevice || d3d || hWnd) {
    D3D_Cleanup();
    viewport.Done();
  }
  // Nothing may reach this object through the published addresses once it is closed.
  if (cVariables::GetPtr("System.Render") == this) {
    cVariables::SetPtr("System.Render", nullptr);
    cVariables::SetPtr("System.d3dDevice", nullptr);
    cVariables::SetPtr("System.HWND", nullptr);
    cVariables::SetPtr("Global_WIN32_hWnd", nullptr);
  }
}

void cRender::D3D_Cleanup() {
  active = ready = false;
  if (d3dDevice) {
    Invalidate3dThings();
    Delete3dThings();
    // These surfaces belong to the device and are released before it.
    ReleaseSurfaces({&tileSurface, &tempSurface, &savedBackBuffer, &savedDepth});
    d3dDevice->Release();
    d3dDevice = nullptr;
  }
  if (d3d) {
    d3d->Release();
    d3d = nullptr;
  }
  shaderCount = savedShaderCount = 0;
  if (hWnd) {
    HWND window = hWnd;
    // DestroyWindow sends messages to WndProc before it returns. With the member already cleared,
    // the procedure no longer works on the dying window.
    hWnd = nullptr;
    DestroyWindow(window);
  }
  hWndFocus = nullptr;
  // A class can be removed only after its windows are gone, and only if this renderer registered
  // it.
  if (classRegistered) UnregisterClass(RENDER_CLASS, hInstance);
  classRegistered = false;
  logWrite("---\tD3D done.");
}

// Before the list is built there is no adapter to describe, so 0 is returned instead of reading an
// unfilled entry.
DWORD cRender::GetVendorId() const { return adapterCount ? adapters[currentAdapter].identifier.VendorId : 0; }
DWORD cRender::GetDeviceId() const { return adapterCount ? adapters[currentAdapter].identifier.DeviceId : 0; }

DWORD cRender::GetVideoMemory() const { return textureManager.GetVideoMemory(); }

// Reduces the many formats to three representatives: R3G3B2 for the two 8-bit ones listed, D16 for
// the second group, which includes the 24-bit R8G8B8, and D32 for all others, unknown formats
// among them.
D3DFORMAT cRender::D3D_FormatConverter(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
      return D3DFMT_R3G3B2;
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
    case D3DFMT_D16:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_R8G8B8:
      return D3DFMT_D16;
    default:
      return D3DFMT_D32;
  }
}
