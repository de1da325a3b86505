#include "game/Base.h"
#include "game/ClientMessages.h"
#include "game/GameGlobals.h"
#include "game/HkPatrol.h"
#include "game/LocalControls.h"
#include "game/LocalRules.h"
#include "game/NetTick.h"
#include "game/PendingRules.h"
#include "game/ServerReader.h"
#include "game/ServerRules.h"
#include "game/ServerTick.h"
#include "game/SightTables.h"
#include "kernel/AiPlugin.h"
#include "kernel/GameEngine.h"
#include "platform/win/Clock.h"

int NetTickCount = 0;

namespace {

constexpr int AI_TICK_PERIOD = 5;

bool BotsDriven() { return AiPlugin && !cBase::GameOverFlag && cBase::SceneStateLoaded; }

u8 PluginSawEnd = 0;  // the plug-in has had its tick after the end of this match

// The plug-in reads its figures from the slots' counters on its ticks, every fifth network tick. The end of a match
// gives it one more at once, so that the deaths and kills of the match's last ticks (and those the end itself
// counted) are in its figures.
bool PluginLastLookDue() {
  if (!cBase::GameOverFlag) PluginSawEnd = 0;
  if (!AiPlugin || !cBase::GameOverFlag || !cBase::SceneStateLoaded || PluginSawEnd) return false;
  PluginSawEnd = 1;
  return true;
}

// Without a plug-in driving them, bots let go of their triggers.
void StopBotFiring() {
  for (sPlayerSlot& slot : cBase::PlayerSlots)
    if (slot.bot && slot.soldier) slot.soldier->primaryFire = slot.soldier->secondaryFire = 0;
}

// The frame rules of the local player, by game mode.
void (*const LOCAL_RULES[])() = {DominationLocalRules, MissionLocalRules, TdmLocalRules, SinglePlayerLocalRules};

// The countdown announcements: at or below `seconds` left, once, with the flags of this and the longer ones set.
// Flags 0..3 stand for 300, 180, 60 and 30 s; the shortest due one is announced.
struct sCountdownStep {
  u32 seconds;
  int flag;
  int announcement;
};
constexpr sCountdownStep COUNTDOWN[] = {{30, 3, 14}, {60, 2, 13}, {180, 1, 12}, {300, 0, 11}};

void RunCountdown() {
  if (!cBase::MatchStartTime || !cBase::TimeLimit) return;
  if (LocalPlayerSlot < 0 || LocalPlayerSlot >= MAX_PLAYERS) return;
  // Unsigned: a match that has run over its limit counts as far away.
  const u32 left = (cBase::MatchStartTime + cBase::TimeLimit - timeGetTime()) / 1000u;
  for (const sCountdownStep& step : COUNTDOWN) {
    if (left > step.seconds || cBase::CountdownFlags[step.flag]) continue;
    for (int f = 0; f <= step.flag; ++f) cBase::CountdownFlags[f] = 1;
    Announce(cBase::PlayerSlots[LocalPlayerSlot].team, step.announcement);
    return;
  }
}

}  // namespace

void cBase::NetTick() {
  ReportPendingRule("NetTick");
  RefreshLocalSight();
  RefreshNextBotSight();
  // Once the game-play data is in, the scene task is told which scene to load.
  if (GameplayLoaded && LoginInfo) {
    PostLevelName();
    GameplayLoaded = 0;
  }
  ProcessCreationQueue();
  ClientTick();
  if (IsServer) ServerTick();
  // What the server's tick had this machine's client say leaves now.
  FlushClientMessages(cGameEngine::NetworkRecord(), &ClientMessageBuffer);
  if (IsServer && PluginLastLookDue()) {
    AiPlugin->Tick();
    StopBotFiring();  // what its bots chose there stays unfired
  }
  // Only the server drives bots: a joined client's bots move and fire as the server sends them, and the plug-in
  // (whose first tick builds the map's waypoint graph) stays idle there.
  if (++NetTickCount % AI_TICK_PERIOD != 0 || !IsServer) return;
  if (BotsDriven()) {
    AiPlugin->Tick();
  } else {
    StopBotFiring();
  }
}

void cBase::Update() {
  ReportPendingRule("Update");
  if (IsServer) {
    UpdateHkPatrol();
    if (RespawnWaveNotice && BotsDriven()) AiPlugin->OnRespawnWave();
  }
  UpdateLocalControls();
  if (CurrentGameMode >= 0 && CurrentGameMode < int(sizeof(LOCAL_RULES) / sizeof(LOCAL_RULES[0])))
    LOCAL_RULES[CurrentGameMode]();
  TraceLocalSoldier();
  RunCountdown();
  // A respawn wave's notice marks the one frame in which it arrived.
  RespawnWaveNotice = 0;
}

u32 cBase::GetTimeLeft() {
  if (!TimeLimit || !MatchStartTime) return 0;
  const u32 elapsed = timeGetTime() - MatchStartTime;
  return elapsed < TimeLimit ? TimeLimit - elapsed : 0;
}

void cBase::SetHkTarget(float x, float y, float z) {
  HkCall.target = cVector(x, y, z);
  HkCall.pending = 1;
}
