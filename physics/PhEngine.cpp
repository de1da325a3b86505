#include "physics/PhEngine.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <typeinfo>

#include "kernel/Log.h"
#include "physics/BSPTree.h"
#include "kernel/MemoryReader.h"
#include "physics/BlockWriter.h"
#include "physics/CollisionHull.h"
#include "physics/ObjectControl.h"
#include "physics/PhCar.h"
#include "physics/PhHK.h"
#include "physics/PhHumanRemote.h"
#include "physics/PhProjectile.h"
#include "physics/PhObject.h"
#include "physics/PhysicsEvents.h"
#include "physics/SegmentTests.h"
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
  // A destructor may add a body (which joins at the head): take from the head until the list is empty.
  while (objects) {
    cPhObject* body = objects;
    Unlink(body);
    if (!body->deleteWhenDead) continue;
    // The world is ending: no exit procedure runs and no body leaves a rag doll behind.
    if (cObjectControl* control = body->GetControl()) {
      control->SetExitProc(nullptr, nullptr);
      control->SetRagDoll(false);
    }
    delete body;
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
    ++treeRevision;
  }
  return tree != nullptr;
}

int cPhEngine::Done() {
  PostPhysicsEvent(EV_OBJ_PHYSICS_ENGINE, nullptr);
  return 0;
}

void cPhEngine::AddObject(cPhObject* body, bool deletable) {
  if (!body) return;
  body->engine = this;
  body->deleteWhenDead = deletable;
  body->previous = nullptr;
  body->next = objects;
  if (objects) objects->previous = body;
  objects = body;
}

void cPhEngine::Unlink(cPhObject* body) {
  if (body->previous) body->previous->next = body->next;
  if (body->next) body->next->previous = body->previous;
  if (objects == body) objects = body->next;
  body->next = body->previous = nullptr;
}

cPhObject* cPhEngine::RemoveObject(cPhObject** link) {
  if (!link || !*link) return nullptr;
  cPhObject* body = *link;
  Unlink(body);
  return body;
}

cPhObject* cPhEngine::FindObject(unsigned long id) const {
  if (id == 0) return nullptr;
  for (cPhObject* b = objects; b; b = b->next) {
    if (b->id == id) return b;
  }
  for (cPhObject* b = objects; b; b = b->next) {
    if ((b->id | PH_ID_NETMAIN) == (id | PH_ID_NETMAIN)) return b;
  }
  return nullptr;
}

cPhObject* cPhEngine::RemoveObject(unsigned long id) {
  cPhObject* body = FindObject(id);
  return RemoveObject(&body);
}

void cPhEngine::DeleteObject(cPhObject** link) {
  cPhObject* body = RemoveObject(link);
  if (!body) return;
  PostPhysicsEvent(EV_OBJ_DELETED, reinterpret_cast<void*>(uintptr_t(body->id)));
  delete body;
}

void cPhEngine::DeleteObject(unsigned long id) {
  cPhObject* body = FindObject(id);
  DeleteObject(&body);
}

cPhObject* cPhEngine::GetObjectA(unsigned long type, unsigned long mask) const {
  for (cPhObject* b = objects; b; b = b->next) {
    if ((b->id & mask) == (type & mask)) return b;
  }
  return nullptr;
}

void cPhEngine::RegisterCallBack(tStepCallback callback) {
  if (callback) callbacks.push_back(callback);
}

void cPhEngine::RemoveDead() {
  for (;;) {
    cPhObject* dead = objects;
    while (dead && dead->alive) dead = dead->next;
    if (!dead) return;
    if (dead->deleteWhenDead) {
      DeleteObject(&dead);
    } else {
      Unlink(dead);
    }
  }
}

void cPhEngine::Restart() {
  // The list holds the collision hulls of the static objects.
  for (auto* p : primitives) {
    if (auto* hull = dynamic_cast<cCollisionHull*>(p)) hull->Restart();
  }
  for (;;) {
    cPhObject* leaving = objects;
    while (leaving && (leaving->id & PH_TYPE_MASK) == PH_TYPE_CAR) leaving = leaving->next;
    if (!leaving) break;
    if ((leaving->id & PH_TYPE_MASK) == PH_TYPE_STATIC_BODY) {
      Unlink(leaving);
    } else {
      DeleteObject(&leaving);
    }
  }
  for (cPhObject* b = objects; b; b = b->next) b->ResetMotion();
}

