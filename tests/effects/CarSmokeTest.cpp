// The car smoke: emitters that follow their vehicle, the ring places of the particles born between two updates,
// the recycling of busy records, the fading of detached trails and the registers of each drawn emitter.
#include <gtest/gtest.h>

#include <string>

#include "tests/effects/EffectsFixture.h"
#include "tests/effects/VertexLocks.h"

namespace {

constexpr const char* CARSMOKE_FILE = "Particles/CarSmoke.dat";
constexpr int STRIDE = 56;

// Type 0: 100 particles a second at level 0 (ParticleNumber 100, Lifespan 1); type 1 a second kind for changes.
const std::string SMOKE = "CarSmoke_Small_1 { Lifespan 1 ParticleNumber 100 ParticleSize 0.5 OpacityTime 0.25 }\n"
                          "CarSmoke_Small_2 { Lifespan 2 ParticleNumber 10 }\n";

int Live(const sEmitterList& list) {
  int n = 0;
  for (const sEmitter* e = list.active; e; e = e->next) ++n;
  return n;
}

}  // namespace

class CarSmokeTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    for (const char* name : {"CAMERA_X", "CAMERA_Y", "CAMERA_Z"}) cVariables::CreateAVar(name, 0.0f);
  }
  void TearDown() override {
    smoke.Done();
    EffectsTest::TearDown();
  }
  void Start(const std::string& text = SMOKE, int pool = 32) {
    WriteFile(CARSMOKE_FILE, text);
    rec->ClearRecording();
    smoke.Init(pool);
    ASSERT_TRUE(smoke.BuffersLive());
    const auto locks = VertexLocks(rec->calls, STRIDE);
    ASSERT_FALSE(locks.empty());
    base = locks[0].first;  // the whole array, written at creation
  }
  void Update(int vehicle, int type, float x = 0) {
    const float p[3] = {x, 1, 2};
    smoke.Update(vehicle, type, p);
  }
  // The ring places locked since the recording was cleared, relative to a slot.
  std::vector<std::pair<int, int>> PlacesLocked(int slot) const {
    std::vector<std::pair<int, int>> places;
    for (const auto& [first, count] : VertexLocks(rec->calls, STRIDE))
      places.emplace_back((first - base - 400 * slot) / 4, count / 4);
    return places;
  }

  cCarSmoke smoke;
  int base = 0;
};

TEST_F(CarSmokeTest, AVehicleKeepsOneEmitterUntilItsLevelChangesAndTheOldOneFadesOut) {
  Start();
  for (int frame = 0; frame < 5; ++frame) {
    SetSeconds(frame * 0.02);
    Update(3, 0);
  }
  EXPECT_EQ(Live(smoke.GetEmitters()), 1);
  const sCarSmokeEmitter* first = smoke.EmitterOf(3);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->level, 0);

  // The camera moves past the first band: the level changes, a second emitter starts, the first is detached.
  cVariables::CreateAVar("CAMERA_X", 1500.0f);
  SetSeconds(0.1);
  Update(3, 0);
  const sCarSmokeEmitter* second = smoke.EmitterOf(3);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->level, 1);
  EXPECT_EQ(first->vehicle, -1);
  EXPECT_EQ(Live(smoke.GetEmitters()), 2);
  DrawInScene([&] { smoke.Draw(); });
  EXPECT_EQ(rec->draws.size(), 2u) << "the old trail still drawn while it fades";

  // A type change detaches the same way.
  SetSeconds(0.12);
  Update(3, 1);
  EXPECT_EQ(second->vehicle, -1);
  EXPECT_EQ(smoke.EmitterOf(3)->type, 1);
}

