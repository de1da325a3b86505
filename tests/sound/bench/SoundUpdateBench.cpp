// One sound update over a full ring of shots and hits and 32 soldiers: every pending shot and hit scans the whole
// ring for duplicates, so the update grows with the square of the ring. The kit stays closed (every call is a no-op),
// which leaves the update's own work.
#include <benchmark/benchmark.h>

#include "kernel/GameEngine.h"
#include "physics/PhBase.h"
#include "physics/Weapon.h"
#include "sound/SoundEffects.h"

namespace {

void BM_UpdateFullRing(benchmark::State& state) {
  cSoundEffects& sfx = SoundEffects;
  sfx.LevelSoundActive = sfx.MusicRunning = 1;
  sfx.Defines.humanlen = 100;
  sfx.Defines.maxhuman = 8;
  for (int i = 0; i < SOUND_SOLDIER_SLOTS; ++i) {
    sSoldierSound& slot = sfx.Soldiers[i];
    slot.inUse = 1;
    slot.soldierId = i;
    slot.position = cVector(float(i * 7 % 120), 0, float(i));
  }
  std::vector<cCollision> records(SOUND_EVENTS);
  for (int i = 0; i < SOUND_EVENTS; ++i) {
    cCollision& r = records[size_t(i)];
    r.id = PH_TYPE_HUMAN | u32(i % SOUND_SOLDIER_SLOTS);
    r.otherId = u32(i % 3);
    r.kind = WEAPON_BULLET;
    r.subtype = 2;
    r.position = cVector(float(i % 50), 0, float(i % 7));
  }
  u32 now = 100000;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < SOUND_EVENTS; ++i) sfx.QueueEvent(&records[size_t(i)], i % 2);
    cGameEngine::SimulatedTime = now += 51;
    state.ResumeTiming();
    sfx.Update();
  }
  sfx.LevelSoundActive = sfx.MusicRunning = 0;
}
BENCHMARK(BM_UpdateFullRing)->Unit(benchmark::kMicrosecond);

}  // namespace
