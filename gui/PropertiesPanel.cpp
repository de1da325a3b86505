/*
 * Shows the selected menu element as rows of editable Windows controls and writes each change back
 * to the element. ShowElementProperties rebuilds the rows through AddPropertyRow, which tags every
 * control with a key and a component number. A control's WM_COMMAND reaches PropertiesDialogProc,
 * and ApplyField uses those two tags to pick the setter. CreatePropertiesWindow has to succeed
 * first, because the row functions return at once without a window. Longer texts go through a
 * modal dialog that exchanges them in EditorTextBuffer, and files are accepted when they lie below
 * the folder recorded at creation.
 */
#include "gui/PropertiesPanel.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "gui/Button.h"
#include "gui/EditorField.h"
#include "gui/HScrollBar.h"
#include "gui/Image.h"
#include "gui/ImageGrid.h"
#include "gui/Label.h"
#include "gui/LabelBackEffect.h"
#include "gui/Layer.h"
#include "gui/ListBox.h"
#include "gui/MenuDescriptionWriter.h"
#include "gui/MenuEditor.h"
#include "gui/MenuEditorTemplates.h"
#include "gui/MenuPage.h"
#include "gui/MenuUtils.h"
#include "gui/ScrollBar.h"
#include "kernel/FileParser.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "platform/win/Files.h"
#include "platform/win/MessageBox.h"

HWND PropertiesWindow = nullptr;
unsigned char PropertiesWindowOpen = 0;
// Null also means that control messages are ignored, which ShowElementProperties relies on while
// it rebuilds the rows.
cMenuObject* EditorSelectedElement = nullptr;
// Borrowed from Fields, valid from AddCommonRows until the next ClearFields; null for a layer or
// an empty panel.
cEditorField* EditorPositionFieldX = nullptr;
cEditorField* EditorPositionFieldY = nullptr;
// Carries text both ways: the caller fills it before opening the dialog, WM_INITDIALOG copies it
// to the edit control and empties it, and OK stores the edited text here again.
std::string EditorTextBuffer;
std::string EditorTextHint;

namespace {

constexpr int ROW_STEP = 22;
constexpr int FIRST_FIELD_ID = 2000;
HINSTANCE PanelModule = nullptr;
// Owns the fields. The unique_ptr keeps each field at a fixed address while the vector grows, so
// pointers handed out earlier stay good until ClearFields.
std::vector<std::unique_ptr<cEditorField>> Fields;  // in creation order
int RowCount = 0;
// ScrollMax goes negative when the rows fit in the window; ClampScroll and UpdateScroll both treat
// that as 0.
int ScrollMax = 0, ScrollPage = 1, ScrollPos = 0;
COLORREF CustomColours[16] = {};

std::string Format(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}
std::string Real(float v) { return Format("%f", v); }
std::string Whole(int v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%i", v);
  return buffer;
}
const char* Flag(bool v) { return v ? "true" : "false"; }
std::string Hex(const char* prefix, u32 value, int digits) {
  char buffer[HEX_TEXT_SIZE];
  return std::string(prefix) + UIntToHex(value, digits, buffer);
}

// Tags the field with its row kind and component before Create, so that any message the new
// control causes finds them set. The returned pointer is still owned by Fields.
cEditorField* AddField(const char* text, int controlKind, const char* key, int rowKind, int component, int left,
                       int top, int right, int bottom) {
  // The id follows from the number of fields so far: the first gets 2000, the next 2001, and the
  // count restarts after ClearFields.
  const int id = FIRST_FIELD_ID + static_cast<int>(Fields.size());
  Fields.push_back(std::make_unique<cEditorField>(PropertiesWindow, PanelModule, id));
  cEditorField* f = Fields.back().get();
  f->rowKind = rowKind;
  f->component = component;
  f->SetScrollOffset(ScrollPos);
  f->Create(text, controlKind, key);
  f->SetRect(left, top, right, bottom);
  return f;
}

void ClearFields() {
  // These two point into Fields, so they are dropped before the objects they point to are
  // destroyed.
  EditorPositionFieldX = EditorPositionFieldY = nullptr;
  Fields.clear();
  RowCount = 0;
}

// Keeps a position within 0 and ScrollMax: with ScrollMax 157, -3 becomes 0 and 200 becomes 157;
// with ScrollMax -40 the result is 0 for any position.
int ClampScroll(int pos) {
  const int max = ScrollMax < 0 ? 0 : ScrollMax;
  return pos < 0 ? 0 : pos > max ? max : pos;
}

void ApplyScrollRange() {
  RECT client{};
  GetClientRect(PropertiesWindow, &client);
  // Content height less client height, plus a margin of 17. With 20 rows in a client area 300 high
  // this is 440 - 300 + 17 = 157, and the page step below becomes 15.
  ScrollMax = ROW_STEP * RowCount + client.top - client.bottom + 17;
  ScrollPage = static_cast<int>(ScrollMax * 0.1);
  if (ScrollPage < 1) ScrollPage = 1;  // also for content that fits: the bar has nothing to page
}

void UpdateScroll() {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = ScrollMax < 0 ? 0 : ScrollMax;
  si.nPage = static_cast<UINT>(ScrollPage);
  si.nPos = ScrollPos;
  SetScrollInfo(PropertiesWindow, SB_VERT, &si, TRUE);
  InvalidateRect(PropertiesWindow, nullptr, TRUE);
  UpdateWindow(PropertiesWindow);
  // The bar alone moves nothing: each field has to be given the new offset and then placed again.
  for (auto& f : Fields) {
    f->SetScrollOffset(ScrollPos);
    f->Reposition();
  }
}

template <class T>
T* As(cMenuObject* e, int type) {
  // Both the type tag and the dynamic type must match; otherwise, or for a null element, the
  // result is null, so callers can test the pointer instead of the type.
  return e && e->GetType() == type ? dynamic_cast<T*>(e) : nullptr;
}
// Input boxes pass as labels too, provided the object really derives from cLabel, so both share
// the label rows and setters.
cLabel* AsLabel(cMenuObject* e) {
  return e && (e->GetType() == MENU_TYPE_LABEL || e->GetType() == MENU_TYPE_INPUTBOX) ? dynamic_cast<cLabel*>(e)
                                                                                      : nullptr;
}

void ScreenScale(float* sx, float* sy) { GetMenuScreenScale(800, 600, sx, sy); }

// The four fields of a row of four reals, as numbers.
bool RowValues(const char* key, float (&out)[4]) {
  for (int c = 0; c < 4; ++c) {
    cEditorField* f = FindPropertyField(key, c);
    // A missing field ends the search with out only partly filled, so the values may be used only
    // after a true result.
    if (!f) return false;
    out[c] = MenuTextToFloat(f->GetText());
  }
  return true;
}

// Changes to the start folder for a load and back afterwards.
class cStartFolder {
 public:
  cStartFolder() {
    char buffer[1024];
    const DWORD n = GetCurrentDirectory(sizeof buffer, buffer);
    // GetCurrentDirectory returns 0 on failure and the needed size when the buffer is too small.
    // In both cases previous stays empty and the destructor leaves the current directory alone.
    if (n > 0 && n < sizeof buffer) previous = buffer;
    SetCurrentDirectory(EditorStartDirectory);
  }
  ~cStartFolder() {
    if (!previous.empty()) SetCurrentDirectory(previous.c_str());
  }

