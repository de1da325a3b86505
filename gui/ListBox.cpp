/*
 * Shows a linked list of text rows through a fixed grid of labels, with a bar behind the selected
 * row. The rows are the data and the labels only a window on them: Refresh copies the shown rows
 * from topRow on into the grid, so a change to the rows is not seen before it runs. `selected`
 * counts all rows, hidden ones included, while topRow and the lines count shown rows only, and the
 * methods convert between the two. Mouse and keys move the selection and set events, and Process
 * follows the scroll bar and draws. Init must come first, as it makes the bar, the labels and the
 * link to the scroll bar.
 */
#include "gui/ListBox.h"

#include <cctype>
#include <cstring>

#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/MenuMouse.h"
#include "gui/MenuPage.h"
#include "gui/MenuUtils.h"
#include "gui/ScrollBar.h"
#include "kernel/GameEngine.h"
#include "platform/input/DirectInput.h"
#include "kernel/TextField.h"

namespace {
void Scales(float* sx, float* sy) { GetMenuScreenScale(800, 600, sx, sy); }
bool IsColumn(int column) { return column >= 0 && column < LIST_BOX_COLUMNS; }
int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

bool SameIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  // One text has ended here, and they are equal only if both have: "ab" against "abc" compares the
  // end with 'c'.
  return *a == *b;
}

const char* SkipBlanks(const char* s) {
  while (*s == ' ' || *s == '\t') ++s;
  return s;
}

// A count of a server row, kept as the filter keeps it: at most three characters.
struct sCount {
  char text[4];
};
sCount CountText(const char* from, size_t length) {
  // Zeroed first, so the text is terminated after any copy: "1234" is kept as "123".
  sCount c{};
  const size_t n = length < 3 ? length : 3;
  std::memcpy(c.text, from, n);
  return c;
}
}  // namespace

cListBox::cListBox() = default;
cListBox::~cListBox() { Release(); }

