// The page's calls that depend on the element type. Each element class adds its cases here, next to its factory:
// what the frame pass, the release and the input passes do with an element of that type. A type without a case
// is left alone.
#include "gui/MenuPage.h"

#include "gui/Button.h"
#include "gui/HScrollBar.h"
#include "gui/Image.h"
#include "gui/ImageGrid.h"
#include "gui/InputBox.h"
#include "gui/KeyNameBox.h"
#include "gui/Cheat.h"
#include "gui/Frame.h"
#include "gui/Grid.h"
#include "gui/MenuLap.h"
#include "gui/MinimapIconElement.h"
#include "gui/Counter.h"
#include "gui/HPipe.h"
#include "gui/ProgressBar.h"
#include "gui/ValueBar.h"
#include "gui/PopUpMenu.h"
#include "gui/Label.h"
#include "gui/LabelButton.h"
#include "gui/Layer.h"
#include "gui/ListBox.h"
#include "gui/ScrollBar.h"
#include "gui/TextList.h"
#include "gui/TextManager.h"

namespace {
// A layer by its type code; stand-ins of other classes carrying the code are left alone.
cLayer* AsLayer(cMenuObject* element) {
  // In all these helpers the type code is tested before the cast, so the result is null both for
  // another type and for an object whose class does not match its code. Callers have to test it
  // before use.
  return element->type == MENU_TYPE_LAYER ? dynamic_cast<cLayer*>(element) : nullptr;
}
// The label part of the label family (label, input box, key-name box, label button).
cLabel* AsLabel(cMenuObject* element) {
  // These four classes are reached through their common cLabel part, so one call can serve them
  // all. A label button therefore passes both AsLabel and AsLabelButton.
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
cButton* AsButton(cMenuObject* element) {
  return element->type == MENU_TYPE_BUTTON ? dynamic_cast<cButton*>(element) : nullptr;
}
cLabelButton* AsLabelButton(cMenuObject* element) {
  return element->type == MENU_TYPE_LABELBUTTON ? dynamic_cast<cLabelButton*>(element) : nullptr;
}
cInputBox* AsInputBox(cMenuObject* element) {
  return element->type == MENU_TYPE_INPUTBOX ? dynamic_cast<cInputBox*>(element) : nullptr;
}
cMenuLap* AsMenuLap(cMenuObject* element) {
  return element->type == MENU_TYPE_MENULAP ? dynamic_cast<cMenuLap*>(element) : nullptr;
}
cHPipe* AsHPipe(cMenuObject* element) {
  return element->type == MENU_TYPE_HPIPE ? dynamic_cast<cHPipe*>(element) : nullptr;
}
cKeyNameBox* AsKeyNameBox(cMenuObject* element) {
  return element->type == MENU_TYPE_KEYNAMEBOX ? dynamic_cast<cKeyNameBox*>(element) : nullptr;
}
cListBox* AsListBox(cMenuObject* element) {
  return element->type == MENU_TYPE_LISTBOX ? dynamic_cast<cListBox*>(element) : nullptr;
}
cScrollBar* AsScrollBar(cMenuObject* element) {
  return element->type == MENU_TYPE_SCROLLBAR ? dynamic_cast<cScrollBar*>(element) : nullptr;
}
cHScrollBar* AsHScrollBar(cMenuObject* element) {
  return element->type == MENU_TYPE_H_SCROLLBAR ? dynamic_cast<cHScrollBar*>(element) : nullptr;
}
}  // namespace

// The layer's registered name is built from the page's name, so SetName has to come before the
// first AddLayer.
cLayer* cMenuPage::AddLayer(const sLayerDesc& desc) {
  cLayer* layer = new cLayer;
  layer->Init(desc, name);
  AddObject(layer, MENU_TYPE_LAYER);
  return layer;
}

namespace {
// Makes and initialises an element of class T from its record and adds it to the page as `type`.
template <class T, class D>
T* Make(cMenuPage& page, const D& desc, int type) {
  // Init runs before AddObject, so the page links an element that already has the values of its
  // record. T needs a default constructor and an Init that takes the record. The page owns the
  // element from AddObject on; the returned pointer is for the caller's use and must not be
  // deleted.
  T* element = new T;
  element->Init(desc);
  page.AddObject(element, type);
  return element;
}
// Works on a copy, so the caller's record keeps its -1 and can be used again on a page with
// another default. With a page default of 2, a record with -1 becomes 2 and a record with 0 stays
// 0.
sLabelDesc WithAlign(const sLabelDesc& desc, int alignDefault) {
  sLabelDesc d = desc;
  if (d.align == -1) d.align = alignDefault;
  return d;
}
}  // namespace

cLabel* cMenuPage::AddLabel(const sLabelDesc& desc) {
  // The adjusted record is a temporary that lives until Make returns, which covers the element's
  // Init.
  return Make<cLabel>(*this, WithAlign(desc, labelAlignDefault), MENU_TYPE_LABEL);
}

cLabelButton* cMenuPage::AddLabelButton(const sLabelDesc& desc) {
  return Make<cLabelButton>(*this, WithAlign(desc, labelAlignDefault), MENU_TYPE_LABELBUTTON);
}

cButton* cMenuPage::AddButton(const sButtonDesc& desc) {
  return Make<cButton>(*this, desc, MENU_TYPE_BUTTON);
}

// The first busy element ends the walk. Visibility is not tested here, and a checked button or
// menulap counts for as long as it stays checked, not just during an animation.
int cMenuPage::IsAnyActive() const {
  for (sMenuNode* node = head; node; node = node->next) {
    if (cButton* b = AsButton(node->element); b && b->IsChecked()) return 1;
    if (cImage* i = AsImage(node->element); i && i->IsMoving()) return 1;
    if (cMenuLap* lap = AsMenuLap(node->element); lap && lap->GetCheckedState()) return 1;
    if (cHPipe* pipe = AsHPipe(node->element); pipe && pipe->IsSliding()) return 1;
    if (node->element->type == MENU_TYPE_MINIMAP_ICON)
      if (auto* icon = dynamic_cast<cMinimapIconElement*>(node->element); icon && icon->GetAnimState()) return 1;
  }
  return 0;
}

void cMenuPage::UncheckGroupSiblings() {
  if (!focus || !active) return;
  // The focused element has one type code, so at most one of the next two lines sets the group.
  // Any other type leaves it at 0, which stands for no group, and nothing is unchecked.
  int group = 0;
  if (cButton* b = AsButton(focus->element)) group = b->GetGroupId();
  if (cLabelButton* l = AsLabelButton(focus->element)) group = l->GetGroupId();
  if (group == 0) return;
  for (sMenuNode* node = head; node; node = node->next) {
    cMenuObject* e = node->element;
    // The test asks the element itself and does not compare nodes with focus, so whatever holds
    // the focus keeps its state.
    if (e->HasFocus()) continue;
    // Buttons and label buttons with the same id form one group: with the focus on a label button
    // of group 4, the buttons of group 4 are unchecked too. Menulaps are not touched here;
    // CheckMenuLapInGroup handles their groups.
    if (cButton* b = AsButton(e); b && b->GetGroupId() == group) b->Uncheck();
    if (cLabelButton* l = AsLabelButton(e); l && l->GetGroupId() == group) l->ClearPressed();
  }
}

cValueBar* cMenuPage::AddValueBar(const char* elementName, const char* texture1, const char* texture2, float x,
                                  float y, float z, float w, float h) {
  // Make needs a description record, which the value bar does not have, so its steps are written
  // out here in the same order: create, initialise, add.
  auto* bar = new cValueBar;
  bar->Init(elementName, texture1, texture2, x, y, z, w, h);
  AddObject(bar, MENU_TYPE_VALUEBAR);
  return bar;
}

cImage* cMenuPage::AddImage(const sImageDesc& desc) {
  return Make<cImage>(*this, desc, MENU_TYPE_IMAGE);
}

cImageGrid* cMenuPage::AddImageGrid(const sImageGridDesc& desc) {
  return Make<cImageGrid>(*this, desc, MENU_TYPE_IMAGEGRID);
}

cListBox* cMenuPage::AddListBox(const sListBoxDesc& desc) { return Make<cListBox>(*this, desc, MENU_TYPE_LISTBOX); }

cScrollBar* cMenuPage::AddScrollBar(const sScrollBarDesc& desc) {
  return Make<cScrollBar>(*this, desc, MENU_TYPE_SCROLLBAR);
}

cHScrollBar* cMenuPage::AddHScrollBar(const sScrollBarDesc& desc) {
  return Make<cHScrollBar>(*this, desc, MENU_TYPE_H_SCROLLBAR);
}

// The pass number goes to each layer unchanged, and the layer decides whether it is meant. The
// layers stay on the page, so ReloadLayerTextures can address the same ones with the same number.
void cMenuPage::ReleaseLayerTextures(int pass) {
  for (sMenuNode* node = head; node; node = node->next)
    if (cLayer* layer = AsLayer(node->element)) layer->ReleaseTextures(pass);
}

void cMenuPage::ReloadLayerTextures(int pass) {
  for (sMenuNode* node = head; node; node = node->next)
    if (cLayer* layer = AsLayer(node->element)) layer->ReloadTexture(pass);
}

// The counterpart of StartElementSlideOuts: both walk the same two element types and give each
// element the same duration and delay, so the elements move together.
void cMenuPage::StartElementSlideIns(float duration, float delay) {
  for (sMenuNode* node = head; node; node = node->next) {
    switch (node->element->type) {
      case MENU_TYPE_MENULAP:
        if (cMenuLap* lap = AsMenuLap(node->element)) lap->SlideIn(duration, delay, 0);
        break;
      case MENU_TYPE_HPIPE:
        if (cHPipe* pipe = AsHPipe(node->element)) pipe->SlideIn(duration, delay, 0);
        break;
      default:
        break;
    }
  }
}

// One element's share of the frame pass. Decorations are tried first, and a true answer ends the
// call, so a type handled there needs no case below. A new element type needs a case in one of the
// two places or it is never drawn; a cheat element has none and merely takes keys.
void cMenuPage::ProcessElement(cMenuObject* element) {
  if (ProcessDecoration(element)) return;
  switch (element->type) {
    case MENU_TYPE_BUTTON:
      if (cButton* button = AsButton(element)) button->Render();
      break;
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
      // The label family gets the page's stored mouse position and the button state that
      // OnMouseButton stored last, so its drawing can follow the pointer. A button state that
      // OnMouseButton turned away, for instance during a page slide, does not show up here.
      if (cLabel* label = AsLabel(element)) label->Render(mouseX, mouseY, buttons);
      break;
    case MENU_TYPE_IMAGEGRID:
      if (cImageGrid* grid = AsImageGrid(element)) grid->Render();
      break;
    case MENU_TYPE_TEXTMANAGER:
    case MENU_TYPE_RUNNING_CODE_EFFECT:
      // Both type codes are served through cTextManager, so an element with the running code
      // effect type has to be of that class or derive from it to be drawn.
      if (auto* texts = dynamic_cast<cTextManager*>(element)) texts->Render();
      break;
    case MENU_TYPE_TEXTLIST:
      if (auto* list = dynamic_cast<cTextList*>(element)) list->Render();
      break;
    case MENU_TYPE_FRAME:
      if (auto* frame = dynamic_cast<cFrame*>(element)) frame->Render();
      break;
    case MENU_TYPE_MENULAP:
      // A menulap is told the pointer position in each pass but no button state; its presses and
      // releases come through MouseButtonToElement.
      if (cMenuLap* lap = AsMenuLap(element)) lap->Process(mouseX, mouseY);
      break;
    case MENU_TYPE_HPIPE:
      if (cHPipe* pipe = AsHPipe(element)) pipe->Process();
      break;
    case MENU_TYPE_POPUPMENU:
      if (auto* popUp = dynamic_cast<cPopUpMenu*>(element)) popUp->Render();
      break;
    case MENU_TYPE_COUNTER:
      if (auto* counter = dynamic_cast<cCounter*>(element)) counter->Process();
      break;
    case MENU_TYPE_PROGRESSBAR:
      if (auto* bar = dynamic_cast<cProgressBar*>(element)) bar->Render();
      break;
    case MENU_TYPE_VALUEBAR:
      if (auto* bar = dynamic_cast<cValueBar*>(element)) bar->Process();
      break;
    case MENU_TYPE_GRID:
      if (auto* grid = dynamic_cast<cGrid*>(element)) grid->Render();
      break;
    case MENU_TYPE_LISTBOX:
      if (cListBox* list = AsListBox(element)) list->Process(mouseX, mouseY);
      break;
    case MENU_TYPE_SCROLLBAR:
      if (cScrollBar* bar = AsScrollBar(element)) bar->Render();
      break;
    case MENU_TYPE_H_SCROLLBAR:
      if (cHScrollBar* bar = AsHScrollBar(element)) bar->Render();
      break;
    default:
      break;
  }
}

// Lets an element give up what it holds, without unlinking or deleting it here. The order is that
// of ProcessElement: decorations first, then the switch. An element class that gains resources of
// its own needs a case in one of the two.
void cMenuPage::ReleaseElement(cMenuObject* element) {
  if (ReleaseDecoration(element)) return;
  switch (element->type) {
    case MENU_TYPE_BUTTON:
      if (cButton* button = AsButton(element)) button->Release();
      break;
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
      // The label family is released through Done, in contrast to the Release of the other types.
      if (cLabel* label = AsLabel(element)) label->Done();
      break;
    case MENU_TYPE_IMAGEGRID:
      if (cImageGrid* grid = AsImageGrid(element)) grid->Release();
      break;
    case MENU_TYPE_TEXTMANAGER:
    case MENU_TYPE_RUNNING_CODE_EFFECT:
      if (auto* texts = dynamic_cast<cTextManager*>(element)) texts->Release();
      break;
    case MENU_TYPE_FRAME:
      if (auto* frame = dynamic_cast<cFrame*>(element)) frame->Release();
      break;
    case MENU_TYPE_MENULAP:
      if (cMenuLap* lap = AsMenuLap(element)) lap->Release();
      break;
    case MENU_TYPE_HPIPE:
      if (cHPipe* pipe = AsHPipe(element)) pipe->Release();
      break;
    case MENU_TYPE_POPUPMENU:
      if (auto* popUp = dynamic_cast<cPopUpMenu*>(element)) popUp->Release();
      break;
    case MENU_TYPE_COUNTER:
      if (auto* counter = dynamic_cast<cCounter*>(element)) counter->Release();
      break;
    case MENU_TYPE_PROGRESSBAR:
      if (auto* bar = dynamic_cast<cProgressBar*>(element)) bar->Release();
      break;
    case MENU_TYPE_LISTBOX:
      if (cListBox* list = AsListBox(element)) list->Release();
      break;
    case MENU_TYPE_SCROLLBAR:
    case MENU_TYPE_H_SCROLLBAR:
      // Both scroll bar types share the base class cScrollBarBase, so one cast to it replaces the
      // two typed helpers.
      if (auto* bar = dynamic_cast<cScrollBarBase*>(element)) bar->Release();
      break;
    default:
      break;
  }
}

// DispatchKey combines the results of all elements, and a result other than 0 keeps Up, Down and
// Tab from moving the focus. A list that uses Down for its selection therefore keeps the focus
// where it is. The state is 1 for a new press and 3 for the repeat of a held key; releases take
// the way through KeyUpToElement.
int cMenuPage::KeyToElement(cMenuObject* element, int key, int state, int shift) {
  switch (element->type) {
    case MENU_TYPE_LISTBOX:
      // The list box is the one type whose answer is passed on. The others end at the return of 0
      // below, even when they acted on the key, so the arrow keys can still move the focus
      // afterwards.
      if (cListBox* list = AsListBox(element)) return list->OnKey(key, state);
      break;
    case MENU_TYPE_BUTTON:
      // The button gets a fixed 0 as its third argument, so the Shift state does not reach it; the
      // boxes, the menulap and the other types below do get it.
      if (cButton* button = AsButton(element)) button->OnKey(key, state, 0);
      break;
    case MENU_TYPE_LABEL:
    case MENU_TYPE_LABELBUTTON:
      if (cLabel* label = AsLabel(element)) label->OnKey(key, state);
      break;
    case MENU_TYPE_INPUTBOX:
      if (cInputBox* box = AsInputBox(element)) box->OnKey(key, state, shift);
      break;
    case MENU_TYPE_KEYNAMEBOX:
      if (cKeyNameBox* box = AsKeyNameBox(element)) box->OnKey(key, state, shift);
      break;
    case MENU_TYPE_CHEAT:
      // OnKeyDown has already given the cheat its typed text through TakeTypedKeys by the time the
      // key itself arrives here; the same goes for the input box.
      if (auto* cheat = dynamic_cast<cCheat*>(element)) cheat->OnKey(key, state, shift);
      break;
    case MENU_TYPE_MENULAP:
      if (cMenuLap* lap = AsMenuLap(element)) lap->OnKey(key, state, shift);
      break;
    case MENU_TYPE_VALUEBAR:
      if (auto* bar = dynamic_cast<cValueBar*>(element)) bar->OnKey(key, state, shift);
      break;
    case MENU_TYPE_POPUPMENU:
      if (auto* popUp = dynamic_cast<cPopUpMenu*>(element)) popUp->OnKey(key, state, shift);
      break;
    default:
      break;
  }
  return 0;
}

// Passes state 2, the release, to the types that follow a key until it comes up. List boxes,
// key-name boxes, cheats, value bars and pop-up menus get presses from KeyToElement but no
// release. OnKeyUp has no Shift state to hand on, so it goes out as 0.
void cMenuPage::KeyUpToElement(cMenuObject* element, int key) {
  switch (element->type) {
    case MENU_TYPE_BUTTON:
      if (cButton* button = AsButton(element)) button->OnKey(key, 2, 0);
      break;
    case MENU_TYPE_LABEL:
    case MENU_TYPE_LABELBUTTON:
      if (cLabel* label = AsLabel(element)) label->OnKey(key, 2);
      break;
    case MENU_TYPE_INPUTBOX:
      if (cInputBox* box = AsInputBox(element)) box->OnKey(key, 2, 0);
      break;
    case MENU_TYPE_MENULAP:
      if (cMenuLap* lap = AsMenuLap(element)) lap->OnKey(key, 2, 0);
      break;
    default:
      break;
  }
}

// OnMouse has already tested that the element is shown and has a tab stop; the cases add what
// their type needs besides. A type without a case, such as a list box or a scroll bar, cannot take
// the focus from the pointer.
bool cMenuPage::HoverHit(cMenuObject* element, float x, float y) const {
  switch (element->type) {
    case MENU_TYPE_BUTTON: {
      cButton* button = AsButton(element);
      // Besides the hit, the button has to be focusable, the same condition that MoveFocus applies
      // to the keyboard, so the pointer cannot focus a button that the keys would skip.
      return button && button->IsFocusable() && button->HitTest(x, y);
    }
    case MENU_TYPE_LABEL:
    case MENU_TYPE_LABELBUTTON: {
      cLabel* label = AsLabel(element);
      return label && label->HitTest(x, y);
    }
    case MENU_TYPE_INPUTBOX: {
      cInputBox* box = AsInputBox(element);
      // The box can take the focus over from another element but not start one: while the page has
      // no focus, as after ClearFocus, pointing at it changes nothing. The key-name box below
      // keeps the same rule.
      return box && box->HitTest(x, y) && focus;
    }
    case MENU_TYPE_KEYNAMEBOX: {
      cKeyNameBox* box = AsKeyNameBox(element);
      return box && box->HitTest(x, y) && focus;
    }
    case MENU_TYPE_MENULAP: {
      // A row's base button reacts to the mouse only with the focus, so the pointer has to give it.
      cMenuLap* lap = AsMenuLap(element);
      // A disabled row does not take the focus, even with the pointer on it.
      return lap && lap->IsEnabled() && lap->HitTest(x, y);
    }
    default:
      return false;
  }
}

// OnMouseButton sends state 1 for a press and 2 for a release, and for a quick click both in
// direct succession. Each element on the page gets the call, wherever the pointer is, so the ones
// that care about the place have to compare it themselves. The position is the page's stored
// mouseX and mouseY, not the coordinates given to OnMouseButton.
void cMenuPage::MouseButtonToElement(cMenuObject* element, int state, int buttonIndex) {
  switch (element->type) {
    case MENU_TYPE_BUTTON:
      if (cButton* button = AsButton(element)) button->OnMouseButton(mouseX, mouseY, 0, state, 0);
      break;
    case MENU_TYPE_IMAGE:
      if (cImage* image = AsImage(element)) image->OnMouseButton(mouseX, mouseY, 0, state);
      break;
    case MENU_TYPE_LABEL:
    case MENU_TYPE_LABELBUTTON:
      // As for buttons, any mouse button counts as the left one.
      if (cLabel* label = AsLabel(element)) label->OnMouseButton(mouseX, mouseY, 0, state);
      break;
    case MENU_TYPE_INPUTBOX:
      // The input box gets no position with the press, unlike the buttons, labels and rows.
      if (cInputBox* box = AsInputBox(element)) box->OnMouseButton(0, state);
      break;
    case MENU_TYPE_KEYNAMEBOX:
      // The key-name box is the one type that learns which mouse button it was; the others get a
      // fixed 0.
      if (cKeyNameBox* box = AsKeyNameBox(element)) box->OnMouseButton(buttonIndex, state);
      break;
    case MENU_TYPE_MENULAP:
      if (cMenuLap* lap = AsMenuLap(element)) lap->OnMouseButton(mouseX, mouseY, 0, state, 0);
      break;
    case MENU_TYPE_LISTBOX:
      if (cListBox* list = AsListBox(element)) list->OnMouseButton(mouseX, mouseY, 0, state, 0);
      break;
    case MENU_TYPE_SCROLLBAR:
      if (cScrollBar* bar = AsScrollBar(element)) bar->OnMouseButton(mouseX, mouseY, 0, state);
      break;
    case MENU_TYPE_H_SCROLLBAR:
      if (cHScrollBar* bar = AsHScrollBar(element)) bar->OnMouseButton(mouseX, mouseY, 0, state);
      break;
    default:
      break;
  }
}

// Runs after the ordinary pass of OnMouseButton, so on a held read with the forced flag a button
// gets two presses in one call: first with 0 as its last argument, then with 1. That last argument
// is how buttons and menulaps tell the two apart. No release is sent from here.
void cMenuPage::ForcedPressToElement(cMenuObject* element) {
  switch (element->type) {
    case MENU_TYPE_BUTTON:
      if (cButton* button = AsButton(element)) button->OnMouseButton(mouseX, mouseY, 0, 1, 1);
      break;
    case MENU_TYPE_INPUTBOX:
      if (cInputBox* box = AsInputBox(element)) box->OnMouseButton(0, 1);
      // The two box types have no argument for a forced press, so for them this looks like an
      // ordinary press of button 0.
      break;
    case MENU_TYPE_KEYNAMEBOX:
      if (cKeyNameBox* box = AsKeyNameBox(element)) box->OnMouseButton(0, 1);
      break;
    case MENU_TYPE_MENULAP:
      if (cMenuLap* lap = AsMenuLap(element)) lap->OnMouseButton(mouseX, mouseY, 0, 1, 1);
      break;
    default:
      break;
  }
}

// Each list box on the page is told of the double click, and no position comes with it, so the
// list has to rely on what it already knows.
void cMenuPage::DoubleClickToElement(cMenuObject* element) {
  switch (element->type) {
    case MENU_TYPE_LISTBOX:
      if (cListBox* list = AsListBox(element)) list->OnDoubleClick();
      break;
    default:
      break;
  }
}

// The parameter hides the page's own name. The element is recognised by its class and not by its
// type code, so a running code effect built on cTextManager takes the text too. An element of
// another class with this name is left alone.
void cMenuPage::SetTextManagerText(const char* name, const char* text) {
  sMenuNode* node = FindByName(name);
  if (auto* texts = node ? dynamic_cast<cTextManager*>(node->element) : nullptr) texts->SetText(text);
}

// Works as SetTextManagerText does, on the one node that FindByName returns, but adds to the list
// where the other call sets the text.
void cMenuPage::AddTextListItem(const char* name, const char* text) {
  sMenuNode* node = FindByName(name);
  if (auto* list = node ? dynamic_cast<cTextList*>(node->element) : nullptr) list->AddItem(text);
}
