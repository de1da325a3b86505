// Display settings, the device list and choice, the published variables, the default states, the window procedure
// and the lost-device round trip, on the recording device.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kernel/Events.h"
#include "kernel/GameEngine.h"
#include "tests/Graphics_Engine/RenderFixture.h"

namespace {

using Values = std::vector<std::pair<const char*, long long>>;

// The wide type holds both the -1 that leaves a value out and 4000000000, which fits a DWORD but
// turns into -294967296 when read as an int.
Values Display(long long adapter, long long w, long long h, long long bpp, long long vsync, long long trilinear) {
  return {{"D3D_Adapter", adapter}, {"D3D_Width", w},     {"D3D_Height", h},
          {"D3D_BitDepth", bpp},    {"D3D_VSync", vsync}, {"D3D_Trilinear", trilinear}};
}

TEST_F(RenderTest, DisplaySettingsAreTakenWholeOrNotAtAll) {
  const sRenderSettings defaults = RENDER_DEFAULT_SETTINGS;
  // Each bad case spoils one of the six values and leaves the other five usable, so a renderer
  // that merely replaced the bad one would not match the defaults.
  const struct {
    const char* what;
    Values values;
    sRenderSettings expected;
  } cases[] = {
      {"all six", Display(0, 1024, 768, 16, 1, 1), {0, 1024, 768, 16, 1, 1}},
      {"no trilinear value", Display(0, 1024, 768, 16, 1, -1), defaults},
      {"width too small", Display(0, 100, 768, 16, 0, 0), defaults},
      {"absurd height", Display(0, 1024, 4000000000LL, 16, 0, 0), defaults},
      {"bit depth 20", Display(0, 1024, 768, 20, 0, 0), defaults},
      {"adapter beyond the list", Display(10, 1024, 768, 32, 0, 0), defaults},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Values stay in the file from one case to the next. Without this the case that leaves out
    // D3D_Trilinear would still find the 1 written by the case before it.
    std::remove(dir.File("registry.txt").c_str());
    WriteDisplayValues(c.values);
    render->Init();
    const sRenderSettings& s = render->GetSettings();
    // The whole structure is compared, so a single registry value kept among the defaults is
    // enough to fail.
    EXPECT_EQ(std::memcmp(&s, &c.expected, sizeof s), 0)
        << s.adapter << " " << s.width << "x" << s.height << "x" << s.bitDepth << " " << s.vsync << " " << s.trilinear;
  }
  // A missing value is named in the log rather than passed over in silence.
  EXPECT_NE(Log().find("***\tDisplay setting D3D_Trilinear missing, using the defaults.\n"), std::string::npos) << Log();
}

TEST_F(RenderTest, RegistryValuesMustBeThirtyTwoBitNumbers) {
  WriteDisplayValues(Display(0, 1024, 768, 32, 0, 0));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvane\\ravxgame", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  const std::string longText(300, '7');
  // Both texts replace numbers that were good a moment ago. This one takes 301 bytes with its
  // terminator.
  RegSetValueEx(key, "D3D_Width", 0, REG_SZ, reinterpret_cast<const BYTE*>(longText.c_str()),
                DWORD(longText.size() + 1));
  // With its terminator the text is exactly as long as a DWORD, so a check of the size alone would
  // accept it. The type has to be checked too.
  RegSetValueEx(key, "D3D_Height", 0, REG_SZ, reinterpret_cast<const BYTE*>("768"), 4);
  RegCloseKey(key);
  // The pattern must survive the three refused reads: a read that fails may not touch the caller's
  // variable.
  DWORD value = 0xAAAAAAAA;
  EXPECT_FALSE(cRender::ReadRegistryValue("D3D_Width", &value));   // longer than the buffer: refused
  EXPECT_FALSE(cRender::ReadRegistryValue("D3D_Height", &value));  // text of four bytes: not a number
  EXPECT_FALSE(cRender::ReadRegistryValue("D3D_Missing", &value));
  EXPECT_EQ(value, 0xAAAAAAAAu);
  EXPECT_TRUE(cRender::ReadRegistryValue("D3D_BitDepth", &value));
  EXPECT_EQ(value, 32u);
  render->Init();
  // The width read as text counts as unusable, so Init falls back to the default of 800 instead of
  // the 1024 stored first.
  EXPECT_EQ(render->GetSettings().width, 800);
}

TEST_F(RenderTest, ModesAreFilteredDeduplicatedAndSorted) {
  platform::sRecordingAdapter& a = platform::RecordingSetup().adapters[0];
  // Of these eight modes, 300x200 is dropped as too small, and 800x600 at 60 and 75 Hz in the same
  // format become one, which leaves six.
  a.modes = {{1024, 768, 60, D3DFMT_X8R8G8B8}, {300, 200, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_R5G6B5},
             {800, 600, 60, D3DFMT_X8R8G8B8},  {800, 600, 75, D3DFMT_X8R8G8B8}, {640, 480, 60, D3DFMT_X8R8G8B8},
             {800, 480, 60, D3DFMT_X8R8G8B8},  {320, 240, 60, D3DFMT_R5G6B5}};
  render->Init();
  ASSERT_EQ(render->Build(800, 600, 32, false), D3D_OK);
  const sRenderDevice& d = render->ChosenDevice();
  // The order is by format, with the 16-bit modes ahead, then by width and then by height: 800x480
  // comes before 800x600.
  const u32 expected[][3] = {{320, 240, D3DFMT_R5G6B5},   {800, 600, D3DFMT_R5G6B5},   {640, 480, D3DFMT_X8R8G8B8},
                             {800, 480, D3DFMT_X8R8G8B8}, {800, 600, D3DFMT_X8R8G8B8}, {1024, 768, D3DFMT_X8R8G8B8}};
  ASSERT_EQ(d.modeCount, 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d.modes[i].width, expected[i][0]);
    EXPECT_EQ(d.modes[i].height, expected[i][1]);
    EXPECT_EQ(u32(d.modes[i].format), expected[i][2]);
  }
  // Entry 1 has the same size but a 16-bit format, so a search by size alone would stop there.
  EXPECT_EQ(d.currentMode, 4);  // 800x600 in a 32-bit format
}

