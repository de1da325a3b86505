// A tyre's five friction and force curves with their file names and friction factors, and the wheel dimensions the
// wheel fills in. The curves are named by the car's "tyre" option block and evaluated by the wheel.
#pragma once
#include "kernel/Function.h"

constexpr int TYRE_HALVING_STEPS = 101;

enum TyreCurves { TYRE_FRICTION_X, TYRE_FORCE, TYRE_DAMPING, TYRE_FRICTION_ROLL, TYRE_SLIP, TYRE_CURVES };

class cTyreModel {
 public:
  // Loads the five curves from their stored names; a missing curve is fatal.
  void LoadCurves();
  // The contact distance at the lateral offset x (-1..1) of the tread.
  float ContactValue(float x) const;
  void SetCurveName(TyreCurves which, const char* name);
  // The patch displacement at which the force curve reaches the limit, found by halving its range: it stops once
  // within 1 of the limit, or after TYRE_HALVING_STEPS steps; steps (when given) receives the number taken.
  float PatchAtForce(float limit, int* steps = nullptr) const;

  float radius = 0, effectiveRadius = 0, width = 0, teta = 0, invTeta = 0;
  cFunction curves[TYRE_CURVES];
  char names[TYRE_CURVES][FUNCTION_NAME_SIZE] = {};
  float slipFactor = 0.1f;
  float slipOffset = 0;
  // The "frictionZ" option's second value, then its first.
  float frictionZ[2] = {1.0f, 1.0f};
};
