// The benchmark's hill-field scene in the reference rigid-body library, for a side-by-side figure: the same
// triangles, the same boxes where ours start (turned alike), 10 ms steps, one thread, its default solver and
// sleeping.
#include "tests/physics/bench/ReferenceHillField.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

namespace bench {

sReferenceRun RunReferenceHillField(const test::sHillField& hills, const std::vector<sDroppedBox>& boxes, int steps,
                                    float step) {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
  world.setGravity(btVector3(0, -9.8f, 0));

  // The grid's two triangles per cell, (a, b, c) and (b, d, c), as the level's hill field has them.
  btTriangleMesh mesh;
  const float cell = hills.cell;
  const auto corner = [&](int x, int z) { return btVector3(x * cell, hills.Corner(x, z), z * cell); };
  for (int z = 0; z < hills.n; ++z) {
    for (int x = 0; x < hills.n; ++x) {
      const btVector3 a = corner(x, z), b = corner(x + 1, z), c = corner(x, z + 1), d = corner(x + 1, z + 1);
      mesh.addTriangle(a, b, c);
      mesh.addTriangle(b, d, c);
    }
  }
  btBvhTriangleMeshShape ground(&mesh, true);
  btRigidBody level(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &ground));
  // The library multiplies the two frictions of a contact: 1 against the level as ours has it.
  level.setFriction(1.0f / BOX_FRICTION);
  world.addRigidBody(&level);

  btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
  btVector3 inertia;
  box.calculateLocalInertia(BOX_MASS, inertia);
  std::vector<std::unique_ptr<btDefaultMotionState>> states;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  for (const sDroppedBox& d : boxes) {
    // The columns of the basis are the box's axes in the world.
    const btMatrix3x3 basis(d.axis[0].x, d.axis[1].x, d.axis[2].x, d.axis[0].y, d.axis[1].y, d.axis[2].y,
                            d.axis[0].z, d.axis[1].z, d.axis[2].z);
    states.push_back(std::make_unique<btDefaultMotionState>(
        btTransform(basis, btVector3(d.position.x, d.position.y, d.position.z))));
    btRigidBody::btRigidBodyConstructionInfo info(BOX_MASS, states.back().get(), &box, inertia);
    info.m_friction = BOX_FRICTION;
    bodies.push_back(std::make_unique<btRigidBody>(info));
    world.addRigidBody(bodies.back().get());
  }

  const std::clock_t start = std::clock();
  for (int i = 0; i < steps; ++i) world.stepSimulation(step, 1, step);
  const std::clock_t end = std::clock();

  sReferenceRun run;
  run.seconds = double(end - start) / CLOCKS_PER_SEC;
  run.closest = 1e9;
  for (size_t i = 0; i < bodies.size(); ++i) {
    const btVector3& p = bodies[i]->getCenterOfMassPosition();
    if (!(p.y() >= hills.Height(p.x(), p.z()))) ++run.below;
    run.resting += bodies[i]->getLinearVelocity().length() < 0.01f;
    for (size_t j = i + 1; j < bodies.size(); ++j) {
      run.closest = std::fmin(run.closest, double((bodies[j]->getCenterOfMassPosition() - p).length()));
    }
  }
  for (auto& b : bodies) world.removeRigidBody(b.get());
  world.removeRigidBody(&level);
  return run;
}

}  // namespace bench