 private:
  std::string previous;
};

// A file chosen for a row with a "..." button, loaded relative to the start folder and written into the row's
// edit field; "" when nothing was chosen or the choice lies outside the start folder.
std::string ChooseRowFile(const char* filter) {
  std::string chosen;
  if (!ChooseOpenFile(PropertiesWindow, chosen, filter, "", EditorStartDirectory)) return {};
  return PathBelowStartFolder(chosen);
}

// Writes one line per cell with seven numbers: left, top, right, bottom, alpha, width, height. An
// empty line closes each grid row, but it is only for the reader, since Tokens drops line ends.
std::string CellsText(const cImageGrid& grid) {
  std::string text;
  char line[160];
  for (int r = 0; r < grid.GetRows(); ++r) {
    for (int c = 0; c < grid.GetColumns(); ++c) {
      sImageGridCell cell{};
      if (!grid.GetCell(&cell, c, r)) continue;
      std::snprintf(line, sizeof line, "%.0f,%.0f,%.0f,%.0f\t%i\t%i\t%i\r\n", cell.left, cell.top, cell.right,
                    cell.bottom, cell.alpha, cell.width, cell.height);
      text += line;
    }
    text += "\r\n";
  }
  return text;
}

// Tokens of the entry text: runs between blanks, line ends and commas.
std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> out;
  std::string token;
  for (char ch : text) {
    // Separators in a row count as one and never yield an empty token: "1,,2" gives "1" and "2",
    // just as "1, 2" does.
    if (std::isspace(static_cast<unsigned char>(ch)) || ch == ',') {
      if (!token.empty()) out.push_back(token);
      token.clear();
    } else {
      token += ch;
    }
  }
  // The last token has no separator after it when the text ends right there, so it is added here.
  if (!token.empty()) out.push_back(token);
  return out;
}

// Round trip through the text dialog: the cells are written out, edited and then rebuilt from
// scratch in the order of the text.
void EditCells(cImageGrid& grid) {
  EditorTextBuffer = CellsText(grid);
  EditorTextHint = "UW  Alpha  XSize  YSize";
  // Anything but OK leaves here, before Clear, so a cancelled edit keeps the existing cells.
  if (DialogBoxParam(PanelModule, MAKEINTRESOURCE(IDD_TEXT_ENTRY), nullptr, TextEntryDialogProc, 0) != 1) return;
  const std::vector<std::string> t = Tokens(EditorTextBuffer);
  grid.Clear();
  // Takes seven tokens per cell and ignores an incomplete rest: 16 tokens make two cells and the
  // last two are dropped.
  for (size_t i = 0; i + 7 <= t.size(); i += 7) {
    sImageGridCell cell{MenuTextToFloat(t[i].c_str()), MenuTextToFloat(t[i + 1].c_str()),
                        MenuTextToFloat(t[i + 2].c_str()), MenuTextToFloat(t[i + 3].c_str()),
                        static_cast<u16>(MenuTextToInt(t[i + 4].c_str()) & 0xFFFF), 0, 0, 0};
    // The text has the width in token 5 and the height in token 6, as CellsText writes them, while
    // this call passes the height first.
    grid.AddCell(cell, MenuTextToInt(t[i + 6].c_str()), MenuTextToInt(t[i + 5].c_str()), 0);
  }
}

// The rows one to a line in the writer's row form; on OK every "@"-delimited token becomes a row again.
void EditRows(cListBox& list) {
  EditorTextBuffer.clear();
  // Line breaks go between rows only, so the text neither starts nor ends with an empty line.
  for (const sListBoxRow& row : GetListBoxRows(&list)) {
    if (!EditorTextBuffer.empty()) EditorTextBuffer += "\r\n";
    EditorTextBuffer += ListBoxRowText(row, list.GetColumnCount());
  }
  EditorTextHint = "@ \"Item1\" \"Item2\" \"ItemX\" @";
  if (DialogBoxParam(PanelModule, MAKEINTRESOURCE(IDD_TEXT_ENTRY), nullptr, TextEntryDialogProc, 0) != 1) return;
  // Cleared only after OK; from here on the edited text is the sole source of the rows.
  list.Clear();
  cFileParser parser;
  parser.Init(static_cast<int>(EditorTextBuffer.size()) + 1);  // a token as long as the whole text is never cut
  parser.ParseString(EditorTextBuffer.c_str());
  while (parser.GetToken(true)) list.AddItem(parser.Token(), "", -1, 1, 1);
}

