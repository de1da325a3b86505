// The HK machine's replication record and the per-client manager of 2 HK slots.
#pragma once
#include "network/NetRecord.h"

struct netHKTarget {
  cVector first;
  cVector second;
  float firstValue;
  float secondValue;
};

// Fields are grouped by the mask bit that carries them: stateValue to flag go with FULL,
// destination to owner with DESTINATION, each target with its own bit, and dying alone. A new
// field must join a group in Pack, UnPack and Clone alike.
struct sNetHkState {
  float stateValue;
  cVector position;
  cVector velocity;
  cVector third;
  cVector xAxis;
  cVector yAxis;
  float values[6];
  bool flag;
  cVector destination;
  u8 attack;
  s32 owner;
  netHKTarget targets[6];
  float dying;
};

class cNetwork_Hk : public cNetRecord {
 public:
  enum : u32 {
    FULL = 0x1,
    DESTINATION = 0x2,
    TARGET_0 = 0x4,  // target k: TARGET_0 << k
    // The six bits from 0x4 to 0x80 (0x4 << 5).
    TARGETS = 0xFC,
    DYING = 0x100,
    ALL = 0x1FF,
  };

  cNetwork_Hk() : cNetRecord(NET_CHANNEL_HK), state{} {}

  int CalculatePriority() override { return Age(0); }
  u32 Pack(cNetBuffer* buffer) override;
  bool UnPack(cNetBuffer* buffer);
  void Clone(const cNetwork_Hk* other);

  sNetHkState state;
};

class cNetwork_Hk_Manager : public cNetRecordManager<cNetwork_Hk, 2> {};
extern template class cNetRecordManager<cNetwork_Hk, 2>;