TEST_F(RenderTest, SixteenBitRequestsMatchOnlySixteenBitModes) {
  render->Init();
  ASSERT_EQ(render->Build(800, 600, 16, false), D3D_OK);
  EXPECT_EQ(render->ChosenMode().format, D3DFMT_R5G6B5);
  ASSERT_EQ(render->Build(800, 600, 32, false), D3D_OK);
  EXPECT_EQ(render->ChosenMode().format, D3DFMT_X8R8G8B8);
  // Full screen needs the size in a matching format; windowed takes the size alone.
  platform::RecordingSetup().adapters[0].modes = {{800, 600, 60, D3DFMT_R5G6B5}, {640, 480, 60, D3DFMT_X8R8G8B8}};
  // A second renderer has no Direct3D object yet, so Build creates one for it after the mode list
  // was changed.
  cRenderProbe other;
  other.Init();
  // The size exists in 16 bits and the 32-bit format exists at another size, but no mode has both.
  EXPECT_EQ(other.Build(800, 600, 32, false), RENDERERR_NODEVICE);
  ASSERT_EQ(other.Build(800, 600, 32, true), D3D_OK);
  EXPECT_EQ(other.ChosenMode().format, D3DFMT_R5G6B5);
  EXPECT_TRUE(Logged("---\tEverything:HAL"));
  // Build created this object, and the test gives it back itself. The pointer is cleared so that
  // nothing releases it a second time.
  other.d3d->Release();
  other.d3d = nullptr;
  // The static pointer is left on the fixture's renderer, because "other" is a local that is
  // destroyed at the end of this test.
  cRender::TempRender = render.get();
}

