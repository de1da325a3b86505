/*
 * Lays out and draws a line of text as textured quads, one per character, from a table of glyph
 * rectangles read from a font file. SetCaption turns the text into glyph indices and Layout
 * measures them; Render and HitTestBand then work on these stored results, so a change of font,
 * size or alignment shows in the measures only after another Layout. Glyph files are cached for
 * all labels behind one lock. Init has to set font, size and alignment before the caption, and
 * calls the derived class's InitExtra after it.
 */
#include "gui/Label.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "gui/Image.h"
#include "gui/Layer.h"
#include "gui/LayerManager.h"
#include "gui/MenuPage.h"
#include "gui/MenuUtils.h"
#include "gui/ScrollBar.h"
#include "kernel/Events.h"
#include "kernel/File.h"
#include "kernel/FileManager.h"
#include "kernel/FileParser.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"

namespace {

constexpr int KEY_ENTER = 0x1C;
constexpr int KEY_PAD_ENTER = 0x9C;
constexpr int KEY_M = 0x32;

// Glyph coordinates come from a file: anything not finite or beyond 65536 texels reads as 0.
float GlyphValue(const char* token) {
  const float v = MenuTextToFloat(token);
  // A NaN fails this comparison too and gives 0, while a test for values above the bound would let
  // it through.
  return std::fabs(v) <= 65536.0f ? v : 0.0f;
}

int ClampLimit(int n) { return n < 0 ? 0 : (n > LABEL_MAX_LENGTH ? LABEL_MAX_LENGTH : n); }

void Scales(float* sx, float* sy) { GetMenuScreenScale(800, 600, sx, sy); }

float Now() { return static_cast<float>(cGameEngine::SimulatedTime); }

// The tooltip monitor is a label: the image's tooltip pass reaches it through these.
void SetMonitor(cMenuObject* monitor, const char* t) {
  if (auto* label = dynamic_cast<cLabel*>(monitor)) label->SetCaption(t);
}
const char* GetMonitor(const cMenuObject* monitor) {
  const auto* label = dynamic_cast<const cLabel*>(monitor);
  return label ? label->GetCaption() : "";
}
const bool HooksSet = [] {
  cImage::SetMonitorCaption = SetMonitor;
  cImage::GetMonitorCaption = GetMonitor;
  return true;
}();

}  // namespace

void cLabel::Init(const sLabelDesc& d) {
  (void)HooksSet;
  descriptor = d;
  std::memset(glyphs, 0, sizeof glyphs);
  std::memset(glyphIndex, 0, sizeof glyphIndex);
  charset[0] = 0;
  // Makes the SetCaption below do its work even if the text equals one left from an earlier use.
  hasText = false;
  lengthLimit = ClampLimit(d.lengthLimit);
  page = d.page;
  grLayer = d.grLayer;
  groupId = d.groupId;
  InitCommon(d.name, d.group, d.layer, d.position);
  SetEvent(MENU_EVENT_NONE);
  // Comes before SetCaption, which takes the width of glyph 0 for its justify unit. Without a font
  // the glyphs stay zero and have no width.
  if (d.fontFile[0]) LoadFont(d.fontFile);
  spacing = d.spacing;
  SetHomePosition(d.position.x, d.position.y, d.position.z);
  SetOutPosition(d.outPosition.x, d.outPosition.y, d.outPosition.z);
  SetHeight(d.height);
  SetWidth(static_cast<float>(d.width));
  SetEnabled(d.enabled != 0);
  SetTabStop(d.tabStop != 0);
  SetVisible(true);
  SetFocus(false);
  upcase = d.upCase;
  CopyTextField(charset, d.charset);
  SetTextureLimits(d.texTopLeft, d.texBottomRight);
  SetOpacity(d.opacity);
  fadeHigh = d.opacity;
  fadeLow = d.opacityLow;
  spare2 = 0;
  align = d.align;
  size = d.size;
  autoUp = d.autoUp;
  color = d.color;
  hiColor = d.hiColor;
  SetCaption(d.caption);
  SetScale(1, 1, 1);
  // Comes after the caption, which cInputBox copies and cKeyNameBox replaces. Fields assigned
  // below this call, such as blinkLast and the tooltip, overwrite what a derived class put there.
  InitExtra(d);
  SetParent(nullptr);
  pendingActive = 0;
  tooltipShown = 0;
  SetTooltip(d.tooltip);
  SetTooltipMonitor(d.tooltipMonitor);
  yScroll = d.yScroll;
  inMouseLength = d.inMouseLength;
  pulsing = blinkLast = 0;
  shadow = d.shadow;
  textXOffset = d.textXOffset;
  textYOffset = d.textYOffset;
  if (d.slideCurve[0]) SetAnimCurve(d.slideCurve);
}

