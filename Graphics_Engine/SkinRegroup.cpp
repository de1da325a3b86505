/*
 * Splits a skinned sub-mesh's triangles into groups with small bone sets and rewrites the blend
 * data to match. SplitByBones collects the bones of each triangle, sorts the triangles so that
 * similar bone sets lie together, then fills groups greedily; RecomputeBlend takes one finished
 * group and numbers bones by their place in it. Bone lists use -1 for an empty place and fill from
 * the front, so the first -1 ends a search and no bone id may be -1.
 */
#include "Graphics_Engine/SkinRegroup.h"

#include <algorithm>

#include "kernel/Log.h"

// With 40 registers this gives (40 - 22) / 3 = 6 bones; 96 gives 24, and larger counts stay there.
int GetSkinBoneLimit(int registers) {
  const int limit = (registers - SKIN_FIRST_BONE_REGISTER) / 3;
  if (limit < 0) return 0;
  return limit > SKIN_BONE_LIMIT_MAX ? SKIN_BONE_LIMIT_MAX : limit;
}

// Three corners with four influences each make at most 12 bones, so SplitByBones cannot fill the
// list beyond its end.
void AddToBonesOfTriangle(sBonesOfTriangle* triangle, int boneId) {
  for (int& b : triangle->bones) {
    if (b == boneId) return;
    if (b == -1) {
      b = boneId;
      return;
    }
  }
  logWrite("tobb mint 12 bone/triangle!");
}

void AddBoneToMesh(int* set, int limit, int boneId) {
  for (int i = 0; i < limit; ++i) {
    if (set[i] == boneId) return;
    if (set[i] == -1) {
      set[i] = boneId;
      return;
    }
  }
}

bool SearchBoneInMesh(const int* set, int limit, int boneId) {
  for (int i = 0; i < limit; ++i)
    if (set[i] == boneId) return true;
  return false;
}

int AddIndex(sIndexRelink* table, int size, int index) {
  for (int i = 0; i < size; ++i) {
    if (table[i].oldIndex == index) return i;
    if (table[i].oldIndex == -1) {
      table[i].oldIndex = index;
      table[i].newIndex = i;
      return i;
    }
  }
  return -1;
}

void BuildNewSubMesh(int, int, int) {}

std::vector<sSkinGroup> SplitByBones(const int* indices, int triangleNum, const sSkinVertex* table, int vertexNum,
                                     int limit) {
  std::vector<sBonesOfTriangle> tris(size_t(triangleNum > 0 ? triangleNum : 0));
  for (int t = 0; t < triangleNum; ++t) {
    sBonesOfTriangle& bt = tris[size_t(t)];
    bt.triangle = t;
    std::fill(std::begin(bt.bones), std::end(bt.bones), -1);
    for (int corner = 0; corner < 3; ++corner) {
      const int v = indices[t * 3 + corner];
      if (v < 0 || v >= vertexNum) continue;
      for (int k = 0; k < table[v].num && k < SKIN_INFLUENCE_MAX; ++k) AddToBonesOfTriangle(&bt, table[v].boneIds[k]);
    }
    // Descending order moves the -1 places to the end and makes equal bone sets compare equal in
    // the sort below.
    std::sort(std::begin(bt.bones), std::end(bt.bones), [](int a, int b) { return a > b; });
  }
  std::stable_sort(tris.begin(), tris.end(), [](const sBonesOfTriangle& a, const sBonesOfTriangle& b) {
    return std::lexicographical_compare(std::begin(a.bones), std::end(a.bones), std::begin(b.bones), std::end(b.bones));
  });

  std::vector<sSkinGroup> groups;
  std::vector<int> set(size_t(limit > 0 ? limit : 0), -1);
  sSkinGroup current;
  auto used = [&set]() { return int(std::count_if(set.begin(), set.end(), [](int b) { return b != -1; })); };
  auto close = [&]() {
    current.bones.assign(set.begin(), set.begin() + used());
    groups.push_back(std::move(current));
    current = sSkinGroup{};
    std::fill(set.begin(), set.end(), -1);
  };
  for (const sBonesOfTriangle& bt : tris) {
    int fresh = 0;
    for (int b : bt.bones)
      if (b != -1 && !SearchBoneInMesh(set.data(), limit, b)) ++fresh;
    // With limit 4, a set of 7, 5, 3 and a triangle using 7, 2, 1 give 3 + 2 = 5, so the group
    // closes first. The check for triangles keeps an empty group from being stored.
    if (!current.triangles.empty() && used() + fresh > limit) close();
    for (int b : bt.bones)
      if (b != -1) AddBoneToMesh(set.data(), limit, b);
    current.triangles.push_back(bt.triangle);
  }
  if (!current.triangles.empty()) close();
  return groups;
}

// The outputs use the old vertex numbers, so a vertex shared by two groups holds the values of the
// group run last; use separate buffers or copy the results out between groups.
void RecomputeBlend(const sSkinGroup& group, const int* indices, const sSkinVertex* table, int vertexNum,
                    float* blendWeights, u32* packedIndices) {
  for (int t : group.triangles)
    for (int corner = 0; corner < 3; ++corner) {
      const int v = indices[t * 3 + corner];
      if (v < 0 || v >= vertexNum) continue;
      const sSkinVertex& s = table[v];
      float* w = blendWeights + v * 3;
      w[0] = w[1] = w[2] = 0.0f;
      u32 packed = 0;
      for (int k = 0; k < s.num && k < SKIN_INFLUENCE_MAX; ++k) {
        if (k < 3) w[k] = s.weights[k];
        // For group bones 9, 6, 2, a vertex on bones 6 and 2 has places 1 and 2 and packs to
        // 0x0603.
        const auto at = std::find(group.bones.begin(), group.bones.end(), s.boneIds[k]);
        const u32 place = at == group.bones.end() ? 0 : u32(at - group.bones.begin());
        packed |= (3 * place) << (8 * k);
      }
      packedIndices[v] = packed;
    }
}
