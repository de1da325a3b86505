// What every client's scoreboard shows of the teams: the respawn clock and the two team scores, each with its dirty
// bit, packed as a run of game messages when the channel finds it due.
#pragma once
#include "network/NetInteligentObject.h"

class cNetTeamScoreState : public cNetInteligentObject {
 public:
  enum : u32 { RESPAWN_CLOCK = 0x1, RED_SCORE = 0x2, GREEN_SCORE = 0x4 };

  // Each stores the value and raises its bit only when the value differs from the stored one.
  void SetRespawnClock(int value) { Set(respawnClock, value, RESPAWN_CLOCK); }
  void SetRedScore(int value) { Set(redScore, value, RED_SCORE); }
  void SetGreenScore(int value) { Set(greenScore, value, GREEN_SCORE); }
  int GetRespawnClock() const { return respawnClock; }
  int GetRedScore() const { return redScore; }
  int GetGreenScore() const { return greenScore; }

  // Team scores go before any world state.
  int CalculatePriority() override { return GetMask() ? 100000 : -1; }
  u32 Pack(cNetBuffer* buffer) override;

 private:
  void Set(int& stored, int value, u32 bit) {
    if (stored == value) return;
    stored = value;
    AddMask(bit);
  }
  int respawnClock = 0;
  int redScore = 0;
  int greenScore = 0;
};
