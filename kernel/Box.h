// Axis-aligned boxes: bounding boxes of meshes, models, level nodes, hulls and bodies. A box whose valid flag is
// clear is empty and the first point added makes it that point; the overlap and containment tests read only the
// bounds. Mind the edges: cBox2d::IsInside includes the maximum edges, cBox3d::IsInside excludes the maximum
// faces.
#pragma once
#include <cmath>

#include "kernel/Types.h"
#include "kernel/Vector.h"

// Grows one axis of a valid box to hold v.
inline void GrowBoxAxis(float v, float& lo, float& hi) {
  if (v < lo) {
    lo = v;
  } else if (v > hi) {
    hi = v;
  }
}

class cBox2d {
 public:
  float xmin, xmax, ymin, ymax;
  bool valid = false;

  cBox2d() {}  // empty; bounds left unset
  // Explicit bounds make a valid box, so that a later Add grows it instead of replacing it.
  cBox2d(float x1, float y1, float x2, float y2) : xmin(x1), xmax(x2), ymin(y1), ymax(y2), valid(true) {}

  // The bounds only; the valid flag is not changed.
  void Set(float x1, float y1, float x2, float y2) {
    xmin = x1;
    ymin = y1;
    xmax = x2;
    ymax = y2;
  }
  bool IsEmpty() const { return !valid; }
  void Invalidate() { valid = false; }

  void Add(float x, float y) {
    if (!valid) {
      xmin = xmax = x;
      ymin = ymax = y;
      valid = true;
      return;
    }
    GrowBoxAxis(x, xmin, xmax);
    GrowBoxAxis(y, ymin, ymax);
  }

  // Overlapping or touching.
  bool HasCommonArea(const cBox2d& b) const {
    if (b.xmax < xmin || b.ymax < ymin) return false;
    return !(b.xmin > xmax || b.ymin > ymax);
  }

  // Edges included.
  bool IsInside(float x, float y) const { return xmin <= x && x <= xmax && ymin <= y && y <= ymax; }

  // Whether the circle of radius r about (x, y) meets the rectangle.
  bool HasCommonArea(float x, float y, float r) const {
    if (xmin - r <= x && x <= xmax + r && ymin <= y && y <= ymax) return true;
    if (xmin <= x && x <= xmax && ymin - r <= y && y <= ymax + r) return true;
    const float corners[4][2] = {{xmin, ymin}, {xmax, ymin}, {xmin, ymax}, {xmax, ymax}};
    for (const auto& c : corners) {
      const float dx = c[0] - x;
      const float dy = c[1] - y;
      if (dx * dx + dy * dy <= r * r) return true;
    }
    return false;
  }

  float GetDiameter() const {
    const float dx = xmax - xmin;
    const float dy = ymax - ymin;
    return std::sqrt(dx * dx + dy * dy);
  }
};

class cBox3d {
 public:
  cVector min, max;
  bool valid = false;

  cBox3d() {}  // empty; corners left unset
  // Explicit corners make a valid box, so that a later Add grows it instead of replacing it.
  cBox3d(const cVector& lo, const cVector& hi) : min(lo), max(hi), valid(true) {}

  // The corners only; the valid flag is not changed.
  void Set(const cVector& lo, const cVector& hi) {
    min = lo;
    max = hi;
  }
  bool IsEmpty() const { return !valid; }
  void Invalidate() { valid = false; }

  void Add(const cVector& p) {
    if (!valid) {
      min = max = p;
      valid = true;
      return;
    }
    for (int k = 0; k < 3; ++k) GrowBoxAxis(p[k], min[k], max[k]);
  }

  // Overlapping or touching.
  bool HasCommonArea(const cBox3d& b) const {
    if (b.max.x < min.x || b.max.y < min.y || b.max.z < min.z) return false;
    return !(b.min.x > max.x || b.min.y > max.y || b.min.z > max.z);
  }

  // min <= p < max on every axis: the maximum faces are outside.
  bool IsInside(const cVector& p) const { return IsInside(p, min, max); }

  // Inside the box grown by r on all six sides, by the IsInside rule.
  bool HasCommonArea(const cVector& p, float r) const {
    const cVector grow(r, r, r);
    return IsInside(p, min - grow, max + grow);
  }

  float GetDiameter() const { return (max - min).Len(); }

  // This box lies within b (faces may touch).
  bool CanFitInto(const cBox3d& b) const {
    return min.x >= b.min.x && min.y >= b.min.y && min.z >= b.min.z && max.x <= b.max.x && max.y <= b.max.y &&
           max.z <= b.max.z;
  }

  // Whether part of the segment a-b lies in the box. Clips a and b against the faces as it goes, in a fixed
  // order of rejections and clips; on return they hold the segment as far as it was clipped.
  bool LineInBox(cVector& a, cVector& b) const;

  // Draws nothing: callers may ask for their boxes to be shown, this build shows none.
  void Draw(u32 colour) const {}

 private:
  static bool IsInside(const cVector& p, const cVector& lo, const cVector& hi) {
    return lo.x <= p.x && lo.y <= p.y && lo.z <= p.z && p.x < hi.x && p.y < hi.y && p.z < hi.z;
  }
};
