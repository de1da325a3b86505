// What the page needs of a minimap icon. The icon itself shows a game record and belongs to the HUD above this
// layer; the page only adds it, draws it each frame, asks whether it animates and releases it.
#pragma once
#include "gui/MenuObject.h"

class cMinimapIconElement : public cMenuObject {
 public:
  virtual void Render() = 0;
  virtual void Release() = 0;
  // Non-zero while a move or fade runs.
  virtual int GetAnimState() const = 0;
  // The kind of the bound record, -1 without one.
  virtual int GetOwnerKind() const = 0;
  // Places the icon (a Render) and gives the centre of the quad it drew on the menu plane.
  virtual void GetScreenPosition(cVector* out) = 0;
};
