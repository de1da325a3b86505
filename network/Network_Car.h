// The car's replication record and the per-client manager of 16 car slots.
#pragma once
#include "network/NetRecord.h"

struct sNetCarState {
  cVector position;
  cVector xAxis;
  cVector yAxis;
  cVector velocity;
  cVector angularVelocity;
  float wheelSpeed[4];
  float engineSpeed;
  float engineLoad;
  float steering;
  float damage;
  s32 lastAttacker;
};

class cNetwork_Car : public cNetRecord {
 public:
  enum : u32 {
    POSITION = 0x1,
    X_AXIS = 0x2,
    Y_AXIS = 0x4,
    ANGULAR_VELOCITY = 0x10,
    WHEEL_0 = 0x20,  // wheel k: WHEEL_0 << k
    WHEELS = 0x1E0,
    ENGINE_SPEED = 0x200,
    ENGINE_LOAD = 0x400,
    STEERING = 0x800,
    DAMAGE = 0x1000,
  };

  cNetwork_Car() : cNetRecord(NET_CHANNEL_CAR), state{} {}

  int CalculatePriority() override { return Age(-3); }
  u32 Pack(cNetBuffer* buffer) override;
  // Reads the message after channel and id; takes it whole (raising its groups' bits) or refuses it (false).
  bool UnPack(cNetBuffer* buffer);
  void Clone(const cNetwork_Car* other);

  sNetCarState state;
};

class cNetwork_Car_Manager : public cNetRecordManager<cNetwork_Car, 16> {};
extern template class cNetRecordManager<cNetwork_Car, 16>;
