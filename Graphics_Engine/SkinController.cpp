/*
 * Deforms skinned sub-meshes by blending bone matrices per vertex. BuildTables turns the per-bone
 * weight maps of a sub-mesh into a per-vertex table through BuildBlendTable; Update then runs Skin
 * over those tables, starting from the rest streams each time, so deformation does not build up
 * from call to call. The tables point at the sub-meshes and at the bones' skinning matrices: new
 * matrix values are picked up by the next Update, but both must outlive the tables.
 */
#include "Graphics_Engine/SkinController.h"

#include "Graphics_Engine/Mesh.h"
#include "Graphics_Engine/Primitive.h"
#include "kernel/Log.h"

namespace {

// The cast relies on cVector having the layout of the stream's packed floats.
cVector* AsVectors(const tShared<float>& stream) {
  return stream ? reinterpret_cast<cVector*>(stream->data()) : nullptr;
}

}  // namespace

// A null object leaves the tables empty and still reports success.
bool cSkinController::Init(cObject* object) {
  model = object ? static_cast<cPrimitive*>(object->DynamicCast(&cPrimitive::myRTTI)) : nullptr;
  BuildTables(model, true);
  return true;
}

void cSkinController::BuildTables(cPrimitive* m, bool fillBlend) {
  skinned.clear();
  if (!m) return;
  std::vector<sSkinWeightMap> maps;
  std::vector<float> scratchWeights;
  std::vector<u32> scratchPacked;
  for (auto& mesh : m->meshes)
    for (auto& sub : mesh->subMeshes) {
      if (!sub->weightMaps || sub->weightMaps->empty() || sub->vertexCount <= 0 || !sub->positions) continue;
      const u32 n = u32(sub->vertexCount);
      maps.clear();
      // Maps without a bone stay in the list with a null matrix, so a place here equals the place
      // in the sub-mesh's weight maps, which the packed indices count by.
      for (const cBoneWM& wm : *sub->weightMaps)
        maps.push_back({wm.weights.data(), u32(wm.weights.size()), wm.bone ? wm.bone->id : -1,
                        wm.bone ? &wm.bone->skinMatrix : nullptr});
      sSkinnedSubMesh entry{sub.get(), std::vector<sSkinVertex>(n)};
      // Without fillBlend, or with either blend stream absent, the results go to scratch buffers
      // and the sub-mesh's blend data and weightsPerVertex stay unchanged.
      const bool own = fillBlend && sub->blendWeights && sub->packedIndices;
      scratchWeights.resize(size_t(n) * 3);
      scratchPacked.resize(n);
      // Reset for each sub-mesh because BuildBlendTable only raises it.
      u32 perVertex = 0;
      BuildBlendTable(maps.data(), u32(maps.size()), n, entry.table.data(),
                      own ? sub->blendWeights->data() : scratchWeights.data(),
                      own ? sub->packedIndices->data() : scratchPacked.data(), perVertex);
      if (own) sub->weightsPerVertex = int(perVertex);
      skinned.push_back(std::move(entry));
    }
}

bool cSkinController::Update(cObject*) {
  for (sSkinnedSubMesh& s : skinned) {
    cSubMesh& sub = *s.sub;
    Skin(s.table.data(), u32(s.table.size()), AsVectors(sub.restPositions), AsVectors(sub.restNormals),
         AsVectors(sub.positions), AsVectors(sub.normals));
  }
  return true;
}

void cSkinController::Done() { skinned.clear(); }

// The result points into the stored tables, so it is valid only until the next BuildTables or
// Done.
const std::vector<sSkinVertex>* cSkinController::GetTable(const cSubMesh* sub) const {
  for (const sSkinnedSubMesh& s : skinned)
    if (s.sub == sub) return &s.table;
  return nullptr;
}

