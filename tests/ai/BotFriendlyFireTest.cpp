// Friendly fire is on for everyone: where a bot's shot would really go and burst. A grenade comes down where its
// arc meets the level and rolls on until its fuse ends; a round bursts at the first wall on its line and its blast
// reaches every body in sight of that point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "ai/BotAim.h"
#include "ai/BotArms.h"
#include "ai/BotBody.h"
#include "ai/BotGeometry.h"
#include "ai/BotLineOfFire.h"
#include "game/CastClasses.h"
#include "game/GameIds.h"
#include "physics/FKControl.h"
#include "physics/HumanControl.h"
#include "physics/PhFK.h"
#include "physics/PhMissile.h"
#include "physics/PhThrown.h"
#include "physics/Weapon.h"
#include "tests/ai/BotSoldier.h"

namespace {
constexpr int BOT = 0, ENEMY = 1, MATE = 2;

// The bot at `at` with a hand grenade in hand (18 m/s, no spread, 3 s fuse, blast 8 m).
void HoldGrenadeAt(test::sBotYard& yard, const cVector& at) {
  std::ofstream("bot.option") << "option {\n weapon 0 {\n type bullet\n bullets 30\n }\n weapon 3 {\n"
                                 " type granade\n bullets 3\n speed 18\n range 2 8\n timeToExplode 3\n }\n}\n";
  yard.Soldier(BOT, TEAM_RED, at, {{test::GRENADE_SLOT, &yard.grenade}});
  yard.soldiers[BOT].currentWeapon = 1;
  yard.Control(BOT).SelectWeapon(test::GRENADE_SLOT);
}

// The bot standing at the origin with its rifle, turned toward `target` on an enemy whose feet are at `enemy`.
void AimFromOrigin(test::sBotYard& yard, const cVector& target, const cVector& enemy) {
  yard.world.physics = &yard.barracks.world;
  yard.Soldier(BOT, TEAM_RED, cVector(0, 0, 0));
  TurnToward(yard.soldiers[BOT], target - BotEye(yard.soldiers[BOT], cVector(0, 0, 0)), 10.0f);
  yard.Soldier(ENEMY, TEAM_GREEN, enemy);
}

// The bot's view (radians: heading from +z toward -x, pitch up).
cVector ViewOf(const cHumanControl& c) {
  return cVector(-std::sin(c.GetYaw()) * std::cos(c.GetPitch()), std::sin(c.GetPitch()),
                 std::cos(c.GetYaw()) * std::cos(c.GetPitch()));
}

// An FK machine of the yard's physics world at `at`, heading along +z, flown by the bot's soldier `s`; with rockets
// (blast 3 m) in hand when `rockets`.
cFKControl* FlyFk(test::sBotYard& yard, sSoldierRecord& s, const cVector& at, bool rockets) {
  sHumanData request;
  std::memset(&request, 0, sizeof request);
  request.id = 40 | PH_FLAG_FK | PH_ID_NETMAIN;
  request.gameId = 2040;
  request.start = at;
  auto* fk = dynamic_cast<cFKControl*>(static_cast<cObjectControl*>(yard.barracks.world.CreateHuman(&request)));
  if (!fk) return nullptr;
  fk->GetFK()->PlaceAt(at, cVector(0, 0, 1), false);
  if (rockets) {
    std::ofstream("fk.option") << "option {\n weapon 1 {\n type missile\n bullets 12\n range 0 3\n }\n}\n";
    fk->LoadOptionFromText("fk.option");
    fk->SelectWeapon(1);
  }
  s.control = fk;
  return fk;
}

// A grenade of the bot's, thrown in the yard's physics world from `from` along its view as the throwing move
// releases it (30 degrees above the view): where it first comes down (false when it never does) and where it bursts.
bool ThrowInYard(test::sBotYard& yard, const cVector& from, cVector& landing, cVector& burst) {
  cHumanControl& c = yard.Control(BOT);
  const cVector view = ViewOf(c);
  const float lifted = c.GetPitch() + 0.5235988f, flat = std::hypot(view.x, view.z);
  const cVector release(view.x / flat * std::cos(lifted), std::sin(lifted), view.z / flat * std::cos(lifted));
  cWeapon grenade = *c.GetPrimary();
  auto* thrown = new cPhThrown;
  thrown->Launch(&yard.barracks.world, c.GetBody(), nullptr, from, release, grenade, nullptr);
  thrown->SetUp(grenade);
  yard.barracks.world.AddObject(thrown, true);
  bool landed = false;
  for (int step = 0; step < 500 && !thrown->exploded; ++step) {
    yard.barracks.Steps(1);
    if (!landed && thrown->bounced) landing = thrown->firstBounce;
    landed = landed || thrown->bounced;
  }
  burst = thrown->position;
  return thrown->exploded && landed;
}

// The bot stands at the yard's near edge (z = -19), eyes 1.6 m up, looking along +z at an enemy 20 m ahead; a hand
// grenade in hand (18 m/s, no spread, 3 s fuse, blast 8 m). Aimed flat it leaves 30 degrees above the aim, as the
// throwing move releases it, comes down about 31 m ahead (z = 12), beyond the target, and bounces on to about z = 18
// by the end of its fuse; the move may still send it down by the thrower. The fuse burns from the end of the throwing
// move: 3.5 s in which a teammate may run into the blast.
TEST(BotLineOfFire, AGrenadeIsHeldWhileATeammateIsWhereItComesDownOrRunsThere) {
  const struct {
    const char* what;
    cVector mate;
    cVector running;
    bool safe;
  } table[] = {
      {"a teammate beside where it comes down", cVector(5, 0, 12), cVector(0, 0, 0), false},
      {"a teammate running to where it comes down", cVector(13, 0, 12), cVector(-4, 0, 0), false},
      {"a teammate 7 m beyond where it comes down", cVector(0, 0, 19), cVector(0, 0, 0), false},
      {"a teammate beside where it bounces to, out of reach of where it comes down", cVector(10, 0, 20),
       cVector(0, 0, 0), false},
      {"a teammate reaching its blast in the fuse's last second", cVector(24, 0, 15), cVector(-5, 0, 0), false},
      {"a teammate beside the thrower", cVector(-3, 0, -21), cVector(0, 0, 0), false},
      {"a teammate standing 16 m aside, who may turn into its blast over the fuse", cVector(16, 0, 12),
       cVector(0, 0, 0), false},
      {"a teammate well aside", cVector(22, 0, 12), cVector(0, 0, 0), true},
      {"a teammate running away", cVector(13, 0, 12), cVector(4, 0, 0), true},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    test::sBotYard yard;
    yard.world.physics = &yard.barracks.world;
    HoldGrenadeAt(yard, cVector(0, 0, -19));
    ASSERT_EQ(yard.Control(BOT).GetPrimary()->type, WEAPON_GRANADE);
    yard.Soldier(ENEMY, TEAM_GREEN, cVector(0, 0, 1));
    yard.Soldier(MATE, TEAM_RED, row.mate);
    yard.Control(MATE).GetBody()->velocity = row.running;

    const cVector target(0, 1.6f, 1);
    sShotLine shot;
    ASSERT_TRUE(ShotOf(yard.world, yard.soldiers[BOT], target, shot));
    EXPECT_TRUE(shot.thrown);
    EXPECT_NEAR(shot.landing.z, 12.0f, 1.5f);  // the lifted arc, not the line of sight
    EXPECT_NEAR(shot.landing.y, 0.0f, 0.1f);
    EXPECT_NEAR(shot.impact.z, 18.0f, 1.5f);  // bounced on
    EXPECT_EQ(SafeToFire(yard.world, yard.slots[BOT], target), row.safe);
  }
}

// Where the check takes a grenade to burst is where the game's grenade bursts: one thrown in the yard's physics
// world, released from the eye 30 degrees above the view as the throwing move releases it, bounces on along the
// floor after it comes down (a flat throw rolled 7 m on past where the check took it to burst) or off the yard's
// low wall, and goes off at the end of its fuse where its bounces took it.
TEST(BotLineOfFire, AGrenadesBurstIsWhereTheGamesGrenadeBursts) {
  const struct {
    const char* what;
    cVector at;
    float heading, pitch;  // the view, radians: heading from +z toward -x, pitch up
  } table[] = {
      {"a flat throw along the floor", cVector(0, 0, -19), 0.0f, -0.35f},
      {"a steep throw", cVector(0, 0, -19), 0.0f, 0.2f},
      {"a throw at the low wall", cVector(-2, 0, 0), 1.5708f, -0.45f},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    test::sBotYard yard;
    yard.world.physics = &yard.barracks.world;
    HoldGrenadeAt(yard, row.at);
    cHumanControl& c = yard.Control(BOT);
    c.Turn(row.heading - c.GetYaw(), -(row.pitch - c.GetPitch()));
    const cVector view = ViewOf(c);
    ASSERT_NEAR(view.y, std::sin(row.pitch), 1e-3f);
    const cVector target = BotEye(yard.soldiers[BOT], row.at) + view * 10.0f;
    sShotLine shot;
    ASSERT_TRUE(ShotOf(yard.world, yard.soldiers[BOT], target, shot));

    cVector landing(0, 0, 0), burst(0, 0, 0);
    ASSERT_TRUE(ThrowInYard(yard, shot.from, landing, burst));
    EXPECT_LT((shot.landing - landing).Len(), 1.0f) << "came down at " << landing.x << " " << landing.z;
    EXPECT_LT((shot.impact - burst).Len(), 1.0f)
        << "burst at " << burst.x << " " << burst.z << ", taken at " << shot.impact.x << " " << shot.impact.z;
  }
}

// The same thrower aims a grenade to burst at the target: below the line to it by the throw's lift and by the
// bounces after its arc comes down. Aimed to come down at a target 20 m off, the game's grenade burst 6 m beyond
// it; here it bursts by the target at every reach of the throw.
TEST(BotAim, AGrenadeIsAimedSoThatItBurstsAtTheTarget) {
  for (const float reach : {12.0f, 20.0f, 28.0f}) {
    SCOPED_TRACE(reach);
    test::sBotYard yard;
    yard.world.physics = &yard.barracks.world;
    yard.world.botSkill = 2;
    HoldGrenadeAt(yard, cVector(0, 0, -19));
    ASSERT_EQ(yard.Control(BOT).GetPrimary()->type, WEAPON_GRANADE);
    const cVector target(0, 1.2f, -19 + reach);  // an enemy's chest
    cBotAim aim;
    bool fired = false;
    for (int tick = 0; tick < 60 && !fired; ++tick, yard.Tick())
      fired = aim.Update(yard.world, yard.soldiers[BOT], &target, test::BOT_TICK, ENEMY);
    ASSERT_TRUE(fired);  // on target by the lowered aim
    sShotLine shot;
    ASSERT_TRUE(ShotOf(yard.world, yard.soldiers[BOT], target, shot));
    cVector landing(0, 0, 0), burst(0, 0, 0);
    ASSERT_TRUE(ThrowInYard(yard, shot.from, landing, burst));
    EXPECT_LT(std::hypot(burst.x - target.x, burst.z - target.z), 3.0f)
        << "came down at z " << landing.z << ", burst at " << burst.x << " " << burst.y << " " << burst.z;
  }
}

// A thrower running at the target runs on toward the burst while its fuse burns: the aim never draws the burst back
// onto where his running takes him (drawn back to the target 16 m off, it burst 2 m from where he had run to).
TEST(BotAim, AGrenadesBurstIsNotDrawnBackOntoItsRunningThrower) {
  test::sBotYard yard;
  yard.world.physics = &yard.barracks.world;
  yard.world.botSkill = 2;
  HoldGrenadeAt(yard, cVector(0, 0, -19));
  const cVector target(0, 1.2f, -3), running(0, 0, 4);
  cBotAim aim;
  bool fired = false;
  for (int tick = 0; tick < 60 && !fired; ++tick, yard.Tick()) {
    yard.Control(BOT).GetBody()->velocity = running;
    fired = aim.Update(yard.world, yard.soldiers[BOT], &target, test::BOT_TICK, ENEMY);
  }
  ASSERT_TRUE(fired);
  cVector feet;
  ASSERT_TRUE(BotPosition(&yard.soldiers[BOT], feet));
  sShotLine shot;
  ASSERT_TRUE(ShotOf(yard.world, yard.soldiers[BOT], target, shot));
  const cVector ran = feet + running * (shot.fuse + THROW_MOVE_SECONDS);
  EXPECT_GT(ToStretch(shot.impact, feet, ran), shot.blastRadius)
      << "bursts at z " << shot.impact.z << ", the thrower runs from z " << feet.z << " to z " << ran.z;
}

// A rifle fires from its muzzle along its barrel as the body's move holds it, which may point off the view: here
// the view looks up at an enemy on a ledge 20 m ahead (4.6 m up) while the barrel, 0.3 m beside the eye and 0.3 m
// lower, still points 4 degrees down. A teammate 8 m ahead stands clear of the view's line but in the barrel's; one
// a step beside the barrel's line is clear of it and its spread, and the shot goes past his shoulder; one shoulder
// to shoulder with the bot has the muzzle reaching into him; one on a step in the view's line is in the way too, as
// the barrel swings onto the view while the trigger stays held.
TEST(BotLineOfFire, ABulletIsCheckedAlongTheBarrelTheGameFiresFrom) {
  const struct {
    const char* what;
    float aside, ahead;  // the teammate's place from the muzzle, metres
    bool muzzle;         // the game has placed the muzzle (else the view stands for it)
    bool safe;
    float up = 0;  // the teammate's feet above the ground, metres
  } table[] = {
      {"a teammate in the barrel's line below the view's", 0.0f, 8.0f, true, false},
      {"a teammate a step beside the barrel's line", 1.6f, 8.0f, true, true},
      {"a teammate shoulder to shoulder, by the muzzle", 0.4f, -0.2f, true, false},
      {"no muzzle placed: the view's line passes over him", 0.0f, 8.0f, false, true},
      {"a teammate on a step in the view's line, above the barrel's: the barrel swings onto the view", 0.0f, 8.0f, true,
       false, 1.8f},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    test::sBotYard yard;
    yard.world.physics = &yard.barracks.world;
    yard.Soldier(BOT, TEAM_RED, cVector(0, 0, 0));
    cHumanControl& c = yard.Control(BOT);
    const cVector target(0, 4.6f, 20);
    c.Turn(0, -std::atan2(3.0f, 20.0f));  // the view up at the target
    const cVector eye = BotEye(yard.soldiers[BOT], cVector(0, 0, 0));
    const cVector muzzle = eye + cVector(-0.3f, -0.3f, 0.4f), barrel(0, -std::sin(0.07f), std::cos(0.07f));
    if (row.muzzle) {
      // Locators are kept in the body's frame: place it so that it reads back at the world muzzle.
      const cPhObject* body = c.GetBody();
      c.SetLocator(0, body->WorldToLocal(muzzle), body->WorldToLocalDir(barrel));
      cVector p, d;
      c.GetLocatorWorld(0, p, d);
      ASSERT_NEAR((p - muzzle).Len(), 0.0f, 1e-3f);
      ASSERT_NEAR((d - barrel).Len(), 0.0f, 1e-3f);
    }
    yard.Soldier(ENEMY, TEAM_GREEN, cVector(0, 4.6f, 20));
    yard.Soldier(MATE, TEAM_RED, cVector(muzzle.x - row.aside, row.up, muzzle.z + row.ahead));
    EXPECT_EQ(SafeToFire(yard.world, yard.slots[BOT], target), row.safe);
  }
}

// A teammate is held against the line where his running takes him by the next tick: a sprinter a few metres aside
// who runs into it is in the way, one standing there or running off is not, whatever his speed.
TEST(BotLineOfFire, ARunningTeammateIsMetWhereHisRunningTakesHim) {
  const struct {
    const char* what;
    float running;  // m/s across the line, toward it
    bool safe;
  } table[] = {
      {"standing 3 m beyond the cylinder", 0.0f, true},
      {"sprinting into the line", 30.0f, false},
      {"sprinting off it", -30.0f, true},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    test::sBotYard yard;
    const cVector target(0, 1.5f, 20);  // the enemy's chest
    AimFromOrigin(yard, target, cVector(0, 0, 20));
    sShotLine shot;
    ASSERT_TRUE(ShotOf(yard.world, yard.soldiers[BOT], target, shot));
    const float aside = BODY_CLEARANCE + 10.0f * shot.spreadTangent + 3.0f;
    yard.Soldier(MATE, TEAM_RED, cVector(aside, 0, 10));
    yard.Control(MATE).GetBody()->velocity = cVector(-row.running, 0, 0);
    EXPECT_EQ(SafeToFire(yard.world, yard.slots[BOT], target), row.safe);
  }
}

// A rifle's misses fly on past the target until the level stops them: the bot aims west at an enemy's chest 6 m off,
// and the line goes on down into the yard's low wall at x = -12.
TEST(BotLineOfFire, ABulletsMissesAreCheckedPastTheTargetUpToTheWall) {
  const struct {
    const char* what;
    cVector mate;
    bool safe;
  } table[] = {
      {"a teammate between the target and the wall", cVector(-9, 0, 0.3f), false},
      {"a teammate behind the wall", cVector(-14, 0, 0), true},
      {"a teammate well aside of the line", cVector(-9, 0, 4), true},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    test::sBotYard yard;
    const cVector target(-6, 1.2f, 0);
    AimFromOrigin(yard, target, cVector(-6, 0, 0));
    yard.Soldier(MATE, TEAM_RED, row.mate);
    sShotLine shot;
    ASSERT_TRUE(ShotOf(yard.world, yard.soldiers[BOT], target, shot));
    EXPECT_NEAR(shot.length + shot.passes, 12.0f, 0.5f);  // to the wall
    EXPECT_EQ(SafeToFire(yard.world, yard.slots[BOT], target), row.safe);
  }
}

// The trigger stays held while the view keeps within the aim's margin of the enemy: a teammate fighting beside him,
// just off the line checked this tick, takes the next tick's rounds (in a match, one 1.4 m beside an enemy 9 m off
// did). The yard's rifle has no spread: the cylinder is the body clearance, 1 m, and the margin's 15 cm at 9 m.
TEST(BotLineOfFire, ARifleHoldsForATeammateBesideItsTargetWithinTheAimsMargin) {
  const struct {
    const char* what;
    cVector mate;
    bool safe;
  } table[] = {
      {"a teammate 1.1 m beside the enemy", cVector(1.1f, 0, 8.8f), false},
      {"a teammate 1.3 m beside him", cVector(1.3f, 0, 8.8f), true},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    test::sBotYard yard;
    const cVector target(0, 1.2f, 9);
    AimFromOrigin(yard, target, cVector(0, 0, 9));
    yard.Soldier(MATE, TEAM_RED, row.mate);
    EXPECT_EQ(SafeToFire(yard.world, yard.slots[BOT], target), row.safe);
  }
}

// The barrel sways about the view while the trigger stays held: here it points a little low, its line meeting the
// floor half a metre past the enemy 15 m ahead, while the view runs level at his chest. Rounds go on at knee height:
// a teammate fighting the enemy from behind him is in the way, one well aside is not.
TEST(BotLineOfFire, ABulletsMissesFlyOnAlongTheViewWhenTheBarrelPointsIntoTheFloor) {
  const struct {
    const char* what;
    cVector mate;
    bool safe;
  } table[] = {
      {"a teammate 3 m past the enemy", cVector(-6, 0, 3), false},
      {"a teammate 3 m past him and 6 m aside", cVector(0, 0, 3), true},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    test::sBotYard yard;
    yard.world.physics = &yard.barracks.world;
    const cVector from(-6, 0, -15), target(-6, 1.2f, 0);
    yard.Soldier(BOT, TEAM_RED, from);
    cHumanControl& c = yard.Control(BOT);
    const cVector eye = BotEye(yard.soldiers[BOT], from);
    TurnToward(yard.soldiers[BOT], cVector(0, 0, 1), 10.0f);
    const cVector muzzle = eye + cVector(0, -0.3f, 0.4f);
    const cVector barrel = ~(cVector(-6, 0, 0.5f) - muzzle);
    c.SetLocator(0, c.GetBody()->WorldToLocal(muzzle), c.GetBody()->WorldToLocalDir(barrel));
    yard.Soldier(ENEMY, TEAM_GREEN, cVector(-6, 0, 0));
    yard.Soldier(MATE, TEAM_RED, row.mate);
    sShotLine shot;
    ASSERT_TRUE(ShotOf(yard.world, yard.soldiers[BOT], target, shot));
    EXPECT_GT(shot.passes, 5.0f);
    EXPECT_EQ(SafeToFire(yard.world, yard.slots[BOT], target), row.safe);
  }
}

// A shot from (0, 1.6, -20) to (-20, 0.5, 0), just beyond the yard's low wall at x = -12: a round's blast of a wide
// reach (the check takes a weapon file's outer range up to its bound) bursts there.
TEST(BotLineOfFire, ARoundsBlastReachesEveryTeammateInSightOfItsImpactButNoneBehindAWall) {
  const struct {
    const char* what;
    cVector mate;
    float blast;
    bool blocks;
    float shootable = 0;
  } table[] = {
      {"a teammate 40 m off, in the open", cVector(-20, 0, 40), 300, true},
      {"a teammate 15 m off behind the wall", cVector(-5, 0, 0), 300, false},
      {"a teammate a step behind the gunman", cVector(0, 0, -22), 0, false},
      // Bullets burst a round wherever they meet it: its blast reaches all along its path.
      {"a teammate 6 m beside the path of a round that bullets set off", cVector(-2.8f, 0, -8.7f), 8, true, 1.5f},
      {"a teammate 6 m beside the path of a round no bullet sets off", cVector(-2.8f, 0, -8.7f), 8, false},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    test::sBotYard yard;
    yard.world.physics = &yard.barracks.world;
    yard.Soldier(BOT, TEAM_RED, cVector(0, 0, -20));
    yard.Soldier(MATE, TEAM_RED, row.mate);
    sShotLine shot;
    shot.from = cVector(0, 1.6f, -20);
    shot.direction = ~(cVector(-20, 0.5f, 0) - shot.from);
    shot.length = (cVector(-20, 0.5f, 0) - shot.from).Len();
    shot.blastRadius = row.blast;
    shot.shootable = row.shootable;
    shot.impact = cVector(-20, 0.5f, 0);
    EXPECT_EQ(TeammateInTheWay(yard.world, yard.slots[BOT], shot), row.blocks);
  }
}

// The arms' own triggers (the launcher at a machine, the FK's rockets) pass the same check: the bot looks down at
// the floor 16 m ahead while a machine 40 m off is its target, and the launcher's round would burst at the floor.
TEST(BotLineOfFire, TheLauncherAtAMachineHoldsWhenItsRoundWouldBurstShortByATeammate) {
  for (const bool mate : {false, true}) {
    SCOPED_TRACE(mate ? "a teammate by the floor it hits" : "nobody near");
    test::sBotYard yard;
    yard.world.physics = &yard.barracks.world;
    std::ofstream("arms.option") << "option {\n weapon 0 {\n type homingMissile\n bullets 4\n magazineSize 1\n"
                                    " range 2 8\n }\n}\n";
    sSoldierRecord& s = yard.Soldier(BOT, TEAM_RED, cVector(0, 0, 0));
    cHumanControl& c = yard.Control(BOT);
    c.LoadOptionFromText("arms.option");
    c.SelectWeapon(test::RIFLE_SLOT);
    s.currentWeapon = 0;
    ASSERT_NE(c.GetSecondary(), nullptr);
    c.Turn(0, std::atan2(1.6f, 16.0f));  // down at the floor 16 m ahead
    if (mate) yard.Soldier(MATE, TEAM_RED, cVector(4, 0, 16));
    // A target out of the floor's shadow: the teammate is neither on the line to it nor near it.
    const cVector target(0, 1.2f, 40);
    cBotPerception perception;
    sBotStats stats;
    cBotArms arms;
    const sArmsPlan plan = arms.Plan(yard.world, yard.slots[BOT], perception, cVector(0, 0, 0), &target,
                                     int(GAME_ID_VEHICLE | 1u), nullptr, stats);
    s.primaryFire = 1;
    arms.Act(yard.world, yard.slots[BOT], plan, true, nullptr, stats);
    EXPECT_EQ(s.secondaryFire, mate ? 0 : 1);
  }
}

// A line that grazes the floor meets it metres nearer or farther with the least sway of the barrel: the bot at the
// yard's near edge (z = -19) looks down so that its line meets the floor 24 m ahead (z = 5); swayed down it meets it
// at z = -2.5, swayed up not before the floor's far edge. A teammate 11 m past that point, beyond the blast of the
// round's straight line, is within the blast of a round swayed up; one 12 m to the side of the whole way is not.
TEST(BotLineOfFire, ARoundGrazingTheFloorMayBurstAnywhereTheBarrelsSwayMovesItsImpact) {
  const struct {
    const char* what;
    cVector mate;
    bool fires;
  } table[] = {
      {"a teammate 11 m past where the line meets the floor", cVector(0, 0, 16), false},
      {"a teammate 12 m beside the way", cVector(12, 0, 10), true},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    test::sBotYard yard;
    yard.world.physics = &yard.barracks.world;
    std::ofstream("arms.option") << "option {\n weapon 0 {\n type homingMissile\n bullets 4\n magazineSize 1\n"
                                    " range 2 8\n }\n}\n";
    sSoldierRecord& s = yard.Soldier(BOT, TEAM_RED, cVector(0, 0, -19));
    cHumanControl& c = yard.Control(BOT);
    c.LoadOptionFromText("arms.option");
    c.SelectWeapon(test::RIFLE_SLOT);
    s.currentWeapon = 0;
    const float eye = BotEye(s, cVector(0, 0, -19)).y;
    c.Turn(0, std::atan2(eye, 24.0f));  // down at the floor 24 m ahead
    yard.Soldier(MATE, TEAM_RED, row.mate);
    EXPECT_EQ(SafeToFire(yard.world, yard.slots[BOT], cVector(0, 1.2f, 21), true), row.fires);
  }
}

// A bullet passing close by a round in flight sets it off (another shooter's: a rifle never bursts its own), and a
// round's blast sets off another within its reach: the bot at (0, 0, -19) aims its rifle or its launcher at an enemy
// 20 m north while a round flies north by the line, the team mate who fired it 2 m beside the bot (12 m, beyond the
// blast of the bot's own round's path, when the bot fires its launcher).
TEST(BotLineOfFire, AShotHoldsWhileItWouldBurstARoundInFlightByATeammate) {
  const struct {
    const char* what;
    cVector round;     // where the round flies now, north at 40 m/s
    bool teammates;    // its shooter, the team mate, beside the bot; else an enemy's round
    bool own;          // the bot's own round
    bool launcher;     // the bot fires its own launcher; else its rifle
    bool safe;
  } table[] = {
      {"a team mate's round just ahead on the line", cVector(0, 1.5f, -16), true, false, false, false},
      {"a team mate's round well aside of the line", cVector(6, 1.5f, -16), true, false, false, true},
      {"a team mate's round far ahead, its blast short of everyone", cVector(0, 1.5f, -4), true, false, false, true},
      {"an enemy's round just ahead on the line", cVector(0, 1.5f, -16), false, false, false, false},
      {"its own round just ahead on the line", cVector(0, 1.5f, -16), false, true, false, true},
      {"a launcher round passing within the blast of a team mate's", cVector(4, 1.5f, -14), true, false, true, false},
      {"a launcher round passing far from a team mate's", cVector(20, 1.5f, -14), true, false, true, true},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    test::sBotYard yard;
    yard.world.physics = &yard.barracks.world;
    yard.Soldier(BOT, TEAM_RED, cVector(0, 0, -19));
    if (row.launcher) {
      std::ofstream("arms.option") << "option {\n weapon 0 {\n type homingMissile\n bullets 4\n magazineSize 1\n"
                                      " speed 40\n range 2 8\n }\n}\n";
      yard.Control(BOT).LoadOptionFromText("arms.option");
      yard.Control(BOT).SelectWeapon(test::RIFLE_SLOT);
    }
    yard.Soldier(ENEMY, TEAM_GREEN, cVector(0, 0, 1));
    yard.Soldier(MATE, TEAM_RED, cVector(row.launcher ? 12.0f : 2.0f, 0, -19));
    const cVector target(0, 1.2f, 1);
    TurnToward(yard.soldiers[BOT], target - BotEye(yard.soldiers[BOT], cVector(0, 0, -19)), 10.0f);
    cWeapon launcher;
    launcher.type = WEAPON_HOMING_MISSILE;
    launcher.speed = 40;
    launcher.range[0] = 2;
    launcher.range[1] = 8;
    launcher.gameRadius = 1.5f;
    const int shooter = row.own ? BOT : row.teammates ? MATE : ENEMY;
    auto* round = new cPhMissile;
    round->Launch(&yard.barracks.world, yard.Control(shooter).GetBody(), nullptr, row.round, cVector(0, 0, 1), launcher,
                  nullptr);
    round->SetUp(launcher);
    yard.barracks.world.AddObject(round, true);
    EXPECT_EQ(SafeToFire(yard.world, yard.slots[BOT], target, row.launcher), row.safe);
  }
}

// A launcher round is a target of its own: the bot at (0, 0, -19) aims its launcher at an enemy 20 m north while a
// team mate 12 m east of its path (beyond the round's blast), 4 m ahead, fires its rifle west across the path or
// north alongside it.
TEST(BotLineOfFire, ALauncherHoldsWhileATeammatesGunFiresAcrossItsRoundsPathNearTeammates) {
  const struct {
    const char* what;
    cVector mateAims;
    int mateFires;
    bool safe;
  } table[] = {
      {"fire across the path by the shooter", cVector(-1, 0, 0), 1, false},
      {"the trigger let go", cVector(-1, 0, 0), 0, true},
      {"fire alongside the path", cVector(0, 0, 1), 1, true},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    test::sBotYard yard;
    yard.world.physics = &yard.barracks.world;
    std::ofstream("arms.option") << "option {\n weapon 0 {\n type homingMissile\n bullets 4\n magazineSize 1\n"
                                    " speed 40\n range 2 8\n gameRadius 1.5\n }\n}\n";
    yard.Soldier(BOT, TEAM_RED, cVector(0, 0, -19));
    yard.Control(BOT).LoadOptionFromText("arms.option");
    yard.Control(BOT).SelectWeapon(test::RIFLE_SLOT);
    yard.Soldier(ENEMY, TEAM_GREEN, cVector(0, 0, 1));
    sSoldierRecord& mate = yard.Soldier(MATE, TEAM_RED, cVector(12, 0, -15));
    TurnToward(mate, row.mateAims, 10.0f);
    mate.primaryFire = row.mateFires;
    const cVector target(0, 1.2f, 1);
    TurnToward(yard.soldiers[BOT], target - BotEye(yard.soldiers[BOT], cVector(0, 0, -19)), 10.0f);
    EXPECT_EQ(SafeToFire(yard.world, yard.slots[BOT], target, true), row.safe);
  }
}

// The FK machine fires along its drawn axes, which its turns tilt, not along the control's view: its nose down 30
// degrees, a rocket (blast 3 m) meets the floor a few metres ahead while the view lies level at a target 30 m off.
TEST(BotLineOfFire, TheFksRocketsAreCheckedAlongItsTiltedAxes) {
  for (const bool tilted : {false, true}) {
    SCOPED_TRACE(tilted ? "nose down" : "level");
    test::sBotYard yard;
    yard.world.physics = &yard.barracks.world;
    sSoldierRecord& s = yard.Soldier(BOT, TEAM_RED, cVector(10, 0, -15));
    cFKControl* fk = FlyFk(yard, s, cVector(0, 1, 0), true);
    ASSERT_NE(fk, nullptr);
    ASSERT_NE(fk->GetPrimary(), nullptr);
    cPhFK* body = fk->GetFK();
    if (tilted) {
      body->displayAxis[1] = cVector(0, 0.866f, 0.5f);
      body->displayAxis[2] = cVector(0, -0.5f, 0.866f);
    }
    yard.Soldier(MATE, TEAM_RED, cVector(2.5f, 0, 3.5f));
    EXPECT_EQ(SafeToFire(yard.world, yard.slots[BOT], cVector(0, 1.2f, 30)), !tilted);
    // Its rockets burst by the machine as often: a teammate within that blast holds them however it flies.
    yard.Move(MATE, cVector(1.5f, 0, 1));
    EXPECT_FALSE(SafeToFire(yard.world, yard.slots[BOT], cVector(0, 1.2f, 30)));
  }
}

// The FK's rockets, its weapon once the cannon ran dry, leave a muzzle its wobble swings about: they strike or burst
// anywhere near the machine, so none go while a teammate stands within their blast and the launcher's margin of it
// (here 3 + 4 m), even out of the blast the line check takes at its muzzle (3 m and the body's clearance).
TEST(BotLineOfFire, AnFkHoldsItsRocketsWhileATeammateIsNearTheMachine) {
  const struct {
    const char* what;
    cVector mate;
    int fires;
  } table[] = {
      {"a teammate 5.5 m aside", cVector(5.5f, 0, 0), 0},
      {"a teammate 9 m aside", cVector(9, 0, 0), 1},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    test::sBotYard yard;
    yard.world.physics = &yard.barracks.world;
    sSoldierRecord& s = yard.Soldier(BOT, TEAM_RED, cVector(0, 0, -15));
    cFKControl* fk = FlyFk(yard, s, cVector(0, 1, 0), true);
    ASSERT_NE(fk, nullptr);
    ASSERT_NE(fk->GetPrimary(), nullptr);
    s.castClass = CAST_CLASS_FK;
    yard.Soldier(MATE, TEAM_RED, row.mate);
    const cVector target(0, 1.2f, 30);
    ASSERT_TRUE(SafeToFire(yard.world, yard.slots[BOT], target));  // the line check alone lets them go
    cVector at;
    ASSERT_TRUE(BotPosition(&s, at));
    cBotPerception perception;
    sBotStats stats;
    cBotArms arms;
    // The machine fires once its heading has been on the target for the skill's reaction time.
    int fired = 0;
    for (int tick = 0; tick < 40; ++tick) {
      const sArmsPlan plan = arms.Plan(yard.world, yard.slots[BOT], perception, at, &target, ENEMY, nullptr, stats);
      arms.Act(yard.world, yard.slots[BOT], plan, true, nullptr, stats);
      fired += s.primaryFire;
      yard.Tick();
    }
    EXPECT_EQ(fired > 0, row.fires == 1);
  }
}

// The FK machine aims by tilting its body: a turn's pitch goes into its tilt with the sign a soldier's view takes
// it the other way round. Turned at an enemy on the floor below, it tilts its nose down (bots flying it once pitched
// up against the limit and emptied the cannon into the sky).
TEST(BotBody, AnFkTiltsItsMuzzleDownAtAnEnemyBelow) {
  test::sBotYard yard;
  yard.world.physics = &yard.barracks.world;
  sSoldierRecord& s = yard.Soldier(BOT, TEAM_RED, cVector(0, 0, 0));
  cFKControl* fk = FlyFk(yard, s, cVector(0, 4, 0), false);
  ASSERT_NE(fk, nullptr);
  const cVector enemy(0, 1.2f, 8);
  for (int step = 0; step < 60; ++step) {
    cVector at;
    ASSERT_TRUE(BotPosition(&s, at));
    TurnToward(s, enemy - BotEye(s, at), 0.05f);
    yard.barracks.Steps(1);
  }
  EXPECT_LT(fk->GetPitch(), -0.1f);  // nose down
}
}  // namespace

