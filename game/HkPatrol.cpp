#include "game/HkPatrol.h"

#include "game/Base.h"
#include "game/ServerReader.h"
#include "kernel/Log.h"
#include "physics/HKControl.h"

namespace {

constexpr unsigned long NO_OWNER = static_cast<unsigned long>(-1);

// The base after the HK's current one in list order, wrapping to the head.
sBaseRecord* NextPatrolBase(const sHkRecord& hk) {
  return hk.patrolBase && hk.patrolBase->next ? hk.patrolBase->next : cBase::Bases;
}

}  // namespace

void UpdateHkPatrol() {
  const bool patrol = cBase::Bases && cBase::Bases->next;  // at least two bases to fly between
  for (sHkRecord* hk = cBase::Hks; hk; hk = hk->next) {
    cHKControl* control = dynamic_cast<cHKControl*>(hk->control);
    if (!control || !control->IsTargetReached()) continue;
    if (HkCall.pending) {
      // One HK answers each call.
      control->SetTarget(HkCall.target, true, static_cast<unsigned long>(HkCall.caller));
      HkCall.pending = 0;
      logWrite("---\tHK %d called to %.1f %.1f %.1f.", hk->id, HkCall.target.x, HkCall.target.y, HkCall.target.z);
      continue;
    }
    if (!patrol) continue;
    sBaseRecord* base = NextPatrolBase(*hk);
    hk->patrolBase = base;
    cVector target = base->position;
    if (target.y < 0) target.y = 0;
    control->SetTarget(target, base->team == TEAM_GREEN && base->capturable, NO_OWNER);
  }
}