void cLabel::Done() {
  ReleaseExtra();
  text[0] = caption[0] = pendingCaption[0] = 0;
  hasText = false;
}

namespace {
// A glyph file as read: its bytes, the groups they gave and how the reading ended.
struct sGlyphRead {
  std::string name, bytes;
  int count = 0;
  bool tooMany = false, incomplete = false;
  float glyphs[LABEL_GLYPHS][4] = {};
};

void ParseGlyphs(sGlyphRead& read) {
  cFileParser parser;
  parser.Init(2048);
  parser.ParseBuffer(read.bytes.data(), int(read.bytes.size()));
  while (parser.GetToken(true)) {
    // Looked at only once another token has been found, so a file with exactly LABEL_GLYPHS groups
    // does not count as too long.
    if (read.count >= LABEL_GLYPHS) {
      read.tooMany = true;
      break;
    }
    float g[4];
    g[0] = GlyphValue(parser.Token());
    int n = 1;
    while (n < 4 && parser.GetToken(true)) g[n++] = GlyphValue(parser.Token());
    if (n < 4) {
      read.incomplete = true;
      break;
    }
    std::memcpy(read.glyphs[read.count++], g, sizeof g);
  }
  parser.Done();
}

// The glyph files read last, by name and bytes: the menus' 700-odd labels name one or two files, and turning the
// same thousand numbers from text for every label was a fifth of the start-up's own work. The bytes are still read
// and compared each time, so a file that changes is read anew.
constexpr size_t GLYPH_FILES_KEPT = 8;
std::mutex GlyphFilesLock;
std::vector<std::unique_ptr<sGlyphRead>> GlyphFiles;

// The caller holds GlyphFilesLock until it has finished with the result, since a later call may
// drop that entry. A file whose bytes have changed gets a second entry beside the old one. With
// eight entries kept, the one read first goes, however recently it was used.
const sGlyphRead& GlyphFile(const char* fileName, const void* data, int size) {
  const std::string_view bytes(static_cast<const char*>(data), data && size > 0 ? size_t(size) : 0);
  for (const auto& kept : GlyphFiles)
    if (kept->name == fileName && kept->bytes == bytes) return *kept;
  auto read = std::make_unique<sGlyphRead>();
  read->name = fileName;
  read->bytes = bytes;
  ParseGlyphs(*read);
  if (GlyphFiles.size() >= GLYPH_FILES_KEPT) GlyphFiles.erase(GlyphFiles.begin());
  GlyphFiles.push_back(std::move(read));
  return *GlyphFiles.back();
}
}  // namespace

bool cLabel::ReadGlyphFile(const char* fileName, float (&out)[LABEL_GLYPHS][4], const char* owner) {
  cFile* file = fileName ? cFileManager::Open(fileName, FILE_MODE_READ, "", 0) : nullptr;
  if (!file) return false;
  void* data = nullptr;
  const int size = file->GetData(&data);
  // Held to the end of the function, because `read` refers into the shared list. GlyphFile
  // compares or copies the bytes before the file is closed.
  const std::lock_guard<std::mutex> lock(GlyphFilesLock);
  const sGlyphRead& read = GlyphFile(fileName, data, size);
  cFileManager::Close(file);
  for (int i = 0; i < read.count; ++i) std::memcpy(out[i], read.glyphs[i], sizeof out[i]);
  if (read.tooMany)
    logWrite("*** %s::LoadFont - More than %d glyphs, the rest is not read: %s", owner, LABEL_GLYPHS, fileName);
  if (read.incomplete) logWrite("*** %s::LoadFont - Incomplete last glyph dropped: %s", owner, fileName);
  return true;
}

