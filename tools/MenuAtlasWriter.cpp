// ravx_menuatlas: draws the menu atlas, the one texture of the menu and HUD layers, as a 512 x 512 32-bit TGA.
//   ravx_menuatlas <out.tga>
// Menu descriptions name its pieces by texel rectangle (x1 y1 x2 y2, y downwards), so the rectangles are fixed:
//   picture        0 0 128 96      framed landscape (the demo's images)
//   push button    128 0 192 128   4 states of 64 x 32, top to bottom: up, up focused, down, down focused
//   round button   192 0 224 128   4 states of 32 x 32 in the same order (a disc; its mask "Menu/round.msk")
//   check box      224 0 256 128   4 states of 32 x 32 in the same order (down shows the tick)
//   panel frame    0 96 48 144     3 x 3 pieces of 16 x 16: corners, edges and the centre of a dark panel
//   raised frame   48 96 96 144    the same pieces, a lit frame (label-button backgrounds, up)
//   sunken frame   96 96 144 144   the same pieces, a pressed frame (label-button backgrounds, down)
//   plain fills    64 144 176 160  7 squares of 16 x 16: white, black, grey, half-clear black, amber, blue, green
//   emblem         0 160 64 224    a compass star on clear ground (turned images)
//   selection bar  108 371 120 387 the list box's bar behind the selected row (tinted by the list box)
//   bar border     154 474 157 477 the scroll bars' border pieces
//   weapon panels  256 0 448 160   the HUD's weapon pictures on a dark translucent plate, 96 x 32 each, two
//                                  columns: M4, Desert Eagle / grenades, RSB-80 / EMP, cannon / rockets, the
//                                  machine side's two (256 96 and 352 96 are rockets and the first machine
//                                  weapon; 256 128 the second)
//   mounted guns   448 0 512 80    five 64 x 16 plates of the vehicles' guns, top to bottom
//   seat diagram   448 96 512 160  a vehicle seen from above, for the seat display
//   bar buttons    160 400 206 413 a scroll bar's "buttonsulpos" 160 400: the left/up arrow at +0, the right
//                                  arrow at +16, the horizontal slider at +32 +2 (14 x 3), and the vertical
//                                  slider's one texel at +0 +0
//   pop-up frame   150 491 151 492 the team-command pop-up's frame: one white texel, drawn stretched, with
//                                  white texels around it (148 489 - 153 494) so the filtering keeps it white;
//                                  the objective marker in the world stretches the same texel
//   pickup marker  427 132 446 157 a downward arrow on clear ground, the in-world marker over a dropped pickup
//                                  (in the free plate at 352 128)
//   hit direction  305 352 377 512 two soft upright bars, 31 and 40 texels wide, clear at their edges: the hit
//                                  indicators of team 0 (left) and of the other side (right), tinted and turned
//                                  by their elements
// Colours are kept light where a layer tints them with the element's colour. The layers filter between texels:
// a piece drawn stretched or turned takes its rectangle a texel inside its edge, or has clear texels around it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/d3d8/ImageWriter.h"

