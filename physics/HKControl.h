// The HK machine's control: the game rules send it to a point (attacking or not), shoot it down and revive it, and
// read whom it works for; received HK records reach its body through it.
#pragma once
#include "physics/ObjectControl.h"

class cNetBuffer;
class cPhHK;

class cHKControl : public cObjectControl {
 public:
  cHKControl() = default;
  // False shoots the HK down, true revives it; returns the argument.
  bool SetActive(bool active) override;
  void SetTarget(const cVector& destination, bool attack, unsigned long owner);
  // Within 10 of the destination, horizontally.
  bool IsTargetReached() const;
  bool UpdateNetHK(cNetBuffer& buffer);
  // The player the HK works for, -1 for none.
  s32 GetOwner() const;
  void SetOwner(unsigned long owner);
  cPhHK* GetHK() const;
};
