// A renderer on the recording device for the benchmarks, with its own registry file, log and file manager.
#pragma once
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

class cBenchRenderer {
 public:
  cBenchRenderer() {
    logOpen();
    platform::SetD3D8Backend(platform::eD3D8Backend::Recording);
    platform::SetRegistryFile(dir.File("registry.txt"));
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
    cRender::TempRender = nullptr;
    cFileManager::Done();
    cWinProcList::Done();
    cVariables::UnregisterAll();
    platform::SetRegistryFile("");
  }
  void Look(const cVector& eye, const cVector& target) { LookAt(*render, eye, target, 400, 1.333f, 60, 640, 480); }
  test::cTempDir dir;
  cRender* render = nullptr;
  platform::cRecordingDevice* rec = nullptr;
};
