// Detail objects: the small decoration meshes of a level (grass, stones). The instances are sorted once into an
// 8 x 8 grid of cells over their extent; each frame only the cells whose bounds touch the view frustum and whose
// middle is within the detail distance are drawn.
// Prebuilt (the default): at set-up every cell's instances of a mesh are placed in world space, lit and tinted into
// arrays of their own, and "Shaders/details_static.vso" draws a cell in one call; a draw's fixed cost outweighs the
// few blades of a cell the frustum leaves out.
// Instanced (when the prebuilt arrays would pass their budget): every mesh is stored `batch` times over in one
// vertex array per texture, each copy tagged with its constant base, and "Shaders/details.vso" places each copy
// with the instance matrix it finds in the constants, so one indexed draw renders a whole batch; of a cell the
// frustum cuts only the instances whose own bounds touch it are drawn.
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
struct sFrustrum;

constexpr int DETAIL_MAX_TEXTURES = 16;
constexpr int DETAIL_TEXTURE_NAME = 268;
constexpr int DETAIL_CELLS = 8;  // per axis
constexpr int DETAIL_FIRST_INSTANCE_CONSTANT = 8;
// A group whose copies need more indices than this (as many as one sub-mesh of a model file may hold) gets no
// arrays and is not drawn.
constexpr int DETAIL_MAX_GROUP_INDICES = MODEL_MAX_INDICES;
// The prebuilt arrays of all cells together (40 bytes a vertex, 2 an index); past either the details are instanced.
constexpr s64 DETAIL_MAX_PREBUILT_VERTICES = s64(1) << 20;
constexpr s64 DETAIL_MAX_PREBUILT_INDICES = s64(3) << 20;

struct sDetailInstance {
  int index = 0;  // in the structure
  cMatrix matrix;
  float colour[3] = {0, 0, 0};  // 0..1
  cBox3d bounds;  // its mesh placed with its matrix
};

// Prebuilt arrays of a group (16-bit indices): the instances of its cells in world space, cell after cell.
struct sDetailChunk {
  cVBuffer* vertices = nullptr;
  cIBuffer* indices = nullptr;
  int firstVertex = 0, firstIndex = 0;  // where the arrays start in the device's buffers
  int vertexCount = 0, indexCount = 0;
};

// A cell's instances in one chunk: index and vertex ranges within it.
struct sDetailPiece {
  int chunk = 0;
  int firstIndex = 0, indexCount = 0;
  int firstVertex = 0, vertexCount = 0;
};

struct sDetailCell {
  u8 visible = 0;
  int planes = 0;  // set each frame for a visible cell: the frustum planes its bounds straddle
  cVector centre{0, 0, 0};
  cBox3d bounds;  // the cell's instances with their whole mesh; empty for a cell without instances
  float x0 = 0, x1 = 0, z0 = 0, z1 = 0;
  int instanceCount = 0;
  std::vector<sDetailInstance> instances;
  std::vector<sDetailPiece> pieces;  // prebuilt only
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
  // Prebuilt: the meshes' cells in DetailCellOrder, so that neighbouring visible cells are one draw.
  std::vector<sDetailChunk> chunks;
};

// The prebuilt layout's s-th cell: along z in even columns and back in odd ones, so that the last cell of a column
// lies beside the first of the next.
constexpr int DetailCellOrder(int s) {
  const int i = s / DETAIL_CELLS, k = s % DETAIL_CELLS;
  return i * DETAIL_CELLS + (i % 2 ? DETAIL_CELLS - 1 - k : k);
}

// The vertex of the group arrays: position, normal, the mesh's texture set, then the copy's constant base. A
// prebuilt vertex holds its world position, its lit colour in place of the normal, and no base.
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

  // Whether the next SetUp may prebuild the cells (on by default; off draws instanced).
  void AllowPrebuilt(bool allow) { allowPrebuilt = allow; }
  void SetUp(cPrimitive* structure, float red, float green, float blue);
  // The detail distance from "Details.LOD1".."LOD4" by "Graphics.EffectQuality" (3 .. 0).
  void ApplySettings();
  void Draw(const cCamera* camera);
  void Done();
  int FindTexture(const char* name) const;

  bool Enabled() const { return enabled != 0; }
  bool Prebuilt() const { return prebuilt; }
  unsigned Batch() const { return batch; }
  float DetailDistance() const { return detailDistance; }
  const std::vector<sDetailGroup>& Groups() const { return groups; }
  int TextureCount() const { return textureCount; }

 private:
  bool BuildGeometry(sDetailGroup& group, bool software);
  bool PrebuiltFits() const;
  void BuildCells(sDetailGroup& group, bool software);
  void Flush(sDetailGroup& group, const sDetailMesh& mesh, int gathered);
  void DrawInstanced(const sFrustrum& frustum);
  void DrawPrebuilt();

  int enabled = 0;
  cPrimitive* structure = nullptr;
  u32 vertexShader = 0;
  bool allowPrebuilt = true, prebuilt = false;
  float colour[3] = {0, 0, 0};
  float detailDistance = 0;
  char textureNames[DETAIL_MAX_TEXTURES][DETAIL_TEXTURE_NAME] = {};
  int textureCount = 0;
  std::vector<sDetailGroup> groups;
  unsigned batch = 0;
  std::vector<float> constants;  // 4 x 4 floats per gathered instance
};
