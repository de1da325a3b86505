/*
 * Turns engine, network, physics and input events into calls on the game state in cBase, on the
 * network hub and on the bot plug-in. The mailbox given to the task registry forwards to one task
 * object, whose HandleEvent switch starts the other steps. A login stores the session data,
 * normally loads the gameplay and starts the tick timer; each tick handled during a session arms
 * the timer again. ServerFlag, set when the server starts, opens the server-only work. On a map
 * change Restart sets MapChangePending, which moves the gameplay load from the login to an event
 * of its own.
 */
#include "game/GameTask.h"

#include <cstring>

#include "game/Base.h"
#include "game/ClientMessages.h"
#include "game/GameGlobals.h"
#include "game/Server.h"
#include "game/ServerRules.h"
#include "gui/PopUpMenu.h"
#include "kernel/AiPlugin.h"
#include "kernel/Log.h"
#include "kernel/TaskRegistry.h"
#include "kernel/Variables.h"
#include "physics/Collision.h"
#include "physics/PhBase.h"
#include "world/Gamma.h"

cGameTask* GameTask = nullptr;

namespace {
// The subscriptions, in this order.
constexpr u32 Subscriptions[] = {
    EV_SESSION_SCENE_LOADED,
    EV_SESSION_PHYSICS_RESTART,
    EV_GAME_SOLDIER_CREATED,
    EV_GAME_VEHICLE_CREATED,
    EV_GAME_SOLDIER_DELETED,
    EV_GAME_VEHICLE_DELETED,
    EV_GAME_HK_CREATED,
    EV_GAME_HK_DELETED,
    EV_GAME_MISSION_OBJECT_CREATED,
    EV_GAME_MISSION_OBJECT_DELETED,
    EV_INPUT_KEY_UP,
    EV_INPUT_KEY_DOWN,
    EV_GAME_TICK,
    EV_NET_START_SESSION,
    EV_NET_CLOSE_SESSION,
    EV_NET_LOGOUT,
    EV_NET_RESTART,
    EV_NET_LOGIN_ACCEPTED,
    EV_NET_DEDICATED_ACCEPTED,
    EV_NET_SERVER_SHUTDOWN,
    EV_NET_PLAYER_INFO,
    EV_NET_DATA,
    EV_NET_SERVER_STARTED,
    EV_OBJ_PHYSICS_ENGINE,
    EV_OBJ_PROJECTILE_LAUNCHED,
    EV_OBJ_HIT,
    EV_SFX_ANIM_NOTIFY,
    EV_SFX_ANIM_NOTIFY_EX,
    EV_SESSION_CLIENT_READY,
    EV_GAME_LOAD_GAMEPLAY,
};

// Hit kinds the server answers: supply ammo, supply health (on soldiers only) and the EMP blast.
constexpr int HIT_SUPPLY_AMMO = 5;
constexpr int HIT_SUPPLY_HEALTH = 6;
constexpr int HIT_EMP = 7;

// The data pointer itself carries the integer here and is no address, so it must not be
// dereferenced; the reason -1 of a map change survives the cast.
int Value(const sEvent* e) { return static_cast<int>(reinterpret_cast<intptr_t>(e->data)); }

bool NetworkActive() {
  const cNetworkSend* record = cGameEngine::NetworkRecord();
  return record && (record->ServerActive || record->ClientActive);
}

// The pop-up menu's team commands go out as the local player's.
void SendLocalTeamCommand(int menu, int item) { SendTeamCommand(LocalPlayerSlot, menu, item); }

// The parentheses zero the object first: LoginInfo and ServerFlag have no initialiser of their own
// and would otherwise start undefined.
void* CreateGameTask() {
  GameTask = new cGameTask();
  return GameTask;
}

// The global goes null before the delete, so an event that reaches Mailbox meanwhile is dropped
// instead of reaching a dying object.
void FreeGameTask(void* object) {
  GameTask = nullptr;
  delete static_cast<cGameTask*>(object);
}

// The registration runs as a side effect of static initialisation; the comma expression only
// supplies a value for the constant, which nothing reads.
[[maybe_unused]] const bool Registered =
    (RegisterGameTask(GAME_TASK_GAME, {cGameTask::Mailbox, CreateGameTask, FreeGameTask}), true);
}  // namespace

