/*
 * Runs a dialog window that edits the elements of the menu page now shown. EditorDialogProc turns
 * a choice, click or menu command into a call of one of the helpers, which work on the state they
 * share: EditedMenuPage and its selected node. The combos hold element names, so a choice travels
 * as text and is looked up on the page again. FillEditorElementLists takes over the current page
 * and rebuilds the combos; it has to run after elements are added, removed or reordered, or the
 * combos would show stale names. CreateMenuEditor comes first, because the message helpers address
 * the window it stores.
 */
#include "gui/MenuEditor.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gui/Button.h"
#include "gui/Frame.h"
#include "gui/HScrollBar.h"
#include "gui/Image.h"
#include "gui/ImageGrid.h"
#include "gui/Label.h"
#include "gui/Layer.h"
#include "gui/ListBox.h"
#include "gui/MenuDescriptionWriter.h"
#include "gui/MenuEditorTemplates.h"
#include "gui/MenuElementFactory.h"
#include "gui/MenuFlags.h"
#include "gui/MenuPage.h"
#include "gui/MenuUtils.h"
#include "gui/PropertiesPanel.h"
#include "gui/ScrollBar.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "kernel/Variables.h"
#include "platform/win/Files.h"
#include "platform/win/Path.h"
#include "platform/win/MessageBox.h"

// Null until CreateMenuEditor succeeds. FillEditorElementLists tests it, so a page can be taken
// over with no window open, and EditorDialogProc compares it with the window a command arrives at.
HWND EditorDialogWindow = nullptr;
int EditorTextureMode = 0;
// Factor on the texture coordinates in PlaceTextureView: a left edge of 32 at zoom 2 counts as 64
// before the screen scale is applied.
float EditorTextureZoom = 1.0f;

