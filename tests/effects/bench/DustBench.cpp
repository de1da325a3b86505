// A frame of dust on the recording device with the pool full of live puffs: the puffs a frame starts (soldiers and
// wheels over soft soil), their vertex writes at the draw, the expiry walk from the tail and the draws.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "effects/EffectFamilies.h"
#include "kernel/GameEngine.h"
#include "platform/d3d8/ShaderAssembler.h"
#include "tests/Graphics_Engine/bench/BenchRenderer.h"

namespace {

// The argument is the number of puffs started in each iteration. Simulated time is set once and
// not advanced here, so no game time passes between frames.
void DustFrame(benchmark::State& state) {
  cBenchRenderer r;
  std::filesystem::create_directories(r.dir.File("Shaders"));
  std::filesystem::create_directories(r.dir.File("Particles"));
  for (const char* name : {"Particles/Dust.dat", "Particles/DustFactor.dat"})
    test::WriteFile(r.dir.File(name), test::ReadFile(std::string(RAVX_SOURCE_DIR) + "/data/" + name));
  const std::string source = test::ReadFile(std::string(RAVX_SOURCE_DIR) + "/data/Game/Shaders/Dust.vsh");
  std::vector<DWORD> tokens;
  std::string error;
  platform::d3d8::AssembleShader(source.data(), source.size(), &tokens, &error);
  // The assembler yields DWORD tokens, so the byte length written is four times their count.
  test::WriteFile(r.dir.File("Shaders/Dust.vso"),
                  std::string(reinterpret_cast<const char*>(tokens.data()), tokens.size() * 4));
  cVariables::SetPtr("System.Render", r.render);
  cVariables::CreateAVar("Graphics.Effects", 1);
  cVariables::CreateAVar("Graphics.EffectQuality", 0);
  cVariables::CreateAVar("Camera.FovMUL", 1.0f);
  cVariables::CreateAVar("Effects.LodLevel1", 1000);
  const int perFrame = int(state.range(0));
  cGameEngine::SimulatedTime = 1000;
  {
    // The inner scope destroys the dust before the render pointer is cleared and the renderer goes
    // away.
    cDust dust;
    dust.Init(0);
    // Fills the pool before timing starts, so the puffs started in the loop meet a full one. The
    // positions repeat along x from 0 to 49.
    for (int i = 0; i < DUST_PUFFS; ++i) dust.Spawn(DUST_HK_SMOKE, 0xF0007, cVector(float(i % 50), 0, 0), 10);
    r.Look(cVector(0, 2, -30), cVector(0, 2, 0));
    size_t draws = 0, frames = 0;
    for (auto _ : state) {
      for (int i = 0; i < perFrame; ++i)
        dust.Spawn(i % 2 ? DUST_VEHICLE_ROLL : DUST_HUMAN_RUN, 0x20001, cVector(float(i), 0, 0), 3);
      // Without a recorder the frame is still drawn and timed, but the draw counter stays at 0.
      if (r.rec) r.rec->BeginScene();
      dust.Draw();
      if (r.rec) {
        r.rec->EndScene();
        draws += r.rec->draws.size();
        // Clearing after the count keeps this frame's draws out of the next one's total.
        r.rec->ClearRecording();
      }
      ++frames;
    }
    state.counters["draws/frame"] = frames ? double(draws) / double(frames) : 0.0;
    dust.Done();
  }
  cVariables::SetPtr("System.Render", nullptr);
}

}  // namespace

// With 0 the loop draws only the prefilled pool; with 40 it also starts 20 puffs of each kind per
// frame.
BENCHMARK(DustFrame)->Arg(0)->Arg(40)->Unit(benchmark::kMicrosecond);
