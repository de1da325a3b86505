// The game-event sounds, one case per behaviour that matters: who is heard, which definition the target picks,
// what a missile's impact stops, the radio's team rule, target lock, stations and pickups, the menu, and the
// random pick over alternatives that failed to load.
#include <functional>

#include "kernel/Random.h"
#include "physics/Weapon.h"
#include "tests/sound/SoundEventFixture.h"

namespace {

using test::COLL_GROUND;
using test::COLL_METAL;
using test::M4_ID;

using Names = std::vector<std::string>;
// Builds the id a collision record carries for a soldier: PH_TYPE_HUMAN in the type bits, or'ed
// with the object number that AddSoldier was given.
u32 Soldier(int objectNumber) { return test::cSoundEventTest::SoldierId(objectNumber); }

// Declared ahead because the two types need each other: a case's function takes the fixture, and
// the fixture's parameter type is the case.
class SoundHandlers;
struct sHandlerCase {
  const char* name;
  std::function<void(SoundHandlers&)> run;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case name in its
// messages; without it the parameter would be printed as raw bytes.
void PrintTo(const sHandlerCase& c, std::ostream* os) { *os << c.name; }

// Each case runs on its own fixture object, so SetUp loads the level anew and TearDown clears the
// shared SoundEffects state before the next case.
class SoundHandlers : public test::cSoundEventTest, public ::testing::WithParamInterface<sHandlerCase> {
 public:
  // Queues a record as the task does and runs the next update; the names started by it.
  Names Ring(const cCollision& record, int kind) {
    // QueueEvent takes a non-const pointer, hence the cast, which lets a case pass a temporary
    // record straight to Ring. The temporary lives until the whole call ends, so it is still there
    // during the update.
    SoundEffects.QueueEvent(const_cast<cCollision*>(&record), kind);
    return Step();
  }
  // The mark is taken before the update, so the names cover this one update and nothing that was
  // started earlier. Simulated time moves on by 51 ms first.
  Names Step() {
    const size_t mark = Mark();
    Advance(51);
    SoundEffects.Update();
    return NamesSince(mark);
  }
  // For entry points that start their sound at once: no update runs and no time passes, so what is
  // returned was started by the call itself.
  template <typename Call>
  Names Played(Call call) {
    const size_t mark = Mark();
    call();
    return NamesSince(mark);
  }
  // The case lambdas stand outside the class, so they reach the base's Wav through this public
  // wrapper.
  static std::string TestWav(int rate, int frames) { return Wav(rate, frames); }
  // Looks at the voice's present state, not at the call log: a voice that has stopped can still
  // hold its buffer, so both the sounding flag and the name must match.
  bool Sounding(const char* name) const {
    for (size_t v = 0; v < rec->voices.size(); ++v)
      if (rec->voices[v].sounding && NameOfBuffer(rec->voices[v].buffer) == name) return true;
    return false;
  }
};

const sHandlerCase CASES[] = {
    {"RemoteSoldierBeyondHumanlenIsSilentUntilInRange",
     [](SoundHandlers& t) {
       t.AddSoldier(0, 6, cVector(150, 0, 0));
       // AddSoldier marks the slot audible whatever the distance. This update runs before the shot
       // is queued, with the soldier at 150 against a humanlen of 100.
       t.Step();
       const cCollision shot = t.Record(Soldier(6), 0, WEAPON_BULLET, cVector(150, 0, 0));
       EXPECT_EQ(t.Ring(shot, SOUND_EVENT_FIRE), Names{});
       // Only the slot moves; the shot record still says 150. Hearing it now shows that the
       // soldier's slot decides who is audible, not the position in the record.
       SoundEffects.Soldiers[0].position = cVector(20, 0, 0);
       t.Step();
       EXPECT_EQ(t.Ring(shot, SOUND_EVENT_FIRE), Names{"fire"});
     }},
    {"OwnShotPlaysTheTwoDimensionalCopyAtTheListener",
     [](SoundHandlers& t) {
       t.Listen(cVector(0, 0, 0));
       t.MakeLocal(t.AddSoldier(0, 5, cVector(0, 0, 0)));
       t.AddSoldier(1, 6, cVector(30, 0, 0));
       const size_t mark = t.Mark();
       cCollision mine = t.Record(Soldier(5), 0, WEAPON_BULLET, cVector(1, 1, 1));
       cCollision theirs = t.Record(Soldier(6), 0, WEAPON_BULLET, cVector(30, 0, 0));
       SoundEffects.QueueEvent(&mine, SOUND_EVENT_FIRE);
       SoundEffects.QueueEvent(&theirs, SOUND_EVENT_FIRE);
       // Both shots are handled in this one update, in the order they were queued, so played[0] is
       // the local player's and played[1] the other soldier's.
       t.Step();
       const std::vector<test::sPlayed> played = t.PlayedSince(mark);
       ASSERT_EQ(played.size(), 2u);
       EXPECT_FALSE(played[0].is3D);
       EXPECT_FLOAT_EQ(played[0].gain, 1.0f);
       EXPECT_TRUE(played[1].is3D);
       EXPECT_EQ(played[1].pos, cVector(30, 0, 0));
       // The soldier is 30 away with a distance range of 10 to 100, so 20 of the 90 units of
       // fall-off are used: 255 * (1 - 20/90) = 198.3, cut to 198, a gain of about 0.776. The cut
       // to a whole volume step is part of the expected value.
       EXPECT_EQ(played[1].gain, float(int(255 * (1 - 20.0f / 90.0f))) / 255.0f);
       EXPECT_EQ(SoundEffects.Intensity.shots, 1);
     }},
    {"ABulletOnLevelGeometryPicksTheExplosionOfItsFaceFlags",
     [](SoundHandlers& t) {
       t.AddSoldier(0, 6, cVector(30, 0, 0));
       // COLL_METAL and COLL_GROUND share the 0xF0000 bits and differ only in the low ones, so a
       // test for any common bit would confuse the two definitions.
       EXPECT_EQ(t.Ring(t.Record(Soldier(6), COLL_METAL, WEAPON_BULLET, cVector(20, 0, 0)), 1), Names{"metal"});
       EXPECT_EQ(t.Ring(t.Record(Soldier(6), COLL_GROUND, WEAPON_BULLET, cVector(22, 0, 0)), 1), Names{"ground"});
       // The two impacts filled entries 0 and 1, so the write index stands at 2 and the later
       // position is in entry 1.
       EXPECT_EQ(SoundEffects.ImpactWrite, 2);
       EXPECT_EQ(SoundEffects.ImpactSounds[1].position, cVector(22, 0, 0));
       // Nothing stands for a face without a definition.
       EXPECT_EQ(t.Ring(t.Record(Soldier(6), 0x04, WEAPON_BULLET, cVector(24, 0, 0)), 1), Names{});
     }},
    {"SoldierHitsAddTheSecondExplosionAndHKMachinesTheirOwn",
     [](SoundHandlers& t) {
       t.AddSoldier(0, 6, cVector(30, 0, 0));
       t.AddSoldier(1, 7, cVector(20, 0, 0));
       const cCollision hit = t.Record(Soldier(6), Soldier(7), WEAPON_BULLET, cVector(20, 0, 0));
       // The same hit is queued under two kinds and both ring in one update: the first gives the
       // EXPLODE sound for a human target, the second the EXPLODE2 one.
       SoundEffects.QueueEvent(const_cast<cCollision*>(&hit), SOUND_EVENT_IMPACT);
       EXPECT_EQ(t.Ring(hit, SOUND_EVENT_HIT_EXPLOSION), (Names{"body", "body2"}));
       // A single record is expected to start the sound twice, although the weapon set has just
       // one EXPLODE definition for COLL_HK.
       EXPECT_EQ(t.Ring(t.Record(Soldier(6), PH_TYPE_HK, WEAPON_BULLET, cVector(25, 0, 0)), 1), (Names{"hk", "hk"}));
       // A projectile's bounce on the ground; other collision sources make no sound here.
       EXPECT_EQ(t.Ring(t.Record(PH_TYPE_PROJECTILE | 3, COLL_GROUND, WEAPON_GRANADE, cVector(25, 0, 0)), 4),
                 Names{"bounce"});
       EXPECT_EQ(t.Ring(t.Record(PH_TYPE_STATIC_BODY, COLL_GROUND, 0, cVector(25, 0, 0)), 4), Names{});
     }},
    {"AMissileImpactStopsTheShootersFireSound",
     [](SoundHandlers& t) {
       t.AddSoldier(0, 6, cVector(30, 0, 0));
       EXPECT_EQ(t.Ring(t.Record(Soldier(6), 0, WEAPON_MISSILE, cVector(30, 0, 0)), 0), Names{"fire"});
       EXPECT_TRUE(t.Sounding("fire"));
       // The impact names soldier 6 as its source, as the shot did, and that ties it to the fire
       // sound that has to end. The explosion starts in the same update.
       EXPECT_EQ(t.Ring(t.Record(Soldier(6), COLL_GROUND, WEAPON_MISSILE, cVector(20, 0, 0)), 1), Names{"ground"});
       EXPECT_FALSE(t.Sounding("fire"));
     }},
    {"VehicleFireHasTopPriorityAtTheRecordsPosition",
     [](SoundHandlers& t) {
       const size_t mark = t.Mark();
       // The last argument is the weapon id: 13 is the GUN set in weapons.dat, so "gun" must sound
       // and not the M4's "fire". No soldier slot is filled; the position can come only from the
       // record.
       t.Ring(t.Record(PH_TYPE_CAR | 1, 0, WEAPON_BULLET, cVector(15, 0, 0), 13), 0);
       const std::vector<test::sPlayed> played = t.PlayedSince(mark);
       ASSERT_EQ(played.size(), 1u);
       EXPECT_EQ(played[0].name, "gun");
       EXPECT_EQ(played[0].pos, cVector(15, 0, 0));
     }},
    {"RadioOfTeam3PlaysTeam2sAndIsNotRepeatedWhilePlaying",
     [](SoundHandlers& t) {
       // The fields are the team and then the two message numbers. There is no radio sound for
       // team 3, only for teams 0 and 2 with message 1 2.
       const sFastMessageSound special{3, 1, 2};
       EXPECT_EQ(t.Played([&] { SoundEffects.PlayFastMessage(&special); }), Names{"radio2"});
       EXPECT_EQ(t.Played([&] { SoundEffects.PlayFastMessage(&special); }), Names{});
       // Another team's line is a different sound, so the one still playing for team 2 does not
       // hold it back.
       const sFastMessageSound red{0, 1, 2};
       EXPECT_EQ(t.Played([&] { SoundEffects.PlayFastMessage(&red); }), Names{"radio0"});
       EXPECT_EQ(t.Played([] { SoundEffects.PlayGameMessage(4, 1); }), Names{"news1"});
       LocalPlayerDeployed = 0;  // nothing before the local player is in the game
       EXPECT_EQ(t.Played([] { SoundEffects.PlayGameMessage(4, 1); }), Names{});
     }},
    {"AVoiceLineLoadsAtItsFirstPlayOnceFromThePresentRatesFolder",
     [](SoundHandlers& t) {
       const int news = SoundEffects.FindGameMessageSound(4, 1);
       ASSERT_GE(news, 0);
       EXPECT_EQ(SoundEffects.GlobalSounds[news].sample, -1);  // the level load left it
       // The quality drops before its first play: the kit reopens at 11025 Hz.
       test::WriteFile("Sound11/Sound/Samples/news1.wav", t.TestWav(11025, t.Frames().at("news1")));
       // Quality 0 is expected to give a mix rate of 11025. The file just written keeps the frame
       // count of the 22050 Hz one, because NameOfBuffer knows a sample by its length alone.
       cVariables::CreateAVar("Sound.Quality", 0);
       SoundEffects.ApplySoundSettings();
       ASSERT_EQ(t.Rec()->mixRate, 11025);
       const size_t buffers = t.Rec()->buffers.size();
       EXPECT_EQ(t.Played([] { SoundEffects.PlayGameMessage(4, 1); }), Names{"news1"});
       ASSERT_EQ(t.Rec()->buffers.size(), buffers + 1);
       EXPECT_EQ(t.Rec()->buffers.rbegin()->second.rate, 11025);
       // The line is stopped so that the next call can start it anew; the unchanged buffer count
       // then shows that the loaded sample was used again.
       cSoundManager::StopSample(SoundEffects.GlobalSounds[news].channel);
       EXPECT_EQ(t.Played([] { SoundEffects.PlayGameMessage(4, 1); }), Names{"news1"});
       EXPECT_EQ(t.Rec()->buffers.size(), buffers + 1);  // decoded once
     }},
    {"TargetLockRunsUntilUnlock",
     [](SoundHandlers& t) {
       // TARGETLOCK is an attachtohuman sound, so AddSoldier copies it into the slot, and the cue
       // needs a local soldier to play from.
       t.MakeLocal(t.AddSoldier(0, 5, cVector(0, 0, 0)));
       EXPECT_EQ(t.Played([] { SoundEffects.StartTargetLock(); }), Names{"lock"});
       EXPECT_TRUE(t.Sounding("lock"));
       SoundEffects.StopTargetLock();
       EXPECT_FALSE(t.Sounding("lock"));
     }},
    {"HealthStationPlaysOnlyBelowFullHealthUntilStopped",
     [](SoundHandlers& t) {
       test::sFakeSoldier& me = t.AddSoldier(0, 5, cVector(0, 0, 0));
       t.MakeLocal(me);
       EXPECT_EQ(t.Played([] { SoundEffects.HealthStation(true); }), Names{});
       // The body's maxDamage is 1, so this is half health; the silent call above was made with an
       // undamaged body.
       me.body.damage = 0.5f;
       EXPECT_EQ(t.Played([] { SoundEffects.HealthStation(true); }), Names{"health0"});
       SoundEffects.HealthStation(false);
       EXPECT_FALSE(t.Sounding("health0"));
       // Started again to try the other way of ending it: StopStationSound takes the soldier's
       // object number, 5 here.
       SoundEffects.HealthStation(true);
       SoundEffects.StopStationSound(5);
       EXPECT_FALSE(t.Sounding("health0"));
     }},
    {"TheSinglePlayerCastHearsTheStationsOfTeam2",
     [](SoundHandlers& t) {
       test::sFakeSoldier& me = t.AddSoldier(0, 5, cVector(0, 0, 0), 1, "Brannoc");
       t.MakeLocal(me);
       me.body.damage = 0.5f;
       // The soldier is in team 1, which has its own "health1", yet the cast Brannoc gets team 2's
       // sound. The level has no HEALTHSTATION entry for team 2, and the expected sample is that
       // team's AMMOSTATION one.
       EXPECT_EQ(t.Played([] { SoundEffects.HealthStation(true); }), Names{"ammo2"});
     }},
    {"AmmoStationAndPickupsFollowTheWeaponAndHealth",
     [](SoundHandlers& t) {
       test::sFakeSoldier& me = t.AddSoldier(0, 5, cVector(0, 0, 0));
       t.MakeLocal(me);
       // The control gets its primary weapon from this option text. Its 30 bullets are the full
       // load, so 30 keeps the station silent and 29 is enough to start it.
       test::WriteFile("soldier.option", "option { weapon 0 { bullets 30 } }");
       me.control.LoadOptionFromText("soldier.option");
       cWeapon* primary = me.control.GetPrimary();
       ASSERT_NE(primary, nullptr);
       primary->bullets = 30;
       EXPECT_EQ(t.Played([] { SoundEffects.AmmoStation(true); }), Names{});
       primary->bullets = 29;
       EXPECT_EQ(t.Played([] { SoundEffects.AmmoStation(true); }), Names{"ammo0"});
       SoundEffects.AmmoStation(false);
       EXPECT_FALSE(t.Sounding("ammo0"));
       EXPECT_EQ(t.Played([] { SoundEffects.PlayAddAmmo(6); }), Names{});  // not the local soldier
       EXPECT_EQ(t.Played([] { SoundEffects.PlayAddAmmo(5); }), Names{"addammo0"});
       EXPECT_EQ(t.Played([] { SoundEffects.PlayAddHealth(5); }), Names{});  // full health
       me.body.damage = 0.25f;
       EXPECT_EQ(t.Played([] { SoundEffects.PlayAddHealth(5); }), Names{"addhealth0"});
     }},
    {"WhileTheMenuIsShownClicksSoundRadioIsSilentAndCuesDoNotStart",
     [](SoundHandlers& t) {
       t.MakeLocal(t.AddSoldier(0, 5, cVector(0, 0, 0)));
       t.AddSoldier(1, 6, cVector(20, 0, 0));
       cSoundEffects::IsMenuActive = [] { return true; };
       size_t mark = t.Mark();
       SoundEffects.PlayMenuClick();
       const sFastMessageSound red{0, 1, 2};
       SoundEffects.PlayFastMessage(&red);
       const std::vector<test::sPlayed> played = t.PlayedSince(mark);
       ASSERT_EQ(played.size(), 2u);
       EXPECT_EQ(played[0].name, "click");
       EXPECT_FLOAT_EQ(played[0].gain, 200.0f / 255.0f);
       EXPECT_EQ(played[1].name, "radio0");
       // Silent here means muted: the radio line does start and shows up among the played sounds,
       // but with a gain of 0.
       EXPECT_EQ(played[1].gain, 0.0f);
       mark = t.Mark();
       SoundEffects.StartTargetLock();
       SoundEffects.PlayCallHK();
       EXPECT_EQ(t.Ring(t.Record(Soldier(6), 0, WEAPON_BULLET, cVector(20, 0, 0)), 0), Names{});
       // The mark was set before the target lock and the HK call, so this check covers those two
       // as well as the shot, which Ring alone would not.
       EXPECT_TRUE(t.NamesSince(mark).empty());
     }},
    {"SoldierCuesPlayFromTheSoldiersOwnList",
     [](SoundHandlers& t) {
       test::sFakeSoldier& me = t.AddSoldier(0, 5, cVector(3, 0, 0));
       t.MakeLocal(me);
       t.AddSoldier(1, 6, cVector(20, 0, 0));
       sZoomSound zoom{1, 6, "M4"};
       EXPECT_EQ(t.Played([&] { SoundEffects.PlayZoom(&zoom); }), Names{});  // only the local player's
       zoom.soldierId = 5;
       EXPECT_EQ(t.Played([&] { SoundEffects.PlayZoom(&zoom); }), Names{"zoomin"});
       // The first field gives the direction: 1 played "zoomin" above and 0 plays "zoomout" here.
       const sZoomStepSound step{0, 5, 1};
       EXPECT_EQ(t.Played([&] { SoundEffects.PlayZoomStep(&step); }), Names{"zoomout"});
       // Unlike the zoom, night vision is heard from another soldier too: 6 is not the local
       // player.
       const sNightVisionSound vision{6, 1};
       EXPECT_EQ(t.Played([&] { SoundEffects.PlayNightVision(&vision); }), Names{"nvon"});
       EXPECT_EQ(t.Played([] { SoundEffects.PlayCallHK(); }), Names{"callhk"});
       EXPECT_EQ(t.Played([] { SoundEffects.PlayCallHK(); }), Names{});  // still playing
       EXPECT_EQ(t.Played([] { SoundEffects.PlayEmptyWeapon(6); }), Names{"empty"});
       // Reload and weapon change take the record's id, which AddSoldier sets to 100 plus the
       // object number (105 here), while PlayEmptyWeapon takes the object number itself. RELOAD
       // has no attachtohuman in the test set, so it is not among the sounds copied into the slot.
       EXPECT_EQ(t.Played([&] { SoundEffects.PlayReload(me.record.id); }), Names{"reload"});
       EXPECT_EQ(t.Played([&] { SoundEffects.PlayChangeWeapon(me.record.id); }), Names{"change"});
       EXPECT_EQ(t.Played([] { SoundEffects.PlayDamage(); }), Names{"damage"});
       SoundEffects.Soldiers[1].audible = 0;
       EXPECT_EQ(t.Played([] { SoundEffects.PlayEmptyWeapon(6); }), Names{});
     }},
    {"APickNeverReturnsAnotherTypeWhenAlternativesFailedToLoad",
     [](SoundHandlers& t) {
       // The announcer had three files; two failed, so one entry of three stands after a sound of another type.
       sSoundEntry* loaded = SoundEffects.GlobalSounds;
       // The table below lives on the stack, so the loaded pointer and count must both be put back
       // before the case ends. The checks in between are EXPECTs, which do not return early and
       // skip that.
       const int count = SoundEffects.Readers[SOUND_READER_GLOBAL].GetCount();
       sSoundEntry table[2];
       table[0].def.type = SOUND_TYPE_MENUCLICK;
       table[1].def.type = SOUND_TYPE_DEATH;
       // The entry claims three alternatives, but only index 1 holds this type and the table ends
       // at 2. A draw used unchecked as an offset could give 2 or 3, past the end.
       table[1].def.randomfiles = 3;
       SoundEffects.GlobalSounds = table;
       SoundEffects.Readers[SOUND_READER_GLOBAL].SetCount(2);
       // Several seeds make the random draw vary, and the answer must be 1 for each of them.
       for (u32 seed = 0; seed < 12; ++seed) {
         CrtSrand(seed);
         EXPECT_EQ(SoundEffects.PickGlobalSound(SOUND_TYPE_DEATH), 1) << seed;
       }
       EXPECT_EQ(SoundEffects.PickGlobalSound(SOUND_TYPE_FASTMESSAGE), -1);
       SoundEffects.GlobalSounds = loaded;
       SoundEffects.Readers[SOUND_READER_GLOBAL].SetCount(count);
       // Leaves the generator at a fixed seed, so later cases do not depend on where this loop
       // stopped.
       CrtSrand(1);
     }},
};

TEST_P(SoundHandlers, Case) { GetParam().run(*this); }

// The case name becomes part of the test's name, so names in the table must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SoundHandlers, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<sHandlerCase>& info) { return info.param.name; });

}  // namespace
