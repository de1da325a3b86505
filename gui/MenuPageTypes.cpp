// The page's calls that depend on the element type. Each element class adds its cases here, next to its factory:
// what the frame pass, the release and the input passes do with an element of that type. A type without a case
// is left alone.
#include "gui/MenuPage.h"

#include "gui/Image.h"
#include "gui/ImageGrid.h"
#include "gui/Label.h"
#include "gui/Layer.h"
#include "gui/TextList.h"
#include "gui/TextManager.h"

namespace {
// A layer by its type code; stand-ins of other classes carrying the code are left alone.
cLayer* AsLayer(cMenuObject* element) {
  return element->type == MENU_TYPE_LAYER ? dynamic_cast<cLayer*>(element) : nullptr;
}
// The label part of the label family (label, input box, key-name box, label button).
cLabel* AsLabel(cMenuObject* element) {
  const int t = element->type;
  const bool family = t == MENU_TYPE_LABEL || t == MENU_TYPE_INPUTBOX || t == MENU_TYPE_KEYNAMEBOX ||
                      t == MENU_TYPE_LABELBUTTON;
  return family ? dynamic_cast<cLabel*>(element) : nullptr;
}
cImage* AsImage(cMenuObject* element) {
  return element->type == MENU_TYPE_IMAGE ? dynamic_cast<cImage*>(element) : nullptr;
}
cImageGrid* AsImageGrid(cMenuObject* element) {
  return element->type == MENU_TYPE_IMAGEGRID ? dynamic_cast<cImageGrid*>(element) : nullptr;
}
}  // namespace

cLayer* cMenuPage::AddLayer(const sLayerDesc& desc) {
  cLayer* layer = new cLayer;
  layer->Init(desc, name);
  AddObject(layer, MENU_TYPE_LAYER);
  return layer;
}

cLabel* cMenuPage::AddLabel(const sLabelDesc& desc) {
  sLabelDesc d = desc;
  if (d.align == -1) d.align = labelAlignDefault;
  cLabel* label = new cLabel;
  label->Init(d);
  AddObject(label, MENU_TYPE_LABEL);
  return label;
}

cImage* cMenuPage::AddImage(const sImageDesc& desc) {
  cImage* image = new cImage;
  image->Init(desc);
  AddObject(image, MENU_TYPE_IMAGE);
  return image;
}

cImageGrid* cMenuPage::AddImageGrid(const sImageGridDesc& desc) {
  cImageGrid* grid = new cImageGrid;
  grid->Init(desc);
  AddObject(grid, MENU_TYPE_IMAGEGRID);
  return grid;
}

void cMenuPage::ReleaseLayerTextures(int pass) {
  for (sMenuNode* node = head; node; node = node->next)
    if (cLayer* layer = AsLayer(node->element)) layer->ReleaseTextures(pass);
}

void cMenuPage::ReloadLayerTextures(int pass) {
  for (sMenuNode* node = head; node; node = node->next)
    if (cLayer* layer = AsLayer(node->element)) layer->ReloadTexture(pass);
}

void cMenuPage::StartElementSlideIns(float duration, float delay) {
  for (sMenuNode* node = head; node; node = node->next) {
    switch (node->element->type) {
      default:
        break;
    }
  }
}

void cMenuPage::ProcessElement(cMenuObject* element) {
  switch (element->type) {
    case MENU_TYPE_LAYER:
      if (cLayer* layer = AsLayer(element)) layer->Process();
      break;
    case MENU_TYPE_IMAGE:
      if (cImage* image = AsImage(element)) image->Render();
      break;
    case MENU_TYPE_LABEL:
    case MENU_TYPE_INPUTBOX:
    case MENU_TYPE_KEYNAMEBOX:
    case MENU_TYPE_LABELBUTTON:
      if (cLabel* label = AsLabel(element)) label->Render(mouseX, mouseY, buttons);
      break;
    case MENU_TYPE_IMAGEGRID:
      if (cImageGrid* grid = AsImageGrid(element)) grid->Render();
      break;
    case MENU_TYPE_TEXTMANAGER:
    case MENU_TYPE_RUNNING_CODE_EFFECT:
      if (auto* texts = dynamic_cast<cTextManager*>(element)) texts->Render();
      break;
    case MENU_TYPE_TEXTLIST:
      if (auto* list = dynamic_cast<cTextList*>(element)) list->Render();
      break;
    default:
      break;
  }
}

void cMenuPage::ReleaseElement(cMenuObject* element) {
  switch (element->type) {
    case MENU_TYPE_LAYER:
      if (cLayer* layer = AsLayer(element)) layer->Release();
      break;
    case MENU_TYPE_IMAGE:
      if (cImage* image = AsImage(element)) image->Release();
      break;
    case MENU_TYPE_LABEL:
    case MENU_TYPE_INPUTBOX:
    case MENU_TYPE_KEYNAMEBOX:
    case MENU_TYPE_LABELBUTTON:
      if (cLabel* label = AsLabel(element)) label->Done();
      break;
    case MENU_TYPE_IMAGEGRID:
      if (cImageGrid* grid = AsImageGrid(element)) grid->Release();
      break;
    case MENU_TYPE_TEXTMANAGER:
    case MENU_TYPE_RUNNING_CODE_EFFECT:
      if (auto* texts = dynamic_cast<cTextManager*>(element)) texts->Release();
      break;
    default:
      break;
  }
}

void cMenuPage::KeyToElement(cMenuObject* element, int key, int state, int shift) {
  switch (element->type) {
    case MENU_TYPE_LABEL:
    case MENU_TYPE_LABELBUTTON:
      if (cLabel* label = AsLabel(element)) label->OnKey(key, state);
      break;
    default:
      break;
  }
}

void cMenuPage::KeyUpToElement(cMenuObject* element, int key) {
  switch (element->type) {
    default:
      break;
  }
}

bool cMenuPage::HoverHit(cMenuObject* element, float x, float y) const {
  switch (element->type) {
    default:
      return false;
  }
}

void cMenuPage::MouseButtonToElement(cMenuObject* element, int state, int buttonIndex) {
  switch (element->type) {
    case MENU_TYPE_IMAGE:
      if (cImage* image = AsImage(element)) image->OnMouseButton(mouseX, mouseY, buttonIndex, state);
      break;
    case MENU_TYPE_LABEL:
    case MENU_TYPE_LABELBUTTON:
      if (cLabel* label = AsLabel(element)) label->OnMouseButton(mouseX, mouseY, buttonIndex, state);
      break;
    default:
      break;
  }
}

void cMenuPage::ForcedPressToElement(cMenuObject* element) {
  switch (element->type) {
    default:
      break;
  }
}

void cMenuPage::DoubleClickToElement(cMenuObject* element) {
  switch (element->type) {
    default:
      break;
  }
}

void cMenuPage::SetTextManagerText(const char* name, const char* text) {
  sMenuNode* node = FindByName(name);
  if (auto* texts = node ? dynamic_cast<cTextManager*>(node->element) : nullptr) texts->SetText(text);
}

void cMenuPage::AddTextListItem(const char* name, const char* text) {
  sMenuNode* node = FindByName(name);
  if (auto* list = node ? dynamic_cast<cTextList*>(node->element) : nullptr) list->AddItem(text);
}
