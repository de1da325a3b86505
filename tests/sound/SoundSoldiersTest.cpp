// Cast and soldier sounds through the real loaders: a cast file with random files and attached definitions, the
// soldier slots made from it, footsteps, jumps, reload stages, the wheeze, the health loop, the FK body loops,
// death and respawn, on soldiers with real soldier controls.
#include <set>

#include "Graphics_Engine/SoundNotify.h"
#include "physics/CollisionHull.h"
#include "physics/HullBlock.h"
#include "physics/Weapon.h"
#include "tests/sound/SoundEventFixture.h"

namespace {

using test::cSoundEventTest;
using test::sHuman;

// Tests either queue an event, advance the clock and call Update, or call one of the per-soldier
// methods directly. What was heard is read from the recording as the sample names started since a
// mark.
class SoundSoldiers : public cSoundEventTest {
 public:
  void PutLevelFiles() override {
    const std::string s = "Sound/Samples/";
    // Order and number matter to the tests: the three soil files become entries 0 to 2, metal 3,
    // wood 4, and the FK loop 13 of 15. Wood uses a plain filename instead of random files, which
    // the footstep test relies on.
    Put("Sound/Casts/Infiltrator/human.dat",
        "#define COLL_GROUND 0xF0001\n#define COLL_METAL 0xF0004\n#define COLL_WOOD 0xF0006\n"
        "{ type FOOTSTEP colltype COLL_GROUND randomfiles 3 randomfilename " + s + "step1.wav randomfilename " + s +
            "step2.wav randomfilename " + s + "step3.wav volume 255 distance 10 100 }\n"
        "{ type FOOTSTEP colltype COLL_METAL randomfiles 1 randomfilename " + s + "stepmetal.wav volume 255 distance 10 100 }\n"
        "{ type FOOTSTEP colltype COLL_WOOD filename " + s + "stepwood.wav volume 255 distance 10 100 }\n"
        "{ type JUMP_OK filename " + s + "jumpok.wav volume 255 distance 10 100 }\n"
        "{ type JUMP_ERROR filename " + s + "jumperr.wav volume 255 distance 10 100 }\n"
        "{ type WHEEZE filename " + s + "wheeze.wav wheezetime 2000 volume 255 distance 10 100 }\n"
        "{ type HEALTH filename " + s + "life1.wav health 0 30 loop ON hw3d DISABLE volume 200 }\n"
        "{ type HEALTH filename " + s + "life2.wav health 30 60 loop ON hw3d DISABLE volume 200 }\n"
        "{ type HUMANDEATH filename " + s + "death1.wav hw3d DISABLE volume 255 }\n"
        "{ type HUMANDEATH2 filename " + s + "death2.wav hw3d DISABLE volume 255 distance 10 100 }\n"
        "{ type RESPAWN filename " + s + "respawn.wav hw3d DISABLE volume 255 }\n"
        "{ type FK filename " + s + "fkloop.wav loop ON volume 255 distance 10 100 vol_fv ACCELERATION freq_fv "
        "ACCELERATION fvfile_vol Sound/Curves/fkvol.fv fvfile_freq Sound/Curves/fkfreq.fv }\n"
        "{ type FKFPS filename " + s + "fkfps.wav loop ON volume 255 distance 10 100 vol_fv ACCELERATION freq_fv "
        "ACCELERATION fvfile_vol Sound/Curves/fkvol.fv fvfile_freq Sound/Curves/fkfreq.fv }\n");
    // Both curves run over speeds 0 to 10, so a speed of 5 gives the middle: volume 127 and 15000
    // Hz.
    Put("Sound/Curves/fkvol.fv", test::Curve(0, 10, 0, 255));
    Put("Sound/Curves/fkfreq.fv", test::Curve(0, 10, 10000, 20000));
    // Only the two reload definitions are attached to the soldier, so they are added to each cast
    // slot; FIRE is not.
    Put("Sound/Weapons/M4/weapon.dat",
        "{ type FIRE filename " + s + "fire.wav volume 255 distance 10 100 }\n"
        "{ type RELOAD1 filename " + s + "reload1.wav attachtohuman ON volume 255 distance 10 100 }\n"
        "{ type RELOAD2 filename " + s + "reload2.wav attachtohuman ON volume 255 distance 10 100 }\n");
  }
  void SetUp() override {
    // The base set-up must come first: it loads the level files, and only then does the cast have
    // a slot to find.
    cSoundEventTest::SetUp();
    cast = SoundEffects.FindCastSlot("Infiltrator");
    ASSERT_GE(cast, 0);
  }

