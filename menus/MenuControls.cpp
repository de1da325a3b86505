/*
 * Passes the front end's calls on to the gui widgets. Each call that takes an element casts it
 * anew to the class it needs, forwards to that widget, and falls back to 0, -1, false or an empty
 * string when the cast fails. Nothing is kept here between calls; the state lives in the widgets.
 */
#include "menus/MenuControls.h"

#include <cstring>

#include "gui/Button.h"
#include "gui/HScrollBar.h"
#include "gui/KeyNameBox.h"
#include "gui/Label.h"
#include "gui/ListBox.h"

namespace {
// dynamic_cast gives null for a null element as well as for one of another class, so a single test
// in the callers covers both.
cListBox* List(cMenuObject* e) { return dynamic_cast<cListBox*>(e); }
cHScrollBar* Bar(cMenuObject* e) { return dynamic_cast<cHScrollBar*>(e); }
cKeyNameBox* KeyBox(cMenuObject* e) { return dynamic_cast<cKeyNameBox*>(e); }
}  // namespace

void ListClear(cMenuObject* list) {
  if (cListBox* l = List(list)) l->Clear();
}

// Without a list box the answer is also 0, so 0 alone does not prove that the row was a duplicate.
int ListAddItem(cMenuObject* list, const char* row, const char* tag, int value, int highlight) {
  cListBox* l = List(list);
  return l ? l->AddItem(row, tag, value, highlight, 1) : 0;
}

int ListGetItemCount(cMenuObject* list) {
  cListBox* l = List(list);
  return l ? l->GetItemCount() : 0;
}

int ListGetSelected(cMenuObject* list) {
  cListBox* l = List(list);
  return l ? l->GetSelected() : -1;
}

void ListSetSelected(cMenuObject* list, int row) {
  if (cListBox* l = List(list)) l->SetSelected(row);
}

// The text is returned as a copy, so it stays valid when the list changes afterwards.
std::string ListGetItemText(cMenuObject* list, int row, int column) {
  cListBox* l = List(list);
  return l ? l->GetItemText(row, column) : "";
}

std::string ListGetItemTag(cMenuObject* list, int row) {
  cListBox* l = List(list);
  return l ? l->GetItemTag(row) : "";
}

int ListGetItemHighlight(cMenuObject* list, int row) {
  cListBox* l = List(list);
  const sListBoxItem* item = l ? l->GetItem(row) : nullptr;
  return item ? item->selectable : 0;
}

void ListMarkItem(cMenuObject* list, const char* firstColumn, int highlight) {
  if (cListBox* l = List(list)) l->MarkItem(0, firstColumn ? firstColumn : "", highlight);
}

int ScrollGetValue(cMenuObject* bar) {
  cHScrollBar* b = Bar(bar);
  return b ? b->GetValue() : 0;
}

int ScrollGetMaxValue(cMenuObject* bar) {
  cHScrollBar* b = Bar(bar);
  return b ? b->GetMaxValue() : 0;
}

void ScrollSetValue(cMenuObject* bar, int value, int notify) {
  if (cHScrollBar* b = Bar(bar)) b->SetValue(value, notify);
}

void ScrollSetMaxValue(cMenuObject* bar, int limit, int notify) {
  if (cHScrollBar* b = Bar(bar)) b->SetMaxValue(limit, notify);
}

int KeyBoxGetKey(cMenuObject* box) {
  cKeyNameBox* k = KeyBox(box);
  return k ? k->GetKey() : 0;
}

void KeyBoxSetKey(cMenuObject* box, int key) {
  if (cKeyNameBox* k = KeyBox(box)) k->SetKey(key);
}

// A static call on the class, so it needs no element.
void KeyBoxClearKeyMaps() { cKeyNameBox::ClearKeyMaps(); }

void ListRemoveItem(cMenuObject* list, int row) {
  if (cListBox* l = List(list)) l->RemoveItem(row);
}

void ListSetItem(cMenuObject* list, int row, const char* text, const char* tag) {
  if (cListBox* l = List(list)) l->SetItem(row, text, tag, 1);
}

// Rows are tried from the top and the first match wins: with a, b, b in the column, looking for b
// gives 1. Null text ends as -1 before strcmp, which must not receive null.
int ListFindRow(cMenuObject* list, int column, const char* text) {
  cListBox* l = List(list);
  if (!l || !text) return -1;
  const int n = l->GetItemCount();
  for (int i = 0; i < n; ++i)
    if (std::strcmp(l->GetItemText(i, column), text) == 0) return i;
  return -1;
}

void ListSortByColumn(cMenuObject* list, int column) {
  if (cListBox* l = List(list)) l->SortByColumn(column);
}

void ListSetFilter(cMenuObject* list, int bits, bool on) {
  if (cListBox* l = List(list)) l->SetFilter(bits, on ? 1 : 0);
}

void ListSetItemText(cMenuObject* list, int row, int column, const char* text) {
  if (cListBox* l = List(list)) l->SetItemText(row, column, text);
}

// A button is tried before a label; null fails both casts and ends as false.
bool IsCheckedElement(cMenuObject* element) {
  if (auto* b = dynamic_cast<cButton*>(element)) return b->IsChecked() != 0;
  if (auto* l = dynamic_cast<cLabel*>(element)) return l->IsPressed() != 0;
  return false;
}
