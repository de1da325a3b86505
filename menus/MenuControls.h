// The front end's calls on the list boxes, horizontal scroll bars and key-name boxes of its pages, in one place:
// each takes the element as the page holds it and does nothing (or answers empty) when it is missing or of
// another class, so a modded description cannot make the front end act on the wrong element.
#pragma once
#include <string>

class cMenuObject;

// List box: rows of blank-separated columns, each with a tag, a value and a highlight (selectable) flag.
void ListClear(cMenuObject* list);
// 0 when a row with the same first column exists (compared without regard to case), else 1.
int ListAddItem(cMenuObject* list, const char* row, const char* tag, int value, int highlight);
int ListGetItemCount(cMenuObject* list);
int ListGetSelected(cMenuObject* list);
void ListSetSelected(cMenuObject* list, int row);
// Column `column` of a row (-1: the selected row); "" when there is no such row or column.
std::string ListGetItemText(cMenuObject* list, int row, int column);
std::string ListGetItemTag(cMenuObject* list, int row);
int ListGetItemHighlight(cMenuObject* list, int row);
void ListMarkItem(cMenuObject* list, const char* firstColumn, int highlight);
void ListRemoveItem(cMenuObject* list, int row);
void ListSetItemText(cMenuObject* list, int row, int column, const char* text);
void ListSetItem(cMenuObject* list, int row, const char* text, const char* tag);
// The row whose column holds exactly `text` (letter case counts), or -1.
int ListFindRow(cMenuObject* list, int column, const char* text);
// The same column again reverses the order.
void ListSortByColumn(cMenuObject* list, int column);
void ListSetFilter(cMenuObject* list, int bits, bool on);

// Check button (or pressed label button): its checked state; false for any other element.
bool IsCheckedElement(cMenuObject* element);

// Horizontal scroll bar: a value from the minimum to the largest value (the maximum).
int ScrollGetValue(cMenuObject* bar);
int ScrollGetMaxValue(cMenuObject* bar);
// Clamps into the range; with notify a changed value raises the changed event.
void ScrollSetValue(cMenuObject* bar, int value, int notify);
// `limit` is the largest value + 1; the value is clamped into the new range.
void ScrollSetMaxValue(cMenuObject* bar, int limit, int notify);

// Key-name box.
int KeyBoxGetKey(cMenuObject* box);
void KeyBoxSetKey(cMenuObject* box, int key);
void KeyBoxClearKeyMaps();