  // One pass of the update, so that the soldiers are heard before their first cue.
  void Settle() {
    Advance(51);
    SoundEffects.Update();
  }
  sSoldierSound& Slot(int objectNumber) { return SoundEffects.Soldiers[SoundEffects.FindSoldierSlot(objectNumber)]; }
  // The voice a slot's definition last played on.
  const platform::cRecordingSoundDevice::sVoice& VoiceOfDef(const sSoldierSound& s, int d) const {
    // Valid only for a definition that has been started, as a negative channel means it never
    // played. The reference stays on the voice, so later checks see its current state.
    return Rec()->voices[size_t(Voice(s.channels[d]))];
  }
  // Stages count from zero: stage 0 plays RELOAD1 and stage 1 plays RELOAD2.
  void ReloadStage(int objectNumber, int stage) {
    // The cue is made on the heap, unlike the player action events, which are passed as locals,
    // and is not touched again once queued.
    cSoundNotify* cue = new cSoundNotify;
    *cue = cSoundNotify{};
    cue->owner = objectNumber;
    cue->subKind = stage;
    SoundEffects.QueueEvent(cue, SOUND_EVENT_RELOAD_CUE);
  }
  void Step(int objectNumber, const cVector& at) {
    // The cue carries the soldier and the position but no surface; that is read from the soldier's
    // body, so a test sets groundOwner before it steps.
    cSoundNotify* cue = new cSoundNotify;
    *cue = cSoundNotify{};
    cue->owner = objectNumber;
    cue->x = at.x, cue->y = at.y, cue->z = at.z;
    SoundEffects.QueueEvent(cue, SOUND_EVENT_STEP_CUE);
  }

