/*
 * Turns a type code and an untyped record into a menu element on a page, and passes later settings
 * on to such elements. Create picks the record type from the code and then either calls the page's
 * own Add method or makes the object here, initialises it and hands it to AddObject. The remaining
 * methods take a plain cMenuObject, cast it to the class that has the setting and forward the
 * values; an element of another class is silently left alone. So type code, record and element
 * class have to agree, and the compiler cannot check this.
 */
#include "gui/MenuElementFactory.h"

#include "gui/3DObject.h"
#include "gui/Button.h"
#include "gui/Cheat.h"
#include "gui/Counter.h"
#include "gui/HPipe.h"
#include "gui/PopUpMenu.h"
#include "gui/ProgressBar.h"
#include "gui/Frame.h"
#include "gui/Grid.h"
#include "gui/HScrollBar.h"
#include "gui/Image.h"
#include "gui/ImageGrid.h"
#include "gui/InputBox.h"
#include "gui/KeyNameBox.h"
#include "gui/Label.h"
#include "gui/LabelBackEffect.h"
#include "gui/LabelButton.h"
#include "gui/Layer.h"
#include "gui/MenuLap.h"
#include "gui/ListBox.h"
#include "gui/MenuPage.h"
#include "gui/RunningCodeEffect.h"
#include "gui/ScrollBar.h"
#include "gui/TextList.h"
#include "gui/TextManager.h"
#include "kernel/Log.h"

namespace {
// Indexed by type code for the log line in Create, so the order must follow the MENU_TYPE values.
// A type added without a name here would leave a null entry at the end.
const char* const TYPE_NAMES[MENU_TYPE_COUNT] = {
    "button",     "valuebar",  "label",    "inputbox",   "pulserow",      "image",     "menulap",
    "szamlalo",   "hpipe",     "progressbar", "listbox", "cheat",         "layer",     "minimapicon",
    "grid",       "textmanager", "textlist", "scrollbar", "h_scrollbar",  "frame",     "label_bck_effect",
    "running_code_effect", "popupmenu", "imagegrid", "3d_object", "keynamebox", "labelbutton"};

// Makes a label-family element of class T; an alignment of -1 takes the page's label alignment.
template <class T>
cMenuObject* MakeLabelKind(cMenuPage* page, const void* desc, int type) {
  // Works on a copy, because the caller's record is const and the alignment may be replaced.
  sLabelDesc d = *static_cast<const sLabelDesc*>(desc);
  if (d.align == -1) d.align = page->GetLabelAlignDefault();
  T* element = new T;
  element->Init(d);
  return page->AddObject(element, type);
}

// Makes an element of class T from its record D and adds it to the page as `type`.
template <class T, class D>
cMenuObject* MakeFrom(cMenuPage* page, const void* desc, int type) {
  // The record is reached through an untyped pointer, so a wrong D would still compile and read
  // the wrong fields. Init runs before AddObject, so the page receives an element that is already
  // set up.
  T* element = new T;
  element->Init(*static_cast<const D*>(desc));
  return page->AddObject(element, type);
}

// Carries over the four edges and the value, with zeros for the other three fields. Height and
// width have no place in the result; callers pass them separately, height first.
sImageGridCell GridCell(const sMenuCell& cell) {
  return sImageGridCell{cell.left, cell.top, cell.right, cell.bottom, cell.value, 0, 0, 0};
}
}  // namespace

