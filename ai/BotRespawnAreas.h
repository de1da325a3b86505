// Where the other side's soldiers enter the game: a bot neither roams to nor chases into these places, so that the
// enemy meets it in the field and not as it appears.
#pragma once
#include <array>
#include <vector>

#include "ai/BotPerception.h"
#include "ai/BotWorld.h"

constexpr float RESPAWN_KEEP_OFF = 15.0f;  // metres around an enemy respawn place
constexpr int MAX_RESPAWN_PLACES = 16;     // per team; places within RESPAWN_MERGE of one another count once
constexpr float RESPAWN_MERGE = 4.0f;
constexpr u32 SPAWN_SHELTER_MS = 10000;    // a new soldier is not hunted in its respawn place this long

class cRespawnAreas {
 public:
  // Notes where each new soldier of a playing team stands when the bot first finds it built: in team deathmatch the
  // server picks the respawn points and no record lists them, but soldiers enter there. Soldiers already present at
  // the first call may have walked away and only mark their ids.
  void Learn(const sBotWorld& w);
  // Whether `at` lies within RESPAWN_KEEP_OFF of where soldiers of the team playing against `team` enter: the
  // respawn points of that team's main bases (modes with bases), and the places learnt (team deathmatch).
  bool NearEnemyRespawn(const sBotWorld& w, int team, const cVector& at) const;
  const std::vector<cVector>& Places(int team) const { return places[team == TEAM_GREEN ? 1 : 0]; }
  // Whether a bot of `team` may go for a known enemy: anywhere outside the other side's respawn places; inside them
  // only once that soldier has lived longer than SPAWN_SHELTER_MS since the bot first noted it, so that a player is
  // not killed as he appears, nor safe for ever by standing where he appeared.
  bool MayChase(const sBotWorld& w, int team, const sKnownEnemy& enemy) const;

 private:
  std::array<int, MAX_PLAYERS> soldierOf{};  // the soldier id last noted per slot (0 none)
  std::array<u32, MAX_PLAYERS> notedAt{};    // and the world time it was first noted
  std::vector<cVector> places[2];            // by team: red, green
  bool started = false;
};
