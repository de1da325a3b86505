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


void cCases::Spawn(int shooter, int, int, const float*, const float*, const float*) { Report("Cases.Spawn", shooter); }
void cMuzzleFire::Spawn(int slot, int, int, const float*, const float*, bool) { Report("MuzzleFire.Spawn", slot); }
void cBulletHit::Spawn(int, int type, const float*, const float*) { Report("BulletHit.Spawn", type); }
void cEMPExplosion::Spawn(float, float, float, float* heightOut) {
  if (heightOut) *heightOut = 0;
  Report("EMPExplosion.Spawn", 0);
}

// The shells' remaining operations: reported so that the scene task's calls can be followed in tests.
void cDust::ApplySettings() { Report("Dust.ApplySettings", 0); }
void cDust::Spawn(int kind, u32, int, cVector, float) { Report("Dust.Spawn", kind); }
void cDust::Draw() { Report("Dust.Draw", 0); }
void cCarSmoke::ApplySettings() { Report("CarSmoke.ApplySettings", 0); }
void cCarSmoke::Update(int vehicle, int, const float*) { Report("CarSmoke.Update", vehicle); }
void cCarSmoke::Stop(int vehicle) { Report("CarSmoke.Stop", vehicle); }
void cCarSmoke::Draw() { Report("CarSmoke.Draw", 0); }
void cFiredBullet::ApplySettings() { Report("FiredBullet.ApplySettings", 0); }
void cFiredBullet::Add(sBulletNode* node) { Report("FiredBullet.Add", reinterpret_cast<intptr_t>(node)); }
void cFiredBullet::Draw() { Report("FiredBullet.Draw", 0); }
void cCases::ApplySettings() { Report("Cases.ApplySettings", 0); }
void cCases::Draw() { Report("Cases.Draw", 0); }
void cMuzzleFire::Move(int slot, int, const float*, const float*) { Report("MuzzleFire.Move", slot); }
void cMuzzleFire::PushLight(int entry, cLightGrid*) { Report("MuzzleFire.PushLight", entry); }
void cMuzzleFire::Draw() { Report("MuzzleFire.Draw", 0); }
void cBulletHit::ApplySettings() { Report("BulletHit.ApplySettings", 0); }
void cBulletHit::Draw() { Report("BulletHit.Draw", 0); }
void cEMPExplosion::ApplySettings() { Report("EMPExplosion.ApplySettings", 0); }
void cEMPExplosion::Draw() { Report("EMPExplosion.Draw", 0); }
void cMissileSmoke::ApplySettings() { Report("MissileSmoke.ApplySettings", 0); }
void cMissileSmoke::Draw() { Report("MissileSmoke.Draw", 0); }
