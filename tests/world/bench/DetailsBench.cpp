// A frame of detail objects on the recording device, for three detail distances, the camera walking the yard:
// prebuilt (the cell culling and one draw per cell) beside instanced (the instance constants and one draw per batch). The meshes are the demo level's (as the build
// writes "scene.det"); the demo's own instances, or 10,000 spread over its 80 m yard.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Graphics_Engine/Camera.h"
#include "Graphics_Engine/ObjectFactory.h"
#include "Graphics_Engine/Primitive.h"
#include "platform/d3d8/ImageWriter.h"
#include "platform/d3d8/ShaderAssembler.h"
#include "tests/Graphics_Engine/bench/BenchRenderer.h"
#include "world/DetailObjects.h"
#include "world/WorldRender.h"

namespace {

// The demo's meshes with `count` instances on a square grid over the yard, alternating grass and stone.
std::string Spread(const std::string& demo, int count) {
  std::ostringstream out;
  // The text up to the first "  InstanceNumber" is kept, so the meshes stay the demo's own, and
  // the instances after it are replaced. The brace written after the loop closes the structure
  // that this head leaves open.
  out << demo.substr(0, demo.find("  InstanceNumber")) << "  InstanceNumber " << count << "\n";
  // Rounded up so that the grid has room for every instance: 10,000 gives 100 a side, 0.8 m apart,
  // while 10 gives 4 a side with the last row part filled.
  const int side = int(std::ceil(std::sqrt(double(count))));
  for (int i = 0; i < count; ++i) {
    // The remainder is the column and the quotient the row. With a side of 100, instance 250 is in
    // column 50 of row 2, at x = 0 and z = -38.4.
    const float x = -40.0f + 80.0f * float(i % side) / float(side), z = -40.0f + 80.0f * float(i / side) / float(side);
    // Each fifth instance is a stone, starting with d0, so 10,000 instances hold 2,000 stones and
    // 8,000 tufts of grass. The matrix is the identity with the position in its last row.
    out << "  cInstance { Name d" << i << " Mesh " << (i % 5 ? "grass" : "stone") << " Matrix { 1 0 0 0 0 1 0 0 0 0 1 0 "
        << x << " 0 " << z << " 1 } Color { 220 230 200 } }\n";
  }
  out << "}\n";
  return out.str();
}

// A count of 0 measures the demo's own instances; any other count replaces them through Spread.
void DetailsFrame(benchmark::State& state, int count, bool prebuilt) {
  std::ifstream in(RAVX_DEMO_DETAILS);
  std::stringstream demo;
  demo << in.rdbuf();
  // A file that cannot be opened leaves the text empty without throwing. The check comes before
  // the renderer is made and published, so this return has nothing to undo.
  if (demo.str().empty()) {
    state.SkipWithError("the demo details are not built (build the run_data target)");
    return;
  }
  const std::string text = count ? Spread(demo.str(), count) : demo.str();
  cBenchRenderer r;
  SetWorldRenderForTests(r.render);
  std::filesystem::create_directories(r.dir.File("Scene/Demo"));
  std::filesystem::create_directories(r.dir.File("Shaders"));
  const auto tga = platform::image::Tga32(4, 4, std::vector<uint32_t>(16, 0xFF40A040));
  for (const char* name : {"Scene/Demo/grass.tga", "Scene/Demo/stone.tga"})
    test::WriteFile(r.dir.File(name), std::string(tga.begin(), tga.end()));
  for (const char* name : {"details", "details_static"}) {
    const std::string source = test::ReadFile(std::string(RAVX_DETAILS_SHADERS) + "/" + name + ".vsh");
    std::vector<DWORD> tokens;
    std::string error;
    platform::d3d8::AssembleShader(source.data(), source.size(), &tokens, &error);
    // The tokens go out as raw bytes, four to a DWORD, so 100 tokens make a file of 400 bytes.
    test::WriteFile(r.dir.File(std::string("Shaders/") + name + ".vso"),
                    std::string(reinterpret_cast<const char*>(tokens.data()), tokens.size() * 4));
  }
  test::WriteFile(r.dir.File("scene.det"), text);
  {
    cObject* o = cObjectFactory::LoadStructure(r.dir.File("scene.det").c_str(), nullptr);
    auto* structure = o ? static_cast<cPrimitive*>(o->DynamicCast(&cPrimitive::myRTTI)) : nullptr;
    // Declared in the inner block, so it is destroyed while the renderer is still alive and
    // published.
    cDetailObjects details;
    details.AllowPrebuilt(prebuilt);
    details.SetUp(structure, 1, 1, 1);
    cVariables::CreateAVar("Graphics.EffectQuality", 3);
    // The argument becomes the detail distance, which ApplySettings takes up below. At 1000 it
    // reaches past the whole yard from wherever the camera walks.
    cVariables::CreateAVar("Details.LOD1", float(state.range(0)));
    details.ApplySettings();
    if (!details.Enabled()) {
      // No return here: the clean-up after the branch has to run in this case too.
      state.SkipWithError("the details did not set up");
    } else {
      cCamera camera;
      float angle = 0;
      size_t draws = 0, triangles = 0, frames = 0;
      for (auto _ : state) {
        angle += 0.01f;
        // The camera circles the yard's middle at a radius of 25 m, 0.25 m a frame, so a lap takes
        // about 628 frames. The direction is the unit tangent of the circle: at angle 0 the camera
        // is at x = 25 and looks along +z.
        camera.position = cVector(25 * std::cos(angle), 1.7f, 25 * std::sin(angle));
        camera.direction = cVector(-std::sin(angle), 0, std::cos(angle));
        r.Look(camera.position, camera.position + camera.direction);
        if (r.rec) r.rec->BeginScene();
        details.Draw(&camera);
        // Without a recording device the frame is still drawn, but the draw and triangle counters
        // stay at 0. This counting lies inside the timed loop and is part of the measured time.
        if (r.rec) {
          r.rec->EndScene();
          draws += r.rec->draws.size();
          for (const auto& d : r.rec->draws) triangles += d.call.primitiveCount;
          // Emptied each frame, or the next frame would count these draws again.
          r.rec->ClearRecording();
        }
        ++frames;
      }
      state.counters["instances"] = double(structure->instances.size());
      state.counters["draws/frame"] = frames ? double(draws) / double(frames) : 0.0;
      state.counters["triangles/frame"] = frames ? double(triangles) / double(frames) : 0.0;
    }
    // The details were set up from the structure, so they finish before it is deleted; the object
    // cache is cleared last.
    details.Done();
    delete structure;
    cObjectFactory::ClearCache();
  }
  SetWorldRenderForTests(nullptr);
}
void DemoDetails(benchmark::State& state) { DetailsFrame(state, 0, true); }
void DemoDetailsInstanced(benchmark::State& state) { DetailsFrame(state, 0, false); }
void Details10k(benchmark::State& state) { DetailsFrame(state, 10000, true); }
void Details10kInstanced(benchmark::State& state) { DetailsFrame(state, 10000, false); }
BENCHMARK(DemoDetails)->Arg(20)->Arg(40)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(DemoDetailsInstanced)->Arg(20)->Arg(40)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Details10k)->Arg(20)->Arg(40)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Details10kInstanced)->Arg(20)->Arg(40)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
