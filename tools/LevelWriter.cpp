// ravx_level: writes a level's model ("scene.sca", a model holding the level geometry tree and the collision hulls),
// its occluders ("scene.ocl"), its detail structure ("scene.det"), its minimap picture ("minimap.tga") and the
// front end's smaller preview of the map ("little.tga") from a small layout description.
//   ravx_level <layout.txt> <out folder>
// Layout lines ('#' starts a comment; units are metres, y is up):
//   texture <folder>                                        the model's texture folder
//   floor <x0> <z0> <x1> <z1> <tile> [<surface>]            a floor at y 0 cut into tiles of that size
//   block <x0> <y0> <z0> <x1> <y1> <z1> [occluder] [<surface>]  a box drawn by its top and four sides (the two
//                                                                  words in either order)
//   details <grass> <stones>                                that many tufts and stones on the floors, off the blocks
//   screen <texture> <xl> <zl> <xr> <zr> <y0> <y1>          an upright panel showing the whole texture (a video
//                                                           plays), its bottom left and right corners as seen from
//                                                           the front; drawn only, it does not collide
// Floors go into vertex buffer 0 and blocks into vertex buffer 1; both carry base ("Textcoord0", repeating every
// 4 m) and lightmap ("Textcoord1", over the level's extent) coordinates. Floors and block sides use the "LIGHTMAP"
// material, block tops the "BASE" one. The tree splits the pieces at the median of their centres along the longest
// axis until a leaf holds at most two; each leaf keeps one list per vertex buffer and material. Occluder blocks
// become closed boxes in "scene.ocl". Each texture the screens show is a "BASE" material of its own after those two. Numbers are written without exponents, as the text format reads them.
// Collision: the floors and every block become hull meshes of the model (physics data only, nothing drawn), one
// instance each at the origin, so that the level asks the physics world for one static object per hull. The hull
// points are written the way the hull reader takes world coordinates (x and z negated). Each hull's faces carry the
// surface material of their line (SURFACES below; none when the line names none), which picks the bullet marks,
// impacts, dust and footstep sounds of that surface.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "physics/HullBlock.h"

namespace {

struct sVertex {
  float x, y, z, u0, v0, u1, v1;
};
struct sBox {
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  void Add(float x, float y, float z) {
    const float p[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], p[i]);
      hi[i] = std::max(hi[i], p[i]);
    }
  }
  void Add(const sBox& b) {
    Add(b.lo[0], b.lo[1], b.lo[2]);
    Add(b.hi[0], b.hi[1], b.hi[2]);
  }
};
// A drawn piece: triangles in one vertex buffer, per material.
struct sPiece {
  int vbuffer = 0;
  std::map<int, std::vector<int>> triangles;  // material -> indices
  sBox box;
};
// The physics world's surface materials by the names a layout line gives them.
constexpr struct {
  const char* name;
  u16 material;
} SURFACES[] = {{"softsoil", 1}, {"concrete", 2}, {"hardsoil", 3}, {"steel", 4},
                {"glass", 5},    {"wood", 6},     {"aluminium", 8}};

// The material of a surface name; false for a word that names none.
bool SurfaceMaterial(const std::string& name, u16& material) {
  for (const auto& s : SURFACES)
    if (name == s.name) {
      material = s.material;
      return true;
    }
  return false;
}

struct sLevel {
  std::string textures = "Scene\\Demo";
  std::vector<sVertex> vertices[2];
  std::vector<sPiece> pieces;
  std::vector<std::array<float, 6>> occluders;
  sBox extent;
  std::vector<std::array<float, 4>> floors;  // x0 z0 x1 z1
  std::vector<std::array<float, 6>> blocks;
  std::vector<u16> floorMaterials, blockMaterials;  // surface material of each floor and block
  int grass = 0, stones = 0;
  std::vector<std::string> screenTextures;  // the screens' materials, after the two of the walls and floors
};

constexpr int MATERIAL_BASE = 0, MATERIAL_LIGHTMAP = 1;

