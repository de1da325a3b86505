// The client's handling of the server's record messages: each legitimate message packed by the server's packer and
// read here shows its effect on the records, the HUD and the plug-in; each hostile variant of a message changes
// nothing and counts its drop.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <sstream>

#include "game/GameplayFiles.h"
#include "game/NetPlayerScoreState.h"
#include "game/ServerMessages.h"
#include "kernel/Events.h"
#include "tests/game/ClientReaderFixture.h"

namespace test {
namespace {

// Runs the client's handlers for the server's record messages through two tables and a set of
// single tests. Rows of the first table mostly use the server's own packers, and name the state
// lines, HUD lines and plug-in notices the message must bring. Rows of the second spoil a
// well-formed message and must leave the state as it was, with a single drop counted. The single
// tests cover late messages, repeats, logs, events and the clock. Rows hold functions instead of
// finished runs, because the tables are built before a match exists.
const std::string S = "\xA7";
// The marker stands apart in S because a hex escape takes in every hex digit that follows it: in
// one literal, the 0 of 0xFFFF0F0F would become part of the escape.
const std::string RED = S + "0xFFFF0F0F" + S;
const std::string GREEN = S + "0xFF0FFF0F" + S;
const std::string GREY = S + "0xFF7F7F7F" + S;
const std::string LIGHT_GREEN = S + "0xFF7FFF7F" + S;

// A run the way the server sends it: whatever the packer appended to an empty message object, then MSG_END.
cNetBuffer Packed(const std::function<void(sNetMessage*)>& pack) {
  // The packer itself puts the channel in front of an empty message, which is why none is written
  // here although one is read away below.
  sNetMessage message{0, 0, 0, {}};
  message.buffer.SetMaxSizeBits(GAME_RUN_MAX_BITS);
  pack(&message);
  cNetBuffer b;
  b.SetMaxSizeBits(cNetBuffer::AREA_BITS);
  b.WriteNetBuffer(&message.buffer);
  b.WriteUnsignedINT(MSG_END, MSG_ID_BITS);
  b.BeginRead();
  b.ReadUnsignedINT(MSG_CHANNEL_BITS);
  return b;
}

// As a set, the lines can be looked up one by one whatever their order; a line that occurs twice
// counts once.
std::set<std::string> Lines(const std::string& text) {
  std::set<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.insert(line);
  return out;
}

sWeaponRecord* Rifle() { return cBase::FindWeaponById(44); }

// Well-formed messages of the fixture's match that the client applies; the hostile rows change one field each.
sGameMessage EmptyPairs(sGameMessage m, int from) {
  // Slot 15 with weapon 0 is an empty pair in the message and becomes -1:- in the records. The
  // caller passes the number of pairs it has already filled as from, so the message ends up with
  // all WEAPON_PAIRS.
  for (int i = from; i < WEAPON_PAIRS; ++i) m.U(15).U(0);
  return m;
}
// Values by index: 0 id, 1 player slot, 2 team, 3 cast, 4 respawn point, 5 object number, 6
// current entry, then slot and weapon of each pair from 7 on. The hostile rows address fields by
// these numbers, so a field added here shifts them. The text is the player's name and has to match
// that of slot 4, or the message is passed over as late.
sGameMessage SoldierMsg() {
  sGameMessage m(MSG_SV_CREATE_SOLDIER);
  m.U(200).U(4).U(TEAM_RED).U(30).U(11).U(9).U(0).U(0).U(44);
  return EmptyPairs(m, 1).Text("P4");
}
// Texts are counted apart from values: the name is text 0, while the values are 0 id, 1
// capturable, 2 team, 3 to 5 position and 6 size.
sGameMessage BaseMsg() {
  return sGameMessage(MSG_SV_CREATE_BASE).U(9).Text("Ridge").U(0).U(TEAM_SPECTATOR).F(5).F(6).F(7).F(25);
}
// Value 0 is the id, 1 to 6 are position and direction, 7 the seat mask, 8 team, 9 object number,
// 10 damage, 11 armor, 12 protected seats, 13 respawn time and 14 alive. The texts are base,
// vehicle and weapon, in that order.
sGameMessage VehicleMsg() {
  sGameMessage m(MSG_SV_CREATE_VEHICLE);
  m.U(40).Text("GreenBase").Text("Car").F(1).F(2).F(3).F(0).F(0).F(1).U(5).U(TEAM_GREEN).U(12).F(300).F(0.5f);
  return m.Text("Rifle").U(2).U(5000).U(1);
}
// Values keep the indexes of VehicleMsg, but without a base name the texts move up: 0 is the
// vehicle and 1 the weapon.
sGameMessage TdmVehicleMsg() {
  sGameMessage m(MSG_SV_CREATE_TDM_VEHICLE);
  m.U(41).Text("Car").F(1).F(2).F(3).F(0).F(0).F(1).U(5).U(TEAM_GREEN).U(12).F(300).F(0.5f);
  return m.Text("").U(2).U(5000).U(1);
}
// Value 0 is the id, 1 the team, 2 to 7 position and direction. TdmPointMsg uses the same numbers
// and has no base name.
sGameMessage PointMsg() {
  return sGameMessage(MSG_SV_CREATE_RESPAWN_POINT).U(31).Text("GreenBase").U(TEAM_GREEN).F(4).F(5).F(6).F(0).F(0).F(-1);
}
sGameMessage TdmPointMsg() {
  return sGameMessage(MSG_SV_CREATE_TDM_RESPAWN_POINT).U(32).U(TEAM_RED).F(7).F(8).F(9).F(0).F(1).F(0);
}
sGameMessage HkMsg() { return sGameMessage(MSG_SV_CREATE_HK).U(8).F(9).F(10).F(11).F(1).F(0).F(0).U(2); }
// The message object holds nine pairs whatever the count in value 1 says. They fill values 2 to 19
// (2 + 9 * 2 = 20), so damage and armor are 20 and 21, and the side is 22.
sGameMessage CastMsg() {
  sGameMessage m(MSG_SV_CREATE_CAST);
  m.U(33).Text("Scout").Text("Casts\\Scout\\Fps").Text("Casts\\Scout\\Tps").U(2).U(0).U(44).U(1).U(0);
  for (int i = 2; i < WEAPON_PAIRS; ++i) m.U(0).U(0);
  return m.F(150).F(0.25f).U(1);
}
sGameMessage WeaponMsg() { return sGameMessage(MSG_SV_CREATE_WEAPON).U(45).Text("Pistol"); }
sGameMessage CapturedMsg() { return sGameMessage(MSG_SV_BASE_CAPTURED).U(2).U(3).U(TEAM_GREEN); }
sGameMessage TeamScoreMsg() { return sGameMessage(MSG_SV_TEAM_SCORE).U(TEAM_GREEN).S(4); }
sGameMessage PlayerScoreMsg() { return sGameMessage(MSG_SV_PLAYER_SCORE).U(2).S(12); }
sGameMessage LeaderMsg() { return sGameMessage(MSG_SV_LEADER).S(5); }

// Takes the message by value and returns the changed copy, so calls can be nested to change more
// than one field. The index has to name a field of the matching kind; nothing here checks it.
sGameMessage WithU(sGameMessage m, int index, u32 v) {
  m.values[index].u = v;
  return m;
}
sGameMessage WithS(sGameMessage m, int index, s32 v) {
  m.values[index].s = v;
  return m;
}
sGameMessage WithF(sGameMessage m, int index, float v) {
  m.values[index].f = v;
  return m;
}
sGameMessage WithText(sGameMessage m, int index, const char* text) {
  m.texts[index] = text;
  return m;
}

// Its using-declaration makes the protected ClientRun public, because the row functions stand
// outside the class and call it. SetUp also installs the plug-in and empties its recorded calls,
// so a test counts notices from its own start.
class ClientRecords : public cClientReaderTest {
 public:
  using cClientReaderTest::ClientRun;