TEST_F(RenderTest, DepthFormatsAreTriedInTheirOrder) {
  // In the fourth case D24X4S4 is listed ahead of D24S8 and would do, yet D24S8 is chosen: the
  // renderer's own order decides, not that of the list. The last two have a deep enough format
  // without stencil, and one with stencil that is not deep enough for 32 bits.
  const struct {
    std::vector<D3DFORMAT> available;
    int depth, stencil;
    D3DFORMAT expected;  // UNKNOWN: none
  } cases[] = {
      {{D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8}, 16, 0, D3DFMT_D16},
      {{D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8}, 24, 0, D3DFMT_D24X8},
      {{D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8}, 24, 1, D3DFMT_D24S8},
      {{D3DFMT_D24X4S4, D3DFMT_D24S8}, 16, 4, D3DFMT_D24S8},
      {{D3DFMT_D15S1, D3DFMT_D24S8}, 15, 1, D3DFMT_D15S1},
      {{D3DFMT_D32}, 16, 0, D3DFMT_D32},
      {{D3DFMT_D24X8}, 24, 4, D3DFMT_UNKNOWN},
      {{D3DFMT_D24S8}, 32, 0, D3DFMT_UNKNOWN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.expected));
    platform::RecordingSetup().adapters[0].depthFormats = c.available;
    // Each case gets a new Direct3D object, made after the list of depth formats was changed.
    if (render->d3d) render->d3d->Release();
    render->d3d = Direct3DCreate8(D3D_SDK_VERSION);
    render->minDepthBits = c.depth;
    render->minStencilBits = c.stencil;
    // Starting from UNKNOWN lets one comparison cover both outcomes: a search that finds nothing
    // must leave no format here.
    D3DFORMAT found = D3DFMT_UNKNOWN;
    EXPECT_EQ(render->D3D_FindDepthStencilFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, &found),
              c.expected != D3DFMT_UNKNOWN);
    EXPECT_EQ(found, c.expected);
  }
}

