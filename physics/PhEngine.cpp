#include "physics/PhEngine.h"

#include <algorithm>
#include <cmath>

#include "kernel/Log.h"
#include "physics/BSPTree.h"
#include "kernel/MemoryReader.h"
#include "physics/BlockWriter.h"
#include "physics/CollisionHull.h"
#include "physics/PhObject.h"
#include "physics/PhysicsEvents.h"
#include "physics/StaticObjectControl.h"

namespace {
constexpr float RUN_BACKLOG_LIMIT = 0.5f;
constexpr float RUN_BACKLOG_KEPT = 0.1f;
const cBox3d kDefaultTreeBox(cVector(-780, -40, -610), cVector(20, 70, 250));
constexpr int DEFAULT_TREE_CAPACITY = 2000000;
}  // namespace

cPhEngine::cPhEngine() {
  ring.Init(PH_RING_RECORDS);
  posted.Init(PH_POSTED_RECORDS);
  batch = new cCollision*[PH_RING_RECORDS];
}

cPhEngine::~cPhEngine() {
  while (objects) {
    cPhObject* body = objects;
    RemoveObject(body);
    if (body->deleteWhenDead) delete body;
  }
  if (tree) {
    logWrite("---\tPHYSICS: BSP Nodes: %6d * %2d bytes = %d Kbytes", tree->nodesUsed, 28, tree->nodesUsed * 28 / 1024);
    logWrite("---\tPHYSICS: BSP Leafs: %6d * %2d bytes = %d Kbytes", tree->leafsUsed, 8, tree->leafsUsed * 8 / 1024);
    logWrite("---\tPHYSICS: BSP MAX Leafs/Node: %6d", int(tree->maxLeafsPerNode));
    // An empty tree has no nodes to average over.
    logWrite("---\tPHYSICS: BSP AVG Leafs/Node: %3.3f",
             tree->nodesUsed ? double(tree->leafsUsed) / tree->nodesUsed : 0.0);
    logWrite("---\tPHYSICS: BSP Triangles: %6d", triangleCount);
    if (levelBox.valid) {
      logWrite("---\tPHYSICS: BSP size: %3.0f,%3.0f,%3.0f - %3.0f,%3.0f,%3.0f,", levelBox.min.x, levelBox.min.y,
               levelBox.min.z, levelBox.max.x, levelBox.max.y, levelBox.max.z);
    }
    tree->Done();
    delete tree;
  }
  for (auto* p : primitives) delete p;
  delete[] batch;
}

bool cPhEngine::Init(const cBox3d& box, int nodeCapacity, int leafCapacity) {
  if (!tree) {
    tree = new cBSPTree;
    tree->Init(nodeCapacity, leafCapacity, box);
  }
  return tree != nullptr;
}

void cPhEngine::AddObject(cPhObject* body, bool deletable) {
  body->engine = this;
  body->deleteWhenDead = deletable;
  body->previous = nullptr;
  body->next = objects;
  if (objects) objects->previous = body;
  objects = body;
}

void cPhEngine::RemoveObject(cPhObject* body) {
  if (body->previous) body->previous->next = body->next;
  if (body->next) body->next->previous = body->previous;
  if (objects == body) objects = body->next;
  body->next = body->previous = nullptr;
}

void cPhEngine::AddCollObject(cBSPPrimitive* primitive) {
  primitive->engine = this;
  if (primitive->id >= PH_TYPE_CAR) primitives.push_back(primitive);
  if (primitive->id & PH_FACE_CATEGORIES) {
    if (!tree) {
      logWrite("Default BSP created!");
      Init(kDefaultTreeBox, DEFAULT_TREE_CAPACITY, DEFAULT_TREE_CAPACITY);
    }
    tree->Insert(primitive);
  }
}

void cPhEngine::PostCollision(u32 event, const cCollision* record) {
  cCollision* copy = posted.Copy(*record);
  if (copy) PostPhysicsEvent(event, copy);
}

void cPhEngine::Run(float seconds) {
  posted.ReleaseDelivered();
  if (!running) return;
  leftover += seconds;
  if (leftover > RUN_BACKLOG_LIMIT) leftover = RUN_BACKLOG_KEPT;
  while (leftover >= PH_STEP) {
    leftover -= PH_STEP;
    Step();
  }
  if (const int dropped = posted.TakeDropped()) {
    logWrite("***\tPHYSICS: %d events dropped, all %d record copies wait for delivery", dropped, PH_POSTED_RECORDS);
  }
}

u32 cPhEngine::NextQueryStamp() {
  if (++queryStamp == PH_STAMP_NEVER) {
    // Wrapped round: a stamp left from the first round would make a query skip what it never met.
    if (tree) {
      for (int i = 0; i < tree->leafsUsed; ++i) tree->leafs[i].primitive->stamp = 0;
    }
    for (auto* p : primitives) p->stamp = 0;
    queryStamp = 1;
  }
  return queryStamp;
}