// A quad of corners a, b, c, d (in drawing order) into a piece.
void Quad(sLevel& level, sPiece& piece, int material, const std::array<std::array<float, 3>, 4>& q,
          const std::array<std::array<float, 2>, 4>& base) {
  auto& vb = level.vertices[piece.vbuffer];
  const int first = int(vb.size());
  for (int i = 0; i < 4; ++i) {
    vb.push_back({q[i][0], q[i][1], q[i][2], base[i][0], base[i][1], 0, 0});
    piece.box.Add(q[i][0], q[i][1], q[i][2]);
  }
  auto& t = piece.triangles[material];
  for (int i : {0, 1, 2, 2, 1, 3}) t.push_back(first + i);
}

void Floor(sLevel& level, float x0, float z0, float x1, float z1, float tile) {
  level.floors.push_back({x0, z0, x1, z1});
  for (float x = x0; x < x1; x += tile)
    for (float z = z0; z < z1; z += tile) {
      const float xe = std::min(x + tile, x1), ze = std::min(z + tile, z1);
      sPiece p;
      p.vbuffer = 0;
      Quad(level, p, MATERIAL_LIGHTMAP, {{{x, 0, z}, {x, 0, ze}, {xe, 0, z}, {xe, 0, ze}}},
           {{{x / 4, z / 4}, {x / 4, ze / 4}, {xe / 4, z / 4}, {xe / 4, ze / 4}}});
      level.pieces.push_back(p);
    }
}

void Block(sLevel& level, const std::array<float, 6>& b) {
  level.blocks.push_back(b);
  const float x0 = b[0], y0 = b[1], z0 = b[2], x1 = b[3], y1 = b[4], z1 = b[5];
  sPiece p;
  p.vbuffer = 1;
  Quad(level, p, MATERIAL_BASE, {{{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z0}, {x1, y1, z1}}},
       {{{x0 / 4, z0 / 4}, {x0 / 4, z1 / 4}, {x1 / 4, z0 / 4}, {x1 / 4, z1 / 4}}});
  auto side = [&](std::array<float, 3> a, std::array<float, 3> c, float length) {
    // a and c are the bottom corners, seen from outside from left to right.
    Quad(level, p, MATERIAL_LIGHTMAP, {{{a[0], y1, a[2]}, {c[0], y1, c[2]}, {a[0], y0, a[2]}, {c[0], y0, c[2]}}},
         {{{0, y1 / 4}, {length / 4, y1 / 4}, {0, y0 / 4}, {length / 4, y0 / 4}}});
  };
  side({x0, y0, z0}, {x1, y0, z0}, x1 - x0);
  side({x1, y0, z0}, {x1, y0, z1}, z1 - z0);
  side({x1, y0, z1}, {x0, y0, z1}, x1 - x0);
  side({x0, y0, z1}, {x0, y0, z0}, z1 - z0);
  level.pieces.push_back(p);
}

// A panel facing the viewer who sees l on its left and r on its right. A video's frames are stored bottom row first
// and copied in that order, so the texture's first row goes at the bottom.
void Screen(sLevel& level, const std::string& texture, float xl, float zl, float xr, float zr, float y0, float y1) {
  auto known = std::find(level.screenTextures.begin(), level.screenTextures.end(), texture);
  if (known == level.screenTextures.end()) known = level.screenTextures.insert(known, texture);
  sPiece p;
  p.vbuffer = 1;
  Quad(level, p, MATERIAL_LIGHTMAP + 1 + int(known - level.screenTextures.begin()),
       {{{xl, y1, zl}, {xr, y1, zr}, {xl, y0, zl}, {xr, y0, zr}}}, {{{0, 1}, {1, 1}, {0, 0}, {1, 0}}});
  level.pieces.push_back(p);
}

// Lightmap coordinates over the level's extent: floors by x and z, walls by their run along x + z and height.
void LightmapCoordinates(sLevel& level) {
  for (const auto& p : level.pieces) level.extent.Add(p.box);
  const float w = std::max(level.extent.hi[0] - level.extent.lo[0], 1.0f);
  const float d = std::max(level.extent.hi[2] - level.extent.lo[2], 1.0f);
  const float h = std::max(level.extent.hi[1] - level.extent.lo[1], 1.0f);
  for (auto& vb : level.vertices)
    for (sVertex& v : vb) {
      v.u1 = (v.x - level.extent.lo[0]) / w;
      v.v1 = v.y > 0.001f ? 0.25f * (v.y - level.extent.lo[1]) / h + 0.5f * (v.z - level.extent.lo[2]) / d
                          : (v.z - level.extent.lo[2]) / d;
    }
}

