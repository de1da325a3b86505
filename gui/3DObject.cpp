#include "gui/3DObject.h"

#include "Graphics_Engine/Object.h"
#include "Graphics_Engine/Render.h"
#include "gui/MenuDescs.h"
#include "kernel/GameEngine.h"
#include "kernel/Matrix.h"
#include "kernel/Variables.h"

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
  object->Draw(&a);
}
