// Frames of the OpenGL tests drawn from the assembled run folder: finding the pack, block averages of a frame,
// the share of pixels that agree, and the comparison with a stored reference (RAVX_UPDATE_GOLDEN=1 rewrites it).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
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

// Averages of square blocks of `block` pixels over the area of the w x h frame that starts at (x0, y0) and is
// sw x sh blocks large, red, green and blue in the low 24 bits.
inline std::vector<u32> Blocks(const std::vector<u32>& frame, int w, int x0, int y0, int block, int sw, int sh) {
  std::vector<u32> out(size_t(sw * sh));
  const u32 n = u32(block * block);
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x) {
      u32 sum[3] = {0, 0, 0};
      for (int dy = 0; dy < block; ++dy)
        for (int dx = 0; dx < block; ++dx) {
          const u32 p = frame[size_t((y0 + y * block + dy) * w + x0 + x * block + dx)];
          for (int c = 0; c < 3; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
        }
      out[size_t(y * sw + x)] = (sum[2] / n) << 16 | (sum[1] / n) << 8 | sum[0] / n;
    }
  return out;
}

// 4 x 4 averages of a w x h frame, red, green and blue in the low 24 bits.
inline std::vector<u32> Shrink(const std::vector<u32>& frame, int w, int h) {
  return Blocks(frame, w, 0, 0, 4, w / 4, h / 4);
}

// The centred 4:3 area of a w x h frame of any shape in 160 x 120 block averages: the same picture for a 4:3
// layout drawn at any size with its shape kept.
inline std::vector<u32> CentreBlocks(const std::vector<u32>& frame, int w, int h) {
  const int cw = std::min(w, h * 4 / 3), block = cw / 160;
  return Blocks(frame, w, (w - 160 * block) / 2, (h - 120 * block) / 2, block, 160, 120);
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
