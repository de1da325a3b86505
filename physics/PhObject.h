// The rigid body every simulated object is made of: state, mass properties, collision geometry (points, faces,
// edges, box), force accumulators, damage, attachments, watchers, joint and its control. The world steps it with
// Integrate, then the contact operations, then ApplyForces.
#pragma once
#include <vector>

#include "kernel/Box.h"
#include "kernel/Matrix.h"
#include "kernel/Vector.h"
#include "physics/PPoly.h"
#include "physics/PhBase.h"

class cFileInfo;
class cCollision;
class cObjectControl;
class cPhObject;
class cPhProjectile;
struct sContactGroup;
struct sContactImpulse;
struct sPairDirection;
struct sPairImpulse;

constexpr int PH_LOCATORS = 16;
constexpr int PH_ATTACHMENTS = 8;
constexpr int PH_WATCHERS = 8;
// The attacker of a hurt that nobody dealt (an empty car, a wreck's blast): all bits set, which scores nobody. 0
// is the level's own hurt (a fall, a scrape), which the rules score as the victim's own doing.
constexpr u32 PH_NO_ATTACKER = 0xFFFFFFFFu;

constexpr float PH_MAX_SPEED = 2000.0f;
constexpr float PH_MAX_SPIN = 300.0f;
// Coordinates beyond this in a data block are refused as absurd.
constexpr float GEOMETRY_MAX_COORD = 1e6f;
// A coordinate read from a data block: finite and within GEOMETRY_MAX_COORD.
bool IsSaneCoordinate(float v);

struct sPhEdge {
  s32 p0, p1;  // points, p0 < p1
  s32 f0, f1;  // faces; -1 while missing
};

struct sPhFrame {
  cVector position;
  cVector axis[3];
  cVector velocity;
  cVector angularVelocity;
};

struct sPhAttachment {
  cVector localPosition;
  cPhObject* body;
  cVector axis[3];
};

class cPhObject : public cPhBase {
 public:
  cPhObject();
  ~cPhObject() override;
  // A body owns its control and points into its own buffers: it is never copied.
  cPhObject(const cPhObject&) = delete;
  cPhObject& operator=(const cPhObject&) = delete;

  // The body's own number, never given twice in a run: what outlives a body names it by this, as a new body may
  // take a freed one's address.
  const u32 serial;

  // Virtual operations, in slot order after Dummy.
  virtual void UpdateMass();
  virtual void ResetMotion();
  virtual bool Serialize(cFileInfo* stream);
  virtual int GetPointCount() { return pointCount; }
  virtual int GetFaceCount() { return faceCount; }
  virtual int GetEdgeCount() { return edgeCount; }
  virtual cPPoly* GetFace(int i) { return &faceRecords[i]; }
  virtual cVector* GetPoint(int i) { return &localPoints[i]; }
  virtual void Place(const cVector* position_, const cVector* direction) {}
  virtual void SetPosition(const cVector* p) { position = *p; }
  virtual void Move(const cVector* d) { position += *d; }
  virtual void ScalePoints(const cVector* s);
  virtual void SetWeightPoint(const cVector* w) { weightPoint = *w; }
  virtual void Integrate(float dt);
  virtual void ApplyForces(float dt);
  virtual void UpdateFaces();
  virtual void AddForceAtPoint(float x, float y, float z, const cVector* force);
  virtual int SolveLevelContact(cCollision* record, float friction);
  virtual int CollideWithLevel(cPPoly** out, int maximum);
  virtual int CollideWithObject(cPhObject* other);
  virtual int ResolveCollisions(cPPoly** polygons, int count);
  virtual void UpdateBox();
  virtual void UpdateRadius();
  virtual void UpdateGraphics();
  virtual void Draw(int arg) {}
  virtual cMatrix* GetMatrix();
  virtual float GetSpeedLength() { return velocity.Len(); }
  virtual void Damage(float amount, float factor, u32 attacker, bool absolute, const cVector* point,
                      const cVector* direction);
  virtual u32 GetParentFlags() { return parent ? parent->id : 0; }
  // The share (0..1) of the body that a blast at the point reaches, its parts weighted or not. Blasts scale a
  // soldier's damage by it; a body without parts of its own is reached whole.
  virtual float GetExposure(const cVector& from, bool weighted) { return 1.0f; }
  // The body as a projectile, or null: what dynamic_cast answers, at the price of a call, for the paths that ask it
  // of every body they pass.
  virtual cPhProjectile* AsProjectile() { return nullptr; }
  virtual class cPhHuman* AsHuman() { return nullptr; }