void cListBox::Init(const sListBoxDesc& d) {
  // Drops the rows, labels and bar of an earlier Init, so the list can be set up again.
  Release();
  // While this is false, PlaceLabels and the height and width handlers return at once, so the
  // setters below can run before there are labels.
  ready = false;
  // A description without rows (the loader resets them to 0) measures with one line, never by zero.
  rowHeight = d.height / static_cast<float>(d.rows < 1 ? 1 : d.rows);
  rows = d.rows;
  columnCount = d.columns;
  topRow = itemCount = 0;
  selected = -1;
  items = nullptr;
  // -1 means unsorted: new rows then stay in the order they were added.
  sortColumn = IsColumn(d.sortedColumn) ? d.sortedColumn : -1;
  ascending = 1;

  SetPosition(d.position.x, d.position.y, d.position.z);
  SetHeight(d.height);
  SetWidth(d.width);
  SetVisible(d.visible != 0);
  SetEnabled(d.enabled != 0);
  SetLayer(d.textLayer);
  SetTooltipMonitor(d.tooltipMonitor);
  SetTooltip(d.tooltip);
  yScroll = d.yScroll;
  SetTabStop(true);
  textYOffset = d.textYOffset;
  // The labels array has LIST_BOX_ROWS by LIST_BOX_COLUMNS places, and both counts are used as
  // loop bounds over it without another check.
  rows = Clamp(rows, 1, LIST_BOX_ROWS);
  columnCount = Clamp(columnCount, 1, LIST_BOX_COLUMNS);
  SetName(d.name);
  page = d.page;
  parser.Init(LIST_BOX_TEXT + 1);

  float sx, sy;
  Scales(&sx, &sy);
  sImageDesc b{};
  CopyTextField(b.name, "Sav");
  CopyTextField(b.group, "NULL");
  b.texTopLeft = cVector{108, 371, 0};
  b.texBottomRight = cVector{120, 387, 0};
  // The image takes its width before the screen scale; Refresh and ShowBarOnLine multiply by sx
  // again to find the middle of the bar.
  b.width = sx != 0 ? width / sx : 0;
  b.height = -1;
  b.opacity = 128;
  b.layer = d.grLayer;
  b.yScroll = yScroll;
  b.clipRect[0] = -50;
  b.clipRect[1] = 50;
  b.clipRect[2] = 50;
  b.clipRect[3] = -50;
  bar = std::make_unique<cImage>();
  bar->Init(b);
  bar->SetColor(0xFF94B0CD);  // its alpha byte makes the bar opaque whatever its opacity
  bar->SetParent(this);
  bar->SetPosition(width / 2 + 0.8f, 0, 0);
  bar->SetVisible(false);
  barShown = 0;
  SetGroup(d.group);

  // Kept as the pattern for all labels, because a later change of the row or column count builds
  // them anew from it.
  labelDesc = sLabelDesc{};
  CopyTextField(labelDesc.name, "Szoveg");
  CopyTextField(labelDesc.caption, "HELLO");
  CopyTextField(labelDesc.fontFile, d.fontFile);
  CopyTextField(labelDesc.group, "NULL");
  labelDesc.size = d.fontSize;
  labelDesc.height = 1;  // the label's own default: glyphs at their size
  labelDesc.color = d.color;
  labelDesc.hiColor = d.hiColor;
  labelDesc.opacity = 255;
  labelDesc.layer = d.textLayer;
  labelDesc.upCase = d.upCase;
  labelDesc.yScroll = d.yScroll;
  labelDesc.enabled = 1;
  labelDesc.visible = 1;
  labelDesc.lengthLimit = LIST_BOX_TEXT - 1;  // a column's whole text
  normalColor = d.color;
  highlightColor = d.hiColor;
  MakeLabels();
  // Must be set before SetColumnsSize, whose PlaceLabels would otherwise leave the labels at their
  // first positions.
  ready = true;
  SetColumnsSize(d.columnsSize);

  // The scroll bar is looked up by name, so it must already be on the page. An unknown name or an
  // element of another type leaves the pointer null, and the list works without one.
  scrollBar = nullptr;
  if (d.scrollBarName[0] && page)
    if (sMenuNode* node = page->FindByName(d.scrollBarName)) scrollBar = dynamic_cast<cScrollBar*>(node->element);
  if (scrollBar) scrollBar->SetMaxValue(0);
  Refresh();
  // Starts from the present wheel position, so earlier turns don't scroll the list.
  lastWheel = MouseWheel;
  tooltipShown = 0;
  // -1 has every bit set, so nothing is filtered out, and AfterRowChange skips the filter.
  filter = -1;
}

// Frees what the list owns: rows, labels and bar. The scroll bar belongs to the page and is left
// alone.
void cListBox::Release() {
  DeleteItems();
  DeleteLabels();
  if (bar) bar->Release();
  bar.reset();
  ready = false;
}

// Overwrites the label pointers, so the old labels must be gone first. Places beyond the current
// counts stay null, which is why loops over the whole array test each pointer.
void cListBox::MakeLabels() {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columnCount; ++c) {
      labelDesc.position = cVector{5.0f * static_cast<float>(c), static_cast<float>(r) * rowHeight + textYOffset, 0};
      auto* label = new cLabel;
      label->Init(labelDesc);
      label->SetParent(this);
      labels[r][c] = label;
    }
}

void cListBox::DeleteLabels() {
  // Walks the whole array and not just the current counts, so no label is missed whatever they
  // are.
  for (auto& row : labels)
    for (cLabel*& label : row) {
      if (label) label->Done();
      delete label;
      label = nullptr;
    }
}

void cListBox::DeleteItems() {
  for (sListBoxItem* item = items; item;) {
    // The successor is read before the row that holds it is deleted.
    sListBoxItem* next = item->next;
    delete item;
    item = next;
  }
  items = nullptr;
  itemCount = 0;
}

