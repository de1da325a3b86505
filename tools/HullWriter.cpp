// ravx_hull: turns a simple mesh into a collision hull block or a body geometry block.
//
//   ravx_hull [--geometry] [--world] [--flags N] [--response F] mesh.obj out.bin
//
// The mesh is a text file of "v x y z" lines and "f a b c ..." lines (1-based indexes, "a/b/c" tokens take the
// first number, polygons are fanned into triangles). A line "flags N" sets the flags word of the faces after it
// (material in bits 0-3, face categories in bits 4-7; --flags gives the start value, 0xF0 by default).
// --world writes hull points so that the game reads them back at the coordinates given (it negates x and z).
// --geometry writes the body geometry block through the body's own serialize routine instead of a hull.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "physics/BlockWriter.h"
#include "physics/HullBlock.h"
#include "physics/PhObject.h"
#include "tools/MeshReader.h"

namespace {
int Usage() {
  std::fprintf(stderr, "usage: ravx_hull [--geometry] [--world] [--flags N] [--response F] mesh.obj out.bin\n");
  return 2;
}

std::vector<u8> GeometryBlock(const sHullMesh& mesh) {
  cPhObject body;
  body.SetPoints(mesh.points.data(), int(mesh.points.size()));
  std::vector<u16> faces;
  for (const auto& t : mesh.triangles) faces.insert(faces.end(), {t.index[0], t.index[1], t.index[2], t.flags});
  body.SetFaces(faces.data(), int(mesh.triangles.size()));
  cBlockWriter writer;
  body.Serialize(&writer);
  return writer.Bytes();
}
}  // namespace

int main(int argc, char** argv) {
  bool geometry = false, world = false;
  u16 flags = HULL_FLAG_ALL;
  float response = 1.0f;
  std::vector<const char*> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--geometry") {
      geometry = true;
    } else if (arg == "--world") {
      world = true;
    } else if (arg == "--flags" && i + 1 < argc) {
      flags = u16(std::strtoul(argv[++i], nullptr, 0));
    } else if (arg == "--response" && i + 1 < argc) {
      response = std::strtof(argv[++i], nullptr);
    } else if (arg.rfind("--", 0) == 0) {
      return Usage();
    } else {
      files.push_back(argv[i]);
    }
  }
  if (files.size() != 2) return Usage();
  sHullMesh mesh;
  if (!ReadMesh(files[0], flags, mesh)) return 1;
  mesh.responseFactor = response;
  if (world && !geometry) {
    for (auto& p : mesh.points) p = cVector(-p.x, p.y, -p.z);
  }
  const std::vector<u8> block = geometry ? GeometryBlock(mesh) : WriteHullBlock(mesh);
  std::FILE* out = std::fopen(files[1], "wb");
  if (!out || std::fwrite(block.data(), 1, block.size(), out) != block.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "ravx_hull: cannot write %s\n", files[1]);
    return 1;
  }
  return 0;
}
