// What the description loader asks of the element classes: making an element of a type from its record, and the
// calls that follow the creation of some types and the lists some blocks carry. The page's own factory serves the
// game; tests put a recording one in its place.
#pragma once
#include "gui/MenuDescs.h"

class cMenuObject;
class cMenuPage;

class cMenuElementFactory {
 public:
  virtual ~cMenuElementFactory() = default;

  // `desc` is the record of the type (sCheatDesc for the cheat). Null when nothing was made.
  virtual cMenuObject* Create(cMenuPage* page, int type, const void* desc);

  virtual void SetInputLimit(cMenuObject* inputBox, int limit);
  virtual void SetPingPong(cMenuObject* image, int pingpong);
  virtual void SetInputLengthLimit(cMenuObject* menuLap, int limit);
  virtual void LoadRunningCode(cMenuObject* effect, const char* fileName, float speed);
  // Label-button backgrounds 0-3 (no focus up, focus up, no focus down, focus down).
  virtual void CreateBackground(cMenuObject* labelButton, int background);
  virtual void SetBackgroundColor(cMenuObject* labelButton, int background, u32 colour);
  virtual void SetBackgroundColumns(cMenuObject* labelButton, int background, int columns);
  virtual void SetBackgroundRows(cMenuObject* labelButton, int background, int rows);
  virtual void AddBackgroundCell(cMenuObject* labelButton, int background, const sMenuCell& cell);
  virtual void SetBaseColumns(cMenuObject* scrollBar, int columns) {}
  virtual void SetBaseRows(cMenuObject* scrollBar, int rows) {}
  virtual void AddBaseCell(cMenuObject* scrollBar, const sMenuCell& cell) {}
  virtual void AddCell(cMenuObject* imageGrid, const sMenuCell& cell);
  virtual void SetHeader(cMenuObject* listBox, const char* header) {}
  virtual void AddItem(cMenuObject* listBox, const char* row, int value) {}

  // The factory the controllers use unless they are given another.
  static cMenuElementFactory& Default();
};
