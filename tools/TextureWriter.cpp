// ravx_texture: draws one of the demo's textures and writes it as a 32-bit TGA or an uncompressed DDS.
//   ravx_texture <pattern> <width> <height> <out.tga | out.dds> [--mips] [--cube]
// Patterns: base (tiles with mortar), lightmap (soft light pools), detail (fine grey grain), glow (a round sprite
// whose alpha falls off from the middle), grass (blades on a transparent ground, for the detail objects), stone
// (mottled grey), holes44 and holes42 (bullet-hole atlases of 4 x 4 and 4 x 2 cells: a dark
// hole with a ragged rim in each cell, a different one per cell, transparent around it), digits (the ten digits side
// by side), minimapicons (the minimap's icon texture, drawn for 512 x 256: a top-down map at 1 1 127 95 and the
// icon pictures at their fixed rectangles, light on clear so the icons tint them), and the particle sprites: flare (a
// round glow whose colour itself falls off, for additive drawing), fire (a ragged bright puff), smoke (a soft grainy
// grey puff), debris (a dark jagged chip), puff (a plain white sprite with a soft alpha fall-off in the texture's
// lower left half, which the shaders tint) and beam (a soft round light in the colour itself, for the light beams). A DDS gets the whole mip chain with
// --mips and six faces with --cube; a ".jpg" is written without alpha.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/d3d8/ImageWriter.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace {

namespace fs = std::filesystem;
using platform::image::tBytes;

using tPattern = uint32_t (*)(float u, float v);

