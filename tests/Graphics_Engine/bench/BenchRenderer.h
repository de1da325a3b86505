// A renderer for the benchmarks, on the recording device unless another is named (the OpenGL one opens a 640 x 480
// window), with its own registry file, log and file manager.
#pragma once
#include <utility>

#include "Graphics_Engine/Render.h"
#include "Graphics_Engine/Viewport.h"
#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"
#include "kernel/WinProcList.h"
#include "platform/d3d8/RecordingDevice.h"
#include "platform/win/Registry.h"
#include "tests/Graphics_Engine/LookAt.h"
#include "tests/common/TestCommon.h"

// Sets state shared by the whole process (backend, registry file, window procedures, variables)
// and resets it on destruction, so only one should live at a time.
class cBenchRenderer {
 public:
  explicit cBenchRenderer(platform::eD3D8Backend backend = platform::eD3D8Backend::Recording) {
    logOpen();
    // Backend and registry file are chosen before the renderer is made and its display opened.
    platform::SetD3D8Backend(backend);
    platform::SetRegistryFile(dir.File("registry.txt"));
    if (backend == platform::eD3D8Backend::OpenGL) WriteWindowValues();
    cWinProcList::Init();
    cFileManager::Init(false);
    render = new cRender;
    render->Init();
    render->InitDisplay(nullptr, 320, 240, 32, 24, 0, 0, 0, 0, "bench", false);
    rec = platform::AsRecordingDevice(render->GetDevice());
  }
  ~cBenchRenderer() {
    render->Done();
    delete render;
    // The static pointer must not go on naming the renderer just deleted.
    cRender::TempRender = nullptr;
    cFileManager::Done();
    cWinProcList::Done();
    cVariables::UnregisterAll();
    platform::SetRegistryFile("");
    platform::SetD3D8Backend(platform::eD3D8Backend::Recording);
  }
  void Look(const cVector& eye, const cVector& target) { LookAt(*render, eye, target, 400, 1.333f, 60, 640, 480); }
  // Holds the registry file. As a member it outlives the destructor's body, so the folder is still
  // there while the renderer and managers shut down.
  test::cTempDir dir;
  cRender* render = nullptr;

 private:
  static void WriteWindowValues() {
    // If the key cannot be created, the values are left unwritten and nothing is reported.
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvane\\ravxgame", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                       nullptr) != ERROR_SUCCESS)
      return;
    for (auto [name, value] : {std::pair{"D3D_Adapter", 0}, {"D3D_Width", 640}, {"D3D_Height", 480},
                               {"D3D_BitDepth", 32}, {"D3D_VSync", 0}, {"D3D_Trilinear", 1}}) {
      // RegSetValueEx takes raw bytes and their count, so the int is first put into a DWORD of the
      // size REG_DWORD needs.
      const DWORD v = DWORD(value);
      RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    }
    RegCloseKey(key);
  }

 public:
  // Borrowed from the render device, never deleted here; callers check it for null before use.
  platform::cRecordingDevice* rec = nullptr;
};
