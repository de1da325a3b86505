/*
 * Creates a set of flames that differ in index and random values, and forwards rendering to them;
 * count tells how many leading entries of the array are filled.
 */
#include "gui/FlameGroup.h"

#include "gui/Flame.h"
#include "gui/FlameSprite.h"
#include "kernel/GameEngine.h"
#include "kernel/TextField.h"

cFlameGroup::cFlameGroup() = default;
cFlameGroup::~cFlameGroup() { Release(); }

void cFlameGroup::Init(const sFlameGroupDesc& d) {
  Release();
  SetName(d.name);
  count = d.count < 0 ? 0 : d.count > FLAME_GROUP_MAX ? FLAME_GROUP_MAX : d.count;
  for (int i = 0; i < count; ++i) {
    sFlameDesc f{};
    CopyTextField(f.image.name, "Flame");
    CopyTextField(f.image.group, "NULL");
    f.image.width = f.image.height = 128;
    f.image.opacity = 255;
    f.image.visible = 1;
    f.image.texTopLeft = d.texTopLeft;
    f.image.texBottomRight = d.texBottomRight;
    f.image.position = d.position;
    f.image.layer = d.layer;
    f.image.angle = cFlameSprite::RandomTilt();
    f.image.clipRect[0] = -50;
    f.image.clipRect[1] = 50;
    f.image.clipRect[2] = 50;
    f.image.clipRect[3] = -50;
    // The time passed to Render must run on this same clock. With 20 flames and a life of 1000 ms,
    // flame i starts 2000 + 50 * i ms from now.
    f.start = static_cast<float>(cGameEngine::SimulatedTime) + 2000;
    f.lifeTimeMs = d.lifeTimeMs;
    f.index = i;
    f.count = count;
    flames[i] = std::make_unique<cFlame>();
    flames[i]->Init(f);
    flames[i]->SetScale(1, 1, 1);
    flames[i]->SetSizeFactor(1, 1, 1);
  }
}

void cFlameGroup::Render(float timeMs) {
  // Needs no null test: Init fills exactly the first count entries, and Release sets count to 0
  // along with the pointers.
  for (int i = 0; i < count; ++i) flames[i]->Render(timeMs);
}

void cFlameGroup::Release() {
  for (auto& flame : flames) {
    if (flame) flame->Release();
    flame.reset();
  }
  count = 0;
}
