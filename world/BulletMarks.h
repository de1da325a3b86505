// Bullet holes: a small textured square laid onto the level polygons around each bullet hit, lit once from the
// light grid. Each texture keeps a ring of triangles written in place; the oldest marks go when the ring is full.
#pragma once
#include <memory>
#include <vector>

#include "Graphics_Engine/ShaderData.h"
#include "kernel/Plane.h"
#include "kernel/Types.h"
#include "kernel/Vector.h"

class cCollision;
class cIBuffer;
class cLightGrid;
class cPhEngine;
class cVBuffer;
struct sTexture;

constexpr int BULLET_MARK_TYPES = 7;
constexpr int BULLET_MARK_RING_TRIANGLES = 10000;
constexpr int BULLET_MARK_MAX_RING = 21000;
constexpr int BULLET_MARK_MAX_VERTICES = 64;
constexpr int BULLET_MARK_MAX_POLYGONS = 20;

// The vertex as the ring's array holds it (position, diffuse ARGB, one texture set: 24 bytes).
struct sBulletMarkVertex {
  float x, y, z;
  u32 colour;
  float u, v;
};
static_assert(sizeof(sBulletMarkVertex) == 24);

class cBulletMarks {
 public:
  struct sRing {
    sTexture* texture = nullptr;
    int capacity = 0;  // triangles
    int firstVertex = 0;
    int firstIndex = 0;
    cVBuffer* vertices = nullptr;
    cIBuffer* indices = nullptr;
    int firstLive = 0;
    int liveCount = 0;
  };
  struct sType {
    sRing* ring;
    int columns, row, rows;
    float size, spread;
    int material;  // the surface material the type is for
  };

  cBulletMarks() = default;
  cBulletMarks(const cBulletMarks&) = delete;
  cBulletMarks& operator=(const cBulletMarks&) = delete;
  ~cBulletMarks() { Done(); }

  void Init(cLightGrid* grid);
  void Done();
  // Lays a mark for a bullet hit on the level (nothing for a surface that takes none). Without a world it only
  // takes its draw of the shared random sequence.
  void AddMark(const cCollision* hit, cPhEngine* world);
  // Writes n (1 to 32) triangles after the ring's newest, dropping the oldest first when the ring would fill.
  static void AddTriangles(sRing* ring, const sBulletMarkVertex* vertices, int n);
  void Draw();
  // Meets Draw's state with each ring's texture once while the renderer warms them (cRender::WarmDraws).
  void Warm();

  // The ring of a texture name, made with a capacity clamped to 1 .. 21000 triangles.
  sRing* AddRing(const char* name, int capacity);
  // The type of a surface material, or null.
  const sType* TypeOf(int material) const;
  const std::vector<std::unique_ptr<sRing>>& Rings() const { return rings; }
  // The staging vertices of the last mark.
  int VertexTotal() const { return vertexTotal; }
  const sBulletMarkVertex* Staging() const { return staging; }
  // The tangent axes of a unit direction: A1 away from the axis N lies nearest to, and A2 = N x A1.
  static void Basis(const cVector& n, cVector* a1, cVector* a2);
  // The vertex colour of a light-grid colour: each channel trunc(0.75 c + 63), alpha 0x7F.
  static u32 MarkColour(const cVector& light);

 private:
  bool AddFan(int n, const cVector* corners);

  sType types[BULLET_MARK_TYPES] = {};
  std::vector<std::unique_ptr<sRing>> rings;
  cLightGrid* grid = nullptr;
  cShaderData material;

  // The mark being built.
  cVector position{0, 0, 0}, normal{0, 0, 0}, axis1{0, 0, 0}, axis2{0, 0, 0};
  float size = 0, columnsInverse = 0, rowsInverse = 0, cu = 0, cv = 0;
  u32 colour = 0;
  cPlane planes[6] = {};
  int vertexTotal = 0;
  sBulletMarkVertex staging[BULLET_MARK_MAX_VERTICES] = {};
};
