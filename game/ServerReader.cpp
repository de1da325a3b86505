/*
 * Turns each client's run of game messages into server actions. Serverprocess checks the sender,
 * and ReadMessageRun then passes each message to OnClientMessage, which tests the match state and
 * the sender's rights before it picks a handler from the Actions table. The handlers change the
 * shared records or ServerSlots and mostly answer through ServerBroadcastMessage, which is flushed
 * once at the end of the run. Deathmatch spawns take their point from the scoring at the end, and
 * the reset functions clear the per-slot state between games and players.
 */
#include "game/ServerReader.h"

#include <cstring>

#include "game/Base.h"
#include "game/ClientMessages.h"
#include "game/GameGlobals.h"
#include "game/ServerDrops.h"
#include "game/ServerMessages.h"
#include "game/ServerRules.h"
#include "game/ServerValidation.h"
#include "kernel/Events.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "network/NetRecord.h"
#include "network/NetServer.h"
#include "physics/ObjectControl.h"
#include "physics/PhBase.h"
#include "physics/PhEngine.h"
#include "physics/PhObject.h"
#include "platform/win/Clock.h"

sHkCall HkCall = {};

namespace {
constexpr float CAR_CLEARANCE = 3.0f;  // a respawn point with a car this near is passed over

cNetworkSend* Send() { return cGameEngine::NetworkRecord(); }

void Relay(const sGameMessage& m) { ServerSendMessage(Send(), &ServerBroadcastMessage, m); }

// A point marked TEAM_SPECTATOR is neutral and suits both sides.
bool Suits(const sRespawnPoint* p, int team) { return p->team == team || p->team == TEAM_SPECTATOR; }

// The base hands out its points in turn from its mark, passing over points a car stands on; without a free one the
// first point of the team, else the head of the list.
sRespawnPoint* BaseRespawnPoint(const sBaseRecord* b, int team) {
  if (PhysicsEngine) {
    // The walk goes from the mark to the end of the list and does not wrap. With points A, B, C
    // and the mark on B, only B and C are tried here; if cars block both, the loop below starts
    // again at A without the car test, so a soldier still gets a point.
    for (sRespawnPoint* p = b->nextRespawnPoint ? b->nextRespawnPoint : b->respawnPoints; p; p = p->next)
      if (Suits(p, team) && !PhysicsEngine->IsColliding(p->position, CAR_CLEARANCE, PH_TYPE_CAR)) return p;
  }
  for (sRespawnPoint* p = b->respawnPoints; p; p = p->next)
    if (Suits(p, team)) return p;
  return b->respawnPoints;
}

void CreateSoldier(const sGameMessage& m, int) {
  const int slot = int(m.GetU(0)), team = int(m.GetU(1)), castId = int(m.GetU(2));
  sBaseRecord* base = nullptr;
  sRespawnPoint* point = nullptr;
  int pointId = 0;
  if (cBase::CurrentGameMode == GAME_MODE_TDM) {
    // This call also marks the point as used, so it must run once per spawn.
    pointId = ChooseTdmRespawnPoint(team);
  } else {
    base = cBase::FindBaseById(int(m.GetU(3)));
    if (!base) {
      logWrite("***\tServerprocess: create soldier - base not found.");
      return;
    }
    point = BaseRespawnPoint(base, team);
    if (!point) return;
    pointId = point->id;
  }
  PopulateBots(false, team, slot);
  // The test must stay ahead of the assignment to MatchStarted below: only the spawn that starts
  // the match sets the clock and announces the limit. A TimeLimit of 0 means no announcement.
  if (!cBase::MatchStarted && cBase::TimeLimit) {
    cBase::MatchStartTime = timeGetTime();
    Relay(sGameMessage(MSG_SV_TIME_LIMIT).U(cBase::TimeLimit).U(0));
  }
  const int id = int(cBase::IdCounter++);
  cBase::MatchStarted = 1;
  sWeaponIdPair weapons[WEAPON_PAIRS];
  // The pairs follow the four leading fields: pair 0 is in fields 4 and 5, pair 1 in 6 and 7.
  for (int i = 0; i < WEAPON_PAIRS; ++i) weapons[i] = {int(m.GetU(4 + 2 * i)), int(m.GetU(5 + 2 * i))};
  // Read before NextSoldierObjectNumber moves the counter on, so that the message and the slot's
  // record name the same number. The slot keeps its low 8 bits: 260 is stored as 4.
  const int objectNumber = cBase::SoldierObjectCounter;
  ServerSendCreateSoldier(Send(), &ServerBroadcastMessage, id, slot, team, castId, pointId, objectNumber, 0, weapons,
                          cBase::PlayerSlots[slot].name);
  // Keeps ids within 16 bits; after the wrap they restart at 10000, not at the low numbers.
  if (cBase::IdCounter > 65000) cBase::IdCounter = 10000;
  cBase::NextSoldierObjectNumber();
  // The next spawn at this base starts behind the point just used. After the last point the mark
  // becomes null, which BaseRespawnPoint reads as the head of the list.
  if (base) base->nextRespawnPoint = point->next;
  ServerSlots[slot].soldierInFlight = 1;
  ServerSlots[slot].soldierCreatedAt = timeGetTime();
  ServerSlots[slot].soldierInFlightId = id;
  ServerSlots[slot].soldierRead = 0;
  ServerSlots[slot].soldierInFlightNumber = objectNumber & 0xFF;
  ServerSlots[slot].soldierTeam = u8(team + 1);
}

void GameStateRequest(const sGameMessage& m, int) {
  const int slot = int(m.GetU(0));
  logWrite("---\t%d. need gamestate. (%d)", slot, cBase::GameOverFlag ? 1 : 0);
  // During the end screen ServerTick sends no full states, so the client is told the result at
  // once. The request is still marked below and waits for the next running match.
  if (cBase::GameOverFlag && cBase::SceneStateLoaded) {
    sPlayerSlot& p = cBase::PlayerSlots[slot];
    if (!p.receivesBroadcasts) {
      p.receivesBroadcasts = 1;
      if (cNetServer* server = ActiveNetServer()) server->SendFullConfig(slot);
    }
    // With the broadcast mode left on, the flush would go to every ready human instead of this
    // slot. It is switched back only after the flush, because the flush is what reads it.
    ServerBroadcastMode = 0;
    ServerTargetedMessage.target = slot;
    ServerSendGameOver(Send(), &ServerTargetedMessage, GameOverReason, GameOverWinner);
    FlushServerMessage(Send(), &ServerTargetedMessage);
    ServerBroadcastMode = 1;
  }
  ServerSlots[slot].fullStateRequested = 1;
  ServerSlots[slot].fullStateRequestedAt = timeGetTime();
}

void EnterVehicle(const sGameMessage& m, int) {
  ServerEnterVehicle(Send(), &ServerBroadcastMessage, int(m.GetU(0)), int(m.GetU(1)));
}

void ExitVehicle(const sGameMessage& m, int) {
  ServerExitVehicle(Send(), &ServerBroadcastMessage, int(m.GetU(0)), int(m.GetU(1)));
}

void ChangeSeat(const sGameMessage& m, int) {
  ServerChangeSeat(Send(), &ServerBroadcastMessage, int(m.GetU(0)), int(m.GetU(1)));
}

void Suicide(const sGameMessage& m, int) {
  sSoldierRecord* s = cBase::FindSoldierById(int(m.GetU(0)));
  // The health test makes a repeated request for a soldier already dead do nothing.
  if (s && s->state == RECORD_BUILT && s->control && s->control->GetHealth() > 0.0f) ServerKillSoldier(s);
}

// Serverprocess zeroes these counters before each run, so they hold the weapon selections and
// reloads of the current run only.
void CountAction(int soldierId) {
  const sSoldierRecord* s = cBase::FindSoldierById(soldierId);
  if (s && s->playerSlot && s->playerSlot->id >= 0 && s->playerSlot->id < MAX_PLAYERS)
    ++ServerSlots[s->playerSlot->id].runActions;
}

void WeaponSelect(const sGameMessage& m, int) {
  Relay(sGameMessage(MSG_SV_WEAPON_SELECT).U(m.GetU(0)).U(m.GetU(1)));
  CountAction(int(m.GetU(0)));
}

void Reload(const sGameMessage& m, int) {
  Relay(sGameMessage(MSG_SV_RELOAD).U(m.GetU(0)));
  CountAction(int(m.GetU(0)));
}

void CallHk(const sGameMessage& m, int) {
  const sSoldierRecord* s = cBase::FindSoldierById(int(m.GetU(0)));
  const bool accepted = !HkCall.pending;
  if (accepted) {
    const cVector at = m.GetV(1);
    HkCall.caller = s->playerSlot->id + 1;
    cBase::SetHkTarget(at.x, at.y, at.z);
  }
  // The result goes to all clients, with 0 when another call was still pending, and is flushed
  // here rather than at the end of the run.
  Relay(sGameMessage(MSG_SV_CALL_HK_RESULT).U(m.GetU(0)).U(accepted ? 1 : 0));
  FlushServerMessage(Send(), &ServerBroadcastMessage);
}

void RefreshVehicles(const sVehicleRecord* list) {
  for (const sVehicleRecord* v = list; v; v = v->next)
    if (v->physObject && v->physObject->GetControl()) v->physObject->GetControl()->ForceNetRefresh();
}

void SceneReady(const sGameMessage& m, int) {
  const int slot = int(m.GetU(0));
  ServerSlots[slot].sceneReady = 1;
  Relay(sGameMessage(MSG_SV_FORCE_REFRESH));
  if (cBase::CurrentGameMode == GAME_MODE_TDM) {
    RefreshVehicles(cBase::TdmBase.vehicles);
  } else {
    for (const sBaseRecord* b = cBase::Bases; b; b = b->next) RefreshVehicles(b->vehicles);
  }
  // The event's pointer argument carries the slot number itself and must not be dereferenced.
  cGameEngine::AddEvent(EV_SESSION_CLIENT_READY, reinterpret_cast<void*>(intptr_t(slot)));
}

void TeamCommand(const sGameMessage& m, int) {
  Relay(sGameMessage(MSG_SV_TEAM_COMMAND).U(m.GetU(0)).U(m.GetU(1)).U(m.GetU(2)));
}

void ChatAll(const sGameMessage& m, int) { Relay(sGameMessage(MSG_SV_CHAT_ALL).U(m.GetU(0)).Text(m.GetText(0))); }

void ChatTeam(const sGameMessage& m, int) {
  Relay(sGameMessage(MSG_SV_CHAT_TEAM).U(m.GetU(0)).U(m.GetU(1)).Text(m.GetText(0)));
}

// Indexed by message id, so the order must follow the ids. An id added without an entry here would
// leave a null pointer for OnClientMessage to call.
constexpr tGameMessageHandler Actions[MSG_CL_COUNT] = {
    nullptr,     CreateSoldier, GameStateRequest, EnterVehicle, ExitVehicle, ChangeSeat, Suicide,
    WeaponSelect, Reload,       CallHk,           SceneReady,   TeamCommand, ChatAll,    ChatTeam,
};

// Every client message passes here: outside a running match only the game-state request is taken (the rest is read
// and passed over), and nothing reaches its action before the checks let it.
void OnClientMessage(const sGameMessage& m, int sender) {
  if (m.id <= MSG_END || m.id >= MSG_CL_COUNT) return;
  const bool running = !cBase::GameOverFlag && cBase::SceneStateLoaded;
  if (m.id != MSG_CL_GET_GAMESTATE && !running) return;
  // The actions use slot numbers from the message as array indexes without testing them, so they
  // must be reached only through this check.
  if (ServerMayHandle(m, sender)) Actions[m.id](m, sender);
}

void OnDroppedMessage(int id, eMessageRead, int sender) {
  const sMessageLayout* layout = MessageLayout(GAME_TO_SERVER, id);
  ServerDrop(sender, DROP_RANGE, layout ? layout->name : "game message");
}

const sGameMessageHandlers& ServerHandlers() {
  static const sGameMessageHandlers table = [] {
    sGameMessageHandlers t{};
    // Every id leads to OnClientMessage, not to its action, so that no message can bypass the
    // checks there.
    for (int id = MSG_END + 1; id < MSG_CL_COUNT; ++id) t.handlers[id] = OnClientMessage;
    t.dropped = OnDroppedMessage;
    return t;
  }();
  return table;
}
}  // namespace