  int cast = -1;
};

TEST_F(SoundSoldiers, CastSlotsExpandRandomFilesAndAppendAttachedDefinitions) {
  const sSoldierSound& c = SoundEffects.CastSlots[cast];
  EXPECT_EQ(std::string(c.castName), "Infiltrator");
  EXPECT_EQ(c.ownCount, 3 + 1 + 1 + 10);  // three random files make three entries
  // M4: its two reload stages; the globals: TARGETLOCK, CALLHK, NIGHTVISION_ON and DAMAGE.
  EXPECT_EQ(c.count, c.ownCount + 2 + 4);
  // Attached entries follow the cast's own, weapon ones first. Their definition field holds the
  // weapon set's index, while the global ones at the end carry -1.
  EXPECT_EQ(c.defs[c.ownCount].definition, m4);
  EXPECT_EQ(c.defs[c.count - 1].definition, -1);
  EXPECT_TRUE(c.volCurves[13].IsLoaded());  // the FK loop's curves
  // Brannoc has no file of its own: its slot holds the attached definitions only.
  const int brannoc = SoundEffects.FindCastSlot("Brannoc");
  ASSERT_GE(brannoc, 0);
  EXPECT_EQ(SoundEffects.CastSlots[brannoc].ownCount, 0);
  // The same two reload stages and four globals as above, with nothing in front of them.
  EXPECT_EQ(SoundEffects.CastSlots[brannoc].count, 6);
  // Releasing a cast unloads its own samples, not the shared ones.
  const int before = LoadedFrom("Sound22/Sound/Samples/");
  SoundEffects.ReleaseCast(cast);
  // All 15 entries of the cast's own go, each random file counted separately; the six attached
  // ones stay loaded.
  EXPECT_EQ(LoadedFrom("Sound22/Sound/Samples/"), before - 15);
  EXPECT_EQ(SoundEffects.FindCastSlot("Infiltrator"), -1);
}

TEST_F(SoundSoldiers, HostileCastNamesAndFilesStayInsideTheirBounds) {
  // The first entry announces 16 random files but names two, and the other two entries name no
  // file at all. The cast must still get its slot.
  Put("Sound/Casts/Odd/human.dat",
      "{ type FOOTSTEP randomfiles 16 randomfilename Sound/Samples/step1.wav randomfilename Sound/Samples/step2.wav "
      "volume 255 }\n{ type JUMP_OK }\n{ type WHEEZE }");
  SoundEffects.LoadCast("Odd");  // entries the count did not see are dropped, the rest never written past
  EXPECT_GE(SoundEffects.FindCastSlot("Odd"), 0);
  // A cast name becomes part of a file path, so one that climbs out of its folder is refused
  // before any file is opened.
  SoundEffects.LoadCast("../Infiltrator");
  EXPECT_TRUE(Logged("***\tSE: cast name refused: '../Infiltrator'"));
  // Names are cut to 63 characters, so the slot is found under the first 63 of the 100.
  const std::string longName(100, 'c');
  SoundEffects.LoadCast(longName.c_str());
  EXPECT_GE(SoundEffects.FindCastSlot(longName.substr(0, 63).c_str()), 0);
}

TEST_F(SoundSoldiers, SoldiersWithoutASlotOrACastGetNoSounds) {
  // No cast called Nobody was loaded, so there is nothing to copy into a slot and the soldier
  // stays without one.
  sHuman& stranger = MakeHuman(1, cVector(0, 0, 0), "Nobody");
  SoundEffects.LoadHuman(&stranger.record);
  EXPECT_TRUE(Logged("***\tSE:Preloaded human not found! Nobody"));
  EXPECT_EQ(SoundEffects.FindSoldierSlot(1), -1);
  // A record without a soldier control and a null record are both turned away, without taking a
  // slot.
  sSoldierRecord noControl{};
  SoundEffects.LoadHuman(&noControl);
  SoundEffects.LoadHuman(nullptr);
  EXPECT_TRUE(Logged("***\tLoadHuman! No GamePlay or humanControl!!!"));
  // Fills every slot with the numbers from 10 up. This works only because the three attempts above
  // took none, and it leaves the next soldier without room.
  for (int i = 0; i < SOUND_SOLDIER_SLOTS; ++i) SoundEffects.LoadHuman(&MakeHuman(10 + i, cVector(0, 0, 0)).record);
  const int extraId = 10 + SOUND_SOLDIER_SLOTS;
  sHuman& extra = MakeHuman(extraId, cVector(0, 0, 0));
  SoundEffects.LoadHuman(&extra.record);
  EXPECT_TRUE(Logged("***\tSE:Free human not found!"));
  EXPECT_EQ(SoundEffects.FindSoldierSlot(extraId), -1);
  // A soldier's slot is its own copy: the cast keeps its definitions when the soldier goes.
  SoundEffects.RemoveSoldier(10);
  // Removal comes before release; after both, the number no longer finds a slot.
  SoundEffects.ReleaseSoldier(10);
  EXPECT_EQ(SoundEffects.FindSoldierSlot(10), -1);
  EXPECT_EQ(SoundEffects.CastSlots[cast].defs[0].type, SOUND_TYPE_FOOTSTEP);
}

TEST_F(SoundSoldiers, FootstepsFollowTheGroundAndNeverRepeatARandomFile) {
  sHuman& h = MakeHuman(5, cVector(20, 0, 0));
  SoundEffects.LoadHuman(&h.record);
  Settle();
  // A surface sounds only if its full face value matches a colltype that has random files. Metal
  // has a single one and may repeat it, wood has none and stays silent, and the bare material bits
  // match no definition.
  const struct {
    const char* name;
    u32 ground;
    bool inAir;
    int steps;
    std::set<std::string> allowed;
  } cases[] = {
      {"three files", test::COLL_GROUND, false, 12, {"step1", "step2", "step3"}},
      {"one random file repeats", test::COLL_METAL, false, 3, {"stepmetal"}},
      {"no random files: never chosen", 0xF0006, false, 3, {}},
      {"the surface without its face categories", test::COLL_GROUND & PH_FACE_MATERIAL, false, 3, {}},
      {"in the air", test::COLL_GROUND, true, 3, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    h.body.groundOwner = c.ground;
    h.body.inAir = c.inAir;
    std::vector<std::string> heard;
    // One update per step keeps the sounds in step order, which the comparison of neighbours below
    // needs. Twelve steps make a repeat very likely if files were picked blindly: only about 1 in
    // 100 such runs would have none.
    for (int i = 0; i < c.steps; ++i) {
      const size_t mark = Mark();
      Step(5, cVector(20, 0, 0));
      Advance(51);
      SoundEffects.Update();
      for (const std::string& name : NamesSince(mark)) heard.push_back(name);
    }
    // Either every step is heard exactly once or none is.
    EXPECT_EQ(heard.size(), c.allowed.empty() ? 0u : size_t(c.steps));
    for (size_t i = 0; i < heard.size(); ++i) {
      EXPECT_TRUE(c.allowed.count(heard[i])) << heard[i];
      // With a single allowed file a repeat is unavoidable, so neighbours are compared only where
      // there is a choice.
      if (i && c.allowed.size() > 1) EXPECT_NE(heard[i], heard[i - 1]);
    }
  }
}

TEST_F(SoundSoldiers, JumpsAndReloadStagesPlayTheirDefinitions) {
  sHuman& h = MakeHuman(5, cVector(20, 0, 0));
  SoundEffects.LoadHuman(&h.record);
  Settle();
  const size_t mark = Mark();
  // The first field tells a good jump (1) from a failed one (0), the second is the soldier's
  // number.
  sPlayerActionSound ok{1, 5}, bad{0, 5};
  SoundEffects.QueueEvent(&ok, SOUND_EVENT_PLAYER_ACTION);
  Advance(51);
  SoundEffects.Update();
  SoundEffects.QueueEvent(&bad, SOUND_EVENT_PLAYER_ACTION);
  // Stage 1 gives reload2. It is queued after the failed jump and handled in the same update, so
  // it must also be heard after it.
  for (int stage : {1, 7}) ReloadStage(5, stage);  // a stage outside the five is ignored
  Advance(51);
  SoundEffects.Update();
  EXPECT_EQ(NamesSince(mark), (std::vector<std::string>{"jumpok", "jumperr", "reload2"}));
}

TEST_F(SoundSoldiers, TheLocalSoldierWheezesForATenthOfItsRun) {
  sHuman& h = MakeHuman(5, cVector(0, 0, 0));
  // The viewed soldier counts as the local one. It is set before the slot is made, as loading can
  // already depend on it.
  cBase::ViewedSoldier = &h.record;
  SoundEffects.LoadHuman(&h.record);
  const int slot = SoundEffects.FindSoldierSlot(5);
  const int wheeze = SoundEffects.FindSoldierSound(slot, SOUND_TYPE_WHEEZE);
  sSoldierSound& s = SoundEffects.Soldiers[slot];
  // UpdateWheeze is called directly here, without the full update that would otherwise mark the
  // soldier as heard.
  s.audible = 1;
  // The cast file sets wheezetime 2000, so a run of 1500 ms is too short and one of 3000 ms is
  // enough.
  const struct {
    u32 runMs;
    bool wheezes;
  } cases[] = {{1500, false}, {3000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.runMs);
    // The first call at speed 5 begins the run; the call after slowing to 1 ends it, and only then
    // is its length judged.
    h.body.velocity = cVector(5, 0, 0);
    SoundEffects.UpdateWheeze(slot);
    Advance(c.runMs);
    h.body.velocity = cVector(1, 0, 0);
    const size_t mark = Mark();
    SoundEffects.UpdateWheeze(slot);
    EXPECT_EQ(NamesSince(mark), c.wheezes ? std::vector<std::string>{"wheeze"} : std::vector<std::string>{});
    if (!c.wheezes) continue;
    // A tenth of 3000 ms is 300: the loop still sounds after 299 ms and has stopped at 301.
    Advance(c.runMs / 10 - 1);
    SoundEffects.UpdateWheeze(slot);
    EXPECT_TRUE(VoiceOfDef(s, wheeze).sounding);
    Advance(2);
    SoundEffects.UpdateWheeze(slot);
    EXPECT_FALSE(VoiceOfDef(s, wheeze).sounding);
  }
}

TEST_F(SoundSoldiers, HealthLoopFollowsTheRangesAndStaysAboveThem) {
  sHuman& h = MakeHuman(5, cVector(0, 0, 0));
  cBase::ViewedSoldier = &h.record;
  SoundEffects.LoadHuman(&h.record);
  const int slot = SoundEffects.FindSoldierSlot(5);
  SoundEffects.Soldiers[slot].audible = 1;
  // With a maximum of 1, damage is simply one minus health, so a health of 0.5 is 50 on the cast
  // file's scale of 0 to 100.
  h.body.maxDamage = 1.0f;
  auto at = [&](float health) {
    h.body.damage = 1.0f - health;
    const size_t mark = Mark();
    SoundEffects.UpdateHealthLoop(slot);
    return NamesSince(mark);
  };
  EXPECT_EQ(at(0.5f), std::vector<std::string>{"life2"});
  EXPECT_EQ(at(0.45f), std::vector<std::string>{});  // the same range: only levelled
  // 20 falls in the range 0 to 30, so life1 starts, and life2 must have stopped, as checked below.
  EXPECT_EQ(at(0.2f), std::vector<std::string>{"life1"});
  const sSoldierSound& s = SoundEffects.Soldiers[slot];
  const int life1 = SoundEffects.FindSoldierHealthSound(slot, 20), life2 = SoundEffects.FindSoldierHealthSound(slot, 50);
  EXPECT_FALSE(cSoundManager::IsSamplePlaying(s.samples[life2], s.channels[life2]));
  const size_t mark = Mark();
  // 90 lies in no range. The running loop is then left alone rather than stopped, and the
  // unchanged mark shows that not a single kit call was made.
  EXPECT_EQ(at(0.9f), std::vector<std::string>{});
  EXPECT_TRUE(cSoundManager::IsSamplePlaying(s.samples[life1], s.channels[life1]));
  EXPECT_EQ(Mark(), mark);  // neither stopped nor changed
}

TEST_F(SoundSoldiers, FKSoldiersRunTheirBodyLoopsOnTheirSpeed) {
  sHuman& local = MakeHuman(5, cVector(0, 0, 0), "Infiltrator", 8);
  sHuman& other = MakeHuman(6, cVector(30, 0, 0), "Infiltrator", 8);
  // Must be set before loading, because LoadHuman starts the loops at once: FKFPS for the viewed
  // soldier, FK for any other.
  cBase::ViewedSoldier = &local.record;
  SoundEffects.LoadHuman(&local.record);
  SoundEffects.LoadHuman(&other.record);
  const int slot5 = SoundEffects.FindSoldierSlot(5), slot6 = SoundEffects.FindSoldierSlot(6);
  const int fk = SoundEffects.FindSoldierSound(slot6, SOUND_TYPE_FK);
  const int fps = SoundEffects.FindSoldierSound(slot5, SOUND_TYPE_FKFPS);
  const sSoldierSound &s5 = SoundEffects.Soldiers[slot5], &s6 = SoundEffects.Soldiers[slot6];
  EXPECT_TRUE(s5.fkStarted && s6.fkStarted);
  // A negative channel means the loop was never started, so each soldier runs just one of the two.
  EXPECT_LT(s5.channels[SoundEffects.FindSoldierSound(slot5, SOUND_TYPE_FK)], 0);  // the local one: FKFPS only
  EXPECT_LT(s6.channels[SoundEffects.FindSoldierSound(slot6, SOUND_TYPE_FKFPS)], 0);
  EXPECT_FLOAT_EQ(VoiceOfDef(s6, fk).params.gain, 0.0f);  // silent until the first update
  Listen(cVector(1, 2, 3));
  other.body.velocity = cVector(5, 0, 0);
  SoundEffects.UpdateFKLoops(6);
  SoundEffects.UpdateFKLoops(5);
  // At 5 m/s the curves give 127 and 15000 Hz (doubled at 44 kHz, then smoothed from 0 by 0.9).
  const auto& v6 = VoiceOfDef(s6, fk);
  // Repeats the code's rounding: with a rate factor of 2, 15000 becomes 30000 and the first
  // smoothing step gives 27000 Hz. The recorded pitch is relative to the sample's 22050 Hz, here
  // about 1.22.
  const int expected = int(float(int(15000 * SoundEffects.RateFactor)) * 0.9f);
  EXPECT_NEAR(v6.params.pitch * 22050.0f, float(expected), 2.0f);
  EXPECT_GT(v6.params.gain, 0.0f);
  EXPECT_FLOAT_EQ(VoiceOfDef(s5, fps).params.gain, 0.0f);  // standing still
  EXPECT_FLOAT_EQ(s5.position.y, 2.0f);  // the local soldier's loops sit at the listener
  // Removing the soldier stops the loop and clears its flag. The slot reference was taken
  // beforehand, so it can still be read.
  SoundEffects.RemoveSoldier(6);
  EXPECT_FALSE(VoiceOfDef(s6, fk).sounding);
  EXPECT_FALSE(s6.fkStarted);
}

TEST_F(SoundSoldiers, DeathAndRespawnReachOnlyTheirSoldiers) {
  sHuman& local = MakeHuman(5, cVector(0, 0, 0));
  // 200 m away, well past the 100 m limit of the HUMANDEATH2 definition.
  sHuman& other = MakeHuman(6, cVector(200, 0, 0));
  cBase::ViewedSoldier = &local.record;
  SoundEffects.LoadHuman(&local.record);
  SoundEffects.LoadHuman(&other.record);
  // Without this pass the distance check in PlayDeath would not yet know where the soldiers are.
  Settle();  // the slots take their soldiers' positions
  size_t mark = Mark();
  // Respawn is heard for the viewed soldier only, so the call for 6 adds nothing.
  SoundEffects.PlayRespawn(6);
  SoundEffects.PlayRespawn(5);
  EXPECT_EQ(NamesSince(mark), std::vector<std::string>{"respawn"});
  mark = Mark();
  // PlayLocalDeath uses HUMANDEATH and ignores anyone but the viewed soldier. PlayDeath uses
  // HUMANDEATH2 for any soldier in range; 6 is too far away, so both sounds come from 5.
  SoundEffects.PlayLocalDeath(6);
  SoundEffects.PlayDeath(6);  // beyond its distance
  SoundEffects.PlayLocalDeath(5);
  SoundEffects.PlayDeath(5);
  EXPECT_EQ(NamesSince(mark), (std::vector<std::string>{"death1", "death2"}));
}

// The shipped cast and weapon sound files on the faces of the demo level, with the face flags the physics world
// gives a hull face of each surface the level tool writes: every surface is heard underfoot, a bullet's impact is
// the short sample of its surface, and the weapon's reload stages reach the soldier that carries it.
class ShippedSoldierSounds : public SoundSoldiers {
 public:
  void PutLevelFiles() override {
    // This replaces the parent's files entirely. Infiltrator is needed although these tests use
    // Brannoc, because the inherited SetUp asserts that its cast slot exists.
    for (const char* file : {"Casts/Brannoc/human.dat", "Casts/Infiltrator/human.dat", "Weapons/M4/weapon.dat"})
      Put(std::string("Sound/") + file, test::ReadFile(std::string(RAVX_SOUND_DATA "/") + file));
  }
};

TEST_F(ShippedSoldierSounds, EverySurfaceHasItsFootstepsAndItsBulletImpact) {
  sHuman& h = MakeHuman(5, cVector(20, 0, 0), "Brannoc");
  SoundEffects.LoadHuman(&h.record);
  Settle();
  const std::set<std::string> soil = {"step1", "step2", "step3"};
  // Several materials share sounds, such as steel and aluminium. Material 0 differs between the
  // two uses: it steps like soil but takes impacts like concrete.
  const struct {
    const char* surface;
    u16 material;
    std::set<std::string> steps;
    std::string impact;
  } cases[] = {
      {"soft soil", 1, soil, "impactsoil"},        {"concrete", 2, {"stepconcrete"}, "impactconcrete"},
      {"hard soil", 3, soil, "impactsoil"},        {"steel", 4, {"stepmetal"}, "impactmetal"},
      {"wood", 6, {"stepwood"}, "impactwood"},     {"aluminium", 8, {"stepmetal"}, "impactmetal"},
      {"no surface", 0, soil, "impactconcrete"},
  };
  float x = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.surface);
    // The same face value serves as the ground underfoot and as what the bullet hit, so footstep
    // and impact are chosen from identical flags.
    const u32 face = HullFaceFlags(u16(HULL_FLAG_ALL | c.material));
    h.body.groundOwner = face;
    for (int i = 0; i < 2; ++i) {
      const size_t mark = Mark();
      Step(5, cVector(20, 0, 0));
      Advance(51);
      SoundEffects.Update();
      const std::vector<std::string> heard = NamesSince(mark);
      // Stops the test here if nothing was heard, as the next line reads the first name.
      ASSERT_EQ(heard.size(), 1u);
      EXPECT_TRUE(c.steps.count(heard[0])) << heard[0];
    }
    const size_t mark = Mark();
    // Every impact lands 3 m further along x, starting at 23, so no two share a spot.
    cCollision hit = Record(SoldierId(5), face, WEAPON_BULLET, cVector(x += 3, 0, 0));
    SoundEffects.QueueEvent(&hit, SOUND_EVENT_IMPACT);
    Advance(51);
    SoundEffects.Update();
    EXPECT_EQ(NamesSince(mark), std::vector<std::string>{c.impact});
  }
}

TEST_F(ShippedSoldierSounds, ReloadStagesComeFromTheCarriedWeapon) {
  sHuman& h = MakeHuman(5, cVector(20, 0, 0), "Brannoc");
  SoundEffects.LoadHuman(&h.record);
  Settle();
  const size_t mark = Mark();
  // Brannoc's own file is not where these come from: both are attached from the M4's weapon file.
  // Queued together, they are played in stage order by one update.
  for (int stage : {0, 1}) ReloadStage(5, stage);
  Advance(51);
  SoundEffects.Update();
  EXPECT_EQ(NamesSince(mark), (std::vector<std::string>{"reload1", "reload2"}));
}

}  // namespace
