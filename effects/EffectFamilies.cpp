#include "effects/EffectFamilies.h"

tEffectsProbe EffectsProbe = nullptr;
cMissileSmoke MissileSmoke;

namespace {
void Report(const char* operation, intptr_t value) {
  if (EffectsProbe) EffectsProbe(operation, value);
}
}  // namespace

bool cEffectFamily::Init(int capacity_, int second) {
  capacity = capacity_ < 0 ? 0 : capacity_;
  secondCapacity = second < 0 ? 0 : second;
  ready = 1;
  Report(name, capacity);
  return true;
}

void cEffectFamily::Done() {
  ready = 0;
  Report(name, -1);
}

void cFKSmoke::Init(void* physicsWorld, void* scenePlayers) {
  cEffectFamily::Init(0);
  Report("FKSmokeWorld", reinterpret_cast<intptr_t>(physicsWorld));
}

void cMuzzleFireLight::Spawn(int slot, int, const float*, cPhEngine*) { Report("MuzzleFireLight.Spawn", slot); }

// The shells' remaining operations: reported so that the scene task's calls can be followed in tests.
void cFKEngine::ApplySettings() { Report("FKEngine.ApplySettings", 0); }
void cFKEngine::Add(const cMatrix&, int kind) { Report("FKEngine.Add", kind); }
void cFKEngine::Draw() { Report("FKEngine.Draw", 0); }
void cHKVolumeLight::ApplySettings() { Report("HKVolumeLight.ApplySettings", 0); }
void cHKVolumeLight::Add(const float*, const float*, float) { Report("HKVolumeLight.Add", 0); }
void cHKVolumeLight::Draw() { Report("HKVolumeLight.Draw", 0); }
void cEffects::LoadPlacement(const char*) { Report("Effects.LoadPlacement", 0); }
void cEffects::Draw() { Report("Effects.Draw", 0); }
void cMuzzleFireLight::ApplySettings() { Report("MuzzleFireLight.ApplySettings", 0); }
void cMuzzleFireLight::Draw() { Report("MuzzleFireLight.Draw", 0); }
void cFKSmoke::Draw() { Report("FKSmoke.Draw", 0); }
