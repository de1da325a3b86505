// Cubic splines: Catmull-Rom through four points (t runs from p1 to p2) and Hermite between two points with
// their tangents, for floats and per component for vectors. The vector forms write and return `result`, which
// may be one of the inputs.
#pragma once
#include "kernel/Vector.h"

float CatmullRom(float p0, float p1, float p2, float p3, float t);
float CatmullRomDerivative(float p0, float p1, float p2, float p3, float t);
cVector& CatmullRomVector(cVector& result, const cVector& p0, const cVector& p1, const cVector& p2,
                          const cVector& p3, float t);
cVector& CatmullRomVectorDerivative(cVector& result, const cVector& p0, const cVector& p1, const cVector& p2,
                                    const cVector& p3, float t);

float Hermite(float p0, float m0, float p1, float m1, float t);
cVector& HermiteVector(cVector& result, const cVector& p0, const cVector& m0, const cVector& p1,
                       const cVector& m1, float t);
// The tangent by a central difference over t +- 0.001, both ends clamped to 0..1.
cVector& HermiteVectorDerivative(cVector& result, const cVector& p0, const cVector& m0, const cVector& p1,
                                 const cVector& m1, float t);