TEST_F(RenderTest, VertexProcessingIsHardwareMixedOrSoftware) {
  // Hardware transform with vertex shader 1.1 gives hardware processing. The same device with
  // version 0.9 becomes a mixed one, and without hardware transform the shader version does not
  // matter.
  const struct {
    DWORD devCaps;
    DWORD vertexShader;
    DWORD behavior;
    const char* line;
  } cases[] = {
      {D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(1, 1), D3DCREATE_HARDWARE_VERTEXPROCESSING,
       "---\tT&L: HW VProcess"},
      {D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(0, 9), D3DCREATE_MIXED_VERTEXPROCESSING,
       "---\tT&L: MIXED HW VProcess"},
      {0, D3DVS_VERSION(1, 1), D3DCREATE_SOFTWARE_VERTEXPROCESSING, "---\tT&L: SOFTWARE VProcess"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    D3DCAPS8& caps = platform::RecordingSetup().adapters[0].caps;
    caps.DevCaps = c.devCaps;
    caps.VertexShaderVersion = c.vertexShader;
    // Build creates a Direct3D object when the pointer is null, so the old one is released and
    // cleared to let the new capabilities take effect.
    if (render->d3d) render->d3d->Release();
    render->d3d = nullptr;
    render->Init();
    ASSERT_EQ(render->Build(800, 600, 32, false), D3D_OK);
    EXPECT_EQ(render->ChosenMode().behavior, c.behavior);
    EXPECT_TRUE(Logged(c.line));
  }
}

TEST_F(RenderTest, MissingAdaptersAndAbsentStoredAdapterAreHandled) {
  WriteDisplayValues(Display(3, 800, 600, 32, 0, 0));
  render->Init();
  // Adapter 3 passes the range check when the settings are read. That it is not there is
  // discovered when the device list is built, which then falls back to adapter 0.
  ASSERT_EQ(render->GetSettings().adapter, 3);
  ASSERT_EQ(render->Build(800, 600, 32, false), D3D_OK);
  EXPECT_EQ(render->currentAdapter, 0);
  EXPECT_TRUE(Logged("***\tAdapter 3 not present, using adapter 0."));
  platform::RecordingSetup().adapters.clear();
  // The object made with an adapter present has to go, so that the next Build starts from the
  // empty list and reports that there is none.
  render->d3d->Release();
  render->d3d = nullptr;
  EXPECT_EQ(render->Build(800, 600, 32, false), RENDERERR_NOADAPTER);
}

TEST_F(RenderTest, InitDisplayPublishesTheDisplay) {
  WriteDisplayValues(Display(0, 1024, 768, 32, 1, 0));
  StartDisplay();
  // The size comes from the registry and not from the 320 x 240 that StartDisplay passes to
  // InitDisplay.
  EXPECT_EQ(cVariables::GetInt("Gfx.Width"), 1024);
  EXPECT_EQ(cVariables::GetInt("Gfx.Height"), 768);
  EXPECT_EQ(cVariables::GetInt("Gfx.Bpp"), 32);
  // A 32-bit display with 24 depth bits and no stencil explains the D24X8 format checked further
  // down.
  EXPECT_EQ(cVariables::GetInt("Gfx.Depth"), 24);
  EXPECT_EQ(cVariables::GetInt("Gfx.Stencil"), 0);
  EXPECT_EQ(cVariables::GetInt("Gfx.FullScreen"), 0);
  // The same limit appears in the log below in decimal, 16777215.
  EXPECT_EQ(cVariables::GetInt("Gfx.maxindex"), 0xFFFFFF);
  EXPECT_EQ(cVariables::GetInt("Gfx.maxtexturewidth"), 2048);
  EXPECT_EQ(cVariables::GetInt("Gfx.Format"), int(D3DFMT_X8R8G8B8));
  EXPECT_EQ(cVariables::GetInt("Gfx.DepthStencilFormat"), int(D3DFMT_D24X8));
  EXPECT_EQ(cVariables::GetInt("System.Adapter"), 0);
  EXPECT_STREQ(cVariables::GetString("System.Adapter_Description"), "Recording device");
  EXPECT_EQ(cVariables::GetPtr("System.HWND"), render->GetHwnd());
  // The window is published under two names, and both must hold the same handle.
  EXPECT_EQ(cVariables::GetPtr("Global_WIN32_hWnd"), render->GetHwnd());
  EXPECT_EQ(cVariables::GetPtr("System.Render"), render.get());
  EXPECT_EQ(cVariables::GetPtr("System.d3dDevice"), render->GetDevice());
  const D3DPRESENT_PARAMETERS& p = rec->Params();
  EXPECT_EQ(p.BackBufferWidth, 1024u);
  EXPECT_EQ(p.Windowed, TRUE);
  // The registry's vsync chose the swap effect; the presentation follows InitDisplay's vsync of 0.
  EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
  EXPECT_TRUE(Logged("---\tFormat: 1024x768x32, 24+0 Windowed"));
  EXPECT_TRUE(Logged("---\tDevice: Recording device"));
  EXPECT_TRUE(Logged("---\tMax Vertex Index: 16777215"));
}

TEST_F(RenderTest, FullScreenUsesTheModeAndThePresentationInterval) {
  WriteDisplayValues(Display(0, 640, 480, 16, 0, 0));
  render->Init();
  // Size and depths are all zero here, so the 640 x 480 in 16 bits can come from nowhere but the
  // registry. Full screen and vsync are the two arguments set to 1.
  ASSERT_EQ(render->InitDisplay(nullptr, 0, 0, 0, 0, 0, 1, 1, 0, "test", false), CR_OK);
  rec = platform::AsRecordingDevice(render->GetDevice());
  const D3DPRESENT_PARAMETERS& p = rec->Params();
  EXPECT_EQ(p.Windowed, FALSE);
  EXPECT_EQ(p.BackBufferFormat, D3DFMT_R5G6B5);
  // A 16-bit display asks for 16 depth bits, not the 24 of a 32-bit one.
  EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D16);
  EXPECT_EQ(p.FullScreen_PresentationInterval, D3DPRESENT_INTERVAL_ONE);
  // The registry's vsync of 0 gives this swap effect, while the interval above follows the vsync
  // of 1 passed to InitDisplay.
  EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_COPY_VSYNC);
  // The upper half of the style is popup 0x80000000, visible 0x10000000 and system menu
  // 0x00080000. The mask leaves the lower half out of the comparison.
  EXPECT_EQ(GetWindowLong(render->GetHwnd(), GWL_STYLE) & 0xFFFF0000, LONG(0x90080000));
}

