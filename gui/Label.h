// One line of text in a glyph font, drawn into the element's layer; the base of the label family (input box,
// key-name box, label button), which fill the five operations after the element's own.
#pragma once
#include "gui/MenuDescs.h"
#include "gui/MenuObject.h"

class cMenuPage;

constexpr int LABEL_GLYPHS = 256;
constexpr int LABEL_MAX_LENGTH = 256;

class cLabel : public cMenuObject {
 public:
  cLabel() = default;
  ~cLabel() override { Done(); }

  virtual void InitExtra(const sLabelDesc& desc) {}
  virtual void DrawBackground() {}
  virtual void Unused() {}
  virtual void OnCaptionChanged() {}
  virtual void ReleaseExtra() {}

  void Init(const sLabelDesc& desc);
  void Done();
  // Glyph rectangles x1, y1, x2, y2 for codes 32 on; at most 256 groups, an incomplete last group is dropped.
  void LoadFont(const char* fileName);
  // The glyph file reader the colour labels share; false when the file is missing (the table is left as it was).
  static bool ReadGlyphFile(const char* fileName, float (&out)[LABEL_GLYPHS][4], const char* owner);
  void SetCaption(const char* t);
  const char* GetCaption() const { return caption ? caption : ""; }
  const char* GetText() const { return text ? text : ""; }
  void SetCaptionDelayed(const char* t, float seconds);
  void UpdateDelayedCaption();
  void SetAlign(int mode) {
    align = mode;
    Layout();
  }
  int GetAlign() const { return align; }
  void SetColor(u32 c) { color = c; }
  void SetHiColor(u32 c) { hiColor = c; }
  u32 GetColor() const { return color; }
  u32 GetHiColor() const { return hiColor; }
  // 0..256; a longer text is cut at once, the rest follows with the next caption.
  void SetLengthLimit(int n);
  int GetLengthLimit() const { return lengthLimit; }
  bool IsCharAllowed(char c) const;
  float GetTextWidth(const char* t) const;
  float GetCaptionWidth() const { return textWidth; }
  cMenuPage* GetPage() const { return page; }
  void SetInMouseLength(int n) { inMouseLength = n; }
  void GetDescriptor(sLabelDesc* out) const { *out = descriptor; }
  void SetPressed(int p) { pressed = p; }
  void ClearPressed() { pressed = 0; }
  int IsPressed() const { return pressed; }
  void SetAutoUp(int a) { autoUp = a; }
  int GetAutoUp() const { return autoUp; }
  int GetGroupId() const { return groupId; }
  void SetSpare(int v) { spare = v; }
  int GetSpare() const { return spare; }
  void SetSpare2(int v) { spare2 = v; }
  void RefreshFromMenuLap() {}
  int HitTest(float x, float y) const { return HitTestBand(x, y, 1.0f); }
  // The hit test with a vertical band of `heightShare` of the text height (the key-name box takes half).
  int HitTestBand(float x, float y, float heightShare) const;
  void OnKey(int key, int state);
  void OnMouseButton(float x, float y, int button, int action);
  void Render(float mouseX, float mouseY, int buttons);
  // The glyph a character code is drawn with (codes below 32 take glyph 0).
  const float* GetGlyph(int code) const { return glyphs[(code & 0xFF) < 32 ? 0 : (code & 0xFF) - 32]; }
  float GetAlignOffset() const { return alignOffset; }
  u32 GetDrawColor() const { return drawColor; }

  u8 pulsing = 0;
  u8 blinkLast = 0;

 protected:
  void Layout();
  cVector BasePoint() const;  // position with the parent's and the scroll shift

  s32 align = 0;
  s32 spaceCount = 0;
  float justifySpaceUnit = 0, justifyGapUnit = 0;
  s32 autoUp = 1;
  char text[LABEL_MAX_LENGTH + 1] = {};
  char caption[LABEL_MAX_LENGTH + 1] = {};
  float glyphs[LABEL_GLYPHS][4] = {};
  s32 glyphIndex[LABEL_GLYPHS] = {};
  char pendingCaption[LABEL_MAX_LENGTH + 1] = {};
  char charset[256] = {};
  float size = 1;
  s32 length = 0;
  s32 spare = 0, spare2 = 0;
  float alignOffset = 0;
  float spacing = 0;
  s32 pressed = 0;
  u32 drawColor = 0, color = 0, hiColor = 0;
  s32 upcase = 0;
  float pendingDelay = 0, pendingStart = 0;
  s32 pendingActive = 0;
  float textWidth = 0;
  cMenuPage* page = nullptr;
  s32 tooltipShown = 0;
  s32 inMouseLength = 0;
  sLabelDesc descriptor{};
  float justifySpaceFactor = 1, justifyExtra = 0;
  cMenuObject* grLayer = nullptr;
  s32 groupId = 0;
  s32 shadow = 0;
  s32 textXOffset = 0, textYOffset = 0;
  s32 lengthLimit = 128;
  bool hasText = false;
};
