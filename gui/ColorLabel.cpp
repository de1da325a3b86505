/*
 * Turns tagged text into records of one character and one colour each, measures the line and draws
 * it glyph by glyph. SetText parses into the label's own records and hands them to
 * SetColouredText, which derives the length, glyph indices and space count and calls Layout;
 * Render only reads these results. Setters that skip Layout, such as those for size and spacing,
 * leave the old alignment until the next text, font or alignment call.
 */
#include "gui/ColorLabel.h"

#include <cstring>

#include "gui/Layer.h"
#include "gui/LayerManager.h"
#include "gui/MenuUtils.h"
#include "kernel/Log.h"

namespace {
float ScaleX() {
  float sx, sy;
  GetMenuScreenScale(800, 600, &sx, &sy);
  return sx;
}
int HexDigit(u8 c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// The search starts behind the opening sign, so an empty tag closes at i + 1.
long cColorLabel::TagEnd(const char* t, long i) {
  const char* close = std::strchr(t + i + 1, static_cast<char>(COLOUR_TAG_SIGN));
  return close ? static_cast<long>(close - t) : -1;
}

// An empty name returns to the label's own colour. Names match exactly, case included, and by
// length first because the name is not ended by a 0.
u32 cColorLabel::TagColor(const char* name, size_t n, u32 labelColor) {
  static const struct {
    const char* name;
    u32 color;
  } named[] = {{"clRed", 0xFFFF0000}, {"clGreen", 0xFF00FF00}, {"clBlue", 0xFF0000FF}, {"clWhite", 0xFFFFFFFF}};
  if (n == 0) return labelColor;
  for (const auto& e : named)
    if (std::strlen(e.name) == n && std::memcmp(e.name, name, n) == 0) return e.color;
  return ReadHex(name, n);  // "0x" and AARRGGBB
}

// Short numbers are not filled up: "0xFF" gives 0x000000FF, whose alpha is 0. Beyond eight digits
// the first ones are shifted out.
u32 cColorLabel::ReadHex(const char* text, size_t n) {
  u32 v = 0;
  for (size_t i = 2; text && i < n; ++i) {
    const int d = HexDigit(static_cast<u8>(text[i]));
    if (d < 0) break;
    v = (v << 4) | static_cast<u32>(d);
  }
  return v;
}

// Stops at 255 even without an end record, so the result is always a valid index for one. Null
// counts as empty.
int cColorLabel::CountRecords(const sColouredChar* records) {
  int n = 0;
  while (records && n < COLOUR_TEXT_RECORDS - 1 && records[n].ch) ++n;
  return n;
}

// out needs room for the count plus the end record, which keeps the source's end colour. A null
// source writes just an end record of colour 0.
void cColorLabel::CopyRecords(sColouredChar* out, const sColouredChar* records) {
  if (!out) return;
  const int n = CountRecords(records);
  for (int i = 0; i < n; ++i) out[i] = records[i];
  out[n] = sColouredChar{0, records ? records[n].color : 0u};
}

void cColorLabel::ToPlain(const sColouredChar* records, char* out, size_t capacity) {
  if (!out || capacity == 0) return;
  size_t i = 0;
  for (; records && i + 1 < capacity && i < COLOUR_TEXT_RECORDS - 1 && records[i].ch; ++i)
    out[i] = static_cast<char>(records[i].ch);
  out[i] = 0;
}

void cColorLabel::UpdateDelayedText() {
  if (const char* due = extras.TakeDue()) SetText(due);
}

// With a white label, "~1§clRed§A§§B" returns 1 and gives a red A and a white B.
int cColorLabel::Parse(const char* t, u32 color, sColouredChar* out) {
  if (!t) t = "";
  int align = -1;
  long i = 0;
  if (t[0] == '~') {
    const char d = t[1];
    align = d >= '0' && d <= '9' ? d - '0' : 0;
    // The character after "~" is consumed even when it is no digit, which means alignment 0; a
    // lone "~" must not step over the text's end.
    i = d ? 2 : 1;
  }
  u32 current = color;
  int n = 0;
  // One record is held back for the end record, so longer text is cut at 255 characters.
  for (; t[i] && n < COLOUR_TEXT_RECORDS - 1; ++i) {
    const u8 c = static_cast<u8>(t[i]);
    if (c == COLOUR_TAG_SIGN) {
      const long end = TagEnd(t, i);
      if (end >= 0) {
        const size_t len = static_cast<size_t>(end - i - 1);
        current = TagColor(t + i + 1, len < COLOUR_TAG_NAME_MAX ? len : COLOUR_TAG_NAME_MAX, color);
        // Skips the whole tag, even where its name was cut; the loop's own step then passes the
        // closing sign.
        i = end;
        continue;
      }
    }
    out[n].ch = c;
    out[n].color = current;
    ++n;
  }
  out[n].ch = 0;
  out[n].color = current;
  return align;
}

void cColorLabel::Init(const sInit& d) {
  SetLayer(d.layer);
  LoadFont(d.fontFile);
  spacing = d.spacing;
  SetPosition(d.position.x, d.position.y, d.position.z);
  SetHeight(d.height);
  SetWidth(d.width);
  SetEnabled(true);
  SetVisible(true);
  SetScale(1, 1, 1);
  SetName(d.name);
  align = defaultAlign = d.align;
  size = d.size;
  color = d.color;
  extras = sTextExtras{};
  // Comes last, since parsing needs the colour and the layout needs font, width, size, spacing and
  // alignment.
  SetText(d.caption);
}

// An empty name keeps the glyphs already there. The line is measured again because its widths may
// have changed.
void cColorLabel::LoadFont(const char* fileName) {
  if (fileName && *fileName) cLabel::ReadGlyphFile(fileName, glyphs, "cColorLabel");
  Layout();
}

void cColorLabel::SetGlyph(int code, float x1, float y1, float x2, float y2) {
  if (code < 32 || code > 255) return;
  float* g = glyphs[code - 32];
  g[0] = x1, g[1] = y1, g[2] = x2, g[3] = y2;
}

void cColorLabel::SetText(const char* t) {
  const int a = Parse(t, color, chars);
  // Without a "~" code the default returns, so one text's alignment does not stick to the next.
  align = a >= 0 ? a : defaultAlign;
  SetColouredText(chars);
}

// The label's own records are accepted and used in place, as SetText does; null empties the line.
// The alignment is left as it was.
void cColorLabel::SetColouredText(const sColouredChar* records) {
  if (records != chars) {
    CopyRecords(chars, records);
  } else {
    chars[CountRecords(chars)].ch = 0;
  }
  length = CountRecords(chars);
  spaceCount = 0;
  for (int i = 0; i < length; ++i) {
    const u8 c = chars[i].ch;
    if (c == ' ') ++spaceCount;
    if (c < 32) logWrite("cColorLabel: Hibás karakter: %c (%i)!", c, c);
    // Characters below 32 share entry 0 with the space, though they are not counted as spaces for
    // justifying.
    glyphIndex[i] = c < 32 ? 0 : c - 32;
  }
  Layout();
}

void cColorLabel::GetText(char* out, size_t capacity) const {
  ToPlain(chars, out, capacity);
}

// Has to match the advance in Render, or centred and right-aligned lines sit off their place.
float cColorLabel::GlyphWidth(u8 c) const {
  const float* g = glyphs[c < 32 ? 0 : c - 32];
  return (g[2] - g[0]) * size * ScaleX();
}

// Alignment 0 starts at the position, 1 is centred on it, 3 is justified and any other code ends
// there. Justifying gives three quarters of the free width to the spaces and one quarter to the
// other characters: 40 free with 13 characters, 2 of them spaces, makes 15 per space and 1 per
// gap. A line that is too wide gets negative extras and is drawn tighter.
void cColorLabel::Layout() {
  float w = 0;
  for (int i = 0; i < length; ++i) {
    w += GlyphWidth(chars[i].ch);
    if (align != 3) w += spacing;
  }
  const float free = GetWidth() - w;
  // A divisor that is not positive leaves no room to share: the extra advance is 0, as for labels.
  justifySpaceExtra = spaceCount > 0 ? 0.75f * free / static_cast<float>(spaceCount) : 0;
  // The last character needs no gap behind it, hence the 1 taken off.
  const int gaps = length - spaceCount - 1;
  justifyGapExtra = gaps > 0 ? 0.25f * free / static_cast<float>(gaps) : 0;
  alignOffset = align == 0 || align == 3 ? 0 : (align == 1 ? w / 2 : w);
}

// Skips the alignment code and tags just as Parse does, and has to change along with it. Spacing
// is counted after the last character too, and text beyond 255 characters is still measured.
float cColorLabel::GetTextWidth(const char* t) const {
  if (!t || !*t) return 0;
  long i = 0;
  if (t[0] == '~') i = t[1] ? 2 : 1;
  float w = 0;
  for (; t[i]; ++i) {
    const u8 c = static_cast<u8>(t[i]);
    if (c == COLOUR_TAG_SIGN) {
      const long end = TagEnd(t, i);
      if (end >= 0) {
        i = end;
        continue;
      }
    }
    if (c >= 32) w += GlyphWidth(c) + spacing;
  }
  return w;
}

void cColorLabel::Render() {
  cLayer* target = dynamic_cast<cLayer*>(layer);
  if (!target || !IsShown() || target->layerIndex == -1) return;
  float sx, sy;
  GetMenuScreenScale(800, 600, &sx, &sy);
  cVector p = position;
  if (parent) p = p + parent->GetPosition();
  // The label's height is a factor on the glyph's texel height, not a size in itself.
  const float gw = sx * size, gh = GetHeight() * size * sy;
  const float tw = static_cast<float>(target->GetTextureWidth()), th = static_cast<float>(target->GetTextureHeight());
  const float y = scale.y * p.y + pageOffset.y;
  const float z = scale.z * p.z + pageOffset.z;
  float pen = -alignOffset;
  for (int i = 0; i < length; ++i) {
    const float* g = glyphs[glyphIndex[i]];
    const float w = (g[2] - g[0]) * gw, h = (g[3] - g[1]) * gh;
    // The label's scale moves the glyphs but does not resize them.
    const float x = (pen + p.x) * scale.x + pageOffset.x;
    const float u1 = tw != 0 ? g[0] / tw : 0, u2 = tw != 0 ? g[2] / tw : 0;
    const float v1 = th != 0 ? g[1] / th : 0, v2 = th != 0 ? g[3] / th : 0;
    const u32 c = drawColor = chars[i].color;
    // y is the lower edge of the glyph, so it takes v2, the bottom of the glyph in the texture.
    cLayerManager::AddVertex(x, y, z, c, u1, v2, target->layerIndex);
    cLayerManager::AddVertex(x + w, y, z, c, u2, v2, target->layerIndex);
    cLayerManager::AddVertex(x + w, y + h, z, c, u2, v1, target->layerIndex);
    cLayerManager::AddVertex(x, y + h, z, c, u1, v1, target->layerIndex);
    // Justified lines leave out the fixed spacing, as Layout did when it measured the free width.
    pen += align == 3 ? w + (chars[i].ch == ' ' ? justifySpaceExtra : justifyGapExtra) : w + spacing;
  }
}
