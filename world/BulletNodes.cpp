#include "world/BulletNodes.h"

#include <cstring>

#include "effects/EffectFamilies.h"
#include "kernel/ServerRole.h"
#include "physics/Weapon.h"
#include "world/SceneTask.h"

namespace {

sBulletNode Pool[BULLET_NODES];
sBulletNode* FreeHead = nullptr;
// Nodes from here on have never been handed out since the pool was built: still zero, in no list. They go out in
// address order once the handed-back ones are used up, so a start that fires nothing never writes the pool's 2 MB.
int Unused = 0;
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
  // Only the nodes handed out before were ever written.
  std::memset(static_cast<void*>(Pool), 0, sizeof(sBulletNode) * size_t(Unused));
  ActiveHead = nullptr;
  FreeHead = nullptr;
  Unused = 0;
}

sBulletNode* BulletPool() { return Pool; }
sBulletNode* ActiveBullets() { return ActiveHead; }
sBulletNode* FreeBullets() { return FreeHead; }

cMatrix* OnBulletFired(cWeapon& weapon, unsigned long& identifier) {
  if (!FreeHead && Unused >= BULLET_NODES) return nullptr;
  const eTracerRule rule = RuleOf(weapon.subtype);
  if (rule == TRACER_NEVER || (rule == TRACER_EVERY_FIFTH && weapon.bullets % 5 != 0)) return nullptr;

  sBulletNode* node = FreeHead;
  if (node) {
    FreeHead = node->next;
    if (FreeHead) FreeHead->previous = nullptr;
  } else {
    node = &Pool[Unused++];
  }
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
  if (!ActiveHead || !matrix || identifier >= static_cast<unsigned long>(Unused)) return;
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
