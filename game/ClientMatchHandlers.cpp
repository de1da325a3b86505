// The match group of the client's reader: the game mode, the end of a match, team commands, chat, the announcer,
// map changes, the match clock, pings, deaths and the forced refresh of the replicated objects; the mission
// messages are in ClientMission.cpp.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/Base.h"
#include "game/ClientHandlers.h"
#include "game/ClientMission.h"
#include "game/FinalScores.h"
#include "game/GameGlobals.h"
#include "game/ServerMessages.h"
#include "game/ServerRules.h"
#include "kernel/AiPlugin.h"
#include "kernel/Events.h"
#include "kernel/FileInfo.h"
#include "kernel/FileManager.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"
#include "menus/FrontEndGlobals.h"
#include "physics/ObjectControl.h"
#include "physics/PhObject.h"
#include "platform/win/Clock.h"

namespace {
constexpr u32 GAME_OVER_REASONS = 3;  // objectives, time limit, frag limit
constexpr u32 ANNOUNCEMENTS = 15;
constexpr u32 TIME_LIMIT_MAX_MS = 24u * 60u * 60u * 1000u;
constexpr int HUD_MODE_SCOREBOARD = 4;
constexpr int HUD_MODE_MISSION_END = 6;  // "Mission over", a click on to the scoreboard

int MusicWinner = -1;      // the winning team the music last played for, -1 none
u8 MenuReturnPosted = 0;   // the loading screen was asked to close and has not been seen closed since
int MapChangeStep = -1;    // the engine step of the last map change or refused map
u32 CantSendLine = 0;

void* EventValue(intptr_t v) { return reinterpret_cast<void*>(v); }

// The local player's slot, or null (a dedicated server's own client has none).
const sPlayerSlot* LocalSlot() {
  return LocalPlayerSlot >= 0 && LocalPlayerSlot < MAX_PLAYERS ? &cBase::PlayerSlots[LocalPlayerSlot] : nullptr;
}
bool OnLocalTeam(int team) {
  const sPlayerSlot* local = LocalSlot();
  return local && local->team == team;
}

void GameMode(const sGameMessage& m, int) {
  const int mode = int(m.GetU(0));  // two bits: every value is a mode
  cBase::CurrentGameMode = mode;
  cVariables::CreateAVar("GamePlay.GameMode", mode);
  if (!cBase::Hud) return;
  if (mode == GAME_MODE_MISSION) cBase::Hud->RaiseMissionBriefing();
  cBase::Hud->RaiseMatchReset();
}

void GameOver(const sGameMessage& m, int) {
  constexpr int id = MSG_SV_GAME_OVER;
  const u32 reason = m.GetU(0);
  const u32 team = m.GetU(1);
  if (reason >= GAME_OVER_REASONS) {
    ClientRefuse(id, DROP_RANGE);
    return;
  }
  if (!ClientTeam(id, team)) return;
  // A late comer may hear of the end before the scene state: it still gets to the scoreboard.
  MarkSceneStateLoaded();
  if (!cBase::GameOverFlag) logWrite("---\tGame over heard: reason %u, winner %u.", reason, team);
  LogFinalScores(cBase::GameOverFlag == 0);
  cBase::GameOverFlag = 1;
  cGameHud* hud = cBase::Hud;
  if (cBase::CurrentGameMode == GAME_MODE_SINGLEPLAYER) {
    // No next map: the mission's end screen stays until the player goes on to the scoreboard and leaves there.
    cBase::StopLocalFiring();
    if (hud) {
      hud->ShowWinner(int(reason), int(team));
      if (hud->GetMode() != HUD_MODE_MISSION_END && hud->GetMode() != HUD_MODE_SCOREBOARD)
        hud->SetMode(HUD_MODE_MISSION_END);
    }
    return;
  }
  if (IsDedicatedServer) {
    if (hud) hud->StartNextMapTimer(NEXT_MAP_DELAY_DEDICATED_MS);
    return;
  }
  cBase::StopLocalFiring();
  if (hud) {
    hud->ShowWinner(int(reason), int(team));
    hud->SetMode(HUD_MODE_SCOREBOARD);
    if (IsServer)
      hud->StartNextMapTimer(NEXT_MAP_DELAY_SERVER_MS);
    else
      hud->ShowMapChangeIn(int(m.GetU(2)));  // the server changes the map; this end screen counts down to it
  }
  // The music and the loading screen hear of the end once, however often the server repeats it.
  if (int(team) != MusicWinner && PostClientSound(EV_SFX_MUSIC, EventValue(team))) MusicWinner = int(team);
  if (!LoadingScreenUp) {
    MenuReturnPosted = 0;
  } else if (!MenuReturnPosted) {
    MenuReturnPosted = 1;
    cGameEngine::AddEvent(EV_MENU_RETURN, nullptr);
  }
}

void TeamCommand(const sGameMessage& m, int) {
  const u32 slot = m.GetU(0);
  if (!ClientSlotInUse(MSG_SV_TEAM_COMMAND, slot)) return;
  // Menu and item go on as sent: the HUD and the plug-in bound their own table indexes with them.
  const int menu = int(m.GetU(1));
  const int item = int(m.GetU(2));
  const sPlayerSlot& sender = cBase::PlayerSlots[slot];
  if (cBase::Hud && OnLocalTeam(sender.team) && sender.soldier) {
    const sSoldierRecord* s = sender.soldier;
    const char* cast = s->cast && s->cast->name ? s->cast->name : "";
    cBase::Hud->ShowTeamCommand(s->minimap, sender.name, 0, menu, item, cast);
  }
  if (AiPlugin) AiPlugin->OnTeamCommand(int(slot), menu, item);
}

void ChatLine(const sPlayerSlot& sender, const char* text) {
  if (!cBase::Hud) return;
  char line[PLAYER_NAME_SIZE + GAME_TEXT_MAX + 16];
  std::snprintf(line, sizeof line, "%s: \xA7" "0xFFFFDD00\xA7%s", sender.name, text);
  cBase::Hud->AddTextLine("tl1", line);
}

void ChatAll(const sGameMessage& m, int) {
  const u32 slot = m.GetU(0);
  if (!ClientSlotInUse(MSG_SV_CHAT_ALL, slot)) return;
  ChatLine(cBase::PlayerSlots[slot], m.GetText(0));
}

void ChatTeam(const sGameMessage& m, int) {
  constexpr int id = MSG_SV_CHAT_TEAM;
  const u32 slot = m.GetU(0);
  const u32 team = m.GetU(1);
  if (!ClientSlotInUse(id, slot) || !ClientTeam(id, team)) return;
  if (OnLocalTeam(int(team))) ChatLine(cBase::PlayerSlots[slot], m.GetText(0));
}

void AnnounceMessage(const sGameMessage& m, int) {
  constexpr int id = MSG_SV_ANNOUNCE;
  const u32 team = m.GetU(0);
  const u32 announcement = m.GetU(1);
  if (!ClientTeam(id, team)) return;
  if (announcement >= ANNOUNCEMENTS) {
    ClientRefuse(id, DROP_RANGE);
    return;
  }
  if (OnLocalTeam(int(team))) Announce(int(team), int(announcement));
}

// Whether this machine has the map's scene: the scene loader cannot go on without it.
bool SceneOpens(const char* map) {
  char path[FILE_NAME_SIZE];
  const int n = std::snprintf(path, sizeof path, "Scene/%s/scene.gpm", map);
  if (n <= 0 || n >= int(sizeof path)) return false;
  cFile* file = cFileManager::Open(path, FILE_MODE_READ);
  if (!file) return false;
  cFileManager::Close(file);
  return true;
}

void ChangeMap(const sGameMessage& m, int) {
  constexpr int id = MSG_SV_CHANGE_MAP;
  if (IsServer) return;  // the server changed its own map before it told the clients
  // A change restarts the game and a refusal leaves it: once a step is all either needs, and repeats must not
  // fill the tasks' mailboxes.
  const int step = cGameEngine::GetFrameNumber();
  if (step == MapChangeStep) {
    ClientRefuse(id, DROP_FLOOD);
    return;
  }
  MapChangeStep = step;
  const char* map = m.GetText(0);
  if (std::strlen(map) >= size_t(LOGIN_MAP_NAME_SIZE)) {
    ClientRefuse(id, DROP_RANGE);
  } else if (!ClientName(id, map, GAME_NAME_PLAIN)) {
    // counted by the name check
  } else if (!SceneOpens(map)) {
    ClientRefuse(id, DROP_RANGE);
  } else {
    cBase::ChangeMap(map);
    return;
  }
  // A map this machine cannot load would end the program in the scene loader: leave the game instead.
  logWrite("***\tThe server changes to a map this machine cannot load: leaving the game.");
  cGameEngine::AddEvent(EV_NET_LOGOUT, nullptr);
}

void FragLimit(const sGameMessage& m, int) {
  const u32 limit = m.GetU(0);
  if (limit > u32(INT_MAX)) {
    ClientRefuse(MSG_SV_FRAG_LIMIT, DROP_RANGE);
    return;
  }
  cBase::FragLimit = int(limit);
  cVariables::CreateAVar("GamePlay.FragLimit", int(limit));
}

void TimeLimit(const sGameMessage& m, int) {
  const u32 limit = m.GetU(0);
  const u32 elapsed = m.GetU(1);
  if (limit > TIME_LIMIT_MAX_MS || elapsed > limit) {
    ClientRefuse(MSG_SV_TIME_LIMIT, DROP_RANGE);
    return;
  }
  cBase::TimeLimit = limit;
  cBase::MatchStartTime = timeGetTime() - elapsed;
}

void Ping(const sGameMessage& m, int) {
  const u32 slot = m.GetU(0);
  if (ClientSlotListed(MSG_SV_PING, slot)) cBase::PlayerSlots[slot].ping = int(m.GetU(1));
}

void PlayerDeaths(const sGameMessage& m, int) {
  if (IsServer) return;  // the server counted them itself
  const u32 slot = m.GetU(0);
  if (!ClientSlotListed(MSG_SV_PLAYER_DEATHS, slot)) return;
  cBase::PlayerSlots[slot].deaths = m.GetS(1);
  if (cBase::GameOverFlag) LogFinalScores(false);
}

cObjectControl* VehicleControl(const sVehicleRecord* v) {
  return v && v->physObject ? v->physObject->GetControl() : nullptr;
}

void ForceRefresh(const sGameMessage&, int) {
  sSoldierRecord* local = cBase::LocalSoldier;
  if (local && local->state == RECORD_BUILT && local->control) {
    local->control->ForceNetRefresh();
    if (cObjectControl* car = local->inVehicle ? VehicleControl(local->vehicle) : nullptr) car->ForceNetRefresh();
  }
  if (!IsServer && !IsDedicatedServer) return;
  for (const sPlayerSlot& p : cBase::PlayerSlots)
    if (p.name[0] && p.bot && p.soldier && p.soldier->control) p.soldier->control->ForceNetRefresh();
  int cantSend = 0;
  for (sBaseRecord* b = cBase::Bases; b; b = b->next) {
    if (b->minimap) b->minimap->team = b->team;
    for (sVehicleRecord* v = b->vehicles; v; v = v->next) {
      cObjectControl* car = v->state == RECORD_BUILT ? VehicleControl(v) : nullptr;
      if (car)
        car->ForceNetRefresh();
      else
        ++cantSend;
    }
  }
  // Every client that reports its scene ready brings a refresh: the lines come at most once a second.
  if (cantSend && ClientLineDue(CantSendLine))
    for (int i = 0; i < cantSend; ++i) logWrite("vh cant send");
}
}  // namespace

void ResetClientMatchState() {
  MusicWinner = -1;
  MenuReturnPosted = 0;
  MapChangeStep = -1;
  CantSendLine = 0;
}

void AddClientMatchHandlers(sGameMessageHandlers& table) {
  table.handlers[MSG_SV_GAME_MODE] = GameMode;
  table.handlers[MSG_SV_GAME_OVER] = GameOver;
  table.handlers[MSG_SV_TEAM_COMMAND] = TeamCommand;
  table.handlers[MSG_SV_CHAT_ALL] = ChatAll;
  table.handlers[MSG_SV_CHAT_TEAM] = ChatTeam;
  table.handlers[MSG_SV_ANNOUNCE] = AnnounceMessage;
  table.handlers[MSG_SV_CHANGE_MAP] = ChangeMap;
  table.handlers[MSG_SV_FRAG_LIMIT] = FragLimit;
  table.handlers[MSG_SV_TIME_LIMIT] = TimeLimit;
  table.handlers[MSG_SV_PING] = Ping;
  table.handlers[MSG_SV_FORCE_REFRESH] = ForceRefresh;
  table.handlers[MSG_SV_PLAYER_DEATHS] = PlayerDeaths;
  AddClientMissionHandlers(table);
}
