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

void cMissileSmoke::AttachTrail(sBulletNode* node) { Report("AttachTrail", reinterpret_cast<intptr_t>(node)); }
void cMissileSmoke::DetachTrail(sBulletNode* node) { Report("DetachTrail", reinterpret_cast<intptr_t>(node)); }

void cFKSmoke::Init(void* physicsWorld, void* scenePlayers) {
  cEffectFamily::Init(0);
  Report("FKSmokeWorld", reinterpret_cast<intptr_t>(physicsWorld));
}
