#include "menus/MenuControls.h"

#include <cstring>

#include "gui/MenuDescs.h"
#include "gui/MenuPage.h"
#include "platform/win/Path.h"

namespace {

struct sRow {
  std::vector<std::string> columns;
  std::string tag;
  int value = 0;
  int highlight = 1;
};

class cControlStandIn : public cMenuObject {
 public:
  std::vector<sRow> rows;
  int selected = -1;
  int value = 0, minValue = 0, maxValue = 0;
  int key = 0;
};

cControlStandIn* StandIn(cMenuObject* element) { return dynamic_cast<cControlStandIn*>(element); }

std::vector<std::string> SplitColumns(const char* text) {
  std::vector<std::string> columns;
  const char* p = text ? text : "";
  while (*p && columns.size() < 15) {
    while (*p == ' ') ++p;
    if (!*p) break;
    std::string column;
    if (*p == '"') {
      for (++p; *p && *p != '"'; ++p) column += *p;
      if (*p) ++p;
    } else {
      for (; *p && *p != ' '; ++p) column += *p;
    }
    columns.push_back(column);
  }
  return columns;
}

cMenuObject* MakeStandIn(cMenuPage* page, int type, const char* name, const char* group, int visible, int enabled) {
  auto* element = new cControlStandIn;
  element->SetName(name);
  element->SetGroup(group);
  element->SetVisible(visible != 0);
  element->SetEnabled(enabled != 0);
  return page->AddObject(element, type);
}

}  // namespace

cMenuObject* cFrontEndElementFactory::Create(cMenuPage* page, int type, const void* desc) {
  if (!page || !desc) return nullptr;
  switch (type) {
    case MENU_TYPE_LISTBOX: {
      const auto& d = *static_cast<const sListBoxDesc*>(desc);
      return MakeStandIn(page, type, d.name, d.group, d.visible, d.enabled);
    }
    case MENU_TYPE_H_SCROLLBAR: {
      const auto& d = *static_cast<const sScrollBarDesc*>(desc);
      cMenuObject* bar = MakeStandIn(page, type, d.name, d.group, d.visible, 1);
      if (auto* s = StandIn(bar)) {
        s->minValue = d.minValue;
        s->maxValue = d.maxValue > d.minValue ? d.maxValue : d.minValue;
        ScrollSetValue(bar, d.value, 0);
      }
      return bar;
    }
    case MENU_TYPE_KEYNAMEBOX:
    case MENU_TYPE_INPUTBOX: {
      const auto& d = *static_cast<const sLabelDesc*>(desc);
      return MakeStandIn(page, type, d.name, d.group, d.visible, d.enabled);
    }
    case MENU_TYPE_FRAME: {
      const auto& d = *static_cast<const sFrameDesc*>(desc);
      return MakeStandIn(page, type, d.name, d.group, d.visible, 1);
    }
    default:
      return cMenuElementFactory::Create(page, type, desc);
  }
}

void cFrontEndElementFactory::AddItem(cMenuObject* listBox, const char* row, int value) {
  ListAddItem(listBox, row, "", value, 1);
}

void ListClear(cMenuObject* list) {
  if (auto* s = StandIn(list)) {
    s->rows.clear();
    s->selected = -1;
  }
}

int ListAddItem(cMenuObject* list, const char* row, const char* tag, int value, int highlight) {
  auto* s = StandIn(list);
  if (!s) return 0;
  sRow r{SplitColumns(row), tag ? tag : "", value, highlight};
  const std::string first = r.columns.empty() ? "" : r.columns[0];
  for (const sRow& existing : s->rows)
    if (platform::EqualNoCase(existing.columns.empty() ? "" : existing.columns[0], first)) return 0;
  s->rows.push_back(r);
  return 1;
}

int ListGetItemCount(cMenuObject* list) {
  auto* s = StandIn(list);
  return s ? int(s->rows.size()) : 0;
}

int ListGetSelected(cMenuObject* list) {
  auto* s = StandIn(list);
  return s ? s->selected : -1;
}

void ListSetSelected(cMenuObject* list, int row) {
  if (auto* s = StandIn(list)) s->selected = row >= 0 && row < int(s->rows.size()) ? row : -1;
}

std::string ListGetItemText(cMenuObject* list, int row, int column) {
  auto* s = StandIn(list);
  if (!s) return "";
  if (row == -1) row = s->selected;
  if (row < 0 || row >= int(s->rows.size()) || column < 0 || column >= int(s->rows[row].columns.size())) return "";
  return s->rows[row].columns[column];
}

std::string ListGetItemTag(cMenuObject* list, int row) {
  auto* s = StandIn(list);
  if (!s || row < 0 || row >= int(s->rows.size())) return "";
  return s->rows[row].tag;
}

int ListGetItemHighlight(cMenuObject* list, int row) {
  auto* s = StandIn(list);
  if (!s || row < 0 || row >= int(s->rows.size())) return 0;
  return s->rows[row].highlight;
}

void ListMarkItem(cMenuObject* list, const char* firstColumn, int highlight) {
  auto* s = StandIn(list);
  if (!s) return;
  for (sRow& r : s->rows)
    if (!r.columns.empty() && r.columns[0] == (firstColumn ? firstColumn : "")) {
      r.highlight = highlight;
      return;
    }
}

int ScrollGetValue(cMenuObject* bar) {
  auto* s = StandIn(bar);
  return s ? s->value : 0;
}

int ScrollGetMaxValue(cMenuObject* bar) {
  auto* s = StandIn(bar);
  return s ? s->maxValue : 0;
}

void ScrollSetValue(cMenuObject* bar, int value, int notify) {
  auto* s = StandIn(bar);
  if (!s) return;
  const int clamped = value < s->minValue ? s->minValue : value > s->maxValue ? s->maxValue : value;
  if (clamped != s->value && notify) s->SetEvent(MENU_EVENT_CHANGED);
  s->value = clamped;
}

void ScrollSetMaxValue(cMenuObject* bar, int limit, int notify) {
  auto* s = StandIn(bar);
  if (!s) return;
  s->maxValue = limit - 1 > s->minValue ? limit - 1 : s->minValue;
  ScrollSetValue(bar, s->value, notify);
}

int KeyBoxGetKey(cMenuObject* box) {
  auto* s = StandIn(box);
  return s ? s->key : 0;
}

void KeyBoxSetKey(cMenuObject* box, int key) {
  if (auto* s = StandIn(box)) s->key = key;
}

void KeyBoxClearKeyMaps() {}
