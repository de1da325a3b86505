// A list of text rows in up to 15 columns shown through a fixed grid of labels, one per visible line and column:
// a selection bar behind the selected row, scrolling through a linked vertical scroll bar and the wheel, sorting by
// a column, a filter on the game mode and player counts of server rows, and click and double-click events. Rows
// can come from other machines (the server browser), so every text is cut to its field.
#pragma once
#include <memory>

#include "gui/MenuDescs.h"
#include "gui/MenuObject.h"
#include "kernel/FileParser.h"

class cImage;
class cLabel;
class cMenuPage;
class cScrollBar;

constexpr int LIST_BOX_ROWS = 40;
constexpr int LIST_BOX_COLUMNS = 15;
constexpr int LIST_BOX_TEXT = 256;

// Filter bits: rows of these kinds stay shown while the bit is set.
constexpr int LIST_FILTER_VORN = 0x01;
constexpr int LIST_FILTER_MISS = 0x02;
constexpr int LIST_FILTER_TDM = 0x04;
constexpr int LIST_FILTER_EMPTY = 0x08;
constexpr int LIST_FILTER_FULL = 0x10;

struct sListBoxItem {
  char columns[LIST_BOX_COLUMNS][LIST_BOX_TEXT];
  char tag[LIST_BOX_TEXT];
  s32 value;
  s32 selectable;
  s32 visible;
  const char* sortKey;  // into columns: the sort column after its leading blanks
  sListBoxItem* prev;
  sListBoxItem* next;
};

class cListBox : public cMenuObject {
 public:
  cListBox();
  ~cListBox() override;

  void Init(const sListBoxDesc& d);
  void Release();
  // Per frame: tooltip, wheel, following the scroll bar, drawing. The pointer comes from the mouse globals.
  void Process(float x, float y);
  void OnMouseButton(float x, float y, int flag, int action, int unused);
  void OnDoubleClick();
  // Keys while the list has the focus: Up and Down move the selection over the shown, selectable rows and scroll
  // it into view (the changed event of a click); Return or keypad Enter acts as a double click on the selected row.
  // 1 when the key was used, so the page does not also move its focus (Up at the first row and Down at the last
  // are left to the page).
  int OnKey(int key, int action);
  int HitTest(float x, float y) const;

  // Row text: tokens (normally quoted), one per column, at most 15, each cut to 255 characters. 0 when the text
  // has no token or its first token names an existing row (in any letter case).
  int AddItem(const char* text, const char* tag, int value, int selectable, int refresh);
  void SetItem(int index, const char* text, const char* tag, int refresh);
  // A higher selection is not shifted; removing the selected row clears the selection.
  void RemoveItem(int index);
  void Clear();
  int GetItemCount() const { return itemCount; }
  int GetSelected() const { return selected; }
  // -1..itemCount - 1; -1 hides the bar.
  void SetSelected(int index);
  // Index -1 is the selected row; "" for no row or a column outside 0..14.
  const char* GetItemText(int index, int column) const;
  const char* GetItemTag(int index) const;
  int GetItemValue(int index) const;
  void SetItemText(int index, int column, const char* text);
  void SetItemTextByValue(int value, int column, const char* text);
  int SelectByText(const char* text, int column);
  void MarkItem(int column, const char* text, int selectable);
  void ShowItem(int column, const char* text, int visible);
  sListBoxItem* FindItem(int column, const char* text) const;
  void SetHeader(const char* text) {}

  // A column outside 0..14 leaves the order as it is.
  void Sort(int column);
  // The current column again reverses the order; another one sorts ascending.
  void SortByColumn(int column);
  void SetFilter(int bits, int on);
  int GetFilter() const { return filter; }

  void SetColumnsSize(const char* text);
  void SetColumnCount(int n);
  void SetRowCount(int n);
  void SetTextYOffset(float offset);
  void SetFont(const char* fileName);
  const char* GetFontName() const;
  float GetFontSize() const;
  int GetSortColumn() const { return sortColumn; }
  int IsAscending() const { return ascending; }
  int GetUpcase() const;
  float GetTextYOffset() const { return textYOffset; }
  u32 GetColor() const { return normalColor; }
  u32 GetHiColor() const { return highlightColor; }
  cMenuObject* GetBarLayer() const;
  void SetBarLayer(cMenuObject* barLayer);
  const char* GetColumnsSize() const { return columnsSize; }
  int GetRowCount() const { return rows; }
  int GetColumnCount() const { return columnCount; }
  float GetRowHeight() const { return rowHeight; }
  int GetTopRow() const { return topRow; }
  int IsBarShown() const { return barShown; }
  cImage* GetBar() const { return bar.get(); }
  cScrollBar* GetScrollBar() const { return scrollBar; }
  cLabel* GetLabel(int row, int column) const;
  sListBoxItem* GetItem(int index) const;
  void Refresh();

  void OnEnabledChanged() override;
  void OnLayerChanged() override;
  void OnHeightChanged() override;
  void OnWidthChanged() override;

 private:
  void MakeLabels();
  void DeleteLabels();
  void PlaceLabels();
  // Half the height of the font's capitals on a line: 0 for a font without glyphs.
  float GlyphHalfHeight() const;
  void DeleteItems();
  void AfterRowChange(int refresh);
  void RunFilter();
  int VisibleCount() const;
  // Picks the row line under the point: 1 when a selectable row was picked (selected, bar shown there).
  int PickRow(float x, float y);
  void HideBar();
  void ShowBarOnLine(int line);
  // Selects the next (step 1) or previous (step -1) shown selectable row after the selected one: 1 when it moved.
  int StepSelection(int step);
  void ScrollToSelected();
  int ReadColumns(const char* text, sListBoxItem* item, int* count);

  s32 rows = 1;
  s32 columnCount = 1;
  cLabel* labels[LIST_BOX_ROWS][LIST_BOX_COLUMNS] = {};
  std::unique_ptr<cImage> bar;
  cScrollBar* scrollBar = nullptr;
  float columnWidth[LIST_BOX_COLUMNS] = {};
  s32 columnAlign[LIST_BOX_COLUMNS] = {};
  s32 topRow = 0;
  s32 itemCount = 0;
  s32 selected = -1;
  float rowHeight = 0;
  cFileParser parser;
  sListBoxItem* items = nullptr;
  cMenuPage* page = nullptr;
  char columnsSize[LIST_BOX_TEXT] = {};
  s32 sortColumn = -1;
  u8 ascending = 1;
  float textYOffset = 0;
  s32 barShown = 0;
  float lastWheel = 0;
  sLabelDesc labelDesc{};
  s32 tooltipShown = 0;
  u32 normalColor = 0, highlightColor = 0;
  s32 filter = -1;
  bool ready = false;  // the labels and the bar exist: the slots may place them
};
