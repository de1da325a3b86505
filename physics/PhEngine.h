// The physics world: the object list, the collision ring and the copies of posted records, the level tree, the
// static primitives, the step callbacks and the fixed step; object creation from the scene task's requests and the
// level queries. The physics task owns the one world and is its only caller for everything that changes it.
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

// One direction (a pair contact's normal or a tangent) as the pair's settling passes see it: the relative speed of
// the contact point along d is (vB - vA).d + wB.b - wA.a, and a unit impulse along d (on B, its opposite on A)
// changes it by 1 / k.
struct sPairDirection {
  cVector d, a, b;  // direction, d x rA, d x rB
  cVector wa, wb;   // spin of A and of B per unit impulse
  float k;
};

// One body's level contacts (other null) or one pair's contacts, states [first, first + count) of the world's
// contactImpulses or pairImpulses.
struct sContactGroup {
  cPhObject* body;
  cPhObject* other;
  size_t first, count;
  // The next group of the same body and of the same other body (-1: none), chained from cPhObject::settleGroups.
  int nextOfBody = -1, nextOfOther = -1;
};

// The impulses that the settling passes of one body pair give each of its contacts.
struct sPairImpulse {
  int point, side;  // the point and whose it is (1: B's, in A's box; -1: A's, in B's box)
  sPairDirection n, t[2];
  float given;  // along the normal by the pair's shared pass
  float added;  // along the normal by the settling passes
  float friction[2];
};

class cMatrix;
class cWeapon;

// The control's bullet callbacks: the fired callback gives each new projectile's scene matrix and an identifier,
// the freed callback takes both back when the projectile ends.
using tBulletFired = cMatrix* (*)(cWeapon& weapon, unsigned long& identifier);
using tBulletFreed = void (*)(cMatrix* matrix, unsigned long identifier);

// Every request names the size of each data block beside its pointer, so that no reader runs past a block.

// A car or gun base request.
struct sCarData {
  u32 id;  // PH_TYPE_CAR or PH_TYPE_GUNBASE, number and flags
  u32 gameId;
  cVector position;
  cVector direction;
  const void* carBlock;  // the car block followed by its wheel blocks; null makes the creation fail
  int carBlockSize;
  cMatrix* bodyMatrix;
  cMatrix** wheelMatrices;
  cMatrix** wheelSecondMatrices;
  cVector** wheelPositions;  // entries may be null
  cMatrix** axleMatrices;
  tBulletFired fired;
  tBulletFreed freed;
  cVector* pointA;  // locator 6 plus the weight point, in model coordinates
  cVector* pointB;  // locator 5 plus the weight point
  cMatrix* steeringMatrix;
  cMatrix* tiltMatrix;
  char text[256];  // car file, engine file, drivetrain file, option files (a gun base: option files only)
  const void* turretBlock;  // non-null makes a turret car
  int turretBlockSize;
};

// A soldier or FK character request.
struct sHumanData {
  sHumanData() : request(0) {}
  u32 id;  // PH_TYPE_HUMAN and number; PH_ID_NETMAIN when simulated here; PH_FLAG_FK for the FK character
  u32 gameId;
  cVector start;
  tBulletFired fired;
  tBulletFreed freed;
  u8 request;
  void* boneSet;
  char text[1024];  // the human data file, then option files
  const void* fkBlock;
  int fkBlockSize;
};

// An HK machine request.
struct sHKData {
  sHKData() : request(0) {}
  u32 id;  // PH_TYPE_HK, number and flags
  u32 gameId;
  cVector position;
  cMatrix* bodyMatrix;
  tBulletFired fired;
  tBulletFreed freed;
  u8 request;
  char text[256];  // option files
  const void* hkBlock;
  int hkBlockSize;
};

// The soldier's motion state; its fields come with the soldier body, which is its only user. Copied whole.
struct sHumanMotion {
  u8 state[64];
};

using tStepCallback = void (*)(float dt);

class cPhEngine {
 public:
  cPhEngine();
  ~cPhEngine();
  cPhEngine(const cPhEngine&) = delete;
  cPhEngine& operator=(const cPhEngine&) = delete;

  // Builds the level tree once; true when the world has one.
  bool Init(const cBox3d& box, int nodeCapacity, int leafCapacity);
  // The engine is going away: tells the tasks to drop their pointer (EV_OBJ_PHYSICS_ENGINE with null).
  int Done();
  // Keeps the cars (their motion reset) and the level; every other body leaves the world.
  void Restart();

  void AddObject(cPhObject* body, bool deletable);
  // Unlink the object a link points to, or with an id (see FindObject); the object is not destroyed.
  cPhObject* RemoveObject(cPhObject** link);
  cPhObject* RemoveObject(unsigned long id);
  // Unlink, post EV_OBJ_DELETED with the object's id, destroy.
  void DeleteObject(cPhObject** link);
  void DeleteObject(unsigned long id);
  // The first object whose id is the given one, else the first whose id is the given one with PH_ID_NETMAIN
  // disregarded (a car's id gains and loses that bit as drivers take and leave its seat); null for id 0.
  cPhObject* FindObject(unsigned long id) const;
  cPhObject* GetObjectA() const { return objects; }
  cPhObject* GetObjectA(unsigned long type, unsigned long mask) const;
  void AddCollObject(cBSPPrimitive* primitive);
  void DeleteCollObject(cBSPPrimitive*) {}
  // Callbacks run every step with the step's length, in the order registered, until the engine ends.
  void RegisterCallBack(tStepCallback callback);