namespace {

LRESULT Send(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessage(EditorDialogWindow, id, message, wParam, lParam);
}
void Add(int id, const char* text) { Send(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }
bool Checked(int id) { return IsDlgButtonChecked(EditorDialogWindow, id) == BST_CHECKED; }

// Returns the text of the combo's current entry, or an empty string when nothing is chosen, since
// CB_GETCURSEL then gives CB_ERR, which is -1. The length message does not count the terminating
// zero, hence the extra byte; a failed length still leaves a one-byte buffer with an empty string.
std::string ChosenText(int id) {
  const LRESULT index = Send(id, CB_GETCURSEL);
  if (index < 0) return {};
  const LRESULT n = Send(id, CB_GETLBTEXTLEN, WPARAM(index));
  std::vector<char> buffer(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
  Send(id, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buffer.data()));
  return buffer.data();
}

// Selects the entry that holds exactly the name (the empty first entry for ""). A prefix search would pick
// "Image10" for "Image1", and for an empty name the first element instead of the empty entry.
void SelectName(int id, const char* name) {
  const LRESULT count = Send(id, CB_GETCOUNT);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT n = Send(id, CB_GETLBTEXTLEN, WPARAM(i));
    std::vector<char> buffer(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
    Send(id, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buffer.data()));
    if (platform::EqualNoCase(buffer.data(), name)) {
      Send(id, CB_SETCURSEL, WPARAM(i));
      return;
    }
  }
  // An index of -1 clears the choice, so a name the combo lacks shows as blank instead of leaving
  // the previous element's entry in view.
  Send(id, CB_SETCURSEL, WPARAM(-1));
}

void ShowControl(int id, bool show) { ShowWindow(GetDlgItem(EditorDialogWindow, id), show ? SW_SHOW : SW_HIDE); }

// The selection comes from the page, not from the combo. A non-null result also proves that
// EditedMenuPage is set, which Duplicate relies on.
cMenuObject* Selected() {
  sMenuNode* node = EditedMenuPage ? EditedMenuPage->GetSelectedNode() : nullptr;
  return node ? node->element : nullptr;
}

// An empty name gives null without a search; this is how the blank entry of the parent and monitor
// combos comes to mean "none".
cMenuObject* FindOnPage(const std::string& name) {
  sMenuNode* node = EditedMenuPage && !name.empty() ? EditedMenuPage->FindByName(name.c_str()) : nullptr;
  return node ? node->element : nullptr;
}

// An element of the "Editor" page; a description without it makes the editor skip what uses it.
cMenuObject* Overlay(const char* name) {
  sMenuNode* node = MenuEditorPage ? MenuEditorPage->FindByName(name) : nullptr;
  if (!node) logWrite("--- Menu editor: no \"%s\" on the \"Editor\" page, skipped", name);
  return node ? node->element : nullptr;
}

// Fits the overlay to the element's part of its texture: "Box" takes the size of the part,
// "Texture" the size of the whole texture, and the box is then moved over the part. This happens
// whether texture mode is on or off, as SetMode just shows or hides the overlay.
void PlaceTextureView(cMenuObject* e) {
  cMenuObject* box = Overlay("Box");
  cMenuObject* textureElement = Overlay("Texture");
  auto* texture = dynamic_cast<cImage*>(textureElement);
  auto* layerTexture = dynamic_cast<cLayer*>(Overlay("LayerTexture"));
  const cVector& tl = e->GetTextureTopLeft();
  const cVector& br = e->GetTextureBottomRight();
  const float boxW = std::fabs(tl.x - br.x), boxH = std::fabs(tl.y - br.y);
  if (box) {
    box->SetWidth(boxW);
    box->SetHeight(boxH);
  }
  // Without this layer there is no texture size to work from: the box already has its new size but
  // keeps its old position.
  if (!layerTexture) return;
  // An element with no layer leaves the overlay's texture as it was, and the sizes below are then
  // those of that earlier texture.
  if (auto* own = dynamic_cast<cLayer*>(e->GetLayer())) layerTexture->SetCurrentTexture(own->GetTexture());
  const float texW = static_cast<float>(layerTexture->GetTextureWidth());
  const float texH = static_cast<float>(layerTexture->GetTextureHeight());
  if (texture) {
    texture->SetWidth(texW);
    texture->SetHeight(texH);
    texture->SetTextureLimits(0, 0, 0, texW, texH, 0);
  }
  if (!box) return;
  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  const float z = EditorTextureZoom;
  const float u = tl.x * z * sx, v = tl.y * z * sy;
  logWrite("     %f; %f", u, v);
  // The position is the offset from the texture's centre to the box's centre, with y turned to
  // point up. At scale and zoom 1, a 64 wide part at x 32 of a 256 wide texture gives 32 - (128 -
  // 32) = -64; a 64 high part at y 0 of a 256 high one gives -(0 - (128 - 32)) = 96.
  box->SetPosition(u - (texW * sx / 2 - boxW * sx / 2), -(v - (texH * sy / 2 - boxH * sy / 2)), 0);
}

// Selects the chosen element on the page, then loads its properties and links into the panel and
// the combos. The combos must match the element before the user touches one, because the Assign
// functions write back what the combos hold.
void OnObjectChosen() {
  if (!EditedMenuPage) return;
  EditedMenuPage->SelectForEditor(ChosenText(IDC_EDITOR_OBJECTS).c_str());
  cMenuObject* e = Selected();
  if (!e) return;
  ShowElementProperties(e);
  const bool label = e->GetType() == MENU_TYPE_LABEL;
  ShowControl(IDC_EDITOR_MONITOR, label);
  ShowControl(IDC_EDITOR_MONITOR_GROUP, label);
  if (label) SelectName(IDC_EDITOR_MONITOR, e->GetTooltipMonitor() ? e->GetTooltipMonitor()->GetName() : "");
  // The type is tested before the cast, so a class derived from cListBox but added under another
  // type does not count as a list box.
  auto* list = e->GetType() == MENU_TYPE_LISTBOX ? dynamic_cast<cListBox*>(e) : nullptr;
  ShowControl(IDC_EDITOR_GRLAYER, list != nullptr);
  ShowControl(IDC_EDITOR_GRLAYER_GROUP, list != nullptr);
  if (list) SelectName(IDC_EDITOR_GRLAYER, list->GetBarLayer() ? list->GetBarLayer()->GetName() : "");
  SelectName(IDC_EDITOR_PARENT, e->GetParent() ? e->GetParent()->GetName() : "");
  SelectName(IDC_EDITOR_LAYER, e->GetLayer() ? e->GetLayer()->GetName() : "");
  PlaceTextureView(e);
}

// The selection bar's layer of a list box; any other element keeps what it has.
void AssignBarLayer() {
  cMenuObject* e = Selected();
  auto* list = e && e->GetType() == MENU_TYPE_LISTBOX ? dynamic_cast<cListBox*>(e) : nullptr;
  if (!list) return;
  cMenuObject* layer = FindOnPage(ChosenText(IDC_EDITOR_GRLAYER));
  // No choice, or a name that belongs to no layer, passes null here.
  list->SetBarLayer(layer && layer->GetType() == MENU_TYPE_LAYER ? layer : nullptr);
}

// Second to last step of the Assign chain: layer, parent, monitor, bar layer. Each step ends by
// calling the next, so a change in one combo also applies the current texts of those after it.
void AssignMonitor() {
  cMenuObject* e = Selected();
  if (!e) return;
  e->SetTooltipMonitor(FindOnPage(ChosenText(IDC_EDITOR_MONITOR)));
  ShowElementProperties(e);
  AssignBarLayer();
}

void AssignParent() {
  cMenuObject* e = Selected();
  if (!e) return;
  cMenuObject* parent = FindOnPage(ChosenText(IDC_EDITOR_PARENT));
  e->SetParent(parent != e ? parent : nullptr);  // an element is never its own parent
  ShowElementProperties(e);
  AssignMonitor();
}

void AssignLayer() {
  cMenuObject* e = Selected();
  if (!e) return;
  cMenuObject* layer = FindOnPage(ChosenText(IDC_EDITOR_LAYER));
  // A failed lookup leaves the layer unchanged, unlike the parent and monitor, for which it passes
  // null.
  if (layer && layer->GetType() == MENU_TYPE_LAYER) e->SetLayer(layer);
  AssignParent();
}

// Exchanges the selected node with its neighbour, then the z-order decides again.
void Move(bool up) {
  sMenuNode* node = EditedMenuPage ? EditedMenuPage->GetSelectedNode() : nullptr;
  sMenuNode* other = node ? (up ? node->prev : node->next) : nullptr;
  if (!other) return;
  const LRESULT index = Send(IDC_EDITOR_OBJECTS, CB_GETCURSEL);
  // The nodes stay linked as they are and just trade elements, so the node selected before now
  // holds the neighbour. Selecting by name afterwards makes the selection follow the moved
  // element.
  std::swap(node->element, other->element);
  EditedMenuPage->SelectForEditor(other->element->GetName());
  EditedMenuPage->SortByZOrder();
  FillEditorElementLists();
  // The refill emptied the combo, so the choice is set again from the index read before it: entry
  // 5 moved up becomes entry 4.
  Send(IDC_EDITOR_OBJECTS, CB_SETCURSEL, WPARAM(index + (up ? -1 : 1)));
}

void Delete() {
  sMenuNode* node = EditedMenuPage ? EditedMenuPage->GetSelectedNode() : nullptr;
  if (!node) return;
  if (MessageBox(nullptr, "Are You Sure???", "Message...", MB_YESNO | MB_ICONWARNING) == IDYES) {
    // Read before the refill, which resets the combo and would lose it.
    const LRESULT index = Send(IDC_EDITOR_OBJECTS, CB_GETCURSEL);
    ShowElementProperties(nullptr);  // the panel lets go first
    EditedMenuPage->Remove(node);
    FillEditorElementLists();
    // The old index now shows the entry that followed the deleted one; after deleting the last
    // entry it is out of range and the combo goes blank.
    Send(IDC_EDITOR_OBJECTS, CB_SETCURSEL, WPARAM(index));
  }
  // Runs after "No" as well, so an element must be chosen again before another command can act on
  // it.
  EditedMenuPage->ClearEditorSelection();
}

// A new element from the editor is saved by the writer like one from a file.
void Adopt(cMenuObject* e) {
  if (!e) return;
  e->runtimeCreated = 0;
  EditedMenuPage->SortByZOrder();
  // The refill also leaves the Objects combo with no choice, so the new element has to be picked
  // there before it can be edited.
  FillEditorElementLists();
}

// The copy takes the first free "<base>N" name and the edited page.
template <class Desc>
Desc& ForCopy(Desc& d, const char* base) {
  // The name field must be an array inside the record, since sizeof gives the room for the name.
  // The group is left as the record has it; ForNew sets it beforehand.
  FindFreeElementName(base, d.name, sizeof d.name);
  d.page = EditedMenuPage;
  return d;
}

// A new element: a free name, the "NULL" group and the edited page.
template <class Desc>
Desc& ForNew(Desc& d, const char* base) {
  CopyTextField(d.group, "NULL");
  return ForCopy(d, base);
}

// Copies the selected element by reading its record back, changing what may not be shared, such as
// the name, and creating a second element from it.
void Duplicate() {
  cMenuObject* e = Selected();
  if (!e) return;
  cMenuObject* copy = nullptr;
  switch (e->GetType()) {
    case MENU_TYPE_LABEL:
    case MENU_TYPE_INPUTBOX: {
      sLabelDesc d = GetLabelDesc(e);
      ForCopy(d, "Label");
      copy = EditedMenuPage->AddLabel(d);  // an input box is copied as a label
      break;
    }
    case MENU_TYPE_IMAGE: {
      sImageDesc d = GetImageDesc(e);
      ForCopy(d, "Image");
      copy = EditedMenuPage->AddImage(d);
      break;
    }
    case MENU_TYPE_BUTTON: {
      sButtonDesc d = GetButtonDesc(e);
      CopyTextField(d.mask, "<NONE>");
      ForCopy(d, "Button");
      copy = EditedMenuPage->AddButton(d);
      break;
    }
    case MENU_TYPE_IMAGEGRID: {
      sImageGridDesc d = GetImageGridDesc(e);
      ForCopy(d, "ImageGrid");
      copy = EditedMenuPage->AddImageGrid(d);
      break;
    }
    case MENU_TYPE_LISTBOX: {
      sListBoxDesc d = GetListBoxDesc(e);
      d.scrollBarName[0] = 0;  // the copy scrolls with no bar
      ForCopy(d, "ListBox");
      copy = EditedMenuPage->AddListBox(d);
      break;
    }
    case MENU_TYPE_SCROLLBAR:
    case MENU_TYPE_H_SCROLLBAR: {
      const bool vertical = e->GetType() == MENU_TYPE_SCROLLBAR;
      // Both directions share one record type, so just the getter and the Add method differ.
      sScrollBarDesc d = vertical ? GetScrollBarDesc(e) : GetHScrollBarDesc(e);
      ForCopy(d, "ScrollBar");
      copy = vertical ? static_cast<cMenuObject*>(EditedMenuPage->AddScrollBar(d))
                      : static_cast<cMenuObject*>(EditedMenuPage->AddHScrollBar(d));
      break;
    }
    case MENU_TYPE_FRAME: {
      sFrameDesc d = GetFrameDesc(e);
      d.color = 0xFFFFFFFF;
      ForCopy(d, "FrameBox");
      // The factory receives the record as an untyped pointer, so the type code and the sFrameDesc
      // passed with it must agree.
      copy = cMenuElementFactory::Default().Create(EditedMenuPage, MENU_TYPE_FRAME, &d);
      break;
    }
    default:
      return;  // other types are not copied
  }
  Adopt(copy);
}

// Creates an element with starting values for the chosen command. The current directory is
// switched for the duration, so relative file names opened meanwhile resolve from
// EditorStartDirectory, and it is put back at the end; a return inside the switch would skip that.
void Insert(int command) {
  if (!EditedMenuPage) return;
  char previous[1024] = {};
  const DWORD n = GetCurrentDirectory(sizeof previous, previous);
  SetCurrentDirectory(EditorStartDirectory);
  cMenuObject* made = nullptr;
  switch (command) {
    case IDM_INSERT_IMAGE: {
      // The braces zero the whole record here and in the other cases, so a case sets just the
      // fields that need something else.
      sImageDesc d{};
      ForNew(d, "Image");
      d.texBottomRight.Set(1, 1, 0);
      d.width = d.height = -1;
      d.opacity = 255;
      d.visible = 1;
      d.color = 0xFFFFFF;
      d.clipRect[0] = -50;
      d.clipRect[1] = 50;
      d.clipRect[2] = 50;
      d.clipRect[3] = -50;
      made = EditedMenuPage->AddImage(d);
      break;
    }
    case IDM_INSERT_LAYER: {
      sLayerDesc d{};
      ForNew(d, "Layer");
      CopyTextField(d.texture, "NULL");
      CopyTextField(d.shader, "shaders\\menushaders\\halvo_pr_NoZ_Point.shd ");
      d.visible = 1;
      made = EditedMenuPage->AddLayer(d);
      break;
    }
    case IDM_INSERT_LABEL: {
      sLabelDesc d{};
      ForNew(d, "Label");
      d.visible = d.enabled = d.autoUp = 1;
      d.height = 1.0f;
      d.size = 1.0f;
      d.color = d.hiColor = 0xFFFFFF;
      d.opacity = 255;
      d.lengthLimit = 128;
      d.spaceChar = ' ';
      made = EditedMenuPage->AddLabel(d);
      break;
    }
    case IDM_INSERT_BUTTON: {
      sButtonDesc d{};
      ForNew(d, "Button");
      d.texBottomRight.Set(1, 1, 0);
      d.width = d.height = -1;
      d.stateCount = 1;
      d.enabled = d.autoUp = 1;
      CopyTextField(d.mask, "<NONE>");
      made = EditedMenuPage->AddButton(d);
      break;
    }
    case IDM_INSERT_IMAGEGRID: {
      sImageGridDesc d{};
      ForNew(d, "ImageGrid");
      d.visible = d.enabled = 1;
      d.color = 0xFFFFFF;
      made = EditedMenuPage->AddImageGrid(d);
      break;
    }
    case IDM_INSERT_LISTBOX: {
      sListBoxDesc d{};
      ForNew(d, "Listbox");
      d.visible = d.enabled = 1;
      made = EditedMenuPage->AddListBox(d);
      break;
    }
    case IDM_INSERT_BOX: {
      sFrameDesc d{};
      ForNew(d, "Frame");
      d.width = d.height = 100;
      d.opacity = 255;
      d.color = 0xFFFFFF;
      made = cMenuElementFactory::Default().Create(EditedMenuPage, MENU_TYPE_FRAME, &d);
      break;
    }
    case IDM_INSERT_VSCROLLBAR: {
      sScrollBarDesc d{};
      ForNew(d, "ScrollBar");
      d.visible = 1;
      d.opacity = 255;
      made = EditedMenuPage->AddScrollBar(d);
      break;
    }
    default:
      break;  // "HScrollBar" has no action
  }
  if (made) Adopt(made);
  // GetCurrentDirectory returns 0 on failure and the needed size when the buffer is too small: a
  // path of 1500 characters gives 1501, and nothing is restored. A smaller non-zero value means
  // the whole path was stored.
  if (n > 0 && n < sizeof previous) SetCurrentDirectory(previous);
}

void SetMode(int id) {
  // An automatic check box flips before it reports the click, so this already reads the new state.
  const bool on = Checked(id);
  if (id == IDC_EDITOR_MODE) {
    MenuEditorMode = on ? 1 : 0;
    if (cMenuObject* cursor = Overlay("Cursor")) cursor->SetVisible(on);
    logWrite(on ? "---\tEditor Mode on." : "---\tEditor Mode off.");
  } else {
    EditorTextureMode = on ? 1 : 0;
    if (cMenuObject* layer = Overlay("LayerTexture")) layer->SetVisible(on);
    if (cMenuObject* box = Overlay("Box")) box->SetVisible(on);
    logWrite(on ? "---\tTexture Mode on." : "---\tTexture Mode off.");
  }
}

}  // namespace

