// The geometry of a model: meshes made of sub-meshes, each one material with its vertex streams, 16-bit indices
// and, for skinned models, the weight maps that tie its vertices to bones. Meshes are read from the "cMesh" and
// "cSubMesh" sections of a model, get hardware arrays, are drawn with a level-of-detail test and may ask the physics
// for a static body. Heavy data is shared with clones through shared pointers, so clones and their source can go
// in either order.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Graphics_Engine/ShaderData.h"
#include "kernel/Box.h"
#include "kernel/Matrix.h"
#include "kernel/MemoryPool.h"
#include "kernel/ObjectData.h"
#include "kernel/Types.h"

class cFileParser;
class cPrimitive;
class cBone;
class cVBuffer;
class cIBuffer;

// Reads a "Shader" section into `data`; false when the current token is not "Shader" or the text ends inside it.
bool LoadShaderData(cFileParser* parser, const char* textureFolder, cShaderData* data);
// Renderer arrays given back to the renderer that made them when their last user goes (and not after it is gone).
std::shared_ptr<cVBuffer> MakeVertexArray(u32 format, int count, bool dynamic);
std::shared_ptr<cIBuffer> MakeIndexArray(int count, bool dynamic);

class cBoneWM {
 public:
  // 0 at "}", -1 for a vertex count of 0 (nothing read), a weight count that does not match, or the end of the text.
  int UpLoad(cFileParser* parser, int vertexCount);
  std::vector<float> weights;
  cBone* bone = nullptr;  // found by name at linking; null when the model has no such bone
  int vertexCount = 0;
  std::string boneName;
};

class cSubMesh_MemoryPool;
class cMesh_MemoryPool;

template <class T>
using tShared = std::shared_ptr<std::vector<T>>;

class cSubMesh {
 public:
  cSubMesh();
  ~cSubMesh();
  cSubMesh(const cSubMesh&) = delete;
  cSubMesh& operator=(const cSubMesh&) = delete;
  // Every model copy makes its sub-meshes and meshes anew: both come from their class's pool.
  static void* operator new(size_t size);
  static void operator delete(void* pointer, size_t size);
  static cSubMesh_MemoryPool& mem_pool();

  // 0 at "}", -1 on an error or at the end of the text.
  int Load(cFileParser* parser, const char* textureFolder);
  u32 GetFVF() const;
  void Link(const cPrimitive* model);
  void CreateHardwareRepresentation(u32 staticFormat, u32 dynamicFormat, bool dynamicIndices, bool flag);
  void UpdateDynamicVertexDatas();
  void UpdateStaticVertexDatas();
  void UpdateDynamicIndexDatas();
  void Update();
  void LoadVS();
  void StartVS();
  void GenerateResultMatrixBuffer();
  void Draw();
  void Clone(cSubMesh* out) const;
  int PrimitiveCount() const;

  std::string name;
  cShaderData material;
  int vertexCount = 0;
  tShared<float> positions, restPositions, normals, restNormals;
  tShared<float> texture[4];
  tShared<u32> colors;
  tShared<float> blendWeights;
  tShared<u32> packedIndices;
  std::shared_ptr<std::vector<cBoneWM>> weightMaps;
  int weightMapCount = 0;
  std::vector<int> boneSet;  // bone ids of the vertex-shader skinning
  int indexCount = 0;
  tShared<u16> indices;
  bool matricesBuilt = false;
  std::vector<const cMatrix*> boneMatrices;
  int type = 0;
  std::shared_ptr<cVBuffer> staticArray, dynamicArray;
  std::shared_ptr<cIBuffer> indexArray;
  int staticFirst = 0;
  u32 staticMask = 0;
  int dynamicFirst = 0;
  u32 dynamicMask = 0;
  int firstIndex = 0;
  bool dynamicIndices = false;
  cBox3d box;
  int weightMapsRead = 0;
  u32 vertexShader = 0;
  int weightsPerVertex = 0;
  bool hardwareFlag = false;
  const cPrimitive* model = nullptr;
  // The texture references this sub-mesh's material sections took (texture and name), shared with its clones and
  // given back to the renderer that made them when the last of them goes.
  std::shared_ptr<std::vector<std::pair<sTexture*, std::string>>> textureRefs;

 private:
  // Writes the components of `mask` of every vertex in their order into `out`.
  void WriteVertices(u8* out, u32 mask) const;
  void HoldMaterialTextures();
};

class cMesh {
 public:
  cMesh() { requestMatrix.Ident(); }
  cMesh(const cMesh&) = delete;
  cMesh& operator=(const cMesh&) = delete;
  static void* operator new(size_t size);
  static void operator delete(void* pointer, size_t size);
  static cMesh_MemoryPool& mem_pool();

  // 0 at the section's "}", -1 on an error or at the end of the text.
  int UpLoad(cFileParser* parser, const char* textureFolder);
  void CreateGraphicsRepresentation(u32 staticFormat, u32 dynamicFormat, bool dynamicIndices, bool flag);
  bool CreatePhysicsRepresentation(const cMatrix* matrix);
  void Link(const cPrimitive* model);
  bool GetLOD(const cMatrix* matrix) const;
  void SetLODMode(float factor) { lodFactor = factor; }
  void SetActLODLevel(int level) { forcedLevel = level; }
  void Draw();
  void DrawMesh(const char* part);
  void DrawFast();
  void Update();
  void UpdateStatic();
  cSubMesh* SearchSubMesh(const char* name) const;
  void Clone(cMesh* out) const;
  int Save(void*) const { return 0; }
  int VertexNumber() const;
  // Whether the camera distance to `position` (scaled by the LOD factor) lies in LODMin < d <= LODMax.
  bool InRange(const cVector& position) const;

  std::string name;
  int subMeshCount = 0;
  int lodLevel = -1;
  float lodMin = 0.0f, lodMax = 0.0f;
  std::vector<std::unique_ptr<cSubMesh>> subMeshes;
  int physicsSize = 0;
  tShared<u8> physics;
  sObjectData request;
  cMatrix requestMatrix;
  cBox3d box;
  cBox2d groundBox;
  int subMeshesRead = 0;
  float lodFactor = 0.0f;
  int forcedLevel = -1;
  bool skinning = false;

  static u32 GlobalPhysicsID;

 private:
  bool DrawsAtCurrentMatrix() const;
  void DrawSubMeshes();
};

DECLARE_MEMORY_POOL(cSubMesh_MemoryPool, cSubMesh)
DECLARE_MEMORY_POOL(cMesh_MemoryPool, cMesh)
