// The physics world as far as the bodies, the level tree and the static objects need it: the object list, the
// collision ring and the copies of posted records, the level tree, the static primitives and the fixed step.
// Object creation from requests, callbacks, replication and the task binding come with the world proper.
#pragma once
#include <vector>

#include "kernel/Box.h"
#include "kernel/Matrix.h"
#include "kernel/ObjectData.h"
#include "kernel/Types.h"
#include "physics/Collision.h"

class cBSPPrimitive;
class cBSPTree;
class cPPoly;
class cPhBase;
class cPhObject;

constexpr int PH_RING_RECORDS = 1000;
constexpr int PH_POSTED_RECORDS = 4096;
constexpr int PH_SCRATCH_POLYGONS = 1500;
constexpr float PH_STEP = 0.01f;

class cPhEngine {
 public:
  cPhEngine();
  ~cPhEngine();
  cPhEngine(const cPhEngine&) = delete;
  cPhEngine& operator=(const cPhEngine&) = delete;

  // Builds the level tree once; true when the world has one.
  bool Init(const cBox3d& box, int nodeCapacity, int leafCapacity);
  void AddObject(cPhObject* body, bool deletable);
  void RemoveObject(cPhObject* body);
  void AddCollObject(cBSPPrimitive* primitive);
  // The hull, or with a body the static object's control; null when the hull block is refused.
  cPhBase* CreateStaticObject(const sObjectData* request, bool hasBody);

  // Fixed steps of PH_STEP for the time given; posted records of the previous run are released first.
  void Run(float seconds);
  void Step();

  cCollision* GetCollision() { return ring.GetCurrent(); }
  void SetCollision(cCollision* record) { ring.SetCurrent(record); }
  cCollision* GetNextCollision() { return ring.Next(); }
  // Posts a copy of the record that stays valid until the next run.
  void PostCollision(u32 event, const cCollision* record);
  int NextQueryStamp() { return ++queryStamp; }

  cBSPTree* tree = nullptr;
  cCollisionRing ring;
  cPostedCollisions posted;
  cCollision** batch = nullptr;  // contact records of one pair, as many as the ring holds
  cPhObject* objects = nullptr;
  std::vector<cBSPPrimitive*> primitives;
  cPPoly* scratch[PH_SCRATCH_POLYGONS] = {};
  cBox3d levelBox;
  int triangleCount = 0;
  int queryStamp = 0;
  float leftover = 0;
  bool running = true;
};
