// Soldiers for the physics tests: a small skeleton built in code (a root at the feet, a legs and a spine cylinder, a
// head sphere), a generated level with flat ground, steps, a low ceiling and a wall, and soldiers made through the
// world's own creation request.
#pragma once
#include <cstring>
#include <memory>
#include <vector>

#include "Graphics_Engine/Bone.h"
#include "physics/HumanControl.h"
#include "physics/PhHuman.h"
#include "physics/PhHumanRemote.h"
#include "tests/physics/ProjectileYard.h"

namespace test {

// Zone factors of the three shapes.
constexpr float LEGS_FACTOR = 0.5f, SPINE_FACTOR = 1.0f, HEAD_FACTOR = 4.0f;

// Model space: the root at the origin, hips at 0.9, spine top at 1.5, the head's centre at 1.6 (radius 0.15). The
// legs and spine are capsules of radius 0.25.
struct sSkeleton {
  cBone root, hips, spine, head;
  sSkeleton() {
    Place(root, 0);
    Place(hips, 0.9f);
    Place(spine, 1.5f);
    Place(head, 1.6f);
    Cylinder(hips, 0.25f, LEGS_FACTOR);
    Cylinder(spine, 0.25f, SPINE_FACTOR);
    head.target = 1;
    head.sphere = 1;
    head.sphereSize = 1.0f;
    head.spherePos = 0.0f;
    head.vectors[3] = 0.15f;
    head.zoneFactor = HEAD_FACTOR;
    root.childs = {&hips};
    hips.childs = {&spine};
    spine.childs = {&head};
  }
  // A crouching pose: 1.1 high.
  void Crouch() {
    Place(hips, 0.5f);
    Place(spine, 0.85f);
    Place(head, 0.95f);
  }
  sSkeleton(const sSkeleton&) = delete;
  sSkeleton& operator=(const sSkeleton&) = delete;
  // Written as the animation writes a pose, so that the body sees it changed.
  void Place(cBone& b, float y) {
    b.worldMatrix.Ident();
    b.worldMatrix.SetTranslate(cVector(0, y, 0));
    ++root.posesWritten;
  }
  static void Cylinder(cBone& b, float r, float factor) {
    b.target = 1;
    b.cylinder = 1;
    b.length = 1.0f;
    b.vectors[3] = r;
    b.zoneFactor = factor;
  }
};

// A quad as two triangles, wound so that their normal is the wanted one.
inline void AddQuad(std::vector<cVector>& points, std::vector<sHullTriangle>& tris, const cVector& a, const cVector& b,
                    const cVector& c, const cVector& d, const cVector& want) {
  const u16 base = u16(points.size());
  points.insert(points.end(), {a, b, c, d});
  const cVector n = (c - b) % (b - a);
  const bool keep = n.Dotproduct(want) > 0;
  const u16 i0 = base, i1 = u16(base + 1), i2 = u16(base + 2), i3 = u16(base + 3);
  if (keep) {
    tris.push_back({{i0, i1, i2}, HULL_FLAG_ALL});
    tris.push_back({{i0, i2, i3}, HULL_FLAG_ALL});
  } else {
    tris.push_back({{i0, i2, i1}, HULL_FLAG_ALL});
    tris.push_back({{i0, i3, i2}, HULL_FLAG_ALL});
  }
}

// Ground at y = 0 over [-20, 20]^2 (left out with ground = false), steps of 0.2 (x in [5, 8], z in [-3, 0]) and
// 0.3 (x in [5, 8], z in [2, 5]) as top faces only, a ceiling at 1.2 over x in [-8, -5], z in [-3, 3], and a wall
// of height 1.3 at x = -12 facing +x.
inline sHullMesh SoldierLevel(bool ground = true) {
  std::vector<cVector> p;
  std::vector<sHullTriangle> t;
  const cVector up(0, 1, 0);
  if (ground) AddQuad(p, t, {-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}, up);
  AddQuad(p, t, {5, 0.2f, -3}, {8, 0.2f, -3}, {8, 0.2f, 0}, {5, 0.2f, 0}, up);
  AddQuad(p, t, {5, 0.3f, 2}, {8, 0.3f, 2}, {8, 0.3f, 5}, {5, 0.3f, 5}, up);
  AddQuad(p, t, {-8, 1.2f, -3}, {-5, 1.2f, -3}, {-5, 1.2f, 3}, {-8, 1.2f, 3}, cVector(0, -1, 0));
  AddQuad(p, t, {-12, 0, -3}, {-12, 1.3f, -3}, {-12, 1.3f, 3}, {-12, 0, 3}, cVector(1, 0, 0));
  sHullMesh mesh;
  mesh.points = p;  // already in world space
  for (auto& q : mesh.points) q = cVector(-q.x, q.y, -q.z);  // the hull reader negates x and z
  mesh.triangles = t;
  return mesh;
}

struct sBarracks {
  cPhEngine world;
  std::vector<u8> block;
  std::vector<std::unique_ptr<sSkeleton>> skeletons;
  // reach: the half size of the world's level tree about the origin.
  explicit sBarracks(bool ground = true, float reach = 30) {
    posts.clear();
    SetPhysicsEventSink(Record);
    world.Init(cBox3d(cVector(-reach, -10, -reach), cVector(reach, 20, reach)), 1000, 10000);
    AddLevel(world, SoldierLevel(ground), block);
  }
  ~sBarracks() { SetPhysicsEventSink(nullptr); }
  sBarracks(const sBarracks&) = delete;
  sBarracks& operator=(const sBarracks&) = delete;
  // A soldier through the world's request (simulated here unless remote), with a skeleton unless bare, standing at
  // `at` looking along +z.
  cPhHuman* Soldier(u32 number, const cVector& at, bool remote = false, bool bare = false, const char* text = "") {
    sHumanData request;
    request.id = number | (remote ? 0 : PH_ID_NETMAIN);
    request.gameId = 1000 + number;
    request.start = at;
    request.fired = nullptr;
    request.freed = nullptr;
    request.boneSet = nullptr;
    if (!bare) {
      skeletons.push_back(std::make_unique<sSkeleton>());
      request.boneSet = &skeletons.back()->root;
    }
    std::memset(request.text, 0, sizeof request.text);
    std::strncpy(request.text, text, sizeof request.text - 1);
    request.fkBlock = nullptr;
    request.fkBlockSize = 0;
    auto* control = static_cast<cHumanControl*>(world.CreateHuman(&request));
    cPhHuman* body = control->GetHuman();
    body->maxDamage = 100;
    body->PlaceAt(at, cVector(0, 0, 1), false);
    return body;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Run(PH_STEP);
  }
};

}  // namespace test