TEST_F(RenderTest, DefaultRenderStatesComeInTheirOrder) {
  // Trilinear filtering is switched on here, which is why the expected mip filter is linear.
  WriteDisplayValues(Display(0, 800, 600, 32, 0, 1));
  StartDisplay();
  std::vector<std::string> expected;
  // Eight stages with six states each make 48 calls, stage by stage. The lists are compared whole,
  // so a call that is missing, added or moved fails the test.
  for (int stage = 0; stage < 8; ++stage)
    for (const auto& [type, value] : std::vector<std::pair<int, int>>{{D3DTSS_COLOROP, D3DTOP_DISABLE},
                                                                      {D3DTSS_ALPHAOP, D3DTOP_DISABLE},
                                                                      {D3DTSS_MAXANISOTROPY, 1},
                                                                      {D3DTSS_MAGFILTER, D3DTEXF_LINEAR},
                                                                      {D3DTSS_MINFILTER, D3DTEXF_LINEAR},
                                                                      {D3DTSS_MIPFILTER, D3DTEXF_LINEAR}})
      expected.push_back("SetTextureStageState " + std::to_string(stage) + " " + std::to_string(type) + " " +
                         std::to_string(value));
  EXPECT_EQ(Calls("SetTextureStageState"), expected);
  // Some states come twice. The stencil is switched off and later on again, so the device ends up
  // with it enabled, and a list reduced to one entry per state would no longer match.
  const int states[][2] = {{D3DRS_SRCBLEND, D3DBLEND_ONE},
                           {D3DRS_DESTBLEND, D3DBLEND_ZERO},
                           {D3DRS_CULLMODE, D3DCULL_CCW},
                           {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
                           {D3DRS_CLIPPING, 0},
                           {D3DRS_LIGHTING, 0},
                           {D3DRS_SPECULARENABLE, 0},
                           {D3DRS_DITHERENABLE, 1},
                           {D3DRS_ALPHABLENDENABLE, 0},
                           {D3DRS_ALPHATESTENABLE, 0},
                           {D3DRS_LOCALVIEWER, 0},
                           {D3DRS_DEBUGMONITORTOKEN, D3DDMT_ENABLE},
                           {D3DRS_AMBIENT, 0},
                           {D3DRS_ZWRITEENABLE, 1},
                           {D3DRS_ZENABLE, 1},
                           {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
                           {D3DRS_EDGEANTIALIAS, 0},
                           {D3DRS_CLIPPLANEENABLE, 0},
                           {D3DRS_VERTEXBLEND, 0},
                           {D3DRS_INDEXEDVERTEXBLENDENABLE, 0},
                           {D3DRS_STENCILENABLE, 0},
                           {D3DRS_LOCALVIEWER, 0},
                           {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL},
                           {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL},
                           {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
                           {D3DRS_COLORVERTEX, 1},
                           {D3DRS_STENCILENABLE, 1},
                           {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
                           {D3DRS_STENCILWRITEMASK, 0xFF},
                           {D3DRS_STENCILPASS, D3DSTENCILOP_ZERO}};
  expected.clear();
  for (const auto& s : states)
    expected.push_back("SetRenderState " + std::to_string(s[0]) + " " + std::to_string(s[1]));
  EXPECT_EQ(Calls("SetRenderState"), expected);
  // World and projection first, then the clear of target and depth.
  EXPECT_EQ(Calls("SetTransform").size(), 2u);
  // The flags are target and depth, 1 + 2. The stencil flag is absent, as this depth format has no
  // stencil bits to clear.
  EXPECT_EQ(Calls("Clear"), std::vector<std::string>{"Clear 0 0x3 0x00000000 1 0"});
}

// Events reach a task subscribed to them.
std::vector<u32> Delivered;
// The task subscribes when it receives its init event and from then on notes activation events in
// the order they arrive. Other events are ignored.
void ActivationTask(sEvent* event) {
  if (event->id == EV_SYS_INIT) {
    cGameEngine::SubscribeToEvent(EV_SYS_ACTIVATED);
    cGameEngine::SubscribeToEvent(EV_SYS_DEACTIVATED);
  } else if (event->id == EV_SYS_ACTIVATED || event->id == EV_SYS_DEACTIVATED) {
    Delivered.push_back(event->id);
  }
}

std::vector<UINT> Chained;
// Stands at the end of the window-procedure chain. The 77 it returns marks a message as passed on,
// while 0 or 1 in the tests below means the renderer answered it itself.
LRESULT ChainEnd(HWND, UINT message, WPARAM, LPARAM) {
  Chained.push_back(message);
  return 77;
}

TEST_F(RenderTest, WindowProcedureBranches) {
  StartDisplay(true);
  cWinProcList::AddProcedure(ChainEnd);
  HWND w = render->GetHwnd();
  // Creating the window or earlier tests may have left entries in these globals, so both start
  // empty.
  Chained.clear();
  Delivered.clear();
  cGameEngine::Init();
  // The mailbox has to exist before the activation messages are sent, or there would be no
  // subscriber to receive their events.
  cGameEngine::GenerateNewMailbox(ActivationTask, 8);

  // Three messages give two events: the click already makes the renderer active, so the plain
  // activation after it changes nothing and is not announced.
  for (const WPARAM state : {WPARAM(WA_INACTIVE), WPARAM(WA_CLICKACTIVE), WPARAM(WA_ACTIVE)})
    EXPECT_EQ(cRender::StaticWndProc(w, WM_ACTIVATE, state, 0), 77);
  // The engine is run until each event has arrived, deactivation before activation, which is the
  // order the messages were sent in.
  cGameEngine::TickUntilDelivered(EV_SYS_DEACTIVATED);
  cGameEngine::TickUntilDelivered(EV_SYS_ACTIVATED);
  EXPECT_EQ(Delivered, (std::vector<u32>{EV_SYS_DEACTIVATED, EV_SYS_ACTIVATED}));
  cGameEngine::Done();

  // Full screen, active and ready: the cursor is hidden and moves and sizes are swallowed.
  EXPECT_EQ(render->WndProc(w, WM_SETCURSOR, 0, 0), 1);
  EXPECT_EQ(render->WndProc(w, WM_SYSCOMMAND, SC_MOVE, 0), 1);
  EXPECT_EQ(render->WndProc(w, WM_SYSCOMMAND, SC_MONITORPOWER, 0), 1);
  // Closing is a system command too, but it must go on down the chain, or the window could not be
  // closed from its menu.
  EXPECT_EQ(render->WndProc(w, WM_SYSCOMMAND, SC_CLOSE, 0), 77);
  EXPECT_EQ(render->WndProc(w, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0), 1);
  EXPECT_EQ(render->WndProc(w, WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0), 1);
  // The structure starts zeroed, so the minimum of 100 x 100 must have been written by the window
  // procedure, which still passes the message on.
  MINMAXINFO info{};
  EXPECT_EQ(render->WndProc(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 77);
  EXPECT_EQ(info.ptMinTrackSize.x, 100);
  EXPECT_EQ(info.ptMinTrackSize.y, 100);
  // Minimising makes the renderer inactive, which changes its answer to the cursor message, and
  // restoring makes it active again.
  render->WndProc(w, WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_FALSE(render->active);
  EXPECT_EQ(render->WndProc(w, WM_SETCURSOR, 0, 0), 77);  // not active: passed on
  render->WndProc(w, WM_SIZE, SIZE_RESTORED, 0);
  EXPECT_TRUE(render->active);
  // Closing is answered here and turned into a quit message for the message loop. The chain must
  // not see it.
  EXPECT_EQ(render->WndProc(w, WM_CLOSE, 0, 0), 0);
  MSG msg{};
  bool quit = false;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) quit = quit || msg.message == WM_QUIT;
  EXPECT_TRUE(quit);
  EXPECT_EQ(std::count(Chained.begin(), Chained.end(), WM_CLOSE), 0);
}

TEST_F(RenderTest, WindowedDisplayPassesCursorAndSystemCommandsOn) {
  StartDisplay(false);
  cWinProcList::AddProcedure(ChainEnd);
  // The same messages are swallowed in full screen. In a window the system has to handle them, or
  // the cursor and the moving of the window would stop working.
  EXPECT_EQ(render->WndProc(render->GetHwnd(), WM_SETCURSOR, 0, 0), 77);
  EXPECT_EQ(render->WndProc(render->GetHwnd(), WM_SYSCOMMAND, SC_MOVE, 0), 77);
}

TEST_F(RenderTest, EndingAMoveResetsOnlyWhenTheClientSizeChanged) {
  StartDisplay(false);
  HWND w = render->GetHwnd();
  rec->calls.clear();
  // The window may have been moved but its client area is as before, so a costly device reset is
  // avoided.
  render->WndProc(w, WM_EXITSIZEMOVE, 0, 0);
  EXPECT_TRUE(Calls("Reset").empty());
  SetWindowPos(w, nullptr, 0, 0, 700, 500, SWP_NOZORDER | SWP_NOMOVE);
  render->WndProc(w, WM_EXITSIZEMOVE, 0, 0);
  // The new size is the one given to SetWindowPos, and format 22 is X8R8G8B8.
  EXPECT_EQ(Calls("Reset"), std::vector<std::string>{"Reset 700x500 fmt 22 windowed 1"});
  EXPECT_TRUE(render->ready);
  rec->calls.clear();
  // After the reset 700 x 500 counts as the current size, so ending another move without a change
  // does nothing.
  render->WndProc(w, WM_EXITSIZEMOVE, 0, 0);
  EXPECT_TRUE(Calls("Reset").empty());
}

TEST_F(RenderTest, LostDeviceIsResetWithEverythingInvalidatedAndRestored) {
  StartDisplay();
  // Dynamic buffers are made so that the reset has something to release and create again.
  cVBuffer* dynamic = render->CreateVertexArray(VF_POSITION, 64, true, false);
  cIBuffer* indices = render->CreateIndexArray(VF_INDEX16, 64, true, false);
  const sColor black{0, 0, 0, 255};
  // The device reports these in turn, one for each check: first it is lost and cannot be reset,
  // then it is ready for a reset.
  platform::RecordingSetup().cooperativeLevels = {D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET};
  EXPECT_EQ(render->BeginFrame(CLEAR_TARGET, black, 1.0f, 0), CR_DEVICELOST);
  EXPECT_EQ(render->deviceLost, 1);
  rec->calls.clear();
  // The length of the log so far is kept, so that the search below sees nothing but the lines
  // written during the reset.
  const size_t logBefore = Log().size();
  // The reset succeeds in this call, yet it still returns the lost code. The caller skips this
  // frame and draws from the next one on.
  EXPECT_EQ(render->BeginFrame(CLEAR_TARGET, black, 1.0f, 0), CR_DEVICELOST);  // reset now
  EXPECT_EQ(render->deviceLost, 0);
  const std::string log = Log().substr(logBefore);
  const char* order[] = {"---\tRestart 3d card.", "---\tInvalidate gfx memory.", "---\tInvalidateShaders",
                         "---\tRestore gfx memory."};
  size_t at = 0;
  for (const char* line : order) {
    // Each search starts where the line before was found, so the lines must be present and in this
    // order.
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << log;
    at = found;
  }
  // The default-pool buffers were let go before the reset (else it is refused) and made again after it.
  EXPECT_TRUE(Calls("Reset refused").empty());
  // The trailing space keeps the prefix from matching other names, but a refused reset would match
  // as well. The check above has already ruled that out.
  ASSERT_EQ(Calls("Reset ").size(), 1u);
  EXPECT_EQ(Calls("CreateVertexBuffer").size(), 1u);
  EXPECT_EQ(Calls("CreateIndexBuffer").size(), 1u);
  EXPECT_FALSE(Calls("SetRenderState").empty());  // default states again
  EXPECT_EQ(render->BeginFrame(CLEAR_TARGET, black, 1.0f, 0), CR_OK);
  render->EndFrame();
  // The pointers handed out before the reset are still the ones to delete, since restoring renews
  // the device buffers behind them.
  render->DeleteVertexArray(dynamic);
  render->DeleteIndexArray(indices);
}

TEST_F(RenderTest, AFailedResetKeepsReportingALostDevice) {
  StartDisplay();
  platform::RecordingSetup().resetResult = D3DERR_INVALIDCALL;
  platform::InjectCooperativeLevel(render->GetDevice(), D3DERR_DEVICELOST);
  const sColor black{0, 0, 0, 255};
  // Presenting returns OK even though the device is lost. The loss is kept in deviceLost, and the
  // callers learn of it from TestFrame or BeginFrame.
  EXPECT_EQ(render->ShowFrame(), CR_OK);
  EXPECT_EQ(render->deviceLost, 1);
  EXPECT_EQ(render->TestFrame(), CR_DEVICELOST);
  // The device may now be reset, but the reset itself is set to fail, so the state must remain
  // lost rather than be cleared by the attempt.
  platform::InjectCooperativeLevel(render->GetDevice(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(render->TestFrame(), CR_DEVICELOST);
  // The number is D3DERR_INVALIDCALL in hexadecimal, the result that the reset was given above.
  EXPECT_NE(Log().find("D3D Error ; 8876086C ; "), std::string::npos) << Log();
  EXPECT_EQ(render->BeginFrame(CLEAR_TARGET, black, 1.0f, 0), CR_DEVICELOST);
  platform::RecordingSetup().resetResult = D3D_OK;
  // As with BeginFrame, the call that performs the reset still reports a lost device, and the next
  // one reports success.
  EXPECT_EQ(render->TestFrame(), CR_DEVICELOST);  // the reset happens now
  platform::InjectCooperativeLevel(render->GetDevice(), D3D_OK);
  EXPECT_EQ(render->TestFrame(), CR_OK);
}

TEST_F(RenderTest, DoneRunsOnceAndMayBeCalledAgain) {
  StartDisplay();
  render->Done();
  render->Done();
  EXPECT_EQ(render->GetDevice(), nullptr);
  EXPECT_EQ(render->GetHwnd(), nullptr);
  // The published pointer must be withdrawn, or a reader of the variable could reach a renderer
  // that has been shut down.
  EXPECT_EQ(cVariables::GetPtr("System.Render"), nullptr);
  const std::string log = Log();
  // The same position found from both ends means the line is not there twice, so the second Done
  // did not run the shutdown again.
  EXPECT_EQ(log.find("---\tD3D done."), log.rfind("---\tD3D done."));
  EXPECT_NE(log.find("---\tDestroy render engine."), std::string::npos);
  cRenderProbe unused;  // never set up: Done has nothing to do
  unused.Done();
  cRender::TempRender = render.get();
}

// A device the card refuses: the place and the reason are logged, and the program ends with the fatal box.
TEST_F(RenderTest, ARefusedDeviceIsLoggedAndEndsFatally) {
  const struct {
    HRESULT refusal;
    const char* reason;  // null: a code without a text of its own
  } cases[] = {{D3DERR_NOTAVAILABLE, "\tDevice not available!\n"},
               {D3DERR_OUTOFVIDEOMEMORY, "\tOut of video memory!\n"},
               {D3DERR_INVALIDCALL, "\tInvalid D3D call!\n"},
               {E_FAIL, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    // The refusal is set for all three kinds of vertex processing, so that trying another kind
    // cannot succeed.
    for (DWORD behavior : {D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                           D3DCREATE_MIXED_VERTEXPROCESSING})
      platform::RecordingSetup().createDeviceResult[behavior] = c.refusal;
    // The log is opened again for each case, because the last one expects none of the reason texts
    // and would otherwise find those of earlier cases.
    logOpen();
    render->Init();
    // The exit happens in a child process. What it logged can be read here afterwards, while the
    // renderer in this process is untouched and still has no device.
    EXPECT_EXIT(render->InitDisplay(nullptr, 320, 240, 32, 24, 0, 0, 0, 0, "test", false),
                testing::ExitedWithCode(255), "3D Card init error!");
    const std::string log = Log();
    const size_t place = log.find("***\tGraphics_Engine/cD3D8_Setup 951\n");
    ASSERT_NE(place, std::string::npos) << log;
    const size_t fatal = log.find("FATAL ERROR:\n------------\n3D Card init error!\n", place);
    EXPECT_NE(fatal, std::string::npos) << log;
    if (c.reason) {
      // The reason has to begin on the very next line, one character past the line break that ends
      // the place.
      EXPECT_EQ(log.find(c.reason, place), log.find('\n', place) + 1) << log;  // right after the place
    } else {
      for (const char* text : {"not available", "video memory", "Invalid D3D"})
        EXPECT_EQ(log.find(text), std::string::npos) << log;
    }
    EXPECT_EQ(render->GetDevice(), nullptr);
  }
}

TEST_F(RenderTest, FatalErrorClosesTheDisplayFirst) {
  StartDisplay();
  EXPECT_EXIT(FatalError("boom"), testing::ExitedWithCode(255), "");
  const std::string log = Log();
  const size_t fatal = log.find("FATAL ERROR");
  ASSERT_NE(fatal, std::string::npos);
  // The search starts at the error text, so the shutdown line must come after it: the error is
  // logged first, and the display is closed before the process ends.
  EXPECT_NE(log.find("---\tD3D done.", fatal), std::string::npos);
}

}  // namespace