void cLabel::LoadFont(const char* fileName) {
  if (!ReadGlyphFile(fileName, glyphs, "cLabel")) logWrite("%s Not Found!!!", fileName);
  Layout();
  CopyTextField(descriptor.fontFile, fileName);
}

void cLabel::SetCaption(const char* t) {
  if (!t) t = "";
  if (hasText && std::strcmp(text, t) == 0) return;
  spaceCount = 0;
  const size_t n = std::strlen(t) < static_cast<size_t>(lengthLimit) ? std::strlen(t) : lengthLimit;
  std::memcpy(text, t, n);
  text[n] = 0;
  std::memcpy(caption, t, n);
  caption[n] = 0;
  hasText = true;
  if (upcase == 1)
    for (size_t i = 0; i < n; ++i) {
      const u8 c = static_cast<u8>(text[i]);
      // Lower-case letters lie 32 above their capitals in ASCII, and from 0xE0 also in
      // Windows-1251, so 0xE0 becomes 0xC0. Only `text` changes; `caption` keeps the given
      // spelling.
      if ((c >= 'a' && c <= 'z') || c >= 0xE0) text[i] = static_cast<char>(c - 32);
    }
  length = static_cast<s32>(n);
  for (s32 i = 0; i < length; ++i) {
    const u8 c = static_cast<u8>(text[i]);
    if (c == ' ') ++spaceCount;
    // The table starts at the space: code 32 is glyph 0 and 'A' (65) is glyph 33. Control
    // characters are drawn as a space.
    glyphIndex[i] = c < 32 ? 0 : c - 32;
  }
  justifySpaceUnit = spaceCount ? (glyphs[0][2] - glyphs[0][0]) / static_cast<float>(spaceCount) : 0;
  // Fewer than two other characters leave no gap to share (the plain formula is infinite there).
  const int others = length - spaceCount;
  justifyGapUnit = others >= 2 ? 1.0f / static_cast<float>(others - 1) : 0;
  Layout();
  OnCaptionChanged();
}

// The clock counts milliseconds: set at 5000 with 2 seconds, the caption changes at the first
// check from 7000 on. A second call replaces the waiting caption; a plain SetCaption does not
// cancel it.
void cLabel::SetCaptionDelayed(const char* t, float seconds) {
  CopyTextField(pendingCaption, t);
  pendingDelay = seconds;
  pendingStart = Now();
  pendingActive = 1;
}

void cLabel::UpdateDelayedCaption() {
  if (pendingActive && (Now() - pendingStart) * 0.001f >= pendingDelay) {
    pendingActive = 0;
    SetCaption(pendingCaption);
  }
}

void cLabel::SetLengthLimit(int n) {
  lengthLimit = ClampLimit(n);
  // Cuts only `text`; the length, the glyph indices and `caption` stay until the next SetCaption.
  if (static_cast<int>(std::strlen(text)) > lengthLimit) text[lengthLimit] = 0;
  hasText = false;  // the next caption is set even when equal
}

bool cLabel::IsCharAllowed(char c) const { return !charset[0] || std::strchr(charset, c) != nullptr; }

void cLabel::Layout() {
  float sx, sy;
  Scales(&sx, &sy);
  int count = length;
  // In a focused element other than a plain label the last character is the caret's place. It is
  // left out so that the caret's width does not shift centred or right-aligned text.
  if (HasFocus() && type != MENU_TYPE_LABEL && count > 0) --count;
  float w = 0;
  for (int i = 0; i < count; ++i) {
    const float* g = glyphs[glyphIndex[i]];
    w += (g[2] - g[0]) * size * sx;
    if (align != 3) w += spacing;
  }
  w -= spacing;
  textWidth = w;
  // Justified text gives a quarter of the free width to the gaps between letters. With 80 free and
  // three characters that are not spaces, justifyGapUnit is 1/2 and each gets 80 * 0.5 * 0.25 =
  // 10. Text wider than the label makes the value negative and draws the letters closer.
  const float free = GetWidth() - w;
  justifyExtra = free * justifyGapUnit * 0.25f;
  justifySpaceFactor = free * justifySpaceUnit * sx * 0.75f + 1;
  // Taken off the x position: a width of 120 moves centred text 60 to the left and right-aligned
  // text 120.
  alignOffset = align == 0 || align == 3 ? 0 : (align == 1 ? w / 2 : w);
}

