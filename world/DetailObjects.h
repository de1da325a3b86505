// Detail objects: the small decoration meshes of a level (grass, stones) drawn instanced. Every mesh is stored
// `batch` times over in one vertex array per texture, each copy tagged with its constant base, and the vertex
// shader "Shaders/details.vso" places each copy with the instance matrix it finds in the constants, so one indexed
// draw renders a whole batch. The instances are sorted once into an 8 x 8 grid of cells over their extent; each
// frame only the cells whose bounds touch the view frustum and whose middle is within the detail distance are drawn,
// and of a cell the frustum cuts only the instances whose own bounds touch it (a block outside covers no pixel).
#pragma once
#include <vector>

#include "Graphics_Engine/ModelReader.h"
#include "Graphics_Engine/ShaderData.h"
#include "kernel/Box.h"
#include "kernel/Matrix.h"
#include "kernel/Types.h"
#include "kernel/Vector.h"

class cCamera;
class cIBuffer;
class cMesh;
class cPrimitive;
class cVBuffer;

constexpr int DETAIL_MAX_TEXTURES = 16;
constexpr int DETAIL_TEXTURE_NAME = 268;
constexpr int DETAIL_CELLS = 8;  // per axis
constexpr int DETAIL_FIRST_INSTANCE_CONSTANT = 8;
// A group whose copies need more indices than this (as many as one sub-mesh of a model file may hold) gets no
// arrays and is not drawn.
constexpr int DETAIL_MAX_GROUP_INDICES = MODEL_MAX_INDICES;

struct sDetailInstance {
  int index = 0;  // in the structure
  cMatrix matrix;
  float colour[3] = {0, 0, 0};  // 0..1
  cBox3d bounds;  // its mesh placed with its matrix
};

struct sDetailCell {
  u8 visible = 0;
  int planes = 0;  // set each frame for a visible cell: the frustum planes its bounds straddle
  cVector centre{0, 0, 0};
  cBox3d bounds;  // the cell's instances with their whole mesh; empty for a cell without instances
  float x0 = 0, x1 = 0, z0 = 0, z1 = 0;
  int instanceCount = 0;
  std::vector<sDetailInstance> instances;
};

struct sDetailMesh {
  char name[256] = {};
  int firstIndex = 0, firstVertex = 0;  // where its copies start in the group's arrays
  int indexCount = 0, vertexCount = 0;  // per batch: the mesh's counts x batch
  sDetailCell cells[DETAIL_CELLS * DETAIL_CELLS];  // cell (i, k) at i * 8 + k
  const cMesh* mesh = nullptr;
};

struct sDetailGroup {
  cVBuffer* vertices = nullptr;
  cIBuffer* indices = nullptr;
  int firstVertex = 0, firstIndex = 0;
  int vertexTotal = 0, indexTotal = 0;
  cShaderData material;
  int meshCount = 0;
  std::vector<int> meshIndices;  // in the structure
  std::vector<sDetailMesh> meshes;
};

// The vertex of the group arrays: position, normal, the mesh's texture set, then the copy's constant base.
struct sDetailVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
  float base, unused;
};
static_assert(sizeof(sDetailVertex) == 40);

class cDetailObjects {
 public:
  cDetailObjects() = default;
  cDetailObjects(const cDetailObjects&) = delete;
  cDetailObjects& operator=(const cDetailObjects&) = delete;
  ~cDetailObjects() { Done(); }

  void SetUp(cPrimitive* structure, float red, float green, float blue);
  // The detail distance from "Details.LOD1".."LOD4" by "Graphics.EffectQuality" (3 .. 0).
  void ApplySettings();
  void Draw(const cCamera* camera);
  void Done();
  int FindTexture(const char* name) const;

  bool Enabled() const { return enabled != 0; }
  unsigned Batch() const { return batch; }
  float DetailDistance() const { return detailDistance; }
  const std::vector<sDetailGroup>& Groups() const { return groups; }
  int TextureCount() const { return textureCount; }

 private:
  bool BuildGeometry(sDetailGroup& group, bool software);
  void Flush(sDetailGroup& group, const sDetailMesh& mesh, int gathered);

  int enabled = 0;
  cPrimitive* structure = nullptr;
  u32 vertexShader = 0;
  float colour[3] = {0, 0, 0};
  float detailDistance = 0;
  char textureNames[DETAIL_MAX_TEXTURES][DETAIL_TEXTURE_NAME] = {};
  int textureCount = 0;
  std::vector<sDetailGroup> groups;
  unsigned batch = 0;
  std::vector<float> constants;  // 4 x 4 floats per gathered instance
};