void cPhEngine::UpdateGraphics() {
  for (cPhObject* b = objects; b; b = b->next) {
    if (b->active) b->UpdateGraphics();
  }
}

void cPhEngine::Draw() {
  for (cPhObject* b = objects; b; b = b->next) b->Draw(0xFF0000);
}

cPhBase* cPhEngine::CreateCar(const sCarData* request) {
  if (!request || !request->carBlock) return nullptr;
  cPhCar* car = cPhCar::Create(*this, *request);
  return car ? &car->info : nullptr;
}

cPhBase* cPhEngine::CreateHuman(const sHumanData* request) {
  if (!request) return nullptr;
  return CreateSoldier(*this, *request);
}

cPhBase* cPhEngine::CreateHK(const sHKData* request) {
  if (!request) return nullptr;
  return CreateHKBody(*this, *request);
}

namespace {
// Gathers the soldier-face polygons of a query's chain, each once (the stamp).
int ChainPolygons(cBSPNode* chain, u32 stamp, cPPoly** out, int maximum) {
  int n = 0;
  for (cBSPNode* node = chain; node; node = node->next) {
    for (sBSPLeaf* leaf = node->list; leaf; leaf = leaf->next) {
      cBSPPrimitive* entry = leaf->primitive;
      if (entry->stamp == stamp) continue;
      if (entry->id & PH_FACE_HUMAN) {
        if (n >= maximum) return n;
        out[n++] = static_cast<cBSPPoly*>(entry);
      }
      entry->stamp = stamp;
    }
  }
  return n;
}

// Faces the segment casts pass through: material 7 of the soldier faces.
constexpr u32 CAST_IGNORED_FACE = 0x80007;
}  // namespace

int cPhEngine::GetPolygons(const cVector& centre, float radius, cPPoly** out, int maximum) {
  if (!tree || !out) return 0;
  cBSPNode* chain = tree->GetNodesInSphere(centre, radius);
  return ChainPolygons(chain, NextQueryStamp(), out, maximum);
}

int cPhEngine::GetPolygons(const cBox3d& box, cPPoly** out, int maximum) {
  if (!tree || !out) return 0;
  cBSPNode* chain = tree->GetNodesInBox(box);
  return ChainPolygons(chain, NextQueryStamp(), out, maximum);
}

int cPhEngine::GetPolygons(const cVector& from, const cVector& to, cPPoly** out, int maximum) {
  if (!tree || !out) return 0;
  cBSPNode* chain = tree->GetNodesOnSegment(from, to);
  return ChainPolygons(chain, NextQueryStamp(), out, maximum);
}

u64 cPhEngine::TreeRevision() const {
  // A polygon filed takes a list entry; filed past AddCollObject it still shows in the count.
  return tree ? treeRevision << 32 ^ u64(u32(tree->leafsUsed)) : 0;
}

float cPhEngine::GetNearestPoint(cVector& start, const cVector& direction, float length, cPPoly*& hit) {
  const float ray[7] = {start.x, start.y, start.z, direction.x, direction.y, direction.z, length};
  u32 bits[7];
  std::memcpy(bits, ray, sizeof bits);
  u32 h = 0;
  for (const u32 b : bits) h = (h ^ b) * 0x9E3779B1u;
  const u64 revision = TreeRevision();
  if (nearestCasts.empty()) nearestCasts.assign(NEAREST_CAST_SLOTS, sNearestCast{});
  sNearestCast& kept = nearestCasts[h >> (32 - 10)];
  static_assert(NEAREST_CAST_SLOTS == 1 << 10);
  if (revision && kept.revision == revision && !std::memcmp(kept.ray, ray, sizeof ray)) {
    start = kept.end;
    if (kept.hit) hit = kept.hit;
    return kept.result;
  }
  cVector end = start + direction * length;
  float result = -1.0f;
  cPPoly* found = nullptr;
  if (tree) {
    cPPoly* met[PH_SCRATCH_POLYGONS];
    const int n = GetPolygons(start, end, met, PH_SCRATCH_POLYGONS);
    for (int i = 0; i < n; ++i) {
      cPPoly* poly = met[i];
      if (!poly->owner || poly->owner->id == CAST_IGNORED_FACE) continue;
      cVector point;
      float t;
      if (!SegmentHitsPolygon(start, end, *poly, point, t)) continue;
      end = point;
      result = t;
      found = poly;
    }
  }
  if (result >= 0.0f) result = (end - start).Dotproduct(direction);
  if (found) hit = found;
  start = end;
  if (revision) {
    std::memcpy(kept.ray, ray, sizeof ray);
    kept.end = end;
    kept.result = result;
    kept.hit = found;
    kept.revision = revision;
  }
  return result;
}

