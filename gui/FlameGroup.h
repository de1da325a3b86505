// Up to 20 flames of one texture rectangle, started two seconds after the group and spread over one life time.
#pragma once
#include <memory>

#include "gui/MenuDescs.h"
#include "gui/MenuObject.h"

class cFlame;

constexpr int FLAME_GROUP_MAX = 20;

struct sFlameGroupDesc {
  char name[MENU_DESC_TEXT];
  cVector texTopLeft, texBottomRight;
  cVector position;
  cMenuObject* layer;
  s32 count;
  float lifeTimeMs;
};

class cFlameGroup : public cMenuObject {
 public:
  cFlameGroup();
  ~cFlameGroup() override;
  void Init(const sFlameGroupDesc& desc);
  void Render(float timeMs);
  void Release();
  int GetCount() const { return count; }
  cFlame* GetFlame(int i) const { return i >= 0 && i < count ? flames[i].get() : nullptr; }

 private:
  s32 count = 0;
  std::unique_ptr<cFlame> flames[FLAME_GROUP_MAX];
};
