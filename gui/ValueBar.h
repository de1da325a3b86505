// A value 0..100 changed with the left and right arrow keys. Its templates are kept, but it draws nothing: the
// vertex array its drawing would need is never made.
#pragma once
#include "gui/MenuObject.h"

class cRender;
struct sTexture;

class cValueBar : public cMenuObject {
 public:
  ~cValueBar() override { Release(); }
  void Init(const char* elementName, const char* texture1, const char* texture2, float x, float y, float z,
            float w, float h);
  void Release();
  void Process() {}
  void OnKey(int key, int action, int shift);
  // Texture rows of the bar and the knob (a texture of three rows); without a vertex array nothing is written.
  void SetVertices(int first, int row);
  void Pulse();
  int GetValue() const { return value; }
  void SetValue(int v) { value = v < 0 ? 0 : (v > 100 ? 100 : v); }
  const sMenuVertex* GetTemplate() const { return corners; }

 private:
  cRender* render = nullptr;
  int shader = -1;
  sTexture* textures[2] = {};
  s32 value = 0;
  sMenuVertex corners[8] = {};
};