void Serverprocess(cNetBuffer& buffer, int sender) {
  // The sender is checked before anything of the run is read.
  if (!SenderAccepted(sender)) {
    ServerDrop(sender, DROP_SENDER, "game run");
    return;
  }
  for (sServerSlotState& s : ServerSlots) s.runActions = 0;
  ReadMessageRun(buffer, GAME_TO_SERVER, sender, ServerHandlers());
  FlushServerMessage(Send(), &ServerBroadcastMessage);
}

void ResetServerReader() {
  for (sServerSlotState& s : ServerSlots) s = sServerSlotState{};
  HkCall = {};
}

void ResetSceneReadyFlags() {
  for (sServerSlotState& s : ServerSlots) s.sceneReady = 0;
}

void ResetServerReaderSlot(int slot, bool vacated) {
  if (slot < 0 || slot >= MAX_PLAYERS) return;
  // A new player in a slot just left keeps the mark: its former player's requests may still be on their way.
  const sServerSlotState before = ServerSlots[slot];
  // Clears everything but the vacated mark and its time, which is why the old state is copied
  // first. A call with vacated set stamps a new time; one without keeps the earlier mark.
  ServerSlots[slot] = sServerSlotState{};
  ServerSlots[slot].vacated = vacated ? 1 : before.vacated;
  ServerSlots[slot].vacatedAt = vacated ? timeGetTime() : before.vacatedAt;
  ForgiveRefusals(slot);
}

