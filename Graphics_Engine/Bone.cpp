/*
 * Reads a bone's section of a model text, ties its children to the model's bones and passes on
 * requests to bring a held-back pose up to date. Loading has two stages: UpLoad keeps only child
 * names, because the bones they name may not be read yet, and Link turns them into pointers. A
 * clone starts with null child pointers, so it needs a Link of its own.
 */
#include "Graphics_Engine/Bone.h"

#include <cstring>

#include "Graphics_Engine/AnimController.h"
#include "Graphics_Engine/ModelReader.h"
#include "Graphics_Engine/Primitive.h"
#include "kernel/FileParser.h"
#include "kernel/Log.h"

cBone::cBone() {
  for (cMatrix* m : {&matrix, &worldMatrix, &restMatrix, &inverseBindMatrix, &skinMatrix, &prevWorldMatrix,
                     &overrideMatrix})
    m->Ident();
}

int cBone::UpLoad(cFileParser* parser, const cPrimitive* model) {
  while (parser->GetToken(true)) {
    if (IsToken(parser, "}")) return 0;
    if (IsToken(parser, "Name")) {
      if (parser->GetToken(true)) name = parser->Token();
    } else if (IsToken(parser, "ChildNumber")) {
      // Must come before "Childs" in the text: the count starts at 0, so names read earlier are
      // refused, and a repeated count discards the names already gathered.
      if (!ReadCount(*parser, "CBONE: ChildNumber", MODEL_MAX_ITEMS, &childCount)) return -1;
      childs.assign(size_t(childCount), nullptr);
      childNames.clear();
    } else if (IsToken(parser, "Childs")) {
      while (parser->GetToken(true) && !IsToken(parser, "}")) {
        if (IsToken(parser, "{")) continue;
        if (int(childNames.size()) >= childCount) {
          logWrite("***\tCBONE: ChildNumber too small (%d < %d ) Primitive: %s Bone: %s!", childCount,
                   int(childNames.size()), model && model->GetName() ? model->GetName() : "", name.c_str());
          return -1;
        }
        childNames.push_back(parser->Token());
      }
    } else if (IsToken(parser, "Matrix")) {
      if (!ReadFloats(*parser, "CBONE: Matrix", matrix.m, 16)) return -1;
    } else if (IsToken(parser, "Target")) {
      target = 1;
      while (parser->GetToken(true) && !IsToken(parser, "}")) {
        if (IsToken(parser, "{")) continue;
        // The word after "Type" becomes the current token and falls through to the tests below, so
        // "Type Vectors" goes straight on to read the six numbers.
        if (IsToken(parser, "Type") && parser->GetToken(true)) targetType = parser->Token();
        // The type's own name opens its block too.
        if (IsToken(parser, "Vectors")) {
          if (!ReadFloats(*parser, "CBONE: Vectors", vectors, 6)) return -1;
        } else if (IsToken(parser, "Cylinder") || IsToken(parser, "Sphere")) {
          const bool isCylinder = IsToken(parser, "Cylinder");
          (isCylinder ? cylinder : sphere) = 1;
          while (parser->GetToken(true) && !IsToken(parser, "}")) {
            float* field = nullptr;
            if (IsToken(parser, "Stretch")) field = &stretch;
            if (IsToken(parser, "Length")) field = &length;
            if (IsToken(parser, "Pos")) field = &spherePos;
            if (IsToken(parser, "Size")) field = &sphereSize;
            if (field && !ReadFloat(*parser, field)) return -1;
          }
        }
      }
    }
  }
  return -1;
}

void cBone::Link(const cPrimitive* model) {
  // Takes the larger of the announced count and the names read; slots without a name stay null.
  childs.assign(childNames.size() > size_t(childCount) ? childNames.size() : size_t(childCount), nullptr);
  for (size_t i = 0; i < childNames.size(); ++i) childs[i] = model ? model->SearchBone(childNames[i].c_str()) : nullptr;
}

void cBone::SetLocalMatrix(const cMatrix* m) {
  if (!m) return;
  overrideMatrix = *m;
  overrideSet = 1;
}

// Everything tied to the source skeleton is cleared after the plain copy. Left in place, the
// pointers would lead the clone into another model's bones and animation.
void cBone::Clone(cBone* out) const {
  *out = *this;
  out->childs.assign(childs.size(), nullptr);
  out->parent = nullptr;
  out->overrideSet = 0;
  out->poseLocal = out->poseFrame = nullptr;
  out->poser = nullptr;
}

bool cBone::IsPoseBehind() const { return poser && poser->IsPoseBehind(); }

// Returns true only when PoseNow was called, which tells the caller that matrices it read earlier
// may be stale.
bool cBone::CatchUpPose() {
  if (!IsPoseBehind()) return false;
  poser->PoseNow();
  return true;
}
