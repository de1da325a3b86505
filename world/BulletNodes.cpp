#include "world/BulletNodes.h"

#include <cstring>

#include "effects/EffectFamilies.h"
#include "kernel/ServerRole.h"
#include "physics/Weapon.h"
#include "world/SceneTask.h"

namespace {

sBulletNode Pool[BULLET_NODES];
sBulletNode* FreeHead = nullptr;
sBulletNode* ActiveHead = nullptr;

enum eTracerRule { TRACER_ALWAYS, TRACER_NEVER, TRACER_EVERY_FIFTH };

// Weapon codes (subtypes) whose shots show a tracer only now and then, or never.
constexpr struct {
  int code;
  eTracerRule rule;
} TRACER_RULES[] = {{3, TRACER_NEVER},       {14, TRACER_NEVER},       {2, TRACER_EVERY_FIFTH},
                    {4, TRACER_EVERY_FIFTH}, {5, TRACER_EVERY_FIFTH},  {6, TRACER_EVERY_FIFTH},
                    {9, TRACER_EVERY_FIFTH}, {10, TRACER_EVERY_FIFTH}, {13, TRACER_EVERY_FIFTH}};

eTracerRule RuleOf(int code) {
  for (const auto& r : TRACER_RULES)
    if (r.code == code) return r.rule;
  return TRACER_ALWAYS;
}

bool IsMissile(int type) { return type == WEAPON_MISSILE || type == WEAPON_HOMING_MISSILE; }

}  // namespace

void BuildBulletPool() {
  std::memset(static_cast<void*>(Pool), 0, sizeof Pool);
  ActiveHead = nullptr;
  for (int i = 0; i < BULLET_NODES; ++i) {
    Pool[i].next = i + 1 < BULLET_NODES ? &Pool[i + 1] : nullptr;
    Pool[i].previous = i > 0 ? &Pool[i - 1] : nullptr;
  }
  FreeHead = &Pool[0];
}

sBulletNode* BulletPool() { return Pool; }
sBulletNode* ActiveBullets() { return ActiveHead; }
sBulletNode* FreeBullets() { return FreeHead; }

cMatrix* OnBulletFired(cWeapon& weapon, unsigned long& identifier) {
  if (!FreeHead) return nullptr;
  const eTracerRule rule = RuleOf(weapon.subtype);
  if (rule == TRACER_NEVER || (rule == TRACER_EVERY_FIFTH && weapon.bullets % 5 != 0)) return nullptr;

  sBulletNode* node = FreeHead;
  FreeHead = node->next;
  if (FreeHead) FreeHead->previous = nullptr;
  node->previous = nullptr;
  node->next = ActiveHead;
  if (ActiveHead) ActiveHead->previous = node;
  ActiveHead = node;
  node->active = 1;

  node->matrix.SetTranslate(cVector(BULLET_UNPLACED, BULLET_UNPLACED, BULLET_UNPLACED));
  for (float& v : node->lastPosition) v = BULLET_UNPLACED;
  node->weaponCode = weapon.subtype;
  node->weaponType = weapon.type;
  // The tracer's model only shows: a dedicated server looks for none.
  const sWeaponModel* record = SceneTask && !NoViewer ? SceneTask->FindWeaponModel(weapon.subtype) : nullptr;
  node->model = record ? record->bulletsModel : nullptr;
  if (IsMissile(node->weaponType)) MissileSmoke.AttachTrail(node);

  identifier = static_cast<unsigned long>(node - Pool);
  return &node->matrix;
}

void OnBulletHit(cMatrix* matrix, unsigned long identifier) {
  if (!ActiveHead || !matrix || identifier >= static_cast<unsigned long>(BULLET_NODES)) return;
  sBulletNode* node = &Pool[identifier];
  if (!node->active || matrix != &node->matrix) return;
  if (IsMissile(node->weaponType)) MissileSmoke.DetachTrail(node);

  if (node->previous) node->previous->next = node->next;
  if (node->next) node->next->previous = node->previous;
  if (ActiveHead == node) ActiveHead = node->next;
  node->active = 0;
  node->previous = nullptr;
  node->next = FreeHead;
  if (FreeHead) FreeHead->previous = node;
  FreeHead = node;
}