float cPhEngine::GetNearestPoint(cVector& start, const cVector& direction, float length) {
  cPPoly* hit = nullptr;
  return GetNearestPoint(start, direction, length, hit);
}

namespace {
// Whether the segment a-b hits a soldier-face polygon filed in the node: the yes-or-no cast tests each cell's
// polygons when its walk meets the cell, so that a blocked sight line or path ends at its first wall instead of
// gathering every cell to its far end.
bool NodeBlocks(const cBSPNode* node, const cVector& a, const cVector& b, const cBox3d& reach, u32 stamp) {
  for (const sBSPLeaf* leaf = node->list; leaf; leaf = leaf->next) {
    cBSPPrimitive* entry = leaf->primitive;
    if (entry->stamp == stamp) continue;
    entry->stamp = stamp;
    if (!(entry->id & PH_FACE_HUMAN)) continue;
    const cBSPPoly* poly = static_cast<cBSPPoly*>(entry);
    if (!poly->reach.HasCommonArea(reach)) continue;
    if (!poly->owner || poly->owner->id == CAST_IGNORED_FACE) continue;
    cVector point;
    float t;
    if (SegmentHitsPolygon(a, b, *poly, point, t)) return true;
  }
  return false;
}
}  // namespace

bool cPhEngine::IsBlocked(const cVector& start, const cVector& direction, float length) {
  if (!tree || !tree->root) return false;
  const cVector end = start + direction * length;
  const u32 stamp = NextQueryStamp();
  const cBox3d reach = SegmentReach(start, end);
  return tree->CastSegment(start, end,
                           [&](const cBSPNode* node) { return NodeBlocks(node, start, end, reach, stamp); });
}

bool cPhEngine::IsColliding(cVector centre, float radius, u32 typeMask) const {
  for (const cPhObject* b = objects; b; b = b->next) {
    if (!b->active || !(b->id & typeMask)) continue;
    const float reach = radius + b->radius;
    if ((centre - b->position).SqrLen() < reach * reach) return true;
  }
  return false;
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
    ++treeRevision;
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
      for (int i = 0; i < tree->leafsUsed; ++i) tree->Leaf(i).primitive->stamp = 0;
    }
    for (auto* p : primitives) p->stamp = 0;
    queryStamp = 1;
  }
  return queryStamp;
}

