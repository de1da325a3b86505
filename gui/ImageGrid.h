// A table of up to 20 x 20 texture cells drawn through one child image: columns take their widest cell's width
// and rows their tallest cell's height, so border and corner pieces stretch into frames and panels.
#pragma once
#include <memory>

#include "gui/MenuObject.h"

class cImage;
struct sImageGridDesc;

constexpr int IMAGE_GRID_SIZE = 20;

struct sImageGridCell {
  float left, top, right, bottom;  // texels
  u16 alpha;                       // 0..255, scaled by the grid's opacity
  s32 height, width;               // virtual pixels
  float angle;                     // degrees
};

class cImageGrid : public cMenuObject {
 public:
  cImageGrid();
  ~cImageGrid() override;

  void Init(const sImageGridDesc& desc);
  void Release();
  void Render();
  // Fills the cell at the cursor; -1 sizes come from the texture rectangle. A full grid takes no more cells.
  void AddCell(sImageGridCell cell, int cellHeight, int cellWidth, float cellAngle);
  void SetCellTexture(int column, int row, float left, float top, float right, float bottom, bool grow);
  void SetCellHeight(int column, int row, int size);
  void SetCellWidth(int column, int row, int size);
  // False (and `out` untouched) for a cell outside the table.
  bool GetCell(sImageGridCell* out, int column, int row) const;
  void SetRows(int n);
  void SetColumns(int n);
  int GetRows() const { return rows; }
  int GetColumns() const { return columns; }
  void SetHAlign(int a) { hAlign = a; }
  void SetVAlign(int a) { vAlign = a; }
  int GetHAlign() const { return hAlign; }
  int GetVAlign() const { return vAlign; }
  void SetColor(u32 c) { color = c; }
  u32 GetColor() const { return color; }
  void Clear();
  void Layout();
  void OnLayerChanged() override;
  void OnPageOffsetChanged() override;
  cImage* GetImage() const { return image.get(); }
  float GetRowHeight(int row) const { return row >= 0 && row < IMAGE_GRID_SIZE ? rowHeight[row] : 0; }
  float GetColumnWidth(int column) const {
    return column >= 0 && column < IMAGE_GRID_SIZE ? columnWidth[column] : 0;
  }

 private:
  static bool Inside(int column, int row) {
    return column >= 0 && column < IMAGE_GRID_SIZE && row >= 0 && row < IMAGE_GRID_SIZE;
  }

  std::unique_ptr<cImage> image;
  s32 rows = 0, columns = 0;
  s32 cursorRow = 0, cursorColumn = 0;
  sImageGridCell cells[IMAGE_GRID_SIZE][IMAGE_GRID_SIZE] = {};  // [column][row]
  float rowHeight[IMAGE_GRID_SIZE] = {}, columnWidth[IMAGE_GRID_SIZE] = {};
  s32 hAlign = 0, vAlign = 0;
  u32 color = 0xFFFFFF;
  s32 xOffset = 0, yOffset = 0;
};
