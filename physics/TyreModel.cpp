/*
 * Loads a tyre's curves by their stored names and answers two questions for the wheel: contact
 * distance and patch displacement.
 */
#include "physics/TyreModel.h"

#include <cmath>

#include "kernel/TextField.h"

void cTyreModel::LoadCurves() {
  for (int i = 0; i < TYRE_CURVES; ++i) curves[i].Load(names[i]);
}

// The extra 0.001 keeps the root above 0 at x = 1 or -1, where it is about 0.032.
float cTyreModel::ContactValue(float x) const { return std::sqrt(1.001f - x * x) * radius + x * width * 0.5f; }

void cTyreModel::SetCurveName(TyreCurves which, const char* name) { CopyTextField(names[which], name); }

float cTyreModel::PatchAtForce(float limit, int* steps) const {
  const cFunction& curve = curves[TYRE_FORCE];
  const float end = curve.xMax;
  float m = end * 0.5f, lo = 0, hi = end;
  float f = curve.Value(m);
  int n = 0;
  while (n < TYRE_HALVING_STEPS) {
    ++n;
    // Halving this way relies on a force that rises with displacement.
    if (f > limit) {
      hi = m;
      m = (m + lo) * 0.5f;
    } else {
      lo = m;
      m = (m + hi) * 0.5f;
    }
    f = curve.Value(m);
    if (std::fabs(f - limit) <= 1.0f) break;
  }
  if (steps) *steps = n;
  return m;
}
