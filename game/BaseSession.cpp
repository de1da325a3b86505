#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/AiCallbacks.h"
#include "game/Base.h"
#include "game/ClientMessages.h"
#include "game/GameGlobals.h"
#include "game/GameNames.h"
#include "game/LocalControls.h"
#include "game/Missions.h"
#include "game/ModeRules.h"
#include "game/NameList.h"
#include "game/PendingRules.h"
#include "game/Server.h"
#include "game/ServerMessages.h"
#include "game/ServerReader.h"
#include "gui/Language.h"
#include "gui/LanguageTable.h"
#include "kernel/AiPlugin.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "kernel/Variables.h"
#include "network/Comm.h"
#include "network/NetServer.h"
#include "physics/ObjectControl.h"
#include "platform/win/Clock.h"

static_assert(sizeof(sLoginInfo::mapName) == LOGIN_MAP_NAME_SIZE);

tPendingRulesProbe PendingRulesProbe = nullptr;

int cBase::BotSkill = 0;
u32 cBase::TimeLimit = 0;
int cBase::FragLimit = 0;
int cBase::BotCount = 0;
u8 cBase::GameplayLoaded = 0;
u32 cBase::RecordGeneration = 0;
u8 cBase::SceneLoaded = 0;
u8 cBase::SceneStateLoaded = 0;
u8 cBase::WorldReady = 0;
u8 cBase::GameOverFlag = 0;
u8 cBase::ModeRulesRunning = 0;
u8 cBase::MatchStarted = 0;
u8 cBase::CountdownFlags[4] = {};
u32 cBase::MatchStartTime = 0;
u32 cBase::LastRespawnWave = 0;
u32 cBase::ServerTickClock = 0;
int cBase::MissionTeam = TEAM_SPECTATOR;
sLoginInfo* cBase::LoginInfo = nullptr;
char cBase::SceneName[LOGIN_MAP_NAME_SIZE] = {};
s32* cBase::RedBotNumber = nullptr;
s32* cBase::GreenBotNumber = nullptr;
s32* cBase::RespawnWaveTime = nullptr;
s32* cBase::InvertMouse = nullptr;
s32* cBase::AutoRun = nullptr;
float* cBase::MouseSensitivity = nullptr;
const sLanguageRecord* cBase::Language = nullptr;
cNameList cBase::HumanNames;
cNameList cBase::MachineNames;

