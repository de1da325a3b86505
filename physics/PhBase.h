// The root of everything that lives in the physics world (bodies, controls, static primitives), and the id, face
// and event-kind constants that physics ids and collision records carry.
#pragma once
#include "kernel/Types.h"

class cPhEngine;

// Id words: type bits in the high half, the object's number in the low half, and flags.
constexpr u32 PH_ID_NETMAIN = 0x100;  // simulated on this machine
constexpr u32 PH_TYPE_CAR = 0x100000;
constexpr u32 PH_TYPE_GUNBASE = 0x200000;
constexpr u32 PH_TYPE_STATIC_BODY = 0x400000;
constexpr u32 PH_TYPE_PROJECTILE = 0x800000;
constexpr u32 PH_TYPE_HUMAN = 0x1000000;
constexpr u32 PH_TYPE_HK = 0x2000000;
constexpr u32 PH_FLAG_FK = 0x4000000;
constexpr u32 PH_TYPE_MASK = 0xFFFF0000;

// Face categories of level polygons (bits 16-19) and the material (bits 0-3).
constexpr u32 PH_FACE_THROWN = 0x10000;
constexpr u32 PH_FACE_BULLET = 0x20000;
constexpr u32 PH_FACE_CAR = 0x40000;
constexpr u32 PH_FACE_HUMAN = 0x80000;
constexpr u32 PH_FACE_CATEGORIES = 0xF0000;
constexpr u32 PH_FACE_MATERIAL = 0xF;

// Game-event kinds of collision records posted with EV_OBJ_HIT (weapon types 1-7 share the field).
constexpr int PH_COLL_CAR_EXPLOSION = 8;
constexpr int PH_COLL_HK_KILLED = 9;
constexpr int PH_COLL_HK_CRASH = 10;
constexpr int PH_COLL_OBJECT_DESTROYED = 11;

// Body collision flags (the low 16 bits set at creation).
constexpr u32 PH_COLLIDE_SPHERE_PRETEST = 0x08;
constexpr u32 PH_COLLIDE_LEVEL = 0x20;

class cPhBase {
 public:
  u32 id = 0;
  u32 gameId = 0;
  int alive = 1;
  cPhEngine* engine = nullptr;

  cPhBase() = default;
  cPhBase(const cPhBase&) = default;
  cPhBase& operator=(const cPhBase&) = default;
  virtual ~cPhBase() = default;
  virtual void Dummy() {}
};
