#include "ai/BotPlugin.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "ai/BotBody.h"
#include "ai/BotChoices.h"
#include "ai/BotGeometry.h"
#include "ai/BotOrders.h"
#include "game/GameIds.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"
#include "physics/PhEngine.h"
#include "physics/Weapon.h"
#include "platform/win/Clock.h"

namespace {
// The player slot of a soldier's game id, or -1.
int SoldierSlot(u32 gameId) { return gameId >= 1 && gameId <= u32(MAX_PLAYERS) ? int(gameId) - 1 : -1; }

bool SlotIndexValid(const sPlayerSlot* p) { return p && p->id >= 0 && p->id < MAX_PLAYERS; }

bool PlayingTeam(int team) { return team == TEAM_RED || team == TEAM_GREEN; }

// Shots that hurt: supply and EMP shots hit soldiers too, but kill no one.
bool DamagingShot(int kind) { return kind >= WEAPON_MISSILE && kind <= WEAPON_GRANADE; }

template <class T>
void AddOnce(std::vector<T*>& list, T* record) {
  if (record && std::find(list.begin(), list.end(), record) == list.end()) list.push_back(record);
}

u32 Seed() { return u32(cVariables::GetInt("GamePlay.BotSeed")); }
}  // namespace

cBotPlugin::cBotPlugin() { world.random = Seed(); }

void cBotPlugin::Tick() {
  const u32 now = timeGetTime();
  world.now = now;
  world.physics = static_cast<cPhEngine*>(cVariables::GetPtr("System.Physics"));
  float seconds = 0;
  if (ticked) {
    // Signed: a clock set back gives no negative step.
    seconds = std::clamp(float(s32(now - lastTick)) * 0.001f, 0.0f, MAX_TICK_SECONDS);
  } else {
    firstTick = now;
    ticked = true;
  }
  lastTick = now;
  if (!graphTried && world.physics && !world.physics->levelBox.IsEmpty()) BuildGraph();
  world.drops.Update(world.players, now);
  NoteCastNames();
  for (const auto& b : brains)
    if (ActsFor(b.get())) b->Tick(world, graph, seconds);
  WatchPlayers();
  WatchBases();
  AnswerOrder();
}

// Copied while the game holds its casts: the summary is written after the game released them.
void cBotPlugin::NoteCastNames() {
  castNames.resize(std::min(world.casts.size(), size_t(MAX_CASTS)));
  for (size_t i = 0; i < castNames.size(); ++i) {
    const sCastRecord* c = world.casts[i];
    if (castNames[i].empty() && c && c->name) castNames[i].assign(c->name, strnlen(c->name, PLAYER_NAME_SIZE));
  }
}

void cBotPlugin::BuildGraph() {
  graphTried = true;
  graph.Build(*world.physics, world.physics->levelBox);
  logWrite("---\tBot waypoints: %d points, %d links, %.1f ms", graph.Count(), graph.LinkTotal(), double(graph.BuildMs()));
}

void cBotPlugin::Release() {
  if (cVariables::GetInt("GamePlay.BotStats") == 1) LogStats();
  delete this;
}

// "Name:n,Name:n" over the casts the bot's soldiers had, "-" for none; a name keeps to letters, digits and "_".
std::string cBotPlugin::CastSpawnText(const sBotStats& s) const {
  std::string text;
  for (size_t i = 0; i < castNames.size() && i < size_t(MAX_CASTS); ++i) {
    if (s.castSpawns[i] <= 0) continue;
    if (!text.empty()) text += ',';
    for (const char c : castNames[i]) text += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    text += ':' + std::to_string(s.castSpawns[i]);
  }
  return text.empty() ? "-" : text;
}

void cBotPlugin::LogBot(const sSlotWatch& w, const sBotStats& s) const {
  logWrite("---\tBot %s team %d: kills %d deaths %d captures %d vehicles %d driven %.0f stuck %.1f longest %.1f "
           "respawn %u secondary %d grenades %d hk %d heals %d rearms %d casts %s",
           w.name, w.team, s.kills, s.deaths, s.captures, s.vehicleEntries, double(s.drivenMetres),
           double(s.stuckMs) * 0.001, double(s.longestStuckMs) * 0.001, s.worstRespawnMs, s.secondaryShots,
           s.grenades, s.hkCalls, s.heals, s.rearms, CastSpawnText(s).c_str());
}

