// The per-update pass and the event ring: duplicates within 100 ms, overflow, copies taken at queue time, the
// listener, which soldiers are heard, the dynamic-music fade and the order of the pass's last calls.
#include <functional>

#include "Graphics_Engine/SoundNotify.h"
#include "physics/Weapon.h"
#include "tests/sound/SoundEventFixture.h"

namespace {

using test::cSoundEventTest;
using test::M4_ID;

// These tests put game events and state into the shared SoundEffects object, run Update by hand
// and check what reached the recording sound device. Mark notes a point in the recorded calls and
// NamesSince lists the samples started after it, so the mark is taken before the step under test.
// Time moves when a test calls Advance or sets SimulatedTime itself, which makes the windows,
// fades and velocities exact. Several tests write straight into the ring, the listener or the
// vehicle slots to reach states that would take long to build through events.
class SoundUpdate : public cSoundEventTest {};

// One event of a ring case: kind is passed to QueueEvent, and the other three fields go into the
// collision record it copies.
struct sQueued {
  int kind;
  u32 target;
  int weaponKind;
  cVector position;
};

struct sRingCase {
  const char* name;
  std::vector<sQueued> events;
  std::vector<std::string> heard;
};

TEST_F(SoundUpdate, RingDropsDuplicatesWithin100Ms) {
  const cVector at(20, 0, 0);
  const cVector hit(30, 0, 0);
  // The pairs bracket the distance under which two hits count as one: between 0.3 and 0.5 for
  // bullets, and between 0.9 and 1.1 for grenades. A differing target separates two hits but not
  // two launches, as the first case shows with targets 7 and 9.
  const std::vector<sRingCase> cases = {
      {"two launches, stale target words differ",
       {{0, 7, WEAPON_BULLET, at}, {0, 9, WEAPON_BULLET, at}},
       {"fire"}},
      {"two launches of different weapon kinds", {{0, 0, WEAPON_BULLET, at}, {0, 0, WEAPON_MISSILE, at}}, {"fire", "fire"}},
      {"bullet hits 0.3 apart", {{1, test::COLL_GROUND, WEAPON_BULLET, hit}, {1, test::COLL_GROUND, WEAPON_BULLET, hit + cVector(0.3f, 0, 0)}}, {"ground"}},
      {"bullet hits 0.5 apart",
       {{1, test::COLL_GROUND, WEAPON_BULLET, hit}, {1, test::COLL_GROUND, WEAPON_BULLET, hit + cVector(0.5f, 0, 0)}},
       {"ground", "ground"}},
      {"grenade hits 0.9 apart",
       {{1, test::COLL_GROUND, WEAPON_GRANADE, hit}, {1, test::COLL_GROUND, WEAPON_GRANADE, hit + cVector(0, 0.9f, 0)}},
       {"ground"}},
      {"grenade hits 1.1 apart",
       {{1, test::COLL_GROUND, WEAPON_GRANADE, hit}, {1, test::COLL_GROUND, WEAPON_GRANADE, hit + cVector(0, 1.1f, 0)}},
       {"ground", "ground"}},
      {"hits on different targets", {{1, test::COLL_GROUND, WEAPON_BULLET, hit}, {1, test::COLL_METAL, WEAPON_BULLET, hit}}, {"ground", "metal"}},
  };
  // The records name soldier 5 as the shooter, so he is placed in slot 0 before any event is
  // queued.
  AddSoldier(0, 5, at);
  for (const sRingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t mark = Mark();
    // The clock stands still in this loop, so the events of a case share one queue time and the
    // 100 ms condition is met; kind, weapon, target and distance decide the outcome.
    for (const sQueued& e : c.events) {
      cCollision record = Record(SoldierId(5), e.target, e.weaponKind, e.position);
      EXPECT_TRUE(SoundEffects.QueueEvent(&record, e.kind));
      record = cCollision{};  // the poster's record is gone: the ring kept a copy
    }
    Advance(51);
    SoundEffects.Update();
    EXPECT_EQ(NamesSince(mark), c.heard);
    // Neighbouring cases reuse the same events: the first two both begin with a bullet launch by
    // soldier 5 at (20, 0, 0). With 51 + 200 = 251 ms between them, the earlier case cannot
    // swallow the first sound of the next one.
    Advance(200);  // out of each other's window
    SoundEffects.Update();
  }
}

// Pins which of two equal entries survives when the ring wraps between them: the choice follows
// the index, not the time of queueing.
TEST_F(SoundUpdate, OfTwoIdenticalEntriesTheFirstInIndexOrderIsDropped) {
  AddSoldier(0, 5, cVector(20, 0, 0));
  SoundEffects.EventWrite = 1023;  // the second lands at index 0, before the first in index order
  cCollision record = Record(SoldierId(5), 0, WEAPON_BULLET, cVector(20, 0, 0));
  SoundEffects.QueueEvent(&record, 0);
  SoundEffects.QueueEvent(&record, 0);
  // The mark can follow the queueing because QueueEvent stores the event and the sound starts in
  // Update.
  const size_t mark = Mark();
  SoundEffects.Update();
  EXPECT_EQ(NamesSince(mark).size(), 1u);
  // The entry at index 0 was queued second, yet it is the one dropped, because index order puts it
  // before 1023.
  EXPECT_FALSE(SoundEffects.Events[0].valid);
  EXPECT_TRUE(SoundEffects.Events[1023].valid);
  // Pending is cleared on the played and on the dropped entry alike; valid is what tells the two
  // apart afterwards.
  EXPECT_FALSE(SoundEffects.Events[0].pending || SoundEffects.Events[1023].pending);
}

// A cue passed to QueueEvent belongs to the ring from then on, which must return it to its pool
// both when it is overwritten and when it is consumed. The test proves this by counting free pool
// entries.
TEST_F(SoundUpdate, OverflowLosesTheOldestAndFreesOverwrittenCues) {
  AddSoldier(0, 5, cVector(20, 0, 0));
  std::vector<cSoundNotify*> cues;
  for (int i = 0; i <= SOUND_EVENTS; ++i) cues.push_back(new cSoundNotify);
  // The count the pool must reach once all 1025 cues are back: what is free now plus the ones just
  // taken.
  const size_t pool = cSoundNotify::mem_pool().FreeCount() + cues.size();
  cCollision launch = Record(SoldierId(5), 0, WEAPON_BULLET, cVector(20, 0, 0));
  SoundEffects.QueueEvent(cues[0], SOUND_EVENT_STEP_CUE);  // overwritten by the 1025th
  SoundEffects.QueueEvent(&launch, SOUND_EVENT_FIRE);      // overwritten by the 1026th
  // Together with the two events above this makes 1026 in a ring of 1024, so the first cue and the
  // launch are lost. Alternating the two cue kinds checks that both hand their cue over.
  for (int i = 1; i <= SOUND_EVENTS; ++i)
    SoundEffects.QueueEvent(cues[size_t(i)], i % 2 ? SOUND_EVENT_STEP_CUE : SOUND_EVENT_RELOAD_CUE);
  // Of 1025 cues, 1024 still sit in the ring, so the free count is 1024 short of the full number.
  EXPECT_EQ(cSoundNotify::mem_pool().FreeCount(), pool - SOUND_EVENTS);  // the first cue went back already
  const size_t mark = Mark();
  SoundEffects.Update();
  // The launch is the event that would have been heard as a shot; silence shows that it was
  // overwritten.
  EXPECT_TRUE(NamesSince(mark).empty());
  EXPECT_EQ(cSoundNotify::mem_pool().FreeCount(), pool);
}

TEST_F(SoundUpdate, PlayerActionsAreCopiedAndNullSourcesConsumedSilently) {
  sPlayerActionSound request{1, 5};
  SoundEffects.QueueEvent(&request, SOUND_EVENT_PLAYER_ACTION);
  // EventWrite has already moved on to the next entry, so the one just filled lies one before it.
  const int index = SoundEffects.EventWrite - 1;
  request = {0, 9};  // the poster reuses its record
  EXPECT_EQ(SoundEffects.Events[index].action.ok, 1);
  EXPECT_EQ(SoundEffects.Events[index].action.soldierId, 5);
  // A null source must be accepted for all eight kinds listed here, including those whose handler
  // would otherwise read a record or a cue.
  for (const int kind : {0, 1, 2, 3, 4, 5, 6, 7}) SoundEffects.QueueEvent(nullptr, kind);
  const size_t mark = Mark();
  SoundEffects.Update();
  EXPECT_TRUE(NamesSince(mark).empty());
  // The null events lie between the player action and the write index; Update must leave them
  // neither pending nor valid.
  for (int i = index + 1; i < SoundEffects.EventWrite; ++i) {
    EXPECT_FALSE(SoundEffects.Events[i].pending);
    EXPECT_FALSE(SoundEffects.Events[i].valid);
  }
}

TEST_F(SoundUpdate, ListenerFollowsTheCameraWithoutVelocity) {
  // The nine camera floats are position, view direction and up vector, three each. The last two
  // have lengths 4 and 2 here, so the checks below fail if Update does not normalise them.
  camera[0] = 1, camera[1] = 2, camera[2] = 3;
  camera[3] = 0, camera[4] = 0, camera[5] = 4;
  camera[6] = 0, camera[7] = 2, camera[8] = 0;
  SoundEffects.Update();
  // A reference, so the checks after the second Update see the new state without reading it again.
  const sListener& l = SoundEffects.ListenerState;
  EXPECT_EQ(cVector(l.position[0], l.position[1], l.position[2]), cVector(1, 2, 3));
  EXPECT_EQ(cVector(l.forward[0], l.forward[1], l.forward[2]), cVector(0, 0, 1));
  EXPECT_EQ(cVector(l.up[0], l.up[1], l.up[2]), cVector(0, 1, 0));
  EXPECT_EQ(cVector(rec->listener.pos[0], rec->listener.pos[1], rec->listener.pos[2]), cVector(1, 2, 3));

  camera[5] = 0;  // no view direction: a zero vector, not a division by zero
  SoundEffects.Update();
  EXPECT_EQ(cVector(l.forward[0], l.forward[1], l.forward[2]), cVector(0, 0, 0));
  EXPECT_EQ(cVector(l.velocity[0], l.velocity[1], l.velocity[2]), cVector(0, 0, 0));
}

TEST_F(SoundUpdate, OnlyTheNearestMaxhumanSoldiersWithinHumanlenAreAudible) {
  // Fewer than the five soldiers in range, so the count and not the distance decides who is heard.
  SoundEffects.Defines.maxhuman = 3;
  // Five in range, scattered over the slots with free slots between them, and one beyond humanlen.
  const std::vector<std::pair<int, float>> placed = {{1, 50}, {3, 10}, {6, 30}, {9, 20}, {12, 40}, {20, 150}};
  for (const auto& [slot, distance] : placed) AddSoldier(slot, 10 + slot, cVector(distance, 0, 0));
  SoundEffects.Update();
  // The three nearest are at 10, 20 and 30, in slots 3, 9 and 6. Those at 40 and 50 are in range
  // but lose on the count.
  for (const auto& [slot, distance] : placed)
    EXPECT_EQ(SoundEffects.Soldiers[slot].audible, distance <= 30) << distance;
  // The soldiers' previous positions are those of the update before.
  SoundEffects.Soldiers[3].position = cVector(90, 0, 0);
  // With slot 3 moved out to 90, the nearest three are at 20, 30 and 40, so slot 12 moves up. The
  // choice is made anew in this update and is not kept from the one before.
  SoundEffects.Update();
  EXPECT_FALSE(SoundEffects.Soldiers[3].audible);
  EXPECT_TRUE(SoundEffects.Soldiers[12].audible);
}

// Follows one fade through its start, middle, last millisecond and end, after a first round at
// score 20 that must change nothing.
TEST_F(SoundUpdate, AScoreAbove20StartsATwoSecondFadeToTheActionMusic) {
  const int sample = SoundEffects.Weapons[m4].samples[0];
  sMusicEntry& calm = SoundEffects.Music[0];
  sMusicEntry& action = SoundEffects.Music[1];
  calm.def.type = SOUND_TYPE_MUSIC;
  calm.def.volume = 255;
  action.def.type = SOUND_TYPE_MUSICACTION;
  action.def.volume = 200;
  SoundEffects.MusicCount = 2;  // the lookups scan the stored entries only
  // Turns the device's gain of 0 to 1 back into the 0 to 255 scale. Adding 0.5 rounds to nearest,
  // since the cast alone would turn 99.9999 into 99.
  auto gain = [&](const sMusicEntry& m) { return int(rec->voices[size_t(Voice(m.channel))].params.gain * 255 + 0.5f); };
  for (const int score : {20, 21}) {
    SCOPED_TRACE(score);
    calm.channel = cSoundManager::PlaySample(sample, false);
    action.channel = cSoundManager::PlaySample(sample, false);
    // The value 7 matches neither definition's volume nor a fade step checked below, so finding it
    // again proves that Update left both channels alone.
    cSoundManager::SetVolume(calm.channel, 7);
    cSoundManager::SetVolume(action.channel, 7);
    SoundEffects.ResetDynamicMusic();
    cGameEngine::SimulatedTime = 8001;  // past the first evaluation time
    SoundEffects.Intensity.shots = score;
    SoundEffects.Intensity.shotStart = 8000;
    SoundEffects.Update();
    if (score == 20) {
      EXPECT_EQ(SoundEffects.Intensity.fadeEnd, 0u);
      EXPECT_EQ(gain(calm), 7);
      EXPECT_EQ(gain(action), 7);
      continue;
    }
    // The fade starts at 8001 and lasts 2000 ms. The action music begins at 0 and the calm music
    // at its full 255.
    EXPECT_EQ(SoundEffects.Intensity.fadeEnd, 10001u);
    EXPECT_EQ(gain(action), 0);
    EXPECT_EQ(gain(calm), 255);
    cGameEngine::SimulatedTime = 9001;
    SoundEffects.Update();
    // Half way, at 1000 of 2000 ms: 200 / 2 = 100 for the action music, and 255 / 2 = 127.5, cut
    // to 127, for the calm one.
    EXPECT_EQ(gain(action), 100);
    EXPECT_EQ(gain(calm), 127);
    cGameEngine::SimulatedTime = 10000;
    SoundEffects.Update();
    // One millisecond before the end the calm share is 255 x 1 / 2000 = 0.13, cut to 0, while the
    // action music already stands at its full 200.
    EXPECT_EQ(gain(action), 200);
    EXPECT_EQ(gain(calm), 0);
    cGameEngine::SimulatedTime = 10001;
    SoundEffects.Update();
    // A fadeEnd of 0 means that no fade is running; the action music keeps the level it reached.
    EXPECT_EQ(SoundEffects.Intensity.fadeEnd, 0u);
    EXPECT_EQ(gain(action), 200);
  }
}

TEST_F(SoundUpdate, MovingSoundsCarryTheirVelocityAndTheListenerComesLast) {
  cMatrix matrix;
  matrix.Ident();
  matrix.SetTranslate(cVector(20, 0, 0));
  // The sound keeps following this matrix: later changes to it are picked up by Update, and the
  // same address identifies the sound when it is stopped. The matrix must therefore outlive the
  // sound.
  SoundEffects.StartMovingSound(M4_ID, &matrix);
  ASSERT_TRUE(SoundEffects.MovingSounds[0].inUse);
  const int voice = Voice(SoundEffects.MovingSounds[0].channel);
  SoundEffects.Update();  // same millisecond as the start: no velocity
  EXPECT_EQ(rec->voices[size_t(voice)].params.vel[0], 0.0f);
  matrix.SetTranslate(cVector(25, 0, 0));
  Advance(50);
  SoundEffects.Update();
  // 5 units in 50 ms: 5 / 0.05 s = 100 units per second.
  EXPECT_FLOAT_EQ(rec->voices[size_t(voice)].params.vel[0], 100.0f);
  EXPECT_FLOAT_EQ(rec->voices[size_t(voice)].params.pos[0], 25.0f);
  ASSERT_FALSE(rec->calls.empty());
  // Finding the text at position 0 is a prefix test, so the last call of the pass must be the one
  // that sets the listener.
  EXPECT_EQ(rec->calls.back().rfind("Listener ", 0), 0u) << rec->calls.back();
  SoundEffects.StopMovingSound(&matrix);
  EXPECT_FALSE(SoundEffects.MovingSounds[0].inUse);
  EXPECT_FALSE(rec->voices[size_t(voice)].sounding);
}

TEST_F(SoundUpdate, NothingHappensUntilTheLevelAndTheMusicRun) {
  SoundEffects.MusicRunning = 0;
  const size_t mark = Mark();
  const u32 before = SoundEffects.UpdateTime;
  // Time has to move, or an UpdateTime written by mistake would equal the old value and go
  // unnoticed.
  Advance(51);
  SoundEffects.Update();
  EXPECT_EQ(SoundEffects.UpdateTime, before);
  EXPECT_EQ(Mark(), mark);
}

// Checks the slot searches on hand-filled entries. A slot's index and its key are different
// numbers: slot 3 holds key 4, and the sound lookups take the index while FindVehicleSlot takes
// the key.
TEST_F(SoundUpdate, VehicleAndHKLookupsAndTheVehicleNameList) {
  sSoundDef defs[3] = {};
  defs[0].type = defs[1].type = SOUND_TYPE_COLLISION;
  defs[0].colltype = s32(PH_TYPE_CAR);
  defs[1].colltype = s32(test::COLL_GROUND);
  defs[2].type = SOUND_TYPE_FIRE;
  sVehicleSound& car = SoundEffects.Vehicles[3];
  car.inUse = 1;
  car.key = 4;
  car.defs = defs;
  car.count = 3;
  EXPECT_EQ(SoundEffects.FindVehicleCollisionSound(PH_TYPE_CAR | 5, 3), 0);  // a car by its type bits
  EXPECT_EQ(SoundEffects.FindVehicleCollisionSound(test::COLL_GROUND, 3), 1);
  // A human matches neither the car type nor the ground, so no definition is found.
  EXPECT_EQ(SoundEffects.FindVehicleCollisionSound(PH_TYPE_HUMAN | 2, 3), -1);
  EXPECT_EQ(SoundEffects.FindVehicleSound(3, SOUND_TYPE_FIRE), 2);
  EXPECT_EQ(SoundEffects.FindVehicleSound(40, SOUND_TYPE_FIRE), -1);
  EXPECT_EQ(SoundEffects.FindVehicleSlot(4), 3);
  EXPECT_EQ(SoundEffects.FreeVehicleSlot(), 0);
  SoundEffects.HKs[2].key = 1;
  EXPECT_EQ(SoundEffects.FindHKSlot(1), -1);  // only slots in use
  SoundEffects.HKs[2].inUse = 1;
  EXPECT_EQ(SoundEffects.FindHKSlot(1), 2);
  SoundEffects.HKs[2] = sHKSound{};
  // The slot points at the local defs array, so it is emptied before the array goes out of scope.
  car = sVehicleSound{};

  const std::string longName(80, 'v');
  // The returned number counts from 1. Equal names are not merged: each call here takes a new
  // entry until the list is full, and the next call returns -1.
  for (int i = 1; i <= SOUND_VEHICLE_NAMES; ++i) EXPECT_EQ(SoundEffects.AddVehicleName(longName.c_str()), i);
  EXPECT_EQ(SoundEffects.AddVehicleName("Car"), -1);
  // The 80 characters are cut to 63 when stored.
  EXPECT_EQ(std::string(SoundEffects.VehicleNames[15]), longName.substr(0, 63));
  SoundEffects.FreeVehicleNames();
  EXPECT_EQ(SoundEffects.AddVehicleName("Car"), 1);
  SoundEffects.FreeVehicleNames();
}

}  // namespace
