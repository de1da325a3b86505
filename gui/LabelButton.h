// A label with up to five image-grid backgrounds, one for each of its states; text, font, keys, mouse and the
// pressed state are the label's.
#pragma once
#include <memory>

#include "gui/ImageGrid.h"
#include "gui/Label.h"

constexpr int LABEL_BUTTON_BACKGROUNDS = 5;

class cLabelButton : public cLabel {
 public:
  cLabelButton() = default;
  ~cLabelButton() override;

  void InitExtra(const sLabelDesc& desc) override;
  void DrawBackground() override;
  void ReleaseExtra() override;

  // States 0-4: no focus up, focus up, no focus down, focus down, disabled. Other states do nothing.
  void CreateBackground(int state);
  void SetBackgroundColor(int state, u32 colour);
  void SetBackgroundColumns(int state, int n);
  void SetBackgroundRows(int state, int n);
  void AddBackgroundCell(int state, const sImageGridCell& cell, int cellHeight, int cellWidth);
  cImageGrid* GetBackground(int state) const;

 private:
  std::unique_ptr<cImageGrid> backgrounds[LABEL_BUTTON_BACKGROUNDS];
};
