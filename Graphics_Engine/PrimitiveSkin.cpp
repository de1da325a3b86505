// A model as a skeleton for the animation code, and the skinning set-up: attaching the skin controller and, for
// vertex-shader skinning, regrouping sub-meshes so that every draw's bones fit the shader's constant registers.
#include <memory>
#include <vector>

#include "Graphics_Engine/Primitive.h"
#include "Graphics_Engine/Render.h"
#include "Graphics_Engine/SkinController.h"
#include "Graphics_Engine/SkinRegroup.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"

namespace {

// The one layout the skinning shaders are declared for: position with three weights and packed indices, normal,
// texture set 0.
constexpr u32 VS_SKIN_ARRAY_FORMAT = 0xC013;

// With vertex-shader skinning a boned sub-mesh gets its arrays only in the skinning set-up; a clone copied from its
// model before that set-up has none.
bool ArraysBuilt(const cPrimitive& p) {
  for (const auto& mesh : p.meshes)
    for (const auto& sub : mesh->subMeshes)
      if (sub->vertexCount > 0 && sub->positions && !sub->staticArray && !sub->dynamicArray) return false;
  return true;
}

}  // namespace

int cPrimitive::BoneIndex(const cBone* bone) const {
  if (!bone || bones.empty() || bone < bones.data() || bone >= bones.data() + bones.size()) return -1;
  return int(bone - bones.data());
}

int cPrimitive::GetSkeletonRoot() const { return BoneIndex(rootBone); }

int cPrimitive::FindSkeletonBone(const char* name) const { return BoneIndex(SearchBone(name)); }

void cPrimitive::SetBoneBindPose(u32 bone, const sAnimBindPose& bind) {
  cBone& b = bones[bone];
  b.restMatrix = bind.parentRelRest;
  b.inverseBindMatrix = bind.inverseBind;
  b.restRotation = bind.rest.localRot;
  b.restTranslation = bind.rest.localTrans;
  b.parentRestRotation = bind.rest.parentRot;
  b.parentRestTranslation = bind.rest.parentTrans;
}

sAnimBindPose cPrimitive::GetBoneBindPose(u32 bone) const {
  const cBone& b = bones[bone];
  sAnimBindPose bind;
  bind.parentRelRest = b.restMatrix;
  bind.inverseBind = b.inverseBindMatrix;
  bind.rest.localRot = b.restRotation;
  bind.rest.localTrans = b.restTranslation;
  bind.rest.parentRot = b.parentRestRotation;
  bind.rest.parentTrans = b.parentRestTranslation;
  return bind;
}

cVector cPrimitive::GetBoneExtraAngles(u32 bone) const {
  const float* a = bones[bone].aim;
  return cVector(a[0], a[1], a[2]);
}

void cPrimitive::SetBoneAnimated(u32 bone, const sAnimBoneResult& r) {
  cBone& b = bones[bone];
  if (rootBone) ++rootBone->posesWritten;
  b.matrix = *r.local;
  b.skinMatrix = *r.skinning;
  b.previousTime = b.latestTime;
  b.latestTime = r.time;
  b.prevWorldMatrix = b.worldMatrix;
  b.worldMatrix = *r.world;
  b.poseLocal = r.poseLocal;
  b.poseFrame = r.poseOrientation;
}

void cPrimitive::AttachSkinController(cController* controller) {
  skinController = controller;
  if (controller) controller->Init(this);
  const bool vs = cVariables::GetInt("Graphics.UseVSSkinning") == 1;
  if (!hasBones || !vs) return;
  if (isClone && ArraysBuilt(*this)) {
    for (auto& mesh : meshes)
      for (auto& sub : mesh->subMeshes) sub->LoadVS();
    return;
  }
  cRender* render = cRender::TempRender;
  boneLimit = GetSkinBoneLimit(render ? render->GetMaxVertexShaderConst() : 96);
  cSkinController* skin = dynamic_cast<cSkinController*>(controller);
  for (auto& mesh : meshes) RegroupMesh(*mesh, skin);
  if (skin) skin->BuildTables(this, false);
}

void cPrimitive::RegroupMesh(cMesh& mesh, const cSkinController* skin) {
  // The new array grows as needed: the fixed room of eight groups per sub-mesh is not a limit here.
  std::vector<std::unique_ptr<cSubMesh>> regrouped;
  bool boned = false;
  for (auto& old : mesh.subMeshes) {
    const int mapNum = old->weightMaps ? int(old->weightMaps->size()) : 0;
    boned = boned || mapNum > 0;
    const std::vector<sSkinVertex>* table = skin ? skin->GetTable(old.get()) : nullptr;
    const bool list = old->type == 1 && old->indices && old->indexCount >= 3;
    if (mapNum <= boneLimit || !table || !list) {
      if (mapNum > boneLimit) logWrite("***\tSkinning: submesh %s keeps %d bones", old->name.c_str(), mapNum);
      old->boneSet.clear();
      for (int m = 0; m < mapNum; ++m) {
        const cBone* bone = (*old->weightMaps)[size_t(m)].bone;
        old->boneSet.push_back(bone ? bone->id : -1);
      }
      old->matricesBuilt = false;
      regrouped.push_back(std::move(old));
      continue;
    }
    const std::vector<int> indices(old->indices->begin(), old->indices->begin() + old->indexCount);
    const int triangles = old->indexCount / 3;
    const std::vector<sSkinGroup> groups =
        SplitByBones(indices.data(), triangles, table->data(), old->vertexCount, boneLimit);
    for (const sSkinGroup& g : groups) {
      auto sub = std::make_unique<cSubMesh>();
      old->Clone(sub.get());  // shares the vertex streams: the last sub-mesh to let go of them frees them
      sub->staticArray = nullptr;
      sub->dynamicArray = nullptr;
      sub->indexArray = nullptr;
      sub->staticMask = sub->dynamicMask = 0;
      sub->blendWeights = std::make_shared<std::vector<float>>(size_t(old->vertexCount) * 3, 0.0f);
      sub->packedIndices = std::make_shared<std::vector<u32>>(size_t(old->vertexCount), 0u);
      sub->indices = std::make_shared<std::vector<u16>>();
      for (int t : g.triangles)
        for (int c = 0; c < 3; ++c) sub->indices->push_back(u16(indices[size_t(t * 3 + c)]));
      sub->indexCount = int(sub->indices->size());
      sub->weightMaps = std::make_shared<std::vector<cBoneWM>>();
      for (int id : g.bones)
        for (const cBoneWM& wm : *old->weightMaps)
          if (wm.bone && wm.bone->id == id) {
            sub->weightMaps->push_back(wm);
            break;
          }
      sub->weightMapCount = sub->weightMapsRead = int(sub->weightMaps->size());
      sub->boneSet = g.bones;
      sub->model = this;
      RecomputeBlend(g, indices.data(), table->data(), old->vertexCount, sub->blendWeights->data(),
                     sub->packedIndices->data());
      regrouped.push_back(std::move(sub));
    }
  }
  mesh.subMeshes = std::move(regrouped);
  mesh.subMeshCount = int(mesh.subMeshes.size());
  for (auto& sub : mesh.subMeshes) sub->LoadVS();
  mesh.CreateGraphicsRepresentation(VS_SKIN_ARRAY_FORMAT, 0, false, boned);
}
