// The vertex locks the recording device saw, as (first vertex, vertex count) of a format's stride.
#pragma once
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

inline std::vector<std::pair<int, int>> VertexLocks(const std::vector<std::string>& calls, int stride) {
  std::vector<std::pair<int, int>> locks;
  for (const auto& line : calls) {
    long offset = 0, bytes = 0;
    if (std::sscanf(line.c_str(), "Lock vertex %ld %ld", &offset, &bytes) == 2)
      locks.emplace_back(int(offset / stride), int(bytes / stride));
  }
  return locks;
}
