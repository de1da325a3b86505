#include "kernel/Box.h"

namespace {

enum : u8 { AXIS_X = 1, AXIS_Y = 2, AXIS_Z = 4 };

// One step of the segment test: reject on a set of axes, or clip on one axis.
struct sLineStep {
  bool clip;
  u8 axes;  // rejection: the axes tested; clip: the one axis
};

// The order matters for where the ends land: reject on every axis, clip x, reject y z, clip z, reject x y,
// clip y, reject x z.
constexpr sLineStep kLineSteps[] = {
    {false, AXIS_X | AXIS_Y | AXIS_Z}, {true, AXIS_X}, {false, AXIS_Y | AXIS_Z}, {true, AXIS_Z},
    {false, AXIS_X | AXIS_Y},          {true, AXIS_Y}, {false, AXIS_X | AXIS_Z},
};

int AxisIndex(u8 axis) { return axis == AXIS_X ? 0 : axis == AXIS_Y ? 1 : 2; }

// Both ends at or beyond the maximum on one of the axes (all axes in order), then both below the minimum.
bool Rejected(const cVector& a, const cVector& b, const cVector& lo, const cVector& hi, u8 axes) {
  for (int k = 0; k < 3; ++k) {
    if ((axes & (1 << k)) && a[k] >= hi[k] && b[k] >= hi[k]) return true;
  }
  for (int k = 0; k < 3; ++k) {
    if ((axes & (1 << k)) && a[k] < lo[k] && b[k] < lo[k]) return true;
  }
  return false;
}

// Moves `end` to where the segment a-b crosses the plane at v on axis k, computed from the current ends.
void ClipTo(cVector& end, const cVector& a, const cVector& b, int k, float v) {
  const float s = (v - a[k]) / (b[k] - a[k]);
  end = a + (b - a) * s;
}

// When the ends straddle the minimum plane, the end below it moves onto it; then likewise for the maximum plane
// and the end beyond it.
void Clip(cVector& a, cVector& b, const cVector& lo, const cVector& hi, int k) {
  if ((a[k] - lo[k]) * (b[k] - lo[k]) < 0.0f) ClipTo(a[k] < lo[k] ? a : b, a, b, k, lo[k]);
  if ((a[k] - hi[k]) * (b[k] - hi[k]) < 0.0f) ClipTo(a[k] > hi[k] ? a : b, a, b, k, hi[k]);
}

}  // namespace

bool cBox3d::LineInBox(cVector& a, cVector& b) const {
  for (const sLineStep& step : kLineSteps) {
    if (step.clip) {
      Clip(a, b, min, max, AxisIndex(step.axes));
    } else if (Rejected(a, b, min, max, step.axes)) {
      return false;
    }
  }
  return true;
}
