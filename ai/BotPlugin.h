// The plug-in object the game loads: it keeps what it is told in its registries, hands every bot slot a brain,
// runs the brains on the game's ticks and waves, answers which bot to drop, draws the bots' paths for the debug
// lines (with "Debug.BotPaths" 1) and frees everything at its release.
//
// At its release, with "GamePlay.BotStats" 1, it writes the match figures to the log, one line per bot and the
// totals:
//   "---\tBot <name> team <t>: kills <k> deaths <d> captures <c> vehicles <v> driven <m> stuck <s> longest <l>
//    respawn <r> secondary <m> grenades <g> hk <h> heals <e> rearms <a> casts <Name:n,...>" (driven in metres, stuck
//    and longest in seconds, respawn: the longest wait in ms from the first respawn wave after a death to a soldier
//    again; casts: the soldiers the bot had by cast, "-" for none; what each figure counts is in ai/BotStats.h)
//   "---\tBots: <n> bots, kills <k>, seconds <s>, graph <ms> ms, <points> points, <links> links" (seconds: from the
//    first tick to the last)
// and, once, when it builds the waypoint graph at the first tick that finds the level in the physics world:
//   "---\tBot waypoints: <points> points, <links> links, <ms> ms"
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ai/BotBrain.h"
#include "ai/BotWorld.h"
#include "ai/WaypointGraph.h"

constexpr float MAX_TICK_SECONDS = 0.5f;  // a late tick moves the bots no further than this
constexpr u32 KILL_CREDIT_MS = 10000;     // a death this soon after a bot's hit counts as that bot's kill
constexpr float CAPTURE_RANGE = 8.0f;     // a base that turns credits its team's bots standing this near
constexpr u32 ANSWER_DELAY_MS = 800;      // a bot answers a team command this long after it came
constexpr u32 ANSWER_GAP_MS = 3000;       // and the bots answer no more often than this: a flood of commands gets few

class cBotPlugin final : public cAIPlugin {
 public:
  cBotPlugin();
  void Tick() override;
  void Release() override;
  void OnBotAdded(sPlayerSlot* slot) override;
  void OnBotRemoved(sPlayerSlot* slot) override;
  void OnPlayerAdded(sPlayerSlot* slot) override;
  void OnPlayerRemoved(sPlayerSlot* slot) override;
  void OnVehicleAdded(sVehicleRecord* v) override;
  // A player's order to the bots of its team (see ai/BotOrders.h): each takes it, and one of them answers in the
  // team's command line. Bots' own commands, other teams' and entries that are no order change nothing.
  void OnTeamCommand(int sender, int menu, int item) override;
  void SetTeamCommandCallback(tAiSendTeamCommand f) override { world.callbacks.teamCommand = f; }
  void SetGameRules(int gameMode, int botSkill) override;
  void SetMissionTeam(int team) override { world.missionTeam = team; }
  void SetMissionOrder(int order) override { world.missionOrder = order; }
  void SetMissionObjectives(sMissionObjective* objectives, int count) override;
  void OnMissionObjectAdded(sMissionObjectRecord* o) override;
  void SetFileOpenCallback(tAiOpenFile f) override { world.callbacks.openFile = f; }
  void SetFileCloseCallback(tAiCloseFile f) override { world.callbacks.closeFile = f; }
  void OnBaseAdded(sBaseRecord* b) override;
  void OnWeaponAdded(sWeaponRecord* w) override;
  void OnEnergyUploadAdded(sUploadStation* s) override;
  void OnWeaponUploadAdded(sUploadStation* s) override;
  void SetRespawnCallback(tAiRespawn f) override { world.callbacks.respawn = f; }
  void SetRespawnWithWeaponsCallback(tAiRespawnWithWeapons f) override { world.callbacks.respawnWithWeapons = f; }
  void OnRespawnWave() override;
  int* PickBotToKill(int team) override;
  void OnCastAdded(sCastRecord* c) override;
  void OnHkAdded(sHkRecord* h) override;
  void SetSceneName(const char* name) override;
  void SetWeaponSelectCallback(tAiSelectWeapon f) override { world.callbacks.selectWeapon = f; }
  void SetReloadCallback(tAiReload f) override { world.callbacks.reload = f; }
  void SetOcclusionCallback(tAiGetOcclusion f) override { world.callbacks.occlusion = f; }
  void OnProjectileLaunched(cCollision* shot) override;
  void OnHit(cCollision* hit) override;
  void SetEnterVehicleCallback(tAiVehicle f) override { world.callbacks.enterVehicle = f; }
  void SetChangeSeatCallback(tAiChangeSeat f) override { world.callbacks.changeSeat = f; }
  void SetExitVehicleCallback(tAiVehicle f) override { world.callbacks.exitVehicle = f; }
  void SetCallHkCallback(tAiCallHk f) override { world.callbacks.callHk = f; }
  void SetDebugLines(tAiDebugLine drawLine) override { world.debugLine = drawLine; }
  void Draw() override;
  void OnKeyDown(int key) override;
  void OnKeyUp(int key) override;

  // Tests read these.
  const sBotWorld& World() const { return world; }
  sBotWorld& World() { return world; }
  const cWaypointGraph& Graph() const { return graph; }
  cBotBrain* BrainOf(int slot) const;
  // The figures of the bot in the slot (null without one).
  const sBotStats* StatsOf(int slot) const;

 private:
  // What the plug-in remembers of each player slot between its ticks, for the figures.
  struct sSlotWatch {
    char name[PLAYER_NAME_SIZE] = {};  // copied: the game releases its records before it releases the plug-in
    int team = TEAM_SPECTATOR;
    int score = 0;
    int deaths = 0;
    bool hadSoldier = false;
    bool waiting = false;  // lost its soldier and a respawn wave has come since
    u32 waitingSince = 0;
    int lastHitBy = -1;  // the slot whose weapon last hit this slot's soldier
    u32 lastHitAt = 0;
  };
  void Watch(int slot, const sPlayerSlot& p);
  void WatchPlayers();
  void WatchBases();
  void WatchRespawn(sPlayerSlot& p, bool wave);
  void BuildGraph();
  void AnswerOrder();
  void LogStats() const;
  void LogBot(const sSlotWatch& w, const sBotStats& s) const;
  std::string CastSpawnText(const sBotStats& s) const;
  void NoteCastNames();
  bool ActsFor(const cBotBrain* b) const { return b && b->Slot() && b->Slot()->bot; }

  std::array<sSlotWatch, MAX_PLAYERS> watch;
  std::vector<std::string> castNames;  // by place among the announced casts (the summary's cast figures)
  std::vector<int> baseTeams;  // by index in world.bases: the team seen at the last tick, -1 not seen yet
  bool ticked = false;
  sBotWorld world;
  cWaypointGraph graph;
  bool graphTried = false;
  std::array<std::unique_ptr<cBotBrain>, MAX_PLAYERS> brains;
  // Bots that left before the summary (the game removes every player before it releases the plug-in at a map
  // change): their figures still belong in it.
  std::vector<std::pair<sSlotWatch, sBotStats>> departed;
  // The answer to the last order taken: the bot's slot (-1 none due), when it is due, when one was last given.
  int answerSlot = -1;
  u32 answerAt = 0;
  u32 lastAnswer = 0;
  bool answered = false;
  int killAnswer = -1;  // PickBotToKill's answer stays here until the next call
  u32 lastTick = 0;
  u32 firstTick = 0;
};
