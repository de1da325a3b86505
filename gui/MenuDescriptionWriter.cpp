/*
 * Writes the page open in the editor as a text menu description. GenerateMenuDescription chooses
 * the file and walks the page's elements; for each one ElementBlock has a getter copy the live
 * state into a plain record and a matching writer turn that record into keyword lines. All output
 * passes through WriteDescriptionLine, while sDescriptionOutput carries the file, the language
 * table and the page name. The run opens files relative to the start folder, so the current folder
 * must be set before each open, and the page is reordered for writing and sorted again at the end.
 */
#include "gui/MenuDescriptionWriter.h"

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "gui/Button.h"
#include "gui/Frame.h"
#include "gui/HScrollBar.h"
#include "gui/Image.h"
#include "gui/ImageGrid.h"
#include "gui/Label.h"
#include "gui/Layer.h"
#include "gui/ListBox.h"
#include "gui/MenuControll.h"
#include "gui/MenuPage.h"
#include "gui/MenuUtils.h"
#include "gui/ScrollBar.h"
#include "gui/TextManager.h"
#include "kernel/File.h"
#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "platform/win/Files.h"
#include "platform/win/MessageBox.h"

// Serves both as the current folder of the run and as the prefix that RelativeToStart cuts off. It
// must have no trailing slash, since the slash is expected right after it. While it is empty no
// path is accepted and nothing is written.
char EditorStartDirectory[EDITOR_START_DIRECTORY_SIZE] = {};

namespace {

// While this is empty, GenerateMenuDescription returns before it has changed the page.
DescriptionFileChooser Chooser;

// An element without a parent gives an empty name, for which ParentLine writes nothing.
void ParentName(char (&out)[MENU_DESC_PARENT], const cMenuObject* e) {
  CopyTextField(out, e->GetParent() ? e->GetParent()->GetName() : "");
}

const char* Hex(u32 value, char (&buffer)[HEX_TEXT_SIZE]) { return UIntToHex(value, 8, buffer); }

const char* Key(const sDescriptionOutput& out, const char* text) { return GetLanguageKey(text, out.language); }

// The element is shown: visible (every element of a page is alive).
s32 Shown(const cMenuObject* e) { return e->IsShown() ? 1 : 0; }

// Coordinates are written with six decimals, so 1.5 becomes 1.500000.
void Position(const sDescriptionOutput& o, const cVector& p) {
  WriteDescriptionLine(o.file, "\t\tx_pos\t%f", p.x);
  WriteDescriptionLine(o.file, "\t\ty_pos\t%f", p.y);
  WriteDescriptionLine(o.file, "\t\tz_pos\t%f", p.z);
}

void OutPosition(const sDescriptionOutput& o, const cVector& p) {
  WriteDescriptionLine(o.file, "\t\tout_x_pos\t%f", p.x);
  WriteDescriptionLine(o.file, "\t\tout_y_pos\t%f", p.y);
  WriteDescriptionLine(o.file, "\t\tout_z_pos\t%f", p.z);
}

void Size(const sDescriptionOutput& o, float width, float height) {
  WriteDescriptionLine(o.file, "\t\twidth\t%f", width);
  WriteDescriptionLine(o.file, "\t\theight\t%f", height);
}

void LayerLine(const sDescriptionOutput& o, const cMenuObject* layer) {
  if (layer) WriteDescriptionLine(o.file, "\t\tlayer\t%s", layer->GetName());
}

// The word NULL stands for "no group" in the records. The getters preset it, so an element that
// was not recognised gets no group line.
void GroupLine(const sDescriptionOutput& o, const char* group) {
  if (std::strcmp(group, "NULL") != 0) WriteDescriptionLine(o.file, "\t\tigroup\t%s", group);
}

void ColourLine(const sDescriptionOutput& o, const char* keyword, u32 colour) {
  char hex[HEX_TEXT_SIZE];
  WriteDescriptionLine(o.file, "\t\t%s\t0x%s", keyword, Hex(colour, hex));
}

// Limits are rounded to whole numbers: 63.6 is written as 64, and any fraction is lost.
void TextureLimits(const sDescriptionOutput& o, const cVector& topLeft, const cVector& bottomRight) {
  WriteDescriptionLine(o.file, "\t\ttexture_limits\t%.0f,%.0f,%.0f,%.0f", topLeft.x, topLeft.y, bottomRight.x,
                       bottomRight.y);
}

void YScrollLine(const sDescriptionOutput& o, const cMenuObject* scroll) {
  if (scroll) WriteDescriptionLine(o.file, "\t\tyscroll\t%s", scroll->GetName());
}

// Labels indent this line with two tabs, the other elements with one; the flag selects between the
// two.
void ParentLine(const sDescriptionOutput& o, const char* parent, bool twoTabs) {
  if (parent[0]) WriteDescriptionLine(o.file, twoTabs ? "\t\tparent\t%s" : "\tparent\t%s", parent);
}

void CellLine(const sDescriptionOutput& o, const sImageGridCell& c) {
  WriteDescriptionLine(o.file, "\t\t\t%.0f,%.0f,%.0f,%.0f\t%i\t%i\t%i", c.left, c.top, c.right, c.bottom, c.alpha,
                       c.width, c.height);
}

// The casts matter: %.0f takes a double from the variable arguments, and passing another type such
// as an integer would be undefined behaviour.
void Rect(const sDescriptionOutput& o, const char* keyword, const sMenuRect& r) {
  WriteDescriptionLine(o.file, "\t\t%s\t%.0f,%.0f,%.0f,%.0f", keyword, static_cast<double>(r.left),
                       static_cast<double>(r.top), static_cast<double>(r.right), static_cast<double>(r.bottom));
}

// Name is a bare pointer, so the compiler cannot check its size: it must point to at least
// MENU_DESC_TEXT characters. The parent and group arrays are checked through their reference
// types.
void BaseDescFields(const cMenuObject* e, char* name, char (&parent)[MENU_DESC_PARENT], char (&group)[MENU_DESC_GROUP]) {
  CopyTextField(name, MENU_DESC_TEXT, e->GetName());
  ParentName(parent, e);
  CopyTextField(group, e->GetGroup());
}

// The path below the start folder, or "" for a path outside it.
std::string RelativeToStart(const std::string& path) {
  // With the start folder "C:/game", the path "C:/game/menu/a.txt" gives "menu/a.txt".
  // "C:/game2/a.txt" is refused because the character after the prefix is not a slash, and so is
  // "C:/game/" because nothing follows it. The comparison is case-sensitive and knows only forward
  // slashes, so the chooser has to deliver paths in the same form as the start folder.
  const size_t n = std::strlen(EditorStartDirectory);
  if (n == 0 || path.size() <= n + 1 || path.compare(0, n, EditorStartDirectory) != 0 || path[n] != '/') return {};
  return path.substr(n + 1);
}

// Changes the current folder back when it goes out of scope.
class cFolderGuard {
 public:
  cFolderGuard() {
    char buffer[1024];
    // If the buffer is too small the call returns the size it needs, which fails the next test.
    // The stored folder then stays empty and the destructor changes nothing.
    const DWORD n = GetCurrentDirectory(sizeof buffer, buffer);
    if (n > 0 && n < sizeof buffer) previous = buffer;
  }
  ~cFolderGuard() {
    if (!previous.empty()) SetCurrentDirectory(previous.c_str());
  }