// Tries numbers upwards, writing each candidate straight into out, and stops at the first free
// one. Gaps are reused: with "Image0" and "Image2" on the page the result is "Image1". With no
// edited page it is "<prefix>0".
void FindFreeElementName(const char* prefix, char* out, size_t size) {
  if (!out || size == 0) return;
  for (int n = 0;; ++n) {
    std::snprintf(out, size, "%s%i", prefix, n);
    if (!EditedMenuPage || !EditedMenuPage->FindByName(out)) return;
  }
}

void CreateMenuEditor() {
  auto* module = static_cast<HINSTANCE>(cVariables::GetPtr("Global_WIN32_hInstance"));
  // Must precede CreateDialogParam, which asks for the template by its id.
  RegisterMenuEditorTemplates(module);
  EditorDialogWindow = CreateDialogParam(module, MAKEINTRESOURCE(IDD_MENU_EDITOR), nullptr, EditorDialogProc, 0);
  if (!EditorDialogWindow) return;
  // SWP_NOSIZE makes the two zero sizes ignored, so the window keeps the size of its template.
  SetWindowPos(EditorDialogWindow, nullptr, 0, 700, 0, 0, SWP_NOSIZE);
  CreatePropertiesWindow(nullptr, module);
  ShowWindow(EditorDialogWindow, SW_SHOW);
  UpdateWindow(EditorDialogWindow);
  Send(IDC_EDITOR_LAYER, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("Hello"));
  // Checking a box from code sends no click, so the lists are not filled here; both start checked
  // so that a fill lists layers and other elements alike.
  CheckDlgButton(EditorDialogWindow, IDC_EDITOR_LIST_LAYERS, BST_CHECKED);
  CheckDlgButton(EditorDialogWindow, IDC_EDITOR_LIST_OTHERS, BST_CHECKED);
}