float cLabel::GetTextWidth(const char* t) const {
  if (!t || !*t) return 0;
  float sx, sy;
  Scales(&sx, &sy);
  // A leading '~' and the character after it are not measured; a lone '~' skips one place so as
  // not to pass the terminator.
  if (t[0] == '~') t += t[1] ? 2 : 1;
  float w = 0;
  for (; *t; ++t) {
    const u8 c = static_cast<u8>(*t);
    if (c < 32) continue;
    const float* g = glyphs[c - 32];
    w += (g[2] - g[0]) * size * sx + spacing;
  }
  return w;
}

// Render and HitTestBand both start from this point, so the area that reacts to the mouse follows
// the parent and the scroll bar. A bar value of 40 moves the label up by 20.
cVector cLabel::BasePoint() const {
  cVector p = position;
  if (parent) p = p + parent->GetPosition();
  if (const auto* bar = dynamic_cast<const cScrollBar*>(yScroll)) p.y += static_cast<float>(bar->GetValue()) * 0.5f;
  return p;
}

int cLabel::HitTestBand(float x, float y, float heightShare) const {
  if (!IsEnabled()) return 0;
  float sx, sy;
  Scales(&sx, &sy);
  const cVector p = BasePoint();
  const float bx = (p.x - alignOffset) * scale.x + pageOffset.x, by = scale.y * p.y + pageOffset.y;
  float bottom = by + static_cast<float>(textYOffset) * sy;
  float top = by + GetHeight() * size * heightShare + static_cast<float>(textYOffset) * sy;
  if (const auto* bar = dynamic_cast<const cScrollBar*>(yScroll)) {
    // The band's upper edge is band[0] and its lower edge band[1]; a line scrolled out of it ends
    // with top below bottom and cannot be hit.
    const float* band = bar->GetBand();
    if (top > band[0]) top = band[0];
    if (bottom < band[1]) bottom = band[1];
  }
  if (!(bottom < y && y < top)) return 0;
  const float left = bx + static_cast<float>(textXOffset) * sx;
  if (left < x && x < left + textWidth) return 1;
  return inMouseLength != 0 && left < x && x < left + static_cast<float>(inMouseLength) ? 1 : 0;
}

void cLabel::OnKey(int key, int state) {
  if (!IsEnabled() || animFlags != 0 || !HasFocus()) return;
  if (key == KEY_ENTER || key == KEY_PAD_ENTER) {
    if (state == 2) {
      SetEvent(MENU_EVENT_CLICK);
      cGameEngine::AddEvent(EV_MENU_CLICK, nullptr);
    }
    // A label in a group only goes down here and does not release itself; an autoUp label is down
    // while the key is held; others change over on each press.
    if (groupId != 0) {
      if (state == 1) {
        pressed = 1;
        cGameEngine::AddEvent(EV_MENU_ELEMENT_CHANGED, nullptr);
      }
    } else if (autoUp) {
      if (state == 1) pressed = 1;
      if (state == 2) pressed = 0;
    } else if (state == 1) {
      pressed = !pressed;
    }
  } else if (key == KEY_M && state == 1) {
    autoUp = !autoUp;
  }
}

void cLabel::OnMouseButton(float x, float y, int button, int action) {
  if (!IsEnabled() || animFlags != 0 || !HasFocus() || button != 0 || !HitTest(x, y)) return;
  if (action == 1 || action == 2) OnKey(KEY_ENTER, action);
}

