// Soldiers for the bot tests: player slots and soldier records on real soldier controls (bodies of the physics
// world's own making, on a flat floor), announced to the plug-in's world, with weapon records and a loaded rifle.
#pragma once
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "ai/BotWorld.h"
#include "game/GameIds.h"
#include "physics/HumanControl.h"
#include "tests/common/TestCommon.h"
#include "tests/physics/SoldierFixtures.h"

namespace test {

// The control's weapon slots the yard's soldiers carry: a rifle with 30-round magazines, and grenades.
constexpr int RIFLE_SLOT = 0, PISTOL_SLOT = 1, GRENADE_SLOT = 3;
constexpr float BOT_TICK = 0.055f;  // seconds of a plug-in tick
constexpr u32 BOT_TICK_MS = 55;

inline float Degrees(float radians) { return radians * 57.29578f; }

struct sBotYard {
  // Each test process writes its option file in a folder of its own: the cases run side by side in one folder.
  cTempDir dir;
  sBarracks barracks{true, 120};
  sBotWorld world;
  std::array<sPlayerSlot, MAX_PLAYERS> slots{};
  std::array<sSoldierRecord, MAX_PLAYERS> soldiers{};
  sWeaponRecord rifle{1, const_cast<char*>("Rifle"), WEAPON_TYPE_AUTOMATE, 0, 0, 0, 0, nullptr};
  sWeaponRecord pistol{2, const_cast<char*>("Pistol"), WEAPON_TYPE_HALFAUTOMATE, 0, 0, 0, 1, nullptr};
  sWeaponRecord grenade{3, const_cast<char*>("Grenade"), WEAPON_TYPE_GRENADE, 0, 0, 0, 2, nullptr};

  sBotYard() {
    std::ofstream("bot.option") << "option {\n weapon 0 {\n type bullet\n shootsPerMin 10\n bullets 180\n"
                                   " magazineSize 30\n }\n weapon 3 {\n type granade\n shootsPerMin 1\n"
                                   " bullets 3\n }\n}\n";
    world.now = 1000;
    for (int i = 0; i < MAX_PLAYERS; ++i) {
      slots[i].id = i;
      world.players.push_back(&slots[i]);
    }
  }

  // A soldier of slot n and the team standing at `at`, facing +z, holding the rifle (entries: the rifle, then the
  // weapons given). The slot's soldier before it leaves the world: its body stops no shot and blocks no way.
  sSoldierRecord& Soldier(int n, int team, const cVector& at, std::initializer_list<sWeaponPair> more = {}) {
    if (cPhObject* old = soldiers[n].control ? soldiers[n].control->GetBody() : nullptr) old->active = false;
    sPlayerSlot& p = slots[n];
    std::snprintf(p.name, sizeof p.name, "Bot%d", n);
    p.bot = 1;
    p.team = team;
    sSoldierRecord& s = soldiers[n];
    s = sSoldierRecord{};
    s.state = RECORD_BUILT;
    s.id = 100 + n + 32 * ++generation;
    s.team = team;
    s.playerSlot = &p;
    s.pendingWeapon = -1;
    s.secondWeapon = -1;
    for (sWeaponPair& w : s.weapons) w = {-1, nullptr};
    s.weapons[0] = {RIFLE_SLOT, &rifle};
    int i = 1;
    for (const sWeaponPair& w : more) s.weapons[i++] = w;
    cPhHuman* body = barracks.Soldier(u32(n + 1 + 32 * generation), at, false, true);
    body->gameId = SoldierGameId(n);
    cHumanControl* c = body->Human();
    c->LoadOptionFromText("bot.option");
    c->SelectWeapon(RIFLE_SLOT);
    s.control = c;
    p.soldier = &s;
    return s;
  }
  cHumanControl& Control(int n) { return *static_cast<cHumanControl*>(soldiers[n].control); }
  void Move(int n, const cVector& at) {
    cVector where = at, facing(0, 0, 1);
    Control(n).Place(where, facing);
  }
  // The angle (degrees) between where soldier n looks and the direction d.
  float AngleOff(int n, const cVector& d) {
    const cHumanControl& c = Control(n);
    const float y = c.GetYaw(), p = c.GetPitch();
    const cVector view(-std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p));
    const float cosine = view.Dotproduct(d) / d.Len();
    return Degrees(std::acos(std::fmax(-1.0f, std::fmin(1.0f, cosine))));
  }
  void Tick() { world.now += BOT_TICK_MS; }

 private:
  int generation = 0;
};

// An ordered mission of one download for the green team: the terminal (object 7) at `terminalAt`, the data to go
// to `home`. Set into a world it stays where it is: the world points at it.
struct sDownloadMission {
  sMissionObjectRecord terminal{};
  sMissionObjective download{};
  void Into(sBotWorld& w, sBaseRecord* home, const cVector& terminalAt) {
    terminal.id = 7;
    terminal.matrix.Ident();
    terminal.matrix.SetTranslate(terminalAt);
    download.type = OBJECTIVE_DOWNLOAD;
    download.base = home;
    download.missionObjectId = 7;
    w.gameMode = GAME_MODE_MISSION;
    w.missionTeam = TEAM_GREEN;
    w.missionOrder = 1;
    w.objectives = &download;
    w.objectiveCount = 1;
    w.missionObjects = {&terminal};
  }
};

}  // namespace test
