// Turning a soldier, aiming and firing by skill, reloading and choosing weapons, on real soldier controls.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ai/BotAim.h"
#include "ai/BotBody.h"
#include "tests/ai/BotSoldier.h"
#include "tests/physics/CarFixtures.h"

namespace {
constexpr int BOT = 0, ENEMY = 1;
constexpr float PI = 3.14159265f;

TEST(BotBody, TurnsTheBodysFacingAxisOntoTheDirectionWithinTheStep) {
  test::sBotYard yard;
  sSoldierRecord& s = yard.Soldier(BOT, TEAM_RED, cVector(0, 0, 0));
  cPhHuman* body = yard.Control(BOT).GetHuman();
  const cVector directions[] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, -1}, {1, 0, 1}, {-3, 0, -1}, {0.2f, 0, 1}};
  for (const cVector& d : directions) {
    const cVector unit = d * (1.0f / d.Len());
    EXPECT_NEAR(TurnToward(s, d, 2 * PI), 0.0f, 1e-5f);
    // The physics body's forward axis, the facing the bots read, and the heading agree.
    EXPECT_NEAR((body->axis[2] - unit).Len(), 0.0f, 1e-4f) << d.x << " " << d.z;
    EXPECT_NEAR((BotFacing(s) - unit).Len(), 0.0f, 1e-4f);
    EXPECT_NEAR(TurnNeeded(s, d), 0.0f, 1e-5f);
  }
  // A limited step turns by the limit the short way round and returns what is left: from +z to +x is a quarter
  // turn with a negative yaw.
  yard.Move(BOT, cVector(0, 0, 0));
  EXPECT_NEAR(HeadingOf(cVector(1, 0, 0)), -PI / 2, 1e-5f);
  EXPECT_NEAR(TurnToward(s, cVector(1, 0, 0), 0.25f), -PI / 2 + 0.25f, 1e-5f);
  EXPECT_NEAR(yard.Control(BOT).GetYaw(), -0.25f, 1e-5f);
  // Pitch: up is positive, held to the control's reach.
  EXPECT_NEAR(TurnToward(s, cVector(1, 1, 0) - cVector(0, 0, 0), PI), 0.0f, 1e-5f);
  EXPECT_NEAR(test::Degrees(yard.Control(BOT).GetPitch()), 45.0f, 1e-3f);
  TurnToward(s, cVector(0, -1, 0.001f), PI);
  EXPECT_NEAR(test::Degrees(yard.Control(BOT).GetPitch()), -72.0f, 1e-3f);
  EXPECT_NEAR(PitchNeeded(s, cVector(0, -1, 0.001f)), 0.0f, 1e-4f);
}

TEST(BotBody, AimsAtTheChestByStanceAndKnowsNoBodyWithoutABuiltControl) {
  test::sBotYard yard;
  sSoldierRecord& s = yard.Soldier(ENEMY, TEAM_GREEN, cVector(2, 0, 3));
  const struct {
    int stance;
    float chest;
  } table[] = {{STANCE_WALK, 1.2f}, {STANCE_RUN, 1.2f}, {STANCE_CROUCH, 0.8f}, {STANCE_LIE, 0.25f}};
  for (const auto& row : table) {
    yard.Control(ENEMY).SetStance(row.stance);
    cVector at;
    ASSERT_TRUE(BodyAimPoint(&s, at));
    EXPECT_NEAR((at - cVector(2, row.chest, 3)).Len(), 0.0f, 1e-4f) << row.stance;
  }
  cVector at;
  EXPECT_FALSE(BodyAimPoint(nullptr, at));
  s.state = RECORD_WAITING;
  EXPECT_FALSE(BodyAimPoint(&s, at));
  EXPECT_EQ(BotControl(&s), nullptr);
}

// A bot in the gunner seat of a car (outside the world, its gun the yard's rifle), the seat facing +z.
class BotGunner : public test::cCarDataTest {
 protected:
  void SetUp() override {
    cCarDataTest::SetUp();
    test::WriteCarControlCurves({1, 1});
    control = test::LooseCar(car);
    car.locatorPoint[8 + CAR_GUNNER].Set(0, 1.5f, 0);
    car.locatorDirection[8 + CAR_GUNNER].Set(0, 0, 1);
    yard = std::make_unique<test::sBotYard>();
    control->LoadOptionFromText("bot.option");
    control->SelectWeapon(test::RIFLE_SLOT);
  }
  void TearDown() override {
    yard.reset();  // the soldier leaves its seat first
    delete control;
    cCarDataTest::TearDown();
  }
  // The physics steps of one plug-in tick: the gun answers to the pushes, the seat's view follows the gun.
  void Steps(cHumanControl& h) {
    for (int i = 0; i < 5; ++i) {
      control->PostEvent(PH_STEP);
      h.PostEvent(PH_STEP);
    }
  }
  cPhCar car;
  cCarControl* control = nullptr;
  std::unique_ptr<test::sBotYard> yard;
};