namespace {
// The session's own language table, made only where the few shared tables are taken.
tLanguageTable OwnLanguage;

// The world-object requests of a game that must not outlive it.
constexpr u32 GameRequests[] = {
    EV_GAME_CREATE_SOLDIER, EV_GAME_DELETE_SOLDIER,         EV_GAME_CREATE_HK,
    EV_GAME_DELETE_HK,      EV_GAME_CREATE_VEHICLE,         EV_GAME_DELETE_VEHICLE,
    EV_GAME_CREATE_BASE,    EV_GAME_DELETE_BASE,            EV_GAME_RELOAD_WEAPON,
    EV_GAME_CHANGE_WEAPON,  EV_GAME_CREATE_MISSION_OBJECT,  EV_GAME_DELETE_MISSION_OBJECT,
};

// Events that carry a game record, or bind one, to tasks that come later in the step: the notices of created
// objects, and the physics world's answers the scene task binds to the records of its pending requests. Queued
// when the records are freed, they would be read after the free.
constexpr u32 RecordNotices[] = {
    EV_GAME_SOLDIER_CREATED, EV_GAME_VEHICLE_CREATED, EV_GAME_HK_CREATED, EV_GAME_MISSION_OBJECT_CREATED,
    EV_OBJ_CREATED,          EV_OBJ_CREATE_REFUSED,
};

// What a server registers before the scene: the weapons, then the casts of the scene's cast set.
constexpr const char* GameplayWeapons[] = {"DESERTEAGLE", "VORNCANNON", "PROXY",   "EMP",    "GRENADE",
                                           "PLASTIC",     "MEDKIT",     "AMMOPACK", "T_AMMO", "T_RSB80"};
constexpr int SIDE_MACHINE = 0;
constexpr int SIDE_HUMAN = 1;
struct sCastPick {
  const char* name;
  int side;
};
constexpr sCastPick CastsOfSetOne[] = {
    {"Gorran", SIDE_MACHINE}, {"Fk", SIDE_MACHINE}, {"Hunter_Present", SIDE_HUMAN}, {"HeavyHunter_Present", SIDE_HUMAN}};
constexpr sCastPick CastsOfSetZero[] = {{"VarkonS", SIDE_MACHINE}, {"VarkonHeavy", SIDE_MACHINE}, {"Hunter", SIDE_HUMAN},
                                        {"HeavyHunter", SIDE_HUMAN}, {"Scout", SIDE_HUMAN},       {"Supply", SIDE_HUMAN},
                                        {"Infiltrator", SIDE_MACHINE}, {"Fk", SIDE_MACHINE}};

// The copies of the login info that map changes make, newest first. A copy stays while a login event may still
// carry it; the ones older than the copy the game takes are freed then.
struct sLoginCopy {
  sLoginInfo info;
  sLoginCopy* next;
};
sLoginCopy* LoginCopies = nullptr;

void FreeLoginCopy(sLoginCopy* copy) {
  delete[] copy->info.playerInfos;
  delete copy;
}

void FreeLoginCopiesAfter(sLoginCopy* keep) {
  sLoginCopy* old = keep->next;
  keep->next = nullptr;
  while (old) {
    sLoginCopy* next = old->next;
    FreeLoginCopy(old);
    old = next;
  }
}

cComm* Session() {
  cNetworkSend* record = cGameEngine::NetworkRecord();
  return record ? record->Session : nullptr;
}
bool ServerActive() {
  const cNetworkSend* record = cGameEngine::NetworkRecord();
  return record && record->ServerActive && record->Session;
}
bool ClientActive() {
  const cNetworkSend* record = cGameEngine::NetworkRecord();
  return record && record->ClientActive && record->Session;
}

void HudLine(const char* name, const char* key) {
  if (!cBase::Hud) return;
  char line[PLAYER_NAME_SIZE + LANGUAGE_TEXT_SIZE + 2];
  std::snprintf(line, sizeof line, "%s %s", name, cBase::LanguageText(key));
  cBase::Hud->PrintMessage(line);
}

void ClearSlot(int slot) {
  const bool held = cBase::PlayerSlots[slot].name[0] != 0;
  cBase::PlayerSlots[slot] = sPlayerSlot{};
  cBase::PlayerSlots[slot].id = slot;
  cBase::PlayerSlots[slot].team = TEAM_SPECTATOR;
  ResetServerReaderSlot(slot, held);
  // The scoreboard rows are sent only when they change; the previous occupant's values would stay.
  if (ServerHub) ServerHub->ResetPlayerRow(slot);
}

// A player leaves its slot: the notices of the HUD and the plug-in, its soldier dies quietly, the hub lets go.
void LeaveSlot(int slot) {
  sPlayerSlot& s = cBase::PlayerSlots[slot];
  HudLine(s.name, "u100");
  if (AiPlugin) {
    if (s.bot) AiPlugin->OnBotRemoved(&s);
    AiPlugin->OnPlayerRemoved(&s);
  }
  if (s.bot && cBase::BotCount > 0) --cBase::BotCount;
  if (s.soldier) cBase::KillSoldier(s.soldier->id, 0, true);
  if (IsServer && ServerHub) ServerHub->RemoveClient(slot);
}

void ReadMatchSettings() {
  cBase::CurrentGameMode = cVariables::GetInt("GamePlay.GameMode");
  const s32 seconds = cVariables::GetInt("GamePlay.TimeLimit");
  cBase::TimeLimit = CappedTimeLimit(seconds > 0 && seconds < s32(UINT32_MAX / 1000u) ? u32(seconds) * 1000u : 0);
  cBase::FragLimit = cVariables::GetInt("GamePlay.FragLimit");
}
}  // namespace