void cBotPlugin::LogStats() const {
  int bots = 0, kills = 0;
  for (int i = 0; i < MAX_PLAYERS; ++i) {
    if (!brains[size_t(i)]) continue;
    const sBotStats& s = brains[size_t(i)]->stats;
    ++bots;
    kills += s.kills;
    LogBot(watch[size_t(i)], s);
  }
  for (const auto& [w, s] : departed) {
    ++bots;
    kills += s.kills;
    LogBot(w, s);
  }
  const double seconds = ticked ? double(s32(lastTick - firstTick)) * 0.001 : 0.0;
  logWrite("---\tBots: %d bots, kills %d, seconds %.1f, graph %.1f ms, %d points, %d links", bots, kills, seconds,
           double(graph.BuildMs()), graph.Count(), graph.LinkTotal());
}

void cBotPlugin::OnPlayerAdded(sPlayerSlot* slot) {
  if (!SlotIndexValid(slot)) return;
  AddOnce(world.players, slot);
  Watch(slot->id, *slot);
}

void cBotPlugin::OnPlayerRemoved(sPlayerSlot* slot) {
  if (!slot) return;
  world.players.erase(std::remove(world.players.begin(), world.players.end(), slot), world.players.end());
  if (SlotIndexValid(slot) && brains[size_t(slot->id)] && brains[size_t(slot->id)]->Slot() == slot) {
    // Bounded: a server that swaps bots all match long keeps the figures of the first few hundred that left.
    if (departed.size() < size_t(MAX_PLAYERS) * 4)
      departed.emplace_back(watch[size_t(slot->id)], brains[size_t(slot->id)]->stats);
    brains[size_t(slot->id)].reset();
  }
}

void cBotPlugin::OnBotAdded(sPlayerSlot* slot) {
  if (!SlotIndexValid(slot)) return;
  AddOnce(world.players, slot);
  brains[size_t(slot->id)] = std::make_unique<cBotBrain>(slot);
  Watch(slot->id, *slot);
}

void cBotPlugin::OnBotRemoved(sPlayerSlot* slot) {
  if (SlotIndexValid(slot)) brains[size_t(slot->id)].reset();
}

// Figures start from what the slot holds when it is announced.
void cBotPlugin::Watch(int slot, const sPlayerSlot& p) {
  sSlotWatch& w = watch[size_t(slot)];
  w = sSlotWatch{};
  std::memcpy(w.name, p.name, sizeof(w.name));
  w.name[sizeof(w.name) - 1] = 0;
  w.team = p.team;
  w.score = p.score;
  w.deaths = p.deaths;
  w.hadSoldier = p.soldier != nullptr;
}

// Kills, deaths and respawn waits from the slots' counters, once a tick.
void cBotPlugin::WatchPlayers() {
  for (sPlayerSlot* p : world.players) {
    if (!SlotIndexValid(p)) continue;
    sSlotWatch& w = watch[size_t(p->id)];
    cBotBrain* own = brains[size_t(p->id)].get();
    const int died = p->deaths - w.deaths;
    const int scored = p->score - w.score;
    w.deaths = p->deaths;
    w.score = p->score;
    w.team = p->team;
    std::memcpy(w.name, p->name, sizeof(w.name));
    w.name[sizeof(w.name) - 1] = 0;
    if (own && died > 0) own->stats.deaths += died;
    if (own && scored > 0 && world.gameMode == GAME_MODE_TDM) own->stats.kills += scored;
    if (died > 0 && world.gameMode != GAME_MODE_TDM && w.lastHitBy >= 0 &&
        world.now - w.lastHitAt <= KILL_CREDIT_MS) {
      cBotBrain* killer = brains[size_t(w.lastHitBy)].get();
      if (ActsFor(killer) && PlayingTeam(p->team) && killer->Slot()->team != p->team) ++killer->stats.kills;
    }
    if (died > 0) w.lastHitBy = -1;
    if (own) WatchRespawn(*p, false);
  }
}