cLabel* cListBox::GetLabel(int row, int column) const {
  return row >= 0 && row < LIST_BOX_ROWS && IsColumn(column) ? labels[row][column] : nullptr;
}

// Counts hidden rows too and walks from the head, so its cost grows with the index. A negative
// index or one past the end gives null.
sListBoxItem* cListBox::GetItem(int index) const {
  if (index < 0) return nullptr;
  sListBoxItem* item = items;
  for (int i = 0; item && i < index; ++i) item = item->next;
  return item;
}

int cListBox::VisibleCount() const {
  int n = 0;
  for (const sListBoxItem* item = items; item; item = item->next) n += item->visible ? 1 : 0;
  return n;
}

// Reads pairs of a width and an alignment letter, where R is 2 for right, C is 1 for centre and
// anything else 0 for left. Columns the text doesn't reach keep their old width and alignment.
void cListBox::SetColumnsSize(const char* text) {
  if (!text) text = "";
  cFileParser pairs;
  pairs.Init(LIST_BOX_TEXT + 1);
  pairs.ParseString(text);
  for (int c = 0; c < LIST_BOX_COLUMNS && pairs.GetToken(true); ++c) {
    columnWidth[c] = MenuTextToFloat(pairs.Token());
    if (!pairs.GetToken(true)) {
      columnAlign[c] = 0;
      break;
    }
    const int letter = std::toupper(static_cast<unsigned char>(pairs.Token()[0]));
    columnAlign[c] = letter == 'R' ? 2 : (letter == 'C' ? 1 : 0);
  }
  CopyTextField(columnsSize, text);
  PlaceLabels();
}

float cListBox::GlyphHalfHeight() const {
  const cLabel* label = labels[0][0];
  if (!label) return 0;
  float sx, sy;
  Scales(&sx, &sy);
  // A capital's height from the font file: a hostile size is not allowed to move the text off its line.
  const float* g = label->GetGlyph('A');
  const float h = (g[3] - g[1]) * labelDesc.height * labelDesc.size * sy;
  // With rows 5 high, a capital 3 high gives 1.5, while one of 20 or more gives 0, as does a
  // height that is not positive.
  return h > 0 && h < 4 * rowHeight ? h / 2 : 0;
}

void cListBox::PlaceLabels() {
  if (!ready) return;
  // Each line's text is centred on the line, where its bar is drawn and where a press picks it.
  const float lift = GlyphHalfHeight();
  float x = 0;
  for (int c = 0; c < columnCount; ++c) {
    const float w = columnWidth[c];
    // A column 20 wide that starts at 10 has its text at 11 when left-aligned, at 20.5 when
    // centred and at 30.3 when right-aligned.
    const float at = columnAlign[c] == 2 ? x + w + 0.3f : (columnAlign[c] == 1 ? x + w / 2 + 0.5f : x + 1.0f);
    for (int r = 0; r < rows; ++r) {
      cLabel* label = labels[r][c];
      if (!label) continue;
      label->SetAlign(columnAlign[c]);
      label->SetPosition(at, textYOffset - static_cast<float>(r) * rowHeight - lift, 0);
    }
    x += w;
  }
}

void cListBox::Refresh() {
  // All labels are emptied first, so lines below the last row don't keep old texts.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columnCount; ++c)
      if (labels[r][c]) labels[r][c]->SetCaption("");
  int line = -topRow;
  for (const sListBoxItem* item = items; item && line < rows; item = item->next) {
    if (!item->visible) continue;
    if (line >= 0)
      for (int c = 0; c < columnCount; ++c) {
        cLabel* label = labels[line][c];
        if (!label) continue;
        label->SetColor(item->selectable ? highlightColor : normalColor);
        label->SetCaption(item->columns[c]);
      }
    ++line;
  }
  // Without a selection the bar is left as it is, so code that clears the selection also has to
  // call HideBar.
  if (selected != -1 && bar) {
    int before = 0, index = 0;
    for (const sListBoxItem* item = items; item && index < selected; item = item->next, ++index)
      before += item->visible ? 1 : 0;
    const int at = before - topRow;
    float sx, sy;
    Scales(&sx, &sy);
    bar->SetWidth(sx != 0 ? width / sx : 0);
    bar->SetPosition(bar->GetWidth() * sx / 2 + 0.8f, textYOffset - static_cast<float>(at) * rowHeight, 0);
    // A selection scrolled out of view keeps its row and only loses its bar.
    barShown = at >= 0 && at < rows ? 1 : 0;
    bar->SetVisible(barShown != 0);
  }
  if (scrollBar) {
    // 20 shown rows on 8 lines give 13; the value never falls below 1.
    const int most = VisibleCount() - rows + 1;
    scrollBar->SetMaxValue(most > 1 ? most : 1);
  }
}