uint32_t Argb(float a, float r, float g, float b) {
  auto c = [](float x) { return uint32_t(std::fmin(std::fmax(x, 0.0f), 1.0f) * 255.0f + 0.5f); };
  return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

// A small hash of a lattice point, 0..1, so the grain is the same on every run.
float Grain(int x, int y) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

uint32_t Base(float u, float v) {
  const float tiles = 4.0f;
  const float fu = u * tiles - std::floor(u * tiles), fv = v * tiles - std::floor(v * tiles);
  const bool mortar = fu < 0.06f || fv < 0.06f;
  const float shade = 0.55f + 0.25f * Grain(int(u * tiles), int(v * tiles));
  return mortar ? Argb(1, 0.3f, 0.3f, 0.28f) : Argb(1, shade, shade * 0.9f, shade * 0.75f);
}

uint32_t Lightmap(float u, float v) {
  const float a = std::exp(-((u - 0.3f) * (u - 0.3f) + (v - 0.35f) * (v - 0.35f)) * 12.0f);
  const float b = std::exp(-((u - 0.75f) * (u - 0.75f) + (v - 0.7f) * (v - 0.7f)) * 9.0f);
  const float light = 0.35f + 0.65f * std::fmin(1.0f, a + b);
  return Argb(1, light, light, light * 0.92f);
}

uint32_t Detail(float u, float v) {
  const float g = 0.4f + 0.2f * Grain(int(u * 256), int(v * 256));
  return Argb(1, g, g, g);
}

uint32_t Glow(float u, float v) {
  const float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2.0f;
  const float a = std::fmax(0.0f, 1.0f - d);
  return Argb(a * a, 1.0f, 0.9f, 0.6f);
}

// A progress bar's cell in two halves: the upper one empty (a dim frame), the lower one filled (a bright block).
uint32_t ProgressCells(float u, float v) {
  const float y = v < 0.5f ? v * 2.0f : (v - 0.5f) * 2.0f;
  const float edge = std::fmin(std::fmin(u, 1.0f - u), std::fmin(y, 1.0f - y));
  if (edge < 0.08f) return 0;
  if (v < 0.5f) return edge < 0.2f ? Argb(0.8f, 0.45f, 0.55f, 0.7f) : Argb(0.35f, 0.1f, 0.14f, 0.22f);
  return Argb(1, 0.55f + edge, 0.75f + edge * 0.5f, 1.0f);
}

// One bullet hole per atlas cell: a dark core, a lighter torn rim whose radius wobbles with the cell, and alpha
// falling to 0 outside the rim. Rows differ in size and tint so each surface type gets its own look.
uint32_t Holes(float u, float v, int columns, int rows) {
  const int column = std::min(int(u * float(columns)), columns - 1), row = std::min(int(v * float(rows)), rows - 1);
  const float cu = u * float(columns) - float(column) - 0.5f, cv = v * float(rows) - float(row) - 0.5f;
  const float d = std::sqrt(cu * cu + cv * cv) * 2.0f;  // 0 at the middle, 1 at the cell's edge
  const float angle = std::atan2(cv, cu);
  const int seed = row * columns + column;
  const float wobble = 0.08f * std::sin(angle * float(5 + seed % 4) + float(seed)) +
                       0.05f * (Grain(int((angle + 4.0f) * 6.0f), seed) - 0.5f);
  const float core = 0.22f + 0.03f * float(row % 2), rim = 0.62f + wobble;
  const float tint = 0.85f + 0.1f * float(row) / float(rows);
  if (d < core) return Argb(1, 0.04f, 0.04f, 0.04f);
  if (d < rim) {
    const float t = (d - core) / (rim - core);
    const float shade = 0.12f + 0.3f * t;
    return Argb(1.0f - 0.6f * t * t, shade, shade * tint, shade * tint * tint);
  }
  const float fade = std::fmax(0.0f, 1.0f - (d - rim) / 0.15f);
  return Argb(0.4f * fade, 0.3f, 0.3f * tint, 0.3f * tint);
}
// Blades narrowing towards the top (v = 0), each with its own lean and shade; alpha 0 between them.
uint32_t Grass(float u, float v) {
  const int blades = 9;
  for (int b = 0; b < blades; ++b) {
    const float root = (float(b) + 0.5f) / float(blades) + 0.04f * (Grain(b, 7) - 0.5f);
    const float height = 0.55f + 0.4f * Grain(b, 3);
    const float top = 1.0f - height;
    if (v < top) continue;
    const float t = (1.0f - v) / height;  // 0 at the root, 1 at the tip
    const float centre = root + 0.12f * (Grain(b, 11) - 0.5f) * t * t;
    const float half = 0.035f * (1.0f - t) + 0.004f;
    if (std::fabs(u - centre) > half) continue;
    const float shade = 0.45f + 0.35f * t + 0.15f * Grain(b, 5);
    return Argb(1, shade * 0.45f, shade, shade * 0.25f);
  }
  return Argb(0, 0.2f, 0.35f, 0.1f);
}

uint32_t Stone(float u, float v) {
  const float g = 0.45f + 0.15f * Grain(int(u * 16), int(v * 16)) + 0.1f * Grain(int(u * 64), int(v * 64));
  return Argb(1, g, g * 0.97f, g * 0.92f);
}

// The particle sprites: a radial falloff with a ragged edge, drawn round the middle.
float Puff(float u, float v, float cells, float ragged) {
  const float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2.0f;
  const float edge = 1.0f - ragged * Grain(int(u * cells), int(v * cells));
  return std::fmax(0.0f, 1.0f - d / edge);
}
uint32_t Flare(float u, float v) {
  const float a = Puff(u, v, 1, 0);
  return Argb(a * a, a * a, a * a * 0.9f, a * a * 0.6f);
}
uint32_t Fire(float u, float v) {
  const float a = Puff(u, v, 12, 0.3f);
  const float heat = 0.6f + 0.4f * a;
  return Argb(std::fmin(1.0f, 1.5f * a), 1.0f, heat, heat * heat);
}
uint32_t Smoke(float u, float v) {
  const float a = Puff(u, v, 8, 0.25f);
  const float g = 0.85f + 0.15f * Grain(int(u * 32), int(v * 32));
  return Argb(a * (0.6f + 0.4f * Grain(int(u * 16), int(v * 16))), g, g, g);
}
uint32_t Debris(float u, float v) {
  const float a = Puff(u, v, 6, 0.45f);
  return Argb(a > 0.05f ? 1.0f : 0.0f, 0.9f, 0.8f, 0.7f);
}

// The shot sprites. The muzzle's side streak: a flame tongue from the muzzle (u = 1) towards its tip (u = 0).
uint32_t MuzzleStreak(float u, float v) {
  const float across = 1.0f - std::fabs(v - 0.5f) * 2.0f / (0.25f + 0.75f * u);
  const float a = std::fmax(0.0f, across) * (0.3f + 0.7f * u) * (0.8f + 0.2f * Grain(int(u * 16), int(v * 4)));
  return Argb(std::fmin(1.0f, 1.4f * a), 1.0f, 0.75f + 0.25f * a, 0.35f + 0.5f * a);
}
// The muzzle's front star: a bright core with four spikes.
uint32_t MuzzleStar(float u, float v) {
  const float dx = std::fabs(u - 0.5f) * 2.0f, dy = std::fabs(v - 0.5f) * 2.0f;
  const float core = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) * 1.6f);
  const float spikes = std::fmax(0.0f, 1.0f - dx - 6.0f * dy) + std::fmax(0.0f, 1.0f - dy - 6.0f * dx);
  const float a = std::fmin(1.0f, core + 0.8f * spikes);
  return Argb(a, 1.0f, 0.8f + 0.2f * a, 0.4f + 0.5f * a);
}
// The tracer: a thin glowing line along v, brightest at the head (v = 1).
uint32_t Tracer(float u, float v) {
  const float across = std::fmax(0.0f, 1.0f - std::fabs(u - 0.5f) * 4.0f);
  const float a = across * across * (0.25f + 0.75f * v);
  return Argb(a, 1.0f, 0.9f, 0.6f);
}
// An impact's spark: a small hot dot with a soft rim.
uint32_t Spark(float u, float v) {
  const float a = Puff(u, v, 1, 0);
  return Argb(std::fmin(1.0f, 2.0f * a), 1.0f, 0.85f + 0.15f * a, 0.5f + 0.5f * a * a);
}
// The placed effects' triangles cover the texture's lower left half: the puff sits on that half's incircle.
uint32_t SoftPuff(float u, float v) {
  constexpr float R = 0.2928932f;  // (2 - sqrt 2) / 2
  const float d = std::sqrt((u - R) * (u - R) + (v - (1.0f - R)) * (v - (1.0f - R))) / R;
  const float a = std::fmax(0.0f, 1.0f - d);
  return Argb(a * a * (3.0f - 2.0f * a), 1.0f, 1.0f, 1.0f);
}
uint32_t Beam(float u, float v) {
  const float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2.0f;
  const float a = std::fmax(0.0f, 1.0f - d);
  return Argb(1.0f, a * a, a * a, a * a * 0.9f);
}