void FillEditorElementLists() {
  const bool layers = EditorDialogWindow && Checked(IDC_EDITOR_LIST_LAYERS);
  const bool others = EditorDialogWindow && Checked(IDC_EDITOR_LIST_OTHERS);
  // Taken before the window test, so the edited page stays up to date even when there is no editor
  // window.
  EditedMenuPage = CurrentMenuPage;
  if (!EditorDialogWindow) return;
  for (int id : {IDC_EDITOR_OBJECTS, IDC_EDITOR_PARENT, IDC_EDITOR_LAYER, IDC_EDITOR_MONITOR, IDC_EDITOR_GRLAYER})
    Send(id, CB_RESETCONTENT);
  // The blank entry lets the user remove a parent or monitor. The layer combos get none.
  Send(IDC_EDITOR_PARENT, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(""));
  Send(IDC_EDITOR_MONITOR, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(""));
  if (!EditedMenuPage) return;
  // Names are added in page order, which Move counts on when it shifts the chosen index by one.
  for (sMenuNode* node = EditedMenuPage->head; node; node = node->next) {
    const cMenuObject* e = node->element;
    if (e->GetType() == MENU_TYPE_LAYER) {
      Add(IDC_EDITOR_LAYER, e->GetName());
      Add(IDC_EDITOR_GRLAYER, e->GetName());
      if (layers) Add(IDC_EDITOR_OBJECTS, e->GetName());
    } else {
      Add(IDC_EDITOR_PARENT, e->GetName());
      if (others) Add(IDC_EDITOR_OBJECTS, e->GetName());
      if (e->GetType() == MENU_TYPE_LABEL) Add(IDC_EDITOR_MONITOR, e->GetName());
    }
  }
}

