// The OpenGL backend's factory: adapters and modes from SDL's displays, honest caps, and device creation on the
// window's GL context.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/d3d8/Formats.h"
#include "platform/d3d8/GlDevice.h"
#include "platform/d3d8/GlInternal.h"
#include "platform/d3d8/ShaderTokens.h"
#include "platform/win/SdlWindow.h"
#include "platform/win/SystemFacts.h"

namespace platform {
namespace {

using namespace d3d8;

// GetAdapterCount clamps to this, and the other methods test their ordinal against that count, so
// displays past the tenth can't be reached through this interface.
constexpr UINT MaxAdapters = 10;
// The formats CheckDeviceFormat accepts when the usage asks for neither a depth buffer nor a
// render target. Only membership counts; the order has no effect.
constexpr D3DFORMAT textureFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5,
                                        D3DFMT_X1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4, D3DFMT_A8,
                                        D3DFMT_L8,       D3DFMT_A8L8,     D3DFMT_DXT1,     D3DFMT_DXT2,
                                        D3DFMT_DXT3,     D3DFMT_DXT4,     D3DFMT_DXT5};
constexpr D3DFORMAT targetFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
// CreateDevice checks the automatic depth buffer against this same list, so a format added here is
// both advertised and accepted at creation.
constexpr D3DFORMAT depthFormats[] = {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8};
// Back-buffer sizes offered beside the display's own modes, where they fit the desktop.
constexpr UINT standardSizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}, {1920, 1080}};

template <size_t N>
bool Has(const D3DFORMAT (&list)[N], D3DFORMAT format) {
  return std::find(std::begin(list), std::end(list), format) != std::end(list);
}

// Judges by pixel size alone and ignores channel order: 24 and 32 bits both become X8R8G8B8, and
// two-byte formats split on 15 bits or more. Other sizes give D3DFMT_UNKNOWN, which Modes drops
// from its list and GetAdapterDisplayMode replaces with X8R8G8B8.
D3DFORMAT FormatOfSdl(Uint32 format) {
  switch (SDL_BYTESPERPIXEL(format)) {
    case 4:
    case 3: return D3DFMT_X8R8G8B8;
    case 2: return SDL_BITSPERPIXEL(format) == 15 ? D3DFMT_X1R5G5B5 : D3DFMT_R5G6B5;
  }
  return D3DFMT_UNKNOWN;
}

// GetDeviceCaps and CreateDevice both take their caps from here, so what a caller reads beforehand
// is what the new device is given.
D3DCAPS8 GlCaps(UINT adapter) {
  D3DCAPS8 caps = CommonCaps();
  caps.AdapterOrdinal = adapter;
  return caps;
}

