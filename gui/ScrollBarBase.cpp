/*
 * Builds and frees the seven pictures and the grid of a scroll bar and keeps its mouse state. The
 * derived bar supplies the picture table and has to set page before MakeBase reads it. PressOnBar
 * sets captured and UpdateHeld sets held; the bar combines the two with the pointer test of OnPart
 * to tell an arrow step from a drag.
 */
#include "gui/ScrollBarBase.h"

#include <cstdio>

#include "gui/Image.h"
#include "gui/ImageGrid.h"
#include "gui/Label.h"
#include "gui/MenuDescs.h"
#include "gui/MenuMouse.h"
#include "gui/MenuPage.h"
#include "kernel/TextField.h"

// Defined here because destroying the unique_ptr members needs the complete cImage and cImageGrid,
// which the header only declares.
cScrollBarBase::cScrollBarBase() = default;
cScrollBarBase::~cScrollBarBase() { Release(); }

// Leaves null pointers behind, so it can run again, as it does from a bar's Init and from the
// destructor.
void cScrollBarBase::Release() {
  for (auto& part : parts) {
    if (part) part->Release();
    part.reset();
  }
  if (base) base->Release();
  base.reset();
}

void cScrollBarBase::OnLayerChanged() {
  for (auto& part : parts)
    if (part) part->SetLayer(layer);
}

void cScrollBarBase::AddBaseCell(int grid, const sImageGridCell& cell, int cellHeight, int cellWidth) {
  // Until MakeBase has run there is no grid, and the cell is dropped.
  if (grid == 0 && base) base->AddCell(cell, cellHeight, cellWidth, 0);
}

void cScrollBarBase::SetBaseRows(int grid, int n) {
  if (grid == 0 && base) base->SetRows(n);
}

void cScrollBarBase::SetBaseColumns(int grid, int n) {
  if (grid == 0 && base) base->SetColumns(n);
}

void cScrollBarBase::MakeParts(const sPartDesc (&table)[PART_COUNT], u32 colour, cMenuObject* partLayer,
                               cMenuObject* scroll) {
  for (int i = 0; i < PART_COUNT; ++i) {
    const sPartDesc& p = table[i];
    sImageDesc d{};
    CopyTextField(d.name, p.name);
    CopyTextField(d.group, "NULL");
    d.texTopLeft = cVector{p.left, p.top, 0};
    d.texBottomRight = cVector{p.right, p.bottom, 0};
    d.position = cVector{p.x, p.y, position.z};
    d.width = p.width;
    d.height = p.height;
    d.visible = 1;
    d.opacity = 255;
    d.color = colour;
    d.angle = p.angle;
    d.layer = partLayer;
    d.yScroll = scroll;
    d.clipRect[0] = -50;
    d.clipRect[1] = 50;
    d.clipRect[2] = 50;
    d.clipRect[3] = -50;
    parts[i] = std::make_unique<cImage>();
    parts[i]->Init(d);
    if (p.child) parts[i]->SetParent(this);
  }
}

void cScrollBarBase::MakeBase(float x, float y, cMenuObject* gridLayer, cMenuObject* scroll) {
  sImageGridDesc d{};
  CopyTextField(d.name, "Base");
  CopyTextField(d.group, "NULL");
  d.position = cVector{x, y, 0};
  d.layer = gridLayer;
  d.page = page;
  d.visible = d.enabled = 1;
  d.hAlign = d.vAlign = 1;
  d.color = 0xFFFFFF;
  d.yScroll = scroll;
  base = std::make_unique<cImageGrid>();
  base->Init(d);
}

bool cScrollBarBase::OnPart(int part) const {
  const cImage* image = GetPart(part);
  return image && image->HitTest(MenuMouseX, MenuMouseY) == 1;
}

void cScrollBarBase::ShowValue(int value) {
  // A null label, or an element of another class, gives null here and the bar shows no number.
  auto* text = dynamic_cast<cLabel*>(label);
  if (!text) return;
  char caption[16];
  std::snprintf(caption, sizeof caption, "%i", value);
  text->SetCaption(caption);
}

void cScrollBarBase::UpdateHeld() {
  // Button states other than 0 and 3 leave held as it was.
  if (MouseButtonState == 3) held = 1;
  if (MouseButtonState == 0) held = 0;
}

void cScrollBarBase::UpdateBarTooltip(bool inTrack) {
  const bool onBar = inTrack || OnPart(ARROW_FEL) || OnPart(ARROW_LE);
  cImage::UpdateTooltip(*this, page && page->IsActive() && onBar, &tooltipShown);
}

// A press elsewhere leaves captured unchanged; it takes an action other than 1 to clear it here.
void cScrollBarBase::PressOnBar(bool inTrack, float x, float y, int action) {
  if (action != 1) {
    captured = 0;
    return;
  }
  const bool onArrow = (parts[ARROW_FEL] && parts[ARROW_FEL]->HitTest(x, y)) ||
                       (parts[ARROW_LE] && parts[ARROW_LE]->HitTest(x, y));
  if (inTrack || onArrow) captured = 1;
}