 private:
  std::string previous;
};

// Writes one braced block, or nothing at all. The type number selects the case and the
// dynamic_cast confirms the class before the brace is opened, so a mismatch leaves no half-open
// block. The static_casts further down rely on that check. A new element type needs a case here,
// with its own getter and writer.
void ElementBlock(const sDescriptionOutput& out, cMenuObject* e) {
  const int type = e->GetType();
  auto open = [&] { WriteDescriptionLine(out.file, "\t{"); };
  switch (type) {
    case MENU_TYPE_LABEL:
    case MENU_TYPE_INPUTBOX:
      if (!dynamic_cast<const cLabel*>(e)) return;
      open();
      // Input boxes share the label's getter and writer; the flag changes only the keyword on the
      // first line.
      WriteLabelLines(out, GetLabelDesc(e), type == MENU_TYPE_INPUTBOX);
      break;
    case MENU_TYPE_IMAGE:
      if (!dynamic_cast<const cImage*>(e)) return;
      open();
      WriteImageLines(out, GetImageDesc(e));
      break;
    case MENU_TYPE_LAYER:
      if (!dynamic_cast<const cLayer*>(e)) return;
      open();
      WriteLayerLines(out, GetLayerDesc(e));
      break;
    case MENU_TYPE_BUTTON:
      if (!dynamic_cast<const cButton*>(e)) return;
      open();
      WriteButtonLines(out, GetButtonDesc(e));
      break;
    case MENU_TYPE_TEXTMANAGER:
      if (!dynamic_cast<const cTextManager*>(e)) return;
      open();
      WriteTextManagerLines(out, GetTextManagerDesc(e));
      break;
    case MENU_TYPE_IMAGEGRID:
      if (!dynamic_cast<const cImageGrid*>(e)) return;
      open();
      WriteImageGridLines(out, GetImageGridDesc(e), static_cast<const cImageGrid*>(e));
      break;
    case MENU_TYPE_LISTBOX:
      if (!dynamic_cast<const cListBox*>(e)) return;
      open();
      WriteListBoxLines(out, GetListBoxDesc(e), GetListBoxRows(e));
      break;
    case MENU_TYPE_SCROLLBAR:
      if (!dynamic_cast<const cScrollBar*>(e)) return;
      open();
      WriteScrollBarLines(out, GetScrollBarDesc(e), false, static_cast<const cScrollBar*>(e)->GetBase());
      break;
    case MENU_TYPE_H_SCROLLBAR:
      if (!dynamic_cast<const cHScrollBar*>(e)) return;
      open();
      WriteScrollBarLines(out, GetHScrollBarDesc(e), true, static_cast<const cHScrollBar*>(e)->GetBase());
      break;
    case MENU_TYPE_FRAME:
      if (!dynamic_cast<const cFrame*>(e)) return;
      open();
      WriteFrameLines(out, GetFrameDesc(e));
      break;
    default:
      return;  // the other types are not written at all
  }
  WriteDescriptionLine(out.file, "\t}");
  // The empty argument produces a line with nothing but its line end; two of them separate the
  // blocks.
  WriteDescriptionLine(out.file, "%s", "");
  WriteDescriptionLine(out.file, "%s", "");
}

}  // namespace

// Hands back the chooser that was set before, so a caller can install its own for a while and
// restore the old one afterwards.
DescriptionFileChooser SetDescriptionFileChooser(DescriptionFileChooser chooser) {
  DescriptionFileChooser previous = std::move(Chooser);
  Chooser = std::move(chooser);
  return previous;
}

