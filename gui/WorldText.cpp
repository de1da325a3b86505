/*
 * Turns a text into glyph table indices, measures the line for its alignment and fills a quad with
 * one glyph's texture coordinates. SetText stores the indices that Layout reads, so Layout has to
 * run again after the text, size or alignment changes. The quad is shared by all world texts and
 * holds only the glyph set last.
 */
#include "gui/WorldText.h"

#include "Graphics_Engine/Render.h"
#include "Graphics_Engine/TextureManager.h"
#include "gui/MenuUtils.h"
#include "kernel/TextField.h"
#include "kernel/Variables.h"

namespace {
sMenuVertex GlyphQuad[4] = {{-0.5f, 1, 0, 0, 0, -1, 0xFFFFFFFF, 0, 0},
                            {-0.5f, 0, 0, 0, 0, -1, 0xFFFFFFFF, 0, 0},
                            {0.5f, 1, 0, 0, 0, -1, 0xFFFFFFFF, 0, 0},
                            {0.5f, 0, 0, 0, 0, -1, 0xFFFFFFFF, 0, 0}};
}  // namespace

const sMenuVertex* cWorldText::GetGlyphQuad() { return GlyphQuad; }

void cWorldText::Init(const sInit& d) {
  SetEvent(MENU_EVENT_NONE);
  LoadFont(d.fontFile);
  spacing = d.spacing;
  SetPosition(d.x, d.y, d.z);
  SetHeight(d.height);
  SetEnabled(true);
  SetTabStop(d.tabStop != 0);
  SetVisible(true);
  SetFocus(false);
  SetName(d.name);
  CopyTextField(nameCopy, d.name ? d.name : "");
  size = defaultSize = d.size;
  align = 1;
  // Drops any delayed text, pressed state or fade left from an earlier use.
  extras = sTextExtras{};
  extraValue = d.extraValue;
  SetText(d.text);
  CopyTextField(textureName, d.textureFile ? d.textureFile : "");
  SetScale(1, 1, 1);
  SetParent(nullptr);
  auto* render = static_cast<cRender*>(cVariables::GetPtr("System.Render"));
  // Without a renderer or a texture name this stays null, and SetGlyphQuad then writes zero
  // coordinates.
  texture = render && textureName[0] ? render->LoadTexture(textureName, TEXTURE_KEEPSIZE) : nullptr;
  cVariables::GetFloatPointer("Camera.NearPlane", &nearPlane);
  cVariables::GetFloatPointer("Camera.FarPlane", &farPlane);
}

void cWorldText::LoadFont(const char* fileName) {
  if (fileName && *fileName) cLabel::ReadGlyphFile(fileName, glyphs, "cWorldText");
}

void cWorldText::SetGlyph(int code, float x1, float y1, float x2, float y2) {
  // The table starts at the space character, so code 65 is stored at index 33.
  if (code < 32 || code > 255) return;
  float* g = glyphs[code - 32];
  g[0] = x1, g[1] = y1, g[2] = x2, g[3] = y2;
}

void cWorldText::SetText(const char* t) {
  CopyTextField(text, t ? t : "");
  length = 0;
  while (text[length]) {
    // The unsigned cast keeps characters above 127 positive: byte 233 becomes index 201. Control
    // characters use glyph 0, the space.
    const u8 c = static_cast<u8>(text[length]);
    glyphIndex[length] = c < 32 ? 0 : c - 32;
    ++length;
  }
}

void cWorldText::Layout() {
  float sx = 1;
  GetMenuScreenScale(800, 600, &sx, nullptr);
  // While focused, the last character (the caret's place) does not count, as in the labels.
  const int n = HasFocus() && type != MENU_TYPE_LABEL && length > 0 ? length - 1 : length;
  float w = 0;
  for (int i = 0; i < n; ++i) {
    const float* g = glyphs[glyphIndex[i]];
    // A glyph 10 texels wide at size 0.1, with sx 1 and spacing 0.05, adds 1.05.
    w += (g[2] - g[0]) * size * sx + spacing;
  }
  alignOffset = align == 0 ? 0 : align == 1 ? w / 2 : w;
}

void cWorldText::SetGlyphQuad(int glyph, u32 colour) {
  if (glyph < 0 || glyph >= LABEL_GLYPHS) glyph = 0;
  const float* g = glyphs[glyph];
  const float tw = texture ? static_cast<float>(texture->width) : 0;
  const float th = texture ? static_cast<float>(texture->height) : 0;
  const float u1 = tw != 0 ? g[0] / tw : 0, u2 = tw != 0 ? g[2] / tw : 0;
  const float v1 = th != 0 ? g[1] / th : 0, v2 = th != 0 ? g[3] / th : 0;
  // The order follows the quad's corners: left top, left bottom, right top, right bottom.
  const float us[4] = {u1, u1, u2, u2}, vs[4] = {v1, v2, v1, v2};
  for (int i = 0; i < 4; ++i) {
    GlyphQuad[i].u = us[i];
    GlyphQuad[i].v = vs[i];
    GlyphQuad[i].colour = colour;
  }
}

void cWorldText::SetTextDelayed(const char* t, float seconds) { extras.SetDelayed(t, seconds); }

void cWorldText::UpdateDelayedText() {
  // A delayed text appears only when this is called after its time has come.
  if (const char* due = extras.TakeDue()) SetText(due);
}
