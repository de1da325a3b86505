// The deaths of every player slot on a client's scoreboard (see cNetPlayerValueState).
#pragma once
#include "game/NetPlayerScoreState.h"

class cNetPlayerDeathsState : public cNetPlayerValueState {
 public:
  cNetPlayerDeathsState();
};