void cBase::Init() {
  logWrite("---\tcBase::Init()");
  std::memset(CountdownFlags, 0, sizeof(CountdownFlags));
  MatchStartTime = 0;
  LeaderPlayerId = -1;
  RespawnClock = {};
  RespawnWaveNotice = 0;
  GameOverFlag = 0;
  WeaponIndex = 0;
  IsDedicatedServer = 0;
  NoViewer = 0;
  ServerBroadcastMessage.buffer.Clean();
  ServerTargetedMessage.buffer.Clean();
  ClientMessageBuffer.buffer.Clean();

  LoadAiPlugin();
  HandOverAiCallbacks();
  // The network server reaches the plug-in through this variable, with or without one.
  cVariables::SetPtr(NET_KILLBOT_VARIABLE, reinterpret_cast<void*>(&KillBotVarCallback));
  cVariables::GetIntPointer("GamePlay.RedBotNumber", &RedBotNumber);
  cVariables::GetIntPointer("GamePlay.GreenBotNumber", &GreenBotNumber);

  Language = ReadOnlyLanguageTable("MenuDatas\\English.lng", OwnLanguage);

  IsServer = 0;
  ResetRecords();
  BotCount = 0;
  WorldReady = 0;

  ReadMatchSettings();
  LastRespawnWave = timeGetTime();
  ModeRulesRunning = 1;

  ReadMissionTitles();
  MissionTeam = TEAM_SPECTATOR;

  cVariables::GetIntPointer("GamePlay.RespawnWaveTime", &RespawnWaveTime);
  cVariables::GetIntPointer("Controls.InvertMouse", &InvertMouse);
  cVariables::GetIntPointer("Controls.AutoRun", &AutoRun);
  cVariables::GetFloatPointer("Controls.MouseSensitivity", &MouseSensitivity);
  KeyStepsSinceMouse = 0;

  if (!ServerHub) ServerHub = new cServer;
  ServerHub->Init();

  HumanNames.Load("MenuDatas\\HumanNames.dat");
  MachineNames.Load("MenuDatas\\RavonixNames.dat");
}

void cBase::Done() {
  logWrite("---\tcBase::Done()");
  for (const u32 id : GameRequests) cGameEngine::ClearEvent(id);
  for (const u32 id : RecordNotices) cGameEngine::ClearEvent(id);
  GameplayLoaded = SceneLoaded = SceneStateLoaded = 0;
  ModeRulesRunning = 0;
  cNetworkSend* send = cGameEngine::NetworkRecord();
  if (IsServer) FlushServerMessage(send, &ServerBroadcastMessage);
  if (ClientMessageBuffer.buffer.GetSizeBits() > 0) FlushClientMessages(send, &ClientMessageBuffer);
  if (ServerHub) {
    ServerHub->Done();
    delete ServerHub;
    ServerHub = nullptr;
  }
  ReleaseRecords();
  // The network layer's login info may be gone by the next game; the next login brings it again.
  LoginInfo = nullptr;
  WorldReady = 0;
  MissionTeam = TEAM_SPECTATOR;
  HumanNames.Free();
  MachineNames.Free();
  OwnLanguage.reset();
  Language = nullptr;
  UnloadAiPlugin();
}

void cBase::SetLoginInfo(sLoginInfo* info) {
  LoginInfo = info;
  if (!info) return;
  for (sLoginCopy* c = LoginCopies; c; c = c->next)
    if (&c->info == info) FreeLoginCopiesAfter(c);
  cVariables::CreateAVar("GamePlay.GameMode", int(info->gameType));
  CurrentGameMode = info->gameType;
  if (!Hud) return;
  if (CurrentGameMode == GAME_MODE_MISSION) Hud->RaiseMissionBriefing();
  Hud->RaiseMatchReset();
}