void cListBox::Process(float, float) {
  if (!IsShown()) return;
  const bool over = HitTest(MenuMouseX, MenuMouseY) == 1;
  cImage::UpdateTooltip(*this, page && page->IsActive() && over, &tooltipShown);
  if (over && scrollBar) {
    // One step per call, however far the wheel has turned.
    if (MouseWheel < lastWheel) scrollBar->SetValue(scrollBar->GetValue() + 1);
    if (MouseWheel > lastWheel) scrollBar->SetValue(scrollBar->GetValue() - 1);
  }
  // Updated even when the mouse is elsewhere, so turns made over other elements are not applied
  // later.
  lastWheel = MouseWheel;
  // The scroll bar decides the top row; a change from the wheel or from the bar itself takes
  // effect here, and the labels are filled again only then.
  if (scrollBar && scrollBar->GetValue() != topRow) {
    topRow = scrollBar->GetValue();
    Refresh();
  }
  if (IsEnabled() && bar) bar->Render();
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columnCount; ++c)
      if (labels[r][c]) labels[r][c]->Render(MenuMouseX, MenuMouseY, 0);
}

int cListBox::HitTest(float x, float y) const {
  cVector p = position;
  if (parent) p = p + parent->GetPosition();
  // Half a row above the first line's centre, as lines reach half a row to both sides. With rows 4
  // high, a height of 20 and no offsets the list spans y from -18 to 2.
  const float top = pageOffset.y + p.y + textYOffset + rowHeight / 2;
  const cVector& o = pageOffset;
  return o.x + p.x + 0.8f < x && x < o.x + p.x + width + 0.8f && top - height < y && y < top
             ? 1
             : 0;
}

// Returns 1 only when a selectable row was hit and is now selected; in every other case the
// selection is untouched.
int cListBox::PickRow(float x, float y) {
  if (!bar) return 0;
  // Rows are drawn shifted by the page's offset, so they are picked where they are drawn.
  cVector p = position + pageOffset;
  if (parent) p = p + parent->GetPosition();
  // Not the list's own scroll bar: this one moves the list as a whole, by half a unit per step of
  // its value.
  const auto* scroll = dynamic_cast<const cScrollBar*>(yScroll);
  if (scroll) p.y += static_cast<float>(scroll->GetValue()) * 0.5f;
  p.y += textYOffset;  // the text's offset moves the lines, their bar with them
  // Lines tile the list: half a line above and below each line's centre.
  const float half = rowHeight / 2;
  int line = -1;
  for (int l = 0; l < rows; ++l) {
    float top = p.y + half - static_cast<float>(l) * rowHeight;
    float bottom = p.y - half - static_cast<float>(l) * rowHeight;
    // Cuts the line to the band, so a part scrolled outside it can't be picked.
    if (scroll) {
      if (top > scroll->GetBand()[0]) top = scroll->GetBand()[0];
      if (bottom < scroll->GetBand()[1]) bottom = scroll->GetBand()[1];
    }
    // Both bounds are exclusive, so a point exactly between two lines picks neither.
    if (p.x + 1.0f < x && x < p.x + width && bottom < y && y < top) line = l;
  }
  if (line < 0) return 0;
  const int index = topRow + line;
  if (index < 0 || index >= VisibleCount()) return 0;
  // `seen` counts the shown rows and `at` all of them. If row 0 is hidden, the second shown row
  // has index 1 but is stored as selection 2.
  int seen = 0, at = 0;
  const sListBoxItem* item = items;
  for (; item; item = item->next, ++at) {
    if (!item->visible) continue;
    if (seen++ == index) break;
  }
  // A row that cannot be picked leaves the selection where the bar shows it: a hidden selection would have the
  // page act (add a map, join a server) on a row the player does not see chosen.
  if (!item || !item->selectable) return 0;
  selected = at;
  ShowBarOnLine(line);
  return 1;
}