TEST_F(BotGunner, TurningAGunnerAimsTheVehiclesGunOntoTheDirection) {
  sSoldierRecord& s = yard->Soldier(BOT, TEAM_RED, cVector(3, 0, 0));
  cHumanControl& h = yard->Control(BOT);
  ASSERT_TRUE(h.EnterVehicle(control, CAR_GUNNER));
  Steps(h);
  const struct {
    float heading, elevation;  // degrees from the seat's facing
  } table[] = {{30, 10}, {-60, 0}, {100, -5}, {0, 0}};
  for (const auto& row : table) {
    const float h0 = row.heading * PI / 180, e = row.elevation * PI / 180;
    const cVector d(-std::sin(h0) * std::cos(e), std::sin(e), std::cos(h0) * std::cos(e));
    for (int tick = 0; tick < 40; ++tick) {
      TurnToward(s, d, BotSkillOf(1).turnDegreesPerSecond * PI / 180 * test::BOT_TICK);
      Steps(h);
    }
    EXPECT_LT(std::fabs(test::Degrees(TurnNeeded(s, d))), 1.0f) << row.heading;
    EXPECT_LT(std::fabs(test::Degrees(PitchNeeded(s, d))), 1.0f) << row.heading;
  }
  // A driver is not turned: its yaw steers.
  ASSERT_TRUE(h.ChangeSeat(CAR_DRIVER, false));
  const float steering = control->steering;
  EXPECT_NE(TurnToward(s, cVector(1, 0, 0), 1.0f), 0.0f);
  EXPECT_EQ(control->steering, steering);
}

// A bot at the origin facing +z against a soldier's chest 20 m away in the direction `degrees` (heading).
struct sDuel {
  explicit sDuel(int skill, float degrees, float distance = 20) {
    yard.world.botSkill = skill;
    bot = &yard.Soldier(BOT, TEAM_RED, cVector(0, 0, 0));
    const float h = degrees * PI / 180;
    yard.Soldier(ENEMY, TEAM_GREEN, cVector(-std::sin(h) * distance, 0, std::cos(h) * distance));
    BodyAimPoint(&yard.soldiers[ENEMY], target);
  }
  float Off() { return yard.AngleOff(BOT, target - BotEye(*bot, cVector(0, 0, 0))); }
  bool Tick(const cVector* at) {
    const bool fire = aim.Update(yard.world, *bot, at, test::BOT_TICK, ENEMY);
    EXPECT_EQ(bot->primaryFire, fire ? 1 : 0);
    yard.Tick();
    return fire;
  }
  test::sBotYard yard;
  sSoldierRecord* bot;
  cVector target;
  cBotAim aim;
};

TEST(BotAim, ConvergesWithinTheSkillsErrorAndFiresOnlyOnTargetAfterTheReaction) {
  const float starts[] = {0, 40, -90, 150, 180};
  std::vector<int> firstShot[3];
  for (int skill = 0; skill <= 2; ++skill) {
    const sBotSkill& k = BotSkillOf(skill);
    for (const float start : starts) {
      sDuel duel(skill, start);
      int first = -1;
      for (int tick = 0; tick < 80; ++tick) {
        const u32 since = u32(tick) * test::BOT_TICK_MS;
        const bool fire = duel.Tick(&duel.target);
        if (since < k.reactionMs) {
          EXPECT_FALSE(fire) << skill << " " << start << " " << tick;
        }
        if (fire) {
          EXPECT_LE(duel.Off(), 1.42f * (k.aimErrorDegrees + AIM_MARGIN_DEGREES)) << skill << " " << start;
          if (first < 0) first = tick;
        }
      }
      // From a half turn away it takes the turn at the skill's rate and the reaction, no more than a tick over.
      const float turnTicks = std::fabs(start) / (k.turnDegreesPerSecond * test::BOT_TICK);
      const float reactionTicks = float(k.reactionMs) / test::BOT_TICK_MS;
      EXPECT_GE(first, 0) << skill << " " << start;
      EXPECT_LE(first, int(std::fmax(turnTicks, reactionTicks)) + 2) << skill << " " << start;
      firstShot[skill].push_back(first);
      // Once there it stays there: on target at the end.
      EXPECT_LE(duel.Off(), 1.42f * (k.aimErrorDegrees + AIM_MARGIN_DEGREES)) << skill << " " << start;
    }
  }
  for (size_t i = 0; i < std::size(starts); ++i) {
    EXPECT_LT(firstShot[2][i], firstShot[1][i]) << starts[i];
    EXPECT_LT(firstShot[1][i], firstShot[0][i]) << starts[i];
  }
}

