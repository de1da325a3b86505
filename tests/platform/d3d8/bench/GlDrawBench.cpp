// Frame time of the OpenGL device: 1000 small draws from one static vertex buffer per frame, with the same state on
// every draw or with alpha blending toggled on every draw, over 10,000 frames. Besides the mean it prints the median
// and the spread of the frame times, and the mean of the first and of the last 1,000 frames: a flat run has the two
// close together.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/d3d8/D3D8.h"
#include "tests/platform/d3d8/GlTestWindow.h"

namespace {

struct sVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
};
constexpr DWORD Fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
constexpr int Draws = 1000;
constexpr int Frames = 10000;
constexpr int Window = 1000;  // frames in the first and the last mean
constexpr UINT Size = 256;

// Median, 5th and 95th percentile, largest, and the first and last means of the frame times, in milliseconds.
void ReportFrameTimes(benchmark::State& state, std::vector<double> ms) {
  if (ms.empty()) return;
  const size_t n = ms.size(), window = std::min<size_t>(Window, n);
  double first = 0, last = 0;
  for (size_t i = 0; i < window; ++i) {
    first += ms[i];
    last += ms[n - window + i];
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[n / 2];
  state.counters["p5_ms"] = ms[n * 5 / 100];
  state.counters["p95_ms"] = ms[n * 95 / 100];
  state.counters["max_ms"] = ms[n - 1];
  state.counters["first1k_ms"] = first / double(window);
  state.counters["last1k_ms"] = last / double(window);
}

void Draws1000(benchmark::State& state, bool changeState) {
  test::cGlTestWindow window{int(Size), int(Size)};
  platform::SetD3D8Backend(platform::eD3D8Backend::OpenGL);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS params = test::WindowedParams(Size, Size);
  IDirect3DDevice8* device = nullptr;
  if (!window.Handle() || !d3d ||
      d3d->CreateDevice(0, D3DDEVTYPE_HAL, window.Handle(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device) !=
          D3D_OK) {
    state.SkipWithError("no OpenGL device");
    if (d3d) d3d->Release();
    return;
  }
  // One 4x4-pixel quad (two triangles) per draw, laid out over the target.
  std::vector<sVertex> vertices;
  for (int i = 0; i < Draws; ++i) {
    const float x = float((i * 4) % Size), y = float((i * 4 / Size) * 4 % Size);
    const D3DCOLOR colour = 0xFF000000u | (uint32_t(i) * 2654435761u >> 8);
    const sVertex quad[6] = {{x, y, 0.5f, 1, colour},     {x + 4, y, 0.5f, 1, colour}, {x, y + 4, 0.5f, 1, colour},
                             {x, y + 4, 0.5f, 1, colour}, {x + 4, y, 0.5f, 1, colour}, {x + 4, y + 4, 0.5f, 1, colour}};
    vertices.insert(vertices.end(), quad, quad + 6);
  }
  IDirect3DVertexBuffer8* vb = nullptr;
  device->CreateVertexBuffer(UINT(vertices.size() * sizeof(sVertex)), D3DUSAGE_WRITEONLY, Fvf, D3DPOOL_MANAGED, &vb);
  BYTE* data = nullptr;
  vb->Lock(0, 0, &data, 0);
  std::memcpy(data, vertices.data(), vertices.size() * sizeof(sVertex));
  vb->Unlock();
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->SetVertexShader(Fvf);
  device->SetStreamSource(0, vb, sizeof(sVertex));

  std::vector<double> frameMs;
  frameMs.reserve(Frames);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->BeginScene();
    for (int i = 0; i < Draws; ++i) {
      if (changeState) device->SetRenderState(D3DRS_ALPHABLENDENABLE, i & 1);
      device->DrawPrimitive(D3DPT_TRIANGLELIST, UINT(i * 6), 2);
    }
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    frameMs.push_back(took.count() * 1000.0);
  }
  ReportFrameTimes(state, std::move(frameMs));
  state.SetItemsProcessed(state.iterations() * Draws * 6);
  state.counters["vertices/s"] = benchmark::Counter(double(state.iterations()) * Draws * 6, benchmark::Counter::kIsRate);

  device->SetStreamSource(0, nullptr, 0);
  vb->Release();
  device->Release();
  d3d->Release();
}

void BM_GlDevice1000Draws(benchmark::State& state) { Draws1000(state, false); }
void BM_GlDevice1000DrawsWithStateChanges(benchmark::State& state) { Draws1000(state, true); }
BENCHMARK(BM_GlDevice1000Draws)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Frames);
BENCHMARK(BM_GlDevice1000DrawsWithStateChanges)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Frames);

}  // namespace