// Formats one line, adds CR LF and writes it. A null file is accepted and ignored, which lets
// GenerateMenuDescription run to its end, including the final sort of the page, when the file
// could not be created.
void WriteDescriptionLine(cFile* file, const char* format, ...) {
  if (!file) return;
  va_list args;
  va_start(args, format);
  // The first vsnprintf only measures, but it uses up its argument list, so it works on a copy and
  // the original remains for the real formatting.
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n < 0) {
    va_end(args);
    return;
  }
  // Room for the text and two line-end bytes. For "abc" n is 3 and the string has 5 bytes:
  // vsnprintf fills bytes 0 to 2 and puts its terminator at 3, then CR replaces the terminator and
  // LF goes to 4.
  std::string line(static_cast<size_t>(n) + 2, '\0');
  std::vsnprintf(line.data(), static_cast<size_t>(n) + 1, format, args);
  va_end(args);
  line[static_cast<size_t>(n)] = '\r';
  line[static_cast<size_t>(n) + 1] = '\n';
  file->Write(line.data(), static_cast<int>(line.size()));
}

// ---- extraction

sLabelDesc GetLabelDesc(const cMenuObject* element) {
  // The defaults come first, so an element that is not a label still yields a usable record.
  sLabelDesc d{};
  CopyTextField(d.group, "NULL");
  d.lengthLimit = 128;
  const auto* label = dynamic_cast<const cLabel*>(element);
  if (!label) return d;
  // Font, spacing, shadow, charset and similar settings come from the descriptor the label hands
  // out; position, colours, caption and state are read from the live label, so changes made in the
  // editor are picked up.
  sLabelDesc kept{};
  label->GetDescriptor(&kept);
  BaseDescFields(label, d.name, d.parentName, d.group);
  CopyTextField(d.caption, label->GetCaption());
  CopyTextField(d.fontFile, kept.fontFile);
  d.upCase = kept.upCase;
  d.boxLengthLimit = kept.boxLengthLimit;
  d.inMouseLength = kept.inMouseLength;
  d.size = kept.size;
  d.spacing = kept.spacing;
  d.shadow = kept.shadow;
  d.textXOffset = kept.textXOffset;
  d.textYOffset = kept.textYOffset;
  CopyTextField(d.charset, kept.charset);
  d.lengthLimit = label->GetLengthLimit();
  d.texTopLeft = label->GetTextureTopLeft();
  d.texBottomRight = label->GetTextureBottomRight();
  d.position = label->GetPosition();
  d.outPosition = label->GetOutPosition();
  d.height = label->GetHeight();
  d.width = static_cast<s32>(label->GetWidth());
  d.tabStop = label->GetTabStop();
  d.align = label->GetAlign();
  d.color = label->GetColor();
  d.hiColor = label->GetHiColor();
  d.visible = Shown(label);
  d.page = label->GetPage();
  d.layer = label->GetLayer();
  d.enabled = label->IsEnabled();
  CopyTextField(d.tooltip, label->GetTooltip());
  d.tooltipMonitor = label->GetTooltipMonitor();
  const char* curve = label->GetAnimCurveName();
  CopyTextField(d.slideCurve, curve ? curve : "");
  d.opacity = static_cast<u8>(label->opacity);
  d.yScroll = label->yScroll;
  // Constants, not read from the label; WriteLabelLines does not write these three.
  d.autoUp = 1;
  d.groupId = 0;
  d.spaceChar = ' ';
  return d;
}

// Starts from the label's record and resets what an input box does not carry. With no shadow,
// charset, curve or scroll element, WriteLabelLines leaves those lines out.
sLabelDesc GetInputBoxDesc(const cMenuObject* element) {
  sLabelDesc d = GetLabelDesc(element);
  d.shadow = 0;
  d.lengthLimit = 128;
  d.charset[0] = 0;
  d.slideCurve[0] = 0;
  d.yScroll = nullptr;
  return d;
}

sImageDesc GetImageDesc(const cMenuObject* element) {
  sImageDesc d{};
  CopyTextField(d.group, "NULL");
  // These values also stay for a real image: nothing below reads a clip rectangle, and
  // WriteImageLines writes none.
  d.clipRect[0] = -50;
  d.clipRect[1] = 50;
  d.clipRect[2] = 50;
  d.clipRect[3] = -50;
  const auto* image = dynamic_cast<const cImage*>(element);
  if (!image) return d;
  BaseDescFields(image, d.name, d.parentName, d.group);
  d.texTopLeft = image->GetTextureTopLeft();
  d.texBottomRight = image->GetTextureBottomRight();
  d.position = image->GetPosition();
  d.outPosition = image->GetOutPosition();
  d.width = image->GetWidth();
  d.height = image->GetHeight();
  d.opacity = static_cast<u8>(image->opacity);
  // The curve name may be null, which must not reach the copy; an empty string takes its place.
  const char* curve = image->GetAnimCurveName();
  CopyTextField(d.curve, curve ? curve : "");
  d.visible = Shown(image);
  d.flash = image->IsFlashing();
  d.color = image->GetColor();
  d.angle = image->GetAngle();
  d.layer = image->GetLayer();
  CopyTextField(d.tooltip, image->GetTooltip());
  d.tooltipMonitor = image->GetTooltipMonitor();
  d.yScroll = image->yScroll;
  return d;
}

sLayerDesc GetLayerDesc(const cMenuObject* element) {
  sLayerDesc d{};
  CopyTextField(d.group, "NULL");
  const auto* layer = dynamic_cast<const cLayer*>(element);
  if (!layer) return d;
  CopyTextField(d.name, layer->GetName());
  CopyTextField(d.texture, layer->GetTextureName());
  CopyTextField(d.shader, layer->GetShaderName());
  CopyTextField(d.group, layer->GetGroup());
  d.angle = layer->GetAngle();
  d.visible = Shown(layer);
  d.releasePass = layer->GetReleasePass();
  return d;
}

