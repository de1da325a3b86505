/*
 * Tests a sound's distance against a hearing range shortened by the occlusion callback's answer
 * or, without a usable one, by a sight line.
 */
#include "ai/BotHearing.h"
#include "ai/BotGeometry.h"

#include <algorithm>
#include <cmath>

#include "ai/BotLineOfFire.h"

float HearingShare(const sBotWorld& w, const cVector& ear, const cVector& source) {
  if (!Finite(ear) || !Finite(source)) return 0.0f;
  const float answer =
      w.callbacks.occlusion ? w.callbacks.occlusion(ear.x, ear.y, ear.z, source.x, source.y, source.z) : 0.0f;
  // The cap at 1 keeps Hears's early exit at HEARING_RANGE valid.
  if (std::isfinite(answer) && answer > 0) return std::min(answer, 1.0f);
  return ClearSight(w.physics, ear, source) ? 1.0f : WALLED_HEARING;
}

bool Hears(const sBotWorld& w, const cVector& ear, const cVector& source) {
  if (!Finite(ear) || !Finite(source)) return false;
  const float d2 = (source - ear).SqrLen();
  if (d2 > HEARING_RANGE * HEARING_RANGE) return false;
  // Behind a wall with no occlusion answer: 40 * 0.25 = 10 metres.
  const float range = HEARING_RANGE * HearingShare(w, ear, source);
  return d2 <= range * range;
}
