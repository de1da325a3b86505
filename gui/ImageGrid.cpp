/*
 * Draws a table of texture rectangles with a single cImage that is set up anew for every cell.
 * AddCell fills the table from left to right and then downwards, and Layout takes each row's
 * height and each column's width from its largest cell. Render walks the table with those sizes,
 * placing the image from the top left corner of each cell. Cells are indexed by column first and
 * row second throughout.
 */
#include "gui/ImageGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gui/Image.h"
#include "gui/MenuDescs.h"
#include "gui/MenuUtils.h"
#include "kernel/TextField.h"

namespace {
int Clamp20(int n) { return n < 0 ? 0 : (n > IMAGE_GRID_SIZE ? IMAGE_GRID_SIZE : n); }

s32 Span(float a, float b) {
  // Whole texels in either direction, so 10 to 42.5 gives 32; a NaN or a distance too large for
  // the integer gives 0.
  const float d = std::fabs(std::trunc(b - a));
  return std::isfinite(d) && d < 2147483648.0f ? static_cast<s32>(d) : 0;
}
}  // namespace

cImageGrid::cImageGrid() = default;
cImageGrid::~cImageGrid() { Release(); }

void cImageGrid::Init(const sImageGridDesc& d) {
  SetVisible(d.visible != 0);
  SetEnabled(d.enabled != 0);
  InitCommon(d.name, d.group, d.layer, d.position);
  SetOpacity(255);
  yScroll = d.yScroll;
  SetParent(nullptr);
  rows = Clamp20(d.rows);
  columns = Clamp20(d.columns);
  color = d.color;
  sImageDesc child{};
  CopyTextField(child.name, "Sav");
  CopyTextField(child.group, "NULL");
  child.visible = 1;
  child.opacity = 255;
  child.color = 0xFFFFFF;
  // The default rectangle that cImage treats as no clipping; left at zero it would clip every
  // cell.
  child.clipRect[0] = -50;
  child.clipRect[1] = 50;
  child.clipRect[2] = 50;
  child.clipRect[3] = -50;
  child.layer = d.layer;
  child.yScroll = d.yScroll;
  image = std::make_unique<cImage>();
  image->Init(child);
  image->SetParent(this);
  // Makes the position the top left corner, which is what Render computes for a cell.
  image->SetAnchor(0, 0, 0);
  std::memset(cells, 0, sizeof cells);
  std::memset(rowHeight, 0, sizeof rowHeight);
  std::memset(columnWidth, 0, sizeof columnWidth);
  cursorRow = cursorColumn = 0;
  hAlign = d.hAlign;
  vAlign = d.vAlign;
  xOffset = d.xOffset;
  yOffset = d.yOffset;
}

void cImageGrid::Release() {
  if (image) image->Release();
  image.reset();
}

void cImageGrid::OnLayerChanged() {
  if (image) image->SetLayer(layer);
}

void cImageGrid::AddCell(sImageGridCell cell, int cellHeight, int cellWidth, float cellAngle) {
  // A full grid (or one without rows or columns) has no cell at its cursor.
  if (cursorColumn >= columns || cursorRow >= rows || !Inside(cursorColumn, cursorRow)) return;
  sImageGridCell& c = cells[cursorColumn][cursorRow];
  c.left = cell.left;
  c.top = cell.top;
  c.right = cell.right;
  c.bottom = cell.bottom;
  c.alpha = cell.alpha;
  // -1 takes the size from the texture rectangle; the size fields of the passed cell are ignored.
  c.height = cellHeight == -1 ? Span(cell.top, cell.bottom) : cellHeight;
  c.width = cellWidth == -1 ? Span(cell.left, cell.right) : cellWidth;
  c.angle = cellAngle;
  // With three columns the fourth cell lands in column 0 of row 1.
  if (++cursorColumn == columns) {
    cursorColumn = 0;
    ++cursorRow;
  }
  Layout();
}