void cGameTask::Mailbox(sEvent* event) {
  if (GameTask) GameTask->HandleEvent(event);
}

// Stopping the timer alone would leave a tick that is already queued, so that event is deleted as
// well.
void cGameTask::StopTick() {
  if (cGameEngine::ActiveTask) cGameEngine::ActiveTask->DeleteEvent(EV_GAME_TICK);
  cGameEngine::StopTimer(GAME_TICK_TIMER);
}

// Only the slot marks an entry as free; the rest of the entry keeps its old content. Zeroed memory
// would not do, since 0 is a real player slot.
void cGameTask::FreePlayerInfos() {
  for (sPlayerInfo& info : PlayerInfo) info.slot = PLAYER_INFO_FREE;
}

// The tick timer is only set up here. It first runs when Login starts it, because a tick needs a
// session.
void cGameTask::Init() {
  for (const u32 id : Subscriptions) cGameEngine::SubscribeToEvent(id);
  cGameEngine::InitTimer(GAME_TICK_TIMER, EV_GAME_TICK);
  FreePlayerInfos();
  cBase::Init();
  ServerFlag = 0;
  cPopUpMenu::SetTeamCommandSender(SendLocalTeamCommand);
  cGameEngine::SkipTaskTime();
}

void cGameTask::Done() {
  logWrite("---\tcGameTask:: done.");
  cPopUpMenu::SetTeamCommandSender(nullptr);
  cBase::Done();
  cBase::FreeLoginCopies();
  LoginInfo = nullptr;
  StopTick();
  cGameEngine::SkipTaskTime();
  cGameEngine::StopTask();
}

// The task keeps the pointer it is given, not a copy, so the login data must outlive the event. A
// refused slot returns before anything is stored and before the tick starts.
void cGameTask::Login(sLoginInfo* info, bool dedicated) {
  if (!info) return;
  if (dedicated) {
    IsDedicatedServer = 1;
    NoViewer = cVariables::GetInt("Debug.ViewerWork") == 0 ? 1 : 0;
    logWrite("---\tDedicated server started. %.250s", info->hostName);
  } else {
    // Every later use of the local slot indexes the 32 player slots.
    if (info->slot >= MAX_PLAYERS) {
      logWrite("***\tLogin accepted with player slot %d: not a player slot, ignored.", info->slot);
      return;
    }
    logWrite("---\tLogin accepted. %.250s", info->hostName);
  }
  LoginInfo = info;
  cBase::SetLoginInfo(info);
  // A dedicated server has no player of its own, and -1 says so; code that indexes the slots with
  // LocalPlayerSlot has to rule that out first.
  LocalPlayerSlot = dedicated ? -1 : info->slot;
  // The count comes from the login data and is held to the table size: a maxPlayers of 64 reads 48
  // entries.
  const int count = info->maxPlayers < PLAYER_INFO_COUNT ? info->maxPlayers : PLAYER_INFO_COUNT;
  for (int i = 0; info->playerInfos && i < count; ++i) {
    const sPlayerInfo& p = info->playerInfos[i];
    if (p.slot >= MAX_PLAYERS) continue;
    // The text may fill its whole field without a closing zero, so a local copy is cut at the last
    // byte and the login data stays untouched.
    char name[sizeof(p.userInfo)];
    std::memcpy(name, p.userInfo, sizeof(name));
    name[sizeof(name) - 1] = 0;
    cBase::SetPlayerInfo(p.slot, name, false, TEAM_SPECTATOR);
  }
  // During a map change the load waits for EV_GAME_LOAD_GAMEPLAY, which also clears the flag;
  // loading here too would do it twice.
  if (!MapChangePending) {
    const cNetworkSend* record = cGameEngine::NetworkRecord();
    if (ServerFlag && record && record->ServerActive) NetServerChangeMap(nullptr);
    cBase::LoadGameplay();
  }
  cGameEngine::StartTimer(GAME_TICK_TIMER, 1);
}

