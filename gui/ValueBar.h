// A value 0..100 changed with the left and right arrow keys, drawn as a bar with a knob at the value. Each texture
// holds three rows: plain, with the focus, disabled.
#pragma once
#include "gui/MenuObject.h"
#include "gui/MenuQuad.h"

class cValueBar : public cMenuObject {
 public:
  ~cValueBar() override { Release(); }
  // The bar is `w` by `h` menu units, centred on (x, y); texture1 is the bar's, texture2 the knob's.
  void Init(const char* elementName, const char* texture1, const char* texture2, float x, float y, float z,
            float w, float h);
  void Release();
  void Process();
  // A key that moves the value raises MENU_EVENT_CHANGED, so a page can apply the new level.
  void OnKey(int key, int action, int shift);
  // The texture row of both quads (bar and knob).
  void SetVertices(int first, int row);
  void Pulse();
  void ReloadTextures();
  int GetValue() const { return value; }
  void SetValue(int v) { value = v < 0 ? 0 : (v > 100 ? 100 : v); }
  // The bar's four corners, then the knob's, as last written.
  const sMenuVertex* GetTemplate() const { return corners[0]; }

 private:
  cMenuQuad quads[2];  // bar, knob
  s32 value = 0;
  sMenuVertex corners[2][4] = {};
};
