/*
 * Keeps one optional image grid per button state and draws the one that fits the label's current
 * enabled, pressed and focus flags. CreateBackground has to come first for a state, since the
 * colour, column, row and cell setters pass over a state without a grid.
 */
#include "gui/LabelButton.h"

#include "gui/MenuDescs.h"
#include "kernel/TextField.h"

// When the base destructor runs, virtual calls no longer reach this class, so the grids are
// released here. A second call finds only empty pointers.
cLabelButton::~cLabelButton() { ReleaseExtra(); }

void cLabelButton::InitExtra(const sLabelDesc&) {
  for (auto& b : backgrounds) b.reset();
}

void cLabelButton::ReleaseExtra() {
  for (auto& b : backgrounds)
    if (b) {
      b->Release();
      b.reset();
    }
}

cImageGrid* cLabelButton::GetBackground(int state) const {
  return state >= 0 && state < LABEL_BUTTON_BACKGROUNDS ? backgrounds[state].get() : nullptr;
}

void cLabelButton::CreateBackground(int state) {
  // An existing grid is kept, along with its cells and colour.
  if (state < 0 || state >= LABEL_BUTTON_BACKGROUNDS || backgrounds[state]) return;
  sImageGridDesc d{};
  CopyTextField(d.name, "Base");
  d.position.Set(position.x, position.y, 0);
  d.layer = grLayer;
  d.page = GetPage();
  d.visible = d.enabled = 1;
  d.color = 0xFFFFFF;
  d.yScroll = yScroll;
  backgrounds[state] = std::make_unique<cImageGrid>();
  backgrounds[state]->Init(d);
}

void cLabelButton::SetBackgroundColor(int state, u32 colour) {
  if (cImageGrid* g = GetBackground(state)) g->SetColor(colour);
}
void cLabelButton::SetBackgroundColumns(int state, int n) {
  if (cImageGrid* g = GetBackground(state)) g->SetColumns(n);
}
void cLabelButton::SetBackgroundRows(int state, int n) {
  if (cImageGrid* g = GetBackground(state)) g->SetRows(n);
}
void cLabelButton::AddBackgroundCell(int state, const sImageGridCell& cell, int cellHeight, int cellWidth) {
  if (cImageGrid* g = GetBackground(state)) g->AddCell(cell, cellHeight, cellWidth, 0);
}

void cLabelButton::DrawBackground() {
  if (!IsShown()) return;
  for (auto& b : backgrounds)
    if (b) b->SetPosition(position.x, position.y, b->GetPosition().z);
  // Pressed adds 2 and focus adds 1, so a pressed button with focus gives 3; disabled overrides
  // both with 4. A state without a grid gets no background, not that of another state.
  const int state = IsEnabled() ? (IsPressed() == 1 ? 2 : 0) + (HasFocus() ? 1 : 0) : 4;
  if (cImageGrid* g = GetBackground(state)) g->Render();
}
