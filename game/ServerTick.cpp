// The server's share of the network game tick: full states, bots, pings, upload stations, the mode's rules,
// station effects, the scoreboard and respawn waves, all collected on the broadcast and flushed at the end.
#include "game/ServerTick.h"

#include "game/Base.h"
#include "game/BaseWalk.h"
#include "game/GameGlobals.h"
#include "game/ModeRules.h"
#include "game/Server.h"
#include "game/ServerMessages.h"
#include "game/ServerReader.h"
#include "game/ServerRules.h"
#include "game/ServerValidation.h"
#include "kernel/GameEngine.h"
#include "kernel/GameTasks.h"
#include "kernel/Log.h"
#include "kernel/Timer.h"
#include "kernel/Variables.h"
#include "network/NetRecord.h"
#include "network/NetServer.h"
#include "physics/ObjectControl.h"
#include "platform/win/Clock.h"

int cBase::PingCursor = 0;

namespace {
constexpr u32 PING_PERIOD_MS = 250;
constexpr u32 STATION_STEP_MS = 1000;
constexpr float STATION_STEP = 0.05f;  // of the maximum, per STATION_STEP_MS in a station
// The wave period in ms must fit 32 bits.
constexpr u32 MAX_WAVE_PERIOD_S = 0xFFFFFFFFu / 1000u;

// A waiting full-state request is logged once: the log file is opened and closed for every line, and during an
// end screen a request stays marked for a long time.
void LogWaitingRequests() {
  for (int slot = 0; slot < MAX_PLAYERS; ++slot) {
    sServerSlotState& s = ServerSlots[slot];
    if (!s.fullStateRequested) s.requestLogged = 0;
    if (!s.fullStateRequested || !cBase::PlayerSlots[slot].name[0] || s.requestLogged) continue;
    logWrite("---\tFull state for slot %d waits: game over %d, scene state loaded %d.", slot, cBase::GameOverFlag,
             cBase::SceneStateLoaded);
    s.requestLogged = 1;
  }
}

void ForgetAnsweredRequests() {
  for (sServerSlotState& s : ServerSlots)
    if (!s.fullStateRequested) s.requestLogged = 0;
}

// The soldier's station of the list: the last one of its team whose radius holds the point. Entering a station
// from none starts the count; each full step in it adds `step` to the value and starts the next count.
void CountStation(sUploadStation* list, sSoldierRecord* s, const cVector& at, sUploadStation** station,
                  u32* entry, float* value, float step, u32 now) {
  sUploadStation* last = nullptr;
  for (sUploadStation* u = list; u; u = u->next) {
    if (u->team != s->team) continue;
    const cVector d = at - u->position;
    if (d.Dotproduct(d) < u->radius * u->radius) last = u;
  }
  if (last && !*station) *entry = now;
  *station = last;
  if (*station && now - *entry >= STATION_STEP_MS) {
    *value += step;
    *entry = now;
  }
}

void RunModeRules() {
  switch (cBase::CurrentGameMode) {
    case GAME_MODE_DOMINATION:
      DominationServerRules();
      break;
    case GAME_MODE_MISSION:
    case GAME_MODE_SINGLEPLAYER:
      MissionServerRules();
      break;
    case GAME_MODE_TDM:
      TdmServerRules();
      break;
    default:
      break;
  }
}
}  // namespace

namespace {
constexpr u32 QUIT_MIN_WAIT_MS = 1000;
constexpr u32 QUIT_MAX_WAIT_MS = 5000;
u8 GameOverSeen = 0;  // this server has ticked after the end of its match
u32 GameOverAt = 0;   // the clock then
int MatchesEnded = 0;  // by this program
}  // namespace

void ServerTick() {
  LogWaitingRequests();
  if (cBase::GameOverFlag) {
    const u32 now = timeGetTime();
    if (!GameOverSeen) {
      GameOverSeen = 1;
      GameOverAt = now;
      ++MatchesEnded;
    }
    // Test runs and the bot bench end with their n-th match (the setting's value) instead of going on to the next
    // map: at once without remote clients, else once they have acknowledged the end (the message may still be on
    // its way to their channels in the first second) or have had a few seconds for it.
    const s32 quitAfter = cVariables::GetInt("Debug.QuitAfterGameOver");
    if (quitAfter > 0 && MatchesEnded >= quitAfter) {
      const cNetServer* server = ActiveNetServer();
      int remote = 0;
      const bool caughtUp = !server || server->RemoteClientsCaughtUp(&remote);
      const u32 waited = now - GameOverAt;
      if (remote == 0 || (caughtUp && waited >= QUIT_MIN_WAIT_MS) || waited >= QUIT_MAX_WAIT_MS) {
        logWrite("---\tQuit after the game over: %d remote clients, %s after %u ms.", remote,
                 caughtUp ? "caught up" : "not caught up", waited);
        QuitFlag = 1;
      }
    }
    return;
  }
  GameOverSeen = 0;
  SendDueFullGameStates();
  ForgetAnsweredRequests();
  if (cBase::GameOverFlag) return;
  if (!cBase::SceneLoaded || !cBase::SceneStateLoaded) return;
  // The match clock waits for the first spawn, and so do the bots of a listen server, whose host spawns first. A
  // dedicated server has no player of its own to spawn: its bots join at once, and the first of them to spawn
  // starts the clock.
  if (cBase::MatchStarted || IsDedicatedServer) PopulateBots(true, TEAM_RED, -1);
  if (!cBase::MatchStarted) cBase::MatchStartTime = timeGetTime();
  SendNextPing();
  UpdateUploadStations();
  RunModeRules();
  SendStationEffects();
  SyncScoreboard();
  SendRespawnWave();
  FlushServerMessage(cGameEngine::NetworkRecord(), &ServerBroadcastMessage);
}