struct sNode {
  sBox box;
  int left = -1, right = -1;
  std::vector<int> pieces;
};

int Build(const sLevel& level, std::vector<sNode>& nodes, std::vector<int> pieces) {
  const int id = int(nodes.size());
  nodes.emplace_back();
  sBox box;
  for (int p : pieces) box.Add(level.pieces[size_t(p)].box);
  nodes[size_t(id)].box = box;
  if (pieces.size() <= 2) {
    nodes[size_t(id)].pieces = pieces;
    return id;
  }
  int axis = 0;
  for (int a = 1; a < 3; ++a)
    if (box.hi[a] - box.lo[a] > box.hi[axis] - box.lo[axis]) axis = a;
  auto centre = [&](int p) { return level.pieces[size_t(p)].box.lo[axis] + level.pieces[size_t(p)].box.hi[axis]; };
  std::stable_sort(pieces.begin(), pieces.end(), [&](int a, int b) { return centre(a) < centre(b); });
  const size_t half = pieces.size() / 2;
  const int left = Build(level, nodes, std::vector<int>(pieces.begin(), pieces.begin() + long(half)));
  const int right = Build(level, nodes, std::vector<int>(pieces.begin() + long(half), pieces.end()));
  nodes[size_t(id)].left = left;
  nodes[size_t(id)].right = right;
  return id;
}

std::string F(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", double(v));
  return text;
}

// The texture folder as a quoted string of the text format holds it (backslashes doubled).
std::string EscapedFolder(const sLevel& level) {
  std::string folder;
  for (char c : level.textures) folder += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return folder;
}

// A closed box as a hull, its faces wound so that the physics world's normals point outwards: the collision code
// takes a face's normal as (p2 - p1) x (p1 - p0), so each face runs clockwise seen from outside.
sHullMesh BoxHull(const std::array<float, 6>& b, u16 material) {
  sHullMesh mesh;
  for (int i = 0; i < 8; ++i)
    mesh.points.push_back(cVector(i & 1 ? b[3] : b[0], i & 2 ? b[4] : b[1], i & 4 ? b[5] : b[2]));
  constexpr u16 QUADS[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& q : QUADS) {
    mesh.triangles.push_back({{q[0], q[2], q[1]}, u16(HULL_FLAG_ALL | material)});
    mesh.triangles.push_back({{q[0], q[3], q[2]}, u16(HULL_FLAG_ALL | material)});
  }
  return mesh;
}

// A floor at y 0 as a slab 1 m deep: a soldier's body does not stand on a lone quad of no depth, it sinks through.
sHullMesh FloorHull(const std::array<float, 4>& f, u16 material) {
  return BoxHull({f[0], -1.0f, f[1], f[2], 0.0f, f[3]}, material);
}

std::vector<sHullMesh> LevelHulls(const sLevel& level) {
  std::vector<sHullMesh> hulls;
  for (size_t i = 0; i < level.floors.size(); ++i) hulls.push_back(FloorHull(level.floors[i], level.floorMaterials[i]));
  for (size_t i = 0; i < level.blocks.size(); ++i) hulls.push_back(BoxHull(level.blocks[i], level.blockMaterials[i]));
  for (sHullMesh& hull : hulls)
    for (cVector& p : hull.points) p = cVector(-p.x, p.y, -p.z);
  return hulls;
}

