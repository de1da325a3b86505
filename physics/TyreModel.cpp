#include "physics/TyreModel.h"

#include <cmath>

#include "kernel/TextField.h"

void cTyreModel::LoadCurves() {
  for (int i = 0; i < TYRE_CURVES; ++i) curves[i].Load(names[i]);
}

float cTyreModel::ContactValue(float x) const { return std::sqrt(1.001f - x * x) * radius + x * width * 0.5f; }

void cTyreModel::SetCurveName(TyreCurves which, const char* name) { CopyTextField(names[which], name); }