// A whole-number component of a bar's button position; the other one stays.
cVector ButtonsPosition(const cVector& now, const cEditorField* field, int whole) {
  cVector p = now;
  if (field->component == 0) p.x = static_cast<float>(whole);
  if (field->component == 1) p.y = static_cast<float>(whole);
  return p;
}

// Serves both parts of a colour row: component 0 is the edit field with the hex text, component 1
// the button that opens the colour dialog. A cancelled dialog returns before anything is set.
void ApplyColour(cEditorField* field, bool high) {
  cMenuObject* e = EditorSelectedElement;
  u32 colour = 0;
  if (field->component == 1) {
    std::string text;
    cEditorField* edit = FindPropertyField(field->GetKey(), 0);
    if (!ChooseColorText(text, edit)) return;  // a chosen colour reaches the element through the edit field
    colour = HexToInt(text.c_str());
  } else {
    colour = HexToInt(field->GetText());
  }
  // The highlight colour exists here for labels and input boxes only; other elements ignore it.
  // The plain colour below also goes to images and image grids.
  if (high) {
    if (cLabel* l = AsLabel(e)) l->SetHiColor(colour);
    return;
  }
  if (cLabel* l = AsLabel(e)) l->SetColor(colour);
  if (cImage* i = As<cImage>(e, MENU_TYPE_IMAGE)) i->SetColor(colour);
  if (cImageGrid* g = As<cImageGrid>(e, MENU_TYPE_IMAGEGRID)) g->SetColor(colour);
}

void ApplyTextureLimits(cEditorField* field) {
  cMenuObject* e = EditorSelectedElement;
  // In the third and fourth field -1 is a request and not a coordinate: it is replaced by the
  // texture's width or height. The return is needed because the replaced text, not -1, is what
  // should reach the limits.
  if ((field->component == 2 || field->component == 3) && std::strcmp(field->GetText(), "-1") == 0) {
    // The size of the layer's current texture, applied through the field's own change.
    const cLayer* layer = dynamic_cast<const cLayer*>(e->GetLayer());
    const int size = !layer ? 0 : field->component == 2 ? layer->GetTextureWidth() : layer->GetTextureHeight();
    field->SetText(layer ? Real(static_cast<float>(size)).c_str() : "0");
    return;
  }
  float uw[4];
  // The setter takes both corners at once, so all four fields are read whichever one changed. The
  // z values have no field in the row and are passed back as the element holds them.
  if (!RowValues("UW", uw)) return;
  e->SetTextureLimits(uw[0], uw[1], e->GetTextureTopLeft().z, uw[2], uw[3], e->GetTextureBottomRight().z);
}