sTextManagerDesc GetTextManagerDesc(const cMenuObject* element) {
  sTextManagerDesc d{};
  CopyTextField(d.group, "NULL");
  const auto* texts = dynamic_cast<const cTextManager*>(element);
  if (!texts) return d;
  // The template label's settings are those the text manager made its lines with.
  if (texts->GetRows() > 0) {
    const sTextManagerDesc& made = texts->GetDescriptor();
    CopyTextField(d.fontFile, made.fontFile);
    d.height = made.height;
    d.size = made.size;
    d.spacing = made.spacing;
    d.color = made.color;
    d.align = texts->GetLine(0)->GetAlign();
    d.layer = made.layer;
  }
  BaseDescFields(texts, d.name, d.parentName, d.group);
  d.position = texts->GetPosition();
  d.width = texts->GetWidth();
  d.rows = texts->GetRows();
  d.rowsYOffset = texts->GetDescriptor().rowsYOffset;
  d.visible = Shown(texts);
  return d;
}

// The cells are not part of the record. WriteImageGridLines fetches them from the grid itself,
// which is why it takes the grid as well.
sImageGridDesc GetImageGridDesc(const cMenuObject* element) {
  sImageGridDesc d{};
  CopyTextField(d.group, "NULL");
  const auto* grid = dynamic_cast<const cImageGrid*>(element);
  if (!grid) return d;
  BaseDescFields(grid, d.name, d.parentName, d.group);
  d.position = grid->GetPosition();
  d.layer = grid->GetLayer();
  d.visible = Shown(grid);
  d.enabled = grid->IsEnabled();
  d.rows = grid->GetRows();
  d.columns = grid->GetColumns();
  d.hAlign = grid->GetHAlign();
  d.vAlign = grid->GetVAlign();
  d.color = grid->GetColor();
  d.yScroll = grid->yScroll;
  return d;
}

sButtonDesc GetButtonDesc(const cMenuObject* element) {
  sButtonDesc d{};
  CopyTextField(d.group, "NULL");
  const auto* button = dynamic_cast<const cButton*>(element);
  if (!button) return d;
  // The state count, the auto-up flag and the texture rectangles of the states come from the
  // descriptor the button keeps; geometry, visibility and the enabled flag are read live.
  const sButtonDesc& kept = button->GetDescriptor();
  d.stateCount = kept.stateCount;
  d.autoUp = kept.autoUp;
  d.upMouseOut = kept.upMouseOut;
  d.upMouseOver = kept.upMouseOver;
  d.downMouseOut = kept.downMouseOut;
  d.downMouseOver = kept.downMouseOver;
  d.disabledRect = kept.disabledRect;
  BaseDescFields(button, d.name, d.parentName, d.group);
  d.position = button->GetPosition();
  d.width = button->GetWidth();
  d.height = button->GetHeight();
  d.texTopLeft = button->GetTextureTopLeft();
  d.texBottomRight = button->GetTextureBottomRight();
  d.enabled = button->IsEnabled();
  d.groupId = button->GetGroupId();
  d.visible = Shown(button);
  d.layer = button->GetLayer();
  return d;
}

sListBoxDesc GetListBoxDesc(const cMenuObject* element) {
  sListBoxDesc d{};
  CopyTextField(d.group, "NULL");
  const auto* list = dynamic_cast<const cListBox*>(element);
  if (!list) return d;
  BaseDescFields(list, d.name, d.parentName, d.group);
  CopyTextField(d.fontFile, list->GetFontName());
  d.texTopLeft = list->GetTextureTopLeft();
  d.texBottomRight = list->GetTextureBottomRight();
  d.position = list->GetPosition();
  d.width = list->GetWidth();
  d.height = list->GetHeight();
  d.fontSize = list->GetFontSize();
  d.rows = list->GetRowCount();
  d.columns = list->GetColumnCount();
  CopyTextField(d.columnsSize, list->GetColumnsSize());
  // The link to the scroll bar is recorded by name. A list without one keeps an empty name, and
  // WriteListBoxLines then omits the line.
  if (const cScrollBar* bar = list->GetScrollBar()) CopyTextField(d.scrollBarName, bar->GetName());
  // The list's own layer is recorded as the text layer, and the layer of the selection bar as the
  // graphics layer.
  d.textLayer = list->GetLayer();
  d.grLayer = list->GetBarLayer();
  d.color = list->GetColor();
  d.hiColor = list->GetHiColor();
  d.sortedColumn = list->GetSortColumn();
  d.visible = Shown(list);
  d.enabled = list->IsEnabled();
  d.textYOffset = list->GetTextYOffset();
  d.upCase = list->GetUpcase();
  CopyTextField(d.tooltip, list->GetTooltip());
  d.tooltipMonitor = list->GetTooltipMonitor();
  d.yScroll = list->yScroll;
  return d;
}

// Copies the texts out of the linked rows, so the result does not depend on the list staying
// unchanged. Rows hidden by the filter are included, since the visible flag is not looked at; tag
// and value are not carried over.
std::vector<sListBoxRow> GetListBoxRows(const cMenuObject* element) {
  std::vector<sListBoxRow> rows;
  const auto* list = dynamic_cast<const cListBox*>(element);
  if (!list) return rows;
  for (const sListBoxItem* item = list->GetItem(0); item; item = item->next) {
    sListBoxRow row{{}, item->selectable};
    // Only the columns in use are copied, not all 15 that an item has room for.
    for (int c = 0; c < list->GetColumnCount(); ++c) row.columns.emplace_back(item->columns[c]);
    rows.push_back(std::move(row));
  }
  return rows;
}

