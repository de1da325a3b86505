#include "gui/3DObject.h"

#include "Graphics_Engine/Object.h"
#include "Graphics_Engine/Render.h"
#include "gui/MenuDescs.h"
#include "kernel/GameEngine.h"
#include "kernel/Matrix.h"
#include "kernel/Variables.h"

namespace {
// The previews' own light, one per axis as the world's light grid sets them (each travels along its direction):
// brightest from above, even all round so the turning model keeps its look, dimmest from below. Without it a
// preview shows whatever the world's last drawn soldier or wreck left, black in a dark corner.
struct sPreviewLight {
  cVector direction;
  float level;  // 0..255
};
constexpr float LIGHT_SCALE = 255.0f;
const sPreviewLight PREVIEW_LIGHTS[] = {{{1, 0, 0}, 190}, {{-1, 0, 0}, 190}, {{0, 1, 0}, 110},
                                        {{0, -1, 0}, 255}, {{0, 0, 1}, 210}, {{0, 0, -1}, 190}};
}  // namespace

void c3DObject::Init(const s3DObjectDesc& d) {
  render = static_cast<cRender*>(cVariables::GetPtr("System.Render"));
  SetName(d.name);
  SetGroup(d.group);
  SetVisible(d.visible != 0);
  SetPosition(d.position.x, d.position.y, d.position.z);
  SetParent(nullptr);
  SetSizeFactor(d.scale.x, d.scale.y, d.scale.z);
  shader = render ? render->LoadShader(d.shader) : -1;
  object = nullptr;
}

void c3DObject::Render() {
  if (!object || !render) return;
  cMatrix a, b;
  a.Ident();
  b.Ident();
  lastAngles.Set(0, static_cast<float>(cGameEngine::SimulatedTime) * 0.2f, 0);
  b.Rotate(lastAngles);
  // At its place on the menu plane, where the page's other elements are laid out.
  b.Translate(position);
  a.Scale(sizeFactor.x);
  a.Concat(b);
  render->StartShader(shader);
  render->BindPass(0);
  render->EndShader();
  int index = 0;
  for (const sPreviewLight& l : PREVIEW_LIGHTS) {
    const float level = l.level * LIGHT_SCALE;
    render->SetDiffuseLight(index++, l.direction, level, level, level);
  }
  object->Draw(&a);
}
