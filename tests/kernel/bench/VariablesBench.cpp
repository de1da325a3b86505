// Registering many variables, as a large "Autoexec.cfg" does at start-up: the cost per variable must not grow with
// the number already registered.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kernel/Variables.h"

static void BM_RegisterVariables(benchmark::State& state) {
  std::vector<std::string> names;
  for (int i = 0; i < state.range(0); ++i) names.push_back("Cfg.Value" + std::to_string(i));
  for (auto _ : state) {
    for (const std::string& name : names) cVariables::CreateAVar(name.c_str(), "1");
    benchmark::DoNotOptimize(cVariables::GetInt(names.back().c_str()));
    state.PauseTiming();
    cVariables::Clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RegisterVariables)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
