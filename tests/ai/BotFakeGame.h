// A fake game for the bot's code: player slots in a local array, soldiers without a physics world, casts of both
// sides, bases with respawn points, vehicles, and callbacks that count what they are asked. It fills a bot world
// directly or announces itself to a plug-in as the game would.
#pragma once
#include <cstdio>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "ai/BotWorld.h"
#include "kernel/AiPlugin.h"
#include "physics/PhObject.h"

namespace botfake {

// What the fake callbacks were asked since the last Reset.
struct sCalls {
  int respawn = 0;
  int respawnWithWeapons = 0;
  int selectWeapon = 0;
  int reload = 0;
  int enterVehicle = 0;
  int exitVehicle = 0;
  int changeSeat = 0;
  int teamCommand = 0;
  // The last request's arguments.
  sPlayerSlot* slot = nullptr;
  sBaseRecord* base = nullptr;
  int cast = -1;
  int weapons[WEAPON_PAIRS][2] = {};
  int weaponSlot = -1;
  int seat = -1;
  int menu = -1, item = -1;  // of the last team command
  // Per slot: the respawn requests.
  int respawnsOf[MAX_PLAYERS] = {};

  int Respawns() const { return respawn + respawnWithWeapons; }
  int Total() const {
    return Respawns() + selectWeapon + reload + enterVehicle + exitVehicle + changeSeat + teamCommand;
  }
};
inline sCalls Calls;
// Called at every respawn request (tests check when they come); null: nothing.
inline void (*OnRespawnRequest)(const sPlayerSlot* slot) = nullptr;

inline void CountRespawn(sPlayerSlot* slot, sBaseRecord* base, int cast) {
  Calls.slot = slot;
  Calls.base = base;
  Calls.cast = cast;
  if (slot && slot->id >= 0 && slot->id < MAX_PLAYERS) ++Calls.respawnsOf[slot->id];
  if (OnRespawnRequest) OnRespawnRequest(slot);
}
inline void Respawn(sPlayerSlot* slot, sBaseRecord* base, int cast) {
  ++Calls.respawn;
  for (auto& pair : Calls.weapons) pair[0] = -1, pair[1] = 0;
  CountRespawn(slot, base, cast);
}
inline void RespawnWithWeapons(sPlayerSlot* slot, sBaseRecord* base, int cast, const int* weapons) {
  ++Calls.respawnWithWeapons;
  for (int i = 0; i < WEAPON_PAIRS; ++i) Calls.weapons[i][0] = weapons[2 * i], Calls.weapons[i][1] = weapons[2 * i + 1];
  CountRespawn(slot, base, cast);
}
inline int SelectWeapon(sPlayerSlot* slot, int weaponSlot) {
  ++Calls.selectWeapon;
  Calls.slot = slot;
  Calls.weaponSlot = weaponSlot;
  return 0;
}
inline void Reload(sPlayerSlot* slot) {
  ++Calls.reload;
  Calls.slot = slot;
}
inline int EnterVehicle(sPlayerSlot* slot) {
  ++Calls.enterVehicle;
  Calls.slot = slot;
  return 0;
}
inline int ExitVehicle(sPlayerSlot* slot) {
  ++Calls.exitVehicle;
  Calls.slot = slot;
  return 0;
}
inline int ChangeSeat(sPlayerSlot* slot, int seat) {
  ++Calls.changeSeat;
  Calls.slot = slot;
  Calls.seat = seat;
  return 0;
}
inline void TeamCommand(sPlayerSlot* slot, int menu, int item) {
  ++Calls.teamCommand;
  Calls.slot = slot;
  Calls.menu = menu;
  Calls.item = item;
}

inline sBotCallbacks Callbacks() {
  sBotCallbacks c;
  c.respawn = Respawn;
  c.respawnWithWeapons = RespawnWithWeapons;
  c.selectWeapon = SelectWeapon;
  c.reload = Reload;
  c.enterVehicle = EnterVehicle;
  c.exitVehicle = ExitVehicle;
  c.changeSeat = ChangeSeat;
  c.teamCommand = TeamCommand;
  return c;
}

// Cast classes of the demo's casts.
constexpr int CLASS_SUPPLY = 2;
constexpr int CLASS_VARKON_S = 4;
constexpr int CLASS_VARKON_HEAVY = 5;
constexpr int CLASS_INFILTRATOR = 6;
constexpr int CLASS_BRANNOC = 7;
constexpr int CLASS_FK = 8;
constexpr int CLASS_GORRAN = 9;

class cFakeGame {
 public:
  sPlayerSlot slots[MAX_PLAYERS] = {};
  sSoldierRecord soldiers[MAX_PLAYERS] = {};
  std::deque<sCastRecord> casts;
  std::deque<sWeaponRecord> weapons;
  std::deque<sBaseRecord> bases;
  std::deque<sRespawnPoint> points;
  std::deque<sVehicleRecord> vehicles;
  std::unique_ptr<cPhObject> body;  // stands in for every vehicle's world object; never simulated

  cFakeGame() {
    Calls = sCalls{};
    OnRespawnRequest = nullptr;
    for (int i = 0; i < MAX_PLAYERS; ++i) {
      slots[i].id = i;
      slots[i].team = TEAM_SPECTATOR;
    }
  }
  ~cFakeGame() { OnRespawnRequest = nullptr; }

