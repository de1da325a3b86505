// The text of a skinned test model.
#pragma once
#include <string>

namespace test {

// A chain of `bones` bones b0 -> b1 -> ... along y, and a strip of `quads` quads whose vertex v follows bones
// (v / 2 + k) % bones for k below 1 + v % 4, each with an equal share; its normals point along +z. `shader` is the
// sub-mesh's shader section, if any.
inline std::string Strip(int bones, int quads, const std::string& shader = "") {
  std::string t = "cPrimitive { Name strip BoneNumber " + std::to_string(bones) + "\n";
  for (int b = 0; b < bones; ++b) {
    t += " cBone { Name b" + std::to_string(b);
    if (b + 1 < bones) t += " ChildNumber 1 Childs { b" + std::to_string(b + 1) + " }";
    t += " Matrix { 1 0 0 0 0 1 0 0 0 0 1 0 0 " + std::to_string(b) + " 0 1 } }\n";
  }
  t += " RootBone b0 MeshNumber 1 cMesh { Name m SubMeshNumber 1 cSubMesh { Name s " + shader + " Type TriangleList\n";
  const int n = 2 * (quads + 1);
  t += "  VertexNumber " + std::to_string(n) + " Coordinates {";
  for (int v = 0; v < n; ++v) t += " " + std::to_string(v % 2) + " " + std::to_string(v / 2) + " 0";
  t += " } Normals {";
  for (int v = 0; v < n; ++v) t += " 0 0 1";
  t += " } Textcoord0 {";
  for (int v = 0; v < n; ++v) t += " 0 0";
  t += " } IndexNumber " + std::to_string(quads * 6) + " Indices {";
  for (int q = 0; q < quads; ++q) {
    const int a = 2 * q;
    t += " " + std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + 2) + " " +
         std::to_string(a + 1) + " " + std::to_string(a + 3) + " " + std::to_string(a + 2);
  }
  t += " }\n  WeightmapNumber " + std::to_string(bones) + "\n";
  for (int b = 0; b < bones; ++b) {
    t += "  Weightmap { BoneName b" + std::to_string(b) + " Weights {";
    for (int v = 0; v < n; ++v) {
      const int num = 1 + v % 4;
      const int k = ((b - v / 2) % bones + bones) % bones;
      t += k < num ? " " + std::to_string(1.0f / float(num)).substr(0, 6) : std::string(" 0");
    }
    t += " } }\n";
  }
  return t + " } } }\n";
}

}  // namespace test