TEST_F(CarSmokeTest, TheBirthsBetweenTwoUpdatesMapOntoTheRingModuloOneHundred) {
  Start();
  sCarSmokeEmitter e;
  e.start = 0.0f;
  e.type = 0;  // 100 births a second
  struct {
    float from, to;
    int count, first0, last0, first1, last1;
  } const cases[] = {
      {0.0f, 0.015f, 1, 0, 1, 0, 0},         // B 0 .. 1.5: places 0 and 1
      {0.015f, 0.035f, 1, 2, 3, 0, 0},       // 2 .. 3
      {0.005f, 0.995f, 1, 1, 99, 0, 0},      // 99 births
      {0.905f, 1.105f, 2, 91, 99, 0, 10},    // past the end of the ring: two runs
      {0.005f, 1.505f, 1, 1, 50, 0, 0},      // more than 100: modulo 100
      {0.005f, 1.005f, 0, 0, 0, 0, 0},       // exactly 100: G = H - 1, nothing written
      {0.0151f, 0.0152f, 0, 0, 0, 0, 0},     // none born
  };
  for (const auto& c : cases) {
    const sSlotRuns runs = smoke.NewbornPlaces(e, c.from, c.to);
    ASSERT_EQ(runs.count, c.count) << c.from << " .. " << c.to;
    if (runs.count > 0) {
      EXPECT_EQ(runs.first[0], c.first0) << c.from;
      EXPECT_EQ(runs.last[0], c.last0) << c.from;
    }
    if (runs.count > 1) {
      EXPECT_EQ(runs.first[1], c.first1) << c.from;
      EXPECT_EQ(runs.last[1], c.last1) << c.from;
    }
  }

  // Through Update: a start writes place 0; later frames write the newborn places, wrapping with two locks.
  rec->ClearRecording();
  SetSeconds(0.0);
  Update(0, 0);
  const int slot = smoke.EmitterOf(0)->slot;
  EXPECT_EQ(PlacesLocked(slot), (std::vector<std::pair<int, int>>{{0, 1}}));
  SetSeconds(0.905);
  Update(0, 0);
  rec->ClearRecording();
  SetSeconds(1.105);
  Update(0, 0);
  EXPECT_EQ(PlacesLocked(slot), (std::vector<std::pair<int, int>>{{91, 9}, {0, 11}}));
}

TEST_F(CarSmokeTest, WithEveryRecordBusyTheOldestIsTakenEvenFromAnotherVehicle) {
  Start(SMOKE, 2);
  Update(0, 0);
  const sCarSmokeEmitter* zero = smoke.EmitterOf(0);
  SetSeconds(0.1);
  Update(1, 0);
  SetSeconds(0.2);
  Update(1, 1);  // vehicle 1 changes type: the oldest record, vehicle 0's, is taken
  EXPECT_EQ(smoke.EmitterOf(1), zero);
  EXPECT_EQ(smoke.EmitterOf(0), nullptr);
  SetSeconds(0.3);
  Update(0, 0);
  ASSERT_NE(smoke.EmitterOf(0), nullptr) << "its next update starts a new emitter";
  EXPECT_EQ(smoke.EmitterOf(0)->vehicle, 0);
  EXPECT_NE(smoke.EmitterOf(0), zero);
}

TEST_F(CarSmokeTest, ADetachedEmitterDisappearsLifespanAfterItsLastUpdateWhateverItsAge) {
  Start();
  for (int i = 0; i <= 100; ++i) {
    SetSeconds(i * 0.1);
    Update(5, 0);
  }
  DrawInScene([&] { smoke.Draw(); });
  EXPECT_EQ(rec->draws.size(), 1u) << "attached: alive at ten times its lifespan";
  smoke.Stop(5);
  EXPECT_EQ(smoke.EmitterOf(5), nullptr);
  SetSeconds(10.95);
  DrawInScene([&] { smoke.Draw(); });
  EXPECT_EQ(rec->draws.size(), 1u);
  SetSeconds(11.05);
  DrawInScene([&] { smoke.Draw(); });
  EXPECT_TRUE(rec->draws.empty());
  EXPECT_EQ(smoke.GetEmitters().active, nullptr);
  smoke.Stop(5);  // nothing left to stop
}

