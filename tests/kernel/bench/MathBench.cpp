// Base line for the per-frame math: matrix concatenation, point transforms and inversion.
#include <benchmark/benchmark.h>

#include "kernel/Matrix.h"

namespace {

cMatrix Placement() {
  cMatrix m;
  m.Rotate(30, 40, 50);
  m.Scale(cVector(1.5f, 0.5f, 2));
  m.SetTranslate(cVector(10, -4, 7));
  return m;
}

void BM_MatrixConcat(benchmark::State& state) {
  const cMatrix a = Placement();
  cMatrix b;
  b.Rotate(-10, 20, 5);
  for (auto _ : state) {
    cMatrix r = a;
    // Hides the value of r from the optimizer, so the product cannot be worked out ahead of the
    // loop. Concat changes r in place, hence the fresh copy in each pass, which is timed too.
    benchmark::DoNotOptimize(r);
    r.Concat(b);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_MatrixConcat);

void BM_VectorTransform(benchmark::State& state) {
  const cMatrix m = Placement();
  constexpr int kCount = 1024;
  cVector points[kCount];
  // Varied inputs: point 9, for example, is (9, 2, -9).
  for (int i = 0; i < kCount; ++i) points[i].Set(float(i), float(i % 7), float(-i));
  for (auto _ : state) {
    for (cVector& p : points) {
      cVector q = p;
      q.Rotate(m);
      benchmark::DoNotOptimize(q);
    }
  }
  // One pass transforms 1024 points, so the reported rate counts points, not passes.
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_VectorTransform);

void BM_MatrixInvert(benchmark::State& state) {
  const cMatrix m = Placement();
  for (auto _ : state) {
    cMatrix inv = m.Invert();
    benchmark::DoNotOptimize(inv);
  }
}
BENCHMARK(BM_MatrixInvert);

}  // namespace
