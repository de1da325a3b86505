// The hill-field scene run in the reference rigid-body library (built into the physics bench where the library is
// installed), so that the bench shows both step costs in one run.
#pragma once

#include <vector>

#include "kernel/Vector.h"
#include "tests/physics/PhysicsFixtures.h"

namespace bench {

constexpr float BOX_MASS = 10.0f;
constexpr float BOX_FRICTION = 0.6f;

// Where one box starts and how it is turned (its axes in the world).
struct sDroppedBox {
  cVector position, axis[3];
};

struct sReferenceRun {
  double seconds = 0;  // processor time of all the steps
  int below = 0, resting = 0;
  double closest = 0;
};

sReferenceRun RunReferenceHillField(const test::sHillField& hills, const std::vector<sDroppedBox>& boxes, int steps,
                                    float step);

}  // namespace bench