// A called HK strikes where the caller's muzzle line meets the level, and its rounds are the caller's: the call
// waits while the caller or a teammate stands within the strike's reach of that point, or runs into it over the
// seconds the strike takes to come. The bot stands at the
// yard's near edge (z = -19), its muzzle 1.5 m up pointing down the line to the ground at `strikeZ`.
TEST(BotLineOfFire, AnHkIsCalledOnlyWhereItsStrikeSparesTheSide) {
  const struct {
    const char* what;
    float strikeZ;  // where the muzzle's line meets the ground; NAN: it points up and meets nothing
    cVector mate;
    int mateTeam;
    cVector running;
    bool spares;
  } table[] = {
      {"a teammate beside the strike's point", 15.0f, cVector(4, 0, 17), TEAM_RED, {}, false},
      {"a teammate 12 m short of it", 15.0f, cVector(0, 0, 3), TEAM_RED, {}, false},
      {"a teammate well clear of it", 15.0f, cVector(0, 0, -10), TEAM_RED, {}, true},
      // The strike comes seconds after the call: a teammate running there gets there first.
      {"a teammate clear of it running to it", 15.0f, cVector(0, 0, -10), TEAM_RED, cVector(0, 0, 4), false},
      {"a teammate clear of it running off", 15.0f, cVector(0, 0, -10), TEAM_RED, cVector(4, 0, -2), true},
      {"only an enemy by it", 15.0f, cVector(2, 0, 15), TEAM_GREEN, {}, true},
      {"the caller's own feet", -13.0f, cVector(15, 0, 15), TEAM_GREEN, {}, false},
      {"a line that meets nothing: the game takes no call", NAN, cVector(0, 0, -15), TEAM_RED, {}, true},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    test::sBotYard yard;
    yard.world.physics = &yard.barracks.world;
    yard.Soldier(BOT, TEAM_RED, cVector(0, 0, -19));
    yard.Soldier(MATE, row.mateTeam, row.mate);
    yard.Control(MATE).GetBody()->velocity = row.running;
    cHumanControl& c = yard.Control(BOT);
    const cVector muzzle(0, 1.5f, -18.6f);
    const cVector line = std::isfinite(row.strikeZ) ? ~(cVector(0, 0, row.strikeZ) - muzzle) : ~cVector(0, 1, 1);
    const cPhObject* body = c.GetBody();
    c.SetLocator(0, body->WorldToLocal(muzzle), body->WorldToLocalDir(line));
    EXPECT_EQ(HkStrikeSpares(yard.world, yard.slots[BOT]), row.spares);
  }
}