  // Frames.
  cVector LocalToWorld(const cVector& p) const { return position + LocalToWorldDir(p); }
  cVector LocalToWorldDir(const cVector& d) const { return axis[0] * d.x + axis[1] * d.y + axis[2] * d.z; }
  cVector WorldToLocal(const cVector& p) const { return WorldToLocalDir(p - position); }
  cVector WorldToLocalDir(const cVector& d) const {
    return cVector(d.Dotproduct(axis[0]), d.Dotproduct(axis[1]), d.Dotproduct(axis[2]));
  }

  // Forces and impulses. Torques are accumulated as F x r; Integrate turns by -dt|w| to match.
  void AddForceAtOffset(const cVector& r, const cVector& f);
  void AddContactForce(float x, float y, float z, const cVector& f);
  void AddLocalTorque(const cVector& t) { torque += LocalToWorldDir(t); }
  void ApplyImpulseAtPoint(float x, float y, float z, const cVector& j);
  void ImpulseAgainstObject(cVector& j, const cVector& n, float x, float y, float z, cPhObject* other);
  void ImpulseAgainstStatic(cVector& j, const cVector& n, float x, float y, float z);
  // Offered, not used by the step: a frictionless pair impulse along the relative contact velocity, and a sphere
  // tested against the three edges of one face, one ring record for each edge it touches (returns their number).
  void ImpulseAlongRelativeVelocity(cVector& j, float x, float y, float z, cPhObject* other);
  int SphereAgainstFaceEdges(int face, const cVector& centre, float radius);
  cVector ApplyInverseInertia(cVector x) const;
  float AngularPart(const cVector& r, const cVector& d) const;
  cVector PointVelocity(const cVector& r) const { return velocity + r % angularVelocity; }
  void SetPositionCorrection(const cVector& n, float value) {
    positionCorrection += n * (value - positionCorrection.Dotproduct(n));
  }
  void SetCollisionFlags(u32 flags) { collisionFlags = flags & 0xFFFF; }
  void UpdateWorldPoints();
  // One more settling pass over a group of contacts this body answered in the step, or (keep) the group's
  // impulses kept for the next step to start from. Returns the largest change of speed the pass made.
  float SettleGroup(const sContactGroup& group, bool keep, bool backwards = false);
  // Moves the body, its world points and box and what is attached to it, all as they stand.
  void ShiftBy(const cVector& d);
  // Sweeps of a fast body over the step's travel (straight, as it is turned now): it goes back to where one of
  // its points first crosses the front of a level polygon deeper than the level contacts hold; against another
  // body, both go back to where their boxes first meet and stop approaching there. True when they went back.
  bool SweepAgainstLevel();
  bool SweepAgainstObject(cPhObject* other);
  // The normal of the pair's point contacts, from this body's box towards the other's: the separating axis of
  // least penetration, a face's where it can be. False when the boxes do not overlap.
  bool PairNormal(const cPhObject& other, cVector& normal) const;
  // The attached bodies take their places and orientations on this one.
  void CarryAttachments();

  // Level queries (the world's tree); each fills out with the polygons the body may touch.
  int QueryLevelSphere(const cVector& centre, float radius, cPPoly** out, int maximum);
  int QueryLevelSegment(const cVector& start, const cVector& end, cPPoly** out, int maximum);

  // Geometry.
  void SetPoints(const cVector* points, int count);
  bool SetFaces(const u16* faces, int count);  // false (logged) when a face names a missing point
  void UpdateFace(int index);
  void SetBox(const cVector& min, const cVector& max);
  void SetRadius(float r) { radius = r; }
  void GetWorldBox(cBox3d& box) const;
  void UpdateBoxFromWorldPoints(int count);
  float RayCast(cVector& origin, const cVector& direction, float length);
  bool IsSegmentFree(const cVector& start, const cVector& end);
  // The points and faces of a geometry block, without its leading bytes (the car block holds them so).
  bool SerializeShape(cFileInfo* stream);
  bool SaveGeometry(const char* name);
  bool LoadGeometry(const char* name);
  // Needs the curve "tomegeloszlas.fv" (fatal without it), which it loads normalised to a mean of 1 over the body's
  // half diagonal; the grid sampling does not evaluate it.
  float ComputeInertia(bool keepGrid);
  void CreateFrameBuffer(int n);
  void PushFrame();
  void RestoreFrame();
  void PreviousFrame();

