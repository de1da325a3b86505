// The page's factories and per-type calls of the decorations: the label background effect, the pulse row and the
// 3D object.
#include "Graphics_Engine/Render.h"
#include "gui/3DObject.h"
#include "gui/LabelBackEffect.h"
#include "gui/MenuDescs.h"
#include "gui/MenuPage.h"
#include "gui/PulseRow.h"
#include "kernel/Variables.h"

cLabelBackEffect* cMenuPage::AddLabelBackEffect(const sLabelBackEffectDesc& desc) {
  auto* effect = new cLabelBackEffect;
  effect->Init(desc);
  AddObject(effect, MENU_TYPE_LABEL_BCK_EFFECT);
  return effect;
}

c3DObject* cMenuPage::Add3DObject(const s3DObjectDesc& desc) {
  auto* object = new c3DObject;
  object->Init(desc);
  AddObject(object, MENU_TYPE_3D_OBJECT);
  return object;
}

int cMenuPage::AddPulseRow(const char* rowName, const char* textureFile, float x, float y, float z, float w, float h,
                           int quads, float spacing, float period, float delay) {
  auto* row = new cPulseRow;
  row->Init(rowName, textureFile, x, y, z, w, h, quads, spacing, period, delay);
  AddObject(row, MENU_TYPE_PULSEROW);
  return count;
}

bool cMenuPage::ProcessDecoration(cMenuObject* element) {
  switch (element->type) {
    case MENU_TYPE_PULSEROW:
      if (auto* row = dynamic_cast<cPulseRow*>(element)) {
        row->Update();
        row->Render();
      }
      return true;
    case MENU_TYPE_LABEL_BCK_EFFECT:
      if (auto* effect = dynamic_cast<cLabelBackEffect*>(element)) effect->Render();
      return true;
    case MENU_TYPE_3D_OBJECT:
      if (auto* object = dynamic_cast<c3DObject*>(element)) {
        if (!depthCleared) {
          if (auto* render = static_cast<cRender*>(cVariables::GetPtr("System.Render")))
            render->Clear(CLEAR_ZBUFFER, sColor{0, 0, 0, 0}, 1.0f, 0);
          depthCleared = 1;
        }
        object->Render();
      }
      return true;
    default:
      return false;
  }
}

bool cMenuPage::ReleaseDecoration(cMenuObject* element) {
  switch (element->type) {
    case MENU_TYPE_PULSEROW:
      if (auto* row = dynamic_cast<cPulseRow*>(element)) row->Release();
      return true;
    case MENU_TYPE_LABEL_BCK_EFFECT:
      if (auto* effect = dynamic_cast<cLabelBackEffect*>(element)) effect->Release();
      return true;
    case MENU_TYPE_3D_OBJECT:
      if (auto* object = dynamic_cast<c3DObject*>(element)) object->Release();
      return true;
    default:
      return false;
  }
}
