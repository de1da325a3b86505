// Weapons: rate, overheating, reloads, slot selection, and the option files they are read from (the demo's own
// among them).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "physics/ObjectControl.h"
#include "physics/Weapon.h"
#include "platform/win/MessageBox.h"
#include "tests/common/TestCommon.h"

namespace {
// Steps of 0.01 s with the trigger held: the steps at which a shot left the weapon.
std::vector<int> HoldTrigger(cWeapon& w, int steps) {
  std::vector<int> shots;
  for (int i = 0; i < steps; ++i) {
    w.Update(0.01f);
    if (w.Shoot() == WEAPON_FIRED) shots.push_back(i);
  }
  return shots;
}

cWeapon Loaded(int bullets, int magazine, int spare, int maximum) {
  cWeapon w;
  w.bullets = bullets;
  w.magazineSize = magazine;
  w.spare = spare;
  w.maximum = maximum;
  return w;
}

class OptionFiles : public testing::Test {
 protected:
  void SetUp() override {
    logOpen();
    cFileManager::Init(false);
  }
  void TearDown() override { cFileManager::Done(); }
  std::string Load(cObjectControl& control, const std::string& text) {
    test::WriteFile("test.option", text);
    control.LoadOptionFromText("test.option");
    return test::ReadFile("debug.log");
  }
  test::cTempDir dir;
};
}  // namespace

TEST(Weapon, RateTenFiresAtMostOneShotEveryTenthOfASecond) {
  cWeapon w = Loaded(0, 0, 100, 100);
  w.rate = 10;
  w.Init();
  const std::vector<int> shots = HoldTrigger(w, 100);
  ASSERT_GE(shots.size(), 9u);
  for (size_t i = 1; i < shots.size(); ++i) EXPECT_GE(shots[i] - shots[i - 1], 10);
  EXPECT_EQ(w.bullets, 100 - int(shots.size()));
}

TEST(Weapon, HeatUpTenTwoFiresTenShotsThenWaitsUntilAQuarterOfTheCoolTimeIsLeft) {
  cWeapon w = Loaded(0, 0, 100, 100);
  w.rate = 100;
  w.overheatShots = 10;
  w.coolTime = 2;
  w.Init();
  const std::vector<int> shots = HoldTrigger(w, 300);
  ASSERT_GE(shots.size(), 11u);
  EXPECT_EQ(shots[9] - shots[0], 9);  // ten shots in a row
  // The countdown starts at 2 s in the step after the tenth shot and blocks until it is down to 0.5 s.
  EXPECT_NEAR(shots[10] - shots[9], 151, 1);
  EXPECT_EQ(w.IsReady() == WEAPON_NOT_READY, w.overheatCountdown > 0.5f || w.cooldown != 0);
}