// Maps a field's key and component to a setter of the selected element. A key means something only
// together with the element's type: the typed pointers below are null for other types, so a branch
// without a match does nothing. A new row needs its key both here and where the row is added.
void ApplyField(cEditorField* field) {
  cMenuObject* e = EditorSelectedElement;
  if (!e) return;
  const std::string key = field->GetKey();
  const char* text = field->GetText();
  // Both readings of the text are prepared up front, and each branch uses the one that suits its
  // setter.
  const float value = MenuTextToFloat(text);
  const int whole = MenuTextToInt(text);
  float sx = 1, sy = 1;
  ScreenScale(&sx, &sy);
  cLabel* label = AsLabel(e);
  cImageGrid* grid = As<cImageGrid>(e, MENU_TYPE_IMAGEGRID);
  cButton* button = As<cButton>(e, MENU_TYPE_BUTTON);
  cListBox* list = As<cListBox>(e, MENU_TYPE_LISTBOX);
  cScrollBar* bar = As<cScrollBar>(e, MENU_TYPE_SCROLLBAR);
  cHScrollBar* hbar = As<cHScrollBar>(e, MENU_TYPE_H_SCROLLBAR);
  // The name is set before the refill, so that the lists are built with the new name already in
  // place.
  if (key == "Name") {
    e->SetName(text);
    FillEditorElementLists();
  } else if (key == "Position") {
    // An element without a parent is shown in 800 by 600 coordinates but stored relative to the
    // centre, so 400 and 300 are taken off before scaling. With sx 0.5, a field value of 500 is
    // stored as (500 - 400) * 0.5 = 50. A child's position is relative to its parent and is only
    // scaled. AddCommonRows does the reverse, and the two must stay in step.
    const bool free = e->GetParent() == nullptr;
    cVector p = e->GetPosition();
    if (field->component == 0) p.x = free ? (value - 400) * sx : value * sx;
    if (field->component == 1) p.y = free ? (value - 300) * sy : value * sy;
    e->SetPosition(p.x, p.y, p.z);
  } else if (key == "Scale") {
    // Starts from the current factors and replaces the edited component, so the others keep their
    // values.
    cVector f = e->GetSizeFactor();
    if (field->component == 0) f.x = value;
    if (field->component == 1) f.y = value;
    e->SetSizeFactor(f.x, f.y, f.z);
  } else if (key == "Visible") {
    e->SetVisible(IsTrue(text) != 0);
  } else if (key == "Tabstop") {
    e->SetTabStop(IsTrue(text) != 0);
  } else if (key == "Enabled") {
    e->SetEnabled(IsTrue(text) != 0);
  } else if (key == "Color" || key == "HiColor") {
    ApplyColour(field, key == "HiColor");
  } else if (key == "Cells") {
    // Component 1 is the "..." button; the edit field beside it holds just the word "Cells" and
    // typing there changes nothing.
    if (field->component == 1 && grid) EditCells(*grid);
  } else if (key == "Caption") {
    if (label) label->SetCaption(text);
  } else if (key == "ToolTip") {
    e->SetTooltip(text);
  } else if (key == "Spaceing") {
    if (label) label->SetSpacing(value);
  } else if (key == "Size") {
    if (label) label->SetSize(value);
  } else if (key == "Opacity") {
    e->SetOpacity(whole);
  } else if (key == "Height") {
    e->SetHeight(value);
  } else if (key == "Width") {
    e->SetWidth(value);
  } else if (key == "Rows") {
    if (grid) grid->SetRows(whole);
    if (list) list->SetRowCount(whole);
  } else if (key == "Columns") {
    if (grid) grid->SetColumns(whole);
    if (list) list->SetColumnCount(whole);
  } else if (key == "ListBoxStrings") {
    if (field->component == 1 && list) EditRows(*list);
  } else if (key == "ColAttribs") {
    if (list) list->SetColumnsSize(text);
  } else if (key == "TextYOffset") {
    if (list) list->SetTextYOffset(value);
  } else if (key == "MaxValue") {
    if (bar) bar->SetMaxValue(whole);
  } else if (key == "Value") {
    if (bar) bar->SetValue(whole);
  } else if (key == "UDPos" || key == "HUDPos") {
    // Vertical and horizontal bars have separate keys for the same kind of row, and each bar
    // answers only to its own.
    if (bar && key == "UDPos") {
      const cVector p = ButtonsPosition(bar->GetButtonsUL(), field, whole);
      bar->SetButtonsUL(p.x, p.y, p.z);
    }
    if (hbar && key == "HUDPos") {
      const cVector p = ButtonsPosition(hbar->GetButtonsUL(), field, whole);
      hbar->SetButtonsUL(p.x, p.y, p.z);
    }
  } else if (key == "HMaxValue") {
    // The row shows the largest value; the bar takes the maximum one past it, as the loader and the writer do.
    if (hbar) hbar->SetMaxValue(whole == INT32_MAX ? whole : whole + 1, 1);
  } else if (key == "HValue") {
    if (hbar) hbar->SetValue(whole, 1);
  } else if (key == "Angle") {
    if (cImage* i = As<cImage>(e, MENU_TYPE_IMAGE)) i->SetAngle(value);
  } else if (key == "UW") {
    ApplyTextureLimits(field);
  } else if (key.rfind("UW_", 0) == 0) {
    // The place in this table is the state number handed to the button, so "UW_Down_Out" sets
    // state 2. The order matters here and differs from the order in which AddTypeRows shows the
    // rows.
    static const char* const STATES[5] = {"UW_Up_Out", "UW_Up_Over", "UW_Down_Out", "UW_Down_Over", "UW_Disabled"};
    for (int s = 0; s < 5 && button; ++s)
      if (key == STATES[s]) button->SetStateRectValue(s, field->component, whole);
  } else if (key == "FontAttrib") {
    // Only the button loads a font. This return also stops the message that the SetText below may
    // cause, as the edit field is component 0.
    if (field->component != 1 || (!label && !list)) return;
    const std::string file = ChooseRowFile("fa\0*.fa\0fa2\0*.fa2\0");
    if (file.empty()) return;
    {
      // The chosen path is relative to the start folder, so the load runs with that as the current
      // directory. The braces end the change before the edit field is updated.
      cStartFolder folder;
      if (label) label->LoadFont(file.c_str());
      if (list) list->SetFont(file.c_str());
    }
    if (cEditorField* edit = FindPropertyField("FontAttrib", 0)) edit->SetText(file.c_str());
  } else if (key == "Texture") {
    cLayer* layer = As<cLayer>(e, MENU_TYPE_LAYER);
    // As with the font, only the button acts, and text written into the edit field does not load a
    // texture by itself.
    if (field->component != 1 || !layer) return;
    const std::string file = ChooseRowFile("tga\0*.tga\0");
    if (file.empty()) return;
    {
      cStartFolder folder;
      layer->SetTexture(file.c_str());
    }
    if (cEditorField* edit = FindPropertyField("Texture", 0)) edit->SetText(file.c_str());
  } else if (key == "VAlign") {
    if (label) label->SetAlign(whole);
    if (grid) grid->SetVAlign(whole);
  } else if (key == "HAlign") {
    if (grid) grid->SetHAlign(whole);
  } else if (key == "Test") {
    // The row is a single button without a value, so a press simply generates the cells again.
    if (auto* effect = As<cLabelBackEffect>(e, MENU_TYPE_LABEL_BCK_EFFECT)) effect->GenerateCells();
  } else if (key == "States") {
    if (button) button->SetStateCount(whole);
  } else if (key == "GroupID") {
    if (button) button->SetGroupId(whole);
  } else if (key == "AutoUp") {
    if (button) button->SetAutoUp(IsTrue(text));
  } else if (key == "Downed") {
    if (button) button->SetChecked(IsTrue(text));
  }
}