  // Creation from the scene task's requests: the created object's control (a car: its information block), or null
  // when nothing was created (then the physics task posts no EV_OBJ_CREATED).
  cPhBase* CreateCar(const sCarData* request);
  cPhBase* CreateHuman(const sHumanData* request);
  cPhBase* CreateHK(const sHKData* request);
  // The hull, or with a body the static object's control; null when the hull block is refused.
  cPhBase* CreateStaticObject(const sObjectData* request, bool hasBody);

  void UpdateGraphics();
  void Draw();
  int KeyDown(int key) { return key; }
  int KeyUp(int key) { return key; }

  // Level queries: the soldier-face polygons of the tree cells that the sphere, box or segment meets.
  int GetPolygons(const cVector& centre, float radius, cPPoly** out, int maximum);
  int GetPolygons(const cBox3d& box, cPPoly** out, int maximum);
  int GetPolygons(const cVector& from, const cVector& to, cPPoly** out, int maximum);
  // The nearest level hit along a ray: its distance (-1 for none); start moves to the hit point (or the ray's end).
  float GetNearestPoint(cVector& start, const cVector& direction, float length, cPPoly*& hit);
  float GetNearestPoint(cVector& start, const cVector& direction, float length);
  bool IsBlocked(const cVector& start, const cVector& direction, float length);
  bool IsColliding(cVector centre, float radius, u32 typeMask) const;

  // Fixed steps of PH_STEP for the time given; copies of posted records that have been delivered are released
  // first, and events dropped for want of a copy are logged once, with their number.
  void Run(float seconds);
  void Step();
  // The broadphase's pairs for the bodies as they are now, found afresh (a step finds its own), and each body's
  // bounds they were found from: both by the body's place in the list, from its head.
  const std::vector<u64>& FindPairsNow() {
    FindPairs();
    return pairs;
  }
  const std::vector<cBox3d>& PairBounds() const { return bounds; }
  // Passes over the contacts of the step's groups, then each group's impulses kept for the next step.
  void SettleContacts();
  void ForgetContacts();
  // After the step's forces: drops what the settling passes left of the motion of a body its contacts have held
  // still for a while.
  void HoldAtRest(cPhObject& body);

  cCollision* GetCollision() { return ring.GetCurrent(); }
  void SetCollision(cCollision* record) { ring.SetCurrent(record); }
  cCollision* GetNextCollision() { return ring.Next(); }
  // Posts a copy of the record that stays untouched until the event has been delivered (see cPostedCollisions).
  void PostCollision(u32 event, const cCollision* record);
  u32 NextQueryStamp();
  u32 GetTick() { return NextQueryStamp(); }

  cBSPTree* tree = nullptr;
  cCollisionRing ring;
  cPostedCollisions posted;
  cCollision** batch = nullptr;  // contact records of one pair, as many as the ring holds
  std::vector<sContactImpulse> contactImpulses;
  std::vector<sPairImpulse> pairImpulses;
  // The contacts the step has settled, by body (level) or pair, for the passes over all of them at its end.
  std::vector<sContactGroup> contactGroups;
  // One bit per group: the groups the world's passes still have to settle.
  std::vector<u64> settling;
  u32 stepCount = 0;  // steps taken; pair contacts carried from one step to the next compare it
  cPhObject* objects = nullptr;
  std::vector<cBSPPrimitive*> primitives;
  cPPoly* scratch[PH_SCRATCH_POLYGONS] = {};
  cBox3d levelBox;
  int triangleCount = 0;
  u32 queryStamp = 0;
  float leftover = 0;
  bool running = true;
  u8 frozen = 0;      // a frozen step only collides and removes the dead
  u8 netPacking = 0;  // bodies simulated here pack their replication state every step
  // Someone receives what is packed here (the physics task asks the network each tick): a server without remote
  // clients packs nothing, and a client that joins later gets a full record through its refresh.
  u8 netHeard = 1;
  bool PacksForNetwork() const { return netPacking && netHeard; }

 private:
  void Unlink(cPhObject* body);
  // Removes the objects whose alive word is 0, scanning again from the head after each removal: a body's
  // destructor may add a body (the ragdoll), which then joins at the head.
  void RemoveDead();
  int SegmentPolygons(const cVector& from, const cVector& to, cPPoly** out, int maximum);
  std::vector<tStepCallback> callbacks;
  // Recent answers of GetNearestPoint by the exact bits of the ray: the bots weigh one shot line for several
  // choices in a tick, and the same ray through the same level has the same answer. An answer holds while the tree
  // has the polygons it was found among (its revision: a tree made or a polygon filed changes it).
  struct sNearestCast {
    float ray[7];  // start, direction, length
    cVector end;
    float result;
    cPPoly* hit;   // null: the ray met nothing
    u64 revision;  // 0: empty
  };
  static constexpr int NEAREST_CAST_SLOTS = 1024;
  std::vector<sNearestCast> nearestCasts;
  u64 treeRevision = 1;
  u64 TreeRevision() const;
  // The broadphase: the pairs of bodies whose bounds overlap, as (earlier, later) indexes into `bodies`, in the
  // order the list would meet them, so a step does the same work in the same order on every run. Bodies are
  // filed in the cells of a grid across x and z that their bounds cover, and only bodies of one cell are compared;
  // a body that covers too many cells (huge, very fast or gone wild) is compared with every other.
  void FindPairs();
  std::vector<cPhObject*> bodies;
  std::vector<u64> pairs;
  std::vector<cBox3d> bounds;
  std::vector<float> extents;   // scratch for the cell size
  std::vector<u32> filedCells;  // the cell (hashed) and the body of every filing, in body order
  std::vector<int> filedBodies;
  std::vector<u32> slotStart;  // the bodies filed under each hash slot: slotBodies[slotStart[s], slotStart[s + 1])
  std::vector<u32> slotFill;
  std::vector<int> slotBodies;
  std::vector<int> everywhere;  // bodies compared with every other
};
