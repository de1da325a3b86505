// A model of the scene graph: meshes, bones, mesh instances with lower-detail twins, locators, a bounding box and
// the vehicle physics blocks, read from a "cPrimitive" block, drawn with levels of detail (and the constants of
// vertex-shader skinning), cloned for every further copy, and asking the physics for its static collision one
// instance at a time.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Graphics_Engine/ABT.h"
#include "Graphics_Engine/AnimSkeleton.h"
#include "Graphics_Engine/Bone.h"
#include "Graphics_Engine/Mesh.h"
#include "Graphics_Engine/Object.h"
#include "kernel/Box.h"

class cPrimitive;

class cInstance {
 public:
  cInstance() { matrix.Ident(); }
  // 0 at "}", -1 at the end of the text.
  int UpLoad(cFileParser* parser, const cPrimitive* model);
  void Draw(const cMatrix* m);
  void DrawMesh(const char* part, const cMatrix* m);
  void SetLODMode(float factor) { lodFactor = factor; }
  int Save(void*) const { return 0; }
  // The mesh to draw at the current object matrix: the first of mesh, LOD1..3 in range, or none.
  cMesh* Choose() const;

  float lodFactor = 0.0f;
  std::string name;
  cMesh* mesh = nullptr;
  cMesh* lod[3] = {nullptr, nullptr, nullptr};
  cMatrix matrix;
  float color[3] = {0, 0, 0};
};

struct sLocator {
  int id = 0;
  float position[3] = {0, 0, 0};
  float direction[3] = {0, 0, 0};
};

// A model offers its bones to the animation code as a skeleton (PrimitiveSkin.cpp).
class cPrimitive : public cObject, public cAnimSkeleton {
 public:
  cPrimitive();
  ~cPrimitive() override;
  const cRTTI* GetRTTI() const override { return &myRTTI; }
  void UpLoaded(const char* file) override;
  int UpLoad(cFileParser* parser) override;
  int Save(cFile*) override { return 0; }
  bool canClone() const override { return !tree; }  // a level is loaded once
  void Clone(cObject** out) override;
  void Update() override;
  void Draw(cMatrix* m) override;

  cBone* SearchBone(const char* name) const;
  const cBone* SearchBoneById(int id) const;
  cMesh* SearchMesh(const char* name) const;
  cBone* SearchBoneLocalName(const char* name) const;
  void SetLODMode(float factor) { lodFactor = factor; }
  void SetActLODLevel(int level) { forcedLevel = level; }
  void SetLODModePre(float factor);
  int GetLOD() const;
  int GetVertexNumber() const;
  void GetLocator(int id, cVector* position, cVector* direction) const;
  // -1 when the level tree finds the box outside the view or occluded; 1 for a model without a tree.
  int isVisible(const cBox3d& b) const { return tree ? tree->isVisible(b) : 1; }
  // Every material of its meshes and level tree draws opaque (see MaterialDrawsOpaque).
  bool DrawsOnlyOpaque() const;
  bool CreatePhysicsRepresentation();
  void DrawMesh(const char* part, cMatrix* m);
  void UpdateSkin() {}
  void SetSkinController(cController* controller) { skinController = controller; }
  // Attaches the skin controller; with vertex-shader skinning it regroups the sub-meshes by bone sets.
  void AttachSkinController(cController* controller);

  // The skeleton.
  const char* GetSkeletonName() const override { return GetName(); }
  const cMatrix& GetSkeletonMatrix() const override { return matrix; }
  u32 GetSkeletonBoneNum() const override { return u32(bones.size()); }
  int GetSkeletonRoot() const override;
  int FindSkeletonBone(const char* name) const override;
  const char* GetSkeletonBoneName(u32 bone) const override { return bones[bone].name.c_str(); }
  u32 GetSkeletonChildNum(u32 bone) const override { return u32(bones[bone].childs.size()); }
  int GetSkeletonChild(u32 bone, u32 n) const override { return BoneIndex(bones[bone].childs[n]); }
  const cMatrix& GetBoneOwnMatrix(u32 bone) const override { return bones[bone].matrix; }
  const cMatrix& GetBoneWorldMatrix(u32 bone) const override { return bones[bone].worldMatrix; }
  void SetBoneBindPose(u32 bone, const sAnimBindPose& bind) override;
  sAnimBindPose GetBoneBindPose(u32 bone) const override;
  cVector GetBoneExtraAngles(u32 bone) const override;
  bool IsBoneFreeOrientation(u32 bone) const override { return bones[bone].freeOrientation != 0; }
  void SetBoneAnimated(u32 bone, const sAnimBoneResult& result) override;

  static const cRTTI myRTTI;
  static int RegisterFactory();
  static cObject* Factory(const char* file);

  u32 physicsCursor = 0;
  u8 hasBones = 0;
  std::vector<std::unique_ptr<cMesh>> meshes;
  int meshCount = 0;
  std::vector<cBone> bones;
  int boneCount = 0;
  cBone* rootBone = nullptr;
  std::vector<cInstance> instances;
  int instanceCount = 0;
  std::shared_ptr<std::string> textureLibrary;
  cMatrix matrix;
  cBox3d box;
  u8 directDraw = 0;
  int meshesRead = 0, instancesRead = 0, bonesRead = 0;
  std::shared_ptr<std::vector<u8>> carPhysics, wheelPhysics;
  std::shared_ptr<std::vector<sLocator>> locators;
  int locatorCount = 0, locatorsRead = 0;
  float lodFactor = 0.0f;
  int forcedLevel = -1;
  cController* skinController = nullptr;
  int boneLimit = 0;
  u8 isClone = 0;
  std::unique_ptr<cABT> tree;

 private:
  int ReadMesh(cFileParser* parser);
  void SetDrawConstants();
  void DrawMeshes(const char* part);
  void LinkAll();
  int BoneIndex(const cBone* bone) const;  // -1 for null or a bone of another model
  void RegroupMesh(cMesh& mesh, const class cSkinController* skin);
};