void cSkinController::BuildBlendTable(const sSkinWeightMap* maps, u32 mapNum, u32 vertexNum, sSkinVertex* table,
                                      float* blendWeights, u32* packedIndices, u32& weightsPerVertex) {
  for (u32 v = 0; v < vertexNum; ++v) table[v].num = 0;
  for (u32 m = 0; m < mapNum; ++m) {
    const sSkinWeightMap& map = maps[m];
    if (!map.skinning || !map.weights) continue;
    const u32 n = map.weightNum < vertexNum ? map.weightNum : vertexNum;
    for (u32 v = 0; v < n; ++v) {
      // The negated test also skips a NaN weight. Each kept weight is above 0.001, so the sum
      // divided by below cannot be zero.
      if (!(map.weights[v] > 0.001f)) continue;
      sSkinVertex& s = table[v];
      // Influences are kept in map order, not by size: once four are stored, later ones are
      // dropped.
      if (s.num >= SKIN_INFLUENCE_MAX) {
        logWrite("***\t 4 vagy tobb bone/vertex!");
        continue;
      }
      s.bones[s.num] = map.skinning;
      s.boneIds[s.num] = map.boneId;
      s.weights[s.num] = map.weights[v];
      ++s.num;
    }
  }
  for (u32 v = 0; v < vertexNum; ++v) {
    sSkinVertex& s = table[v];
    if (s.num == 0) continue;
    // Scales the weights to a sum of one, which Skin depends on for two bones: 0.6 and 0.2 become
    // 0.75 and 0.25.
    float sum = 0.0f;
    for (int i = 0; i < s.num; ++i) sum += s.weights[i];
    if (sum != 1.0f)
      for (int i = 0; i < s.num; ++i) s.weights[i] /= sum;
  }
  for (u32 v = 0; v < vertexNum; ++v) {
    const sSkinVertex& s = table[v];
    if (u32(s.num) > weightsPerVertex) weightsPerVertex = u32(s.num);
    float* w = blendWeights + v * 3;
    w[0] = w[1] = w[2] = 0.0f;
    u32 packed = 0;
    for (int i = 0; i < s.num; ++i) {
      if (i < 3) w[i] = s.weights[i];
      // Each bone takes three registers, hence the factor: places 2 and 5 pack to 6 + (15 << 8) =
      // 3846.
      u32 place = 0;
      while (place < mapNum && maps[place].boneId != s.boneIds[i]) ++place;
      if (place == mapNum) logWrite("ID %d not found!", s.boneIds[i]);
      packed += (3 * place) << (8 * i);
    }
    packedIndices[v] = packed;
  }
}

void cSkinController::Skin(const sSkinVertex* table, u32 vertexNum, const cVector* positions, const cVector* normals,
                           cVector* outPositions, cVector* outNormals) {
  for (u32 v = 0; v < vertexNum; ++v) {
    const sSkinVertex& s = table[v];
    // Null positions skip the normals too, even if those are present.
    if (s.num == 0 || !positions || !outPositions) continue;
    const cVector& p = positions[v];
    const cVector n = normals ? normals[v] : cVector(0.0f, 0.0f, 0.0f);
    auto point = [&p](const cMatrix* m) {
      cVector r = p;
      r.Rotate(*m);
      return r;
    };
    auto direction = [&n](const cMatrix* m) {
      cVector r = n;
      r.Rotate_w0(*m);
      return r;
    };
    if (s.num == 1) {
      outPositions[v] = point(s.bones[0]);
      if (outNormals) outNormals[v] = direction(s.bones[0]);
    } else if (s.num == 2) {
      // The second stored weight is not read: the two always sum to one.
      const float w = s.weights[0];
      outPositions[v] = point(s.bones[0]) * w + point(s.bones[1]) * (1.0f - w);
      if (outNormals) outNormals[v] = direction(s.bones[0]) * w + direction(s.bones[1]) * (1.0f - w);
    } else {
      // With three or four influences each stored weight is read, including the fourth, which
      // blendWeights has no room for.
      cVector op(0.0f, 0.0f, 0.0f), on(0.0f, 0.0f, 0.0f);
      for (int i = 0; i < s.num; ++i) {
        op += point(s.bones[i]) * s.weights[i];
        on += direction(s.bones[i]) * s.weights[i];
      }
      outPositions[v] = op;
      if (outNormals) outNormals[v] = on;
    }
  }
}