namespace {

// What both bars keep alike.
sScrollBarDesc BarDesc(const cScrollBarBase* bar) {
  sScrollBarDesc d{};
  CopyTextField(d.group, "NULL");
  // Both callers pass the result of a dynamic_cast, so null means the wrong class. They test it
  // again themselves before reading the fields that belong to one kind of bar.
  if (!bar) return d;
  BaseDescFields(bar, d.name, d.parentName, d.group);
  d.texTopLeft = bar->GetTextureTopLeft();
  d.texBottomRight = bar->GetTextureBottomRight();
  d.buttonsPos = bar->GetButtonsUL();
  d.position = bar->GetPosition();
  d.width = bar->GetWidth();
  d.height = bar->GetHeight();
  d.opacity = bar->GetOpacityByte();
  d.visible = Shown(bar);
  // The colour is taken from the left border image; without that part it stays 0.
  if (const cImage* border = bar->GetPart(cScrollBarBase::BORDER_LEFT)) d.color = border->GetColor();
  d.layer = bar->GetLayer();
  d.valueLabel = bar->GetValueLabel();
  CopyTextField(d.tooltip, bar->GetTooltip());
  d.tooltipMonitor = bar->GetTooltipMonitor();
  d.yScroll = bar->yScroll;
  return d;
}

}  // namespace

sScrollBarDesc GetScrollBarDesc(const cMenuObject* element) {
  const auto* bar = dynamic_cast<const cScrollBar*>(element);
  sScrollBarDesc d = BarDesc(bar);
  if (!bar) return d;
  d.maxValue = bar->GetMaxValue();
  d.value = bar->GetValue();
  // The two band values travel as x and y of a vector whose z is unused.
  d.area.Set(bar->GetBand()[0], bar->GetBand()[1], 0);
  return d;
}

sScrollBarDesc GetHScrollBarDesc(const cMenuObject* element) {
  const auto* bar = dynamic_cast<const cHScrollBar*>(element);
  sScrollBarDesc d = BarDesc(bar);
  if (!bar) return d;
  d.minValue = bar->GetMinValue();
  // The largest value plus one, kept representable at the end of the integers.
  const long long end = static_cast<long long>(bar->GetMinValue()) + bar->GetRange();
  // A minimum of 1 with a range of 10 gives 11, for the values 1 to 10. The sum is formed in 64
  // bits because a minimum of 1 with a range of 2147483647 would overflow an s32; it is then
  // stored as 2147483647.
  d.maxValue = end > INT32_MAX ? INT32_MAX : static_cast<s32>(end);
  d.value = bar->GetValue();
  return d;
}

sFrameDesc GetFrameDesc(const cMenuObject* element) {
  sFrameDesc d{};
  CopyTextField(d.group, "NULL");
  const auto* frame = dynamic_cast<const cFrame*>(element);
  if (!frame) return d;
  BaseDescFields(frame, d.name, d.parentName, d.group);
  d.texTopLeft = frame->GetTextureTopLeft();
  d.texBottomRight = frame->GetTextureBottomRight();
  d.position = frame->GetPosition();
  d.width = frame->GetWidth();
  d.height = frame->GetHeight();
  d.opacity = static_cast<u8>(frame->opacity);
  d.visible = Shown(frame);
  if (const cImage* border = frame->GetBorder(0)) d.color = border->GetColor();  // the borders keep the colour
  d.layer = frame->GetLayer();
  return d;
}

// ---- block bodies

void WriteLabelLines(const sDescriptionOutput& o, const sLabelDesc& d, bool inputBox) {
  WriteDescriptionLine(o.file, inputBox ? "\t\tinputbox\t\t%s" : "\t\tlabel\t\t%s", d.name);
  const char* key = Key(o, d.caption);
  // An empty key is written as 0, so the keyword is always followed by a token.
  WriteDescriptionLine(o.file, "\t\tcaption\t%s", key[0] ? key : "0");
  WriteDescriptionLine(o.file, "\t\tfontattrib_file_name\t%s", d.fontFile);
  Position(o, d.position);
  OutPosition(o, d.outPosition);
  WriteDescriptionLine(o.file, "\t\theight\t%f", d.height);
  WriteDescriptionLine(o.file, "\t\tspaceing\t%f", d.spacing);
  WriteDescriptionLine(o.file, "\t\tsize\t%f", d.size);
  WriteDescriptionLine(o.file, "\t\ttabstop\t%i", d.tabStop);
  WriteDescriptionLine(o.file, "\t\tenabled\t%i", d.enabled);
  ColourLine(o, "color", d.color);
  ColourLine(o, "hi_color", d.hiColor);
  // The mask keeps the printed number within 0..255.
  WriteDescriptionLine(o.file, "\t\topacity\t%i", d.opacity & 0xFF);
  ParentLine(o, d.parentName, true);
  WriteDescriptionLine(o.file, "\t\tvisible\t%i", d.visible);
  LayerLine(o, d.layer);
  GroupLine(o, d.group);
  WriteDescriptionLine(o.file, "\t\tupcase\t%i", d.upCase);
  WriteDescriptionLine(o.file, "\t\tvalign\t%i", d.align);
  // Both tooltip lines depend on the monitor element: a tooltip text without a monitor is not
  // written.
  if (d.tooltipMonitor) {
    WriteDescriptionLine(o.file, "\t\ttooltip\t\"%s\"", Key(o, d.tooltip));
    WriteDescriptionLine(o.file, "\t\ttooltipmonitor\t%s", d.tooltipMonitor->GetName());
  }
  // Written only for the exact value 1; any other value leaves the line out.
  if (d.shadow == 1) WriteDescriptionLine(o.file, "\t\tshadow\t%i", 1);
  WriteDescriptionLine(o.file, "\t\tlengthlimit\t%i", d.lengthLimit);
  if (d.charset[0]) WriteDescriptionLine(o.file, "\t\tcharset\t%s", d.charset);
  if (d.inMouseLength != 0) WriteDescriptionLine(o.file, "\t\tinmouselength\t%i", d.inMouseLength);
  if (d.slideCurve[0]) WriteDescriptionLine(o.file, "\t\tslide_fuggv\t%s", d.slideCurve);
  YScrollLine(o, d.yScroll);
}