void SendNextPing() {
  cNetworkSend* send = cGameEngine::NetworkRecord();
  const u32 now = timeGetTime();
  if (now - cBase::ServerTickClock <= PING_PERIOD_MS || !send) return;
  // An empty slot costs one tick; the cursor moves on in every case.
  const int slot = int(u32(cBase::PingCursor) % MAX_PLAYERS);
  cBase::PingCursor = (slot + 1) % MAX_PLAYERS;
  if (!cBase::PlayerSlots[slot].name[0] || !send->ServerActive) return;
  const cNetServer* server = ActiveNetServer();
  int ping = server ? server->GetPing(slot) : -1;
  if (ping == -1) return;
  // A listen server's own player reaches it without a network: its channel's round trip is only the time the
  // program's two loops take to answer each other.
  if (slot == LocalPlayerSlot) ping = 0;
  const u32 carried = ping < 0 ? 0u : ping > 0xFFFF ? 0xFFFFu : u32(ping);
  ServerSendMessage(send, &ServerBroadcastMessage, sGameMessage(MSG_SV_PING).U(u32(slot)).U(carried));
  cBase::ServerTickClock = now;
}

void UpdateUploadStations() {
  const u32 now = cGameEngine::SimulatedTime;
  ForEachSoldier([now](sSoldierRecord* s) {
    if (s->state != RECORD_BUILT || !s->control) return;
    const cVector at = s->control->GetLocation();
    CountStation(cBase::EnergyUploads, s, at, &s->energyStation, &s->energyEntryTime, &s->pendingDamage,
                 -STATION_STEP, now);
    CountStation(cBase::WeaponUploads, s, at, &s->weaponStation, &s->weaponEntryTime, &s->pendingRefill,
                 STATION_STEP, now);
  });
}

void SendStationEffects() {
  cNetworkSend* send = cGameEngine::NetworkRecord();
  ForEachSoldier([send](sSoldierRecord* s) {
    if (s->state != RECORD_BUILT) return;
    if (s->pendingRefill != 0) {
      ServerSendAmmoRefill(send, &ServerBroadcastMessage, s->id, s->pendingRefill);
      s->pendingRefill = 0;
    }
    if (s->pendingDamage != 0) {
      ServerSendHealthChange(send, &ServerBroadcastMessage, s->id, s->pendingDamage);
      s->pendingDamage = 0;
    }
  });
}

void SyncScoreboard() {
  // The flags stay set until there is a scoreboard to take the scores.
  if (!ServerHub) return;
  for (sTeamRecord& team : cBase::Teams) {
    if (!team.scoreChanged) continue;
    if (&team == &cBase::Teams[TEAM_RED]) ServerHub->SetRedScore(team.score);
    if (&team == &cBase::Teams[TEAM_GREEN]) ServerHub->SetGreenScore(team.score);
    team.scoreChanged = 0;
  }
  for (int slot = 0; slot < MAX_PLAYERS; ++slot) {
    sPlayerSlot& p = cBase::PlayerSlots[slot];
    if (!p.name[0] || !p.scoreChanged) continue;
    ServerHub->SetPlayerScore(slot, p.score);
    p.scoreChanged = 0;
  }
}

void SendRespawnWave() {
  s32 seconds = cBase::RespawnWaveTime ? *cBase::RespawnWaveTime : 0;
  if (seconds < 0) seconds = 0;
  const u32 period = u32(seconds) > MAX_WAVE_PERIOD_S ? MAX_WAVE_PERIOD_S : u32(seconds);
  // A period of 0 gives the largest value: no wave ever starts.
  const u32 limit = period * 1000u - 1u;
  if (cTimer::LastTime - cBase::LastRespawnWave <= limit) return;
  cBase::LastRespawnWave = cTimer::LastTime;
  // The message's field is 16 bits: a longer period is carried modulo 65536.
  ServerSendMessage(cGameEngine::NetworkRecord(), &ServerBroadcastMessage,
                    sGameMessage(MSG_SV_RESPAWN_WAVE).U(limit & 0xFFFFu));
}