// Adds the rows that all elements other than layers share. sx and sy must come from the same
// ScreenScale that ApplyField uses, or positions would shift on each edit.
void AddCommonRows(cMenuObject* e, float sx, float sy) {
  AddPropertyRow("Name:", 1, "Name", e->GetName());
  char title[MENU_NAME_SIZE + 16];
  std::snprintf(title, sizeof title, "%s Properties", e->GetName());
  SetWindowText(PropertiesWindow, title);
  // AddPropertyRow uses just the label for kind 10, so "A" and the other header keys never reach a
  // field.
  AddPropertyRow("", 10, "A");
  AddPropertyRow("-Common-", 10, "Common");
  AddPropertyRow("Enabled:", 9, "Enabled", Flag(e->IsEnabled()));
  AddPropertyRow("Height:", 3, "Height", Real(e->GetHeight()).c_str());
  AddPropertyRow("Opacity:", 2, "Opacity", Whole(e->opacity).c_str());
  const cVector& p = e->GetPosition();
  const bool free = e->GetParent() == nullptr;
  // Reverse of the Position branch in ApplyField: with sx 0.5, a stored x of 50 shows as 50 / 0.5
  // + 400 = 500 for an element without a parent and as 100 for a child.
  const float x = free ? p.x / sx + 400 : p.x / sx, y = free ? p.y / sy + 300 : p.y / sy;
  AddPropertyRow("Position:", 5, "Position", Real(x).c_str(), Real(y).c_str(), Real(p.z).c_str());
  // Looked up right after the row is added and published through the two globals, which
  // ClearFields resets.
  EditorPositionFieldX = FindPropertyField("Position", 0);
  EditorPositionFieldY = FindPropertyField("Position", 1);
  const cVector& f = e->GetSizeFactor();
  AddPropertyRow("Scale:", 5, "Scale", Real(f.x).c_str(), Real(f.y).c_str(), Real(f.z).c_str());
  AddPropertyRow("Tabstop:", 9, "Tabstop", Flag(e->GetTabStop()));
  AddPropertyRow("Visible:", 9, "Visible", Flag(e->IsShown()));
  AddPropertyRow("Width:", 3, "Width", Real(e->GetWidth()).c_str());
  const cVector& tl = e->GetTextureTopLeft();
  const cVector& br = e->GetTextureBottomRight();
  AddPropertyRow("UW:", 11, "UW", Real(tl.x).c_str(), Real(tl.y).c_str(), Real(br.x).c_str(), Real(br.y).c_str());
  AddPropertyRow("-Special-", 10, "Special");
}

void AddRectRow(const char* label, const char* key, const sMenuRect& r) {
  AddPropertyRow(label, 11, key, Real(static_cast<float>(r.left)).c_str(), Real(static_cast<float>(r.top)).c_str(),
                 Real(static_cast<float>(r.right)).c_str(), Real(static_cast<float>(r.bottom)).c_str());
}

// Adds the rows for one type, with the first match ending the chain. The keys must be spelled as
// in ApplyField, since a key unknown there leaves its row without effect.
void AddTypeRows(cMenuObject* e) {
  if (cLabel* l = AsLabel(e)) {
    // Font file, spacing and size are read from the label's descriptor, while colours, caption and
    // alignment come from its getters.
    sLabelDesc kept{};
    l->GetDescriptor(&kept);
    AddPropertyRow("Color:", 7, "Color", Hex("0x", l->GetColor(), 2).c_str(), "...");
    AddPropertyRow("Caption:", 1, "Caption", l->GetCaption());
    AddPropertyRow("FontAttrib:", 12, "FontAttrib", kept.fontFile, "...");
    AddPropertyRow("HiColor:", 7, "HiColor", Hex("0x", l->GetHiColor(), 2).c_str(), "...");
    AddPropertyRow("Spaceing:", 3, "Spaceing", Real(kept.spacing).c_str());
    AddPropertyRow("Size:", 3, "Size", Real(kept.size).c_str());
    AddPropertyRow("ToolTip:", 1, "ToolTip", l->GetTooltip());
    AddPropertyRow("VAlign:", 2, "VAlign", Whole(l->GetAlign()).c_str());
  } else if (cImage* i = As<cImage>(e, MENU_TYPE_IMAGE)) {
    AddPropertyRow("Angle:", 3, "Angle", Real(i->GetAngle()).c_str());
    AddPropertyRow("Color:", 7, "Color", Hex("0x00", i->GetColor(), 2).c_str(), "...");
  } else if (cButton* b = As<cButton>(e, MENU_TYPE_BUTTON)) {
    // Held by reference, so the five state rectangles below are read straight from the button's
    // descriptor.
    const sButtonDesc& kept = b->GetDescriptor();
    AddPropertyRow("States:", 2, "States", Whole(b->GetStateCount()).c_str());
    AddPropertyRow("GroupID:", 2, "GroupID", Whole(b->GetGroupId()).c_str());
    AddPropertyRow("AutoUp:", 9, "AutoUp", Flag(b->GetAutoUp()));
    AddPropertyRow("Downed:", 9, "Downed", Flag(b->IsChecked()));
    AddRectRow("Dn_Out:", "UW_Down_Out", kept.downMouseOut);
    AddRectRow("Dn_Over:", "UW_Down_Over", kept.downMouseOver);
    AddRectRow("Up_Out:", "UW_Up_Out", kept.upMouseOut);
    AddRectRow("Up_Over:", "UW_Up_Over", kept.upMouseOver);
    AddRectRow("Disable:", "UW_Disabled", kept.disabledRect);
  } else if (e->GetType() == MENU_TYPE_LABEL_BCK_EFFECT) {
    // For kind 13 the value is the caption of the button and the label on the left stays empty.
    AddPropertyRow("", 13, "Test", "Test");
  } else if (cListBox* list = As<cListBox>(e, MENU_TYPE_LISTBOX)) {
    AddPropertyRow("Col. Attr:", 1, "ColAttribs", list->GetColumnsSize());
    AddPropertyRow("Columns:", 2, "Columns", Whole(list->GetColumnCount()).c_str());
    AddPropertyRow("FontAttrib:", 12, "FontAttrib", list->GetFontName(), "...");
    AddPropertyRow("FontSize:", 3, "Size", Real(list->GetFontSize()).c_str());
    AddPropertyRow("UpCase:", 9, "UpCase", Flag(list->GetUpcase()));
    AddPropertyRow("Rows:", 2, "Rows", Whole(list->GetRowCount()).c_str());
    AddPropertyRow("SortedCol:", 2, "SortedColumn", Whole(list->GetSortColumn()).c_str());
    AddPropertyRow("Strings:", 7, "ListBoxStrings", "Strings", "...");
    AddPropertyRow("TextYOffs:", 3, "TextYOffset", Real(list->GetTextYOffset()).c_str());
  } else if (cScrollBar* bar = As<cScrollBar>(e, MENU_TYPE_SCROLLBAR)) {
    AddPropertyRow("MaxValue:", 2, "MaxValue", Whole(bar->GetMaxValue()).c_str());
    AddPropertyRow("Value:", 2, "Value", Whole(bar->GetValue()).c_str());
    const cVector& at = bar->GetButtonsUL();
    AddPropertyRow("UDPos:", 5, "UDPos", Real(at.x).c_str(), Real(at.y).c_str(), Real(at.z).c_str());
  } else if (cHScrollBar* hbar = As<cHScrollBar>(e, MENU_TYPE_H_SCROLLBAR)) {
    AddPropertyRow("MaxValue:", 2, "HMaxValue", Whole(hbar->GetMaxValue()).c_str());
    AddPropertyRow("Value:", 2, "HValue", Whole(hbar->GetValue()).c_str());
    const cVector& at = hbar->GetButtonsUL();
    AddPropertyRow("UDPos:", 5, "HUDPos", Real(at.x).c_str(), Real(at.y).c_str(), Real(at.z).c_str());
  } else if (cImageGrid* g = As<cImageGrid>(e, MENU_TYPE_IMAGEGRID)) {
    AddPropertyRow("Cells:", 7, "Cells", "Cells", "...");
    AddPropertyRow("Color:", 7, "Color", Hex("0x", g->GetColor(), 8).c_str(), "...");
    AddPropertyRow("Columns:", 2, "Columns", Whole(g->GetColumns()).c_str());
    AddPropertyRow("HAlign:", 2, "HAlign", Whole(g->GetHAlign()).c_str());
    AddPropertyRow("Rows:", 2, "Rows", Whole(g->GetRows()).c_str());
    AddPropertyRow("VAlign:", 2, "VAlign", Whole(g->GetVAlign()).c_str());
  }
}

