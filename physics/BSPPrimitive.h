// The static collision primitives: the base that the world's primitive list and the level tree hold, and the
// level polygon (one per hull triangle) whose cPPoly part the queries hand out.
#pragma once
#include "kernel/Box.h"
#include "physics/PPoly.h"
#include "physics/PhBase.h"

class cBSPPrimitive : public cPhBase {
 public:
  u32 stamp = 0;  // the last query or tick that met this primitive

  virtual void Draw() {}
  virtual bool IntersectsBox(const cBox3d& box) = 0;
};

// The id word holds the face flags: categories in bits 16-19, material in bits 0-3, PH_TYPE_STATIC_BODY for a
// polygon of a body.
class cBSPPoly : public cBSPPrimitive, public cPPoly {
 public:
  cBSPPoly() = default;
  explicit cBSPPoly(cPhBase* owner_) {
    owner = owner_;
    id = owner_ ? owner_->id : 0;
  }
  bool IntersectsBox(const cBox3d& box) override;

  // Corners, then the face normal, the inward edge normals and the reach.
  void SetCorners(const cVector& a, const cVector& b, const cVector& c);

  // The corners' box grown by this polygon's share of the rounding slack of a segment test (see SegmentReach):
  // a segment whose box stays off it cannot hit the polygon, whatever the rounding.
  cBox3d reach;

 private:
  using cPoly::Set;  // the reach follows the corners: they change through SetCorners only
};