INT_PTR EditorDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    logWrite("Dialog Inited!!!");
    return 1;
  }
  // While CreateDialogParam is still running, EditorDialogWindow is not set yet, so commands sent
  // during creation are dropped here. WM_INITDIALOG arrives in that time too and is therefore
  // handled first.
  if (message != WM_COMMAND || window != EditorDialogWindow) return FALSE;
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  // Comes from a choice by the user. CB_SETCURSEL raises no notification, so SelectName can fill
  // the combos without starting the Assign chain.
  if (code == CBN_SELENDOK) {
    switch (id) {
      case IDC_EDITOR_OBJECTS:
        OnObjectChosen();
        break;
      case IDC_EDITOR_LAYER:
        AssignLayer();
        break;
      case IDC_EDITOR_PARENT:
        AssignParent();
        break;
      case IDC_EDITOR_MONITOR:
        AssignMonitor();
        break;
      case IDC_EDITOR_GRLAYER:
        AssignBarLayer();
        break;
      default:
        break;
    }
    return FALSE;
  }
  // Button clicks and menu commands both carry the code 0; other notifications stop here.
  if (code != 0) return FALSE;
  switch (id) {
    case IDC_EDITOR_GENERATE:
      GenerateMenuDescription();
      break;
    case IDC_EDITOR_REFRESH:
    case IDC_EDITOR_LIST_LAYERS:
    case IDC_EDITOR_LIST_OTHERS:
      FillEditorElementLists();
      break;
    case IDC_EDITOR_MODE:
    case IDC_EDITOR_TEXTURE_MODE:
      SetMode(id);
      break;
    case IDC_EDITOR_UP:
    case IDC_EDITOR_DOWN:
      Move(id == IDC_EDITOR_UP);
      break;
    case IDC_EDITOR_DELETE:
      Delete();
      break;
    case IDC_EDITOR_DUPLICATE:
      Duplicate();
      break;
    default:
      // The range test needs the insert ids to stay consecutive, 40019 to 40027. IDM_FILE, 65535,
      // falls outside it and does nothing.
      if (id >= IDM_INSERT_IMAGE && id <= IDM_INSERT_HSCROLLBAR) Insert(id);
      break;
  }
  return FALSE;
}