// Uses the bar without a test, so the caller must know that it exists.
void cListBox::ShowBarOnLine(int line) {
  float sx, sy;
  Scales(&sx, &sy);
  bar->SetPosition(bar->GetWidth() * sx / 2 + 0.8f, textYOffset - static_cast<float>(line) * rowHeight, 0);
  bar->SetVisible(true);
  barShown = 1;
}

void cListBox::HideBar() {
  if (bar) bar->SetVisible(false);
  barShown = 0;
}

void cListBox::OnMouseButton(float x, float y, int flag, int action, int) {
  if (!IsShown() || !IsEnabled() || itemCount == 0 || flag != 0 || action != 1) return;
  // A double click that is already set as the event is not replaced by a plain change.
  if (PickRow(x, y) && event != MENU_EVENT_DOUBLE_CLICK) SetEvent(MENU_EVENT_CHANGED);
}

void cListBox::OnDoubleClick() {
  if (!IsShown() || !IsEnabled() || itemCount == 0) return;
  // No position is passed in, so the current mouse position decides which row is meant.
  if (!PickRow(MenuMouseX, MenuMouseY)) return;
  SetEvent(MENU_EVENT_DOUBLE_CLICK);
  cGameEngine::AddEvent(EV_MENU_CLICK, nullptr);
}

int cListBox::OnKey(int key, int action) {
  if (action != 1 || !HasFocus() || !IsShown() || !IsEnabled() || itemCount == 0) return 0;
  if (key == DIK_UP || key == DIK_DOWN) return StepSelection(key == DIK_DOWN ? 1 : -1);
  if (key != DIK_RETURN && key != DIK_NUMPADENTER) return 0;
  // GetItem gives null for -1, so Enter without a selection does nothing.
  const sListBoxItem* item = GetItem(selected);
  if (!item || !item->visible || !item->selectable) return 0;
  SetEvent(MENU_EVENT_DOUBLE_CLICK);
  cGameEngine::AddEvent(EV_MENU_CLICK, nullptr);
  return 1;
}

// Moves to the nearest shown selectable row in the given direction, without wrapping: at either
// end it returns 0 and keeps the selection.
int cListBox::StepSelection(int step) {
  // With no row selected either key picks the first shown selectable row.
  int at = 0, found = -1;
  for (const sListBoxItem* item = items; item; item = item->next, ++at) {
    if (!item->visible || !item->selectable) continue;
    if (selected < 0) {
      found = at;
      break;
    }
    // Overwritten by each match, so the last one before the selection remains. With rows 0, 2 and
    // 5 selectable and 5 selected, it goes from 0 to 2.
    if (step < 0 && at < selected) found = at;
    if (step > 0 && at > selected) {
      found = at;
      break;
    }
  }
  if (found < 0) return 0;
  selected = found;
  ScrollToSelected();
  SetEvent(MENU_EVENT_CHANGED);
  return 1;
}

void cListBox::ScrollToSelected() {
  int line = 0, index = 0;
  for (const sListBoxItem* item = items; item && index < selected; item = item->next, ++index)
    line += item->visible ? 1 : 0;
  if (line < topRow) topRow = line;
  if (line >= topRow + rows) topRow = line - rows + 1;
  Refresh();
  // Process takes topRow from the scroll bar, so without this the next frame would scroll back.
  // Refresh has set the bar's new maximum before.
  if (scrollBar) scrollBar->SetValue(topRow);
}

