// The scroll bar as the elements inside its visible band see it: the band's top and bottom on the menu plane and
// the bar's current value. The bar's own drawing and input come with the scroll bar element.
#pragma once
#include "gui/MenuObject.h"

class cScrollBar : public cMenuObject {
 public:
  // The band of the menu plane the bar's contents show in: {top, bottom}.
  const float* GetBand() const { return band; }
  void SetBand(float top, float bottom) {
    band[0] = top;
    band[1] = bottom;
  }
  int GetValue() const { return value; }
  void SetValue(int v) { value = v; }

 protected:
  float band[2] = {50, -50};
  s32 value = 0;
};
