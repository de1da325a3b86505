// What the vertical and the horizontal scroll bar share: the seven pictures (four borders and two arrows that are
// only placed and hit-tested, and the slider that is drawn), the "Base" grid that carries the bar's look, the value
// label, the press and hold state of the mouse, and the base operations of the description's "base" list.
#pragma once
#include <memory>

#include "gui/MenuObject.h"

class cImage;
class cImageGrid;
class cMenuPage;
struct sImageGridCell;

class cScrollBarBase : public cMenuObject {
 public:
  enum ePart { BORDER_LEFT, BORDER_RIGHT, BORDER_TOP, BORDER_BOTTOM, ARROW_FEL, ARROW_LE, SLIDER, PART_COUNT };

  cScrollBarBase();
  ~cScrollBarBase() override;

  void Release();
  // Slot 0 only keeps the byte: the bar draws at any opacity.
  void SetOpacity(int value) override { opacityByte = static_cast<u8>(value); }
  void OnLayerChanged() override;

  // The "Base" grid is grid 0; the bars have no other, so other indices do nothing.
  void AddBaseCell(int grid, const sImageGridCell& cell, int cellHeight, int cellWidth);
  void SetBaseRows(int grid, int n);
  void SetBaseColumns(int grid, int n);
  const cVector& GetButtonsUL() const { return buttonsUL; }

  cImage* GetPart(int part) const { return part >= 0 && part < PART_COUNT ? parts[part].get() : nullptr; }
  cImageGrid* GetBase() const { return base.get(); }
  cMenuObject* GetValueLabel() const { return label; }
  int IsCaptured() const { return captured; }
  u8 GetOpacityByte() const { return opacityByte; }

 protected:
  // One row of a bar's picture table: name, texel rectangle, position, size in virtual pixels, angle, and whether
  // the picture hangs on the bar (the slider does not).
  struct sPartDesc {
    const char* name;
    float left, top, right, bottom;
    float x, y, width, height;
    float angle;
    bool child;
  };
  void MakeParts(const sPartDesc (&table)[PART_COUNT], u32 colour, cMenuObject* partLayer, cMenuObject* scroll);
  void MakeBase(float x, float y, cMenuObject* gridLayer, cMenuObject* scroll);
  bool OnPart(int part) const;  // the pointer is on that picture
  // A value dragged to: a degenerate track (NaN or a huge quotient) gives the fallback instead of an integer
  // conversion out of range.
  static int DraggedValue(float v, int fallback) { return v > -2e9f && v < 2e9f ? static_cast<int>(v) : fallback; }
  void ShowValue(int value);
  void UpdateHeld();
  // Shows the tooltip while the page is active and the pointer is in the track or on an arrow.
  void UpdateBarTooltip(bool inTrack);
  // A press in the track or on an arrow captures the mouse; any other action lets it go.
  void PressOnBar(bool inTrack, float x, float y, int action);

  u8 opacityByte = 255;
  std::unique_ptr<cImage> parts[PART_COUNT];
  std::unique_ptr<cImageGrid> base;
  cMenuObject* label = nullptr;
  s32 held = 0;
  s32 captured = 0;
  cVector buttonsUL{0, 0, 0};
  cMenuPage* page = nullptr;
  s32 tooltipShown = 0;
  u32 lastTime = 0;
};
