// A renderer on the recording device, with its own registry file, log and window-procedure chain.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Graphics_Engine/Render.h"
#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"
#include "kernel/WinProcList.h"
#include "platform/d3d8/RecordingDevice.h"
#include "platform/win/Registry.h"
#include "tests/common/TestCommon.h"

// The protected set-up steps, opened for the tests.
class cRenderProbe : public cRender {
 public:
  using cRender::active;
  using cRender::adapters;
  using cRender::currentAdapter;
  using cRender::d3d;
  using cRender::d3dCaps;
  using cRender::D3D_BuildDeviceList;
  using cRender::D3D_FindDepthStencilFormat;
  using cRender::deviceLost;
  using cRender::maxVertexShaderConst;
  using cRender::minDepthBits;
  using cRender::minStencilBits;
  using cRender::ready;
  using cRender::shaderCount;
  using cRender::WndProc;

  // The device list for a request, as InitDisplay would build it.
  HRESULT Build(int w, int h, int bpp, bool isWindowed) {
    width = w;
    height = h;
    colorDepth = bpp;
    minDepthBits = bpp == 32 ? 24 : 16;
    windowed = isWindowed;
    if (!d3d) d3d = Direct3DCreate8(D3D_SDK_VERSION);
    return D3D_BuildDeviceList();
  }
  const sRenderDevice& ChosenDevice() const {
    return adapters[currentAdapter].devices[adapters[currentAdapter].currentDevice];
  }
  const sRenderMode& ChosenMode() const { return ChosenDevice().modes[ChosenDevice().currentMode]; }
};

class RenderTest : public testing::Test {
 protected:
  void SetUp() override {
    logOpen();
    platform::ResetRecordingSetup();
    platform::SetD3D8Backend(platform::eD3D8Backend::Recording);
    platform::SetRegistryFile(dir.File("registry.txt"));
    cWinProcList::Init();
    cFileManager::Init(false);
  }
  void TearDown() override {
    render->Done();
    render.reset();
    cRender::TempRender = nullptr;
    cFileManager::Done();
    cWinProcList::Done();
    cVariables::UnregisterAll();
    platform::SetRegistryFile("");
    platform::SetD3D8Backend(platform::eD3D8Backend::OpenGL);
    platform::ShutdownWindows();
  }

  // Writes display values; a negative entry leaves that value out.
  static void WriteDisplayValues(const std::vector<std::pair<const char*, long long>>& values) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvane\\ravxgame", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &key, nullptr),
              ERROR_SUCCESS);
    for (const auto& [name, value] : values) {
      if (value < 0) continue;
      const DWORD v = DWORD(value);
      RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    }
    RegCloseKey(key);
  }

  // Init and InitDisplay as the application calls them, with the display from the registry.
  void StartDisplay(bool fullScreen = false, int vsync = 0) {
    render->Init();
    ASSERT_EQ(render->InitDisplay(nullptr, 320, 240, 32, 24, 0, fullScreen, vsync, 0, "test", false), CR_OK);
    rec = platform::AsRecordingDevice(render->GetDevice());
    ASSERT_NE(rec, nullptr);
  }

  // The renderer on the OpenGL device, in a 640 x 480 window from the registry.
  void StartGlDisplay() {
    platform::SetD3D8Backend(platform::eD3D8Backend::OpenGL);
    WriteDisplayValues({{"D3D_Adapter", 0},
                        {"D3D_Width", 640},
                        {"D3D_Height", 480},
                        {"D3D_BitDepth", 32},
                        {"D3D_VSync", 0},
                        {"D3D_Trilinear", 1}});
    render->Init();
    ASSERT_EQ(render->InitDisplay(nullptr, 320, 240, 32, 24, 0, 0, 0, 0, "gl test", false), CR_OK);
    ASSERT_NE(render->GetDevice(), nullptr);
  }

  // For death tests: the box's text goes to stderr, where the test matches it.
  static void BoxToStderr() {
    platform::SetMessageBoxHook([](HWND, const std::string& text, const std::string&, UINT) {
      std::fprintf(stderr, "box: %s\n", text.c_str());
      return IDOK;
    });
  }

  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& line : rec->calls)
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }
  static std::string Log() { return test::ReadFile("debug.log"); }
  static bool Logged(const std::string& line) { return Log().find(line + "\n") != std::string::npos; }

  test::cTempDir dir;
  std::unique_ptr<cRenderProbe> render = std::make_unique<cRenderProbe>();
  platform::cRecordingDevice* rec = nullptr;
};

// The renderer on the OpenGL device, in a 640 x 480 window from the registry.
class GlRender : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    platform::SetD3D8Backend(platform::eD3D8Backend::OpenGL);
  }
  void StartGl() { StartGlDisplay(); }
};
