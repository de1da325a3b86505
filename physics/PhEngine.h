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
// Query stamps run from 1 up to below this value, then start again at 1 with every stamp cleared.
constexpr u32 PH_STAMP_NEVER = 0xFFFFFFFFu;

// The impulses that the settling passes of one body's level contacts have given, one per contact record.
struct sContactImpulse {
  int point;              // the body's point and the level polygon it meets
  const cPPoly* polygon;  // (compared only, never read)
  cVector n, r, t[2];     // normal, lever arm from the body's position, tangents
  cVector an, at[2];      // the spin's share in the point's speed along the normal and the tangents
  cVector wn, wt[2];      // spin that a unit impulse along the normal and the tangents gives
  float kn, kt[2];        // the impulse that changes the point's speed by 1 along each
  float given;            // along the normal by the shared pass
  float added;            // along the normal by the settling passes
  float friction[2];      // along the tangents by the settling passes
};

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

  // Fixed steps of PH_STEP for the time given; copies of posted records that have been delivered are released
  // first, and events dropped for want of a copy are logged once, with their number.
  void Run(float seconds);
  void Step();

  cCollision* GetCollision() { return ring.GetCurrent(); }
  void SetCollision(cCollision* record) { ring.SetCurrent(record); }
  cCollision* GetNextCollision() { return ring.Next(); }
  // Posts a copy of the record that stays untouched until the event has been delivered (see cPostedCollisions).
  void PostCollision(u32 event, const cCollision* record);
  u32 NextQueryStamp();

  cBSPTree* tree = nullptr;
  cCollisionRing ring;
  cPostedCollisions posted;
  cCollision** batch = nullptr;  // contact records of one pair, as many as the ring holds
  std::vector<sContactImpulse> contactImpulses;
  cPhObject* objects = nullptr;
  std::vector<cBSPPrimitive*> primitives;
  cPPoly* scratch[PH_SCRATCH_POLYGONS] = {};
  cBox3d levelBox;
  int triangleCount = 0;
  u32 queryStamp = 0;
  float leftover = 0;
  bool running = true;

 private:
  // The broadphase: the pairs of bodies whose bounds overlap, as (earlier, later) indexes into `bodies`, in the
  // order the list would meet them, so a step does the same work in the same order on every run.
  void FindPairs();
  std::vector<cPhObject*> bodies;
  std::vector<u64> pairs;
  struct sSweepEntry {
    float min, max;
    int index;
  };
  std::vector<sSweepEntry> sweep;
  std::vector<cBox3d> bounds;
};
