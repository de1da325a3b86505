// Regrouping of skinned sub-meshes for vertex-shader skinning: a shader holds only as many bones as the device has
// constant registers, so a sub-mesh whose bones do not fit is split by its triangles into groups whose bone sets
// fit. These are the steps on plain index and influence tables; the model applies them to its sub-meshes.
#pragma once
#include <vector>

#include "Graphics_Engine/SkinController.h"
#include "kernel/Types.h"

constexpr int SKIN_TRIANGLE_BONES = 12;
constexpr int SKIN_BONE_LIMIT_MAX = 24;
// Constant registers before the first bone's three (c0-c21: transform, lights, fog, camera).
constexpr int SKIN_FIRST_BONE_REGISTER = 22;

struct sBonesOfTriangle {
  int triangle;
  int bones[SKIN_TRIANGLE_BONES];  // -1 = empty
};

struct sIndexRelink {
  int oldIndex;  // -1 = empty
  int newIndex;
};

// One group of a split: its bone set and its triangles (numbers in the old sub-mesh, in sorted order).
struct sSkinGroup {
  std::vector<int> bones;
  std::vector<int> triangles;
};

// The bones one vertex shader holds with `registers` constant registers.
int GetSkinBoneLimit(int registers);

void AddToBonesOfTriangle(sBonesOfTriangle* triangle, int boneId);
// `set` has `limit` places; a full set is left unchanged.
void AddBoneToMesh(int* set, int limit, int boneId);
bool SearchBoneInMesh(const int* set, int limit, int boneId);
// The place of the index in a relink table of `size` entries, appended when new; -1 when the table is full.
int AddIndex(sIndexRelink* table, int size, int index);
void BuildNewSubMesh(int, int, int);

// Splits the triangles (three vertex indices each) into groups of at most `limit` bones; the groups grow as
// needed. Every triangle lands in exactly one group.
std::vector<sSkinGroup> SplitByBones(const int* indices, int triangleNum, const sSkinVertex* table, int vertexNum,
                                     int limit);
// Blend weights (three per vertex) and packed indices (byte k = 3 x the place of the vertex's bone k in the
// group's set) for every vertex the group's triangles use; the fourth weight is left to the shader.
void RecomputeBlend(const sSkinGroup& group, const int* indices, const sSkinVertex* table, int vertexNum,
                    float* blendWeights, u32* packedIndices);
