/*
 * Walks the text line by line, appending points and triangles to the caller's mesh without
 * clearing it first. A face can use just the points already held when its line is read, so
 * vertices must come before it. A failure returns at once and leaves what was appended so far in
 * place.
 */
#include "tools/MeshReader.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
bool ParseIndex(const std::string& token, size_t count, u16& out) {
  char* end = nullptr;
  const long v = std::strtol(token.c_str(), &end, 10);
  if (end == token.c_str() || v < 1 || size_t(v) > count) return false;
  out = u16(v - 1);
  return true;
}
}  // namespace

bool ReadMesh(const char* path, u16 flags, sHullMesh& mesh) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "mesh: cannot open %s\n", path);
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::istringstream words(line);
    std::string kind;
    if (!(words >> kind) || kind[0] == '#') continue;
    if (kind == "v") {
      cVector p;
      if (!(words >> p.x >> p.y >> p.z)) {
        std::fprintf(stderr, "mesh: %s:%d: bad vertex\n", path, number);
        return false;
      }
      mesh.points.push_back(p);
    } else if (kind == "flags") {
      std::string value;
      words >> value;
      // Base 0 accepts decimal, hex and octal, so 16, 0x10 and 020 give the same word.
      flags = u16(std::strtoul(value.c_str(), nullptr, 0));
    } else if (kind == "f") {
      std::vector<u16> corners;
      std::string token;
      while (words >> token) {
        u16 index;
        if (!ParseIndex(token, mesh.points.size(), index)) {
          std::fprintf(stderr, "mesh: %s:%d: bad face index %s\n", path, number, token.c_str());
          return false;
        }
        corners.push_back(index);
      }
      // Corners 4 5 6 7 give (4,5,6) and (4,6,7); fewer than three corners add nothing.
      for (size_t k = 2; k < corners.size(); ++k) mesh.triangles.push_back({{corners[0], corners[k - 1], corners[k]}, flags});
    }
    // Tested after each line, so the point count fits ParseIndex's narrowing to u16 before the
    // next face is read.
    if (mesh.points.size() > 0xFFFF || mesh.triangles.size() > 0xFFFF) {
      std::fprintf(stderr, "mesh: %s: more than 65535 points or triangles\n", path);
      return false;
    }
  }
  return true;
}