TEST(BotAim, BetterSkillAimsCloser) {
  float mean[3] = {0, 0, 0};
  for (int skill = 0; skill <= 2; ++skill) {
    sDuel duel(skill, 0);
    int n = 0;
    for (int tick = 0; tick < 400; ++tick) {
      duel.Tick(&duel.target);
      if (tick >= 20) mean[skill] += duel.Off(), ++n;
    }
    mean[skill] /= float(n);
    EXPECT_LE(mean[skill], BotSkillOf(skill).aimErrorDegrees) << skill;
  }
  EXPECT_LT(mean[2], mean[1]);
  EXPECT_LT(mean[1], mean[0]);
}

TEST(BotAim, HoldsFireWithoutATargetOutOfRangeAndForANewTarget) {
  sDuel duel(2, 0);
  for (int tick = 0; tick < 10; ++tick) duel.Tick(&duel.target);
  ASSERT_EQ(duel.bot->primaryFire, 1);
  // The target is lost: the trigger is let go, and a target again waits for the reaction.
  EXPECT_FALSE(duel.Tick(nullptr));
  EXPECT_FALSE(duel.Tick(&duel.target));
  for (int tick = 0; tick < 5; ++tick) duel.Tick(&duel.target);
  ASSERT_EQ(duel.bot->primaryFire, 1);
  // Another enemy at the same place is a new target.
  EXPECT_FALSE(duel.aim.Update(duel.yard.world, *duel.bot, &duel.target, test::BOT_TICK, ENEMY + 1));
  // A point that is no point is no target.
  cVector nowhere(std::nanf(""), 0, 0);
  EXPECT_FALSE(duel.Tick(&nowhere));

  // In line, on target, past the reaction, but out of the weapon's reach.
  const struct {
    float distance;
    const sWeaponRecord* held;
    bool fires;
  } table[] = {{GUN_RANGE - 5, nullptr, true}, {GUN_RANGE + 5, nullptr, false},
               {GRENADE_RANGE - 5, nullptr, true}, {GRENADE_RANGE + 5, nullptr, false}};
  for (size_t i = 0; i < std::size(table); ++i) {
    sDuel far(2, 0, table[i].distance);
    if (i >= 2) {
      far.bot->weapons[1] = {test::GRENADE_SLOT, &far.yard.grenade};
      far.bot->currentWeapon = 1;
    }
    bool fired = false;
    for (int tick = 0; tick < 20; ++tick) fired = far.Tick(&far.target) || fired;
    EXPECT_EQ(fired, table[i].fires) << table[i].distance;
  }
}

TEST(BotAim, SkillsOutsideTheTableAreHeldToIt) {
  EXPECT_EQ(&BotSkillOf(-4), &BotSkillOf(0));
  EXPECT_EQ(&BotSkillOf(9), &BotSkillOf(2));
  EXPECT_GT(BotSkillOf(0).aimErrorDegrees, BotSkillOf(2).aimErrorDegrees);
  EXPECT_GT(BotSkillOf(0).reactionMs, BotSkillOf(2).reactionMs);
}

// The callbacks record the requests.
std::vector<int> Reloads, Selections;
void RecordReload(sPlayerSlot* slot) { Reloads.push_back(slot->id); }
int RecordSelect(sPlayerSlot*, int weaponSlot) {
  Selections.push_back(weaponSlot);
  return 0;
}

class BotWeapons : public ::testing::Test {
 protected:
  void SetUp() override {
    Reloads.clear();
    Selections.clear();
    yard.world.callbacks.reload = RecordReload;
    yard.world.callbacks.selectWeapon = RecordSelect;
  }
  cWeapon& Held() { return *yard.Control(BOT).GetPrimary(); }
  test::sBotYard yard;
  cBotAim aim;
};

TEST_F(BotWeapons, ReloadsAnEmptyMagazineOnceASecond) {
  const struct {
    int bullets, spare;
    u8 reloading;
    size_t calls;
  } table[] = {{0, 150, 0, 1}, {12, 150, 0, 0}, {0, 0, 0, 0}, {0, 150, 1, 0}};
  for (const auto& row : table) {
    Reloads.clear();
    cBotAim fresh;
    sSoldierRecord& s = yard.Soldier(BOT, TEAM_RED, cVector(0, 0, 0));
    Held().bullets = row.bullets;
    Held().spare = row.spare;
    s.reloading = row.reloading;
    fresh.ManageWeapons(yard.world, yard.slots[BOT], -1);
    fresh.ManageWeapons(yard.world, yard.slots[BOT], -1);
    EXPECT_EQ(Reloads.size(), row.calls) << row.bullets << " " << row.spare;
  }
  // Still empty a second later: asked again.
  Reloads.clear();
  yard.Soldier(BOT, TEAM_RED, cVector(0, 0, 0));
  Held().bullets = 0;
  for (int tick = 0; tick <= 1000 / int(test::BOT_TICK_MS) + 1; ++tick) {
    aim.ManageWeapons(yard.world, yard.slots[BOT], -1);
    yard.Tick();
  }
  EXPECT_EQ(Reloads, (std::vector<int>{BOT, BOT}));
}