void WriteImageLines(const sDescriptionOutput& o, const sImageDesc& d) {
  WriteDescriptionLine(o.file, "\t\timage\t\t%s", d.name);
  Position(o, d.position);
  OutPosition(o, d.outPosition);
  Size(o, d.width, d.height);
  WriteDescriptionLine(o.file, "\t\topacity\t%i", d.opacity & 0xFF);
  ParentLine(o, d.parentName, false);
  WriteDescriptionLine(o.file, "\t\tvisible\t%i", d.visible);
  ColourLine(o, "color", d.color);
  WriteDescriptionLine(o.file, "\t\tangle\t%f", d.angle);
  LayerLine(o, d.layer);
  GroupLine(o, d.group);
  TextureLimits(o, d.texTopLeft, d.texBottomRight);
  if (d.tooltipMonitor) {
    WriteDescriptionLine(o.file, "\t\ttooltip\t%s", Key(o, d.tooltip));
    WriteDescriptionLine(o.file, "\t\ttooltipmonitor\t%s", d.tooltipMonitor->GetName());
  }
}

void WriteLayerLines(const sDescriptionOutput& o, const sLayerDesc& d) {
  WriteDescriptionLine(o.file, "\t\tlayer\t\t%s", d.name);
  WriteDescriptionLine(o.file, "\t\ttexture\t\t%s", d.texture);
  WriteDescriptionLine(o.file, "\t\tshader\t\t%s", d.shader);
  // Tests for an empty group as well, which GroupLine would write as a keyword without a value.
  if (d.group[0] && std::strcmp(d.group, "NULL") != 0) WriteDescriptionLine(o.file, "\t\tigroup\t%s", d.group);
  WriteDescriptionLine(o.file, "\t\tvisible\t%i", d.visible);
  WriteDescriptionLine(o.file, "\t\treleasepass\t%i", d.releasePass);
}

void WriteButtonLines(const sDescriptionOutput& o, const sButtonDesc& d) {
  WriteDescriptionLine(o.file, "\t\tbutton\t\t%s", d.name);
  Position(o, d.position);
  Size(o, d.width, d.height);
  WriteDescriptionLine(o.file, "\t\tvisible\t%i", d.visible);
  WriteDescriptionLine(o.file, "\t\tenabled\t%i", d.enabled);
  WriteDescriptionLine(o.file, "\t\tstate_num\t%i", d.stateCount);
  WriteDescriptionLine(o.file, "\t\tgroupid\t%i", d.groupId);
  WriteDescriptionLine(o.file, "\t\tauto_up\t%i", d.autoUp);
  LayerLine(o, d.layer);
  TextureLimits(o, d.texTopLeft, d.texBottomRight);
  Rect(o, "tx_up_mouse_over", d.upMouseOver);
  Rect(o, "tx_up_mouse_out", d.upMouseOut);
  Rect(o, "tx_down_mouse_over", d.downMouseOver);
  Rect(o, "tx_down_mouse_out", d.downMouseOut);
  Rect(o, "tx_disabled", d.disabledRect);
}

void WriteFrameLines(const sDescriptionOutput& o, const sFrameDesc& d) {
  WriteDescriptionLine(o.file, "\t\tframe\t\t%s", d.name);
  Position(o, d.position);
  Size(o, d.width, d.height);
  WriteDescriptionLine(o.file, "\t\tvisible\t%i", d.visible);
  LayerLine(o, d.layer);
  GroupLine(o, d.group);
  ParentLine(o, d.parentName, false);
  TextureLimits(o, d.texTopLeft, d.texBottomRight);
}

void WriteTextManagerLines(const sDescriptionOutput& o, const sTextManagerDesc& d) {
  WriteDescriptionLine(o.file, "\t\ttextmanager\t\t%s", d.name);
  WriteDescriptionLine(o.file, "\t\tfontattrib_file_name\t\t%s", d.fontFile);
  Position(o, d.position);
  WriteDescriptionLine(o.file, "\t\theight\t%f", d.height);
  WriteDescriptionLine(o.file, "\t\tspaceing\t%f", d.spacing);
  WriteDescriptionLine(o.file, "\t\tsize\t%f", d.size);
  WriteDescriptionLine(o.file, "\t\tvalign\t%i", d.align);
  ColourLine(o, "color", d.color);
  WriteDescriptionLine(o.file, "\t\trows\t%i", d.rows);
  WriteDescriptionLine(o.file, "\t\trowsyoffset\t%f", d.rowsYOffset);
  WriteDescriptionLine(o.file, "\t\twidth\t%f", d.width);
  WriteDescriptionLine(o.file, "\t\tvisible\t%i", d.visible);
  LayerLine(o, d.layer);
}

