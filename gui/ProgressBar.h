// A row of equal cells of which the first ones show as filled: the upper half of its texture is the empty cell,
// the lower half the filled one. It can pulse its alpha.
#pragma once
#include "gui/MenuObject.h"
#include "gui/MenuQuad.h"

struct sProgressBarDesc;

// A cell count from a file beyond this would stall every frame in draw calls.
constexpr int PROGRESSBAR_MAX_CELLS = 256;

class cProgressBar : public cMenuObject {
 public:
  void Init(const sProgressBarDesc& desc);
  void Release() { quad.Release(); }
  void Render();
  using cMenuObject::SetPosition;
  // The filled cells.
  void SetPosition(int cells) { filled = cells; }
  int GetFilled() const { return filled; }
  void SetCellCount(int count);
  int GetCellCount() const { return cellCount; }
  void SetFlash(int f) { flash = f; }
  void ReloadTexture() { quad.ReloadTexture(); }
  // The pulse alpha into the template, without drawing.
  void Pulse();
  // The cell quad as the last cell was drawn.
  const sMenuVertex* GetTemplate() const { return corners; }

 private:
  u32 PulseColour() const;

  cMenuQuad quad;
  sMenuVertex corners[4] = {};
  s32 filled = 0;
  s32 cellCount = 0;
  u32 color = 0;
  s32 flash = 0;
};
