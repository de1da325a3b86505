// The rest of a bot's kit: blast weapons and tools held back where they would hurt a team mate or be wasted, the
// rifle's launcher at machines, grenades at groups, packs for team mates in need, and the HK call.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "ai/BotAim.h"
#include "ai/BotArms.h"
#include "game/CastClasses.h"
#include "ai/BotBody.h"
#include "ai/BotGeometry.h"
#include "game/GameIds.h"
#include "physics/Weapon.h"
#include "tests/ai/BotSoldier.h"

namespace {
constexpr int BOT = 0, ENEMY = 1, ENEMY2 = 2, MATE = 3;
constexpr int MEDKIT_SLOT = 5, AMMO_SLOT = 6, EMP_SLOT = 7;
// The entries of the kit soldier: the rifle, the grenade, the packs and the charge.
constexpr int RIFLE = 0, GRENADE = 1, MEDKIT = 2, AMMO = 3, EMP = 4;

std::vector<int> Selections;
int HkCalls = 0;
int ReloadCalls = 0;
void CountReload(sPlayerSlot*) { ++ReloadCalls; }
int RecordSelect(sPlayerSlot*, int weaponSlot) {
  Selections.push_back(weaponSlot);
  return 0;
}
int CountHkCall(sPlayerSlot*) { return ++HkCalls, 1; }

class BotArms : public ::testing::Test {
 protected:
  void SetUp() override {
    Selections.clear();
    HkCalls = 0;
    // The rifle gets its launcher (a second block of slot 0 is its secondary weapon), and the packs and the charge.
    std::ofstream("arms.option") << "option {\n weapon 0 {\n type homingMissile\n shootsPerMin 10\n bullets 4\n"
                                    " magazineSize 1\n range 2 8\n gameRadius 1.5\n }\n"
                                    " weapon 5 {\n type HP\n shootsPerMin 10\n bullets 3\n }\n"
                                    " weapon 6 {\n type ammo\n shootsPerMin 10\n bullets 3\n }\n"
                                    " weapon 7 {\n type EMP\n shootsPerMin 10\n bullets 2\n }\n}\n";
    // Grenades as the game's: thrown at 18 m/s, bursting 3 s later 8 m wide, on the yard's floor.
    std::ofstream("bot.option") << "option {\n weapon 0 {\n type bullet\n shootsPerMin 10\n bullets 180\n"
                                   " magazineSize 30\n }\n weapon 3 {\n type granade\n shootsPerMin 1\n bullets 3\n"
                                   " speed 18\n range 2 8\n timeToExplode 3\n }\n}\n";
    yard.world.physics = &yard.barracks.world;
    yard.world.callbacks.selectWeapon = RecordSelect;
    yard.world.callbacks.callHk = CountHkCall;
    yard.world.callbacks.reload = CountReload;
    ReloadCalls = 0;
  }
  // A soldier of the slot with the whole kit, holding the entry's weapon.
  sSoldierRecord& Kit(int n, int team, const cVector& at, int held = RIFLE) {
    sSoldierRecord& s = yard.Soldier(n, team, at,
                                     {{test::GRENADE_SLOT, &yard.grenade}, {MEDKIT_SLOT, &medkit}, {AMMO_SLOT, &ammo},
                                      {EMP_SLOT, &emp}});
    cHumanControl& c = yard.Control(n);
    c.LoadOptionFromText("arms.option");
    c.SetDamageMode(100, 0);
    Hold(n, held);
    return s;
  }
  void Hold(int n, int entry) {
    yard.soldiers[n].currentWeapon = entry;
    yard.Control(n).SelectWeapon(yard.soldiers[n].weapons[entry].slot);
  }
  sKnownEnemy Enemy(int slot, bool inSight = true) {
    sKnownEnemy k;
    k.slot = slot;
    k.soldierId = yard.soldiers[slot].id;
    k.inSight = inSight;
    BotPosition(&yard.soldiers[slot], k.lastPosition);
    return k;
  }

