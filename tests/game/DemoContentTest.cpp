#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "game/GameplayFiles.h"
#include "game/Missions.h"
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

// Everything that starts somewhere in the yard starts facing its middle: a soldier looks along his point's
// Direction, while a vehicle (a car, the gun base's gun) faces along its -z axis, against its Direction. The cars
// stood the wrong way round and drove off into their own corners first.
TEST_F(DemoContentTest, SoldiersAndVehiclesStartFacingTheMiddleOfTheYard) {
  LoadCastsAndWeapons();
  const auto expectFacesTheMiddle = [](const char* what, const cVector& at, cVector facing) {
    cVector toMiddle(-at.x, 0, -at.z);
    facing.y = 0;
    ASSERT_GT(facing.Len(), 0.0f) << what;
    ASSERT_GT(toMiddle.Len(), 0.0f) << what;
    // Within 45 degrees: the respawn points look along the diagonal, a car may stand a little off it.
    EXPECT_GT(facing.Dotproduct(toMiddle) / (facing.Len() * toMiddle.Len()), 0.7f)
        << what << " at " << at.x << " " << at.z << " faces " << facing.x << " " << facing.z;
  };
  const auto expectAll = [&](const sVehicleRecord* vehicles, const sRespawnPoint* points) {
    for (const sVehicleRecord* v = vehicles; v; v = v->next)
      expectFacesTheMiddle(v->name, v->spawnPosition, v->spawnDirection * -1.0f);
    for (const sRespawnPoint* p = points; p; p = p->next)
      expectFacesTheMiddle("respawn point", p->position, p->direction);
  };
  int vehicles = 0;
  cBase::CurrentGameMode = GAME_MODE_DOMINATION;
  LoadSceneGameplay("Demo");
  for (const sBaseRecord* b = cBase::Bases; b; b = b->next) {
    vehicles += CountList(b->vehicles);
    // The middle base's point stands at the middle itself.
    expectAll(b->vehicles, b->capturable ? nullptr : b->respawnPoints);
  }
  EXPECT_EQ(vehicles, 3);

  cBase::ReleaseRecords();
  cBase::ResetRecords();
  LoadCastsAndWeapons();
  cBase::CurrentGameMode = GAME_MODE_TDM;
  LoadSceneGameplay("Demo");
  ASSERT_EQ(CountList(cBase::TdmBase.vehicles), 1);
  expectAll(cBase::TdmBase.vehicles, cBase::TdmRespawnPoints);
  EXPECT_EQ(test::ErrorLines(), std::vector<std::string>{});
}