  // Attachments, watchers, joint, control.
  // False when all eight slots hold other bodies.
  bool Attach(cPhObject* body);
  // Empties only the slots holding the body and clears its parent.
  void Detach(cPhObject* body);
  void DetachAll(cPhObject* body);
  void ClearParent() { parent = nullptr; }
  bool AddWatcher(cPhObject** address);
  void RemoveWatcher(cPhObject** address);
  void SetJoint(cPhObject* partner, const cVector& anchor) { SetJoint(partner, anchor, anchor); }
  void SetJoint(cPhObject* partner, const cVector& ownAnchor, const cVector& partnerAnchor);
  cObjectControl* GetControl() const { return control; }
  void SetControl(cObjectControl* c);

  cPhObject* next = nullptr;
  cPhObject* previous = nullptr;
  cPhObject* parent = nullptr;
  // The attachment slots holding a body: the step reads the slots only when there are some.
  u8 attachedCount = 0;
  cVector position{0, 0, 0};
  cVector positionCorrection{0, 0, 0};
  cVector velocity{0, 0, 0};
  cVector axis[3];
  cMatrix* graphicsTarget = nullptr;
  cVector graphicsScale{1, 1, 1};
  cVector angularVelocity{0, 0, 0};
  cVector previousPosition{0, 0, 0};
  cVector previousAxis[3];
  cVector force{0, 0, 0}, contactForce{0, 0, 0}, torque{0, 0, 0}, contactTorque{0, 0, 0};
  float mass = 1.0f;
  float inverseMass = 1.0f;
  cVector weightPoint{0, 0, 0};
  cVector weightPointInput{0, 0, 0};
  cVector boxCentre{0, 0, 0};
  cVector inertia{10, 10, 10};
  cVector inverseInertia{0.1f, 0.1f, 0.1f};
  float rotationalDrag = 0.6f;
  float axisDrag[3] = {1, 1, 1};
  cVector gravity{0, -9.8f, 0};
  float friction = 1.0f;
  float contactCount = 0;
  std::vector<cVector> localPoints;
  std::vector<cVector> worldPointBuffers[2];
  cVector* worldPoints = nullptr;          // current
  cVector* previousWorldPoints = nullptr;  // the step before
  std::vector<u16> faces;                  // four words a face
  bool facesUpToDate = false;
  std::vector<sPhEdge> edges;
  cMatrix worldMatrix;
  u32 collisionFlags = 0;
  u32 collideMask = 0;
  cBox3d localBox;
  cVector boxSize{0, 0, 0};
  cVector boxCentreOffset{0, 0, 0};
  cVector localBoxCentre{0, 0, 0};
  float radius = 0;
  // How much farther than its radius the body reaches for others (an armed mine's trigger): the pair search widens
  // its bounds by it.
  float pairReach = 0;
  std::vector<u8> volumeGrid;
  int gridCells[3] = {0, 0, 0};
  bool deleteWhenDead = true;
  bool active = true;
  u16 frameCount = 0;
  u16 frameIndex = 0;
  std::vector<sPhFrame> frames;
  float damage = 0, maxDamage = 0, damageThreshold = 0, collisionDamageFactor = 0;
  u32 lastAttacker = 0;
  cVector locatorPoint[PH_LOCATORS];
  cVector locatorDirection[PH_LOCATORS];
  float time = 0;
  cPhObject* jointPartner = nullptr;
  cVector jointAnchor{0, 0, 0}, jointPartnerAnchor{0, 0, 0}, jointSeparation{0, 0, 0}, jointVelocity{0, 0, 0};
  u8 lastHitFlag = 0;
  cVector lastHitPoint{0, 0, 0}, lastHitDirection{0, 0, 0};
  float lastHitAmount = 0;
  u32 lastHitAttacker = 0;
  u16 pointCount = 0, faceCount = 0, edgeCount = 0;
  std::vector<cPPoly> faceRecords;
  sPhAttachment attachments[PH_ATTACHMENTS] = {};
  cPhObject** watchers[PH_WATCHERS] = {};
  cObjectControl* control = nullptr;
  // The world points' box, widened, and whether this step's points still fit it: the cars' polygon cache. A soldier
  // has no world points and keeps none (its shapes have their own bounds).
  cBox3d worldBox;
  u8 boxFits = 0;