namespace {
// Everything a body can touch in this step: its points, its sphere about the box centre and about its position,
// now and where it was before this step (a projectile tests the way it flew).
void BodyBounds(const cPhObject& b, cBox3d& box) {
  box.Invalidate();
  for (int i = 0; i < b.pointCount; ++i) box.Add(b.worldPoints[i]);
  const cVector r(b.radius, b.radius, b.radius);
  const cVector back = b.previousPosition - b.position;
  for (const cVector& c : {b.boxCentre, b.position, b.boxCentre + back, b.previousPosition}) {
    box.Add(c - r);
    box.Add(c + r);
  }
  for (int k = 0; k < 3; ++k) {
    // A body that has gone wild is paired with every body, as without a broadphase.
    if (!(std::isfinite(box.min[k]) && std::isfinite(box.max[k]))) {
      box.min = cVector(-INFINITY, -INFINITY, -INFINITY);
      box.max = cVector(INFINITY, INFINITY, INFINITY);
      return;
    }
  }
}

bool Pairs(const cPhObject& a, const cPhObject& b) { return (a.id & b.collideMask) || (b.id & a.collideMask); }
}  // namespace

void cPhEngine::FindPairs() {
  bodies.clear();
  for (cPhObject* b = objects; b; b = b->next) bodies.push_back(b);
  const int n = int(bodies.size());
  bounds.resize(size_t(n));
  sweep.clear();
  for (int i = 0; i < n; ++i) {
    if (!bodies[size_t(i)]->active) continue;
    BodyBounds(*bodies[size_t(i)], bounds[size_t(i)]);
    sweep.push_back({bounds[size_t(i)].min.x, bounds[size_t(i)].max.x, i});
  }
  // Sort and sweep along x; ties in order of the list, so the order never depends on the sort.
  std::sort(sweep.begin(), sweep.end(), [](const sSweepEntry& l, const sSweepEntry& r) {
    return l.min < r.min || (l.min == r.min && l.index < r.index);
  });
  pairs.clear();
  for (size_t k = 0; k < sweep.size(); ++k) {
    const int i = sweep[k].index;
    const cBox3d& bi = bounds[size_t(i)];
    for (size_t m = k + 1; m < sweep.size() && sweep[m].min <= sweep[k].max; ++m) {
      const int j = sweep[m].index;
      const cBox3d& bj = bounds[size_t(j)];
      if (bi.min.y > bj.max.y || bj.min.y > bi.max.y || bi.min.z > bj.max.z || bj.min.z > bi.max.z) continue;
      if (!Pairs(*bodies[size_t(i)], *bodies[size_t(j)])) continue;
      const u32 first = u32(i < j ? i : j), second = u32(i < j ? j : i);
      pairs.push_back(u64(first) << 32 | second);
    }
  }
  std::sort(pairs.begin(), pairs.end());
}

void cPhEngine::Step() {
  for (cPhObject* b = objects; b; b = b->next) {
    if (b->active) b->Integrate(PH_STEP);
  }
  // Bodies added during the step join the list at its head and take part from the next step on.
  FindPairs();
  size_t p = 0;
  for (size_t i = 0; i < bodies.size(); ++i) {
    cPhObject* a = bodies[i];
    const bool starts = a->active && a->collideMask;
    for (; p < pairs.size() && (pairs[p] >> 32) == i; ++p) {
      cPhObject* b = bodies[size_t(pairs[p] & 0xFFFFFFFFu)];
      if (!starts || !b->active || !Pairs(*a, *b)) continue;
      // A later projectile resolves the pair from its own side.
      if ((b->id & PH_TYPE_MASK) == PH_TYPE_PROJECTILE) {
        b->CollideWithObject(a);
      } else {
        a->CollideWithObject(b);
      }
    }
    if (!starts) continue;
    const int n = tree ? a->CollideWithLevel(scratch, PH_SCRATCH_POLYGONS) : 0;
    a->ResolveCollisions(scratch, n);
  }
  for (cPhObject* b = objects; b; b = b->next) {
    if (b->active) b->ApplyForces(PH_STEP);
  }
  for (cPhObject* b = objects; b;) {
    cPhObject* following = b->next;
    if (!b->alive) {
      RemoveObject(b);
      if (b->deleteWhenDead) delete b;
    }
    b = following;
  }
}

cPhBase* cPhEngine::CreateStaticObject(const sObjectData* request, bool hasBody) {
  cPhObject* body = nullptr;
  cCollisionHull* hull;
  const u32 number = request->id & 0xFFFF;
  if (hasBody) {
    body = new cPhObject;
    body->engine = this;
    body->id = number | PH_TYPE_STATIC_BODY;
    body->gameId = request->gameId;
    body->position = request->position;
    hull = new cBodyCollisionHull(body);
  } else {
    hull = new cCollisionHull;
  }
  hull->engine = this;
  hull->position = request->position;
  hull->matrix = request->matrix;
  if (request->matrix) hull->matrixCopy = *request->matrix;
  hull->gameId = request->gameId;
  hull->id = number | (hasBody ? PH_TYPE_STATIC_BODY : PH_TYPE_CAR);

  cMemoryReader reader(request->block, request->blockSize);
  if (!hull->Read(&reader, request->argument, request->scale)) {
    delete hull;
    return nullptr;
  }
  hull->BuildPolygons(body, hasBody);
  AddCollObject(hull);
  if (!hasBody) {
    hull->id &= ~PH_TYPE_MASK;
    return hull;
  }
  auto* control = new cStaticObjectControl;
  body->SetControl(control);
  return control;
}
