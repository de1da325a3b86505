// The static geometry of a level: a tree of leaves with boxes, the leaves holding triangle lists that name a vertex
// buffer and a material. Each frame the tree is walked against the view frustum and the level's occluders, the
// visible lists are sorted into batches of one vertex buffer and material, their indices copied into one dynamic
// index array, and each batch is drawn with one call, through the lightmap vertex shader when the device has
// shaders. Other objects ask it whether a box can be seen. The section is outside input and is checked when it
// ends, so the walk from leaf 0 is a tree and every index lies inside its vertex buffer.
#pragma once
#include <memory>
#include <vector>

#include "Graphics_Engine/Frustum.h"
#include "Graphics_Engine/OcclusionCuller.h"
#include "Graphics_Engine/Radix.h"
#include "Graphics_Engine/ShaderData.h"
#include "kernel/Box.h"
#include "kernel/Types.h"

class cFileParser;
class cVBuffer;
class cIBuffer;

// Bounds of the section.
constexpr int ABT_MAX_BUFFERS = 4096;   // vertex buffers, materials
constexpr int ABT_MAX_LEAVES = 65536;
constexpr int ABT_MAX_LISTS = 65536;    // per leaf, and in the whole tree
constexpr int ABT_MAX_TRIANGLES = 1024 * 1024;  // in the whole tree

struct cABT_List {
  int vbuffer = 0;
  int material = 0;
  int triangleCount = 0;
  std::vector<u16> triangles;  // 3 per triangle
  int lowest = 100000, highest = -1;
};

struct cABT_leaf {
  int id = 0;
  int lastFailing = -1;
  cBox3d box;
  int left = -1, right = -1;
  int listCount = 0;
  std::vector<cABT_List> lists;
};

struct cABT_Drawable {
  int vbuffer, material, firstIndex, triangleCount, lowest, highest;
};

struct cABT_VBuffer {
  std::shared_ptr<cVBuffer> array;
  int baseVertex = 0;
  int vertexCount = 0;
  u32 format = 0;
};

class cABT {
 public:
  cABT();
  ~cABT() { Done(); }
  cABT(const cABT&) = delete;
  cABT& operator=(const cABT&) = delete;

  // Reads the section up to its "}": 0, or -1 (with a log line) when the text ends first, a block comes before or
  // beyond its count, or the tree breaks its rules.
  int UpLoad(cFileParser* parser, const char* textureFolder);
  int LoadVertexBuffer(cFileParser* parser);
  int LoadList(cFileParser* parser, cABT_List* list);
  // The occluders of the file named like `fileName` with "ocl" for its last three characters; -1 for a name of
  // fewer than three characters.
  int LoadOcclusion(const char* fileName);
  void Update();
  void Draw();
  int isVisible(const cBox3d& box) const;
  void Done();
  int Save(void*) const { return 0; }

  int GetBatchCount() const { return batchCount; }
  const cABT_Drawable& GetBatch(int i) const { return batches[size_t(i)]; }
  int GetVisibleCount() const { return visibleCount; }
  const cABT_List& GetVisible(int i) const { return *visible[size_t(i)]; }
  int GetMaximumListNumber() const { return maximumListNumber; }
  int GetLeafCount() const { return int(leaves.size()); }
  const cABT_leaf& GetLeaf(int i) const { return leaves[size_t(i)]; }
  const cABT_VBuffer& GetVBuffer(int i) const { return vbuffers[size_t(i)]; }
  int GetTotalTriangles() const { return totalTriangles; }
  bool DrawsOnlyOpaque() const;
  u32 GetVertexShader() const { return vertexShader; }
  cIBuffer* GetIndexArray() const { return indexArray.get(); }
  const sFrustrum& GetFrustum() const { return frustum; }
  cOcclusionCuller& GetCuller() { return culler; }

 private:
  int LoadLeaf(cFileParser* parser, cABT_leaf* leaf);
  bool Check() const;
  bool ShaderPath() const;

  int maximumListNumber = 0;
  std::shared_ptr<cIBuffer> indexArray;
  int visibleCount = 0;
  std::vector<const cABT_List*> visible;
  int batchCount = 0;
  std::vector<cABT_Drawable> batches;
  int vbufferCount = -1;
  std::vector<cABT_VBuffer> vbuffers;
  int materialCount = -1;
  std::vector<cShaderData> materials;
  int leafCount = -1;
  std::vector<cABT_leaf> leaves;
  int vbuffersRead = 0, materialsRead = 0, leavesRead = 0, listsRead = 0, totalLists = 0;
  sFrustrum frustum;
  cOcclusionCuller culler;
  cRadix radix;
  int totalTriangles = 0;
  u32 vertexShader = u32(-1);
  struct sSortKeys {
    u32 highest, lowest, material, vbuffer;
  };
  std::vector<sSortKeys> sortKeys;
};