// The grid may be null: the block then has an empty cell list. The cells follow row by row, the
// column running fastest, with no coordinates, so their order alone tells where they belong.
void WriteImageGridLines(const sDescriptionOutput& o, const sImageGridDesc& d, const cImageGrid* grid) {
  WriteDescriptionLine(o.file, "\t\timagegrid\t\t%s", d.name);
  Position(o, d.position);
  WriteDescriptionLine(o.file, "\t\tvisible\t%i", d.visible);
  WriteDescriptionLine(o.file, "\t\trows\t%i", d.rows);
  WriteDescriptionLine(o.file, "\t\tcolumns\t%i", d.columns);
  LayerLine(o, d.layer);
  WriteDescriptionLine(o.file, "\t\th_align\t%i", d.hAlign);
  WriteDescriptionLine(o.file, "\t\tv_align\t%i", d.vAlign);
  ColourLine(o, "color", d.color);
  YScrollLine(o, d.yScroll);
  WriteDescriptionLine(o.file, "\t\tcells");
  WriteDescriptionLine(o.file, "\t\t{");
  if (grid && d.rows > 0 && d.columns > 0) {
    for (int r = 0; r < d.rows; ++r) {
      for (int c = 0; c < d.columns; ++c) {
        sImageGridCell cell{};
        // GetCell takes the column before the row. A cell it does not deliver gets no line.
        if (grid->GetCell(&cell, c, r)) CellLine(o, cell);
      }
    }
  }
  WriteDescriptionLine(o.file, "\t\t}");
}

// Builds one row as quoted columns between two @ signs: the columns a and b give @ "a" "b" @. If
// the row holds fewer texts than asked for, it ends early instead of reading past them.
std::string ListBoxRowText(const sListBoxRow& row, int columns) {
  std::string text = "@ ";
  for (int c = 0; c < columns && c < static_cast<int>(row.columns.size()); ++c)
    text += "\"" + row.columns[static_cast<size_t>(c)] + "\" ";
  return text + "@";
}

// Writes the list's settings and, if the user agrees, its rows. The question box halts the run
// while the output file is already open. It appears once for each list with at least one row line
// and one column, and any answer but Yes leaves the items block empty.
void WriteListBoxLines(const sDescriptionOutput& o, const sListBoxDesc& d, const std::vector<sListBoxRow>& rows) {
  WriteDescriptionLine(o.file, "\t\tlistbox\t\t%s", d.name);
  Position(o, d.position);
  Size(o, d.width, d.height);
  WriteDescriptionLine(o.file, "\t\tvisible\t%i", d.visible);
  WriteDescriptionLine(o.file, "\t\tenabled\t%i", d.enabled);
  WriteDescriptionLine(o.file, "\t\trows\t%i", d.rows);
  WriteDescriptionLine(o.file, "\t\tcolumns\t%i", d.columns);
  WriteDescriptionLine(o.file, "\t\tcolumnssize\t\"%s\"", d.columnsSize);
  WriteDescriptionLine(o.file, "\t\tfontattrib_file_name\t%s", d.fontFile);
  WriteDescriptionLine(o.file, "\t\tfont_size\t%f", d.fontSize);
  GroupLine(o, d.group);
  ParentLine(o, d.parentName, false);
  if (d.textLayer) WriteDescriptionLine(o.file, "\t\ttext_layer\t%s", d.textLayer->GetName());
  if (d.grLayer) WriteDescriptionLine(o.file, "\t\tgr_layer\t%s", d.grLayer->GetName());
  if (d.scrollBarName[0]) WriteDescriptionLine(o.file, "\t\tscrollbar\t%s", d.scrollBarName);
  YScrollLine(o, d.yScroll);
  WriteDescriptionLine(o.file, "\t\tsortedcolumn\t%i", d.sortedColumn);
  WriteDescriptionLine(o.file, "\t\ttext_y_offset\t%f", d.textYOffset);
  WriteDescriptionLine(o.file, "\t\tupcase\t%i", d.upCase);
  WriteDescriptionLine(o.file, "\t\titems");
  WriteDescriptionLine(o.file, "\t\t{");
  if (d.rows > 0 && d.columns > 0) {
    // Room for two names plus the fixed wording, which takes 24 characters and the terminator; a
    // longer page name is cut by snprintf.
    char question[MENU_DESC_TEXT * 2 + 32];
    std::snprintf(question, sizeof question, "\"%s.%s\" listbox:\nSave items?", o.pageName, d.name);
    if (MessageBox(nullptr, question, "Question", MB_YESNO | MB_ICONQUESTION) == IDYES) {
      // The loader reads a number after each row: the row's selectable flag keeps the rows in place.
      for (const sListBoxRow& row : rows)
        WriteDescriptionLine(o.file, "\t\t\t%s\t%i", ListBoxRowText(row, d.columns).c_str(), row.selectable);
    }
  }
  WriteDescriptionLine(o.file, "\t\t}");
}

// Serves both kinds of bar. The flag selects the first keyword and adds the minimum value and the
// value label, which only the horizontal bar writes.
void WriteScrollBarLines(const sDescriptionOutput& o, const sScrollBarDesc& d, bool horizontal, const cImageGrid* base) {
  WriteDescriptionLine(o.file, horizontal ? "\t\th_scrollbar\t\t%s" : "\t\tscrollbar\t\t%s", d.name);
  Position(o, d.position);
  Size(o, d.width, d.height);
  WriteDescriptionLine(o.file, "\t\tvisible\t%i", d.visible);
  WriteDescriptionLine(o.file, "\t\tbuttonsulpos\t%f,%f", d.buttonsPos.x, d.buttonsPos.y);
  ParentLine(o, d.parentName, false);
  WriteDescriptionLine(o.file, "\t\tmaxvalue\t%i", d.maxValue);
  if (horizontal) WriteDescriptionLine(o.file, "\t\tminvalue\t%i", d.minValue);
  WriteDescriptionLine(o.file, "\t\tvalue\t%i", d.value);
  // The record has a single layer, so the same name is written here as text_layer and again below
  // as layer.
  if (d.layer) WriteDescriptionLine(o.file, "\t\ttext_layer\t%s", d.layer->GetName());
  GroupLine(o, d.group);
  if (horizontal && d.valueLabel) WriteDescriptionLine(o.file, "\t\tlabel\t%s", d.valueLabel->GetName());
  LayerLine(o, d.layer);
  if (d.tooltipMonitor) {
    WriteDescriptionLine(o.file, "\t\ttooltip\t\"%s\"", Key(o, d.tooltip));
    WriteDescriptionLine(o.file, "\t\ttooltipmonitor\t%s", d.tooltipMonitor->GetName());
  }
  // The base section is optional: without a base grid the block ends after the plain fields.
  if (!base) return;
  WriteDescriptionLine(o.file, "\t\tbase");
  WriteDescriptionLine(o.file, "\t\t{");
  // Columns come before rows here, and both share one line without a keyword, unlike the image
  // grid's separate rows and columns lines.
  WriteDescriptionLine(o.file, "\t\t%i\t%i", base->GetColumns(), base->GetRows());
  for (int r = 0; r < base->GetRows(); ++r) {
    for (int c = 0; c < base->GetColumns(); ++c) {
      sImageGridCell cell{};
      if (base->GetCell(&cell, c, r)) CellLine(o, cell);
    }
    // A line holding just a tab separates the rows of cells.
    WriteDescriptionLine(o.file, "\t");
  }
  WriteDescriptionLine(o.file, "\t\t}");
}