// Fills columns from the first on, one per token, and leaves the rest of the item untouched;
// tokens beyond the last column are ignored.
int cListBox::ReadColumns(const char* text, sListBoxItem* item, int* count) {
  parser.ParseString(text ? text : "");
  int n = 0;
  while (n < LIST_BOX_COLUMNS && parser.GetToken(true)) CopyTextField(item->columns[n++], parser.Token());
  *count = n;
  return n;
}

int cListBox::AddItem(const char* text, const char* tag, int value, int selectable, int refresh) {
  auto fresh = std::make_unique<sListBoxItem>();
  int count = 0;
  if (ReadColumns(text, fresh.get(), &count) == 0) return 0;
  sListBoxItem* last = nullptr;
  for (sListBoxItem* item = items; item; item = item->next) {
    // The first column works as a key: a second row with the same text, whatever its case, is
    // refused with 0.
    if (SameIgnoringCase(item->columns[0], fresh->columns[0])) return 0;
    last = item;
  }
  // From here on the list owns the row; until then an early return frees it.
  sListBoxItem* item = fresh.release();
  CopyTextField(item->tag, tag ? tag : "");
  item->value = value;
  item->selectable = selectable;
  item->visible = 1;
  // Points into the row's own text, so it is valid just as long as the row exists.
  item->sortKey = item->columns[0];
  item->prev = last;
  (last ? last->next : items) = item;
  ++itemCount;
  AfterRowChange(refresh);
  return 1;
}

void cListBox::SetItem(int index, const char* text, const char* tag, int refresh) {
  sListBoxItem* item = GetItem(index);
  if (!item) return;
  // The new tokens replace the first columns; the others keep their texts.
  sListBoxItem scratch{};
  int count = 0;
  ReadColumns(text, &scratch, &count);
  for (int c = 0; c < count; ++c) std::memcpy(item->columns[c], scratch.columns[c], LIST_BOX_TEXT);
  CopyTextField(item->tag, tag ? tag : "");
  AfterRowChange(refresh);
}

// Passing 0 for `refresh` puts off the sorting and redrawing, so many rows can be added and shown
// once at the end. An active filter still runs, as a new row starts out visible.
void cListBox::AfterRowChange(int refresh) {
  if (refresh) {
    if (sortColumn != -1)
      Sort(sortColumn);
    else
      Refresh();
  }
  if (filter != -1) RunFilter();
}

void cListBox::RemoveItem(int index) {
  if (sListBoxItem* item = GetItem(index)) {
    (item->prev ? item->prev->next : items) = item->next;
    if (item->next) item->next->prev = item->prev;
    delete item;
    --itemCount;
    if (index == selected) {
      selected = -1;
      HideBar();
    }
  }
  Refresh();
}

void cListBox::Clear() {
  DeleteItems();
  // Refresh can show the bar again while a selection is still set, so the selection is cleared and
  // the bar hidden after it. MarkItem, ShowItem and RunFilter keep the same order.
  Refresh();
  selected = -1;
  HideBar();
}

void cListBox::SetSelected(int index) {
  if (itemCount == 0) return;
  // An index past the end selects the last row, and any negative one clears the selection.
  selected = Clamp(index, -1, itemCount - 1);
  if (selected == -1) {
    HideBar();
    return;
  }
  if (bar) ShowBarOnLine(selected);
}

const char* cListBox::GetItemText(int index, int column) const {
  if (!IsColumn(column)) return "";
  // -1 stands for the selected row; with none selected the answer is an empty text.
  const sListBoxItem* item = GetItem(index == -1 ? selected : index);
  return item ? item->columns[column] : "";
}

const char* cListBox::GetItemTag(int index) const {
  const sListBoxItem* item = GetItem(index);
  return item ? item->tag : "";
}

