/*
 * Turns a body's triangle faces into model text in one pass, filling coordinates, normals, texture
 * coordinates and indices in separate streams, since the text needs each as a whole block. The
 * bounding box grows in the same pass, so points no face uses don't widen it.
 */
#include "tools/CarModel.h"

#include <cmath>
#include <sstream>

#include "kernel/Box.h"
#include "physics/PhCar.h"

std::string MeshModelText(const std::string& name, const cPhCar& body) {
  std::ostringstream coords, normals, uvs, indices;
  cBox3d bounds;
  bounds.Invalidate();
  const int faces = body.faceCount;
  for (int f = 0; f < faces; ++f) {
    const cVector* corner[3];
    // A face takes four entries: three point indices, then flags, which are skipped here.
    for (int k = 0; k < 3; ++k) corner[k] = &body.localPoints[body.faces[size_t(f) * 4 + size_t(k)]];
    const cVector normal = ~((*corner[1] - *corner[0]) % (*corner[2] - *corner[0]));
    const float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    for (int k = 0; k < 3; ++k) {
      const cVector& p = *corner[k];
      bounds.Add(p);
      // The texture is projected along the normal's largest axis: a face with normal (0, 1, 0)
      // takes u from x and v from z.
      const float u = ax >= ay && ax >= az ? p.z : p.x, v = ay >= ax && ay >= az ? p.z : p.y;
      coords << " " << p.x << " " << p.y << " " << p.z;
      normals << " " << normal.x << " " << normal.y << " " << normal.z;
      uvs << " " << u << " " << v;
      // Corners aren't shared, so each face keeps its own flat normal; face 2 has indices 6, 7 and
      // 8.
      indices << " " << f * 3 + k;
    }
  }
  std::ostringstream o;
  o << "// " << name << ", written by ravx_car from its physics mesh.\ncPrimitive {\n  Name \"" << name
    << "\"\n  Version 1.0\n  TextureLibrary \"Scene\\\\Demo\"\n  MeshNumber 1\n  cMesh {\n    Name \"" << name
    << "\"\n    SubMeshNumber 1\n    cSubMesh {\n      Name \"" << name
    << "_sub\"\n      Shader { Type DIFFUSE BaseTexture base.tga }\n      Type TriangleList\n      VertexNumber "
    << faces * 3 << "\n      Coordinates {" << coords.str() << " }\n      Normals {" << normals.str()
    << " }\n      Textcoord0 {" << uvs.str() << " }\n      IndexNumber " << faces * 3 << "\n      Indices {"
    << indices.str() << " }\n    }\n  }\n";
  // Without faces no point was added, so no box is written.
  if (!bounds.IsEmpty())
    o << "  cBoundingBox { cMin { " << bounds.min.x << " " << bounds.min.y << " " << bounds.min.z << " } cMax { "
      << bounds.max.x << " " << bounds.max.y << " " << bounds.max.z << " } }\n";
  o << "}\n";
  return o.str();
}

