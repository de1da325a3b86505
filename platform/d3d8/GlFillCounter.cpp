/*
 * Times and counts the drawing between a Begin and its End and adds the result to a running sum
 * for the draw's key; Frame prints and empties the sums once enough frames have gone by. Init must
 * run first with a GL context current, since it makes the query objects and picks the output. With
 * the setting off, `every` stays 0 and the other calls return at once. Begin and End must pair up,
 * as the queries and the start time are shared by all draws.
 */
#include "platform/d3d8/GlFillCounter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace platform::d3d8 {

void cGlFillCounter::Init(bool shaded) {
  const char* setting = std::getenv("RAVX_GL_FILL_STATS");
  // Text that is not a number reads as 0 in atoi and so leaves counting off.
  every = setting ? std::clamp(std::atoi(setting), 0, 100000) : 0;
  if (every <= 0) return;
  glGenQueries(1, &query);
  if (shaded) glGenQueries(1, &shadedQuery);
  const char* path = std::getenv("RAVX_GL_FILL_LOG");
  out = path && *path ? std::fopen(path, "a") : nullptr;
  if (!out) out = stderr;
}

void cGlFillCounter::Begin() {
  if (every <= 0) return;
  // Work queued earlier is finished first, so its time is not charged to this draw.
  glFinish();
  began = std::chrono::steady_clock::now();
  glBeginQuery(GL_SAMPLES_PASSED, query);
  if (shadedQuery) glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, shadedQuery);
}

void cGlFillCounter::End(const sFillKey& key, uint32_t triangles) {
  if (every <= 0) return;
  glEndQuery(GL_SAMPLES_PASSED);
  GLuint64 samples = 0, shaded = 0;
  glGetQueryObjectui64v(query, GL_QUERY_RESULT, &samples);
  if (shadedQuery) {
    glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    glGetQueryObjectui64v(shadedQuery, GL_QUERY_RESULT, &shaded);
  }
  glFinish();
  sSum& s = sums[key];
  s.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  s.samples += samples;
  s.shaded += shaded;
  ++s.draws;
  s.triangles += triangles;
  s.largest = std::max<uint64_t>(s.largest, samples);
}

void cGlFillCounter::Frame() {
  // A report needs at least one counted frame, so the divisions by `frames` below cannot divide by
  // zero.
  if (every <= 0 || ++frames < every) return;
  std::vector<std::pair<sFillKey, sSum>> rows(sums.begin(), sums.end());
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.samples > b.second.samples; });
  uint64_t total = 0;
  double seconds = 0;
  for (const auto& r : rows) {
    total += r.second.samples;
    seconds += r.second.seconds;
  }
  std::fprintf(out, "fill: %.0f samples, %.2f ms drawing a frame over %d frames\n", double(total) / frames,
               1000.0 * seconds / frames, frames);
  for (size_t i = 0; i < rows.size() && i < 12; ++i) {
    const sFillKey& k = rows[i].first;
    const sSum& s = rows[i].second;
    std::fprintf(out,
                 "  vs %#x ps %#x blend %u/%u zw %d: %.0f samples, %.0f shaded, %.2f ms, %.1f draws, %.0f triangles a "
                 "frame; largest draw %llu\n",
                 k.vertexShader, k.pixelShader, k.blendSrc, k.blendDst, int(k.depthWrite), double(s.samples) / frames,
                 double(s.shaded) / frames, 1000.0 * s.seconds / frames, double(s.draws) / frames,
                 double(s.triangles) / frames, (unsigned long long)s.largest);
  }
  std::fflush(out);
  sums.clear();
  frames = 0;
}

}  // namespace platform::d3d8
