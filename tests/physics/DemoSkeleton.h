// The demo soldier's skeleton for the physics tests: the bone blocks of the cast's third-person model as the soldier
// tool writes it, linked, in the rest pose (each bone's model-space matrix as read).
#pragma once
#include <string>
#include <vector>

#include "Graphics_Engine/Bone.h"
#include "Graphics_Engine/Primitive.h"
#include "kernel/FileParser.h"
#include "tools/SoldierWriter.h"

namespace test {

// The root bone ("Soldier|Hips") of the cast's skeleton read into `model`; null when the text does not read.
inline cBone* DemoSkeleton(cPrimitive& model, const char* cast) {
  cFileParser parser;
  parser.Init(4096);
  const std::string text = soldier::ModelText(cast, false);
  parser.ParseString(text.c_str());
  // Only the skeleton: the bone blocks up to the root's name.
  while (parser.GetToken(true)) {
    const std::string key = parser.Token();
    if (key != "BoneNumber" && key != "cBone" && key != "RootBone") continue;
    if (model.UpLoad(&parser) < 0) return nullptr;
    if (key == "RootBone") break;
  }
  for (int id = 0; model.SearchBoneById(id); ++id) const_cast<cBone*>(model.SearchBoneById(id))->Link(&model);
  cBone* root = model.SearchBone("Soldier|Hips");
  if (!root) return nullptr;
  std::vector<cBone*> walk{root};
  while (!walk.empty()) {
    cBone* b = walk.back();
    walk.pop_back();
    b->worldMatrix = b->matrix;
    for (cBone* c : b->childs) walk.push_back(c);
  }
  return root;
}

}  // namespace test
