/*
 * Evaluates cubic curves and their slopes for floats, and lifts the same float functions to
 * vectors. Catmull-Rom turns its four points into polynomial coefficients, which the value and the
 * derivative share. Hermite weights its two points and two tangents directly, and its vector
 * derivative is measured from two nearby curve points. The vector forms work one axis at a time
 * through PerComponent.
 */
#include "kernel/Spline.h"

#include <algorithm>

namespace {

// Catmull-Rom as p1 + K1 t + K2 t^2 + K3 t^3.
struct sCatmullRom {
  // For points 0, 0, 1, 1 these are 0.5, 1.5 and -1, so t = 0.5 gives 0.25 + 0.375 - 0.125 = 0.5.
  // The three add up to p2 - p1, which is why the curve meets p2 at t = 1.
  float k1, k2, k3;
  sCatmullRom(float p0, float p1, float p2, float p3)
      : k1((p2 - p0) * 0.5f),
        k2((2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * 0.5f),
        k3((-p0 + 3.0f * p1 - 3.0f * p2 + p3) * 0.5f) {}
};

// Applies a scalar spline to each component.
template <typename F>
cVector& PerComponent(cVector& result, const cVector& a, const cVector& b, const cVector& c, const cVector& d,
                      F f) {
  // All three components are computed before Set runs, so result may be one of the inputs.
  result.Set(f(a.x, b.x, c.x, d.x), f(a.y, b.y, c.y, d.y), f(a.z, b.z, c.z, d.z));
  return result;
}

constexpr float HERMITE_STEP = 0.001f;

}  // namespace

float CatmullRom(float p0, float p1, float p2, float p3, float t) {
  const sCatmullRom k(p0, p1, p2, p3);
  return p1 + k.k1 * t + k.k2 * t * t + k.k3 * t * t * t;
}

float CatmullRomDerivative(float p0, float p1, float p2, float p3, float t) {
  const sCatmullRom k(p0, p1, p2, p3);
  // The slope is per unit of t, not per unit of distance; at t = 0 it is k1, half the way from p0
  // to p2.
  return k.k1 + 2.0f * k.k2 * t + 3.0f * k.k3 * t * t;
}

cVector& CatmullRomVector(cVector& result, const cVector& p0, const cVector& p1, const cVector& p2,
                          const cVector& p3, float t) {
  return PerComponent(result, p0, p1, p2, p3,
                      [t](float a, float b, float c, float d) { return CatmullRom(a, b, c, d, t); });
}

cVector& CatmullRomVectorDerivative(cVector& result, const cVector& p0, const cVector& p1, const cVector& p2,
                                    const cVector& p3, float t) {
  return PerComponent(result, p0, p1, p2, p3,
                      [t](float a, float b, float c, float d) { return CatmullRomDerivative(a, b, c, d, t); });
}

float Hermite(float p0, float m0, float p1, float m1, float t) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  // The weights of the points, h00 and h01, add up to 1. At t = 0.5 they are 0.5 each and the
  // tangents weigh 0.125 and -0.125, so points 0 and 10 with zero tangents give 5.
  const float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
  const float h10 = t3 - 2.0f * t2 + t;
  const float h01 = -2.0f * t3 + 3.0f * t2;
  const float h11 = t3 - t2;
  return h00 * p0 + h10 * m0 + h01 * p1 + h11 * m1;
}

cVector& HermiteVector(cVector& result, const cVector& p0, const cVector& m0, const cVector& p1,
                       const cVector& m1, float t) {
  return PerComponent(result, p0, m0, p1, m1,
                      [t](float a, float b, float c, float d) { return Hermite(a, b, c, d, t); });
}

cVector& HermiteVectorDerivative(cVector& result, const cVector& p0, const cVector& m0, const cVector& p1,
                                 const cVector& m1, float t) {
  // Near an end the interval shrinks to one side: t = 0 gives 0 to 0.001. That is why the division
  // below uses tb - ta and not a fixed width.
  float ta = std::clamp(t - HERMITE_STEP, 0.0f, 1.0f);
  float tb = std::clamp(t + HERMITE_STEP, 0.0f, 1.0f);
  if (tb == ta) {
    // t lies a whole step outside 0..1: take the difference at the nearer end instead of dividing by zero.
    ta = t < 0.0f ? 0.0f : 1.0f - HERMITE_STEP;
    tb = ta + HERMITE_STEP;
  }
  // Both curve points go into locals, so result is written only after the inputs have been read
  // for the last time.
  cVector a, b;
  HermiteVector(a, p0, m0, p1, m1, ta);
  HermiteVector(b, p0, m0, p1, m1, tb);
  result = (b - a) / (tb - ta);
  return result;
}