void WriteHulls(const sLevel& level, std::ostream& out) {
  const std::vector<sHullMesh> hulls = LevelHulls(level);
  out << "  MeshNumber " << hulls.size() << "\n";
  for (size_t i = 0; i < hulls.size(); ++i) {
    const std::vector<u8> block = WriteHullBlock(hulls[i]);
    out << "  cMesh {\n    Name \"hull" << i << "\"\n    PhysicsSize " << block.size() << "\n    Physics {";
    for (size_t k = 0; k < block.size(); ++k) out << (k % 40 == 0 ? "\n     " : "") << " " << int(block[k]);
    out << "\n    }\n  }\n";
  }
  out << "  InstanceNumber " << hulls.size() << "\n";
  for (size_t i = 0; i < hulls.size(); ++i)
    out << "  cInstance { Name \"hull" << i << "\" Mesh hull" << i
        << " Matrix { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 } Color { 1 1 1 } }\n";
}

void WriteModel(const sLevel& level, const std::vector<sNode>& nodes, std::ostream& out) {
  size_t lists = 0;
  for (const sNode& n : nodes)
    for (int p : n.pieces) lists += level.pieces[size_t(p)].triangles.size();
  const std::string folder = EscapedFolder(level);
  out << "// The demo level's geometry, written by ravx_level from its layout.\ncPrimitive {\n  Name \"scene\"\n"
      << "  Version 1.0\n  TextureLibrary \"" << folder << "\"\n  cBoundingBox { cMin { "
      << F(level.extent.lo[0]) << " " << F(level.extent.lo[1]) << " " << F(level.extent.lo[2]) << " } cMax { "
      << F(level.extent.hi[0]) << " " << F(level.extent.hi[1]) << " " << F(level.extent.hi[2]) << " } }\n"
      << "  cBinaryTree {\n    MaximumListNumber " << lists << "\n    VertexBufferNumber 2\n";
  for (const auto& vb : level.vertices) {
    out << "    cVertexBuffer {\n      VertexNumber " << vb.size() << "\n      Coordinates {";
    for (const sVertex& v : vb) out << " " << F(v.x) << " " << F(v.y) << " " << F(v.z);
    out << " }\n      Textcoord0 {";
    for (const sVertex& v : vb) out << " " << F(v.u0) << " " << F(v.v0);
    out << " }\n      Textcoord1 {";
    for (const sVertex& v : vb) out << " " << F(v.u1) << " " << F(v.v1);
    out << " }\n    }\n";
  }
  out << "    ShaderNumber " << 2 + level.screenTextures.size() << "\n    Shader { Type BASE BaseTexture base.tga }\n"
      << "    Shader { Type LIGHTMAP BaseTexture base.tga Lightmap lightmap.tga Lightmap_uvset 1 }\n";
  for (const std::string& texture : level.screenTextures)
    out << "    Shader { Type BASE BaseTexture " << texture << " }\n";
  out
      << "    LeafNumber " << nodes.size() << "\n";
  for (size_t i = 0; i < nodes.size(); ++i) {
    const sNode& n = nodes[i];
    size_t count = 0;
    for (int p : n.pieces) count += level.pieces[size_t(p)].triangles.size();
    out << "    cLeaf {\n      LeafId " << i << " LeftId " << n.left << " RightId " << n.right
        << "\n      cBoundingBox { cMin { " << F(n.box.lo[0]) << " " << F(n.box.lo[1]) << " " << F(n.box.lo[2])
        << " } cMax { " << F(n.box.hi[0]) << " " << F(n.box.hi[1]) << " " << F(n.box.hi[2]) << " } }\n"
        << "      ListNumber " << count << "\n";
    for (int p : n.pieces) {
      const sPiece& piece = level.pieces[size_t(p)];
      for (const auto& [material, t] : piece.triangles) {
        out << "      List { VBufferId " << piece.vbuffer << " ShaderId " << material << " TriangleNumber "
            << t.size() / 3 << " Triangles {";
        for (int index : t) out << " " << index;
        out << " } }\n";
      }
    }
    out << "    }\n";
  }
  out << "  }\n";
  WriteHulls(level, out);
  out << "}\n";
}

