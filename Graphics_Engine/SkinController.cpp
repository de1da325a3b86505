#include "Graphics_Engine/SkinController.h"

#include "kernel/Log.h"

void cSkinController::BuildBlendTable(const sSkinWeightMap* maps, u32 mapNum, u32 vertexNum, sSkinVertex* table,
                                      float* blendWeights, u32* packedIndices, u32& weightsPerVertex) {
  for (u32 v = 0; v < vertexNum; ++v) table[v].num = 0;
  for (u32 m = 0; m < mapNum; ++m) {
    const sSkinWeightMap& map = maps[m];
    if (!map.skinning || !map.weights) continue;
    const u32 n = map.weightNum < vertexNum ? map.weightNum : vertexNum;
    for (u32 v = 0; v < n; ++v) {
      if (!(map.weights[v] > 0.001f)) continue;
      sSkinVertex& s = table[v];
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
    if (s.num == 0) continue;
    const cVector& p = positions[v];
    const cVector& n = normals[v];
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
      outNormals[v] = direction(s.bones[0]);
    } else if (s.num == 2) {
      // The second stored weight is not read: the two always sum to one.
      const float w = s.weights[0];
      outPositions[v] = point(s.bones[0]) * w + point(s.bones[1]) * (1.0f - w);
      outNormals[v] = direction(s.bones[0]) * w + direction(s.bones[1]) * (1.0f - w);
    } else {
      cVector op(0.0f, 0.0f, 0.0f), on(0.0f, 0.0f, 0.0f);
      for (int i = 0; i < s.num; ++i) {
        op += point(s.bones[i]) * s.weights[i];
        on += direction(s.bones[i]) * s.weights[i];
      }
      outPositions[v] = op;
      outNormals[v] = on;
    }
  }
}