// The menu pipe's rod: a steel-blue line, brightest along its middle, fading in at its left end. The pipe centres
// its rod 30 units left of the knob; drawn 2048 texels wide (73 units) the line must stop at the knob, 0.909 along.
uint32_t Rod(float u, float v) {
  if (u > 0.909f) return 0;
  const float across = 1.0f - std::fabs(v - 0.5f) * 2.0f;
  const float fade = std::fmin(1.0f, u * 8.0f);
  return Argb(fade * (0.35f + 0.65f * across), 0.45f + 0.4f * across, 0.65f + 0.3f * across, 1.0f);
}

// A value bar's track and knob, three rows each (plain, with the focus, disabled): a framed groove, and a block.
uint32_t ValueRows(float u, float v, bool knob) {
  const int row = std::min(2, int(v * 3));
  const float y = v * 3 - float(row);
  const float edge = std::fmin(std::fmin(u, 1.0f - u) * (knob ? 1.0f : 6.0f), std::fmin(y, 1.0f - y));
  if (edge < 0.1f) return row == 2 ? Argb(0.6f, 0.35f, 0.35f, 0.35f) : Argb(0.9f, 0.5f, 0.65f, 0.85f);
  if (row == 2) return Argb(0.5f, 0.25f, 0.25f, 0.25f);
  const float lift = row == 1 ? 0.25f : 0.0f;
  return knob ? Argb(1, 1.0f, 0.75f + lift, 0.3f + lift) : Argb(0.7f, 0.12f + lift, 0.18f + lift, 0.3f + lift);
}
uint32_t ValueBarTrack(float u, float v) { return ValueRows(u, v, false); }
uint32_t ValueBarKnob(float u, float v) { return ValueRows(u, v, true); }

// The mark beside a tab: a diamond, hollow while the tab is closed, filled while open.
uint32_t TabMark(float u, float v, bool open) {
  const float d = std::fabs(u - 0.5f) + std::fabs(v - 0.5f);
  if (d > 0.45f) return 0;
  if (open) return Argb(1, 1.0f, 0.88f, 0.5f);
  return d > 0.3f ? Argb(0.9f, 0.7f, 0.75f, 0.8f) : 0;
}
uint32_t TabMarkClosed(float u, float v) { return TabMark(u, v, false); }
uint32_t TabMarkOpen(float u, float v) { return TabMark(u, v, true); }

