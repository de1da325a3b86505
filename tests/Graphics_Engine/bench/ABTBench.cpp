// The level tree's frame on the recording device: Update (walk, sort, batches) and Draw, for the demo level (as the
// build writes it) and for a generated level of 1024 leaves of 98 triangles (100,352 triangles), seen from inside.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Graphics_Engine/ABT.h"
#include "kernel/FileParser.h"
#include "kernel/Variables.h"
#include "tests/Graphics_Engine/bench/BenchRenderer.h"

namespace {

// Leaves in Morton order over a 32 x 32 grid of 10 m cells; each a patch of 8 x 8 vertices.
std::string GeneratedLevel() {
  // A full binary tree: 1023 inner nodes and 1024 leaves, 2047 in all. Node n has the children 2n
  // + 1 and 2n + 2, so leaf k is node 1023 + k.
  constexpr int Leaves = 1024, Inner = Leaves - 1, Side = 8;
  std::ostringstream s;
  s << "cBinaryTree { MaximumListNumber " << Leaves << " VertexBufferNumber 2\n";
  for (int b = 0; b < 2; ++b) {
    s << "cVertexBuffer { VertexNumber " << Leaves / 2 * Side * Side << " Coordinates {";
    for (int k = b * Leaves / 2; k < (b + 1) * Leaves / 2; ++k) {
      int x = 0, z = 0;
      // Even bits of k make x and odd bits z: k = 6 (binary 110) gives x = 2, z = 1. Leaves close
      // in number are therefore close in the grid.
      for (int bit = 0; bit < 5; ++bit) {
        x |= ((k >> (2 * bit)) & 1) << bit;
        z |= ((k >> (2 * bit + 1)) & 1) << bit;
      }
      // Eight vertices at steps of 10 / 7 m span the cell from edge to edge, so neighbouring
      // patches meet.
      for (int j = 0; j < Side; ++j)
        for (int i = 0; i < Side; ++i) s << " " << x * 10 + i * 10.0 / 7 << " 0 " << z * 10 + j * 10.0 / 7;
    }
    s << " } }\n";
  }
  s << "ShaderNumber 2 Shader { Type BASE } Shader { Type LIGHTMAP }\nLeafNumber " << Inner + Leaves << "\n";
  // Boxes of inner nodes cover the whole level; leaves their cell.
  for (int n = 0; n < Inner + Leaves; ++n) {
    s << "cLeaf { LeafId " << n;
    if (n < Inner) {
      s << " LeftId " << 2 * n + 1 << " RightId " << 2 * n + 2
        << " cBoundingBox { cMin { 0 0 0 } cMax { 320 1 320 } } ListNumber 0 }\n";
      continue;
    }
    const int k = n - Inner;
    int x = 0, z = 0;
    // Must unpack k just as the vertex loop does, or a leaf's box would not enclose its triangles.
    for (int bit = 0; bit < 5; ++bit) {
      x |= ((k >> (2 * bit)) & 1) << bit;
      z |= ((k >> (2 * bit + 1)) & 1) << bit;
    }
    // Vertex indices start anew in each buffer: leaf 513 is the second of buffer 1 and starts at 1
    // * 64.
    const int first = (k % (Leaves / 2)) * Side * Side;
    s << " LeftId -1 RightId -1 cBoundingBox { cMin { " << x * 10 << " 0 " << z * 10 << " } cMax { " << x * 10 + 10
      << " 1 " << z * 10 + 10 << " } } ListNumber 1 List { VBufferId " << k / (Leaves / 2) << " ShaderId " << k % 2
      << " TriangleNumber " << (Side - 1) * (Side - 1) * 2 << " Triangles {";
    for (int j = 0; j + 1 < Side; ++j)
      for (int i = 0; i + 1 < Side; ++i) {
        // Two triangles for each square of the patch; for a = 0 they are 0 8 1 and 1 8 9.
        const int a = first + j * Side + i;
        s << " " << a << " " << a + Side << " " << a + 1 << " " << a + 1 << " " << a + Side << " " << a + Side + 1;
      }
    s << " } } }\n";
  }
  s << "}\n";
  return s.str();
}

void Frames(benchmark::State& state, const std::string& text, const cVector& eye, const cVector& target) {
  cBenchRenderer r;
  {
    // The inner block destroys the tree and parser before the renderer they were used with.
    cABT tree;
    cFileParser parser;
    parser.Init(256);
    parser.ParseString(text.c_str());
    // Skips ahead to the tree's name and consumes it, so UpLoad starts on what follows.
    while (parser.GetToken(true) && std::string(parser.Token()) != "cBinaryTree") {
    }
    if (tree.UpLoad(&parser, "") != 0) {
      state.SkipWithError("the level does not load");
      return;
    }
    r.Look(eye, target);
    for (auto _ : state) {
      tree.Update();
      tree.Draw();
      // The recording device keeps its calls, and the list would otherwise grow with every
      // iteration.
      if (r.rec) r.rec->calls.clear();
    }
    // Read after the loop, so these describe the last frame; the view never changes between
    // frames.
    state.counters["triangles"] = double(tree.GetTotalTriangles());
    state.counters["batches"] = tree.GetBatchCount();
    state.counters["drawn"] = cVariables::GetInt("TRINUM");
  }
}

void DemoLevel(benchmark::State& state) {
  std::ifstream in(RAVX_DEMO_LEVEL);
  std::stringstream text;
  text << in.rdbuf();
  // A file that could not be opened also leaves the text empty and ends here.
  if (text.str().empty()) {
    state.SkipWithError("the demo level is not built (build the run_data target)");
    return;
  }
  Frames(state, text.str(), cVector(-30, 2, -32), cVector(10, 1.5f, 6));
}
BENCHMARK(DemoLevel)->Unit(benchmark::kMicrosecond);

void GeneratedLevel100k(benchmark::State& state) {
  // The eye is at the middle of the 320 m width, 30 m up and 20 m before the z = 0 edge, looking
  // down into the level.
  Frames(state, GeneratedLevel(), cVector(160, 30, -20), cVector(160, 0, 120));
}
BENCHMARK(GeneratedLevel100k)->Unit(benchmark::kMicrosecond);

}  // namespace