TEST_F(DemoContentTest, TheMissionAndTheSinglePlayerGameLoadWithTheirTitles) {
  LoadCastsAndWeapons();
  cBase::CurrentGameMode = GAME_MODE_MISSION;
  LoadSceneGameplay("Demo");
  EXPECT_EQ(CountList(cBase::Bases), 3);
  EXPECT_EQ(CountList(cBase::FindBaseByName("GreenBase")->respawnPoints), 2);
  const sMissionObjectRecord* terminal = FindMissionObjectByName("Terminal");
  const sMissionObjectRecord* target = FindMissionObjectByName("Target");
  ASSERT_NE(terminal, nullptr);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(CountList(cBase::MissionObjects), 2);
  EXPECT_STREQ(terminal->fileName, "Objects/Prop.sca");
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir.Path()) / "Objects/Prop.sca"));
  // Both stand inside the yard's walls, on its floor.
  for (const sMissionObjectRecord* o : {terminal, target}) {
    const cVector at = o->matrix.GetTranslate();
    EXPECT_LT(std::fabs(at.x), 40.0f) << o->name;
    EXPECT_LT(std::fabs(at.z), 40.0f) << o->name;
    EXPECT_EQ(at.y, 0.0f) << o->name;
  }
  LoadMissionFile("Demo");
  EXPECT_EQ(cBase::MissionTeam, TEAM_GREEN);
  EXPECT_EQ(cBase::ObjectivesInOrder, 1);
  ASSERT_EQ(MissionObjectiveNumber, 3);
  const sMissionObjective* o = MissionObjectives;
  EXPECT_EQ(o[0].type, OBJECTIVE_BASE);
  EXPECT_EQ(o[0].base, cBase::FindBaseByName("MidBase"));
  EXPECT_EQ(o[1].type, OBJECTIVE_DOWNLOAD);
  EXPECT_EQ(o[1].missionObjectId, terminal->id);
  EXPECT_EQ(o[1].base, cBase::FindBaseByName("MidBase"));
  EXPECT_GT(o[1].downloadTime, 0);
  EXPECT_EQ(o[2].type, OBJECTIVE_TERMINATE);
  EXPECT_EQ(o[2].missionObjectId, target->id);
  EXPECT_GT(o[2].missionObjectHealth, 0.0f);
  EXPECT_EQ(target->health, o[2].missionObjectHealth);
  EXPECT_EQ(RespawnHierarchyNumber, 1);
  EXPECT_EQ(RespawnHierarchy[0], cBase::FindBaseByName("GreenBase")->id);

  // Every text the objectives name is in the titles file, and fits a HUD line.
  for (int i = 0; i < MissionObjectiveNumber; ++i)
    for (const int id : {o[i].redText, o[i].greenText, o[i].redOccupationText, o[i].greenOccupationText}) {
      if (id == 0) continue;
      cBase::MissionTitles[0].id = id;
      cBase::MissionTitles[0].text[0] = 0;
      ReadMissionTitles();
      EXPECT_GT(std::strlen(cBase::MissionTitles[0].text), 0u) << id;
      EXPECT_LE(std::strlen(cBase::MissionTitles[0].text), 32u) << id;
    }
  EXPECT_STREQ(cBase::MissionTitles[0].text, "Destroy the Target");

  cBase::ReleaseRecords();
  cBase::ResetRecords();
  LoadCastsAndWeapons();
  cBase::CurrentGameMode = GAME_MODE_SINGLEPLAYER;
  LoadSceneGameplay("Demo");
  EXPECT_EQ(cBase::MissionObjects, nullptr);
  LoadMissionFile("Demo");
  EXPECT_EQ(RespawnPolicyTeam, TEAM_GREEN);
  ASSERT_EQ(RespawnHierarchyNumber, 1);
  const sBaseRecord* home = cBase::FindBaseById(RespawnHierarchy[0]);
  ASSERT_NE(home, nullptr);
  EXPECT_STREQ(home->name, "GreenBase");
  EXPECT_EQ(home->team, TEAM_GREEN);
  EXPECT_NE(home->respawnPoints, nullptr);
  EXPECT_EQ(MissionObjectiveNumber, 1);
  EXPECT_NE(cBase::FindCastByName("Brannoc"), nullptr);
  EXPECT_EQ(test::ErrorLines(), std::vector<std::string>{});
}

