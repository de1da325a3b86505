// A flame sprite of a flame group: it grows and fades over its life time and restarts with a random size and
// tilt. The flames of a group are spread over one life time by their index.
#pragma once
#include "gui/FlameSprite.h"
#include "gui/MenuDescs.h"

struct sFlameDesc {
  sImageDesc image;
  float lifeTimeMs;
  s32 index, count;
  float start;  // simulated ms
};

class cFlame : public cFlameSprite {
 public:
  void Init(const sFlameDesc& desc);
  void Render(float timeMs);
  void UpdateClock() { UpdateAnimClock(); }
  // Stores the opacity byte without the change notification.
  void SetOpacity(int value) override { opacity = value & 0xFF; }
  float GetSizeRandom() const { return sizeRandom; }
  float GetStart() const { return start; }

 private:
  float lifeTime = 1;  // seconds
  float sizeRandom = 1;
  s32 index = 0, count = 1;
  float start = 0;
  float delay = 0;
};