uint32_t Holes44(float u, float v) { return Holes(u, v, 4, 4); }
uint32_t Holes42(float u, float v) { return Holes(u, v, 4, 2); }

// The ten digits side by side in seven-segment strokes, white on clear: the counter's digit strip.
uint32_t Digits(float u, float v) {
  // Segments a (top), b, c (right, top to bottom), d (bottom), e, f (left, bottom to top), g (middle).
  constexpr uint8_t SEGMENTS[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  const int digit = std::min(9, int(u * 10));
  const float x = u * 10 - float(digit), y = v;
  const float l = 0.2f, r = 0.8f, t = 0.1f, m = 0.5f, b = 0.9f, w = 0.09f;
  auto across = [&](float at) { return std::fabs(y - at) < w && x > l && x < r; };
  auto down = [&](float side, float from, float to) { return std::fabs(x - side) < w && y > from && y < to; };
  const bool lit[7] = {across(t), down(r, t, m), down(r, m, b), across(b), down(l, m, b), down(l, t, m), across(m)};
  for (int s = 0; s < 7; ++s)
    if (lit[s] && (SEGMENTS[digit] >> s & 1)) return Argb(1, 1, 1, 1);
  return Argb(0, 1, 1, 1);
}

// The minimap icons' fixed texel rectangles (512 x 256) and the shape drawn in each.
enum eIconShape { ICON_MAP, ICON_BASE, ICON_MAIN_BASE, ICON_ARROW, ICON_VEHICLE, ICON_GUN, ICON_DISC, ICON_RING,
                  ICON_DIAMOND };
struct sIconPicture {
  int left, top, right, bottom;
  eIconShape shape;
};
constexpr sIconPicture IconPictures[] = {
    {1, 1, 127, 95, ICON_MAP},           {440, 75, 460, 93, ICON_BASE},       {463, 75, 477, 95, ICON_BASE},
    {361, 1, 399, 39, ICON_BASE},        {400, 42, 440, 78, ICON_MAIN_BASE},  {366, 40, 394, 80, ICON_MAIN_BASE},
    {368, 93, 432, 111, ICON_GUN},       {37, 174, 67, 188, ICON_ARROW},      {306, 2, 358, 25, ICON_VEHICLE},
    {295, 134, 355, 163, ICON_VEHICLE},  {213, 2, 288, 26, ICON_VEHICLE},     {214, 32, 288, 57, ICON_VEHICLE},
    {296, 31, 359, 97, ICON_VEHICLE},    {198, 63, 248, 92, ICON_VEHICLE},    {255, 64, 289, 127, ICON_VEHICLE},
    {187, 96, 247, 119, ICON_VEHICLE},   {190, 135, 265, 161, ICON_VEHICLE},  {297, 103, 355, 126, ICON_VEHICLE},
    {349, 210, 380, 251, ICON_DISC},     {379, 119, 419, 155, ICON_DIAMOND},  {400, 0, 440, 40, ICON_RING},
    {413, 3, 424, 14, ICON_DISC}};

// One icon's texel at (s, t), the fractions of its rectangle; the shapes keep a clear texel rim so filtering and
// clipping leave clean edges.
uint32_t IconTexel(eIconShape shape, float s, float t, int w, int h) {
  const float x = s * float(w), y = t * float(h);
  const bool rim = x < 1 || y < 1 || x > float(w) - 1 || y > float(h) - 1;
  const float dx = s - 0.5f, dy = t - 0.5f, r = std::sqrt(dx * dx + dy * dy) * 2;
  switch (shape) {
    case ICON_MAP: {
      const bool grid = int(x) % 16 == 0 || int(y) % 16 == 0;
      const float g = 0.25f + 0.1f * Grain(int(x / 4), int(y / 4));
      const bool road = std::fabs(t - 0.3f - 0.4f * s) < 0.02f;
      if (road) return Argb(1, 0.55f, 0.5f, 0.4f);
      return grid ? Argb(1, g * 0.8f, g * 1.3f, g * 0.8f) : Argb(1, g * 0.6f, g * 1.1f, g * 0.55f);
    }
    case ICON_BASE:
      if (rim) return Argb(0, 1, 1, 1);
      return x < 3 || y < 3 || x > float(w) - 3 || y > float(h) - 3 ? Argb(1, 1, 1, 1) : Argb(0.6f, 1, 1, 1);
    case ICON_MAIN_BASE: {
      if (rim) return Argb(0, 1, 1, 1);
      const float d = std::fabs(dx) + std::fabs(dy);
      return d < 0.5f ? Argb(d > 0.38f ? 1.0f : 0.7f, 1, 1, 1) : Argb(0, 1, 1, 1);
    }
    case ICON_ARROW:  // points along +u; the own player's icon is turned to point up the map
      if (rim) return Argb(0, 1, 1, 1);
      return std::fabs(dy) < (1.0f - s) * 0.5f ? Argb(1, 1, 1, 1) : Argb(0, 1, 1, 1);
    case ICON_VEHICLE:
      if (rim) return Argb(0, 1, 1, 1);
      return std::fabs(dx) < 0.42f && std::fabs(dy) < 0.4f ? Argb(1, 1, 1, 1) : Argb(0, 1, 1, 1);
    case ICON_GUN:
      if (rim) return Argb(0, 1, 1, 1);
      return r < 0.6f || (std::fabs(dy) < 0.12f && s > 0.5f) ? Argb(1, 1, 1, 1) : Argb(0, 1, 1, 1);
    case ICON_DISC:
      return r < 0.85f ? Argb(1, 1, 1, 1) : Argb(0, 1, 1, 1);
    case ICON_RING:
      return r < 0.92f && r > 0.72f ? Argb(1, 1, 1, 1) : Argb(0, 1, 1, 1);
    case ICON_DIAMOND:
      return std::fabs(dx) + std::fabs(dy) < 0.45f ? Argb(1, 1, 1, 1) : Argb(0, 1, 1, 1);
  }
  return 0;
}

uint32_t MinimapIcons(float u, float v) {
  const float x = u * 512, y = v * 256;
  for (const sIconPicture& p : IconPictures)
    if (x >= float(p.left) && x < float(p.right) && y >= float(p.top) && y < float(p.bottom))
      return IconTexel(p.shape, (x - float(p.left)) / float(p.right - p.left),
                       (y - float(p.top)) / float(p.bottom - p.top), p.right - p.left, p.bottom - p.top);
  return 0;
}

// Pattern sights: the sight pictures and the crosshair pieces of the play HUD, drawn for 256 x 256 (texel
// rectangles, y down): round scope 0 0 128 128, ringed scope 128 0 256 128, rocket sight 0 128 128 256 (black
// around a clear window with the reticle); 32 x 32 pieces from 128 128: dot cross, ring, bracketed dot, chevron
// (first row), diamond, spread tick, lock frame, corner mark (second row), disc, line, diamond frame (third row).
// The pieces are white on clear, a texel of clear around each, so the layers tint and stretch them.
enum eSightPiece { DOT_CROSS, RING, BRACKETS, CHEVRON, DIAMOND, TICK, LOCK_FRAME, CORNER, DISC, LINE, DIAMOND_FRAME };

uint32_t SightShape(int piece, float s, float t) {
  const float dx = s - 0.5f, dy = t - 0.5f, r = 2 * std::sqrt(dx * dx + dy * dy);
  const float ax = std::fabs(dx), ay = std::fabs(dy);
  const uint32_t on = Argb(1, 1, 1, 1), off = Argb(0, 1, 1, 1);
  switch (piece) {
    case DOT_CROSS: return r < 0.12f || (ax < 0.03f && ay > 0.2f) || (ay < 0.03f && ax > 0.2f) ? on : off;
    case RING: return (r > 0.7f && r < 0.82f) || r < 0.08f ? on : off;
    case BRACKETS: return r < 0.1f || ((ax > 0.36f && ax < 0.42f) && ay < 0.3f) ? on : off;
    case CHEVRON: return std::fabs(ay - ax) < 0.05f && dy > 0 && ax < 0.35f ? on : off;
    case DIAMOND: return ax + ay < 0.22f ? on : off;
    case TICK: return ax < 0.08f ? on : off;
    case LOCK_FRAME: return ax > 0.43f || ay > 0.43f ? on : off;
    case CORNER: return (dx < -0.3f && dy < 0.4f) || (dy < -0.3f && dx < 0.4f) ? on : off;
    case DISC: return r < 0.95f ? Argb(std::fmin(1.0f, (0.95f - r) * 8), 1, 1, 1) : off;
    case LINE: return ay < 0.06f ? on : off;
    case DIAMOND_FRAME: return std::fabs(ax + ay - 0.38f) < 0.05f ? on : off;
  }
  return off;
}

// A piece with a dark rim two texels wide around its white strokes, so that a crosshair reads on bright ground as on
// dark (the tint leaves the rim dark); the soft disc keeps its own edge.
uint32_t SightPiece(int piece, float s, float t) {
  constexpr float TEXEL = 1.0f / 32, RIM = 2 * TEXEL;
  if (s < TEXEL || t < TEXEL || s > 1 - TEXEL || t > 1 - TEXEL) return Argb(0, 1, 1, 1);
  const uint32_t own = SightShape(piece, s, t);
  if (own >> 24 != 0 || piece == DISC) return own;
  for (float oy = -RIM; oy <= RIM; oy += TEXEL)
    for (float ox = -RIM; ox <= RIM; ox += TEXEL)
      if (SightShape(piece, s + ox, t + oy) >> 24 != 0) return Argb(0.75f, 0, 0, 0);
  return own;
}

uint32_t Scope(float s, float t, int kind) {
  const float dx = s - 0.5f, dy = t - 0.5f, r = 2 * std::sqrt(dx * dx + dy * dy);
  const float ax = std::fabs(dx), ay = std::fabs(dy);
  const uint32_t black = Argb(1, 0, 0, 0), clear = Argb(0, 0, 0, 0);
  if (kind == 2) {  // the rocket sight: a square window with a range ladder below the middle
    if (ax > 0.36f || ay > 0.3f) return black;
    if (ay < 0.004f && ax > 0.05f) return black;
    if (ax < 0.004f && dy > 0.05f) return black;
    for (int k = 1; k <= 4; ++k)
      if (std::fabs(dy - 0.05f * float(k)) < 0.004f && ax < 0.02f * float(k)) return black;
    return clear;
  }
  if (r > 0.92f) return black;
  if (r > 0.88f) return Argb(1, 0.15f, 0.15f, 0.15f);
  if ((ax < 0.004f && ay > 0.03f) || (ay < 0.004f && ax > 0.03f)) return black;
  if (kind == 1 && std::fabs(r - 0.3f) < 0.01f) return black;
  return clear;
}

uint32_t Sights(float u, float v) {
  const float x = u * 256, y = v * 256;
  if (y < 128) return Scope(std::fmod(x, 128.0f) / 128, y / 128, x < 128 ? 0 : 1);
  if (x < 128) return Scope(x / 128, (y - 128) / 128, 2);
  const int col = int(x - 128) / 32, row = int(y - 128) / 32;
  return SightPiece(row * 4 + col, std::fmod(x - 128, 32.0f) / 32, std::fmod(y - 128, 32.0f) / 32);
}

// The EMP beam: a blue-white core along v, its glow falling off across u.
uint32_t Lightning(float u, float v) {
  const float d = (u - 0.5f) * 2.0f;
  const float core = std::exp(-d * d * 40.0f), halo = std::fmax(0.0f, 1.0f - std::fabs(d));
  const float a = std::fmin(1.0f, core + 0.5f * halo * halo) * (0.85f + 0.15f * Grain(int(v * 16), 0));
  return Argb(a, 0.7f + 0.3f * core, 0.8f + 0.2f * core, 1.0f);
}
// A spent brass case turning through eight frames, two rows of four cells, clear around it.
uint32_t Cases(float u, float v) {
  constexpr int COLUMNS = 4, ROWS = 2;
  const int column = std::min(int(u * COLUMNS), COLUMNS - 1), row = std::min(int(v * ROWS), ROWS - 1);
  const float x = (u * COLUMNS - float(column)) * 2.0f - 1.0f, y = (v * ROWS - float(row)) * 2.0f - 1.0f;
  const float angle = float(row * COLUMNS + column) * 3.14159265f / 4.0f;
  const float along = x * std::sin(angle) + y * std::cos(angle), across = x * std::cos(angle) - y * std::sin(angle);
  if (std::fabs(along) > 0.75f || std::fabs(across) > 0.3f) return 0;
  const float shade = 0.55f + 0.45f * (1.0f - std::fabs(across) / 0.3f);
  const float rim = along < -0.6f ? 0.8f : 1.0f;
  return Argb(1, 0.95f * shade * rim, 0.72f * shade * rim, 0.3f * shade * rim);
}

struct sPatternName {
  const char* name;
  tPattern pattern;
};
constexpr sPatternName Patterns[] = {{"base", Base}, {"lightmap", Lightmap}, {"detail", Detail}, {"glow", Glow},
                                  {"grass", Grass}, {"stone", Stone}, {"holes44", Holes44}, {"holes42", Holes42},
                                  {"digits", Digits}, {"minimapicons", MinimapIcons}, {"flare", Flare},
                                  {"fire", Fire}, {"smoke", Smoke}, {"debris", Debris},
                                  {"sights", Sights},
                                  {"muzzlestreak", MuzzleStreak}, {"muzzlestar", MuzzleStar}, {"tracer", Tracer},
                                  {"spark", Spark},
                                  {"lightning", Lightning}, {"cases", Cases},
                                  {"puff", SoftPuff}, {"beam", Beam},
                                  {"progresscells", ProgressCells}, {"rod", Rod}, {"valuebar", ValueBarTrack},
                                  {"valueknob", ValueBarKnob}, {"tabmark", TabMarkClosed}, {"tabmarkopen", TabMarkOpen}};

// The DDS writer asks texel by texel; the chosen pattern and the top level's size are set once in main.
tPattern Chosen = nullptr;
UINT TopWidth = 1, TopHeight = 1;
uint32_t DdsTexel(int, int level, UINT x, UINT y) {
  const UINT w = TopWidth >> level ? TopWidth >> level : 1, h = TopHeight >> level ? TopHeight >> level : 1;
  return Chosen((float(x) + 0.5f) / float(w), (float(y) + 0.5f) / float(h));
}

int Usage() {
  std::fprintf(stderr, "usage: ravx_texture <base|lightmap|detail|glow|grass|stone|holes44|holes42|digits|minimapicons|flare|fire|smoke|debris|muzzlestreak|muzzlestar|tracer|spark|lightning|cases|puff|beam|progresscells|rod|valuebar|valueknob|tabmark|tabmarkopen> <width> <height> <out.tga|out.dds|out.jpg> "
                       "[--mips] [--cube]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return Usage();
  for (const auto& p : Patterns)
    if (std::strcmp(argv[1], p.name) == 0) Chosen = p.pattern;
  const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
  if (!Chosen || width < 1 || width > 2048 || height < 1 || height > 2048) return Usage();
  const std::string out = argv[4];
  bool mips = false, cube = false;
  for (int i = 5; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mips") == 0)
      mips = true;
    else if (std::strcmp(argv[i], "--cube") == 0)
      cube = true;
    else
      return Usage();
  }
  TopWidth = UINT(width);
  TopHeight = UINT(height);
  tBytes bytes;
  if (fs::path(out).extension() == ".dds") {
    UINT levels = 1;
    if (mips)
      while ((TopWidth >> levels) || (TopHeight >> levels)) ++levels;
    bytes = platform::image::WriteDdsArgb(TopWidth, TopHeight, levels, cube, DdsTexel);
  } else if (fs::path(out).extension() == ".jpg") {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint32_t t = DdsTexel(0, 0, UINT(x), UINT(y));
        for (const int shift : {16, 8, 0}) rgb.push_back(uint8_t(t >> shift));
      }
    auto append = [](void* context, void* data, int size) {
      auto* to = static_cast<tBytes*>(context);
      to->insert(to->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    if (!stbi_write_jpg_to_func(append, &bytes, width, height, 3, rgb.data(), 95)) return 1;
  } else {
    std::vector<uint32_t> texels;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) texels.push_back(DdsTexel(0, 0, UINT(x), UINT(y)));
    bytes = platform::image::Tga32(TopWidth, TopHeight, texels);
  }
  const fs::path file = out;
  if (file.has_parent_path()) fs::create_directories(file.parent_path());
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  stream.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!stream) {
    std::fprintf(stderr, "ravx_texture: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
