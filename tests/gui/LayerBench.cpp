// One menu frame of the layer manager: 10,000 quads on 20 layers staged (a third of them clipped), sorted by
// layer, uploaded once and drawn layer by layer on the recording device.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Graphics_Engine/Render.h"
#include "gui/Layer.h"
#include "gui/LayerManager.h"
#include "gui/MenuDescs.h"
#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "kernel/Variables.h"
#include "kernel/WinProcList.h"
#include "platform/d3d8/RecordingDevice.h"

namespace {

void LayerFrame(benchmark::State& state) {
  logOpen();
  platform::SetD3D8Backend(platform::eD3D8Backend::Recording);
  cWinProcList::Init();
  cFileManager::Init(false);
  auto render = std::make_unique<cRender>();
  render->Init();
  render->InitDisplay(nullptr, 320, 240, 32, 24, 0, 0, 0, 0, "bench", false);
  cLayerManager::Init();
  std::vector<int> layers;
  for (int i = 0; i < 20; ++i) layers.push_back(i);
  // Records registered without layer elements: Flush needs only the records.
  for (int i = 0; i < 20; ++i) cLayerManager::RegisterLayer(("bench " + std::to_string(i)).c_str(), nullptr);
  for (auto _ : state) {
    cLayerManager::BeginFrame();
    for (int q = 0; q < 10000; ++q) {
      cLayerManager::clipEnabled = q % 3 == 0;
      const float x = float(q % 100) * 0.3f - 15, y = float(q / 100) * 0.2f - 10;
      const int layer = layers[q % 20];
      cLayerManager::AddVertex(x, y + 0.5f, 0, 0xFFFFFFFF, 0, 0, layer);
      cLayerManager::AddVertex(x + 0.5f, y + 0.5f, 0, 0xFFFFFFFF, 1, 0, layer);
      cLayerManager::AddVertex(x + 0.5f, y, 0, 0xFFFFFFFF, 1, 1, layer);
      cLayerManager::AddVertex(x, y, 0, 0xFFFFFFFF, 0, 1, layer);
    }
    cLayerManager::clipEnabled = false;
    int drawn = 0;
    for (int layer : layers) {
      drawn += cLayerManager::Flush(layer);
      render->DrawIndexedPrimitive(1, cLayerManager::GetLayerStartIndex(), cLayerManager::GetLayerVertexCount() / 3,
                                   cLayerManager::GetLayerFirstVertex(), cLayerManager::GetLayerVertexCount());
    }
    benchmark::DoNotOptimize(drawn);
    if (auto* rec = platform::AsRecordingDevice(render->GetDevice())) rec->ClearRecording();
  }
  cLayerManager::Done();
  render->Done();
  render.reset();
  cFileManager::Done();
  cWinProcList::Done();
  cVariables::UnregisterAll();
}
BENCHMARK(LayerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