 protected:
  void SetUp() override {
    cClientReaderTest::SetUp();
    ResetClientSide();
    UsePlugin();
    plugin.calls.clear();
  }
  void TearDown() override {
    ResetClientSide();
    cClientReaderTest::TearDown();
  }
  static void ResetClientSide() {
    // These globals outlive a test. Expected lines such as "zoom 1 clock 0 at 0 wave 0" rely on
    // the values set here, where -1 means no leader.
    LeaderPlayerId = -1;
    RespawnClock = {};
    RespawnWaveNotice = 0;
    TargetZoom = 1.0f;
  }
  std::vector<std::string> NewHudLines(size_t from) const {
    // The caller passes the number of lines it saw before the read as from, so lines printed
    // earlier are left out.
    return std::vector<std::string>(hud.lines.begin() + long(from), hud.lines.end());
  }
};

// ---------------------------------------------------------------------------------------------------------------
// Legitimate messages

struct sLegitRow {
  const char* name;
  // May be null. Runs before the first snapshot, so what it changes does not count as gained.
  std::function<void()> setup;
  // Called inside the test, once the match stands and setup has run; a run that uses Rifle, for
  // one, needs the registered weapon.
  std::function<cNetBuffer()> run;
  std::vector<std::string> state;   // lines the client's state gains
  std::vector<std::string> hud;     // HUD lines, in order
  std::vector<std::string> plugin;  // plug-in notices, in order
};

cNetBuffer CreateSoldierRun(int team, int cast) {
  return Packed([&](sNetMessage* m) {
    // The pairs are marked unused first and then two are filled: weapon 44 in slot 0, and slot 2
    // without a weapon.
    sWeaponIdPair weapons[WEAPON_PAIRS];
    for (sWeaponIdPair& w : weapons) w = {-1, 0};
    weapons[0] = {0, 44};
    weapons[1] = {2, 0};
    // After the cast come respawn point 21, object number 9 and current entry 1, which the
    // expected lines show as "entry 1", "object 9" and "point 21".
    ServerSendCreateSoldier(nullptr, m, 200, 4, team, cast, 21, 9, 1, weapons, "P4");
  });
}

// The cast must be registered before the soldier's message is read, as an unknown cast is refused.
// A failed ASSERT in a helper leaves the helper alone and not the test that called it, though the
// failure is still recorded.
void RegisterBrannoc() { ASSERT_EQ(AddCast(31, "Brannoc", "F\\", "T\\", 0, nullptr, 100, 0, 1), 31); }

cNetBuffer VehicleRun(bool tdm) {
  return Packed([&](sNetMessage* m) {
    // Wheels are no part of the message. The 4 wheels in the expected lines come from the
    // vehicle's game-play file, which those rows write before the read.
    sVehicleRecord v{};
    v.id = tdm ? 41 : 40;
    v.name = const_cast<char*>("Car");
    v.spawnPosition = cVector(1, 2, 3);
    v.spawnDirection = cVector(0, 0, 1);
    v.seatMask = 5;
    v.team = TEAM_GREEN;
    v.objectNumber = 12;
    v.maxDamage = 300;
    v.armor = 0.5f;
    v.weapon = Rifle();
    v.protectedSeats = 2;
    v.respawnTime = 5000;
    v.alive = 1;
    if (tdm)
      ServerSendCreateTdmVehicle(nullptr, m, &v);
    else
      ServerSendCreateVehicle(nullptr, m, &v, "GreenBase");
  });
}

cNetBuffer BaseRun(int capturable) {
  return Packed([&](sNetMessage* m) {
    sBaseRecord b{};
    b.id = 9;
    b.name = const_cast<char*>("Ridge");
    b.capturable = capturable;
    // A base that no side holds has TEAM_SPECTATOR as its team, which the state prints as team 2.
    b.team = TEAM_SPECTATOR;
    b.position = cVector(5, 6, 7);
    b.size = 25;
    ServerSendCreateBase(nullptr, m, &b);
  });
}

// The form in which ClientState prints the pairs of CreateSoldierRun: nine of them, an unused one
// as -1:-.
const std::string SOLDIER_WEAPONS = " 0:44 2:- -1:- -1:- -1:- -1:- -1:- -1:- -1:-";

// The zoom rows belong together: a local red soldier of cast 30 and a local green one of cast 31
// get 0.5, while a local green one of cast 30 keeps 1. The vectors are compared exactly, so a row
// with an empty HUD or plug-in list also demands that nothing is printed or reported.
const std::vector<sLegitRow>& LegitRows() {
  static const std::vector<sLegitRow> rows = {
      {"RemoteSoldierJoinsAnotherTeam",
       [] { cBase::PlayerSlots[4].respawnRequested = 1; },
       [] { return CreateSoldierRun(TEAM_GREEN, 30); },
       {"rec slot 4 team 1", "slot 4 score 0 deaths 0 ping 0 respawn 0",
        "rec soldier 200 team 1 cast 30 entry 1 remote 1 object 9 point 21 view 1 slot 4" + SOLDIER_WEAPONS},
       {GREY + "P4 u103 " + GREEN + "a07a" + GREY + " u104"},
       {}},
      {"LocalSoldierOfTeamRedZooms",
       [] { LocalPlayerSlot = 4; },
       [] { return CreateSoldierRun(TEAM_RED, 30); },
       {"rec local 200 viewed 200 zoom 0.5 clock 0 at 0 wave 0",
        "rec soldier 200 team 0 cast 30 entry 1 remote 0 object 9 point 21 view 0 slot 4" + SOLDIER_WEAPONS},
       {"a08a:" + LIGHT_GREEN + " P4 u103a"},
       {}},
      {"LocalBrannocZooms",
       [] {
         // The message is for slot 4, so this makes its soldier the local one, and the local and
         // viewed soldier and the zoom come into play.
         LocalPlayerSlot = 4;
         RegisterBrannoc();
       },
       [] { return CreateSoldierRun(TEAM_GREEN, 31); },
       {"rec local 200 viewed 200 zoom 0.5 clock 0 at 0 wave 0", "rec slot 4 team 1"},
       {GREY + "P4 u103 " + GREEN + "a07a" + GREY + " u104", "a07a:" + LIGHT_GREEN + " P4 u103a"},
       {}},
      {"LocalHunterOfTeamGreenKeepsItsZoom",
       [] { LocalPlayerSlot = 4; },
       [] { return CreateSoldierRun(TEAM_GREEN, 30); },
       {"rec local 200 viewed 200 zoom 1 clock 0 at 0 wave 0",
        "rec soldier 200 team 1 cast 30 entry 1 remote 0 object 9 point 21 view 0 slot 4" + SOLDIER_WEAPONS},
       {GREY + "P4 u103 " + GREEN + "a07a" + GREY + " u104", "a07a:" + LIGHT_GREEN + " P4 u103a"},
       {}},
      {"KillByAPlayer",
       nullptr,
       [] { return Packed([](sNetMessage* m) { ServerSendKill(nullptr, m, 11, 3); }); },
       {"slot 1 score 0 deaths 1 ping 0 respawn 0"},
       {"a08a:" + S + "0xFFFF7F7F" + S + " P1 u111a P2."},
       {}},
      {"KillWithoutAPlayerIsMinusOne",
       nullptr,
       [] { return Packed([](sNetMessage* m) { ServerSendKill(nullptr, m, 11, 0xFFFF); }); },
       {"slot 1 score 0 deaths 1 ping 0 respawn 0"},
       {"a08a:" + S + "0xFFFF7F7F" + S + " P1 u111b"},
       {}},
      {"KillerFFFEIsMinusTwo",
       nullptr,
       [] { return Packed([](sNetMessage* m) { ServerSendKill(nullptr, m, 11, 0xFFFE); }); },
       {"slot 1 score 0 deaths 1 ping 0 respawn 0"},
       {"a08a:" + S + "0xFFFF7F7F" + S + " P1 u110"},
       {}},
      {"CapturableBase",
       nullptr,
       [] { return BaseRun(1); },
       {"rec base 9 'Ridge' capturable 1 at 5,6,7 size 25", "base 9 team 2"},
       {},
       {"OnBaseAdded"}},
      {"MainBase",
       nullptr,
       [] { return BaseRun(0); },
       {"rec base 9 'Ridge' capturable 0 at 5,6,7 size 25"},
       {},
       {"OnBaseAdded"}},
      {"Leader",
       nullptr,
       [] { return Packed([](sNetMessage* m) { ServerSendLeader(nullptr, m, 5); }); },
       {"rec match leader 5 scene 1"},
       {},
       {}},
      {"VehicleWithItsFile",
       [] { WriteFile("Vehicles/Car/Gameplay.dat", "cVehicle { }"); },
       [] { return VehicleRun(false); },
       {"rec vehicle 40 'Car' at 1,2,3 dir 0,0,1 seats 5 team 1 object 12 damage 300 armor 0.5 protected 2 respawn "
        "5000 alive 1 weapon 44 wheels 4 base 'GreenBase'"},
       {},
       {"OnVehicleAdded"}},
      {"TdmVehicleWithItsFile",
       [] {
         // The first vehicle of team deathmatch also has a base reported to the plug-in, ahead of
         // the vehicle, hence the two notices this row expects.
         cBase::CurrentGameMode = GAME_MODE_TDM;
         WriteFile("Vehicles/Car/Gameplay.dat", "cVehicle { }");
       },
       [] { return VehicleRun(true); },
       {"rec vehicle 41 'Car' at 1,2,3 dir 0,0,1 seats 5 team 1 object 12 damage 300 armor 0.5 protected 2 respawn "
        "5000 alive 1 weapon 44 wheels 4 tdm"},
       {},
       {"OnBaseAdded", "OnVehicleAdded"}},
      {"RespawnPoint",
       nullptr,
       [] {
         return Packed([](sNetMessage* m) {
           const sRespawnPoint p{31, TEAM_GREEN, cVector(4, 5, 6), cVector(0, 0, -1), 0, nullptr};
           ServerSendCreateRespawnPoint(nullptr, m, &p, "GreenBase");
         });
       },
       {"rec point 31 GreenBase team 1 at 4,5,6 dir 0,0,-1"},
       {},
       {}},
      {"TdmRespawnPoint",
       nullptr,
       [] {
         return Packed([](sNetMessage* m) {
           const sRespawnPoint p{32, TEAM_RED, cVector(7, 8, 9), cVector(0, 1, 0), 0, nullptr};
           ServerSendCreateTdmRespawnPoint(nullptr, m, &p);
         });
       },
       {"rec point 32 tdm team 0 at 7,8,9 dir 0,1,0"},
       {},
       {}},
      {"SceneStateDone",
       [] { cBase::SceneStateLoaded = 0; },
       [] { return ClientRecords::ClientRun({sGameMessage(MSG_SV_SCENE_STATE_DONE)}); },
       {"rec match leader -1 scene 1"},
       {},
       {}},
      {"CaptureSeenByTheCapturingTeam",
       [] { LocalPlayerSlot = 2; },
       [] { return Packed([](sNetMessage* m) { ServerSendBaseCaptured(nullptr, m, 2, 3, TEAM_GREEN); }); },
       {"base 3 team 1"},
       {GREEN + "P2" + LIGHT_GREEN + ": Hill u105"},
       {}},
      {"CaptureUnseenByTheOtherTeam",
       [] { LocalPlayerSlot = 0; },
       [] { return Packed([](sNetMessage* m) { ServerSendBaseCaptured(nullptr, m, 2, 3, TEAM_GREEN); }); },
       {"base 3 team 1"},
       {},
       {}},
      {"CaptureByAFreeSlotPrintsNothing",
       [] { LocalPlayerSlot = 2; },
       [] { return Packed([](sNetMessage* m) { ServerSendBaseCaptured(nullptr, m, 10, 3, TEAM_GREEN); }); },
       {"base 3 team 1"},
       {},
       {}},
      {"BaseNeutralAgainSeenByASpectator",
       [] {
         // The line about a base that turns neutral goes to spectators, so the local player is
         // made one.
         cBase::PlayerSlots[4].team = TEAM_SPECTATOR;
         LocalPlayerSlot = 4;
       },
       [] { return Packed([](sNetMessage* m) { ServerSendBaseCaptured(nullptr, m, 0, 1, TEAM_SPECTATOR); }); },
       {"base 1 team 2"},
       {RED + "a08a" + LIGHT_GREEN + ": u106 RedBase."},
       {}},
      {"TeamScore",
       nullptr,
       [] { return Packed([](sNetMessage* m) { ServerSendTeamScore(nullptr, m, TEAM_GREEN, -7); }); },
       {"team 1 score -7"},
       {},
       {}},
      {"PlayerScoreAppliedOnTheListenServerToo",
       [] { ASSERT_EQ(IsServer, 1); },
       [] {
         // The score state writes its own run with the channel in front, so Packed is not used
         // here and just the channel is read away.
         cNetPlayerScoreState scores;
         scores.Set(2, 12);
         cNetBuffer b;
         b.SetMaxSizeBits(cNetBuffer::AREA_BITS);
         scores.Pack(&b);
         b.BeginRead();
         b.ReadUnsignedINT(MSG_CHANNEL_BITS);
         return b;
       },
       {"slot 2 score 12 deaths 0 ping 0 respawn 0"},
       {},
       {}},
      {"RespawnClock",
       nullptr,
       [] { return Packed([](sNetMessage* m) { ServerSendRespawnClock(nullptr, m, 3000); }); },
       {"rec local 0 viewed 0 zoom 1 clock 3000 at 500000 wave 0"},
       {},
       {}},
      {"RespawnWave",
       nullptr,
       [] { return ClientRecords::ClientRun({sGameMessage(MSG_SV_RESPAWN_WAVE).U(9999)}); },
       {"rec local 0 viewed 0 zoom 1 clock 9999 at 500000 wave 1"},
       {},
       {}},
      {"Hk",
       nullptr,
       [] {
         return Packed([](sNetMessage* m) {
           sHkRecord h{};
           h.id = 8;
           h.spawnPosition = cVector(9, 10, 11);
           h.spawnDirection = cVector(1, 0, 0);
           h.objectNumber = 2;
           ServerSendCreateHk(nullptr, m, &h);
         });
       },
       {"rec hk 8 at 9,10,11 dir 1,0,0 object 2"},
       {},
       {"OnHkAdded"}},
      {"CastWithMaximumDamageBeforeArmor",
       nullptr,
       [] {
         return Packed([](sNetMessage* m) {
           sCastRecord c{};
           c.id = 33;
           c.name = const_cast<char*>("Scout");
           c.fpsFolder = const_cast<char*>("Casts\\Scout\\Fps");
           c.tpsFolder = const_cast<char*>("Casts\\Scout\\Tps");
           c.side = 1;
           c.weaponCount = 2;
           // Needed because the zeroed record would otherwise claim slot 0 in all nine pairs
           // instead of leaving them unused.
           for (sWeaponPair& w : c.weapons) w = {-1, nullptr};
           c.weapons[0] = {0, Rifle()};
           // A slot without a weapon is still a pair: it counts toward weaponCount 2 and prints as
           // 1:-.
           c.weapons[1] = {1, nullptr};
           c.maxDamage = 150;
           c.armor = 0.25f;
           ServerSendCreateCast(nullptr, m, &c);
         });
       },
       {"rec cast 33 'Scout' 'Casts\\Scout\\Fps' 'Casts\\Scout\\Tps' side 1 damage 150 armor 0.25 weapons 2 0:44 1:- "
        "-1:- -1:- -1:- -1:- -1:- -1:- -1:-"},
       {},
       {"OnCastAdded"}},
      {"Weapon",
       nullptr,
       [] {
         return Packed([](sNetMessage* m) {
           sWeaponRecord w{45, const_cast<char*>("Pistol"), 0, 0, 0, 0, 0, nullptr};
           ServerSendCreateWeapon(nullptr, m, &w);
         });
       },
       {"rec weapon 45 'Pistol'"},
       {},
       {"OnWeaponAdded"}},
  };
  return rows;
}

// GoogleTest finds this overload through the namespace of the row type and prints the name in its
// messages instead of the bytes of the struct.
void PrintTo(const sLegitRow& row, std::ostream* out) { *out << row.name; }

class ClientRecordsLegit : public ClientRecords, public testing::WithParamInterface<sLegitRow> {};

TEST_P(ClientRecordsLegit, AppliesTheServersDecision) {
  const sLegitRow& row = GetParam();
  if (row.setup) row.setup();
  // Taken after setup, so a line counts as gained only if the message brought it.
  const std::set<std::string> before = Lines(ClientState());
  const size_t hudBefore = hud.lines.size();
  // Notices that setup may have caused are not the message's and must not be compared.
  plugin.calls.clear();
  Read(row.run());
  const std::set<std::string> after = Lines(ClientState());
  for (const std::string& line : row.state) {
    EXPECT_TRUE(after.count(line)) << "missing: " << line << "\nstate:\n" << ClientState();
    // A line that was there before would be found even if the handler did nothing, so it has to be
    // new.
    EXPECT_FALSE(before.count(line)) << "already there: " << line;
  }
  EXPECT_EQ(NewHudLines(hudBefore), row.hud);
  EXPECT_EQ(plugin.calls, row.plugin);
  for (int r = 0; r < SERVER_DROP_REASONS; ++r) EXPECT_EQ(Dropped(eServerDrop(r)), 0) << "reason " << r;
}

// The row names become test names, so they have to be unique and consist of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Messages, ClientRecordsLegit, testing::ValuesIn(LegitRows()),
                         [](const testing::TestParamInfo<sLegitRow>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------------
// Hostile messages: each changes nothing and counts one drop of its reason.

struct sHostileRow {
  // Owns its text, unlike the name in sLegitRow, since the loops in HostileRows put names
  // together, such as BaseFloat3Nan.
  std::string name;
  std::function<cNetBuffer()> run;
  eServerDrop reason;
};

// The lambda keeps its own copy of the message, since m is usually a temporary that is gone by the
// time the test runs.
sHostileRow Row(std::string name, const sGameMessage& m, eServerDrop reason) {
  return {std::move(name), [m] { return ClientRecords::ClientRun({m}); }, reason};
}

const std::string& LongName() {
  // Nothing is wrong with these 1000 letters but their number. Being static, the string keeps the
  // pointer from c_str() valid after the rows are built.
  static const std::string name(1000, 'a');
  return name;
}

// A null text stands for LongName, which HostileRows fills in.
struct sNameCase {
  const char* name;
  const char* text;
  bool objectNameRefuses;  // a base name is no path: only length and control bytes refuse it
};
// The control case is written as two literals because the b is a hex digit too and would otherwise
// be read as part of the escape.
const sNameCase BadNames[] = {
    {"Long", nullptr, true}, {"Parent", "..\\..\\x", false}, {"Drive", "C:x", false}, {"Control", "a\x01" "b", true}};

// The message function builds a fresh well-formed message for each row, and text is an index into
// its texts, which are numbered apart from its values.
struct sTextField {
  const char* name;
  sGameMessage (*message)();
  int text;
  bool objectName;
};
// Three of the eleven are base names and get two bad names each, the other eight get all four: 3 *
// 2 + 8 * 4 = 38 rows.
const sTextField TextFields[] = {
    {"BaseName", BaseMsg, 0, true},           {"VehicleBase", VehicleMsg, 0, true},
    {"VehicleName", VehicleMsg, 1, false},    {"VehicleWeapon", VehicleMsg, 2, false},
    {"TdmVehicleName", TdmVehicleMsg, 0, false}, {"TdmVehicleWeapon", TdmVehicleMsg, 1, false},
    {"PointBase", PointMsg, 0, true},         {"CastName", CastMsg, 0, false},
    {"CastFps", CastMsg, 1, false},           {"CastTps", CastMsg, 2, false},
    {"WeaponName", WeaponMsg, 0, false},
};

// The range starts at value index first and covers count values, so it has to follow any change in
// the field order of the message builders above.
struct sFloatField {
  const char* name;
  sGameMessage (*message)();
  int first;
  int count;
};
// Base covers values 3 to 6, the position and the size. Together the entries name 40 floats, each
// tried with three bad values, which makes 120 rows.
const sFloatField FloatFields[] = {
    {"Base", BaseMsg, 3, 4},       {"Vehicle", VehicleMsg, 1, 6},        {"VehicleDamage", VehicleMsg, 10, 2},
    {"TdmVehicle", TdmVehicleMsg, 1, 6}, {"TdmVehicleDamage", TdmVehicleMsg, 10, 2}, {"Point", PointMsg, 2, 6},
    {"TdmPoint", TdmPointMsg, 2, 6}, {"Hk", HkMsg, 1, 6},             {"CastDamage", CastMsg, 20, 2},
};

// A cast whose weapon count (15) is beyond the nine pairs: nothing after it can be read.
cNetBuffer CastCountRun() {
  cNetBuffer b;
  b.SetMaxSizeBits(cNetBuffer::AREA_BITS);
  b.WriteUnsignedINT(NET_CHANNEL_GAME, MSG_CHANNEL_BITS);
  b.WriteUnsignedINT(MSG_SV_CREATE_CAST, MSG_ID_BITS);
  b.WriteUnsignedINT(33, 16);
  // Each text goes out byte by byte and ends with a zero byte.
  for (const char* text : {"Scout", "F", "T"}) {
    for (const char* c = text; *c; ++c) b.WriteUnsignedINT(u8(*c), 8);
    b.WriteUnsignedINT(0, 8);
  }
  // The count field is 4 bits wide, so 15 is the largest number it can carry, six more than there
  // are pairs.
  b.WriteUnsignedINT(15, 4);
  // Fifteen pairs of 20 bits, 300 bits in all, really follow, so the pairs are not cut short and
  // the refusal rests on the count.
  for (int i = 0; i < 15; ++i) b.WriteUnsignedINT(0, 20);
  b.WriteUnsignedINT(MSG_END, MSG_ID_BITS);
  b.BeginRead();
  b.ReadUnsignedINT(MSG_CHANNEL_BITS);
  return b;
}

// Each row would be applied but for what it spoils, which ties the drop to that field.
// SecondSoldierForASlot changes the name to P1 along with the slot, because with the wrong name
// the message would be passed over as late instead of being refused.
std::vector<sHostileRow> HostileRows() {
  std::vector<sHostileRow> rows = {
      // Slots: the wire allows 0..63 (or 0..65535); a free slot has no record to change.
      Row("SoldierSlot63", WithU(SoldierMsg(), 1, 63), DROP_SLOT),
      Row("CapturedSlot63", WithU(CapturedMsg(), 0, 63), DROP_SLOT),
      Row("CapturedSlot65535", WithU(CapturedMsg(), 0, 65535), DROP_SLOT),
      Row("PlayerScoreSlot63", WithU(PlayerScoreMsg(), 0, 63), DROP_SLOT),
      Row("Leader32", WithS(LeaderMsg(), 0, 32), DROP_SLOT),
      Row("LeaderMinus2", WithS(LeaderMsg(), 0, -2), DROP_SLOT),
      // Teams 0..2.
      Row("SoldierTeam3", WithU(SoldierMsg(), 2, 3), DROP_RANGE),
      Row("BaseTeam3", WithU(BaseMsg(), 2, 3), DROP_RANGE),
      Row("VehicleTeam3", WithU(VehicleMsg(), 8, 3), DROP_RANGE),
      Row("TdmVehicleTeam3", WithU(TdmVehicleMsg(), 8, 3), DROP_RANGE),
      Row("PointTeam3", WithU(PointMsg(), 1, 3), DROP_RANGE),
      Row("TdmPointTeam3", WithU(TdmPointMsg(), 1, 3), DROP_RANGE),
      Row("CapturedTeam3", WithU(CapturedMsg(), 2, 3), DROP_RANGE),
      Row("TeamScoreTeam3", WithU(TeamScoreMsg(), 0, 3), DROP_RANGE),
      // Weapons: entries 0..8, slots 0..8 or empty, ids registered.
      Row("SoldierEntry15", WithU(SoldierMsg(), 6, 15), DROP_RANGE),
      Row("SoldierWeaponSlot12", WithU(SoldierMsg(), 7, 12), DROP_RANGE),
      Row("SoldierUnknownWeapon", WithU(SoldierMsg(), 8, 999), DROP_RANGE),
      Row("CastWeaponSlot12", WithU(CastMsg(), 2, 12), DROP_RANGE),
      Row("CastUnknownWeapon", WithU(CastMsg(), 3, 999), DROP_RANGE),
      {"CastWeaponCount15", CastCountRun, DROP_RANGE},
      Row("CastSide2", WithU(CastMsg(), 22, 2), DROP_RANGE),
      // Object numbers 1..254.
      Row("SoldierObject0", WithU(SoldierMsg(), 5, 0), DROP_RANGE),
      Row("SoldierObject255", WithU(SoldierMsg(), 5, 255), DROP_RANGE),
      Row("VehicleObject0", WithU(VehicleMsg(), 9, 0), DROP_RANGE),
      Row("VehicleObject255", WithU(VehicleMsg(), 9, 255), DROP_RANGE),
      Row("TdmVehicleObject255", WithU(TdmVehicleMsg(), 9, 255), DROP_RANGE),
      Row("HkObject0", WithU(HkMsg(), 7, 0), DROP_RANGE),
      Row("HkObject255", WithU(HkMsg(), 7, 255), DROP_RANGE),
      // Sizes 0..10,000 and a respawn delay of at most an hour.
      Row("BaseSizeNegative", WithF(BaseMsg(), 6, -1), DROP_RANGE),
      Row("BaseSize20000", WithF(BaseMsg(), 6, 20000), DROP_RANGE),
      Row("VehicleRespawnOverAnHour", WithU(VehicleMsg(), 13, 3600001), DROP_RANGE),
      Row("TdmVehicleRespawnOverAnHour", WithU(TdmVehicleMsg(), 13, 3600001), DROP_RANGE),
      // Soldiers the records could not take.
      Row("SoldierUnknownCast", WithU(SoldierMsg(), 3, 77), DROP_RANGE),
      Row("SecondSoldierForASlot", WithText(WithU(SoldierMsg(), 1, 1), 0, "P1"), DROP_STATE),
      Row("SoldierIdInUse", WithU(SoldierMsg(), 0, 12), DROP_SOLDIER),
      Row("SoldierId0", WithU(SoldierMsg(), 0, 0), DROP_SOLDIER),
      Row("CaptureOfAnUnknownBase", WithU(CapturedMsg(), 1, 99), DROP_RANGE),
  };
  // Base names get the Long and Control cases alone; the other texts get Parent and Drive as well.
  for (const sTextField& f : TextFields)
    for (const sNameCase& n : BadNames)
      if (!f.objectName || n.objectNameRefuses)
        rows.push_back(Row(std::string(f.name) + n.name, WithText(f.message(), f.text, n.text ? n.text : LongName().c_str()),
                           DROP_RANGE));
  // The three values need different checks. NaN fails every ordered comparison and can slip
  // through a test for too small or too large, while 1e30 is finite, so asking for a finite number
  // does not refuse it.
  const std::pair<const char*, float> badFloats[] = {
      {"Nan", std::numeric_limits<float>::quiet_NaN()}, {"Inf", std::numeric_limits<float>::infinity()}, {"1e30", 1e30f}};
  // For Base, i runs from 3 to 6 and gives the rows BaseFloat3Nan, BaseFloat3Inf, BaseFloat31e30
  // and so on up to BaseFloat61e30.
  for (const sFloatField& f : FloatFields)
    for (int i = f.first; i < f.first + f.count; ++i)
      for (const auto& [name, value] : badFloats)
        rows.push_back(Row(std::string(f.name) + "Float" + std::to_string(i) + name, WithF(f.message(), i, value),
                           DROP_RANGE));
  return rows;
}

void PrintTo(const sHostileRow& row, std::ostream* out) { *out << row.name; }

class ClientRecordsHostile : public ClientRecords, public testing::WithParamInterface<sHostileRow> {};

TEST_P(ClientRecordsHostile, ChangesNothingAndCountsTheDrop) {
  const sHostileRow& row = GetParam();
  const std::string before = ClientState();
  const size_t hudBefore = hud.lines.size();
  Read(row.run());
  // The whole text is compared, so a handler that changes one record before it refuses the message
  // is caught.
  EXPECT_EQ(ClientState(), before);
  EXPECT_EQ(hud.lines.size(), hudBefore);
  // SetUp emptied the calls, so an entry here would come from the refused message.
  EXPECT_EQ(plugin.calls, std::vector<std::string>{});
  // One drop under the expected reason and none under the others: a message counted twice, or
  // under a second reason as well, fails.
  for (int r = 0; r < SERVER_DROP_REASONS; ++r)
    EXPECT_EQ(Dropped(eServerDrop(r)), r == row.reason ? 1 : 0) << "reason " << r;
  EXPECT_EQ(LogCount("----\tClient dropped MSG_SV_"), 1);
}

INSTANTIATE_TEST_SUITE_P(Messages, ClientRecordsHostile, testing::ValuesIn(HostileRows()),
                         [](const testing::TestParamInfo<sHostileRow>& info) { return info.param.name; });

// The hostile rows are single-field changes of these messages, which the client takes as they are.
TEST_F(ClientRecords, TheHostileRowsBaseMessagesAreApplied) {
  // The messages are read one after another into the same match, so each still has to change
  // something after those before it.
  for (sGameMessage (*message)() : {SoldierMsg, BaseMsg, VehicleMsg, TdmVehicleMsg, PointMsg, TdmPointMsg, HkMsg, CastMsg,
                                    WeaponMsg, CapturedMsg, TeamScoreMsg, PlayerScoreMsg, LeaderMsg}) {
    const std::string before = ClientState();
    Read({message()});
    EXPECT_NE(ClientState(), before) << "message " << message().id;
  }
  for (int r = 0; r < SERVER_DROP_REASONS; ++r) EXPECT_EQ(Dropped(eServerDrop(r)), 0) << "reason " << r;
}

// ---------------------------------------------------------------------------------------------------------------
// Edge cases

// A slot left or taken over by another player meanwhile: the old player's soldier (or score) changes nothing, not
// even the team, and is no refusal (the message only came late).
TEST_F(ClientRecords, ASoldierForAPlayerWhoLeftTheSlotChangesNothing) {
  cBase::SceneStateLoaded = 1;
  const std::string before = ClientState();
  // The name is not P4, the player now in slot 4, and the team is not the slot's, so a team set
  // before the name is checked would show.
  Read({WithText(WithU(SoldierMsg(), 2, TEAM_GREEN), 0, "Former")});
  // Slot 10 is a valid number but free, which is taken as late and not counted. Slot 63 in the
  // hostile rows is refused with DROP_SLOT.
  Read({WithU(SoldierMsg(), 1, 10)});
  Read({WithU(PlayerScoreMsg(), 0, 10)});  // the score of a player who left
  // What the server then says of that soldier is as late as its creation.
  Read({sGameMessage(MSG_SV_WEAPON_SELECT).U(0xc8).U(1), sGameMessage(MSG_SV_RELOAD).U(0xc8)});
  // Also covers the weapon and reload messages above, which name soldier 0xc8 (200) although it
  // was never created.
  EXPECT_EQ(ClientState(), before);
  EXPECT_EQ(cBase::PlayerSlots[4].team, TEAM_RED);
  EXPECT_EQ(LogCount("---\tCreate Soldier 0xc8 for slot 4 passed over: the player left."), 1);
  EXPECT_EQ(LogCount("---\tCreate Soldier 0xc8 for slot 10 passed over"), 1);
  for (int r = 0; r < SERVER_DROP_REASONS; ++r) EXPECT_EQ(Dropped(eServerDrop(r)), 0) << "reason " << r;
}

// A refused soldier (unknown cast) leaves the slot's team as it was, though the team change comes first.
TEST_F(ClientRecords, ARefusedSoldierKeepsTheSlotsTeam) {
  // Team and cast are both changed: with the slot's own team, a team applied too early could not
  // be told from one left alone.
  Read({WithU(WithU(SoldierMsg(), 2, TEAM_GREEN), 3, 77)});
  EXPECT_EQ(cBase::PlayerSlots[4].team, TEAM_RED);
  EXPECT_EQ(cBase::PlayerSlots[4].soldier, nullptr);
  // A change of team prints a HUD line, so an empty HUD shows that none was announced either.
  EXPECT_TRUE(hud.lines.empty());
}

TEST_F(ClientRecords, CreatingASoldierIsLogged) {
  Read({SoldierMsg()});
  // The log gives the id in hex: 0xc8 is 200.
  EXPECT_EQ(LogCount("---\tCreate Soldier 0xc8"), 1);
  ASSERT_NE(cBase::PlayerSlots[4].soldier, nullptr);
  EXPECT_EQ(cBase::PlayerSlots[4].soldier->id, 200);
}

// A team-deathmatch vehicle sent again has its game-play file read again; a base's vehicle sent again does nothing.
TEST_F(ClientRecords, ADuplicateTdmVehicleReadsItsFileAgainADuplicateVehicleDoesNot) {
  WriteFile("Vehicles/Car/Gameplay.dat", "cVehicle { }");
  Read({VehicleMsg()});
  sVehicleRecord* vehicle = cBase::FindVehicleById(40);
  ASSERT_NE(vehicle, nullptr);
  ASSERT_EQ(vehicle->wheelCount, 4);
  // Reading the file again would bring the count back to 4, so a count that stays 0 shows that the
  // file was left alone.
  vehicle->wheelCount = 0;
  Read({VehicleMsg()});
  EXPECT_EQ(vehicle->wheelCount, 0);

  cBase::CurrentGameMode = GAME_MODE_TDM;
  Read({TdmVehicleMsg()});
  sVehicleRecord* tdm = cBase::TdmBase.vehicles;
  ASSERT_NE(tdm, nullptr);
  ASSERT_EQ(tdm->wheelCount, 4);
  tdm->wheelCount = 0;
  plugin.calls.clear();
  Read({TdmVehicleMsg()});
  EXPECT_EQ(tdm->wheelCount, 4);
  // The repeat works on the record already there: no second vehicle joins the list and the plug-in
  // gets no notice.
  EXPECT_EQ(tdm->next, nullptr);
  EXPECT_TRUE(plugin.calls.empty());
}

// The server repeats its scene-state message with every full state: the scene task hears it once.
TEST_F(ClientRecords, SceneStateDoneIsAnnouncedOnce) {
  cBase::SceneStateLoaded = 0;
  sEventRecorder events({EV_MENU_SCENE_STATE});
  // Three messages in one run, with no engine step between them, so the repeats arrive before any
  // task could act on the event.
  Read({sGameMessage(MSG_SV_SCENE_STATE_DONE), sGameMessage(MSG_SV_SCENE_STATE_DONE),
        sGameMessage(MSG_SV_SCENE_STATE_DONE)});
  EXPECT_EQ(cBase::SceneStateLoaded, 1);
  EXPECT_EQ(events.Posted(), (std::vector<std::pair<u32, intptr_t>>{{EV_MENU_SCENE_STATE, 0}}));
  EXPECT_EQ(LogCount("---\tInit scene state"), 1);
}

// The local soldier's death keeps who killed it for the death view: a player (id + 1), or none for a death without
// one; another soldier's death leaves the last killer as it was.
TEST_F(ClientRecords, TheLocalSoldiersKillerIsKept) {
  // None of the results expected below is 7, so a value left untouched can be told from one
  // written.
  cBase::LocalKiller = 7;
  cBase::LocalSoldier = cBase::ViewedSoldier = cBase::FindSoldierById(11);
  Read({sGameMessage(MSG_SV_KILL).U(10).U(3)});
  EXPECT_EQ(cBase::LocalKiller, 7) << "another soldier's death";
  // Killer 3 is the player in slot 2 counted from 1, and is kept as 3. 0xFFFF and 0xFFFE, the two
  // forms of a death without a player, are both kept as 0.
  const struct {
    u32 victim, killer;
    int kept;
  } cases[] = {{11, 3, 3}, {12, 0xFFFF, 0}, {13, 0xFFFE, 0}};
  for (const auto& c : cases) {
    cBase::LocalKiller = 7;
    // Each case takes another soldier, because the one before has been killed, and sets both
    // pointers again, since the death clears the viewed one.
    cBase::LocalSoldier = cBase::ViewedSoldier = cBase::FindSoldierById(int(c.victim));
    ASSERT_NE(cBase::LocalSoldier, nullptr) << c.victim;
    Read({sGameMessage(MSG_SV_KILL).U(c.victim).U(c.killer)});
    EXPECT_EQ(cBase::LocalKiller, c.kept) << c.killer;
    EXPECT_EQ(cBase::ViewedSoldier, nullptr);
  }
}

// A joined client's respawn clock counts down from the moment its value arrived; in the frame of a wave it reads 0.
TEST_F(ClientRecords, TheRespawnClockCountsDownFromItsArrival) {
  // With IsServer at 0 the time left is taken from the received clock. The fixture's match has it
  // at 1, so it is put back at the end.
  IsServer = 0;
  Read({sGameMessage(MSG_SV_RESPAWN_CLOCK).U(3000)});
  EXPECT_EQ(cBase::GetRespawnTimeLeft(), 3000);
  // 3000 - 1200 leaves 1800. After another 5000 ms the difference would be -3200, which reads as
  // 0.
  platform::AdvanceManualClock(1200);
  EXPECT_EQ(cBase::GetRespawnTimeLeft(), 1800);
  platform::AdvanceManualClock(5000);
  EXPECT_EQ(cBase::GetRespawnTimeLeft(), 0);
  // The new clock already runs from its arrival, but the reading stays 0 until Update clears
  // RespawnWaveNotice. 500 ms later it is 20000 - 500 = 19500.
  Read({sGameMessage(MSG_SV_RESPAWN_WAVE).U(20000)});
  EXPECT_EQ(cBase::GetRespawnTimeLeft(), 0);
  cBase::Update();  // the frame of the wave ends
  EXPECT_EQ(RespawnWaveNotice, 0);
  platform::AdvanceManualClock(500);
  EXPECT_EQ(cBase::GetRespawnTimeLeft(), 19500);
  IsServer = 1;
}

// The players who see a capture's line hear its announcement: the capturing team, or spectators for a base that
// turns neutral.
TEST_F(ClientRecords, CapturesAreAnnouncedToThoseWhoSeeTheirLine) {
  // The first two fields describe the listener, the player of this machine; slot, base and team
  // are what the message carries.
  struct sCase {
    int local;
    int localTeam;
    int slot;
    int base;
    int team;
    std::vector<std::string> announced;
  };
  const sCase cases[] = {
      {2, TEAM_GREEN, 2, 3, TEAM_GREEN, {"announce 14 1"}},
      {0, TEAM_RED, 2, 3, TEAM_GREEN, {}},
      {4, TEAM_SPECTATOR, 0, 1, TEAM_SPECTATOR, {}},  // the spectators' line has no announcement
      {4, TEAM_RED, 0, 2, TEAM_SPECTATOR, {}},
  };
  // The cases share one match, so the listener's slot and team are written anew and the HUD calls
  // emptied before each read.
  for (const sCase& c : cases) {
    LocalPlayerSlot = c.local;
    cBase::PlayerSlots[c.local].team = c.localTeam;
    hud.matchCalls.clear();
    Read({sGameMessage(MSG_SV_BASE_CAPTURED).U(u32(c.slot)).U(u32(c.base)).U(u32(c.team))});
    std::vector<std::string> announced;
    // matchCalls can hold other calls too, so those that begin with "announce" are picked out;
    // rfind from position 0 looks at the beginning alone.
    for (const std::string& call : hud.matchCalls)
      if (call.rfind("announce", 0) == 0) announced.push_back(call);
    EXPECT_EQ(announced, c.announced) << "base " << c.base;
    // The base changes hands in every case, whether or not the local player hears of it.
    EXPECT_EQ(cBase::FindBaseById(c.base)->team, c.team);
  }
}

// A capture message from a flooding server logs the unknown base once, however often it comes.
TEST_F(ClientRecords, UnknownBasesAreLoggedOnceASecond) {
  platform::AdvanceManualClock(5000);  // past any line an earlier test wrote
  const std::vector<sGameMessage> run(50, WithU(CapturedMsg(), 1, 99));
  Read(run);
  // Fifty refusals at the same moment share one log line; once 1000 ms have passed, the next fifty
  // write a second.
  EXPECT_EQ(LogCount("***\tUnknown baseid (CCBT)"), 1);
  platform::AdvanceManualClock(1000);
  Read(run);
  EXPECT_EQ(LogCount("***\tUnknown baseid (CCBT)"), 2);
  // The limit applies to the log and not to the count: 50 + 50 messages give 100 drops.
  EXPECT_EQ(Dropped(DROP_RANGE), 100);
}

}  // namespace
}  // namespace test
