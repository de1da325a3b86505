/*
 * Draws a flame that repeats its growth, its age computed from the time passed in rather than
 * counted per call.
 */
#include "gui/Flame.h"

#include <cmath>

#include "gui/MenuUtils.h"

void cFlame::Init(const sFlameDesc& d) {
  cImage::Init(d.image);
  lifeTime = d.lifeTimeMs * 0.001f;
  // A life time that is not above zero would restart the flame on every frame with a division by zero.
  if (!(lifeTime > 0) || !std::isfinite(lifeTime)) lifeTime = 0.001f;
  sizeRandom = static_cast<float>(Random(100)) * 0.01f + 0.5f;
  index = d.index;
  count = d.count > 0 ? d.count : 1;
  start = d.start;
  delay = 0;
}

void cFlame::Render(float timeMs) {
  if (!IsShown()) return;
  // Flame 5 of 20 with a life of 2 s runs 500 ms behind flame 0.
  const float t0 = timeMs - static_cast<float>(index) * lifeTime * 1000 / static_cast<float>(count);
  float s = (t0 - start) * 0.001f - delay;
  if (s < 0) return;
  if (s / lifeTime > 1) {
    // The shifted time is needed here: with timeMs, the next s would be negative by the flame's
    // lag and the flame would vanish for that long.
    start = t0;
    delay = 0;
    s = 0;
    SetAngle(RandomTilt());
    sizeRandom = static_cast<float>(Random(50)) * 0.01f + 0.5f;
  }
  life = s / lifeTime;
  // UpdateColors reads life and the opacity byte, so both must be set before it.
  SetOpacity(static_cast<int>((1 - life) * 250));
  UpdateColors();
  float ux = 1, uy = 1;
  GetMenuScreenScale(800, 600, &ux, &uy);
  StageQuad(width * ux * sizeFactor.x * 2 * sizeRandom * life, height * uy * sizeFactor.y * 3 * sizeRandom * life,
            sizeFactor.z * life, cVector(position.x, position.y - life * 0.5f, position.z));
}