void cLabel::Render(float mouseX, float mouseY, int buttons) {
  cLayer* target = dynamic_cast<cLayer*>(layer);
  if (!target) return;
  DrawBackground();
  Animate();
  float sx, sy;
  Scales(&sx, &sy);
  const auto* bar = dynamic_cast<const cScrollBar*>(yScroll);
  if (bar) cLayerManager::ClipToRect(-500, bar->GetBand()[0], 500, bar->GetBand()[1]);
  if (!IsShown()) {
    cLayerManager::clipEnabled = false;  // also on this way out
    return;
  }
  const bool hover = page && page->IsActive() && HitTest(mouseX, mouseY) && tooltip[0];
  if (hover && !tooltipShown) {
    tooltipShown = 1;
    if (tooltipMonitor) SetMonitor(tooltipMonitor, tooltip);
  } else if (!hover && tooltipShown) {
    tooltipShown = 0;
    // Another element may have written to the monitor since, so it is emptied only while it still
    // shows this label's tooltip.
    if (tooltipMonitor && std::strcmp(GetMonitor(tooltipMonitor), tooltip) == 0) SetMonitor(tooltipMonitor, "");
  }
  // OnMouseButton ignores a release outside the label, so an autoUp label would stay down if the
  // pointer had left it.
  if (pressed == 1 && buttons == 3 && autoUp == 1 && !HitTest(mouseX, mouseY)) pressed = 0;
  const float t = Now();
  auto colours = [&](float pulse, bool always, u32* shadowColour) {
    if (IsEnabled()) {
      const u32 base = tabStop && HasFocus() ? hiColor : color;
      u32 a = static_cast<u32>(opacity);
      if (pulsing || always) a = static_cast<u32>(static_cast<int>((std::sin(t * pulse) + 1) * opacity * 0.5f));
      *shadowColour = a << 24;
      return base | (a << 24);
    }
    *shadowColour = static_cast<u32>(opacity & 0xFE) << 23;
    // Shifting by 23 instead of 24 halves the alpha: 200 gives 100. The lowest bit of an odd
    // opacity falls on bit 23, which 0x999999 has set anyway; the shadow masks it out above.
    return (static_cast<u32>(opacity) << 23) | 0x999999u;
  };
  u32 shadowColour = 0;
  drawColor = colours(0.01f, false, &shadowColour);
  // Done before the loop, as SetCaption changes the length and the glyph indices.
  if (pendingActive && (t - pendingStart) * 0.001f >= pendingDelay) {
    pendingActive = 0;
    SetCaption(pendingCaption);
  }
  const cVector p = BasePoint();
  const float gw = sx * size, gh = GetHeight() * size * sy;
  const float tw = static_cast<float>(target->GetTextureWidth()), th = static_cast<float>(target->GetTextureHeight());
  const float py = pressed == 1 ? p.y - 0.03f : p.y;
  const float y = scale.y * py + pageOffset.y + static_cast<float>(textYOffset) * gh;
  const float z = scale.z * p.z + pageOffset.z;
  float pen = -alignOffset;
  for (int i = 0; i < length; ++i) {
    u32 colour = drawColor, shade = shadowColour;
    // The factor of 1/70 per millisecond makes a full blink about 440 ms long.
    if (blinkLast && i == length - 1) colour = colours(1.0f / 70.0f, true, &shade);
    const float* g = glyphs[glyphIndex[i]];
    const float w = (g[2] - g[0]) * gw, h = (g[3] - g[1]) * gh;
    const float x = static_cast<float>(textXOffset) * gw + (pen + p.x + (pressed == 1 ? 0.03f : 0)) * scale.x +
                    pageOffset.x;
    const float u1 = tw != 0 ? g[0] / tw : 0, u2 = tw != 0 ? g[2] / tw : 0;
    const float v1 = th != 0 ? g[1] / th : 0, v2 = th != 0 ? g[3] / th : 0;
    if (target->layerIndex != -1) {
      auto quad = [&](float ox, float oy, u32 c) {
        cLayerManager::AddVertex(x + ox, y + oy, z, c, u1, v2, target->layerIndex);
        cLayerManager::AddVertex(x + w + ox, y + oy, z, c, u2, v2, target->layerIndex);
        cLayerManager::AddVertex(x + w + ox, y + h + oy, z, c, u2, v1, target->layerIndex);
        cLayerManager::AddVertex(x + ox, y + h + oy, z, c, u1, v1, target->layerIndex);
      };
      if (shadow == 1) quad(pressed == 1 ? 0 : 0.05f, pressed == 1 ? -0.05f : -0.025f, shade);
      quad(0, 0, colour);
    }
    // Justified text leaves out `spacing`: its spaces are stretched by the factor and the other
    // characters get justifyExtra.
    pen += align == 3 ? (glyphIndex[i] == 0 ? w * justifySpaceFactor : w + justifyExtra) : w + spacing;
  }
  cLayerManager::clipEnabled = false;
}