void cImageGrid::SetCellTexture(int column, int row, float left, float top, float right, float bottom, bool grow) {
  if (!Inside(column, row)) return;
  sImageGridCell& c = cells[column][row];
  c.left = left;
  c.top = top;
  c.right = right;
  c.bottom = bottom;
  // Growing raises the row and column sizes directly, without touching the cell's own size or the
  // grid's total. The next Layout therefore works them out afresh from the cell sizes.
  if (!grow) return;
  const float h = std::fabs(bottom - top), w = std::fabs(right - left);
  if (h > rowHeight[row]) rowHeight[row] = h;
  if (w > columnWidth[column]) columnWidth[column] = w;
}

void cImageGrid::SetCellHeight(int column, int row, int size) {
  if (!Inside(column, row)) return;
  cells[column][row].height = size;
  Layout();
}

void cImageGrid::SetCellWidth(int column, int row, int size) {
  if (!Inside(column, row)) return;
  cells[column][row].width = size;
  Layout();
}

bool cImageGrid::GetCell(sImageGridCell* out, int column, int row) const {
  if (!out || !Inside(column, row)) return false;
  *out = cells[column][row];
  return true;
}

// Neither setter runs Layout, so the grid's width and height stay as they were until a cell is
// added or resized.
void cImageGrid::SetRows(int n) { rows = Clamp20(n); }
void cImageGrid::SetColumns(int n) { columns = Clamp20(n); }

void cImageGrid::Clear() {
  for (auto& column : cells)
    for (sImageGridCell& c : column) {
      // Angles survive a clear, until AddCell writes the cell again.
      const float keep = c.angle;
      c = sImageGridCell{};
      c.angle = keep;
    }
  cursorRow = cursorColumn = 0;
}

// Row and column sizes stay unscaled because cImage applies the screen scale itself, while the
// grid's totals include it. Rows of 20 and 30 with a yOffset of 2 give (4 + 50) * sy; the offset
// counts once per row, the last one included.
void cImageGrid::Layout() {
  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  float sumH = 0, sumW = 0;
  for (int i = 0; i < rows; ++i) {
    float m = 0;
    for (int j = 0; j < columns; ++j) m = std::max(m, static_cast<float>(cells[j][i].height));
    rowHeight[i] = m;
    sumH += m;
  }
  for (int j = 0; j < columns; ++j) {
    float m = 0;
    for (int i = 0; i < rows; ++i) m = std::max(m, static_cast<float>(cells[j][i].width));
    columnWidth[j] = m;
    sumW += m;
  }
  height = (static_cast<float>(yOffset * rows) + sumH) * sy;
  width = (static_cast<float>(xOffset * columns) + sumW) * sx;
}

void cImageGrid::OnPageOffsetChanged() {
  if (image) image->SetPageOffset(pageOffset.x, pageOffset.y, pageOffset.z);
}

void cImageGrid::Render() {
  if (!IsShown() || !layer || !image) return;
  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  // The cell positions below already contain the grid's own position, so the image hangs on the
  // grid's parent; with the grid as its parent that position would be added twice.
  image->SetParent(parent);
  // Alignment 1 centres the grid on its position and 2 puts its far edge there; ay is negative
  // because subtracting it has to raise the grid.
  const float ax = hAlign == 1 ? width / 2 : (hAlign == 2 ? width : 0);
  const float ay = vAlign == 1 ? -height / 2 : (vAlign == 2 ? -height : 0);
  image->SetColor(IsEnabled() ? color : 0x999999);
  const cVector& p = position;
  float y = 0;
  for (int i = 0; i < rows; ++i) {
    float x = 0;
    for (int j = 0; j < columns; ++j) {
      const sImageGridCell& c = cells[j][i];
      // Set before the width and height, since a change of limits can resize an image whose size
      // is automatic.
      image->SetTextureLimits(c.left, c.top, 0, c.right, c.bottom, 0);
      image->SetPosition(p.x + (x + static_cast<float>(xOffset * j)) * sx - ax,
                         p.y - y * sy + static_cast<float>(yOffset * i) * sy - ay, p.z);
      image->SetWidth(columnWidth[j]);
      image->SetHeight(rowHeight[i]);
      image->SetAngle(c.angle);
      // Multiplied before the integer division: a cell alpha of 128 at opacity 128 gives 16384 /
      // 255 = 64, where dividing first would give 0.
      image->SetOpacity(static_cast<int>(c.alpha) * opacity / 255);
      image->Render();
      x += columnWidth[j];
    }
    y += rowHeight[i];
  }
}