  test::sBotYard yard;
  sWeaponRecord medkit{11, const_cast<char*>("MEDKIT"), WEAPON_TYPE_HALFAUTOMATE, 0, 0, 0, 3, nullptr};
  sWeaponRecord ammo{12, const_cast<char*>("AMMOPACK"), WEAPON_TYPE_HALFAUTOMATE, 0, 0, 0, 4, nullptr};
  sWeaponRecord emp{13, const_cast<char*>("EMP"), WEAPON_TYPE_HALFAUTOMATE, 0, 0, 0, 5, nullptr};
  cBotPerception perception;
  sBotStats stats;
};

TEST(BotArmsRoles, WeaponsAreKnownByTypeAndTheContentsNames) {
  sWeaponRecord w{1, const_cast<char*>("M4"), WEAPON_TYPE_AUTOMATE, 0, 0, 0, 0, nullptr};
  EXPECT_EQ(WeaponRole(&w), ROLE_GUN);
  w.type = WEAPON_TYPE_GRENADE;
  EXPECT_EQ(WeaponRole(&w), ROLE_BLAST);
  const struct {
    const char* name;
    eWeaponRole role;
  } named[] = {{"MEDKIT", ROLE_HEAL}, {"AMMOPACK", ROLE_REARM}, {"T_AMMO", ROLE_REARM}, {"EMP", ROLE_EMP},
               {"FK1", ROLE_MISSILE}};
  for (const auto& n : named) {
    w.name = const_cast<char*>(n.name);
    EXPECT_EQ(WeaponRole(&w), n.role) << n.name;
  }
  EXPECT_EQ(WeaponRole(nullptr), ROLE_NONE);
}

// The aim pulled the trigger on target; the arms decide what leaves. A team mate within the blast (or beside the
// machine hit) holds back a grenade and the launcher; the launcher fires at machines only beyond its own blast; the
// charge and the packs never go at enemies.
TEST_F(BotArms, FiresWhatFitsTheTargetAndNothingThatWouldHitATeamMate) {
  enum eTarget { SOLDIER, MACHINE, FK };
  const struct {
    const char* what;
    int held;
    eTarget target;
    float distance;
    bool mateByTarget;
    int primary, secondary;
    bool mateByShooter = false;
    bool enemyOnTheThrow = false;  // another enemy 2.5 m ahead, where the grenade leaves the hand
    float lookDown = 0.5235988f;   // radians below the level
  } table[] = {
      {"grenade at an enemy", GRENADE, SOLDIER, 10, false, 1, 0},
      {"grenade with a team mate by the enemy", GRENADE, SOLDIER, 10, true, 0, 0},
      // Its arc found no way to the enemy: it would burst far short of him, among whoever runs up to the fight.
      {"grenade that would burst far from the enemy", GRENADE, SOLDIER, 19.5f, false, 0, 0, false, false, 0.9f},
      {"launcher at a machine", RIFLE, MACHINE, 40, false, 0, 1},
      {"rifle at a machine with a team mate beside it", RIFLE, MACHINE, 40, true, 1, 0},
      {"rifle at a machine within the launcher's own blast", RIFLE, MACHINE, 10, false, 1, 0},
      {"launcher at a machine just beyond its own blast", RIFLE, MACHINE, 13, false, 0, 1},
      // A round burst by the shooter (by a wall, a body, a bullet) would take the team mate beside him.
      {"rifle at a machine with a team mate beside the shooter", RIFLE, MACHINE, 40, false, 1, 0, true},
      {"rifle at a soldier", RIFLE, SOLDIER, 40, false, 1, 0},
      {"launcher at an FK machine", RIFLE, FK, 40, false, 0, 1},
      {"rifle at an FK machine with a team mate beside it", RIFLE, FK, 40, true, 1, 0},
      {"no charge at an enemy", EMP, SOLDIER, 20, false, 0, 0},
      {"no pack at an enemy", MEDKIT, SOLDIER, 20, false, 0, 0},
      // A grenade that meets a body in its first metres bounces back by the thrower.
      {"grenade with a body close on its way", GRENADE, SOLDIER, 10, false, 0, 0, false, true},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    sSoldierRecord& s = Kit(BOT, TEAM_RED, cVector(0, 0, 0), row.held);
    // The throw leaves 30 degrees above the view: looking that far down, the grenade leaves flat and comes down
    // about 10 m ahead, by the enemy; looking farther down, a few metres ahead.
    if (row.held == GRENADE) yard.Control(BOT).Turn(0, row.lookDown);
    const cVector target(0, 1.2f, row.distance);
    yard.Soldier(ENEMY, TEAM_GREEN, cVector(0, 0, row.distance));
    yard.soldiers[ENEMY].castClass = row.target == FK ? CAST_CLASS_FK : 0;
    if (row.mateByTarget) yard.Soldier(MATE, TEAM_RED, cVector(2, 0, row.distance));
    if (row.mateByShooter) yard.Soldier(MATE, TEAM_RED, cVector(3, 0, 0));
    if (row.enemyOnTheThrow) yard.Soldier(MATE, TEAM_GREEN, cVector(0, 0, 2.5f));
    const sKnownEnemy enemy = Enemy(ENEMY);
    const sKnownEnemy* known = row.target != MACHINE ? &enemy : nullptr;
    const int id = row.target != MACHINE ? ENEMY : int(GAME_ID_VEHICLE | 1u);
    cBotArms arms;
    const sArmsPlan plan = arms.Plan(yard.world, yard.slots[BOT], perception, cVector(0, 0, 0), &target, id, known, stats);
    s.primaryFire = 1;
    arms.Act(yard.world, yard.slots[BOT], plan, true, known, stats);
    EXPECT_EQ(s.primaryFire, row.primary);
    EXPECT_EQ(s.secondaryFire, row.secondary);
    yard.slots[MATE] = sPlayerSlot{};
    yard.slots[MATE].id = MATE;
    if (yard.soldiers[MATE].control) yard.soldiers[MATE].control->GetBody()->active = false;
  }
}

// A round stopped in its first metres bursts by the shooter: the launcher fires only while nothing of the level and
// no body stands on that stretch, and no team mate within the round's blast of its path (a body or a bullet, a team
// mate's or an enemy's at the group, bursts it wherever it meets it). The bot at (-4, 0, 0) aims at a machine 26 m
// west, low enough that the line meets the yard's low wall (x = -12, 1.3 m high, z -3..3) 8 m ahead; or at one
// 40 m north over open ground.
TEST_F(BotArms, TheLauncherFiresOnlyWhileItsRoundsFirstMetresAreClearOfEveryone) {
  const cVector from(-4, 0, 0);
  const cVector west(-30, 0, 0), north(-4, 1.2f, 40);
  const struct {
    const char* what;
    cVector target;
    float mateAside;  // a team mate this far beside the shooter, across the line (0: none)
    bool enemyAhead;  // an enemy soldier 6 m ahead on the line, off the target
    int secondary;
  } table[] = {
      {"the way clear", north, 0, false, 1},
      {"a wall close ahead: its own blast", west, 0, false, 0},
      {"a body close ahead", north, 0, true, 0},
      {"a team mate beside, the way clear", north, 3, false, 0},
      {"a team mate beyond the blast's reach of the path, the way clear", north, 14, false, 1},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    sSoldierRecord& s = Kit(BOT, TEAM_RED, from);
    const cVector eye = BotEye(s, from);
    TurnToward(s, row.target - eye, 10.0f);
    const cVector ahead = eye + ~(row.target - eye) * 6.0f;
    if (row.enemyAhead) yard.Soldier(ENEMY, TEAM_GREEN, cVector(ahead.x, 0, ahead.z));
    const cVector across = ~(cVector(0, 1, 0) % (row.target - eye));
    if (row.mateAside > 0) yard.Soldier(MATE, TEAM_RED, from + cVector(across.x, 0, across.z) * row.mateAside);
    cBotArms arms;
    const sArmsPlan plan =
        arms.Plan(yard.world, yard.slots[BOT], perception, from, &row.target, int(GAME_ID_VEHICLE | 1u), nullptr, stats);
    s.primaryFire = 1;
    arms.Act(yard.world, yard.slots[BOT], plan, true, nullptr, stats);
    EXPECT_EQ(s.secondaryFire, row.secondary);
    EXPECT_EQ(s.primaryFire, 1 - row.secondary);
    for (const int n : {ENEMY, MATE}) {
      yard.slots[n] = sPlayerSlot{};
      yard.slots[n].id = n;
      if (yard.soldiers[n].control) yard.soldiers[n].control->GetBody()->active = false;
    }
  }
}

// The launcher's one-round magazine fills only at a reload: the bot asks for one with the launcher empty, out of the
// fight or at a machine, and, as the reload key, only with its rifle's magazine short of full.
TEST_F(BotArms, AnEmptyLauncherIsReloadedOutOfTheFightOrAtAMachine) {
  enum eTarget { NONE, SOLDIER, MACHINE };
  const struct {
    const char* what;
    eTarget target;
    int launcherRounds, rifleRounds;
    int reloads;
  } table[] = {
      {"no target", NONE, 0, 20, 1},
      {"at a machine", MACHINE, 0, 20, 1},
      {"at a soldier: the rifle fights on", SOLDIER, 0, 20, 0},
      {"the rifle's magazine full", NONE, 0, 30, 0},
      {"the launcher loaded", NONE, 1, 20, 0},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    ReloadCalls = 0;
    Kit(BOT, TEAM_RED, cVector(0, 0, 0));
    cWeapon* rifle = yard.Control(BOT).GetPrimary();
    cWeapon* launcher = yard.Control(BOT).GetSecondary();
    ASSERT_NE(launcher, nullptr);
    rifle->bullets = row.rifleRounds;
    launcher->bullets = row.launcherRounds;
    launcher->spare = 2;
    yard.Soldier(ENEMY, TEAM_GREEN, cVector(0, 0, 40));
    const cVector target(0, 1.2f, 40);
    const sKnownEnemy enemy = Enemy(ENEMY);
    const bool soldier = row.target == SOLDIER;
    cBotArms arms;
    arms.Plan(yard.world, yard.slots[BOT], perception, cVector(0, 0, 0), row.target == NONE ? nullptr : &target,
              soldier ? ENEMY : int(GAME_ID_VEHICLE | 1u), soldier ? &enemy : nullptr, stats);
    EXPECT_EQ(ReloadCalls, row.reloads);
  }
}

// A grenade is taken for two enemies in sight close together, never with a team mate near them or the thrower.
TEST_F(BotArms, GrenadeFitsAGroupAwayFromTeamMates) {
  const struct {
    const char* what;
    float secondX;  // where the second enemy stands across from the first (0: none)
    bool mate;
    cVector mateAt;
    bool fits;
  } table[] = {
      {"one enemy", 0, false, {}, false},
      {"two together", 4, false, {}, true},
      {"two apart", 20, false, {}, false},
      {"two together with a team mate by them", 4, true, cVector(-3, 0, 20), false},
      // The throw may go wrong by the hand: taken, the grenade would keep the gun down for nothing.
      {"two together with a team mate by the thrower", 4, true, cVector(4, 0, 0), false},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    Kit(BOT, TEAM_RED, cVector(0, 0, 0));
    yard.slots[BOT].seenSoldiers[ENEMY] = 1;
    yard.Soldier(ENEMY, TEAM_GREEN, cVector(0, 0, 20));
    if (row.secondX > 0) {
      yard.Soldier(ENEMY2, TEAM_GREEN, cVector(row.secondX, 0, 20));
      yard.slots[BOT].seenSoldiers[ENEMY2] = 1;
    }
    if (row.mate) yard.Soldier(MATE, TEAM_RED, row.mateAt);
    cBotPerception sight;
    sight.Update(yard.world, yard.slots[BOT]);
    const sKnownEnemy* enemy = sight.Target(cVector(0, 0, 0));
    ASSERT_NE(enemy, nullptr);
    const cVector target = enemy->lastPosition;
    cBotArms arms;
    EXPECT_EQ(arms.Plan(yard.world, yard.slots[BOT], sight, cVector(0, 0, 0), &target, enemy->slot, enemy, stats)
                  .grenadeFits,
              row.fits);
    for (const int n : {ENEMY2, MATE}) {
      yard.slots[n] = sPlayerSlot{};
      yard.slots[n].id = n;
    }
    yard.slots[BOT].seenSoldiers[ENEMY2] = 0;
  }
  // Where it does not fit, the weapon choice leaves the grenade in the belt at grenade range.
  cBotAim aim;
  aim.ManageWeapons(yard.world, yard.slots[BOT], 20, false);
  EXPECT_EQ(Selections, std::vector<int>{});
}

// A hurt team mate draws the supplier: it goes there, takes the pack in hand on the last metres, throws it at the
// team mate within reach, counts it, and gives that team mate no other pack for a while. One low on rounds gets
// the ammunition pack; an enemy in the fight comes first.
TEST_F(BotArms, SupplierGoesToATeamMateInNeedAndThrowsThePackAtIt) {
  sSoldierRecord& s = Kit(BOT, TEAM_GREEN, cVector(0, 0, 0));
  Kit(MATE, TEAM_GREEN, cVector(0, 0, 20));
  cBotArms arms;
  const auto plan = [&] { return arms.Plan(yard.world, yard.slots[BOT], perception, cVector(0, 0, 0), nullptr, -1, nullptr, stats); };
  EXPECT_FALSE(plan().goTo) << "a team mate in health needs nothing";

  yard.Control(MATE).SetDamage(50);
  sArmsPlan p = plan();
  EXPECT_TRUE(p.goTo);
  EXPECT_NEAR(FlatDistance(p.goAt, cVector(0, 0, 20)), 0.0f, 0.01f);
  EXPECT_FALSE(p.ownsWeapons) << "on its way the rifle stays in hand";

  yard.Move(MATE, cVector(0, 0, 6));
  p = plan();
  EXPECT_TRUE(p.ownsWeapons);
  EXPECT_FALSE(p.aim);
  EXPECT_EQ(Selections, std::vector<int>{MEDKIT_SLOT});

  Hold(BOT, MEDKIT);
  yard.Move(MATE, cVector(0, 0, 2));
  yard.Tick();
  p = plan();
  ASSERT_TRUE(p.aim);
  EXPECT_EQ(p.supplyMate, MATE);
  EXPECT_NEAR(FlatDistance(p.aimAt, cVector(0, 0, 2)), 0.0f, 0.01f);
  s.primaryFire = 1;
  arms.Act(yard.world, yard.slots[BOT], p, true, nullptr, stats);
  EXPECT_EQ(s.primaryFire, 1);
  // The pack leaves.
  --yard.Control(BOT).GetPrimary()->bullets;
  yard.Tick();
  arms.Act(yard.world, yard.slots[BOT], plan(), true, nullptr, stats);
  EXPECT_EQ(stats.heals, 1);
  EXPECT_FALSE(plan().goTo) << "one pack, then a pause for that team mate";

  // Low on rounds: the ammunition pack; with an enemy to fight, nothing.
  cBotArms other;
  yard.Control(MATE).SetDamage(0);
  yard.Control(MATE).GetPrimary()->bullets = 5;
  yard.Control(MATE).GetPrimary()->spare = 0;
  Selections.clear();
  Hold(BOT, RIFLE);
  p = other.Plan(yard.world, yard.slots[BOT], perception, cVector(0, 0, 0), nullptr, -1, nullptr, stats);
  EXPECT_EQ(p.supplyRole, ROLE_REARM);
  EXPECT_EQ(Selections, std::vector<int>{AMMO_SLOT});
  const cVector enemyAt(0, 1, 30);
  cBotArms fighting;
  EXPECT_FALSE(fighting.Plan(yard.world, yard.slots[BOT], perception, cVector(0, 0, 0), &enemyAt, ENEMY, nullptr, stats).goTo);
}

// A pack brings a quarter of the held weapon's maximum: a team mate short of that much draws the supplier, which
// takes the ammunition pack in reach, throws it at the team mate and counts it.
TEST_F(BotArms, ATeamMateShortOfAPacksWorthOfRoundsGetsTheAmmunitionPack) {
  const struct {
    int rounds;  // of the rifle's 180
    bool supplied;
  } table[] = {{180, false}, {140, false}, {130, true}, {60, true}, {0, true}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.rounds);
    sSoldierRecord& s = Kit(BOT, TEAM_GREEN, cVector(0, 0, 0), AMMO);
    Kit(MATE, TEAM_GREEN, cVector(0, 0, 2));
    cWeapon& rifle = *yard.Control(MATE).GetPrimary();
    rifle.bullets = std::min(row.rounds, rifle.magazineSize);
    rifle.spare = row.rounds - rifle.bullets;
    yard.Tick();
    cBotArms arms;
    sBotStats counted;
    const sArmsPlan p =
        arms.Plan(yard.world, yard.slots[BOT], perception, cVector(0, 0, 0), nullptr, -1, nullptr, counted);
    EXPECT_EQ(p.supplyMate, row.supplied ? MATE : -1);
    if (!row.supplied) continue;
    EXPECT_EQ(p.supplyRole, ROLE_REARM);
    ASSERT_TRUE(p.aim) << "in reach, with the pack in hand";
    s.primaryFire = 1;
    arms.Act(yard.world, yard.slots[BOT], p, true, nullptr, counted);
    EXPECT_EQ(s.primaryFire, 1);
    --yard.Control(BOT).GetPrimary()->bullets;  // the pack leaves
    arms.Act(yard.world, yard.slots[BOT], p, true, nullptr, counted);
    EXPECT_EQ(counted.rearms, 1);
  }
}