TEST(Weapon, ReloadsChangeTheMagazineOrPickUpBullets) {
  const struct {
    const char* name;
    cWeapon w;
    int n;
    int bullets, spare;
  } cases[] = {
      {"7 of 30 with 45 spare", Loaded(7, 30, 45, 200), 0, 30, 15},
      {"7 of 30 with 20 spare", Loaded(7, 30, 20, 200), 0, 20, 0},
      {"full magazine stays", Loaded(30, 30, 20, 200), 0, 30, 20},
      {"pick up 50, maximum 100, 30 loaded, 40 spare", Loaded(30, 30, 40, 100), 50, 30, 70},
      {"pick up without a magazine, capped", Loaded(90, 0, 0, 100), 50, 100, 0},
      {"change without a magazine takes the spare", Loaded(3, 0, 5, 100), 0, 8, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cWeapon w = c.w;
    w.Reload(c.n);
    EXPECT_EQ(w.bullets, c.bullets);
    EXPECT_EQ(w.spare, c.spare);
  }
  cWeapon empty = Loaded(0, 30, 0, 100);
  EXPECT_EQ(empty.Shoot(), WEAPON_EMPTY);
  EXPECT_EQ(empty.lastState, WEAPON_EMPTY);
}

TEST(Weapon, SlotsWrapBothWays) {
  cObjectControl control;
  EXPECT_EQ(control.SelectWeapon(10), 0);
  EXPECT_EQ(control.SelectWeapon(-1), 9);
  EXPECT_EQ(control.SelectNextWeapon(), 0);
  EXPECT_EQ(control.SelectPrev(), 9);
  EXPECT_EQ(control.GetPrimary(), nullptr);
  control.ReloadPrimary(5);  // nothing to reload: nothing happens
}

TEST_F(OptionFiles, WeaponBlocksFillTheSlotsPrimaryThenSecondary) {
  cObjectControl control;
  const std::string log = Load(control, R"(
    ignored { weapon 5 { type bullet } }
    option {
      weapon 3 { type bullet subType 2.7 shootsPerMin 10 bullets 90 magazineSize 30 throw 45 heatUp 10 2
                 range 10 20 damage 0.5 0.25 unknownKey speed 300 gameRadius 1.5 MRV 5 TETA 6 DMP 7 }
      weapon 3 { type homingMissile shootsPerMin 0.5 bullets 4 timeToExplode 12 }
    })");
  EXPECT_EQ(log, "");
  EXPECT_EQ(control.GetSelectedSlot(), 3);
  const cWeapon* p = control.GetPrimary();
  const cWeapon* s = control.GetSecondary();
  ASSERT_NE(p, nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(p->type, WEAPON_BULLET);
  EXPECT_EQ(p->subtype, 2);
  EXPECT_EQ(p->rate, 10.0f);
  EXPECT_EQ(p->bullets, 30);  // the magazine is filled
  EXPECT_EQ(p->spare, 60);
  EXPECT_EQ(p->maximum, 90);
  EXPECT_NEAR(p->throwTangent, 1.0f, 1e-6f);
  EXPECT_EQ(p->overheatShots, 10);
  EXPECT_EQ(p->coolTime, 2.0f);
  EXPECT_EQ(p->range[1], 20.0f);
  EXPECT_EQ(p->damage[1], 0.25f);
  EXPECT_EQ(p->speed, 300.0f);
  EXPECT_EQ(p->gameRadius, 1.5f);
  EXPECT_EQ(p->DMP, 7.0f);
  EXPECT_EQ(s->type, WEAPON_HOMING_MISSILE);
  EXPECT_EQ(s->bullets, 4);
  EXPECT_EQ(s->timeToExplode, 12.0f);
  control.SelectWeapon(5);
  EXPECT_EQ(control.GetPrimary(), nullptr);  // outside an option block
}

// Option files are data: a bad number is logged and its key ignored, a missing rate gives one shot a second, an
// unreadable file is logged.
TEST_F(OptionFiles, BadValuesAreLoggedAndIgnored) {
  cObjectControl control;
  const std::string log = Load(control, R"(option { weapon 0 {
      type bullet bullets -5 speed 99999999 damage 0.5 fast magazineSize 1e3 heatUp -3 2 range 1 2 } })");
  const cWeapon* w = control.GetPrimary();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->maximum, 0);
  EXPECT_EQ(w->speed, 0.0f);
  EXPECT_EQ(w->damage[0], 0.0f);
  EXPECT_EQ(w->magazineSize, 0);
  EXPECT_EQ(w->overheatShots, 0);
  EXPECT_EQ(w->range[1], 2.0f);  // a good key after the bad ones still counts
  EXPECT_EQ(w->rate, 1.0f);
  for (const char* line : {"bad value \"-5\" for bullets of weapon 0", "bad value \"99999999\" for speed",
                           "bad value \"fast\" for damage", "bad value \"1e3\" for magazineSize",
                           "bad value \"-3\" for heatUp", "weapon 0 has no shootsPerMin, one shot a second"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
  cObjectControl zero;
  EXPECT_NE(Load(zero, "option { weapon 1 { shootsPerMin 0 } }").find("shootsPerMin 0 of weapon 1 is not positive"),
            std::string::npos);
  zero.SelectWeapon(1);
  EXPECT_EQ(zero.GetPrimary()->rate, 1.0f);
  cObjectControl none;
  none.LoadOptionFromText("missing.option");
  EXPECT_NE(test::ReadFile("debug.log").find("can't read option file missing.option"), std::string::npos);
}

TEST(OptionFilesDeathTest, AnUnknownWeaponTypeIsFatal) {
  GTEST_FLAG_SET(death_test_style, "fast");
  test::cTempDir dir;
  const auto load = [&] {
    logOpen();
    platform::SetMessageBoxHook([](HWND, const std::string& text, const std::string&, UINT) {
      std::fprintf(stderr, "[fatal %s]", text.c_str());
      return IDOK;
    });
    cFileManager::Init(false);
    test::WriteFile("bad.option", "option { weapon 0 { type laser } }");
    cObjectControl control;
    control.LoadOptionFromText("bad.option");
  };
  EXPECT_EXIT(load(), testing::ExitedWithCode(255), "\\[fatal Unknown weapon type\\]");
}

// Every option file of the demo reads without a complaint, into the slot, type and code its weapon has. A supply
// pack that strikes a soldier deals its damage like any thrown object, before the heal or refill it brings: so the
// demo's packs carry none, or a pack thrown to a nearly dead mate would kill him.
TEST_F(OptionFiles, TheDemoWeaponsReadCleanly) {
  const struct {
    const char* file;
    int slot, type, subtype;
    bool secondary;
  } cases[] = {
      {"M4/weapon1.option", 0, WEAPON_BULLET, 2, false},
      {"M4/weapon2.option", 0, WEAPON_HOMING_MISSILE, 102, true},
      {"DESERTEAGLE/weapon1.option", 1, WEAPON_BULLET, 14, false},
      {"GRENADE/weapon1.option", 2, WEAPON_GRANADE, 200, false},
      {"T_RSB80/weapon1.option", 0, WEAPON_BULLET, 0, false},
      {"EMP/weapon1.option", 1, WEAPON_EMP, 201, false},
      {"FK0/weapon1.option", 0, WEAPON_BULLET, 16, false},
      {"FK1/weapon1.option", 1, WEAPON_MISSILE, 17, false},
      {"M2_360/weapon1.option", 0, WEAPON_BULLET, 13, false},
      {"PROXY/weapon1.option", 3, WEAPON_GRANADE, 203, false},
      {"MEDKIT/weapon1.option", 3, WEAPON_HP, 301, false},
      {"AMMOPACK/weapon1.option", 4, WEAPON_AMMO, 302, false},
      {"T_AMMO/weapon1.option", 1, WEAPON_AMMO, 302, false},
  };
  const std::string folder = std::string(RAVX_DATA_FOLDER) + "/Game/Weapons/";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = folder + c.file;
    ASSERT_TRUE(std::filesystem::exists(path));
    cObjectControl control;
    // A secondary fire file follows the weapon's first file into the same slot.
    if (c.secondary) control.LoadOptionFromText((folder + "M4/weapon1.option").c_str());
    control.LoadOptionFromText(path.c_str());
    control.SelectWeapon(c.slot);
    const cWeapon* w = c.secondary ? control.GetSecondary() : control.GetPrimary();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->type, c.type);
    EXPECT_EQ(w->subtype, c.subtype);
    EXPECT_GT(w->bullets, 0);
    EXPECT_GT(w->rate, 0.0f);
    // The mine's fuse makes it a mine: above 10 it waits armed.
    if (c.subtype == 203) {
      EXPECT_GT(w->timeToExplode, 10.0f);
    }
    if (c.type == WEAPON_HP || c.type == WEAPON_AMMO) {
      EXPECT_EQ(w->damage[0], 0.0f);
      EXPECT_EQ(w->damage[1], 0.0f);
    }
  }
  EXPECT_EQ(test::ReadFile("debug.log"), "");
}
