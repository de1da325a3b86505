// A rectangle cut into random cells that light up one after another and fade out, drawn through one child image.
// The page cuts new cells whenever the last ones have faded, so the effect keeps going while its page is shown;
// the menu editor's "Test" cuts them at once.
#pragma once
#include <memory>

#include "gui/MenuObject.h"

class cImage;
struct sLabelBackEffectDesc;

constexpr int LABEL_BCK_CELLS = 100;
// Each pass multiplies the cells by four: three passes fill 64 of the 100 cells, a fourth would overrun them.
constexpr int LABEL_BCK_MAX_ITERATION = 3;

struct sLabelBackCell {
  float x, y, z;        // menu units
  float height, width;  // virtual pixels (menu units while the cells are being cut)
  float life;           // > 1 waiting, 1 .. 0 shown and fading
};

class cLabelBackEffect : public cMenuObject {
 public:
  cLabelBackEffect();
  ~cLabelBackEffect() override;

  void Init(const sLabelBackEffectDesc& desc);
  void GenerateCells();
  void Render();
  void Release();

  // The child's opacity for a cell life: 0 while waiting, then up from 0 at 1 to 255 at 0.5 and down to 0 at 0.
  static int CellOpacity(float life);

  // No cell waiting or shown: nothing cut yet, or every cell has faded out.
  bool IsSpent() const;
  int GetCellCount() const { return cellCount; }
  const sLabelBackCell& GetCell(int i) const { return cells[i]; }
  cImage* GetChild() const { return child.get(); }
  int GetIteration() const { return iteration; }
  int GetCellLifeTime() const { return cellLifeTime; }
  u32 GetChildColor() const { return childColor; }

 private:
  char nameCopy[MENU_NAME_SIZE] = {};
  u32 childColor = 0;
  std::unique_ptr<cImage> child;
  sLabelBackCell cells[LABEL_BCK_CELLS] = {};
  s32 cellCount = 0;
  s32 cellLifeTime = 1;
  s32 iteration = 0;
  u32 lastTime = 0;
};