void WriteOccluders(const sLevel& level, std::ostream& out) {
  out << "// The demo level's occluders, written by ravx_level from its layout.\ncOccluders {\n  Version 1\n"
      << "  Name \"scene\"\n  OccluderNumber " << level.occluders.size() << "\n";
  int n = 0;
  for (const auto& b : level.occluders) {
    out << "  cOccluder {\n    Name \"wall" << n++ << "\"\n    VertexNumber 8\n    Coordinates {";
    for (int i = 0; i < 8; ++i)
      out << " " << F(i & 1 ? b[3] : b[0]) << " " << F(i & 2 ? b[4] : b[1]) << " " << F(i & 4 ? b[5] : b[2]);
    // Six quads wound so that their normals point outwards.
    out << " }\n    FaceNumber 6\n    Indices { 4 1 3 2 0 4 6 7 5 4 4 2 6 4 0 4 5 7 3 1 4 4 5 1 0 4 3 7 6 2 }\n  }\n";
  }
  out << "}\n";
}

// A small hash, 0..1, so the details lie in the same places on every run.
float Hash(uint32_t n, uint32_t salt) {
  uint32_t h = n * 374761393u + salt * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// The detail meshes: a grass tuft of two crossed quads seen from both sides, and a low six-sided stone. Their
// texture coordinates run over the whole texture; normals point up and out so the details' shader lights them.
void WriteDetailMeshes(std::ostream& out) {
  out << "  MeshNumber 2\n  cMesh {\n    Name grass\n    SubMeshNumber 1\n    cSubMesh {\n      Name grass\n"
      << "      Type TriangleList\n      VertexNumber 16\n      Coordinates {";
  std::string normals, uvs, indices;
  for (int plane = 0; plane < 2; ++plane)
    for (int side = 0; side < 2; ++side) {
      const float dx = plane == 0 ? 0.35f : 0.0f, dz = plane == 0 ? 0.0f : 0.35f;
      const float sx = side == 0 ? 1.0f : -1.0f;
      const std::array<std::array<float, 3>, 4> q = {{{-dx * sx, 0.45f, -dz * sx}, {dx * sx, 0.45f, dz * sx},
                                                       {-dx * sx, 0, -dz * sx}, {dx * sx, 0, dz * sx}}};
      for (int i = 0; i < 4; ++i) {
        out << " " << F(q[size_t(i)][0]) << " " << F(q[size_t(i)][1]) << " " << F(q[size_t(i)][2]);
        normals += " 0 0.9 " + F(plane == 0 ? 0.3f * sx : 0);
        uvs += std::string(" ") + (i & 1 ? "1" : "0") + (i & 2 ? " 1" : " 0");
      }
      const int first = (plane * 2 + side) * 4;
      for (int i : {0, 1, 2, 2, 1, 3}) indices += " " + std::to_string(first + i);
    }
  out << " }\n      Normals {" << normals << " }\n      Textcoord0 {" << uvs << " }\n      IndexNumber 24\n"
      << "      Indices {" << indices << " }\n      Shader { Type DIFFUSE BaseTexture grass.tga }\n    }\n  }\n";
  // The stone: a top vertex over a ring of six, wound counter-clockwise seen from above.
  out << "  cMesh {\n    Name stone\n    SubMeshNumber 1\n    cSubMesh {\n      Name stone\n"
      << "      Type TriangleList\n      VertexNumber 7\n      Coordinates { 0 0.14 0";
  normals = " 0 1 0";
  uvs = " 0.5 0.5";
  indices.clear();
  for (int i = 0; i < 6; ++i) {
    const float a = float(i) * 1.0471976f, r = i % 2 ? 0.22f : 0.17f;
    out << " " << F(r * std::cos(a)) << " -0.02 " << F(r * std::sin(a));
    normals += " " + F(0.7f * std::cos(a)) + " 0.7 " + F(0.7f * std::sin(a));
    uvs += " " + F(0.5f + 0.5f * std::cos(a)) + " " + F(0.5f + 0.5f * std::sin(a));
    indices += " 0 " + std::to_string(1 + (i + 1) % 6) + " " + std::to_string(1 + i);
  }
  out << " }\n      Normals {" << normals << " }\n      Textcoord0 {" << uvs << " }\n      IndexNumber 18\n"
      << "      Indices {" << indices << " }\n      Shader { Type DIFFUSE BaseTexture stone.tga }\n    }\n  }\n";
}

// Whether a detail at (x, z) lies on a floor and clear of every block (with a small margin).
bool Free(const sLevel& level, float x, float z) {
  bool onFloor = false;
  for (const auto& f : level.floors) onFloor = onFloor || (x >= f[0] && x <= f[2] && z >= f[1] && z <= f[3]);
  for (const auto& b : level.blocks)
    if (x > b[0] - 0.3f && x < b[3] + 0.3f && z > b[2] - 0.3f && z < b[5] + 0.3f) return false;
  return onFloor;
}

// The detail structure: the two meshes and the instances, turned and scaled a little each, tinted per instance.
void WriteDetails(const sLevel& level, std::ostream& out) {
  sBox floors;
  for (const auto& f : level.floors) {
    floors.Add(f[0], 0, f[1]);
    floors.Add(f[2], 0, f[3]);
  }
  out << "// The demo level's detail objects, written by ravx_level from its layout.\ncPrimitive {\n  Name \"details\"\n"
      << "  Version 1.0\n  TextureLibrary \"";
  out << EscapedFolder(level) << "\"\n";
  WriteDetailMeshes(out);
  std::ostringstream instances;
  int count = 0;
  for (int kind = 0; kind < 2; ++kind) {
    const int wanted = kind == 0 ? level.grass : level.stones;
    for (uint32_t n = 0, placed = 0; int(placed) < wanted && n < uint32_t(wanted) * 20u; ++n) {
      const uint32_t salt = uint32_t(kind) * 7919u;
      const float x = floors.lo[0] + (floors.hi[0] - floors.lo[0]) * Hash(n, salt + 1);
      const float z = floors.lo[2] + (floors.hi[2] - floors.lo[2]) * Hash(n, salt + 2);
      if (!Free(level, x, z)) continue;
      const float angle = 6.2831853f * Hash(n, salt + 3), scale = 0.7f + 0.6f * Hash(n, salt + 4);
      const float c = std::cos(angle) * scale, s = std::sin(angle) * scale;
      const float shade = Hash(n, salt + 5);
      const int r = kind == 0 ? 190 + int(50 * shade) : 200 + int(40 * shade);
      const int g = kind == 0 ? 215 + int(40 * shade) : 200 + int(40 * shade);
      const int b = kind == 0 ? 160 + int(50 * shade) : 195 + int(40 * shade);
      instances << "  cInstance { Name d" << count++ << " Mesh " << (kind == 0 ? "grass" : "stone") << " Matrix { "
                << F(c) << " 0 " << F(-s) << " 0 0 " << F(scale) << " 0 0 " << F(s) << " 0 " << F(c) << " 0 " << F(x)
                << " 0 " << F(z) << " 1 } Color { " << r << " " << g << " " << b << " } }\n";
      ++placed;
    }
  }
  out << "  InstanceNumber " << count << "\n" << instances.str() << "}\n";
}

// The minimap picture: the level seen from above over its whole extent, which is the box the HUD maps onto the
// picture (x to the right, z up). Floors show their tiles, blocks a grey by their height, so that the yard, the
// buildings and the crates read at a glance. The front end's map preview is the same picture, smaller.
bool WriteMinimap(const sLevel& level, const std::filesystem::path& file, int size) {
  const float x0 = level.extent.lo[0], z0 = level.extent.lo[2];
  const float w = std::max(level.extent.hi[0] - x0, 1.0f), d = std::max(level.extent.hi[2] - z0, 1.0f);
  float top = 1.0f;
  for (const auto& b : level.blocks) top = std::max(top, b[4]);
  std::vector<unsigned char> pixels(size_t(size) * size_t(size) * 3);
  for (int row = 0; row < size; ++row)
    for (int col = 0; col < size; ++col) {
      const float x = x0 + (float(col) + 0.5f) / size * w, z = z0 + d - (float(row) + 0.5f) / size * d;
      int r = 20, g = 24, b = 30;  // outside the level
      for (const auto& f : level.floors)
        if (x >= f[0] && x <= f[2] && z >= f[1] && z <= f[3]) {
          const bool line = std::fmod(std::fabs(x - f[0]), 10.0f) < 0.4f || std::fmod(std::fabs(z - f[1]), 10.0f) < 0.4f;
          r = line ? 96 : 118, g = line ? 110 : 132, b = line ? 70 : 84;
        }
      float height = -1.0f;
      for (const auto& bl : level.blocks)
        if (x >= bl[0] && x <= bl[3] && z >= bl[2] && z <= bl[5]) height = std::max(height, bl[4]);
      if (height >= 0.0f) {
        const int grey = 120 + int(100.0f * height / top);
        r = g = b = grey;
      }
      unsigned char* p = &pixels[size_t(row * size + col) * 3];
      p[0] = (unsigned char)b, p[1] = (unsigned char)g, p[2] = (unsigned char)r;  // TGA keeps BGR
    }
  // An uncompressed true-colour TGA with its first row at the top (descriptor bit 5).
  const auto lo = (unsigned char)(size & 0xFF), hi = (unsigned char)(size >> 8);
  const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, lo, hi, lo, hi, 24, 0x20};
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(header), sizeof header);
  out.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ravx_level <layout.txt> <out folder>\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "ravx_level: cannot read %s\n", argv[1]);
    return 1;
  }
  sLevel level;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string kind;
    if (!(words >> kind)) continue;
    bool ok = true;
    if (kind == "texture") {
      ok = bool(words >> level.textures);
    } else if (kind == "floor") {
      float x0, z0, x1, z1, tile;
      u16 material = 0;
      std::string word;
      ok = bool(words >> x0 >> z0 >> x1 >> z1 >> tile) && x0 < x1 && z0 < z1 && tile > 0;
      if (ok && words >> word) ok = SurfaceMaterial(word, material) && !(words >> word);
      if (ok) {
        Floor(level, x0, z0, x1, z1, tile);
        level.floorMaterials.push_back(material);
      }
    } else if (kind == "block") {
      std::array<float, 6> b;
      for (float& v : b) ok = ok && bool(words >> v);
      ok = ok && b[0] < b[3] && b[1] < b[4] && b[2] < b[5];
      bool occluder = false, named = false;
      u16 material = 0;
      for (std::string word; ok && words >> word;) {
        if (word == "occluder" && !occluder)
          occluder = true;
        else
          ok = !named && SurfaceMaterial(word, material) && (named = true);
      }
      if (ok) {
        Block(level, b);
        level.blockMaterials.push_back(material);
        if (occluder) level.occluders.push_back(b);
      }
    } else if (kind == "screen") {
      std::string texture;
      float xl, zl, xr, zr, y0, y1;
      ok = bool(words >> texture >> xl >> zl >> xr >> zr >> y0 >> y1) && y0 < y1 && (xl != xr || zl != zr) &&
           texture.find_first_of("\"{}") == std::string::npos;
      if (ok) Screen(level, texture, xl, zl, xr, zr, y0, y1);
    } else if (kind == "details") {
      ok = bool(words >> level.grass >> level.stones) && level.grass >= 0 && level.stones >= 0 &&
           level.grass + level.stones <= 100000;
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "%s:%d: cannot read \"%s\"\n", argv[1], number, line.c_str());
      return 1;
    }
  }
  if (level.pieces.empty()) {
    std::fprintf(stderr, "ravx_level: %s holds no pieces\n", argv[1]);
    return 1;
  }
  for (const auto& vb : level.vertices)
    if (vb.size() > 65536) {
      std::fprintf(stderr, "ravx_level: more than 65536 vertices in one buffer\n");
      return 1;
    }
  LightmapCoordinates(level);
  std::vector<sNode> nodes;
  std::vector<int> all(level.pieces.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = int(i);
  Build(level, nodes, all);
  const std::filesystem::path folder(argv[2]);
  std::filesystem::create_directories(folder);
  std::ofstream model(folder / "scene.sca"), occluders(folder / "scene.ocl"), details(folder / "scene.det");
  WriteModel(level, nodes, model);
  WriteOccluders(level, occluders);
  WriteDetails(level, details);
  if (!model || !occluders || !details || !WriteMinimap(level, folder / "minimap.tga", 256) ||
      !WriteMinimap(level, folder / "little.tga", 128)) {
    std::fprintf(stderr, "ravx_level: cannot write into %s\n", argv[2]);
    return 1;
  }
  return 0;
}