// The pack in hand with no one to supply goes back for the rifle; a gun never fires at the team mate being supplied.
TEST_F(BotArms, ToolsAreForTeamMatesAndGunsNeverAreAtThem) {
  sSoldierRecord& s = Kit(BOT, TEAM_GREEN, cVector(0, 0, 0), MEDKIT);
  cBotArms arms;
  const sArmsPlan idle = arms.Plan(yard.world, yard.slots[BOT], perception, cVector(0, 0, 0), nullptr, -1, nullptr, stats);
  EXPECT_TRUE(idle.ownsWeapons);
  EXPECT_EQ(Selections, std::vector<int>{test::RIFLE_SLOT});

  Hold(BOT, RIFLE);
  sArmsPlan supply;
  supply.aim = true;
  supply.supplyMate = MATE;
  supply.supplyRole = ROLE_HEAL;
  s.primaryFire = 1;
  arms.Act(yard.world, yard.slots[BOT], supply, true, nullptr, stats);
  EXPECT_EQ(s.primaryFire, 0);
}

// The class that may call the HK calls it at an enemy in sight when a machine is in reach, then waits.
// The HK strikes where the caller's line meets the level: the caller points it at the ground at the enemy's feet (a
// line through the body goes on to whatever wall stands far behind), and calls once its line meets the ground there.
TEST_F(BotArms, TheCallerCallsTheHkAtTheFeetOfAnEnemyInSightWithAMachineInReach) {
  cPhHuman* machine = yard.barracks.Soldier(200, cVector(0, 0, 0), false, true);
  sHkRecord hk{};
  hk.state = RECORD_BUILT;
  hk.alive = 1;
  hk.control = machine->Human();
  yard.world.hks.push_back(&hk);
  const struct {
    const char* what;
    int castClass;
    bool inSight;
    float hkAt;
    bool lineFollowsAim;  // the view turns onto the plan's aim point, as the aim does; else it stays level
    cVector mate;
    int calls;
  } table[] = {
      {"caller, enemy in sight, machine near", HK_CALLER_CLASS, true, 50, true, cVector(-15, 0, -19), 1},
      {"its line level through the enemy", HK_CALLER_CLASS, true, 50, false, cVector(-15, 0, -19), 0},
      {"a teammate by the enemy", HK_CALLER_CLASS, true, 50, true, cVector(-1, 0, 12), 0},
      {"another class", 7, true, 50, true, cVector(-15, 0, -19), 0},
      {"enemy only heard", HK_CALLER_CLASS, false, 50, true, cVector(-15, 0, -19), 0},
      {"machine out of reach", HK_CALLER_CLASS, true, 150, true, cVector(-15, 0, -19), 0},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    HkCalls = 0;
    // Across the yard on its floor, beside the wall (x = 0), 30 m apart.
    const cVector from(-5, 0, -15);
    sSoldierRecord& s = Kit(BOT, TEAM_RED, from);
    s.castClass = row.castClass;
    yard.Soldier(ENEMY, TEAM_GREEN, cVector(-5, 0, 15));
    yard.Soldier(MATE, TEAM_RED, row.mate);
    cVector where(row.hkAt, 0, 0), facing(0, 0, 1);
    hk.control->Place(where, facing);
    const sKnownEnemy enemy = Enemy(ENEMY, row.inSight);
    const cVector target = enemy.lastPosition;
    cHumanControl& c = yard.Control(BOT);
    const cVector muzzle = from + cVector(0, 1.5f, 0.4f);
    cBotArms arms;
    for (int tick = 0; tick < 20; ++tick) {
      const sArmsPlan plan = arms.Plan(yard.world, yard.slots[BOT], perception, from, &target, ENEMY, &enemy, stats);
      const cVector line = row.lineFollowsAim ? ~(plan.aimAt - muzzle) : cVector(0, 0, 1);
      c.SetLocator(0, c.GetBody()->WorldToLocal(muzzle), c.GetBody()->WorldToLocalDir(line));
      arms.Act(yard.world, yard.slots[BOT], plan, true, &enemy, stats);
      yard.Tick();
    }
    EXPECT_EQ(HkCalls, row.calls);
  }
  EXPECT_EQ(stats.hkCalls, 1);
}

// Each soldier's cast counts once, by its place among the announced casts.
TEST_F(BotArms, EachSoldierCountsItsCastOnce) {
  sCastRecord first{}, second{};
  yard.world.casts = {&first, &second};
  sSoldierRecord& s = Kit(BOT, TEAM_RED, cVector(0, 0, 0));
  s.cast = &second;
  cBotArms arms;
  for (int tick = 0; tick < 3; ++tick)
    arms.Plan(yard.world, yard.slots[BOT], perception, cVector(0, 0, 0), nullptr, -1, nullptr, stats);
  Kit(BOT, TEAM_RED, cVector(0, 0, 0)).cast = &first;
  arms.Plan(yard.world, yard.slots[BOT], perception, cVector(0, 0, 0), nullptr, -1, nullptr, stats);
  EXPECT_EQ(stats.castSpawns[0], 1);
  EXPECT_EQ(stats.castSpawns[1], 1);
}

}  // namespace