namespace {
// Passes over all the step's contacts after each body and pair settled its own: a body's contacts then feel what
// its neighbours' contacts did (a stack carries its top's weight down to the ground). Forty passes left a stack of
// five a remainder of some mrad/s; these run until no body's speed changes by more than WORLD_SETTLE_CONVERGED in
// a pass, which resting contacts (they start from last step's impulses) reach after a pass or two.
constexpr int WORLD_SETTLE_PASSES = 160;
constexpr float WORLD_SETTLE_CONVERGED = 1e-5f;

// The passes never settle a stack exactly: they leave each body a few mm/s and mrad/s, a different remainder every
// step. Only translations push bodies out of each other, so a turn the remainder makes is never undone and adds up
// into a lean (five stacked boxes topple after some 15 s). A body that its contacts hold, and that stays under
// these limits for REST_STEPS steps in a row, is at rest: the remainder is dropped. A body that starts to move
// (tipping over an edge, pushed, kicked) passes the limits within those steps and is left alone.
constexpr float REST_SPEED = 0.005f;
constexpr float REST_SPIN = 0.01f;
constexpr u16 REST_STEPS = 50;

// A body held at rest for this many steps sleeps: the step leaves it out (no motion, no level contacts, no forces,
// no pair tests with other sleepers) until something reaches it: a force or an impulse, a move, an awake body whose
// bounds meet its own, a joint or a carried body. Only plain rigid bodies sleep (props, crates, pickups): the others
// step timers, controls or replication of their own every step (cars, fuses, soldiers).
constexpr u16 SLEEP_STEPS = REST_STEPS + 50;

bool Asleep(const cPhObject& b) { return b.restSteps >= SLEEP_STEPS; }

bool MaySleep(const cPhObject& b) {
  return typeid(b) == typeid(cPhObject) && !b.jointPartner && !b.parent && !b.attachedCount;
}

// Whatever reached a sleeping body since the last step: a force, a speed, a move or a joint. A body falls asleep with
// its motion and its forces zero and its previous place its own.
bool Disturbed(const cPhObject& b) {
  const cVector zero(0, 0, 0);
  return b.force != zero || b.torque != zero || b.contactCount != 0 || b.positionCorrection != zero ||
         b.velocity != zero || b.angularVelocity != zero || b.position != b.previousPosition || !MaySleep(b);
}

void FallAsleep(cPhObject& b) {
  b.velocity = b.angularVelocity = cVector(0, 0, 0);
  b.previousPosition = b.position;
  for (int k = 0; k < 3; ++k) b.previousAxis[k] = b.axis[k];
  b.restSteps = SLEEP_STEPS;
}

void WakeUp(cPhObject& b) { b.restSteps = 0; }

// Everything a body can touch in this step: its points, its sphere about the box centre and about its position,
// now and where it was before this step (a projectile tests the way it flew).
void BodyBounds(const cPhObject& b, cBox3d& box) {
  const float reach = b.radius + b.pairReach;
  const cVector r(reach, reach, reach);
  const cVector back = b.previousPosition - b.position;
  const cVector centres[4] = {b.boxCentre, b.position, b.boxCentre + back, b.previousPosition};
  // As cBox3d::Add grows a box, without its per-point flag test: a coordinate that is not a number stays where it
  // came first and is passed over elsewhere.
  cVector& lo = box.min;
  cVector& hi = box.max;
  lo = hi = b.pointCount > 0 ? b.worldPoints[0] : centres[0] - r;
  box.valid = true;
  const auto grow = [&lo, &hi](const cVector& p) {
    lo.x = std::min(lo.x, p.x);
    lo.y = std::min(lo.y, p.y);
    lo.z = std::min(lo.z, p.z);
    hi.x = std::max(hi.x, p.x);
    hi.y = std::max(hi.y, p.y);
    hi.z = std::max(hi.z, p.z);
  };
  for (int i = 1; i < b.pointCount; ++i) grow(b.worldPoints[i]);
  for (const cVector& c : centres) {
    grow(c - r);
    grow(c + r);
  }
  // A body that has gone wild is paired with every body, as without a broadphase.
  if (!(std::isfinite(lo.x) && std::isfinite(lo.y) && std::isfinite(lo.z) && std::isfinite(hi.x) &&
        std::isfinite(hi.y) && std::isfinite(hi.z))) {
    box.min = cVector(-INFINITY, -INFINITY, -INFINITY);
    box.max = cVector(INFINITY, INFINITY, INFINITY);
  }
}

// Projectiles sweep their own way and soldiers and FKs move by their own ellipsoid: the step sweeps every other body.
bool Sweeps(const cPhObject& b) { return !(b.id & (PH_TYPE_PROJECTILE | PH_TYPE_HUMAN)); }

bool Pairs(const cPhObject& a, const cPhObject& b) { return (a.id & b.collideMask) || (b.id & a.collideMask); }

// Two sleeping bodies have nothing to settle between them.
bool Meet(const cPhObject& a, const cPhObject& b) { return Pairs(a, b) && !(Asleep(a) && Asleep(b)); }
}  // namespace