namespace {
// A point's score: up to 40 for the time since its last use (full after 20 s), and up to 1 per soldier within
// 100 m, added for a team mate and taken away for any other soldier.
constexpr float TDM_IDLE_CAP_MS = 20000.0f;
// Points per millisecond, 0.002: 10 s of idling give 20, and 20 s the full 40. One soldier's
// largest effect, 1, thus equals half a second of idling.
constexpr float TDM_IDLE_WEIGHT = 0.00005f * 40.0f;
constexpr float TDM_SOLDIER_RANGE = 100.0f;
// Far below any real score, so the first point compared replaces it.
constexpr float TDM_NO_SCORE = -1000000.0f;

// Where the soldier's body is now. Not its minimap icon: the HUD moves that only where someone looks at it, and the
// choice must not depend on whether anyone does.
bool SoldierPosition(const sSoldierRecord* s, cVector* at) {
  if (!s->control) return false;
  *at = s->control->GetLocation();
  return true;
}

float TdmPointScore(const sRespawnPoint* p, int team, u32 now) {
  // The unsigned difference stays right when the clock wraps; read as signed, a mark later than
  // now turns negative and counts as no idle time.
  float idle = float(s32(now - p->createdAt));
  idle = idle < 0 ? 0 : idle > TDM_IDLE_CAP_MS ? TDM_IDLE_CAP_MS : idle;
  float score = idle * TDM_IDLE_WEIGHT;
  for (int t = 0; t < TEAM_COUNT; ++t)
    for (const sSoldierRecord* s = cBase::Teams[t].soldiers; s; s = s->next) {
      cVector at;
      if (!SoldierPosition(s, &at)) continue;
      float d = (at - p->position).Len();
      d = d < 0 ? 0 : d > TDM_SOLDIER_RANGE ? TDM_SOLDIER_RANGE : d;
      // The factor 0.01 is 1 / TDM_SOLDIER_RANGE and must change with it. A point idle for 10 s
      // with a team mate at 25 m and an enemy at 50 m scores 20 + 0.75 - 0.5 = 20.25.
      score += (s->team == team ? 1.0f : -1.0f) * (1.0f - d * 0.01f);
    }
  return score;
}
}  // namespace

int ChooseTdmRespawnPoint(int team) {
  sRespawnPoint* best = cBase::TdmRespawnPoints;
  if (!best) return 0;
  const u32 now = cGameEngine::GetSimulatedTime();
  float bestScore = TDM_NO_SCORE;
  for (sRespawnPoint* p = cBase::TdmRespawnPoints; p; p = p->next) {
    const float score = TdmPointScore(p, team, now);
    // The strict comparison leaves a tie with the earlier point in the list.
    if (score > bestScore) {
      bestScore = score;
      best = p;
    }
  }
  // createdAt doubles as the time of last use. The chosen point's idle share falls to 0, which
  // steers the next spawns elsewhere; the value must come from the same simulated clock that
  // TdmPointScore subtracts it from.
  best->createdAt = now;
  return best->id;
}