int cListBox::GetItemValue(int index) const {
  const sListBoxItem* item = GetItem(index);
  // A missing row also gives -1, so a row stored with that value can't be told apart from it.
  return item ? item->value : -1;
}

void cListBox::SetItemText(int index, int column, const char* text) {
  sListBoxItem* item = GetItem(index);
  if (!item || !IsColumn(column)) return;
  CopyTextField(item->columns[column], text ? text : "");
  Refresh();
}

void cListBox::SetItemTextByValue(int value, int column, const char* text) {
  if (!IsColumn(column)) return;
  // Only the first row with this value is changed.
  for (sListBoxItem* item = items; item; item = item->next)
    if (item->value == value) {
      CopyTextField(item->columns[column], text ? text : "");
      Refresh();
      return;
    }
}

// Compares exactly, with case, unlike the duplicate test in AddItem, and finds hidden rows too.
sListBoxItem* cListBox::FindItem(int column, const char* text) const {
  if (!IsColumn(column) || !text) return nullptr;
  for (sListBoxItem* item = items; item; item = item->next)
    if (std::strcmp(item->columns[column], text) == 0) return item;
  return nullptr;
}

// Sets no event and doesn't scroll: the bar appears only if the row is already in view.
int cListBox::SelectByText(const char* text, int column) {
  const sListBoxItem* found = FindItem(column, text);
  if (!found) return 0;
  int index = 0;
  for (const sListBoxItem* item = items; item != found; item = item->next) ++index;
  selected = index;
  Refresh();
  return 1;
}

void cListBox::MarkItem(int column, const char* text, int selectable) {
  sListBoxItem* item = FindItem(column, text);
  if (!item) return;
  item->selectable = selectable;
  Refresh();
  selected = -1;
  HideBar();
}

void cListBox::ShowItem(int column, const char* text, int visible) {
  sListBoxItem* item = FindItem(column, text);
  if (!item) return;
  // Lasts until the filter runs again, which sets every row's visibility anew.
  item->visible = visible;
  Refresh();
  selected = -1;
  HideBar();
}

void cListBox::Sort(int column) {
  if (!IsColumn(column)) return;
  // Keys are taken afresh for each sort, because the column may differ from last time and the
  // texts may have changed.
  for (sListBoxItem* item = items; item; item = item->next) item->sortKey = SkipBlanks(item->columns[column]);
  const int order = ascending ? 1 : -1;
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (sListBoxItem* item = items; item && item->next;) {
      sListBoxItem* next = item->next;
      // Equal keys are not exchanged, so such rows keep their order and the loop comes to an end.
      // This is text order: "10" comes before "9".
      if (std::strcmp(item->sortKey, next->sortKey) * order <= 0) {
        item = next;
        continue;
      }
      // Move the item behind its successor and compare it again with its new successor.
      (item->prev ? item->prev->next : items) = next;
      next->prev = item->prev;
      // Must be read before next->next is overwritten below. For B, A, C with B as the item, A
      // becomes the head, B then points to C, and the order is A, B, C.
      item->next = next->next;
      if (next->next) next->next->prev = item;
      next->next = item;
      item->prev = next;
      exchanged = true;
    }
  }
  Refresh();
  sortColumn = column;
}

void cListBox::SortByColumn(int column) {
  if (!IsColumn(column)) return;
  // The same column again turns the direction round; another column starts ascending.
  ascending = column == sortColumn ? !ascending : 1;
  Sort(column);
}

void cListBox::SetFilter(int bits, int on) {
  // A set bit lets its kind of row show and a cleared one hides it. As the filter starts with all
  // bits set, switching one off hides just that kind.
  filter = on ? (filter | bits) : (filter & ~bits);
  RunFilter();
}

