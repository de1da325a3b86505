// The page's operations on its menulap rows: radio groups, slides, scrolling a list of rows, profile rows.
#include <cstdio>

#include "gui/Button.h"
#include "gui/HPipe.h"
#include "gui/MenuLap.h"
#include "gui/MenuPage.h"

namespace {
// The y distance from one row to the next; y grows upwards, so a row further down has the smaller
// y.
constexpr float ROW_HEIGHT = 2.8f;

cMenuLap* AsMenuLap(cMenuObject* element) {
  return element->type == MENU_TYPE_MENULAP ? dynamic_cast<cMenuLap*>(element) : nullptr;
}
}  // namespace

void cMenuPage::StartElementSlideOuts(float duration, float delay) {
  for (sMenuNode* node = head; node; node = node->next) {
    if (cMenuLap* lap = AsMenuLap(node->element)) lap->SlideOut(duration, delay, 0);
    auto* pipe = node->element->type == MENU_TYPE_HPIPE ? dynamic_cast<cHPipe*>(node->element) : nullptr;
    if (pipe) pipe->SlideOut(duration, delay, 0);
  }
}

// Buttons and menulaps of the group share one numbering in list order; elements outside the group
// do not count. With a button, a menulap and a checked menulap in the group, the result is 2.
// Without a checked member it is -1.
int cMenuPage::GetCheckedIndex(int groupId) const {
  int index = 0;
  for (sMenuNode* node = head; node; node = node->next) {
    cMenuObject* e = node->element;
    auto* button = e->type == MENU_TYPE_BUTTON ? dynamic_cast<cButton*>(e) : nullptr;
    cMenuLap* lap = AsMenuLap(e);
    if (button && button->GetGroupId() == groupId) {
      if (button->IsChecked()) return index;
      ++index;
    } else if (lap && lap->GetGroupId() == groupId) {
      if (lap->GetCheckedState()) return index;
      ++index;
    }
  }
  return -1;
}

cMenuLap* cMenuPage::GetCheckedMenuLap(int groupId) const {
  for (sMenuNode* node = head; node; node = node->next)
    if (cMenuLap* lap = AsMenuLap(node->element); lap && lap->GetGroupId() == groupId && lap->GetCheckedState())
      return lap;
  return nullptr;
}

int cMenuPage::CountMenuLapsInGroup(int groupId) const {
  int n = 0;
  for (sMenuNode* node = head; node; node = node->next)
    if (cMenuLap* lap = AsMenuLap(node->element); lap && lap->GetGroupId() == groupId) ++n;
  return n;
}

// Group 0 stands for no group, so such a row is left as it is. The row itself is unchecked along
// with its siblings, which is why Check has to come last.
void cMenuPage::CheckMenuLapInGroup(cMenuLap* menuLap) {
  if (!active || !menuLap || menuLap->GetGroupId() == 0) return;
  for (sMenuNode* node = head; node; node = node->next)
    if (cMenuLap* lap = AsMenuLap(node->element); lap && lap->GetGroupId() == menuLap->GetGroupId()) lap->Uncheck();
  menuLap->Check();
}

int cMenuPage::CountKeyedMenuLaps() const {
  int n = 0;
  for (sMenuNode* node = head; node; node = node->next)
    if (cMenuLap* lap = AsMenuLap(node->element); lap && lap->userValue == 1) ++n;
  return n;
}

namespace {
// Slides every row carrying `key` by `rows` rows (positive: down) and moves its home position alike.
void ShiftKeyedRows(sMenuNode* head, int rows, float secondsPerRow, int key, float delay) {
  // Two rows down give dy = -5.6, three rows up (rows = -3) give 8.4.
  const float dy = -static_cast<float>(rows) * ROW_HEIGHT;
  // The time grows with the distance, so each scroll runs at the same speed: three rows at 0.2
  // seconds per row take 0.6 seconds.
  const float duration = static_cast<float>(rows < 0 ? -rows : rows) * secondsPerRow;
  for (sMenuNode* node = head; node; node = node->next) {
    cMenuLap* lap = AsMenuLap(node->element);
    if (!lap || lap->userValue != key) continue;
    const cVector& at = lap->GetPosition();
    lap->SlideTo(at.x, at.y + dy, at.z, duration, delay, 0);
    const cVector& home = lap->GetHomePosition();
    lap->SetHomePosition(home.x, home.y + dy, home.z);
  }
}
}  // namespace

// menuLapFirstRow is the number of rows scrolled out above the window and limits the way back.
// With 2 rows above, a request for 5 moves the rows down by 2 and leaves menuLapFirstRow at 0.
void cMenuPage::ScrollMenuLapsUp(int rows, float secondsPerRow, int key, float delay) {
  const int r = rows < menuLapFirstRow ? rows : menuLapFirstRow;
  if (r <= 0) return;
  ShiftKeyedRows(head, r, secondsPerRow, key, delay);
  menuLapFirstRow -= r;
}

void cMenuPage::ScrollMenuLapsDown(int rows, float secondsPerRow, int key, float delay) {
  menuLapRows = CountKeyedMenuLaps();
  // The rows still below the window: 10 rows with 6 visible and 3 above leave room for 1, so a
  // request for 4 moves 1. A list that fits its window gives 0 or less and does not scroll.
  const int room = menuLapRows - menuLapVisibleRows - menuLapFirstRow;
  const int r = rows < room ? rows : room;
  if (r <= 0) return;
  ShiftKeyedRows(head, -r, secondsPerRow, key, delay);
  menuLapFirstRow += r;
}

void cMenuPage::DeleteProfile(cMenuLap* menuLap) {
  sMenuNode* found = nullptr;
  for (sMenuNode* node = head; node; node = node->next)
    if (node->element == menuLap) found = node;
  if (!found) return;
  // The menulaps behind the deleted one in list order move their home up by one row to close the
  // gap, whatever their group or userValue. List order therefore has to match the order on screen.
  for (sMenuNode* node = found->next; node; node = node->next)
    if (cMenuLap* lap = AsMenuLap(node->element)) {
      const cVector& home = lap->GetHomePosition();
      lap->SetHomePosition(home.x, home.y + ROW_HEIGHT, home.z);
    }
  const char* caption = menuLap->GetText();
  // The caption belongs to the row, and Remove deletes the row, so the name is copied first. A
  // caption too long for the buffer is cut and still terminated.
  char name[MENU_NAME_SIZE] = {};
  if (caption) std::snprintf(name, sizeof name, "%s", caption);
  Remove(found);
  DeleteProfileFile(name);
}

void cMenuPage::RemoveMenuLap(cMenuLap* menuLap) {
  for (sMenuNode* node = head; node; node = node->next)
    if (node->element == menuLap) {
      Remove(node);
      // The node is gone after Remove, so the walk must not go on to read its next pointer.
      return;
    }
}