namespace {
// A body whose bounds cover more grid cells than this is compared with every other body instead.
constexpr float PAIR_GRID_MOST_CELLS = 16.0f;
// Cells farther out than this are not numbered: a body there is compared with every other.
constexpr float PAIR_GRID_FARTHEST_CELL = 1e9f;

bool Overlap(const cBox3d& a, const cBox3d& b) {
  return !(a.min.x > b.max.x || b.min.x > a.max.x || a.min.y > b.max.y || b.min.y > a.max.y || a.min.z > b.max.z ||
           b.min.z > a.max.z);
}

u32 CellHash(s64 x, s64 z) { return u32(x) * 0x9E3779B1u ^ u32(z) * 0x85EBCA77u; }
}  // namespace

void cPhEngine::FindPairs() {
  bodies.clear();
  for (cPhObject* b = objects; b; b = b->next) bodies.push_back(b);
  const int n = int(bodies.size());
  bounds.resize(size_t(n));
  extents.clear();
  for (int i = 0; i < n; ++i) {
    cBox3d& box = bounds[size_t(i)];
    if (!bodies[size_t(i)]->active) {
      // An empty box (no finite box overlaps it) rather than last step's: the comparisons read bounds before flags.
      box = cBox3d(cVector(INFINITY, INFINITY, INFINITY), cVector(-INFINITY, -INFINITY, -INFINITY));
      continue;
    }
    BodyBounds(*bodies[size_t(i)], box);
    const float extent = std::fmax(box.max.x - box.min.x, box.max.z - box.min.z);
    if (std::isfinite(extent)) extents.push_back(extent);
  }
  // Cells twice the middle body's size: most bodies cover one to four, and few share one.
  float cell = 1.0f;
  if (!extents.empty()) {
    const auto middle = extents.begin() + std::ptrdiff_t(extents.size() / 2);
    std::nth_element(extents.begin(), middle, extents.end());
    cell = 2.0f * std::fmax(*middle, 0.25f);
  }
  const float perCell = 1.0f / cell;
  filedCells.clear();
  filedBodies.clear();
  everywhere.clear();
  for (int i = 0; i < n; ++i) {
    if (!bodies[size_t(i)]->active) continue;
    const cBox3d& box = bounds[size_t(i)];
    const float x0 = std::floor(box.min.x * perCell), x1 = std::floor(box.max.x * perCell);
    const float z0 = std::floor(box.min.z * perCell), z1 = std::floor(box.max.z * perCell);
    // Written so that infinite bounds fail each test.
    const bool numbered = std::fabs(x0) < PAIR_GRID_FARTHEST_CELL && std::fabs(x1) < PAIR_GRID_FARTHEST_CELL &&
                          std::fabs(z0) < PAIR_GRID_FARTHEST_CELL && std::fabs(z1) < PAIR_GRID_FARTHEST_CELL;
    if (!numbered || (x1 - x0 + 1.0f) * (z1 - z0 + 1.0f) > PAIR_GRID_MOST_CELLS) {
      everywhere.push_back(i);
      continue;
    }
    for (s64 z = s64(z0); z <= s64(z1); ++z) {
      for (s64 x = s64(x0); x <= s64(x1); ++x) {
        filedCells.push_back(CellHash(x, z));
        filedBodies.push_back(i);
      }
    }
  }
  // The filings by hash slot (a counting sort, so each slot keeps its bodies in list order). Cells that share a
  // slot only cost a few more bound tests.
  int bits = 6;
  while ((size_t(1) << bits) < filedCells.size()) ++bits;
  const size_t slots = size_t(1) << bits;
  slotStart.assign(slots + 1, 0);
  for (u32& h : filedCells) {
    h >>= 32 - bits;
    ++slotStart[h + 1];
  }
  for (size_t s = 0; s < slots; ++s) slotStart[s + 1] += slotStart[s];
  slotFill.assign(slotStart.begin(), slotStart.end() - 1);
  slotBodies.resize(filedBodies.size());
  for (size_t f = 0; f < filedCells.size(); ++f) slotBodies[slotFill[filedCells[f]]++] = filedBodies[f];

  pairs.clear();
  const auto meet = [this](int i, int j) {
    if (!Overlap(bounds[size_t(i)], bounds[size_t(j)]) || !Meet(*bodies[size_t(i)], *bodies[size_t(j)])) return;
    pairs.push_back(u64(u32(std::min(i, j))) << 32 | u32(std::max(i, j)));
  };
  for (size_t s = 0; s < slots; ++s) {
    for (u32 a = slotStart[s]; a < slotStart[s + 1]; ++a) {
      for (u32 b = a + 1; b < slotStart[s + 1]; ++b) {
        // A body filed twice under one slot (two of its cells share it) meets no one through its second filing.
        if (slotBodies[a] != slotBodies[b]) meet(slotBodies[a], slotBodies[b]);
      }
    }
  }
  for (const int i : everywhere) {
    const cBox3d& box = bounds[size_t(i)];
    for (int j = 0; j < n; ++j) {
      // The bounds, which lie side by side, before the body: most bodies are nowhere near.
      if (j != i && Overlap(box, bounds[size_t(j)]) && bodies[size_t(j)]->active) meet(i, j);
    }
  }
  // Bodies that share several cells, or are both compared with every other, met more than once.
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
}

