// The soldier's state tables: the registered list against its golden copy, the weapon and gun lookups and the
// direction search.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "game/GameRecords.h"
#include "world/SoldierAnimStates.h"

namespace {

TEST(SoldierAnimStates, RegisteredListMatchesGolden) {
  std::ifstream in(std::string(RAVX_WORLD_TEST_DIR) + "/golden/soldier_states.txt");
  ASSERT_TRUE(in);
  std::vector<std::pair<int, std::string>> golden;
  int id;
  std::string name;
  while (in >> id >> name) golden.emplace_back(id, name);
  const auto list = SoldierAnimStateList();
  ASSERT_EQ(list.size(), 515u);
  EXPECT_EQ(list, golden);
}

TEST(SoldierAnimStates, Lookups) {
  const struct {
    const char* name;
    int base;
  } hands[] = {{"M4", 82},      {"M47", 82},     {"T_RSB80", 208}, {"RSB80", 496},       {"GRENADE", 334},
               {"DESERTEAGLE", 280}, {"MINIGUN", 0}, {"", 0},        {nullptr, 0}};
  for (const auto& c : hands) EXPECT_EQ(HandStateBaseOf(c.name), c.base) << (c.name ? c.name : "null");

  // The answers are kept by the name's address: a buffer that later holds another name (a weapon record freed and
  // its memory reused), or a name too long to keep, still gets its own answer.
  char reused[40] = "M4";
  const struct {
    const char* text;
    int base;
  } rewrites[] = {{"M4", 82}, {"GRENADE", 334}, {"GRENADE", 334}, {"GRENADF", 0}, {"M4", 82},
                  {"A_VERY_LONG_WEAPON_NAME_DESERTEAGLE", 280}, {"A_VERY_LONG_WEAPON_NAME_MINIGUN", 0}, {"PROXY", 298}};
  for (const auto& c : rewrites) {
    std::strcpy(reused, c.text);
    EXPECT_EQ(HandStateBaseOf(reused), c.base) << c.text;
    EXPECT_EQ(HandStateBaseOf(reused), c.base) << c.text << ", asked again";
  }

  sWeaponRecord gun{1, const_cast<char*>("M2_60_Stand"), 0, 0, 0, 0, 0, nullptr};
  sVehicleRecord vehicle{};
  vehicle.weapon = &gun;
  sSoldierRecord soldier{};
  EXPECT_EQ(GunStateBaseOf(&soldier), 0);
  soldier.vehicle = &vehicle;
  EXPECT_EQ(GunStateBaseOf(&soldier), 52);
  gun.name = const_cast<char*>("M2_60");
  EXPECT_EQ(GunStateBaseOf(&soldier), 57);
  gun.name = const_cast<char*>("M2_360");
  EXPECT_EQ(GunStateBaseOf(&soldier), 47);
  EXPECT_EQ(GunStateBaseOf(nullptr), 0);

  soldier.currentWeapon = 1;
  EXPECT_EQ(CurrentHandStateBase(&soldier), 0);  // empty entry
  soldier.weapons[1].weapon = &gun;
  gun.name = const_cast<char*>("G3");
  EXPECT_EQ(CurrentHandStateBase(&soldier), 100);
  soldier.currentWeapon = 40;  // out of the entries
  EXPECT_EQ(CurrentHandStateBase(&soldier), 0);
}

TEST(SoldierAnimStates, BestMatchByDirectionLaterRowWinsTies) {
  const struct {
    cVector direction;
    int walk, lie;
  } cases[] = {
      {{0, 0, -1}, 6, 34},  {{0, 0, 1}, 9, 35},    {{1, 0, 0}, 12, 36},   {{-1, 0, 0}, 13, 37},
      {{1, 0, -1}, 7, 36},  {{-3, 0, 3}, 11, 37},  {{0, 0, 0}, 13, 37},  // every product 0: the last row
      {{1e-12f, 0, 0}, 13, 37},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BestMatch(WalkingDirections, c.direction), c.walk) << c.direction.x << " " << c.direction.z;
    EXPECT_EQ(BestMatch(LyingDirections, c.direction), c.lie) << c.direction.x << " " << c.direction.z;
  }
  EXPECT_EQ(BestMatch(CrouchingDirections, cVector(1, 0, -1)), 27);
  EXPECT_EQ(BestMatch(RunningDirections, cVector(0, 0, 1)), 17);
}

}  // namespace