namespace {

constexpr int Size = 512;

struct sRgb {
  float r, g, b;
};

uint32_t Argb(float a, sRgb c) {
  auto byte = [](float x) { return uint32_t(std::clamp(x, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return byte(a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

sRgb Mix(sRgb a, sRgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
sRgb Scale(sRgb c, float f) { return {c.r * f, c.g * f, c.b * f}; }

class cAtlas {
 public:
  std::vector<uint32_t> texels = std::vector<uint32_t>(Size * Size, 0);

  void Set(int x, int y, uint32_t argb) {
    if (x >= 0 && x < Size && y >= 0 && y < Size) texels[size_t(y) * Size + size_t(x)] = argb;
  }
  // Fills (x, y, w, h) texel by texel with f(u, v), u and v the texel centre's fractions of the rectangle.
  template <class F>
  void Fill(int x, int y, int w, int h, F f) {
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) Set(x + i, y + j, f((float(i) + 0.5f) / float(w), (float(j) + 0.5f) / float(h)));
  }
};

// A bevelled box: a lit top-left edge and a dark bottom-right one (swapped when sunken), `edge` texels wide.
uint32_t Bevel(float u, float v, int w, int h, sRgb face, bool sunken, float edge = 2.5f) {
  const float x = u * float(w), y = v * float(h);
  const float fromLit = std::min(x, y), fromDark = std::min(float(w) - x, float(h) - y);
  sRgb c = face;
  if (fromLit < edge && fromLit <= fromDark)
    c = sunken ? Scale(face, 0.45f) : Mix(face, {1, 1, 1}, 0.6f);
  else if (fromDark < edge)
    c = sunken ? Mix(face, {1, 1, 1}, 0.6f) : Scale(face, 0.45f);
  else
    c = Scale(face, 1.0f - 0.25f * v);  // a slight fall of light over the face
  return Argb(1, c);
}

void Picture(cAtlas& a) {
  a.Fill(0, 0, 128, 96, [](float u, float v) {
    const float x = u * 128, y = v * 96;
    if (x < 2 || y < 2 || x > 126 || y > 94) return Argb(1, {0.9f, 0.85f, 0.6f});
    const float sun = std::hypot(u - 0.72f, v - 0.3f);
    if (sun < 0.1f) return Argb(1, {1.0f, 0.9f, 0.4f});
    const float hill = 0.68f + 0.08f * std::sin(u * 9.0f) + 0.05f * std::sin(u * 23.0f + 1.0f);
    if (v > hill) return Argb(1, Mix({0.25f, 0.55f, 0.2f}, {0.1f, 0.3f, 0.1f}, (v - hill) * 3));
    return Argb(1, Mix({0.25f, 0.45f, 0.85f}, {0.75f, 0.85f, 0.95f}, v / hill));
  });
}

// Four 64 x 32 states of the push button.
void PushButton(cAtlas& a) {
  const sRgb faces[4] = {{0.3f, 0.4f, 0.6f}, {0.45f, 0.6f, 0.85f}, {0.25f, 0.3f, 0.45f}, {0.35f, 0.5f, 0.75f}};
  for (int s = 0; s < 4; ++s)
    a.Fill(128, s * 32, 64, 32, [&](float u, float v) { return Bevel(u, v, 64, 32, faces[s], s >= 2); });
}

// Four 32 x 32 states of the round button: a disc with a rim, lit when focused, with a dot when down.
void RoundButton(cAtlas& a) {
  for (int s = 0; s < 4; ++s)
    a.Fill(192, s * 32, 32, 32, [&](float u, float v) {
      const float d = std::hypot(u - 0.5f, v - 0.5f) * 2;
      if (d > 1) return 0u;
      const sRgb rim = s % 2 ? sRgb{1, 0.85f, 0.4f} : sRgb{0.75f, 0.75f, 0.8f};
      if (d > 0.8f) return Argb(std::min(1.0f, (1 - d) * 16), rim);
      if (s >= 2 && d < 0.4f) return Argb(1, {0.95f, 0.35f, 0.2f});
      return Argb(1, Mix({0.3f, 0.35f, 0.45f}, {0.15f, 0.18f, 0.25f}, v));
    });
}

// Four 32 x 32 states of the check box: a sunken square, a rim when focused, a tick when down.
void CheckBox(cAtlas& a) {
  for (int s = 0; s < 4; ++s)
    a.Fill(224, s * 32, 32, 32, [&](float u, float v) {
      const float x = u * 32, y = v * 32;
      if (s % 2 && (x < 2 || y < 2 || x > 30 || y > 30)) return Argb(1, {1, 0.85f, 0.4f});
      if (x < 4 || y < 4 || x > 28 || y > 28) return Argb(0, {0, 0, 0});
      // The tick: two strokes, down-right then up-right.
      const float d1 = std::fabs((y - 16) - (x - 8)), d2 = std::fabs((y - 24) + (x - 14));
      const bool tick = s >= 2 && ((x >= 8 && x <= 14 && d1 < 2.5f) || (x >= 13 && x <= 25 && d2 < 2.5f));
      if (tick) return Argb(1, {0.3f, 0.95f, 0.3f});
      return Bevel((x - 4) / 24, (y - 4) / 24, 24, 24, {0.2f, 0.22f, 0.28f}, true, 2);
    });
}

// 3 x 3 frame pieces of 16 x 16 at (x, y): one bevelled 48 x 48 box, cut into corners, edges and centre.
void Frame(cAtlas& a, int x, int y, sRgb face, bool sunken, float alpha) {
  a.Fill(x, y, 48, 48, [&](float u, float v) {
    const uint32_t c = Bevel(u, v, 48, 48, face, sunken, 3);
    return (c & 0xFFFFFF) | uint32_t(alpha * 255.0f + 0.5f) << 24;
  });
}

void Fills(cAtlas& a) {
  const uint32_t fills[7] = {0xFFFFFFFF, 0xFF000000, 0xFF808080, 0x80000000, 0xFFFFB020, 0xFF3060E0, 0xFF30C040};
  for (int i = 0; i < 7; ++i) a.Fill(64 + i * 16, 144, 16, 16, [&](float, float) { return fills[i]; });
}

void Emblem(cAtlas& a) {
  a.Fill(0, 160, 64, 64, [](float u, float v) {
    const float x = u * 2 - 1, y = v * 2 - 1, r = std::hypot(x, y);
    const float angle = std::atan2(y, x);
    // Four long points and four short ones.
    const float points = std::pow(std::fabs(std::cos(angle * 2)), 8.0f);
    const float reach = 0.35f + 0.6f * points + 0.25f * std::pow(std::fabs(std::sin(angle * 2)), 8.0f);
    if (r > reach) return (r < 0.98f && r > 0.9f) ? Argb(0.8f, {0.9f, 0.85f, 0.6f}) : 0u;
    const bool north = y < 0 && std::fabs(x) < 0.5f * -y;
    return Argb(1, north ? sRgb{0.9f, 0.25f, 0.2f} : Mix({0.95f, 0.95f, 0.9f}, {0.5f, 0.5f, 0.55f}, r));
  });
}

// The list box's selection bar: a light band, brighter in the middle, that the list box tints.
void SelectionBar(cAtlas& a) {
  a.Fill(108, 371, 12, 16, [](float, float v) {
    const float light = 0.75f + 0.25f * (1.0f - std::fabs(v - 0.5f) * 2.0f);
    return Argb(1, {light, light, light});
  });
}

// The scroll bars' pieces: border texels, two arrow boxes, the horizontal knob and the vertical knob's texel.
void ScrollBarPieces(cAtlas& a) {
  a.Fill(154, 474, 3, 3, [](float, float) { return Argb(1, {0.7f, 0.75f, 0.8f}); });
  const int bx = 160, by = 400;
  const sRgb face{0.35f, 0.45f, 0.6f};
  for (int right = 0; right < 2; ++right)
    a.Fill(bx + 16 * right, by, 14, 13, [&](float u, float v) {
      // A triangle pointing left (or right), on a raised box.
      const float du = right ? u - 0.3f : 0.7f - u, dv = std::fabs(v - 0.5f);
      if (du > 0 && du < 0.4f && dv < (0.4f - du) * 0.9f) return Argb(1, {0.95f, 0.9f, 0.7f});
      return Bevel(u, v, 14, 13, face, false, 1.5f);
    });
  a.Fill(bx + 32, by + 2, 14, 3,
         [](float, float v) { return Argb(1, Mix({0.9f, 0.92f, 0.95f}, {0.6f, 0.65f, 0.75f}, v)); });
  a.Set(bx, by, Argb(1, {0.8f, 0.85f, 0.92f}));
}

// The pop-up menu's frame stretches the one texel at (150, 491); the white around it keeps the filtered edges white.
void PopUpFrame(cAtlas& a) { a.Fill(148, 489, 5, 5, [](float, float) { return 0xFFFFFFFFu; }); }

// A weapon's silhouette in light grey over a dark translucent plate: a body, a barrel, a grip and a magazine (in
// fractions of the plate), or a round charge.
struct sGun {
  float bodyFrom, bodyTo, bodyTop, bodyBottom;
  float barrelTo, barrelHalf;
  float gripAt, magazineAt;
  bool round;
};

void WeaponPlate(cAtlas& a, int x, int y, int w, int h, const sGun& g) {
  a.Fill(x, y, w, h, [&](float u, float v) {
    const float px = u * float(w), py = v * float(h);
    if (px < 1 || py < 1 || px > float(w) - 1 || py > float(h) - 1) return Argb(0.9f, {0.55f, 0.6f, 0.7f});
    const sRgb metal = Mix({0.92f, 0.94f, 0.96f}, {0.6f, 0.64f, 0.7f}, v);
    bool on = false;
    if (g.round) {
      on = std::hypot((u - 0.5f) * float(w) / float(h), v - 0.55f) < 0.3f || (std::fabs(u - 0.5f) < 0.04f && v < 0.3f && v > 0.15f);
    } else {
      on = (u >= g.bodyFrom && u <= g.bodyTo && v >= g.bodyTop && v <= g.bodyBottom) ||
           (u >= g.bodyTo && u <= g.barrelTo && std::fabs(v - (g.bodyTop + 0.08f)) <= g.barrelHalf) ||
           (g.gripAt > 0 && u >= g.gripAt && u <= g.gripAt + 0.07f && v >= g.bodyBottom && v <= 0.85f) ||
           (g.magazineAt > 0 && u >= g.magazineAt && u <= g.magazineAt + 0.06f && v >= g.bodyBottom && v <= 0.8f);
    }
    return on ? Argb(1, metal) : Argb(0.55f, {0.05f, 0.07f, 0.1f});
  });
}

void WeaponPanels(cAtlas& a) {
  const sGun rifle{0.1f, 0.62f, 0.35f, 0.55f, 0.9f, 0.04f, 0.3f, 0.45f, false};
  const sGun pistol{0.3f, 0.6f, 0.3f, 0.5f, 0.66f, 0.05f, 0.32f, 0, false};
  const sGun grenade{0, 0, 0, 0, 0, 0, 0, 0, true};
  const sGun launcher{0.08f, 0.5f, 0.3f, 0.6f, 0.92f, 0.12f, 0.3f, 0, false};
  const sGun charge{0.25f, 0.75f, 0.3f, 0.75f, 0.75f, 0, 0, 0, false};
  const sGun cannon{0.05f, 0.45f, 0.25f, 0.7f, 0.95f, 0.08f, 0, 0, false};
  const sGun rockets{0.1f, 0.8f, 0.35f, 0.65f, 0.85f, 0.1f, 0.45f, 0, false};
  const sGun machineA{0.1f, 0.55f, 0.3f, 0.6f, 0.92f, 0.06f, 0.35f, 0.2f, false};
  const sGun machineB{0.2f, 0.7f, 0.3f, 0.65f, 0.8f, 0.1f, 0.4f, 0.55f, false};
  const sGun* hand[9] = {&rifle, &pistol, &grenade, &launcher, &charge, &cannon, &rockets, &machineA, &machineB};
  for (int i = 0; i < 9; ++i) WeaponPlate(a, 256 + (i % 2) * 96, (i / 2) * 32, 96, 32, *hand[i]);
  const sGun mounted{0.1f, 0.45f, 0.3f, 0.7f, 0.92f, 0.08f, 0.25f, 0, false};
  for (int i = 0; i < 5; ++i) WeaponPlate(a, 448, i * 16, 64, 16, mounted);
  a.Fill(448, 96, 64, 64, [](float u, float v) {
    const float dx = std::fabs(u - 0.5f), dy = std::fabs(v - 0.5f);
    if (dx < 0.3f && dy < 0.46f) {
      const bool window = dy > 0.1f && dy < 0.22f && dx < 0.24f && v < 0.5f;
      return window ? Argb(1, {0.35f, 0.5f, 0.65f}) : Argb(1, Mix({0.8f, 0.82f, 0.85f}, {0.5f, 0.52f, 0.56f}, v));
    }
    return 0u;
  });
}

}  // namespace

// The marker over a pickup in the world: a bright arrow pointing down at it, with a dark outline.
void PickupMarker(cAtlas& a) {
  a.Fill(427, 132, 19, 25, [](float u, float v) {
    const float x = std::fabs(u - 0.5f) * 2;  // 0 in the middle, 1 at the sides
    const bool head = v > 0.45f && x < (0.95f - v) * 2.0f;
    const bool shaft = v <= 0.5f && v > 0.05f && x < 0.4f;
    const bool inner = (v > 0.5f && x < (0.87f - v) * 2.0f) || (v <= 0.55f && v > 0.1f && x < 0.25f);
    if (!head && !shaft) return 0u;
    return inner ? Argb(1, {1.0f, 0.85f, 0.2f}) : Argb(1, {0.15f, 0.1f, 0.0f});
  });
}

// The hit indicators: bright along the middle of each bar, fading to clear at its sides and ends.
void HitBars(cAtlas& a) {
  const struct {
    int x, w;
    sRgb c;
  } bars[] = {{305, 31, {1.0f, 0.85f, 0.6f}}, {337, 40, {1, 1, 1}}};
  for (const auto& b : bars)
    a.Fill(b.x, 352, b.w, 160, [&](float u, float v) {
      const float across = 1 - std::fabs(u - 0.5f) * 2, along = 1 - std::fabs(v - 0.5f) * 2;
      return Argb(std::min(1.0f, across * 1.5f) * std::min(1.0f, along * 4), b.c);
    });
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ravx_menuatlas <out.tga>\n");
    return 2;
  }
  cAtlas atlas;
  Picture(atlas);
  PushButton(atlas);
  RoundButton(atlas);
  CheckBox(atlas);
  Frame(atlas, 0, 96, {0.12f, 0.16f, 0.22f}, false, 0.85f);
  Frame(atlas, 48, 96, {0.35f, 0.45f, 0.6f}, false, 1);
  Frame(atlas, 96, 96, {0.25f, 0.3f, 0.4f}, true, 1);
  Fills(atlas);
  Emblem(atlas);
  SelectionBar(atlas);
  ScrollBarPieces(atlas);
  PopUpFrame(atlas);
  WeaponPanels(atlas);
  PickupMarker(atlas);
  HitBars(atlas);
  const auto bytes = platform::image::Tga32(Size, Size, atlas.texels);
  const std::filesystem::path file = argv[1];
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "ravx_menuatlas: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