namespace {
// The first set bit from `from` on (below `end`), else `end`; the last set bit at or before `from`, else -1.
size_t NextSet(const std::vector<u64>& bits, size_t from, size_t end) {
  while (from < end) {
    const u64 word = bits[from / 64] >> (from % 64);
    if (word) return std::min(end, from + size_t(std::countr_zero(word)));
    from = (from / 64 + 1) * 64;
  }
  return end;
}

std::ptrdiff_t PreviousSet(const std::vector<u64>& bits, std::ptrdiff_t from) {
  while (from >= 0) {
    const u64 word = bits[size_t(from) / 64] << (63 - from % 64);
    if (word) return from - std::countl_zero(word);
    from = from / 64 * 64 - 1;
  }
  return -1;
}
}  // namespace

void cPhEngine::SettleContacts() {
  const size_t n = contactGroups.size();
  // Each body's groups, chained; every group starts unsettled.
  for (sContactGroup& group : contactGroups) {
    group.body->settleGroups = -1;
    if (group.other) group.other->settleGroups = -1;
  }
  for (size_t k = n; k-- > 0;) {
    sContactGroup& group = contactGroups[k];
    group.nextOfBody = group.body->settleGroups;
    group.body->settleGroups = int(k);
    if (group.other) {
      group.nextOfOther = group.other->settleGroups;
      group.other->settleGroups = int(k);
    }
  }
  settling.assign((n + 63) / 64, ~u64(0));
  const auto wake = [this](const cPhObject* body) {
    for (int g = body->settleGroups; g >= 0;) {
      settling[size_t(g) / 64] |= u64(1) << (g % 64);
      const sContactGroup& group = contactGroups[size_t(g)];
      g = group.body == body ? group.nextOfBody : group.nextOfOther;
    }
  };
  // A group whose last pass left its bodies as they were, and whose bodies no other group has changed since, would
  // change nothing: its bit is clear and the passes step over it, so that bodies at rest cost nothing while others
  // still settle. A group that changes its bodies sets the bits of every group of theirs, its own too.
  const auto settle = [&](size_t k, bool backwards) {
    settling[k / 64] &= ~(u64(1) << (k % 64));
    const sContactGroup& group = contactGroups[k];
    const float change = group.body->SettleGroup(group, false, backwards);
    if (!(change < WORLD_SETTLE_CONVERGED)) {
      wake(group.body);
      if (group.other) wake(group.other);
    }
    return change;
  };
  // Every other pass runs backwards, so that no contact is always the last to settle and the passes leave no
  // one-sided remainder (a stack would lean by it, step after step).
  for (int pass = 0; pass < WORLD_SETTLE_PASSES; ++pass) {
    float largest = 0.0f;
    if (pass & 1) {
      for (std::ptrdiff_t k = PreviousSet(settling, std::ptrdiff_t(n) - 1); k >= 0; k = PreviousSet(settling, k - 1)) {
        largest = std::fmax(largest, settle(size_t(k), true));
      }
    } else {
      for (size_t k = NextSet(settling, 0, n); k < n; k = NextSet(settling, k + 1, n)) {
        largest = std::fmax(largest, settle(k, false));
      }
    }
    if (largest < WORLD_SETTLE_CONVERGED) break;
  }
  for (const sContactGroup& group : contactGroups) {
    group.body->SettleGroup(group, true);
    group.body->heldByContacts = true;
    if (group.other) group.other->heldByContacts = true;
  }
  ForgetContacts();
}

