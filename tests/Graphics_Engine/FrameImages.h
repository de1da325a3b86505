// Frames of the OpenGL tests drawn from the assembled run folder: finding the pack, 4 x 4 averages of a frame,
// the share of pixels that agree, and the comparison with a stored reference (RAVX_UPDATE_GOLDEN=1 rewrites it).
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/Types.h"
#include "platform/d3d8/BmpWriter.h"
#include "tests/Graphics_Engine/BmpRead.h"
#include "tests/common/TestCommon.h"

namespace test {

// The integrity value of the build's "Game.Cod"; false when the run folder is not assembled.
inline bool PackValue(const std::string& build, u32* value) {
  const std::string header = ReadFile(build + "/generated/GameCodIntegrityValue.h");
  const size_t at = header.find("GAME_COD_INTEGRITY ");
  if (at == std::string::npos || !std::filesystem::exists(build + "/run/Game.Cod")) return false;
  *value = static_cast<u32>(std::strtoul(header.c_str() + at + 19, nullptr, 16));
  return true;
}

// 4 x 4 averages of a w x h frame, red, green and blue in the low 24 bits.
inline std::vector<u32> Shrink(const std::vector<u32>& frame, int w, int h) {
  const int sw = w / 4, sh = h / 4;
  std::vector<u32> out(size_t(sw * sh));
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x) {
      u32 sum[3] = {0, 0, 0};
      for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx) {
          const u32 p = frame[size_t((y * 4 + dy) * w + x * 4 + dx)];
          for (int c = 0; c < 3; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
        }
      out[size_t(y * sw + x)] = (sum[2] / 16) << 16 | (sum[1] / 16) << 8 | sum[0] / 16;
    }
  return out;
}

// The share of pixels whose channels all lie within `tolerance`.
inline double Agreement(const std::vector<u32>& a, const std::vector<u32>& b, int tolerance) {
  size_t same = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    bool near = true;
    for (int c = 0; c < 3; ++c)
      near = near && std::abs(int((a[i] >> (8 * c)) & 0xFF) - int((b[i] >> (8 * c)) & 0xFF)) <= tolerance;
    same += near;
  }
  return a.empty() ? 0.0 : double(same) / double(a.size());
}

// Compares a small frame with the reference at `path`, or writes the reference (a missing one fails the test).
inline void CheckReference(const std::vector<u32>& small, int sw, int sh, const std::string& path, int tolerance,
                           double share) {
  const char* update = std::getenv("RAVX_UPDATE_GOLDEN");
  if ((update && *update == '1') || !std::filesystem::exists(path)) {
    const auto bmp = platform::d3d8::EncodeBmp(small.data(), sw, sh);
    WriteFile(path, std::string(bmp.begin(), bmp.end()));
    if (!(update && *update == '1')) ADD_FAILURE() << "reference written: " << path;
    return;
  }
  const sBmp reference = ReadBmp(ReadFile(path));
  ASSERT_EQ(reference.width, sw);
  std::vector<u32> expected(size_t(sw * sh));
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x) expected[size_t(y * sw + x)] = reference.Pixel(x, y);
  EXPECT_GE(Agreement(small, expected, tolerance), share) << path;
}

}  // namespace test
