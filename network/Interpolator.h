// Smoothing of received values: each change is spread over as many physics steps as passed between the last two
// messages, so a remote body follows its owner one update late and without jumps.
#pragma once
#include "kernel/Types.h"
#include "kernel/Vector.h"

class cInterpolator {
 public:
  // Called by the owner after every applied message, whether it carried this value or not.
  void ClearTimer() {
    ticks = 0;
    ++clears;
  }

 protected:
  void ReciveSetup();
  bool InterpolateTime(float& t);
  void Tick() { ++ticks; }

  s32 steps = 0;
  s32 step = 0;
  s32 ticks = 201;
  s32 clears = 0;
};

// One value (a float or a vector) spread linearly from where it stands to the received target.
template <class T>
class cLinearInterpolator : public cInterpolator {
 public:
  void Recive(const T& value) {
    ReciveSetup();
    from = actual;
    to = value;
  }
  void Interpolate(T& out) {
    float t;
    actual = InterpolateTime(t) ? from + (to - from) * t : to;
    out = actual;
    Tick();
  }
  void GetActual(T& out) const { out = actual; }
  void Force(const T& value) {
    steps = 0;
    from = to = actual = value;
  }

 private:
  T from{}, to{}, actual{};
};

class cFloatInterpolator : public cLinearInterpolator<float> {};
class cVectorInterpolator : public cLinearInterpolator<cVector> {};

// A position with its velocity, along a cubic Hermite curve; a move of more than 50 jumps, and the curve never
// overshoots the target along the direction of travel.
class cVector2Interpolator : public cInterpolator {
 public:
  void Recive(const cVector& position, const cVector& velocity);
  void Interpolate(cVector& position, cVector& velocity, float dt);
  void GetActual(cVector& position, cVector& velocity) const {
    position = actualPosition;
    velocity = actualVelocity;
  }
  void Force(const cVector& position, const cVector& velocity);

 private:
  cVector fromPosition{0, 0, 0}, fromVelocity{0, 0, 0};
  cVector toPosition{0, 0, 0}, toVelocity{0, 0, 0};
  cVector actualPosition{0, 0, 0}, actualVelocity{0, 0, 0};
  float distance = 0.0f;
  float squaredDistance = 0.0f;
  cVector direction{0, 0, 0};
};