// The panel never keeps an element that leaves its page.
void ForgetRemoved(cMenuObject* element) {
  // Installed as cMenuPage::ElementRemoved. Removing some other element leaves the panel as it is;
  // removing the shown one clears its rows and the selection.
  if (element && element == EditorSelectedElement) ShowElementProperties(nullptr);
}

}  // namespace

int GetPropertyRowCount() { return RowCount; }
int GetPropertiesScrollPos() { return ScrollPos; }

// Finds the value control of a row. The caption on the left is skipped by its control kind, and
// for a repeated key the field created first wins. The pointer must not be kept beyond the next
// ClearFields.
cEditorField* FindPropertyField(const char* key, int component) {
  for (auto& f : Fields)
    if (f->component == component && f->GetControlKind() != FIELD_LABEL_RIGHT && std::strcmp(f->GetKey(), key) == 0)
      return f.get();
  return nullptr;
}

// Turns a full path into one relative to the start folder. With the start folder "C:/game",
// "C:/game/gui/a.tga" gives "gui/a.tga", while "C:/game2/a.tga" is refused because the character
// after the prefix is not a slash. The comparison respects case, and a refusal is logged, shown to
// the user and returned as an empty string.
std::string PathBelowStartFolder(const std::string& path) {
  const size_t n = std::strlen(EditorStartDirectory);
  if (n > 0 && path.size() > n + 1 && path.compare(0, n, EditorStartDirectory) == 0 && path[n] == '/')
    return path.substr(n + 1);
  logWrite("!!! \"%s\" is not below \"%s\", not used", path.c_str(), EditorStartDirectory);
  char text[1024];
  std::snprintf(text, sizeof text, "The file \"%s\" is not below \"%s\"!!!", path.c_str(), EditorStartDirectory);
  MessageBox(nullptr, text, "Error", MB_OK | MB_ICONWARNING);
  return {};
}

bool CreatePropertiesWindow(HWND owner, HINSTANCE module) {
  char folder[EDITOR_START_DIRECTORY_SIZE] = {};
  const DWORD n = GetCurrentDirectory(sizeof folder, folder);
  // If the directory can't be read or is too long, the start folder stays empty, and
  // PathBelowStartFolder then refuses every path.
  CopyTextField(EditorStartDirectory, n > 0 && n < sizeof folder ? folder : "");
  logWrite("Actual Directory: %s", EditorStartDirectory);
  ClearFields();
  PanelModule = module;
  // WM_INITDIALOG arrives during this call, before PropertiesWindow is assigned, so its handler
  // must not depend on that variable.
  PropertiesWindow = CreateDialogParam(module, MAKEINTRESOURCE(IDD_PROPERTIES), owner, PropertiesDialogProc, 0);
  // On failure it returns before the two callbacks are installed, so nothing outside points at a
  // panel that does not exist.
  if (!PropertiesWindow) return false;
  ScrollMax = 0;
  ScrollPage = 1;
  ScrollPos = 0;
  UpdateScroll();
  ShowScrollBar(PropertiesWindow, SB_VERT, TRUE);
  // SWP_NOSIZE makes the two zeros for width and height count for nothing; only the position
  // changes.
  SetWindowPos(PropertiesWindow, nullptr, 550, 700, 0, 0, SWP_NOSIZE);
  ShowWindow(PropertiesWindow, SW_SHOW);
  RowCount = 0;
  PropertiesWindowOpen = 1;
  // From now on the page reports removed elements, which keeps EditorSelectedElement from
  // dangling. DestroyPropertiesWindow takes both callbacks back.
  cMenuPage::ElementRemoved = ForgetRemoved;
  SetDescriptionFileChooser([](std::string& path) {
    return ChooseSaveFile(PropertiesWindow, path, "*.*\0\0", "", EditorStartDirectory);
  });
  return true;
}