// The respawn wait: from the first wave after the soldier went to the soldier being back.
void cBotPlugin::WatchRespawn(sPlayerSlot& p, bool wave) {
  sSlotWatch& w = watch[size_t(p.id)];
  cBotBrain* own = brains[size_t(p.id)].get();
  if (p.soldier) {
    if (w.waiting && own) own->stats.worstRespawnMs = std::max(own->stats.worstRespawnMs, world.now - w.waitingSince);
    w.waiting = false;
    w.hadSoldier = true;
    return;
  }
  if (wave && w.hadSoldier && !w.waiting) {
    w.waiting = true;
    w.waitingSince = world.now;
  }
}

// Captures: a base that turned to a team since the last tick credits that team's bots standing in it.
void cBotPlugin::WatchBases() {
  baseTeams.resize(world.bases.size(), -1);
  for (size_t i = 0; i < world.bases.size(); ++i) {
    const sBaseRecord* b = world.bases[i];
    if (!b || IsTdmPseudoBase(b)) continue;
    const int before = baseTeams[i];
    baseTeams[i] = b->team;
    if (before < 0 || before == b->team || !PlayingTeam(b->team)) continue;
    for (const auto& brain : brains) {
      if (!ActsFor(brain.get()) || brain->Slot()->team != b->team) continue;
      cVector at;
      if (BotPosition(brain->Slot()->soldier, at) && (at - b->position).SqrLen() <= CAPTURE_RANGE * CAPTURE_RANGE)
        ++brain->stats.captures;
    }
  }
}

void cBotPlugin::OnVehicleAdded(sVehicleRecord*) {
  // Vehicles are reached through their bases' lists, which the game keeps current as vehicles come and go.
}

void cBotPlugin::OnTeamCommand(int sender, int menu, int item) {
  const int kind = OrderOfCommand(menu, item);
  if (kind == ORDER_NONE || sender < 0 || sender >= MAX_PLAYERS) return;
  const auto from = std::find_if(world.players.begin(), world.players.end(),
                                 [&](const sPlayerSlot* p) { return p && p->id == sender; });
  // Only a player orders: a bot's own answer comes back here too.
  if (from == world.players.end() || (*from)->bot || !PlayingTeam((*from)->team)) return;
  world.now = timeGetTime();
  sBotOrder order;
  order.kind = kind;
  order.sender = sender;
  order.until = world.now + ORDER_MS;
  order.haveAt = BotPosition((*from)->soldier, order.at) && Finite(order.at);
  cBotBrain* speaker = nullptr;
  for (const auto& b : brains) {
    if (!ActsFor(b.get()) || b->Slot()->team != (*from)->team) continue;
    b->order = order;
    if (!speaker || (!speaker->Slot()->soldier && b->Slot()->soldier)) speaker = b.get();
  }
  if (!speaker || answerSlot >= 0) return;
  answerSlot = speaker->Slot()->id;
  answerAt = world.now + ANSWER_DELAY_MS;
  if (answered && s32(lastAnswer + ANSWER_GAP_MS - answerAt) > 0) answerAt = lastAnswer + ANSWER_GAP_MS;
}

// The answer goes out through the same request a player's pop-up sends.
void cBotPlugin::AnswerOrder() {
  if (answerSlot < 0 || s32(world.now - answerAt) < 0) return;
  cBotBrain* b = brains[size_t(answerSlot)].get();
  answerSlot = -1;
  if (!ActsFor(b) || !world.callbacks.teamCommand) return;
  world.callbacks.teamCommand(b->Slot(), COMMAND_MENU_REPLY, REPLY_ROGER);
  lastAnswer = world.now;
  answered = true;
}

void cBotPlugin::SetGameRules(int gameMode, int botSkill) {
  world.gameMode = gameMode >= GAME_MODE_DOMINATION && gameMode <= GAME_MODE_SINGLEPLAYER ? gameMode : -1;
  world.botSkill = std::clamp(botSkill, 0, 2);
  // A new game reseeds, so that a match with the same seed plays the same.
  world.random = Seed();
  answerSlot = -1;
  world.drops.Clear();
}