// Returns null for a missing page or record and for a type with no case here. The record must be
// the one that belongs to the type, for example sFrameDesc for MENU_TYPE_FRAME; it is read, not
// changed.
cMenuObject* cMenuElementFactory::Create(cMenuPage* page, int type, const void* desc) {
  if (!page || !desc) return nullptr;
  switch (type) {
    case MENU_TYPE_LAYER:
      return page->AddLayer(*static_cast<const sLayerDesc*>(desc));
    case MENU_TYPE_LABEL:
      return page->AddLabel(*static_cast<const sLabelDesc*>(desc));
    case MENU_TYPE_LABELBUTTON:
      return page->AddLabelButton(*static_cast<const sLabelDesc*>(desc));
    case MENU_TYPE_INPUTBOX:
      return MakeLabelKind<cInputBox>(page, desc, type);
    case MENU_TYPE_KEYNAMEBOX:
      return MakeLabelKind<cKeyNameBox>(page, desc, type);
    case MENU_TYPE_FRAME:
      return MakeFrom<cFrame, sFrameDesc>(page, desc, type);
    case MENU_TYPE_GRID:
      return MakeFrom<cGrid, sGridDesc>(page, desc, type);
    case MENU_TYPE_MENULAP: {
      // The page is filled in on a copy, as the caller's record is const; this overrides whatever
      // page the caller had set.
      sMenuLapDesc d = *static_cast<const sMenuLapDesc*>(desc);
      d.page = page;  // the key-name box learns its page from it
      return MakeFrom<cMenuLap, sMenuLapDesc>(page, &d, type);
    }
    case MENU_TYPE_COUNTER:
      return MakeFrom<cCounter, sCounterDesc>(page, desc, type);
    case MENU_TYPE_HPIPE:
      return MakeFrom<cHPipe, sHPipeDesc>(page, desc, type);
    case MENU_TYPE_PROGRESSBAR:
      return MakeFrom<cProgressBar, sProgressBarDesc>(page, desc, type);
    case MENU_TYPE_POPUPMENU: {
      sPopUpMenuDesc d = *static_cast<const sPopUpMenuDesc*>(desc);
      d.page = page;
      return MakeFrom<cPopUpMenu, sPopUpMenuDesc>(page, &d, type);
    }
    case MENU_TYPE_CHEAT: {
      // Made by hand because its Init takes two strings instead of a record, so MakeFrom does not
      // fit.
      const auto& d = *static_cast<const sCheatDesc*>(desc);
      auto* cheat = new cCheat;
      cheat->Init(d.name, d.cheatString);
      return page->AddObject(cheat, type);
    }
    case MENU_TYPE_BUTTON:
      return page->AddButton(*static_cast<const sButtonDesc*>(desc));
    case MENU_TYPE_IMAGE:
      return page->AddImage(*static_cast<const sImageDesc*>(desc));
    case MENU_TYPE_IMAGEGRID:
      return page->AddImageGrid(*static_cast<const sImageGridDesc*>(desc));
    // Multi-line text elements.
    case MENU_TYPE_TEXTMANAGER:
    case MENU_TYPE_RUNNING_CODE_EFFECT: {
      // Both classes take the same record, and the running code effect is handled through its
      // cTextManager base; the type passed to AddObject keeps the two apart on the page.
      cTextManager* texts = type == MENU_TYPE_TEXTMANAGER ? new cTextManager : new cRunningCodeEffect;
      texts->Init(*static_cast<const sTextManagerDesc*>(desc));
      return page->AddObject(texts, type);
    }
    case MENU_TYPE_LABEL_BCK_EFFECT:
      return page->AddLabelBackEffect(*static_cast<const sLabelBackEffectDesc*>(desc));
    case MENU_TYPE_3D_OBJECT:
      return page->Add3DObject(*static_cast<const s3DObjectDesc*>(desc));
    case MENU_TYPE_TEXTLIST: {
      auto* list = new cTextList;
      list->Init(*static_cast<const sTextListDesc*>(desc));
      return page->AddObject(list, type);
    }
    // Many-line elements: the list box and the scroll bars.
    case MENU_TYPE_LISTBOX:
      return page->AddListBox(*static_cast<const sListBoxDesc*>(desc));
    case MENU_TYPE_SCROLLBAR:
      return page->AddScrollBar(*static_cast<const sScrollBarDesc*>(desc));
    case MENU_TYPE_H_SCROLLBAR:
      return page->AddHScrollBar(*static_cast<const sScrollBarDesc*>(desc));
    default:
      // The value bar, pulse row and minimap icon have no block: code makes them with their page factories.
      logWrite("--- cMenuControll::LoadMenu - No element class for \"%s\", \"%s\" not created",
               type >= 0 && type < MENU_TYPE_COUNT ? TYPE_NAMES[type] : "?", static_cast<const char*>(desc));
      return nullptr;
  }
}

// A null or an element of another class fails the cast and nothing happens, with no message; the
// setters below behave the same way.
void cMenuElementFactory::SetInputLimit(cMenuObject* inputBox, int limit) {
  if (auto* box = dynamic_cast<cInputBox*>(inputBox)) box->SetInputLimit(limit);
}

