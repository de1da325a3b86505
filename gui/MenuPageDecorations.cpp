// The page's factories and per-type calls of the decorations: the label background effect, the pulse row and the
// 3D object, and the HUD's minimap icons.
#include "Graphics_Engine/Render.h"
#include "gui/3DObject.h"
#include "gui/LabelBackEffect.h"
#include "gui/MenuDescs.h"
#include "gui/MenuPage.h"
#include "gui/MinimapIconElement.h"
#include "gui/PulseRow.h"
#include "kernel/Variables.h"

// Creates the page's decorations and minimap icons and runs their frame and release steps. Each
// factory initialises its element before AddObject links it under a type code, and
// ProcessDecoration and ReleaseDecoration later switch on that code. ProcessElement and
// ReleaseElement ask these two first and go on to their own cases when the answer is false. The 3D
// objects share depthCleared, which limits them to one depth clear per frame pass.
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

// AddObject returns the element and not its node, so the list is searched for the node by pointer.
// The tail would be no substitute, because the icon's z-order decides where its node ends up. Null
// means that AddObject refused the icon.
sMenuNode* cMenuPage::AddMinimapIcon(cMinimapIconElement* icon) {
  if (!AddObject(icon, MENU_TYPE_MINIMAP_ICON)) return nullptr;
  for (sMenuNode* node = head; node; node = node->next)
    if (node->element == icon) return node;
  return nullptr;
}

void cMenuPage::GetFirstMinimapIconPosition(float* out1, float* out2, float* out3, float* out4) {
  for (sMenuNode* node = head; node; node = node->next) {
    auto* icon = node->element->type == MENU_TYPE_MINIMAP_ICON ? dynamic_cast<cMinimapIconElement*>(node->element)
                                                                 : nullptr;
    if (!icon || icon->GetOwnerKind() != 0) continue;
    // An icon at screen position x = 3, y = 7 stores 7, 3, 7, 3 in the four outputs.
    cVector at(0, 0, 0);
    icon->GetScreenPosition(&at);
    *out1 = *out3 = at.y;
    *out2 = *out4 = at.x;
    return;
  }
}

// True means that the type belongs here, not that something was drawn: a failed cast returns true
// as well.
bool cMenuPage::ProcessDecoration(cMenuObject* element) {
  switch (element->type) {
    case MENU_TYPE_MINIMAP_ICON:
      if (auto* icon = dynamic_cast<cMinimapIconElement*>(element)) icon->Render();
      return true;
    case MENU_TYPE_PULSEROW:
      if (auto* row = dynamic_cast<cPulseRow*>(element)) {
        row->Update();
        row->Render();
      }
      return true;
    case MENU_TYPE_LABEL_BCK_EFFECT:
      if (auto* effect = dynamic_cast<cLabelBackEffect*>(element)) {
        // A hidden effect gets no new cells, so a spent one is refilled on the first pass that
        // finds it shown.
        if (effect->IsShown() && effect->IsSpent()) effect->GenerateCells();
        effect->Render();
      }
      return true;
    case MENU_TYPE_3D_OBJECT:
      if (auto* object = dynamic_cast<c3DObject*>(element)) {
        // Three 3D objects in one pass cause one clear and three renders. Clearing to the far
        // depth 1.0 keeps what was drawn earlier from hiding them, while they still hide one
        // another. A clear before each object would lose that.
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
    case MENU_TYPE_MINIMAP_ICON:
      if (auto* icon = dynamic_cast<cMinimapIconElement*>(element)) icon->Release();
      return true;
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