  // What the settling passes gave each level contact in the last step, where the next step starts from.
  struct sWarmContact {
    int point;
    const cPPoly* polygon;  // compared only, never read
    float added;
    float friction[2];
  };
  std::vector<sWarmContact> warmContacts;
  // The same for the body pairs this body answered, with the other body and the step they come from.
  struct sWarmPairContact {
    const cPhObject* other;  // compared only, never read
    u32 step;
    int point, side;
    float added;
    float friction[2];
  };
  std::vector<sWarmPairContact> warmPairContacts;
  // Set while the step's contacts hold the body; the steps it has stayed under the rest limits since.
  bool heldByContacts = false;
  u16 restSteps = 0;
  // The first of the body's contact groups in the step (-1: none); the groups chain on from there.
  int settleGroups = -1;
  // The last level query and the point contacts found in it, reused while the body stays exactly where it was: a
  // body at rest would otherwise test the same points against the same polygons every step. Polygons of static
  // bodies can move, leave and come back, so a query that met one is not kept.
  struct sLevelContact {
    int point;
    float depth;
    cPPoly* polygon;
  };
  struct sLevelCache {
    const void* tree = nullptr;  // compared only: the level and how many primitives it held
    int leafs = -1;
    u32 mask = 0;
    int maximum = 0;
    cVector centre{0, 0, 0};
    float radius = -1.0f;
    std::vector<cPPoly*> polygons;
    bool contactsKnown = false;
    int room = 0;
    cVector boxCentre{0, 0, 0};
    std::vector<cVector> points;
    std::vector<sLevelContact> contacts;
    cPhBase* owner = nullptr;
  } levelCache;

 protected:
  // Tests points against an oriented box (centre, unit axes, half extents); each contact takes a ring record, its
  // normal the box's outward one times normalSign. Returns the new batch count. Given the pair's normal (from this
  // body towards the other), every contact takes it, with the point's depth along it: a point on a box's edge
  // lies on two faces, and the nearest of them is not the one it meets.
  int PointsInBox(const cVector& centre, const cVector axes[3], const cVector& half, const cVector* points, int count,
                  float normalSign, cCollision** batch, int n, int maximum, const cVector* pairNormal = nullptr);
  // Answers a pair's batch of contacts: impulses, collision damage, push-apart corrections and the event of the
  // strongest; 2 when there was any.
  int AnswerPairContacts(cPhObject* other, cCollision** batch, int n);
  // The body's points sunk into the polygons, one ring record each (at most room); owner becomes the owner of the
  // last polygon touched. Returns the number of records taken.
  int GatherPointContacts(cPPoly** polygons, int count, int room, cPhBase*& owner);
  // GatherPointContacts answered from the level cache when the body, its polygons and the room are as they were
  // when the cache was filled; fills the cache otherwise.
  int GatherLevelContacts(cPPoly** polygons, int count, int room, cPhBase*& owner);
  // Answers the taken records after remembered: shared impulses weighted by depth, corrections, collision damage,
  // the settling passes and the event for the deepest record.
  void ResolveLevelContacts(cCollision* remembered, int taken, cPhBase* owner);

 private:
  void LoadMassDistribution(float reach);
  // The point-against-polygon test of the level contacts: the depth (in (-0.4, 0)) or 0 for no contact.
  static float PointBehindPolygon(const cVector& point, const cPPoly& poly);
  // Relaxation passes over the level contacts first..last (count records) after the shared impulses.
  void SettleLevelContacts(cCollision* first, cCollision* last, int count, float share);
  // Relaxation passes over a pair's contacts after its shared impulses: they take back what is left of each
  // contact's approach, with the velocities the step's forces are about to add.
  void SettlePairContacts(cPhObject* other, cCollision** batch, int n);
  // The velocity and spin that ApplyForces is about to add from the step's forces.
  void PendingVelocity(cVector& dv, cVector& dw) const;
  // One pass (its contacts in order or backwards) over level contacts on the velocity v and spin w after the step's forces; the largest change of speed.
  float LevelPass(sContactImpulse* states, int count, cVector& v, cVector& w, bool backwards) const;
  // The same over a pair's contacts; vw holds the velocity and spin of this body, then of the other.
  float PairPass(sPairImpulse* states, int count, cPhObject& other, cVector* vw, bool backwards) const;
  void PairPush(const sPairDirection& x, float j, cPhObject& other, cVector* vw) const;
  void KeepLevelContacts(const sContactImpulse* states, int count);
  void KeepPairContacts(const cPhObject* other, const sPairImpulse* states, int count);
};
