// The soldier's replication record and the per-client manager of 64 soldier slots.
#pragma once
#include "network/NetRecord.h"

// Weapon state word: the low 15 bits are the weapon's subtype, or NET_WEAPON_NONE.
constexpr u16 NET_WEAPON_SHOT = 0x8000;     // firing: direction and origin follow; not firing: the counts follow
constexpr u16 NET_WEAPON_VEHICLE = 0x4000;  // fires without a subtype match, only for a soldier in a vehicle
constexpr u16 NET_WEAPON_NONE = 999;

struct sNetWeaponState {
  bool firing;
  u16 word;
  u16 bullets;
  u16 spare;
  cVector shotDirection;
  cVector shotOrigin;
};

struct sNetHumanState {
  bool flags[3];
  cVector position;
  cVector velocity;
  float pitch;
  float yaw;
  sNetWeaponState weapon[2];  // primary, secondary
  s32 stance;
  float damage;
  s32 lastAttacker;
  bool targetSearch;
  cVector shotDirection[2];  // primary shot, secondary shot
  cVector shotOrigin[2];
};

class cNetwork_Human : public cNetRecord {
 public:
  enum : u32 {
    FLAGS = 0x1,
    POSITION = 0x2,
    PITCH = 0x4,
    YAW = 0x8,
    PRIMARY_WEAPON = 0x10,
    SECONDARY_WEAPON = 0x20,
    STANCE = 0x40,
    DAMAGE = 0x80,
    TARGET_SEARCH = 0x100,
    PRIMARY_SHOT = 0x200,
    SECONDARY_SHOT = 0x400,
    ALL = 0x7FF,
  };

  cNetwork_Human() : cNetRecord(NET_CHANNEL_HUMAN), state{} {}

  void SetInited(bool value) { registered = value; }
  bool GetInited() const { return registered; }
  void SetServerSide() { serverSide = true; }
  bool GetServerSide() const { return serverSide; }

  int CalculatePriority() override { return Age((GetMask() & PRIMARY_WEAPON) ? 5 : 0); }
  u32 Pack(cNetBuffer* buffer) override;
  bool UnPack(cNetBuffer* buffer);
  void Clone(const cNetwork_Human* other);
  // The record's fields after its channel and id: the presence bits of `mask`, then the present fields. The
  // soldier body writes and reads its own records with these.
  static void WriteFields(cNetBuffer* buffer, const sNetHumanState& state, u32 mask);
  // Reads into `state` (fields not present keep their values); false when the record was cut short or a raw float
  // is not finite or too large.
  static bool ReadFields(cNetBuffer* buffer, sNetHumanState& state, u32& present);

  sNetHumanState state;

 private:
  bool registered = false;
  bool serverSide = false;
};

class cNetwork_Human_Manager : public cNetRecordManager<cNetwork_Human, 64> {
 public:
  void Init();
  void Reset();
  void Done();
  void Clear(int objectId);
  void Recive(const cNetwork_Human* record);
  void Add(int objectId);
};
extern template class cNetRecordManager<cNetwork_Human, 64>;
