// The server's reading of a scene's state: the game-play file of the map and, in the mission modes, its mission,
// which the bot plug-in is told of.
#include "game/Base.h"
#include "game/GameplayFiles.h"
#include "game/Missions.h"
#include "game/Server.h"
#include "game/ServerMessages.h"
#include "kernel/AiPlugin.h"
#include "kernel/GameEngine.h"

void LoadSceneState(const char* scene) {
  if (!scene) return;
  LoadSceneGameplay(scene);
  const bool mission =
      cBase::CurrentGameMode == GAME_MODE_MISSION || cBase::CurrentGameMode == GAME_MODE_SINGLEPLAYER;
  if (mission) LoadMissionFile(scene);
  if (AiPlugin) {
    int count = mission ? MissionObjectiveNumber : 0;
    count = count < 0 ? 0 : count > MAX_MISSION_OBJECTIVES ? MAX_MISSION_OBJECTIVES : count;
    AiPlugin->SetMissionOrder(mission ? cBase::ObjectivesInOrder : 0);
    AiPlugin->SetMissionObjectives(mission ? MissionObjectives : nullptr, count);
    AiPlugin->SetMissionTeam(mission ? cBase::MissionTeam : TEAM_SPECTATOR);
  }
  FlushServerMessage(cGameEngine::NetworkRecord(), &ServerBroadcastMessage);
}