void cGameTask::PlayerInfoEvent(const sPlayerInfo* info) {
  if (!info) return;
  // The id names a player slot; the table has 48 entries and the rules 32 slots.
  const int id = static_cast<s16>(info->slot);
  // The cast to s16 turns the free mark 0xFFFF into -1, so the lower bound refuses it along with
  // other negative ids.
  if (id < 0 || id >= MAX_PLAYERS) {
    logWrite("***\tPlayer info with id %d dropped.", id);
    return;
  }
  sPlayerInfo& entry = PlayerInfo[id];
  entry = *info;
  entry.userInfo[sizeof(entry.userInfo) - 1] = 0;
  cBase::SetPlayerInfo(id, entry.userInfo, false, TEAM_SPECTATOR);
}

void cGameTask::Restart(int reason) {
  // The view leaves any vision mode before the soldiers that chose it go.
  SetGammaMode(GAMMA_MODE_NORMAL);
  cBase::Done();
  StopTick();
  // Stale entries would otherwise still look like players of the session that has just ended.
  FreePlayerInfos();
  // A map change (-1) keeps the server running.
  if (reason != -1) ServerFlag = 0;
  cBase::Init();
  if (reason == -1) MapChangePending = 1;
}

// Test runs and demos may have the server run its map rotation once, after a number of game ticks of its first
// game (0: never); with one scene in the cycle the rotation comes back to the same scene.
void cGameTask::RotateMapWhenDue() {
  // Only ticks that pass all these conditions count. With a setting of 500 the 500th such tick
  // changes the map, and MapRotated then keeps it from happening again.
  const s32 after = cVariables::GetInt("Debug.NextMapAfterTicks");
  const cNetworkSend* record = cGameEngine::NetworkRecord();
  if (after <= 0 || MapRotated || !ServerFlag || !record || !record->ServerActive || !cBase::LoginInfo) return;
  if (++TicksToMapChange < after) return;
  MapRotated = 1;
  char name[LOGIN_MAP_NAME_SIZE];
  std::memcpy(name, cBase::LoginInfo->mapName, sizeof(name));
  name[sizeof(name) - 1] = 0;
  logWrite("---\tNext Level: %s", name);
  cBase::BroadcastMapChange(name);
}

void cGameTask::Hit(cCollision* hit) {
  if (!hit) return;
  // The plug-in hears of hits on clients too; the effects below belong to the server alone.
  if (AiPlugin) AiPlugin->OnHit(hit);
  if (!ServerFlag) return;
  const bool soldier = (hit->id & PH_TYPE_HUMAN) != 0;
  if (hit->kind == HIT_SUPPLY_AMMO && soldier) OnSupplyAmmoHit(hit);
  if (hit->kind == HIT_SUPPLY_HEALTH && soldier) OnSupplyHealthHit(hit);
  if (hit->kind == HIT_EMP) OnEmpBlast(hit);
}