bool DestroyPropertiesWindow() {
  // The fields go first, while the window that hosts their controls still exists. The selection is
  // cleared before DestroyWindow, so messages sent during it can't change an element.
  ClearFields();
  EditorSelectedElement = nullptr;
  if (PropertiesWindow) DestroyWindow(PropertiesWindow);
  PropertiesWindow = nullptr;
  PanelModule = nullptr;
  PropertiesWindowOpen = 0;
  // Resets the callback only if it is still this panel's, so one installed by other code in the
  // meantime stays.
  if (cMenuPage::ElementRemoved == ForgetRemoved) cMenuPage::ElementRemoved = nullptr;
  SetDescriptionFileChooser(nullptr);
  return true;
}

// Lays out one row; kind decides which controls follow the label. 1, 2 and 3 give one edit field,
// 5 gives three and 11 four; 7 and 12 add a "..." button as component 1, 9 is a true/false choice,
// 13 a button and 10 a heading. Unused values may be left at their defaults.
void AddPropertyRow(const char* label, int kind, const char* key, const char* v0, const char* v1, const char* v2,
                    const char* v3) {
  if (!PropertiesWindow) return;
  // Each call takes a row, even one that shows only a label, as the scroll range is computed from
  // this count. Row 3 has top 22 * 3 + 5 = 71 and bottom 89.
  const int r = RowCount++;
  const int top = ROW_STEP * r + 5, bottom = top + 18;
  const int narrowTop = ROW_STEP * r + 2, narrowBottom = ROW_STEP * r + 18;
  // The caption gets an empty key, so that it can't be mistaken for the row's value field.
  if (kind != 10) AddField(label, FIELD_LABEL_RIGHT, "", kind, 0, 5, top, 52, bottom);
  const char* values[4] = {v0, v1, v2, v3};
  switch (kind) {
    case 1:
    case 2:
    case 3:
      AddField(v0, FIELD_EDIT, key, kind, 0, 60, top, 200, bottom);
      break;
    case 5:
    case 11:
      // Fields are 60 wide with a gap of 3: component 2 spans from 60 + 126 = 186 to 246.
      for (int c = 0; c < (kind == 5 ? 3 : 4); ++c)
        AddField(values[c], FIELD_EDIT, key, kind, c, 60 + 63 * c, top, 120 + 63 * c, bottom);
      break;
    case 7:
      AddField(v0, FIELD_EDIT, key, kind, 0, 60, top, 120, bottom);
      AddField("...", FIELD_BUTTON, key, kind, 1, 122, top, 182, bottom);
      break;
    case 8:
      AddField("123", FIELD_NONE, key, kind, 0, 60, narrowTop, 120, narrowBottom);
      break;
    case 9:
      AddField(v0, FIELD_TRUE_FALSE, key, kind, 0, 60, narrowTop, 120, narrowBottom);
      break;
    case 10:
      AddField(label, FIELD_LABEL_RIGHT, "", kind, 0, 5, top, 52, bottom);
      break;
    case 12:
      AddField(v0, FIELD_EDIT, key, kind, 0, 60, top, 360, bottom);
      AddField("...", FIELD_BUTTON, key, kind, 1, 362, top, 422, bottom);
      break;
    case 13:
      AddField(v0, FIELD_BUTTON, key, kind, 0, 60, top, 120, bottom);
      break;
    default:  // 4, 6: the label alone
      break;
  }
}

// Replaces the whole content of the panel; null leaves it empty. Rows are always built anew, so
// any field pointer held from before the call is invalid afterwards.
void ShowElementProperties(cMenuObject* element) {
  if (!PropertiesWindow) return;
  float sx = 1, sy = 1;
  ScreenScale(&sx, &sy);
  EditorSelectedElement = nullptr;  // no field change reaches an element while the rows are rebuilt
  ClearFields();
  ScrollPos = 0;
  if (element) {
    // A layer gets its own three rows instead of the common ones, so it has no position fields.
    if (element->GetType() == MENU_TYPE_LAYER) {
      auto* layer = dynamic_cast<cLayer*>(element);
      AddPropertyRow("Name:", 1, "Name", element->GetName());
      AddPropertyRow("Texture:", 12, "Texture", layer ? layer->GetTextureName() : "", "...");
      AddPropertyRow("Visible:", 9, "Visible", Flag(element->IsShown()));
    } else {
      AddCommonRows(element, sx, sy);
      AddTypeRows(element);
    }
  }
  EditorSelectedElement = element;
  // Has to follow the rows, because the range depends on RowCount.
  ApplyScrollRange();
  ScrollPos = 0;
  UpdateScroll();
  if (!ShowScrollBar(PropertiesWindow, SB_VERT, TRUE)) logWrite("---\tScroll Bar Refresh Failed!!!");
}

