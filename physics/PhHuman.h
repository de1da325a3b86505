// The body of a soldier simulated on this machine: moved by the velocity its control computes, sized by an
// ellipsoid around its skeleton that is pushed out of level and vehicle faces, hurt by hard impacts, carried by the
// vehicle it stands on, kept apart from other soldiers, hit by projectiles through shapes built from its bones, and
// replicated to the other machines through its soldier record.
#pragma once
#include <vector>

#include "kernel/Matrix.h"
#include "network/Interpolator.h"
#include "network/NetBuffer.h"
#include "network/Network_Human.h"
#include "physics/HumanControl.h"
#include "physics/PhObject.h"

class cBone;
class cNetClient;
struct sContact;

constexpr int HUMAN_HIT_SHAPES = 100;
constexpr int HUMAN_AWAKE_STEPS = 30;

struct sHitShape {
  s32 kind;  // 1 capsule, 0 sphere
  cVector a, b;  // world space; b only for a capsule
  float radius;
  float factor;  // the bone's damage zone factor
  cBone* bone;
};

class cPhHuman : public cPhObject {
 public:
  explicit cPhHuman(u32 flags);
  ~cPhHuman() override;
  cPhHuman* AsHuman() override { return this; }

  void Place(const cVector* position_, const cVector* direction) override;
  void Integrate(float dt) override;
  void ApplyForces(float dt) override;
  // Only kept for a ragdoll's first push: a soldier is not moved by forces.
  void AddForceAtPoint(float x, float y, float z, const cVector* f) override;
  int CollideWithLevel(cPPoly** out, int maximum) override;
  int CollideWithObject(cPhObject* other) override;
  int ResolveCollisions(cPPoly** polygons, int count) override;
  void UpdateGraphics() override {}
  void Draw(int) override {}
  // The axes from the control's yaw (and, lying, the surface it lies on).
  virtual void UpdateOrientation();

  cHumanControl* Human() const { return static_cast<cHumanControl*>(control); }
  void SetSkeleton(cBone* root);
  cBone* GetSkeleton() const { return skeleton; }
  void PlaceAt(const cVector& where, const cVector& direction, bool drop);
  void UpdateShape();
  // The visible share of the soldier seen from a point: each hit shape counts (its damage factor when weighted) when
  // no level face lies between the point and the shape; 1 without shapes.
  float GetExposure(const cVector& from, bool weighted) override;
  int GetHitShapes(const sHitShape*& out) {
    PlaceShapes();
    out = shapes;
    return builtCount;
  }
  int PushApart(cPhHuman& other);
  void PackState();
  // Reads one record; a record cut short or carrying a value out of bounds is logged and nothing of it is applied.
  bool UnpackState(cNetBuffer* buffer);
  bool IsRegistered() const { return netRegistered; }
  cNetwork_Human& GetNetRecord() { return network; }
  cNetBuffer& GetNetBuffer() { return netBuffer; }

  // The state the control reads and sets.
  u8 inAir = 1;
  u8 awake = HUMAN_AWAKE_STEPS;
  u8 onGround = 0;
  cVector groundNormal{0, 0, 0};
  u32 groundOwner = 0;  // face flags of a level face, or the id of the body
  s32 settle = 0;
  u32 visibilityCounter = 0;
  cVector lastForcePoint{0, 0, 0}, lastForce{0, 0, 0};
  cBone* lastHitBone = nullptr;

 protected:
  // Last-sent copies of the replicated state.
  u8 sentFlags[3] = {1, 1, 0};  // awake, in air, on ground
  float sentDamage = 1000.0f;   // the first record always carries the damage
  cVector sentPosition{0, 0, 0};
  float sentPitch = 0, sentYaw = 0;
  s32 sentStance = 0;
  cVector2Interpolator motionInterpolator;
  cFloatInterpolator pitchInterpolator, yawInterpolator;

 private:
  struct sFaceCopy {
    cPPoly face;  // in sphere space
    cVector normal;
    const cPPoly* source;
    u32 owner;
    cPhObject* body;
    bool flip;  // a body's face turned to face away from the body's centre
    bool responded;
  };
  // The control's motion step, then the ground state cleared for the contacts to set again.
  void MoveByControl(float dt);
  // The bones that carry hit shapes, in the order of a walk down the skeleton, with what the shapes take from them
  // that never changes: read once a skeleton, so that each pose reads only the bones' places.
  struct sShapeSource {
    const cBone* from;
    cBone* bone;
    float radius, length, spherePos, sphereSize, factor;
    bool cylinder, sphere;
  };
  void ListShapeSources(const cBone* bone);
  void AddBoneShapes(bool& boxEmpty);
  // The hit shapes in the world, from the model-space ones and the matrix of the last shape update: made only when
  // a shot or a query asks for them.
  void PlaceShapes();
  void AddShape(int kind, const cVector& a, const cVector& b, float radius, const sShapeSource& source);
  int ResolveFaces(int count, const cVector& savedCentreHere);
  void RespondToContact(const sContact& contact, sFaceCopy& copy, bool walkable, cVector& c);
  cVector ToSphere(const cVector& v) const;
  cVector FromSphere(const cVector& v) const;
  int CollideWithProjectile(cPhObject* other);
  void RideCarrier();

  cVector savedAxis[2];  // X and Z before the motion step
  cMatrix shapeMatrix;
  cBone* skeleton = nullptr;
  int shapeCount = 0, builtCount = 0;
  sHitShape shapes[HUMAN_HIT_SHAPES] = {};
  cBox3d shapesBounds;  // around the placed shapes, radii and a margin included
  bool shapesPlaced = false;
  // The last walk over the bones: the shapes in model space and the box, kept while no pose was written since (the
  // pose changes once a frame, the physics steps more often).
  sHitShape modelShapes[HUMAN_HIT_SHAPES] = {};
  std::vector<sShapeSource> shapeSources;
  cBox3d modelBox;
  u32 walkedPoses = 0;
  const cBone* walkedSkeleton = nullptr;
  bool walked = false, walkedWithParent = false;
  float sphereScale[2] = {1, 1};  // along X and Z
  // The faces of one collision call, copied and used within it: one list serves every soldier of the thread
  // (a list each cost 216 KB a soldier).
  static std::vector<sFaceCopy>& Scratch();
  cNetBuffer netBuffer;
  cNetwork_Human network;
  cNetClient* netClient = nullptr;
  bool netRegistered = false;
  cPhObject* carrier = nullptr;  // watched
  cPhObject* stoodOn = nullptr;
  cVector anchor{0, 0, 0}, anchorWorld{0, 0, 0};
  cVector carrierHeading{0, 0, 1}, headingWorld{0, 0, 1};
  s32 release = 0;
  float savedHeight = 0;
  cVector savedCentre{0, 0, 0};

  friend class cPhHumanRemote;
  friend class cPhFK;
  friend class cPhFKRemote;
};

