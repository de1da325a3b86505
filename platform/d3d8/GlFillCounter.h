// A developer's count of the pixels each kind of draw covers, for finding overdraw on a software rasteriser. Off
// unless RAVX_GL_FILL_STATS names a number of frames: every that many presents the draws that passed the most
// samples are written to the file RAVX_GL_FILL_LOG names (else the standard error), grouped by shader, blending and depth writes, with
// the fragments shaded for them where the driver counts them (llvmpipe shades whole 4 x 4 blocks: thin or small
// triangles shade many times the samples they pass, and a block that two triangles share is shaded twice) and
// the time the rasteriser took over each group (the pipeline is drained before and after each counted draw). Each
// counted draw waits for its query, so the counts are for looking at, not for play. The window's own pass (the
// frame through the gamma ramp) is the group of shaders 0 and 0.
#pragma once
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <chrono>
#include <cstdio>
#include <map>
#include <tuple>

namespace platform::d3d8 {

struct sFillKey {
  uint32_t vertexShader = 0, pixelShader = 0;
  uint32_t blendSrc = 0, blendDst = 0;  // 0, 0: not blended
  bool depthWrite = false;
  bool operator<(const sFillKey& o) const {
    return std::tie(vertexShader, pixelShader, blendSrc, blendDst, depthWrite) <
           std::tie(o.vertexShader, o.pixelShader, o.blendSrc, o.blendDst, o.depthWrite);
  }
};

class cGlFillCounter {
 public:
  // Reads the setting; counts nothing when it is absent or not a positive number. `shaded`: the driver counts
  // fragment shader invocations.
  void Init(bool shaded);
  bool On() const { return every > 0; }
  void Begin();
  void End(const sFillKey& key, uint32_t triangles);
  void Frame();

 private:
  struct sSum {
    uint64_t samples = 0, shaded = 0, draws = 0, triangles = 0, largest = 0;
    double seconds = 0;
  };
  int every = 0, frames = 0;
  GLuint query = 0, shadedQuery = 0;  // shadedQuery 0: not counted
  std::chrono::steady_clock::time_point began;
  std::FILE* out = nullptr;
  std::map<sFillKey, sSum> sums;
};

}  // namespace platform::d3d8
