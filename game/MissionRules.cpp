// The server's rules of the mission modes (mission and single player), once a network game tick while a mission
// runs. Unlike Domination they keep running after the end, every end guarded by the game-over flag.
#include "game/Base.h"
#include "game/Missions.h"
#include "game/ModeRules.h"
#include "game/ServerMessages.h"
#include "game/ServerTick.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "platform/win/Clock.h"

namespace {
constexpr bool SERVER_MODE = false;  // the steps' client mode
constexpr int END_OBJECTIVES = 0;
}  // namespace

void MissionServerRules() {
  if (!cBase::ModeRulesRunning || !cBase::MatchStartTime || MissionObjectiveNumber <= 0) return;
  CheckDeaths();
  for (sMissionObjectRecord* o = cBase::MissionObjects; o; o = o->next) MissionObjectStep(o, SERVER_MODE);
  PickupRules();
  for (sBaseRecord* b = cBase::Bases; b; b = b->next) MissionBaseStep(b, SERVER_MODE);
  EndMissionAtTimeLimit(MissionTimeLimit > 0 ? u32(MissionTimeLimit) : 0);
}

bool EndMissionAtTimeLimit(u32 limitMs) {
  limitMs = CappedTimeLimit(limitMs);
  if (limitMs == 0 || cBase::GameOverFlag || !cBase::MatchStartTime) return false;
  if (timeGetTime() - cBase::MatchStartTime < limitMs) return false;
  logWrite("---\tEnd of game: Mission timelimit.");
  StopMatch();
  const int defenders = cBase::MissionTeam == TEAM_GREEN ? TEAM_RED : TEAM_GREEN;
  ServerSendGameOver(cGameEngine::NetworkRecord(), &ServerBroadcastMessage, END_OBJECTIVES, defenders);
  return true;
}
