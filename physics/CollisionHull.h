// Collision hulls of static objects: the hull block read into world space, and one level polygon per triangle.
// A hull with a body (switchable objects) owns that body; its polygons collide only while the body is active.
#pragma once
#include <vector>

#include "kernel/Box.h"
#include "kernel/Matrix.h"
#include "physics/BSPPrimitive.h"

class cFileInfo;
class cCollision;
class cPhObject;

// Triangle flags of a hull block: material in bits 0-3, face categories in bits 4-7.
constexpr u32 HullFaceFlags(u16 flags) { return (u32((flags >> 4) & 0xF) << 16) | (flags & PH_FACE_MATERIAL); }

struct sHullHeader {
  u16 word1 = 0, word2 = 0;
  u32 word3 = 0;
  cVector v4{0, 0, 0}, v5{0, 0, 0};
  cVector v6{0, 0, 0};  // x: the response factor
};

class cCollisionHull : public cBSPPrimitive {
 public:
  cCollisionHull();
  ~cCollisionHull() override;
  cCollisionHull(const cCollisionHull&) = delete;
  cCollisionHull& operator=(const cCollisionHull&) = delete;

  void Draw() override {}
  bool IntersectsBox(const cBox3d& b) override { return box.HasCommonArea(b); }
  virtual int Query() { return 0; }
  // Answers the contact records after `before` up to `last` for the object and posts the strongest.
  virtual void Collide(cPhObject* object, cCollision* before, cCollision* last);
  virtual void Restart() {}

  // Reads the hull block into world space; false (logged) when the block is refused, leaving no triangles.
  bool Read(cFileInfo* reader, void* unused, float scale);
  void TransformPoint(cVector& out, const cVector& in) const;
  // One polygon per triangle, added to the world; frees the corner and flag arrays.
  void BuildPolygons(cPhBase* owner, bool ofBody);

  cBox3d box;
  cVector position{0, 0, 0};
  const cMatrix* matrix = nullptr;
  cMatrix matrixCopy;
  std::vector<float> corners;  // nine floats a triangle
  std::vector<u16> flags;
  cBSPPoly* polygons = nullptr;
  sHullHeader header;
  u16 triangleCount = 0;
};

class cBodyCollisionHull : public cCollisionHull {
 public:
  explicit cBodyCollisionHull(cPhObject* body);
  ~cBodyCollisionHull() override;
  void Draw() override { box.Draw(0xFFFF00); }

  cPhObject* body;
  cMatrix bodyMatrix;
};