void cBotPlugin::SetMissionObjectives(sMissionObjective* objectives, int count) {
  world.objectives = objectives;
  world.objectiveCount = objectives ? std::clamp(count, 0, MAX_MISSION_OBJECTIVES) : 0;
}

void cBotPlugin::OnMissionObjectAdded(sMissionObjectRecord* o) { AddOnce(world.missionObjects, o); }
void cBotPlugin::OnBaseAdded(sBaseRecord* b) { AddOnce(world.bases, b); }
void cBotPlugin::OnWeaponAdded(sWeaponRecord* w) { AddOnce(world.weapons, w); }
void cBotPlugin::OnEnergyUploadAdded(sUploadStation* s) { AddOnce(world.energyStations, s); }
void cBotPlugin::OnWeaponUploadAdded(sUploadStation* s) { AddOnce(world.weaponStations, s); }
void cBotPlugin::OnCastAdded(sCastRecord* c) { AddOnce(world.casts, c); }
void cBotPlugin::OnHkAdded(sHkRecord* h) { AddOnce(world.hks, h); }

void cBotPlugin::SetSceneName(const char* name) {
  constexpr size_t SCENE_NAME_MAX = 256;
  world.sceneName.assign(name ? name : "", name ? strnlen(name, SCENE_NAME_MAX) : 0);
}

void cBotPlugin::OnRespawnWave() {
  world.now = timeGetTime();
  for (const auto& b : brains) {
    if (!ActsFor(b.get())) continue;
    WatchRespawn(*b->Slot(), true);
    b->OnRespawnWave(world);
  }
}

int* cBotPlugin::PickBotToKill(int team) {
  killAnswer = BotToKill(world, team);
  return killAnswer < 0 ? nullptr : &killAnswer;
}

void cBotPlugin::OnProjectileLaunched(cCollision* shot) {
  if (!shot) return;
  world.now = timeGetTime();
  for (const auto& b : brains)
    if (ActsFor(b.get())) b->OnShotHeard(world, *shot);
}

// A weapon hit names the shooter in gameId and the body hit in otherGameId.
void cBotPlugin::OnHit(cCollision* hit) {
  if (!hit) return;
  world.now = timeGetTime();
  const u32 victimId = hit->otherGameId;
  const int victim = SoldierSlot(victimId);
  const int attacker = SoldierSlot(hit->gameId);
  if (victim >= 0 && attacker >= 0 && attacker != victim && DamagingShot(hit->kind)) {
    watch[size_t(victim)].lastHitBy = attacker;
    watch[size_t(victim)].lastHitAt = world.now;
  }
  for (const auto& b : brains) {
    if (!ActsFor(b.get())) continue;
    const sPlayerSlot& self = *b->Slot();
    // The bot's own soldier, or the vehicle it rides in.
    const sSoldierRecord* s = self.soldier;
    const bool own = victim >= 0 ? victim == self.id
                                 : s && s->inVehicle && s->vehicle && (victimId & GAME_ID_TAG_MASK) == GAME_ID_VEHICLE &&
                                       victimId - GAME_ID_VEHICLE == u32(s->vehicle->objectNumber);
    if (own) b->OnHit(world, *hit);
  }
}

// The paths are a developer's aid: drawn only with "Debug.BotPaths" 1, never over a player's game.
void cBotPlugin::Draw() {
  if (!world.debugLine || cVariables::GetInt("Debug.BotPaths") != 1) return;
  for (const auto& b : brains)
    if (ActsFor(b.get())) b->Draw(world.debugLine, graph);
}

void cBotPlugin::OnKeyDown(int) {}
void cBotPlugin::OnKeyUp(int) {}

cBotBrain* cBotPlugin::BrainOf(int slot) const {
  return slot >= 0 && slot < MAX_PLAYERS ? brains[size_t(slot)].get() : nullptr;
}

const sBotStats* cBotPlugin::StatsOf(int slot) const {
  const cBotBrain* b = BrainOf(slot);
  return b ? &b->stats : nullptr;
}
