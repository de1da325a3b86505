#include <filesystem>

#include "game/GameplayFiles.h"
#include "game/RecordList.h"
#include "tests/game/GameFixture.h"

namespace {

using test::GameRulesTest;

class DemoContentTest : public GameRulesTest {
 protected:
  void SetUp() override {
    GameRulesTest::SetUp();
    std::filesystem::copy(RAVX_GAME_DATA, dir.Path(), std::filesystem::copy_options::recursive);
  }
  // What a server registers before the scene: the fixed weapons, then the nine casts of cast set 0.
  void LoadCastsAndWeapons() {
    for (const char* w :
         {"DESERTEAGLE", "VORNCANNON", "PROXY", "EMP", "GRENADE", "PLASTIC", "MEDKIT", "AMMOPACK", "T_AMMO", "T_RSB80"})
      ASSERT_NE(cBase::GetWeapon(w), nullptr) << w;
    const struct {
      const char* name;
      int side;
    } casts[] = {{"Brannoc", 1}, {"VarkonS", 0}, {"VarkonHeavy", 0}, {"Hunter", 1}, {"HeavyHunter", 1},
                 {"Scout", 1},   {"Supply", 1},  {"Infiltrator", 0}, {"Fk", 0}};
    for (const auto& c : casts) cBase::PrecacheACast(c.name, c.side);
  }
};

}  // namespace

TEST_F(DemoContentTest, LoadsWithoutAnErrorLine) {
  LoadCastsAndWeapons();
  EXPECT_EQ(CountList(cBase::Casts), 9);
  const sCastRecord* brannoc = cBase::FindCastByName("Brannoc");
  ASSERT_NE(brannoc, nullptr);
  EXPECT_STREQ(brannoc->tpsFolder, "CA\\Casts/Brannoc/Tps\\");
  EXPECT_EQ(brannoc->weaponCount, 3);
  EXPECT_STREQ(brannoc->weapons[0].weapon->name, "M4");
  EXPECT_STREQ(brannoc->weapons[1].weapon->name, "DESERTEAGLE");
  EXPECT_STREQ(cBase::FindCastByName("Infiltrator")->weapons[1].weapon->name, "EMP");
  EXPECT_EQ(cBase::FindWeaponByName("GRENADE")->type, WEAPON_TYPE_GRENADE);

  cBase::CurrentGameMode = GAME_MODE_DOMINATION;
  LoadSceneGameplay("Demo");
  EXPECT_EQ(CountList(cBase::Bases), 3);
  EXPECT_EQ(cBase::FindBaseByName("RedBase")->capturable, 0);
  EXPECT_EQ(cBase::FindBaseByName("MidBase")->capturable, 1);
  EXPECT_EQ(CountList(cBase::FindBaseByName("GreenBase")->respawnPoints), 2);
  const sVehicleRecord* car = cBase::FindBaseByName("RedBase")->vehicles;
  ASSERT_NE(car, nullptr);
  EXPECT_STREQ(car->weapon->name, "M2_360");
  EXPECT_EQ(car->respawnTime, 30000);
  EXPECT_STREQ(cBase::FindBaseByName("MidBase")->vehicles->name, "Gunbase");
  EXPECT_EQ(CountList(cBase::Hks), 1);  // cast set 0 with bases
  EXPECT_EQ(CountList(cBase::EnergyUploads), 1);
  EXPECT_EQ(CountList(cBase::WeaponUploads), 1);

  cBase::ReleaseRecords();
  cBase::ResetRecords();
  cBase::CurrentGameMode = GAME_MODE_TDM;
  LoadSceneGameplay("Demo");
  EXPECT_EQ(cBase::Bases, nullptr);
  EXPECT_EQ(CountList(cBase::TdmRespawnPoints), 4);
  EXPECT_EQ(CountList(cBase::TdmBase.vehicles), 1);
  EXPECT_EQ(cBase::Hks, nullptr);
  EXPECT_EQ(test::ErrorLines(), std::vector<std::string>{});
}