void cGameTask::HandleEvent(sEvent* e) {
  switch (e->id) {
    case EV_SYS_INIT:
      Init();
      break;
    case EV_SYS_DONE:
      Done();
      break;
    case EV_SYS_FRAME:
      // Without a session there is no game to advance, so the frame does nothing.
      if (NetworkActive()) cBase::Update();
      break;
    case EV_GAME_TICK:
      // Without a network session the tick stops; the next login starts it again.
      if (!NetworkActive()) break;
      cBase::NetTick();
      // The timer is armed again only after the tick's work.
      cGameEngine::StartTimer(GAME_TICK_TIMER, GAME_TICK_PERIOD);
      RotateMapWhenDue();
      break;
    case EV_NET_DATA:
      if (sNetDatas* datas = static_cast<sNetDatas*>(e->data)) {
        // Dispatch comes first because it reads the boxes; once inUse is 0 they may be filled
        // anew. The list itself is owned here and is deleted even when there is no hub.
        if (ServerHub) ServerHub->DispatchPackets(datas);
        // The boxes go back to their session layer.
        for (u32 i = 0; i < datas->count && datas->first; ++i) datas->first[i].inUse = 0;
        delete datas;
      }
      break;
    case EV_NET_SERVER_STARTED:
      IsServer = 1;
      ServerFlag = 1;
      break;
    case EV_NET_LOGIN_ACCEPTED:
      Login(static_cast<sLoginInfo*>(e->data), false);
      break;
    case EV_NET_DEDICATED_ACCEPTED:
      Login(static_cast<sLoginInfo*>(e->data), true);
      break;
    case EV_NET_PLAYER_INFO:
      PlayerInfoEvent(static_cast<const sPlayerInfo*>(e->data));
      break;
    case EV_NET_RESTART:
    case EV_NET_SERVER_SHUTDOWN:
      Restart(Value(e));
      break;
    case EV_GAME_LOAD_GAMEPLAY:
      if (MapChangePending) cBase::LoadGameplay();
      MapChangePending = 0;
      break;
    case EV_SESSION_SCENE_LOADED:
      cGameEngine::SkipAllTime();
      cGameEngine::AddEvent(EV_SFX_SCENE_STARTED, nullptr);
      // The address lives in the variable's pointer slot; its integer form is always 0.
      if (AiPlugin) AiPlugin->SetDebugLines(reinterpret_cast<tAiDebugLine>(cVariables::GetPtr("Debug.Line")));
      cBase::OnSceneLoaded();
      cGameEngine::SkipTaskTime();
      break;
    case EV_SESSION_CLIENT_READY:
      if (ServerHub) ServerHub->EnableClient(Value(e));
      break;
    case EV_OBJ_PHYSICS_ENGINE:
      // The engine pointer is published twice, as a global and as a variable, and both must change
      // together.
      PhysicsEngine = static_cast<cPhEngine*>(e->data);
      cVariables::SetPtr("System.Physics", e->data);
      break;
    case EV_OBJ_PROJECTILE_LAUNCHED:
      if (AiPlugin && e->data) AiPlugin->OnProjectileLaunched(static_cast<cCollision*>(e->data));
      break;
    case EV_OBJ_HIT:
      Hit(static_cast<cCollision*>(e->data));
      break;
    case EV_INPUT_KEY_DOWN:
      if (!MenuActive && AiPlugin) AiPlugin->OnKeyDown(Value(e));
      break;
    case EV_INPUT_KEY_UP:
      if (!MenuActive && AiPlugin) AiPlugin->OnKeyUp(Value(e));
      break;
    case EV_GAME_SOLDIER_CREATED:
      cBase::OnSoldierCreated();
      break;
    case EV_GAME_SOLDIER_DELETED:
      RecivePlayerDeletingInfo(Value(e));
      break;
    case EV_GAME_HK_CREATED:
      cBase::OnHkCreated();
      break;
    case EV_GAME_HK_DELETED:
      cBase::OnHkDeleted(Value(e));
      break;
    case EV_GAME_VEHICLE_CREATED:
      cBase::OnVehicleCreated();
      break;
    case EV_GAME_VEHICLE_DELETED:
      cBase::OnVehicleDeleted(Value(e));
      break;
    case EV_GAME_MISSION_OBJECT_CREATED:
      cBase::OnMissionObjectCreated();
      break;
    case EV_GAME_MISSION_OBJECT_DELETED:
      cBase::OnMissionObjectDeleted(Value(e));
      break;
    default:
      break;
  }
}