TEST_F(CarSmokeTest, EachEmitterUploadsItsRegistersAndDrawsItsRing) {
  Start();
  SetSeconds(1.0);
  Update(0, 0);
  SetSeconds(1.5);
  Update(1, 1);
  SetSeconds(2.0);
  Update(0, 0);
  smoke.Stop(1);
  SetSeconds(2.5);
  DrawInScene([&] { smoke.Draw(); });
  ASSERT_EQ(rec->draws.size(), 2u);
  const UINT indexStart = rec->draws[1].call.startIndex;  // the older, slot 0, is drawn last
  for (int i = 0; i < 2; ++i) {
    const auto& call = rec->draws[size_t(i)].call;
    const int slot = 1 - i;
    EXPECT_EQ(call.startIndex, indexStart + UINT(600 * slot));
    EXPECT_EQ(call.primitiveCount, 200u);
    EXPECT_EQ(call.minIndex, UINT(400 * slot));
    EXPECT_EQ(call.numVertices, 400u);
  }
  // Vehicle 1's detached emitter (type 1: Lifespan 2, 10 a second): drawn at now; vehicle 0's at its last update.
  const auto& detached = rec->draws[0].state.vertexConstant;
  EXPECT_FLOAT_EQ(detached[20][2], 2.0f);
  EXPECT_FLOAT_EQ(detached[21][0], 0.2f);
  EXPECT_FLOAT_EQ(detached[21][1], 20.0f);
  EXPECT_FLOAT_EQ(detached[25][3], 0.5f) << "last update - start";
  EXPECT_FLOAT_EQ(detached[26][3], 1.0f) << "now - start";
  const auto& attached = rec->draws[1].state.vertexConstant;
  EXPECT_FLOAT_EQ(attached[19][0], 0.5f);
  EXPECT_FLOAT_EQ(attached[23][1], 0.75f);
  EXPECT_FLOAT_EQ(attached[23][2], 1.0f / 0.75f);
  EXPECT_FLOAT_EQ(attached[26][3], 1.0f) << "last update - start";
  EXPECT_FLOAT_EQ(attached[26][1], 1.0f) << "the direction, up";
  EXPECT_FLOAT_EQ(attached[5][1], 1.0f);
  EXPECT_FLOAT_EQ(attached[6][0], 3.14159265f);
  EXPECT_LE(attached[9][0], 0.0f) << "the random table, from -1 to 0";
  EXPECT_EQ(attached[27][2], 1.0f);
}

TEST_F(CarSmokeTest, ANegativeOrTinyLifespanLocksOnlyInsideTheEmittersRing) {
  for (const char* life : {"-1", "1e-30"}) {
    SCOPED_TRACE(life);
    Start(std::string("CarSmoke_Small_1 { ParticleNumber 100 Lifespan ") + life + " }", 4);
    Update(0, 0);
    Update(1, 0);
    const int slot = smoke.EmitterOf(1)->slot;
    rec->ClearRecording();
    for (int i = 1; i < 40; ++i) {
      SetSeconds(i * 0.37);
      Update(1, 0);
    }
    SetSeconds(20.0);
    smoke.Stop(1);
    const auto places = PlacesLocked(slot);
    EXPECT_GT(places.size(), 20u);
    for (const auto& [place, count] : places) {
      EXPECT_GE(place, 0);
      EXPECT_GE(count, 1);
      EXPECT_LE(place + count, 100);
    }
    smoke.Done();
  }
}

TEST_F(CarSmokeTest, OutOfRangeVehiclesAndTypesAndTheEffectsOffDoNothing) {
  Start(SMOKE, 4);
  Update(-1, 0);
  Update(4, 0);
  Update(0, 9);
  Update(0, -1);
  smoke.Stop(-1);
  smoke.Stop(4);
  EXPECT_EQ(smoke.GetEmitters().active, nullptr);
  cVariables::CreateAVar("Graphics.Effects", 0);
  smoke.ApplySettings();
  EXPECT_FALSE(smoke.BuffersLive());
  Update(0, 0);
  DrawInScene([&] { smoke.Draw(); });
  EXPECT_TRUE(rec->draws.empty());
}
