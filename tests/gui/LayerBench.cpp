// One menu frame of the layer manager: 10,000 quads on 20 layers staged (a third of them clipped), sorted by
// layer, uploaded once and drawn layer by layer on the recording device. And a page of 200 labels laid out and
// staged every frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Graphics_Engine/Render.h"
#include "gui/Label.h"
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

// The recording renderer and the layer manager for one benchmark run.
struct sBenchDisplay {
  std::unique_ptr<cRender> render;
  sBenchDisplay() {
    logOpen();
    platform::SetD3D8Backend(platform::eD3D8Backend::Recording);
    cWinProcList::Init();
    cFileManager::Init(false);
    render = std::make_unique<cRender>();
    render->Init();
    render->InitDisplay(nullptr, 320, 240, 32, 24, 0, 0, 0, 0, "bench", false);
    cLayerManager::Init();
  }
  ~sBenchDisplay() {
    cLayerManager::Done();
    render->Done();
    render.reset();
    cFileManager::Done();
    cWinProcList::Done();
    cVariables::UnregisterAll();
  }
};

void LayerFrame(benchmark::State& state) {
  sBenchDisplay display;
  cRender* render = display.render.get();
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
}
BENCHMARK(LayerFrame)->Unit(benchmark::kMicrosecond);

// 200 labels of 24 characters on one layer: each frame every caption changes (so each label lays out again) and
// every label stages its glyphs.
void LabelPageFrame(benchmark::State& state) {
  sBenchDisplay display;
  const char* fontFile = "bench_labels.fa";
  {
    std::ofstream font(fontFile);
    for (int i = 0; i < 224; ++i) font << i * 8 << " 0 " << i * 8 + 6 << " 16\n";
  }
  sLayerDesc layerDesc{};
  CopyTextField(layerDesc.name, "Labels");
  CopyTextField(layerDesc.texture, "NULL");
  CopyTextField(layerDesc.shader, "NULL");
  layerDesc.visible = 1;
  cLayer layer;
  layer.Init(layerDesc, "Bench");
  std::vector<std::unique_ptr<cLabel>> labels;
  for (int i = 0; i < 200; ++i) {
    sLabelDesc d{};
    CopyTextField(d.name, ("L" + std::to_string(i)).c_str());
    CopyTextField(d.caption, "Options and settings 000");
    CopyTextField(d.fontFile, fontFile);
    CopyTextField(d.group, "NULL");
    d.position.Set(float(i % 4) * 4 - 8, float(i / 4) * 0.3f - 7, 0);
    d.height = d.size = 1;
    d.align = i % 4;
    d.color = 0xFFFFFFFF;
    d.visible = d.enabled = 1;
    d.opacity = 255;
    d.lengthLimit = 64;
    d.layer = &layer;
    labels.push_back(std::make_unique<cLabel>());
    labels.back()->Init(d);
  }
  int frame = 0;
  char caption[32];
  for (auto _ : state) {
    cLayerManager::BeginFrame();
    std::snprintf(caption, sizeof caption, "Options and settings %03d", frame++ % 1000);
    for (auto& label : labels) {
      label->SetCaption(caption);
      label->Render(100, 100, 0);
    }
    benchmark::DoNotOptimize(cLayerManager::GetStagedVertexCount());
  }
  state.counters["staged"] = cLayerManager::GetStagedVertexCount();
  labels.clear();
  layer.Release();
  std::remove(fontFile);
}
BENCHMARK(LabelPageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