// A fresh server numbers its records from 0 and registers the pistol first, while weapon entries and messages say
// "no weapon" with id 0: a pistol of id 0 filled every empty entry of a soldier, and the HUD showed nine weapons.
TEST_F(DemoContentTest, EmptyWeaponEntriesStayEmptyOnAFreshServer) {
  cBase::ReleaseRecords();
  cBase::IdCounter = 0;
  cBase::ResetRecords();
  LoadCastsAndWeapons();
  for (const sWeaponRecord* w = cBase::Weapons; w; w = w->next) EXPECT_NE(w->id, 0) << w->name;
  EXPECT_EQ(cBase::FindWeaponById(0), nullptr);

  // The weapon entries a respawn sends for Brannoc, and the soldier made from them.
  const sCastRecord* brannoc = cBase::FindCastByName("Brannoc");
  ASSERT_NE(brannoc, nullptr);
  sWeaponIdPair pairs[WEAPON_PAIRS];
  for (int i = 0; i < WEAPON_PAIRS; ++i) {
    const sWeaponPair& w = brannoc->weapons[i];
    pairs[i] = i < brannoc->weaponCount ? sWeaponIdPair{w.slot, w.weapon ? w.weapon->id : 0} : sWeaponIdPair{-1, 0};
  }
  sSoldierRecord* soldier = nullptr;
  ASSERT_EQ(AddSoldier(5000, "P", TEAM_GREEN, brannoc->id, &soldier, 0, false, 1, pairs), 0);
  ASSERT_NE(soldier, nullptr);
  const char* carried[WEAPON_PAIRS] = {"M4", "DESERTEAGLE", "GRENADE"};
  for (int i = 0; i < WEAPON_PAIRS; ++i) {
    EXPECT_EQ(brannoc->weapons[i].weapon != nullptr, carried[i] != nullptr) << i;
    const sWeaponRecord* w = soldier->weapons[i].weapon;
    if (carried[i]) {
      ASSERT_NE(w, nullptr) << i;
      EXPECT_STREQ(w->name, carried[i]);
    } else {
      EXPECT_EQ(w, nullptr) << i << " " << w->name;
    }
  }

  // A client takes the server's weapon ids as they come: id 0 is refused.
  AddWeapon(0, "ZERO");
  EXPECT_EQ(cBase::FindWeaponByName("ZERO"), nullptr);
  EXPECT_TRUE(test::Logged("***\tAddWeapon: id 0 is no weapon, record refused (ZERO)"));
}

// A shot takes the target's armour off its damage first: a carried weapon whose hit is below the toughest cast's
// armour hurts nobody (the damage values are in the units of the casts' maximum damage).
TEST_F(DemoContentTest, EveryCarriedWeaponHurtsEveryCast) {
  LoadCastsAndWeapons();
  float armour = 0;
  for (const sCastRecord* c = cBase::Casts; c; c = c->next) armour = std::fmax(armour, c->armor);
  ASSERT_GT(armour, 0.0f);
  for (const char* w : {"M4", "DESERTEAGLE", "GRENADE", "T_RSB80", "EMP", "FK0", "FK1", "M2_360"}) {
    const std::string text = test::ReadFile(dir.File(std::string("Weapons/") + w + "/weapon1.option"));
    const size_t at = text.find("damage ");
    ASSERT_NE(at, std::string::npos) << w;
    const float damage = std::strtof(text.c_str() + at + 7, nullptr);
    EXPECT_GT(damage, 10 * armour) << w;
  }
}

// What explodes (a thrown charge, a missile) grows its blast from the inner to the outer of its two ranges and
// deals its second damage at the centre, its first at the edge: an outer range of hundreds of metres hurt every
// exposed soldier across the level, and a first figure above the second hurt more at the edge than at the centre.
TEST_F(DemoContentTest, EveryBlastIsLocalAndStrongestAtItsCentre) {
  int blasts = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.File("Weapons"))) {
    if (entry.path().extension() != ".option") continue;
    const std::string text = test::ReadFile(entry.path().string());
    char type[32] = {};
    float inner = 0, outer = 0, first = 0, second = 0;
    const size_t t = text.find("type "), r = text.find("range "), d = text.find("damage ");
    if (t == std::string::npos || std::sscanf(text.c_str() + t, "type %31s", type) != 1) continue;
    if (std::strcmp(type, "granade") && std::strcmp(type, "missile") && std::strcmp(type, "homingMissile")) continue;
    SCOPED_TRACE(entry.path().string());
    ASSERT_NE(r, std::string::npos);
    ASSERT_NE(d, std::string::npos);
    ASSERT_EQ(std::sscanf(text.c_str() + r, "range %f %f", &inner, &outer), 2);
    ASSERT_EQ(std::sscanf(text.c_str() + d, "damage %f %f", &first, &second), 2);
    EXPECT_LE(inner, outer);
    EXPECT_LE(outer, 15.0f);
    EXPECT_GE(second, first);
    ++blasts;
  }
  EXPECT_GE(blasts, 5);  // grenade, mine, charge, launcher round, rocket
}