void cBase::SetPlayerInfo(int slot, const char* name, bool bot, int team) {
  if (slot < 0 || slot >= MAX_PLAYERS) {
    logWrite("***\tcBase::SetPlayerInfo: slot %d is no player slot, ignored.", slot);
    return;
  }
  // The network's user info is far longer than a slot's name.
  char given[PLAYER_NAME_SIZE] = {};
  if (name) std::strncpy(given, name, PLAYER_NAME_SIZE - 1);
  sPlayerSlot& s = PlayerSlots[slot];
  if (!given[0]) {
    if (!s.name[0]) return;
    LeaveSlot(slot);
    ClearSlot(slot);
    return;
  }
  if (std::strcmp(s.name, given) == 0) return;
  if (s.name[0]) {
    logWrite("---\t..rename ID:%d - %s -> %s", slot, s.name, given);
    LeaveSlot(slot);
  }
  ClearSlot(slot);
  std::memcpy(s.name, given, sizeof(s.name));
  HudLine(s.name, "u101");
  s.bot = bot ? 1 : 0;
  s.team = team;
  if (AiPlugin) {
    AiPlugin->OnPlayerAdded(&s);
    if (bot) AiPlugin->OnBotAdded(&s);
  }
  if (bot) ++BotCount;
  s.local = slot == LocalPlayerSlot ? 1 : 0;
  s.receivesBroadcasts = IsServer && s.local ? 1 : 0;
  if (IsServer && !bot && ServerHub) ServerHub->AddClient(slot);
}

void cBase::LoadGameplay() {
  if (IsServer) {
    for (const char* weapon : GameplayWeapons) GetWeapon(weapon);
    PrecacheACast("Brannoc", SIDE_HUMAN);
    if (SceneCastSet != 0)
      for (const sCastPick& c : CastsOfSetOne) PrecacheACast(c.name, c.side);
    else
      for (const sCastPick& c : CastsOfSetZero) PrecacheACast(c.name, c.side);
  }
  GameplayLoaded = 1;
  cGameEngine::AddEvent(EV_SESSION_GAMEPLAY_LOADED, nullptr);
}

void cBase::OnSceneLoaded() {
  logWrite("---\tScene loaded.");
  SceneLoaded = 1;
  GetState();
  if (!IsServer) return;
  MatchStartTime = LastRespawnWave = ServerTickClock = timeGetTime();
  MatchStarted = 0;
  ResetSceneReadyFlags();
}

void cBase::GetState() {
  logWrite("---\tgetstate");
  if (!LoginInfo) return;
  ReadMatchSettings();
  BotSkill = cVariables::GetInt("GamePlay.BotSkills");
  // A single-player game is kept off the server lists.
  if (CurrentGameMode == GAME_MODE_SINGLEPLAYER && ServerActive()) Session()->server.Unlist();
  if (!IsServer) {
    SendGetGamestate();
    return;
  }
  std::memcpy(SceneName, LoginInfo->mapName, sizeof(SceneName));
  SceneName[sizeof(SceneName) - 1] = 0;
  if (AiPlugin) {
    AiPlugin->SetGameRules(CurrentGameMode, BotSkill);
    AiPlugin->SetSceneName(SceneName);
  }
  LoadSceneState(SceneName);
  logWrite("---\tbSceneStateLoaded");
  SceneStateLoaded = 1;
  cGameEngine::AddEvent(EV_MENU_SCENE_STATE, nullptr);
}

