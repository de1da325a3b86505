// Deforms skinned sub-meshes on the processor: each vertex follows up to four bones with weights. At attach time it
// also fills the blend weights and packed bone indices that vertex-shader skinning reads.
#pragma once
#include <vector>

#include "Graphics_Engine/Object.h"
#include "kernel/Matrix.h"
#include "kernel/Types.h"
#include "kernel/Vector.h"

class cPrimitive;
class cSubMesh;

constexpr int SKIN_INFLUENCE_MAX = 4;

// One vertex's influences, in the order of the sub-mesh's weight maps.
struct sSkinVertex {
  int num;
  const cMatrix* bones[SKIN_INFLUENCE_MAX];  // the bones' skinning matrices
  int boneIds[SKIN_INFLUENCE_MAX];
  float weights[SKIN_INFLUENCE_MAX];
};

// One weight map as the skinning reads it: a weight per vertex for one bone. A bone missing at linking has no matrix
// and adds no influence.
struct sSkinWeightMap {
  const float* weights;
  u32 weightNum;
  int boneId;
  const cMatrix* skinning;
};

class cSkinController : public cController {
 public:
  // Builds the blend tables of every skinned sub-mesh of the model and fills their blend weights, packed indices and
  // weights-per-vertex counts.
  bool Init(cObject* object) override;
  // Skins every sub-mesh with a blend table on the processor.
  bool Update(cObject* object) override;
  void Done();
  // Rebuilds the blend tables (after the sub-meshes were regrouped) without touching the blend data.
  void BuildTables(cPrimitive* model, bool fillBlend);
  const std::vector<sSkinVertex>* GetTable(const cSubMesh* sub) const;

  // Fills the blend table, the first three weights of each vertex, its packed indices (byte n = 3 x the place of its
  // n-th bone in the weight-map list) and the largest influence count.
  static void BuildBlendTable(const sSkinWeightMap* maps, u32 mapNum, u32 vertexNum, sSkinVertex* table,
                              float* blendWeights, u32* packedIndices, u32& weightsPerVertex);
  // Positions and normals (either may be null) through the influences' skinning matrices; a vertex without influences
  // is left as is.
  static void Skin(const sSkinVertex* table, u32 vertexNum, const cVector* positions, const cVector* normals,
                   cVector* outPositions, cVector* outNormals);

  int unknown = -1;
  cPrimitive* model = nullptr;

 private:
  struct sSkinnedSubMesh {
    cSubMesh* sub;
    std::vector<sSkinVertex> table;
  };
  std::vector<sSkinnedSubMesh> skinned;
};
