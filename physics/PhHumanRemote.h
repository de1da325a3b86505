// The body of a soldier simulated on another machine: it follows the received state through the interpolators,
// never touches the level, keeps its hit shapes where its bones are and aims a gunner's vehicle weapon.
#pragma once
#include "physics/PhHuman.h"

class cPhHumanRemote : public cPhHuman {
 public:
  explicit cPhHumanRemote(u32 flags) : cPhHuman(flags) {}
  void Integrate(float dt) override;
  void ApplyForces(float dt) override;
  int CollideWithLevel(cPPoly**, int) override { return 0; }
  int ResolveCollisions(cPPoly**, int) override { return 0; }
};

// Builds the soldier or, with PH_FLAG_FK, the FK of a request (simulated here with PH_ID_NETMAIN, else replicated),
// reads its "humandata" and option files, adds it to the world and reads an FK's body block; returns its control.
cPhBase* CreateSoldier(cPhEngine& world, const sHumanData& request);