  sWeaponRecord& AddWeapon(int id) {
    sWeaponRecord& w = weapons.emplace_back();
    w.id = id;
    w.name = Text("weapon" + std::to_string(id));
    return w;
  }
  // A cast with weapon entries {weapon slot, weapon id}.
  sCastRecord& AddCast(int id, const char* name, int side, std::initializer_list<std::pair<int, int>> entries = {}) {
    sCastRecord& c = casts.emplace_back();
    c.id = id;
    c.name = Text(name);
    c.side = side;
    for (const auto& e : entries) {
      if (c.weaponCount >= WEAPON_PAIRS) break;
      c.weapons[c.weaponCount++] = {e.first, &AddWeapon(e.second)};
    }
    return c;
  }
  // The demo's casts: side 1 Brannoc (id 1) and Hunter (2), side 0 Infiltrator (3), VarkonS (4), Fk (5).
  void AddDemoCasts() {
    AddCast(3, "Infiltrator", 0, {{0, 31}, {1, 32}});
    AddCast(1, "Brannoc", 1, {{0, 11}, {1, 12}, {2, 13}});
    AddCast(4, "VarkonS", 0, {{0, 41}});
    AddCast(2, "Hunter", 1, {{0, 21}});
    AddCast(5, "Fk", 0);
  }
  // A base with one respawn point per team listed.
  sBaseRecord& AddBase(int id, int team, const cVector& at, std::initializer_list<int> pointTeams = {}) {
    sBaseRecord& b = bases.emplace_back();
    b.id = id;
    b.team = team;
    b.capturable = 1;
    b.position = at;
    b.size = 8;
    b.name = Text("base" + std::to_string(id));
    b.active = 1;
    int n = 0;
    for (const int t : pointTeams) {
      sRespawnPoint& p = points.emplace_back();
      p.id = id * 100 + ++n;
      p.team = t;
      p.position = at;
      p.next = b.respawnPoints;
      b.respawnPoints = &p;
    }
    return b;
  }
  // A built, living vehicle with a driver and a gunner seat, in the base's list.
  sVehicleRecord& AddVehicle(sBaseRecord& base, const char* name, int team) {
    if (!body) body = std::make_unique<cPhObject>();
    sVehicleRecord& v = vehicles.emplace_back();
    v.state = RECORD_BUILT;
    v.id = int(vehicles.size());
    v.objectNumber = v.id;
    v.alive = 1;
    v.name = Text(name);
    v.physObject = body.get();
    v.team = team;
    v.seatMask = CarSeatBit(CAR_DRIVER) | CarSeatBit(CAR_GUNNER);
    v.next = base.vehicles;
    base.vehicles = &v;
    return v;
  }

  sPlayerSlot& AddPlayer(int slot, int team, bool bot, int score = 0) {
    sPlayerSlot& p = slots[slot];
    std::snprintf(p.name, sizeof(p.name), "%s%d", bot ? "Bot" : "Player", slot);
    p.bot = bot ? 1 : 0;
    p.team = team;
    p.score = score;
    return p;
  }
  sPlayerSlot& AddBot(int slot, int team, int score = 0) { return AddPlayer(slot, team, true, score); }
  // The slot's soldier, built and alive, of the given cast class.
  sSoldierRecord& GiveSoldier(int slot, int castClass = CLASS_BRANNOC) {
    sSoldierRecord& s = soldiers[slot];
    s = sSoldierRecord{};
    s.state = RECORD_BUILT;
    s.id = 1000 + slot;
    s.team = slots[slot].team;
    s.castClass = castClass;
    s.playerSlot = &slots[slot];
    slots[slot].soldier = &s;
    slots[slot].respawnRequested = 0;
    return s;
  }
  void TakeSoldier(int slot, bool died = true) {
    slots[slot].soldier = nullptr;
    if (died) ++slots[slot].deaths;
  }

  // Fills a bot world as the announcements would.
  void Fill(sBotWorld& w) {
    for (sPlayerSlot& p : slots)
      if (p.name[0]) w.players.push_back(&p);
    for (sCastRecord& c : casts) w.casts.push_back(&c);
    for (sWeaponRecord& x : weapons) w.weapons.push_back(&x);
    for (sBaseRecord& b : bases) w.bases.push_back(&b);
    w.callbacks = Callbacks();
  }
  // Announces the game to a plug-in as the game does: the callbacks, the game rules, the records, then the players
  // (a bot as a player, then as a bot).
  void Announce(cAIPlugin& plugin, int gameMode) {
    plugin.SetRespawnCallback(Respawn);
    plugin.SetRespawnWithWeaponsCallback(RespawnWithWeapons);
    plugin.SetReloadCallback(Reload);
    plugin.SetWeaponSelectCallback(SelectWeapon);
    plugin.SetEnterVehicleCallback(EnterVehicle);
    plugin.SetChangeSeatCallback(ChangeSeat);
    plugin.SetExitVehicleCallback(ExitVehicle);
    plugin.SetTeamCommandCallback(TeamCommand);
    plugin.SetGameRules(gameMode, 1);
    for (sWeaponRecord& x : weapons) plugin.OnWeaponAdded(&x);
    for (sCastRecord& c : casts) plugin.OnCastAdded(&c);
    for (sBaseRecord& b : bases) plugin.OnBaseAdded(&b);
    for (sPlayerSlot& p : slots) {
      if (!p.name[0]) continue;
      plugin.OnPlayerAdded(&p);
      if (p.bot) plugin.OnBotAdded(&p);
    }
  }

 private:
  std::deque<std::string> texts;
  char* Text(const std::string& s) { return texts.emplace_back(s).data(); }
};

}  // namespace botfake
