/*
 * Writes a mesh as one flat run of values: a header that is zero but for the response factor, then
 * the points and the triangles, each list behind its own count.
 */
#include "physics/HullBlock.h"

#include "physics/BlockWriter.h"

std::vector<u8> WriteHullBlock(const sHullMesh& mesh) {
  // The counts are stored in 16 bits, where 65536 would wrap to 0.
  if (mesh.points.size() > 0xFFFF || mesh.triangles.size() > 0xFFFF) return {};
  cBlockWriter w;
  const auto put = [&](auto value) { SerializeValue(&w, value); };
  const auto putVector = [&](const cVector& v) {
    put(v.x);
    put(v.y);
    put(v.z);
  };
  put(u16(0));
  put(u16(0));
  put(u32(0));
  putVector(cVector(0, 0, 0));
  putVector(cVector(0, 0, 0));
  putVector(cVector(mesh.responseFactor, 0, 0));
  put(u16(mesh.points.size()));
  for (const auto& p : mesh.points) putVector(p);
  put(u16(mesh.triangles.size()));
  for (const auto& t : mesh.triangles) {
    put(t.index[0]);
    put(t.index[1]);
    put(t.index[2]);
    put(t.flags);
  }
  return w.Bytes();
}