// ---- the run

void GenerateMenuDescription() {
  cMenuPage* page = EditedMenuPage;
  if (!page) return;
  // Created before the first folder change, so each return below puts the caller's folder back.
  cFolderGuard folder;
  // The array is value-initialised, so without an active game menu the lookups run on zeroed
  // records instead of garbage. It must outlive the output record, which only points to it.
  auto language = std::make_unique<sLanguageRecord[]>(LANGUAGE_RECORDS);
  SetCurrentDirectory(EditorStartDirectory);
  if (ActiveGameMenu) cMenuControll::LoadLanguage(ActiveGameMenu->languageFile, language.get());

  std::string chosen;
  // No chooser or a cancelled choice ends the run here, before the page has been reordered.
  if (!Chooser || !Chooser(chosen)) return;
  const std::string relative = RelativeToStart(chosen);
  if (relative.empty()) {
    // Its name relative to the start folder would be meaningless: nothing is written and the page stays as it is.
    logWrite("!!! Menu description \"%s\" is not below \"%s\", not written", chosen.c_str(), EditorStartDirectory);
    char text[1024];
    std::snprintf(text, sizeof text, "The file \"%s\" is not below \"%s\"!!!", chosen.c_str(), EditorStartDirectory);
    MessageBox(nullptr, text, "Error", MB_OK | MB_ICONWARNING);
    return;
  }

  // Changes the order of the page's elements for the writing. From here on each way out must call
  // SortByZOrder, as the refused overwrite and the normal end both do.
  page->MoveLayersToFront();
  // Set a second time because the chooser ran in between and may have moved the current folder,
  // while the name opened next is relative to the start folder.
  SetCurrentDirectory(EditorStartDirectory);
  if (cFile* existing = cFileManager::Open(relative.c_str(), FILE_MODE_READ)) {
    // Open can return an object whose file is not open, so the flag decides whether the file
    // exists. The object is closed in both cases.
    const bool found = existing->open != 0;
    cFileManager::Close(existing);
    if (found) {
      char text[1024];
      std::snprintf(text, sizeof text, "The file \"%s\" exists!!! Overwrite???", relative.c_str());
      if (MessageBox(nullptr, text, "Question", MB_YESNO | MB_ICONQUESTION) == IDNO) {
        page->SortByZOrder();
        return;
      }
    }
  }
  // Cleared before the file is created, so that a non-zero value at the end stems from this write
  // and not from an earlier call; zero is reported as a short write.
  errno = 0;
  cFile* file = cFileManager::Open(relative.c_str(), FILE_MODE_WRITE);
  // An object that is not open is closed and replaced by null, leaving one failure state to
  // handle: the line writer ignores null and the final close is skipped.
  if (file && !file->open) {
    cFileManager::Close(file);
    file = nullptr;
  }
  if (!file) logWrite("Error at create file %s!!!!!!!!!", relative.c_str());

  // Points to the file, the language table and the page name without owning them, so it must not
  // leave this function.
  const sDescriptionOutput out{file, language.get(), page->GetName()};
  if (ActiveGameMenu) {
    WriteDescriptionLine(file, "language\t%s", ActiveGameMenu->languageFile);
    WriteDescriptionLine(file, "%s", "");
    WriteDescriptionLine(file, "%s", "");
  }
  WriteDescriptionLine(file, "INC_BEGIN\t%s", page->GetName());
  // Blocks appear in the order of the page's list as it stands after the reordering above.
  // Elements marked as created at run time are left out.
  for (sMenuNode* node = page->head; node; node = node->next)
    if (!node->element->runtimeCreated) ElementBlock(out, node->element);
  WriteDescriptionLine(file, "END");
  // Closing is what tells whether the write succeeded, so its result has to be checked.
  if (file && !cFileManager::CloseWritten(file)) {
    // The old description stays as it was; the editor hears why.
    const char* reason = errno ? std::strerror(errno) : "short write";
    logWrite("!!! Menu description \"%s\" not written: %s; the old file is kept", relative.c_str(), reason);
    char text[1024];
    std::snprintf(text, sizeof text, "The file \"%s\" could not be written (%s)!!!", relative.c_str(), reason);
    MessageBox(nullptr, text, "Error", MB_OK | MB_ICONWARNING);
  }
  // Also reached after a failed open or close, so the page is sorted again whatever became of the
  // file.
  page->SortByZOrder();
}