void cMenuElementFactory::SetInputLengthLimit(cMenuObject* menuLap, int limit) {
  if (auto* lap = dynamic_cast<cMenuLap*>(menuLap)) lap->SetInputLengthLimit(limit);
}

void cMenuElementFactory::SetPingPong(cMenuObject* image, int pingpong) {
  if (auto* i = dynamic_cast<cImage*>(image)) i->SetPingPong(pingpong);
}

// Needs an element created as MENU_TYPE_RUNNING_CODE_EFFECT. A plain text manager, though made
// from the same record, fails the cast.
void cMenuElementFactory::LoadRunningCode(cMenuObject* effect, const char* fileName, float speed) {
  if (auto* e = dynamic_cast<cRunningCodeEffect*>(effect)) e->LoadFile(fileName, speed);
}

// Cells are added one per call, after the grid itself was created. The last argument is fixed at
// 0.
void cMenuElementFactory::AddCell(cMenuObject* imageGrid, const sMenuCell& cell) {
  auto* grid = dynamic_cast<cImageGrid*>(imageGrid);
  if (!grid) return;
  grid->AddCell(GridCell(cell), cell.height, cell.width, 0);
}

// The background number passed here is the same one the colour, column, row and cell setters below
// take to say which background they change.
void cMenuElementFactory::CreateBackground(cMenuObject* labelButton, int background) {
  if (auto* b = dynamic_cast<cLabelButton*>(labelButton)) b->CreateBackground(background);
}

void cMenuElementFactory::SetBackgroundColor(cMenuObject* labelButton, int background, u32 colour) {
  if (auto* b = dynamic_cast<cLabelButton*>(labelButton)) b->SetBackgroundColor(background, colour);
}

void cMenuElementFactory::SetBackgroundColumns(cMenuObject* labelButton, int background, int columns) {
  if (auto* b = dynamic_cast<cLabelButton*>(labelButton)) b->SetBackgroundColumns(background, columns);
}

void cMenuElementFactory::SetBackgroundRows(cMenuObject* labelButton, int background, int rows) {
  if (auto* b = dynamic_cast<cLabelButton*>(labelButton)) b->SetBackgroundRows(background, rows);
}

void cMenuElementFactory::AddBackgroundCell(cMenuObject* labelButton, int background, const sMenuCell& cell) {
  if (auto* b = dynamic_cast<cLabelButton*>(labelButton))
    b->AddBackgroundCell(background, GridCell(cell), cell.height, cell.width);
}

// The cast goes to the common base class, so one method serves each scroll bar class derived from
// it. The base index is fixed at 0 here, and the row and cell setters use the same 0, so all three
// work on the same base.
void cMenuElementFactory::SetBaseColumns(cMenuObject* scrollBar, int columns) {
  if (auto* b = dynamic_cast<cScrollBarBase*>(scrollBar)) b->SetBaseColumns(0, columns);
}

void cMenuElementFactory::SetBaseRows(cMenuObject* scrollBar, int rows) {
  if (auto* b = dynamic_cast<cScrollBarBase*>(scrollBar)) b->SetBaseRows(0, rows);
}

void cMenuElementFactory::AddBaseCell(cMenuObject* scrollBar, const sMenuCell& cell) {
  if (auto* b = dynamic_cast<cScrollBarBase*>(scrollBar)) b->AddBaseCell(0, GridCell(cell), cell.height, cell.width);
}

void cMenuElementFactory::SetHeader(cMenuObject* listBox, const char* header) {
  if (auto* l = dynamic_cast<cListBox*>(listBox)) l->SetHeader(header);
}

// Just the row text and the value come from the caller; the other arguments are the same for each
// row added this way.
void cMenuElementFactory::AddItem(cMenuObject* listBox, const char* row, int value) {
  if (auto* l = dynamic_cast<cListBox*>(listBox)) l->AddItem(row, "", -1, value, 1);
}

// The one shared factory, built on the first call and kept until the program ends. The methods
// above use no data of the factory itself, so sharing it carries nothing from one caller to
// another.
cMenuElementFactory& cMenuElementFactory::Default() {
  static cMenuElementFactory factory;
  return factory;
}
