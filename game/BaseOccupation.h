// Who stands in which base, as the Domination and the mission rules walk it: the soldiers that take part, the
// entry and leaving of a base, a neutral base held or contested, and the scoring of a base turned neutral and of a
// capture.
#pragma once
#include "game/BaseWalk.h"
#include "game/CastClasses.h"
#include "physics/ObjectControl.h"

constexpr float BASE_RADIUS_SQ = 8.0f * 8.0f;

// A soldier that counts for the bases: built, not of the class that stays out, with a control and its player.
bool TakesPartInBases(const sSoldierRecord* soldier);
// Where the soldier stands; false without a soldier's control.
bool SoldierPosition(const sSoldierRecord* soldier, cVector* at);

// Walks the living soldiers that take part, in team and list order, over one base at `now`: one farther than 8 m
// that stood in it stands in none; one within 8 m that did not enters it from now (entered(soldier)); one that
// already stood in it is handed to stay(soldier).
template <typename Entered, typename Stay>
void WalkBase(sBaseRecord* base, u32 now, Entered entered, Stay stay) {
  ForEachSoldier([&](sSoldierRecord* s) {
    cVector at;
    if (!TakesPartInBases(s) || !(s->control->GetHealth() > 0.0f) || !SoldierPosition(s, &at)) return;
    const cVector d = base->position - at;
    if (d.Dotproduct(d) > BASE_RADIUS_SQ) {
      if (s->inBase == base) {
        s->inBase = nullptr;
        s->baseEntryTime = 0;
      }
      return;
    }
    if (s->inBase != base) {
      s->inBase = base;
      s->baseEntryTime = now;
      entered(s);
      return;
    }
    stay(s);
  });
}

// The soldiers found standing in a neutral base during one walk.
struct sNeutralStand {
  bool present[2] = {false, false};  // by team
  int standing = 0;
  sSoldierRecord* candidate = nullptr;  // the last one found that has held the base long enough
  void Note(sSoldierRecord* soldier, bool heldLongEnough);
  // After the walk: with a candidate and one team present, capture(candidate); with soldiers of both teams the
  // base is contested and nobody's time runs.
  template <typename Capture>
  void Settle(const sBaseRecord* base, u32 now, Capture capture) const {
    if (standing == 0) return;
    if (candidate && present[TEAM_RED] != present[TEAM_GREEN])
      capture(candidate);
    else if (standing >= 2 && present[TEAM_RED] && present[TEAM_GREEN])
      RestartStanding(base, now);
  }
  static void RestartStanding(const sBaseRecord* base, u32 now);
};

// The soldier turned an enemy base neutral: 2 points for it and its team, and every client is told.
void ScoreBaseNeutralised(sSoldierRecord* soldier, sBaseRecord* base, u32 now);
// The soldier captured a neutral base for its team: 1 point for it and its team, and every client is told.
void ScoreBaseCaptured(sSoldierRecord* soldier, sBaseRecord* base, u32 now);