INT_PTR PropertiesDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      PropertiesWindowOpen = 1;
      return TRUE;
    case WM_DESTROY:
      PropertiesWindowOpen = 0;
      return FALSE;
    case WM_SIZE:
      // A size message can arrive while the dialog is still being created, when PropertiesWindow
      // is not yet this window; the comparison keeps the scroll code away until then.
      if (EditorSelectedElement && window == PropertiesWindow) {
        ApplyScrollRange();
        // A taller window shortens the range, so the old position may now lie past its end.
        ScrollPos = ClampScroll(ScrollPos);
        UpdateScroll();
      }
      return FALSE;
    case WM_VSCROLL: {
      if (window != PropertiesWindow) return FALSE;
      int pos = ScrollPos;
      switch (LOWORD(wParam)) {
        case SB_LINEUP:
          pos -= 1;
          break;
        case SB_LINEDOWN:
          pos += 1;
          break;
        case SB_PAGEUP:
          pos -= ScrollPage;
          break;
        case SB_PAGEDOWN:
          pos += ScrollPage;
          break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
          // The message carries the thumb position in 16 bits. It is read as signed, so 0xFFFF
          // becomes -1 and ClampScroll turns it into 0.
          pos = static_cast<int16_t>(HIWORD(wParam));
          break;
        default:
          return FALSE;
      }
      ScrollPos = ClampScroll(pos);
      UpdateScroll();
      return FALSE;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item) FillRect(item->hDC, &item->rcItem, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      return TRUE;
    }
    case WM_COMMAND: {
      HWND control = reinterpret_cast<HWND>(lParam);
      // Commands from a menu or an accelerator have no control handle and give a null field. For a
      // control, the user data has to hold its cEditorField.
      auto* field = control ? reinterpret_cast<cEditorField*>(GetWindowLongPtr(control, GWLP_USERDATA)) : nullptr;
      // The notification code is not looked at, so whichever message a control sends applies its
      // current text; the setters must bear being called again with the same value.
      if (field && EditorSelectedElement) ApplyField(field);
      return FALSE;
    }
    default:
      return FALSE;
  }
}

// Modal dialog behind EditCells and EditRows. It ends with 1 for OK and 0 for Cancel, and callers
// go on only with 1.
INT_PTR TextEntryDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SetDlgItemText(window, IDC_TEXT_EDIT, EditorTextBuffer.c_str());
      SetDlgItemText(window, IDC_TEXT_HINT, EditorTextHint.c_str());
      // Emptied once the control has its copy, so after a cancel the buffer holds nothing instead
      // of the old text.
      EditorTextBuffer.clear();
      EditorTextHint.clear();
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        // The whole text, whatever its length.
        HWND edit = GetDlgItem(window, IDC_TEXT_EDIT);
        // One more than the reported length, for the terminating zero that GetWindowText writes
        // and the assignment below stops at.
        std::vector<char> buffer(static_cast<size_t>(GetWindowTextLength(edit)) + 1, '\0');
        GetWindowText(edit, buffer.data(), static_cast<int>(buffer.size()));
        EditorTextBuffer = buffer.data();
        EditorTextHint.clear();
        EndDialog(window, 1);
      } else if (LOWORD(wParam) == IDCANCEL) {
        EditorTextHint.clear();
        EndDialog(window, 0);
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// Gives the colour as hex text and also puts it into the edit field if there is one. On cancel the
// text is black, the field stays untouched and the result is false.
bool ChooseColorText(std::string& text, cEditorField* field) {
  CHOOSECOLOR request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = PropertiesWindow;
  request.rgbResult = RGB(255, 0, 0);
  // The dialog writes the user's custom colours back to this array, so they are still there at the
  // next call.
  request.lpCustColors = CustomColours;
  request.Flags = CC_FULLOPEN | CC_RGBINIT;
  if (!ChooseColor(&request)) {
    text = "0x00000000";
    return false;
  }
  char hex[3][HEX_TEXT_SIZE];
  // A COLORREF keeps red in its lowest byte, so the parts are taken out one by one and joined with
  // red first: 16, 32, 48 gives 0x00102030. Each part has its own buffer, so no conversion
  // overwrites another.
  text = std::string("0x00") + UIntToHex(GetRValue(request.rgbResult), 2, hex[0]) +
         UIntToHex(GetGValue(request.rgbResult), 2, hex[1]) + UIntToHex(GetBValue(request.rgbResult), 2, hex[2]);
  if (field) field->SetText(text.c_str());
  return true;
}

namespace {
// Common body of the open and save dialogs. The filter is a list of zero-separated pairs of name
// and pattern, closed by an additional zero, which the literals of the callers supply.
bool ChooseFile(bool save, HWND owner, std::string& result, const char* filter, const char* extension,
                const char* folder) {
  // The dialog takes its initial file name from this buffer, so it must start out as an empty
  // string.
  char file[MAX_PATH] = {};
  OPENFILENAME request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = owner;
  request.lpstrFilter = filter;
  request.nFilterIndex = 1;
  request.lpstrFile = file;
  request.nMaxFile = MAX_PATH;
  request.lpstrInitialDir = folder;
  request.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLESIZING;
  request.lpstrDefExt = extension;
  // Cancel and errors, such as a path too long for the buffer, both return false and leave result
  // as the caller had it.
  if (!(save ? GetSaveFileName(&request) : GetOpenFileName(&request))) return false;
  result = file;
  return true;
}
}  // namespace

bool ChooseOpenFile(HWND owner, std::string& result, const char* filter, const char* extension, const char* folder) {
  return ChooseFile(false, owner, result, filter, extension, folder);
}

bool ChooseSaveFile(HWND owner, std::string& result, const char* filter, const char* extension, const char* folder) {
  return ChooseFile(true, owner, result, filter, extension, folder);
}
