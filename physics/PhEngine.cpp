#include "physics/PhEngine.h"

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
  posted.ReleaseAll();
  if (!running) return;
  leftover += seconds;
  if (leftover > RUN_BACKLOG_LIMIT) leftover = RUN_BACKLOG_KEPT;
  while (leftover >= PH_STEP) {
    leftover -= PH_STEP;
    Step();
  }
}

void cPhEngine::Step() {
  for (cPhObject* b = objects; b; b = b->next) {
    if (b->active) b->Integrate(PH_STEP);
  }
  for (cPhObject* a = objects; a; a = a->next) {
    if (!a->active || !a->collideMask) continue;
    for (cPhObject* b = a->next; b; b = b->next) {
      if (!b->active) continue;
      if ((a->id & b->collideMask) || (b->id & a->collideMask)) a->CollideWithObject(b);
    }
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