void cBase::ChangeMap(const char* name) {
  if (!name || std::strlen(name) >= LOGIN_MAP_NAME_SIZE || !CheckGameName(name, GAME_NAME_PLAIN, "cBase::ChangeMap"))
    return;
  cVariables::CreateAVar("EnableRender", 0);
  for (sTeamRecord& t : Teams)
    for (sSoldierRecord* s = t.soldiers; s; s = s->next)
      if (s->control) {
        s->control->SetRagDoll(false);
        s->control->DetachPointer(reinterpret_cast<void**>(&s->control));
      }
  for (sBaseRecord* b = Bases; b; b = b->next) {
    if (b->minimap) b->minimap->team = b->team;
    for (sVehicleRecord* v = b->vehicles; v; v = v->next) v->physObject = nullptr;
  }
  for (sHkRecord* h = Hks; h; h = h->next) h->control = nullptr;

  // The copy belongs to the game: the login events carry it until the game takes it as its login info.
  sLoginCopy* copy = new sLoginCopy{};
  if (LoginInfo) copy->info = *LoginInfo;
  copy->info.playerInfos = nullptr;
  std::memset(copy->info.mapName, 0, sizeof(copy->info.mapName));
  std::memcpy(copy->info.mapName, name, std::strlen(name));
  const int count = copy->info.maxPlayers < MAX_PLAYERS ? copy->info.maxPlayers : MAX_PLAYERS;
  copy->info.maxPlayers = u16(count);
  if (count > 0) {
    copy->info.playerInfos = new sPlayerInfo[count]();
    if (LoginInfo && LoginInfo->playerInfos)
      std::memcpy(copy->info.playerInfos, LoginInfo->playerInfos, sizeof(sPlayerInfo) * count);
  }
  copy->next = LoginCopies;
  LoginCopies = copy;

  cGameEngine::AddEvent(EV_NET_RESTART, reinterpret_cast<void*>(intptr_t(-1)));
  cGameEngine::SleepAllTask();
  if (IsServer) cGameEngine::AddEvent(EV_NET_SERVER_STARTED, nullptr);
  cGameEngine::AddEvent(IsDedicatedServer ? EV_NET_DEDICATED_ACCEPTED : EV_NET_LOGIN_ACCEPTED, &copy->info);

  if (IsServer)
    for (int i = 0; i < count; ++i) {
      if (!PlayerSlots[i].bot || !PlayerSlots[i].name[0]) continue;
      if (ServerActive()) Session()->server.KillABotByID(i);
      SetPlayerInfo(i, nullptr, true, TEAM_SPECTATOR);
    }
  const bool local = LocalPlayerSlot >= 0 && LocalPlayerSlot < MAX_PLAYERS && PlayerSlots[LocalPlayerSlot].name[0];
  if (local && ClientActive()) Session()->client.SetUserInfo(PlayerSlots[LocalPlayerSlot].name);
  for (int i = 0; i < count; ++i) {
    // The server keeps its joined players: their packets of the change (the request for the new map's state among
    // them) are read only from a slot in use.
    const bool joined = IsServer && i != LocalPlayerSlot && PlayerSlots[i].name[0] && !PlayerSlots[i].bot;
    sPlayerInfo& info = copy->info.playerInfos[i];
    if (joined) {
      std::memset(info.userInfo, 0, sizeof(info.userInfo));
      CopyTextField(info.userInfo, PlayerSlots[i].name);
      info.slot = u16(i);
    } else if (i != LocalPlayerSlot) {
      info.userInfo[0] = 0;
    }
    sPlayerSlot& s = PlayerSlots[i];
    const int id = s.id;
    s = sPlayerSlot{};
    s.id = id;
    s.team = TEAM_SPECTATOR;
  }
  LocalPlayerSlot = -1;
  if (IsServer) GameOverFlag = SceneStateLoaded = 0;
  if (ServerActive()) Session()->server.ChangeMap(name);
}

void cBase::BroadcastMapChange(const char* name) {
  ServerSendChangeMap(cGameEngine::NetworkRecord(), &ServerTargetedMessage, name);
}

void cBase::PostLevelName() {
  if (LoginInfo && LoginInfo->mapName[0]) cGameEngine::AddEvent(EV_GAME_LEVEL_NAME, LoginInfo->mapName);
}

void cBase::FreeLoginCopies() {
  while (sLoginCopy* c = LoginCopies) {
    LoginCopies = c->next;
    if (LoginInfo == &c->info) LoginInfo = nullptr;
    FreeLoginCopy(c);
  }
}

sLoginInfo* cBase::NewestLoginCopy() { return LoginCopies ? &LoginCopies->info : nullptr; }

// Until the language table is loaded a text is shown by its key.
const char* cBase::LanguageText(const char* key) {
  if (!key) return "";
  return Language ? GetLanguageText(key, Language) : key;
}

void cBase::AttachHud(cGameHud* hud) {
  Hud = hud;
  if (!hud) return;
  for (sPickupMarker& m : PickupMarkers)
    if (!m.minimap) m.minimap = hud->AddMinimapObject(16, false, TEAM_SPECTATOR, false, cVector(0, 0, 0));
}