void cListBox::RunFilter() {
  bool changed = false;
  for (sListBoxItem* item = items; item; item = item->next) {
    // Column 1 is "count/maximum"; without "/" the whole column is the count and the row is never full.
    const char* players = item->columns[1];
    const char* slash = std::strchr(players, '/');
    const sCount count = CountText(players, slash ? static_cast<size_t>(slash - players) : std::strlen(players));
    const sCount most = slash ? CountText(slash + 1, std::strlen(slash + 1)) : sCount{};
    const char* mode = item->columns[2];
    // "16/16" is full and "12/16" is not. Only three characters of each side are compared.
    const bool full = slash && std::strcmp(count.text, most.text) == 0;
    // One switched-off kind is enough to hide a row: "0/8" in a TDM row disappears if either the
    // TDM or the empty bit is cleared.
    const bool hidden = (std::strcmp(mode, "VORN") == 0 && !(filter & LIST_FILTER_VORN)) ||
                        (std::strcmp(mode, "MISS") == 0 && !(filter & LIST_FILTER_MISS)) ||
                        (std::strcmp(mode, "TDM") == 0 && !(filter & LIST_FILTER_TDM)) ||
                        (std::strcmp(count.text, "0") == 0 && !(filter & LIST_FILTER_EMPTY)) ||
                        (full && !(filter & LIST_FILTER_FULL));
    const s32 visible = hidden ? 0 : 1;
    if (item->visible != visible) changed = true;
    item->visible = visible;
  }
  // If no row changed its visibility, the selection and the bar are kept.
  if (!changed) return;
  Refresh();
  selected = -1;
  HideBar();
}

void cListBox::SetColumnCount(int n) {
  // The old labels go before the count changes and the grid is built anew.
  DeleteLabels();
  columnCount = Clamp(n, 1, LIST_BOX_COLUMNS);
  MakeLabels();
  Refresh();
  // New labels know neither alignment nor final place; reading the stored sizes again gives them
  // both.
  SetColumnsSize(columnsSize);
}

void cListBox::SetRowCount(int n) {
  DeleteLabels();
  rows = Clamp(n, 1, LIST_BOX_ROWS);
  MakeLabels();
  Refresh();
  SetColumnsSize(columnsSize);
}

void cListBox::SetTextYOffset(float offset) {
  textYOffset = offset;
  PlaceLabels();
  // The bar's position also depends on the offset, and Refresh moves it along.
  Refresh();
}

void cListBox::SetFont(const char* fileName) {
  for (auto& row : labels)
    for (cLabel* label : row)
      if (label) label->LoadFont(fileName);
  // Stored in the pattern too, so labels built later use the same font. The new font may have
  // another capital height, so the labels are placed again.
  CopyTextField(labelDesc.fontFile, fileName ? fileName : "");
  PlaceLabels();
}

const char* cListBox::GetFontName() const { return labels[0][0] ? labelDesc.fontFile : ""; }
float cListBox::GetFontSize() const { return labels[0][0] ? labelDesc.size : 0; }
int cListBox::GetUpcase() const { return labels[0][0] ? labelDesc.upCase : 0; }
cMenuObject* cListBox::GetBarLayer() const { return bar ? bar->GetLayer() : nullptr; }
void cListBox::SetBarLayer(cMenuObject* barLayer) {
  if (bar) bar->SetLayer(barLayer);
}

void cListBox::OnEnabledChanged() {
  for (auto& row : labels)
    for (cLabel* label : row)
      if (label) label->SetEnabled(IsEnabled());
  // barShown remembers whether the bar was on a line, so enabling the list again brings it back
  // only in that case.
  if (bar) bar->SetVisible(IsEnabled() && barShown);
}

void cListBox::OnLayerChanged() {
  for (auto& row : labels)
    for (cLabel* label : row)
      if (label) label->SetLayer(layer);
  // Labels built later must land on the new layer too; the bar keeps its own.
  labelDesc.layer = layer;
}

void cListBox::OnHeightChanged() {
  if (!ready) return;
  rowHeight = height / static_cast<float>(rows);
  PlaceLabels();
}

void cListBox::OnWidthChanged() {
  // The bar takes its width from the list's, and Refresh is where it is set.
  if (ready) Refresh();
}