// Treats each SDL display as one adapter. Every query first checks its ordinal against
// GetAdapterCount, which is 0 while SDL's video is down, so a failed start needs no other
// handling: the object still exists, but its queries and CreateDevice fail.
class cGlDirect3D final : public tComObject<IDirect3D8> {
 public:
  cGlDirect3D() {
    FitSoftwareRendererToProcessors();
    videoReady = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  ~cGlDirect3D() override {
    // SDL counts the starts of a subsystem, so only a start that succeeded is paired with a quit;
    // an extra quit would take video away from another user in the process.
    if (videoReady) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  UINT GetAdapterCount() override {
    if (!videoReady) return 0;
    const int count = SDL_GetNumVideoDisplays();
    // SDL reports failure as a negative count, which must become 0 before the conversion to
    // unsigned.
    return count > 0 ? std::min<UINT>(UINT(count), MaxAdapters) : 0;
  }

  HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* out) override {
    if (adapter >= GetAdapterCount() || !out) return D3DERR_INVALIDCALL;
    *out = D3DADAPTER_IDENTIFIER8{};
    // A valid adapter implies that video is up, so SDL has a current driver to name. Both strings
    // are cut to fit their fields and stay terminated.
    std::snprintf(out->Driver, sizeof out->Driver, "OpenGL (%s)", SDL_GetCurrentVideoDriver());
    const char* name = SDL_GetDisplayName(int(adapter));
    std::snprintf(out->Description, sizeof out->Description, "OpenGL 3.3 display %s", name ? name : "");
    return D3D_OK;
  }

  // The list is built anew on each call, here and in EnumAdapterModes, so an index keeps its
  // meaning only while the displays stay as they were. A bad adapter yields an empty list and a
  // count of 0.
  UINT GetAdapterModeCount(UINT adapter) override { return UINT(Modes(adapter).size()); }

  HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) override {
    const std::vector<D3DDISPLAYMODE> modes = Modes(adapter);
    if (mode >= modes.size() || !out) return D3DERR_INVALIDCALL;
    *out = modes[mode];
    return D3D_OK;
  }

  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override {
    if (adapter >= GetAdapterCount() || !out) return D3DERR_INVALIDCALL;
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(int(adapter), &desktop) != 0) return D3DERR_NOTAVAILABLE;
    const D3DFORMAT format = FormatOfSdl(desktop.format);
    *out = D3DDISPLAYMODE{UINT(desktop.w), UINT(desktop.h), UINT(desktop.refresh_rate),
                          format == D3DFMT_UNKNOWN ? D3DFMT_X8R8G8B8 : format};
    return D3D_OK;
  }

  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT backBuffer, BOOL) override {
    if (adapter >= GetAdapterCount() || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    // The two formats are tested separately and need not match: an R5G6B5 display with an A8R8G8B8
    // back buffer passes. The windowed flag plays no part.
    return Has(targetFormats, display) && Has(targetFormats, backBuffer) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT, DWORD usage, D3DRESOURCETYPE resourceType,
                            D3DFORMAT format) override {
    if (adapter >= GetAdapterCount() || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    bool found;
    // Depth usage is tested first and wins if both usage bits are set. DXT1 passes as a plain
    // texture but not as a render target; D24S8 passes with depth usage, except on a cube texture.
    if (usage & D3DUSAGE_DEPTHSTENCIL)
      found = Has(depthFormats, format) && resourceType != D3DRTYPE_CUBETEXTURE;
    else if (usage & D3DUSAGE_RENDERTARGET)
      found = Has(targetFormats, format);
    else
      found = Has(textureFormats, format);
    return found ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT, BOOL,
                                     D3DMULTISAMPLE_TYPE samples) override {
    if (adapter >= GetAdapterCount() || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    // Agrees with CreateDevice, which refuses any other sample type.
    return samples == D3DMULTISAMPLE_NONE ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT target,
                                 D3DFORMAT depth) override {
    if (adapter >= GetAdapterCount() || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    return Has(targetFormats, target) && Has(depthFormats, depth) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* out) override {
    if (adapter >= GetAdapterCount() || type != D3DDEVTYPE_HAL || !out) return D3DERR_INVALIDCALL;
    *out = GlCaps(adapter);
    return D3D_OK;
  }

  // Works in a fixed order: check the arguments, find the window, write defaults into the caller's
  // parameters, check the result, then make the context and the device. The defaults stay written
  // even if a later step fails, while *out stays null on every failure after its own check.
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior, D3DPRESENT_PARAMETERS* params,
                       IDirect3DDevice8** out) override {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (adapter >= GetAdapterCount() || type != D3DDEVTYPE_HAL || !params) return D3DERR_INVALIDCALL;
    SDL_Window* window = SdlWindowOf(params->hDeviceWindow ? params->hDeviceWindow : focus);
    if (!window) {
      glLog("CreateDevice: no window");
      return D3DERR_INVALIDCALL;
    }
    // SDL can make a context only on a window created with the OpenGL flag, and that can't be
    // added here.
    if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) {
      glLog("CreateDevice: the window was made without OpenGL support");
      return D3DERR_NOTAVAILABLE;
    }
    // Each dimension is filled on its own: a width of 0 and a height of 480 on an 800x600 window
    // give 800x480. A size of 0 from the window becomes 1.
    if (params->BackBufferWidth == 0 || params->BackBufferHeight == 0) {
      // Windowed with 0: the window's client size, as the interface does.
      int w = 0, h = 0;
      SDL_GetWindowSize(window, &w, &h);
      if (params->BackBufferWidth == 0) params->BackBufferWidth = UINT(std::max(w, 1));
      if (params->BackBufferHeight == 0) params->BackBufferHeight = UINT(std::max(h, 1));
    }
    // Full screen with an unknown format gets no default and so fails the check below.
    if (params->BackBufferFormat == D3DFMT_UNKNOWN && params->Windowed) params->BackBufferFormat = D3DFMT_X8R8G8B8;
    if (!Has(targetFormats, params->BackBufferFormat) || params->BackBufferWidth > 8192 ||
        params->BackBufferHeight > 8192 ||
        (params->EnableAutoDepthStencil && !Has(depthFormats, params->AutoDepthStencilFormat)) ||
        params->MultiSampleType != D3DMULTISAMPLE_NONE)
      return D3DERR_INVALIDCALL;
    if (params->BackBufferCount == 0) params->BackBufferCount = 1;

    // SDL reads these attributes while creating the context, so they must be set first.
    SetGlContextAttributes();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
      glLog("CreateDevice: no OpenGL 3.3 core context: %s", SDL_GetError());
      return D3DERR_NOTAVAILABLE;
    }
    // The device is handed the parameters with the defaults filled in. It also takes charge of the
    // context: the failure path below releases only the device.
    auto* device = new cGlDevice(this, D3DDEVICE_CREATION_PARAMETERS{adapter, type, focus, behavior}, *params,
                                 GlCaps(adapter), window, context);
    if (!device->Init()) {
      glLog("CreateDevice: the OpenGL device could not start");
      device->Release();
      return D3DERR_NOTAVAILABLE;
    }
    // A refused full screen leaves the device in a window; the caller learns it from its parameters.
    params->Windowed = device->Params().Windowed;
    *out = device;
    return D3D_OK;
  }

 private:
  // The device never changes the display's mode: a full-screen device covers the desktop and scales its back
  // buffer into it. So the modes offered are back-buffer sizes: the display's own modes and the standard sizes
  // that fit the desktop (an X server often lists only the mode it runs in; headless drivers list none).
  std::vector<D3DDISPLAYMODE> Modes(UINT adapter) {
    // The order is the display's own modes, then the standard sizes, then the desktop. Counting
    // and enumerating both come through here, so their indices agree.
    std::vector<D3DDISPLAYMODE> modes;
    if (adapter >= GetAdapterCount()) return modes;
    // Refresh rate is not compared, so the first entry of a size and format wins: 1920x1080 at 144
    // followed by the same at 60 keeps only the 144.
    auto add = [&modes](const D3DDISPLAYMODE& mode) {
      for (const auto& known : modes)
        if (known.Width == mode.Width && known.Height == mode.Height && known.Format == mode.Format) return;
      modes.push_back(mode);
    };
    const int count = SDL_GetNumDisplayModes(int(adapter));
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode mode{};
      // Skips unreadable or empty modes before their sizes are converted to unsigned.
      if (SDL_GetDisplayMode(int(adapter), i, &mode) != 0 || mode.w <= 0 || mode.h <= 0) continue;
      const D3DFORMAT format = FormatOfSdl(mode.format);
      if (format != D3DFMT_UNKNOWN) add(D3DDISPLAYMODE{UINT(mode.w), UINT(mode.h), UINT(mode.refresh_rate), format});
    }
    D3DDISPLAYMODE desktop{};
    if (FAILED(GetAdapterDisplayMode(adapter, &desktop))) return modes;
    // A 1366x768 desktop takes 640x480, 800x600, 1024x768 and 1280x720; 1280x1024 is too tall and
    // 1920x1080 too large. They carry the desktop's format, so they match and merge with the
    // display's own entries.
    for (const auto& size : standardSizes)
      if (size[0] <= desktop.Width && size[1] <= desktop.Height)
        add(D3DDISPLAYMODE{size[0], size[1], desktop.RefreshRate, desktop.Format});
    // Adds nothing if the desktop's size and format are already listed; otherwise it makes sure
    // the current mode is offered.
    add(desktop);
    return modes;
  }

  bool videoReady = false;
};

}  // namespace

// Returns an object even when SDL's video failed to start; the caller sees that as an adapter
// count of 0.
IDirect3D8* CreateGlDirect3D() { return new cGlDirect3D(); }

}  // namespace platform
