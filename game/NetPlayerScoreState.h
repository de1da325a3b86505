// What every client's scoreboard shows of the players: one value per player slot (score or deaths), slot s under
// dirty bit (s + 1) mod 32, packed as a run of one game message per changed slot.
#pragma once
#include "game/GameRecords.h"
#include "network/NetInteligentObject.h"

class cNetPlayerValueState : public cNetInteligentObject {
 public:
  static u32 SlotBit(int slot) { return 1u << ((slot + 1) & 31); }
  // Slots outside 0..MAX_PLAYERS-1 are ignored; an unchanged value raises nothing.
  void Set(int slot, int value);
  int Get(int slot) const { return slot >= 0 && slot < MAX_PLAYERS ? values[slot] : 0; }
  u32 Pack(cNetBuffer* buffer) override;

 protected:
  explicit cNetPlayerValueState(int messageId) : messageId(messageId) {}

 private:
  int messageId;
  int values[MAX_PLAYERS] = {};
};

class cNetPlayerScoreState : public cNetPlayerValueState {
 public:
  cNetPlayerScoreState();
};
