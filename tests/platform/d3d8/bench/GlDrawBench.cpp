// Base line of the OpenGL device: 1000 small draws from one static vertex buffer per frame, in vertices a second.
#include <benchmark/benchmark.h>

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
constexpr UINT Size = 256;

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

  for (auto _ : state) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->BeginScene();
    for (int i = 0; i < Draws; ++i) {
      if (changeState) device->SetRenderState(D3DRS_ALPHABLENDENABLE, i & 1);
      device->DrawPrimitive(D3DPT_TRIANGLELIST, UINT(i * 6), 2);
    }
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
  state.SetItemsProcessed(state.iterations() * Draws * 6);
  state.counters["vertices/s"] = benchmark::Counter(double(state.iterations()) * Draws * 6, benchmark::Counter::kIsRate);

  device->SetStreamSource(0, nullptr, 0);
  vb->Release();
  device->Release();
  d3d->Release();
}

void BM_GlDevice1000Draws(benchmark::State& state) { Draws1000(state, false); }
void BM_GlDevice1000DrawsWithStateChanges(benchmark::State& state) { Draws1000(state, true); }
BENCHMARK(BM_GlDevice1000Draws)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlDevice1000DrawsWithStateChanges)->Unit(benchmark::kMillisecond);

}  // namespace
