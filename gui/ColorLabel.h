// A line of text whose characters each carry their own colour, set by inline "§name§" tags; a leading "~d" picks
// the line's alignment. Made and owned by a text manager. Chat from other players passes through here, so the
// parser never reads past the text nor writes past its records.
#pragma once
#include "gui/Label.h"
#include "gui/MenuDescs.h"
#include "gui/MenuObject.h"
#include "gui/TextExtras.h"

struct sColouredChar {
  u8 ch = 0;
  u32 color = 0;
};

constexpr int COLOUR_TEXT_RECORDS = 256;  // 255 characters and the end record
constexpr int COLOUR_TAG_NAME_MAX = 255;  // a longer tag name is read on its first 255 characters
constexpr u8 COLOUR_TAG_SIGN = 0xA7;

class cColorLabel : public cMenuObject {
 public:
  struct sInit {
    const char* name = "Szoveg";
    const char* fontFile = "";
    const char* caption = "";
    cMenuObject* layer = nullptr;
    cVector position{};
    float width = 0, height = 0, size = 1, spacing = 0;
    s32 align = 0;
    u32 color = 0xFFFFFFFF;
    cVector texTopLeft{}, texBottomRight{};
  };

  void Init(const sInit& d);
  void Done() { chars[0] = {}; length = 0; }
  void LoadFont(const char* fileName);
  void SetText(const char* t);
  void SetColouredText(const sColouredChar* records);
  const sColouredChar* GetColouredText() const { return chars; }
  // Plain characters into out[capacity].
  void GetText(char* out, size_t capacity) const;
  float GetTextWidth(const char* t) const;
  // Each character in its own colour, placed as the labels place theirs (called by the text manager).
  void Render();
  void SetAlign(int a) {
    align = defaultAlign = a;
    Layout();
  }
  int GetAlign() const { return align; }
  int GetLength() const { return length; }
  void SetColor(u32 c) { color = c; }
  u32 GetColor() const { return color; }
  float GetAlignOffset() const { return alignOffset; }
  float GetJustifySpaceExtra() const { return justifySpaceExtra; }
  float GetJustifyGapExtra() const { return justifyGapExtra; }
  // Tests and the fuzz target lay text out with a synthetic font.
  void SetGlyph(int code, float x1, float y1, float x2, float y2);
  void SetSpacing(float s) { spacing = s; }
  void SetSize(float s) { size = s; }

  // Extras no owner drives yet: a delayed text, the Enter/M key handler, the alpha's pulse and fade, a spare value.
  void SetTextDelayed(const char* t, float seconds) { extras.SetDelayed(t, seconds); }
  void UpdateDelayedText();
  void OnKey(int key, int state) { extras.OnKey(*this, key, state); }
  int IsPressed() const { return extras.pressed; }
  void SetAutoUp(int a) { extras.autoUp = a; }
  int GetAutoUp() const { return extras.autoUp; }
  void PulseAlpha() { extras.PulseAlpha(); }
  void FadeInStep() { extras.FadeInStep(); }
  float GetAlpha() const { return extras.alpha; }
  void SetAlpha(float a) { extras.alpha = a; }
  void SetFading(int f) { extras.fading = f; }
  int IsFading() const { return extras.fading; }
  void SetSpare(int v) { extras.spare = v; }
  int GetSpare() const { return extras.spare; }
  // The colour of the character drawn last.
  u32 GetDrawColor() const { return drawColor; }
  void SetDrawColor(u32 c) { drawColor = c; }

  // Parses t into out[COLOUR_TEXT_RECORDS] (always ended by a 0 record); returns the alignment code, or -1 when t
  // has none.
  static int Parse(const char* t, u32 color, sColouredChar* out);
  // Colour of a tag name of n bytes (n already cut to COLOUR_TAG_NAME_MAX).
  static u32 TagColor(const char* name, size_t n, u32 labelColor);
  // Index of the section sign closing the tag opened at t[i], or -1 when none closes it (a lone sign is a character).
  static long TagEnd(const char* t, long i);
  // Coloured texts of at most COLOUR_TEXT_RECORDS records: their character count, a copy (always ended), and
  // their plain characters into out[capacity].
  static int CountRecords(const sColouredChar* records);
  static void CopyRecords(sColouredChar* out, const sColouredChar* records);
  static void ToPlain(const sColouredChar* records, char* out, size_t capacity);
  // The hexadecimal number after the first two characters ("0x") of text[0..n), read up to the first non-digit.
  static u32 ReadHex(const char* text, size_t n);

 private:
  void Layout();
  float GlyphWidth(u8 c) const;

  sColouredChar chars[COLOUR_TEXT_RECORDS] = {};
  float glyphs[LABEL_GLYPHS][4] = {};
  s32 glyphIndex[COLOUR_TEXT_RECORDS] = {};
  float size = 1;
  s32 length = 0;
  s32 align = 0, defaultAlign = 0;
  float alignOffset = 0, spacing = 0;
  u32 color = 0xFFFFFFFF;
  s32 spaceCount = 0;
  float justifySpaceExtra = 0, justifyGapExtra = 0;
  u32 drawColor = 0;
  sTextExtras extras;
};