TEST_F(BotWeapons, ChoosesTheWeaponByRange) {
  const struct {
    const char* what;
    float range;
    int current;        // entry held: 0 rifle, 1 pistol, 2 grenade
    bool withGrenade;
    int changing;  // entry a change in progress heads for, -1 none
    std::vector<int> asked;  // weapon slots requested
    float damage = 0;        // of the maximum, taken before
  } table[] = {
      {"grenade at mid range", 25, 0, true, -1, {test::GRENADE_SLOT}},
      {"grenade when barely scratched", 25, 0, true, -1, {test::GRENADE_SLOT}, 0.005f},
      {"rifle kept when hurt", 25, 0, true, -1, {}, 0.3f},
      {"rifle kept near", 5, 0, true, -1, {}},
      {"rifle kept once the fight is close", 12, 0, true, -1, {}},
      {"rifle kept far", 60, 0, true, -1, {}},
      {"rifle kept without grenades", 20, 0, false, -1, {}},
      {"rifle over the pistol", 60, 1, true, -1, {test::RIFLE_SLOT}},
      {"rifle without a target", -1, 1, true, -1, {test::RIFLE_SLOT}},
      {"nothing while a change runs", 60, 1, true, 0, {}},
  };
  for (const auto& row : table) {
    Selections.clear();
    cBotAim fresh;
    sSoldierRecord& s = yard.Soldier(BOT, TEAM_RED, cVector(0, 0, 0), {{test::PISTOL_SLOT, &yard.pistol}});
    if (row.withGrenade) s.weapons[2] = {test::GRENADE_SLOT, &yard.grenade};
    s.currentWeapon = row.current;
    s.secondWeapon = row.changing;
    yard.Control(BOT).SetDamageMode(100, 0);
    yard.Control(BOT).SetDamage(row.damage * 100);
    fresh.ManageWeapons(yard.world, yard.slots[BOT], row.range);
    fresh.ManageWeapons(yard.world, yard.slots[BOT], row.range);  // at most one request a second
    EXPECT_EQ(Selections, row.asked) << row.what;
  }
  // One weapon only: nothing to choose.
  Selections.clear();
  sSoldierRecord& s = yard.Soldier(BOT, TEAM_RED, cVector(0, 0, 0));
  s.currentWeapon = 0;
  aim.ManageWeapons(yard.world, yard.slots[BOT], 20);
  EXPECT_TRUE(Selections.empty());
}

TEST_F(BotWeapons, ThrowsThenGoesBackToTheRifleAndWaitsBeforeTheNextGrenade) {
  sSoldierRecord& s = yard.Soldier(BOT, TEAM_RED, cVector(0, 0, 0), {{test::GRENADE_SLOT, &yard.grenade}});
  s.currentWeapon = 0;
  for (u32 t = 0; t < GRENADE_PAUSE_MS + 2000; t += test::BOT_TICK_MS) {
    const size_t before = Selections.size();
    aim.ManageWeapons(yard.world, yard.slots[BOT], 25);
    // The game switches as asked.
    if (Selections.size() > before) s.currentWeapon = Selections.back() == test::GRENADE_SLOT ? 1 : 0;
    yard.Tick();
  }
  // The grenade, the rifle after the hold, the grenade again only after the pause.
  EXPECT_EQ(Selections, (std::vector<int>{test::GRENADE_SLOT, test::RIFLE_SLOT, test::GRENADE_SLOT}));
}

// A grenade taken whose throw no longer fits (a team mate came near) is not held out: the rifle comes back as soon
// as a request may go, before the hold would end.
TEST_F(BotWeapons, TakesTheRifleBackWhenTheThrowNoLongerFits) {
  sSoldierRecord& s = yard.Soldier(BOT, TEAM_RED, cVector(0, 0, 0), {{test::GRENADE_SLOT, &yard.grenade}});
  s.currentWeapon = 0;
  for (u32 t = 0; t < GRENADE_HOLD_MS - 1000; t += test::BOT_TICK_MS) {
    const size_t before = Selections.size();
    aim.ManageWeapons(yard.world, yard.slots[BOT], 25, t == 0);
    if (Selections.size() > before) s.currentWeapon = Selections.back() == test::GRENADE_SLOT ? 1 : 0;
    yard.Tick();
  }
  EXPECT_EQ(Selections, (std::vector<int>{test::GRENADE_SLOT, test::RIFLE_SLOT}));
}

}  // namespace
