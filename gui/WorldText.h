// A text meant to stand upright in the 3D scene: it carries its own font texture and glyph table, lays its line
// out like the labels and prepares one textured glyph quad at a time. Nothing creates or draws it yet.
#pragma once
#include "gui/Label.h"
#include "gui/MenuObject.h"
#include "gui/TextExtras.h"

struct sTexture;

constexpr int WORLD_TEXT_NAME = 25;   // 24 characters and the end
constexpr int WORLD_TEXT_SIZE = 256;  // 255 characters and the end

class cWorldText : public cMenuObject {
 public:
  struct sInit {
    const char* name = "";
    const char* text = "";
    const char* textureFile = "";
    const char* fontFile = "";
    float x = 0, y = 0, z = 0;
    float height = 0, size = 1, spacing = 0;
    s32 tabStop = 0;
    s32 extraValue = 0;
  };

  void Init(const sInit& d);
  void LoadFont(const char* fileName);
  void SetText(const char* t);
  void Layout();
  // The shared glyph quad's texture coordinates from glyph `glyph` and its colour.
  void SetGlyphQuad(int glyph, u32 colour);
  static const sMenuVertex* GetGlyphQuad();
  void SetTextDelayed(const char* t, float seconds);
  void UpdateDelayedText();

  // Enter toggles or, with auto-up, follows the key; the release raises a click; M inverts auto-up.
  void OnKey(int key, int state) { extras.OnKey(*this, key, state); }
  void SetAutoUp(int a) { extras.autoUp = a; }
  void SetPressed() { extras.pressed = 1; }
  void ClearPressed() { extras.pressed = 0; }
  void PulseAlpha() { extras.PulseAlpha(); }
  void FadeInStep() { extras.FadeInStep(); }

  const char* GetNameCopy() const { return nameCopy; }
  const char* GetText() const { return text; }
  float GetAlpha() const { return extras.alpha; }
  void SetFading(int f) { extras.fading = f; }
  int IsFading() const { return extras.fading; }
  void SetAlign(int a) { align = a; }
  int GetAlign() const { return align; }
  void SetSize(float s) { size = defaultSize = s; }
  void SetExtraValue(int v) { extraValue = v; }
  void SetSpare(int v) { extras.spare = v; }
  int GetSpare() const { return extras.spare; }
  int AlwaysOne() const { return 1; }
  void Unused1() {}
  void Unused2() {}
  int GetLength() const { return length; }
  float GetAlignOffset() const { return alignOffset; }
  int IsPressed() const { return extras.pressed; }
  sTexture* GetTexture() const { return texture; }
  // Tests lay text out with a synthetic font.
  void SetGlyph(int code, float x1, float y1, float x2, float y2);

 private:
  char textureName[WORLD_TEXT_SIZE] = {};
  char nameCopy[WORLD_TEXT_NAME] = {};
  char text[WORLD_TEXT_SIZE] = {};
  float size = 1, defaultSize = 1;
  s32 length = 0;
  s32 align = 1;
  float glyphs[LABEL_GLYPHS][4] = {};
  s32 glyphIndex[WORLD_TEXT_SIZE] = {};
  float alignOffset = 0;
  float spacing = 0;
  s32 extraValue = 0;
  sTextExtras extras;
  sTexture* texture = nullptr;
  float* nearPlane = nullptr;
  float* farPlane = nullptr;
};