void cPhEngine::HoldAtRest(cPhObject& b) {
  // Bodies that move by their own rules (soldiers, projectiles) or are joined to another are not held.
  const bool slow = b.heldByContacts && Sweeps(b) && !b.jointPartner &&
                    b.velocity.SqrLen() < REST_SPEED * REST_SPEED &&
                    b.angularVelocity.SqrLen() < REST_SPIN * REST_SPIN;
  b.heldByContacts = false;
  if (!slow) {
    b.restSteps = 0;
  } else if (b.restSteps < REST_STEPS) {
    ++b.restSteps;
  } else {
    b.velocity = b.angularVelocity = cVector(0, 0, 0);
    if (!MaySleep(b)) {
      b.restSteps = REST_STEPS;
    } else if (++b.restSteps >= SLEEP_STEPS) {
      FallAsleep(b);
    }
  }
}

void cPhEngine::ForgetContacts() {
  contactGroups.clear();
  contactImpulses.clear();
  pairImpulses.clear();
}

void cPhEngine::Step() {
  ++stepCount;
  ForgetContacts();
  // A sleeper that something reached since the last step takes its whole part in this one.
  for (cPhObject* b = objects; b; b = b->next) {
    if (Asleep(*b) && Disturbed(*b)) WakeUp(*b);
  }
  if (!frozen) {
    for (cPhObject* b = objects; b; b = b->next) {
      if (b->active && !Asleep(*b)) b->Integrate(PH_STEP);
    }
    for (tStepCallback callback : callbacks) callback(PH_STEP);
    for (cPhObject* b = objects; b; b = b->next) {
      if (b->active && b->collideMask && (b->collisionFlags & PH_COLLIDE_LEVEL) && Sweeps(*b) && !Asleep(*b))
        b->SweepAgainstLevel();
    }
  }
  // Bodies added during the step join the list at its head and take part from the next step on.
  FindPairs();
  // An awake body that may touch a sleeper wakes it before their contacts are met: the sleeper answers them as any
  // body at rest would (it missed no motion, having none).
  for (const u64 pair : pairs) {
    cPhObject* a = bodies[size_t(pair >> 32)];
    cPhObject* b = bodies[size_t(pair & 0xFFFFFFFFu)];
    if (!a->active || !b->active) continue;
    if (Asleep(*a)) WakeUp(*a);
    if (Asleep(*b)) WakeUp(*b);
  }
  size_t p = 0;
  for (size_t i = 0; i < bodies.size(); ++i) {
    cPhObject* a = bodies[i];
    const bool starts = a->active && a->collideMask;
    for (; p < pairs.size() && (pairs[p] >> 32) == i; ++p) {
      cPhObject* b = bodies[size_t(pairs[p] & 0xFFFFFFFFu)];
      if (!starts || !b->active || !Pairs(*a, *b)) continue;
      // A later projectile resolves the pair from its own side.
      if (!frozen && Sweeps(*a) && Sweeps(*b)) a->SweepAgainstObject(b);
      if ((b->id & PH_TYPE_MASK) == PH_TYPE_PROJECTILE) {
        b->CollideWithObject(a);
      } else {
        a->CollideWithObject(b);
      }
    }
    if (!starts || Asleep(*a)) continue;
    const int n = tree ? a->CollideWithLevel(scratch, PH_SCRATCH_POLYGONS) : 0;
    a->ResolveCollisions(scratch, n);
  }
  SettleContacts();
  if (!frozen) {
    for (cPhObject* b = objects; b; b = b->next) {
      if (!b->active || Asleep(*b)) continue;
      b->ApplyForces(PH_STEP);
      HoldAtRest(*b);
    }
  }
  RemoveDead();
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
