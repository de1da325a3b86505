/*
 * Prepares and stages the textured quad of a flame-like sprite. Colours and texture coordinates go
 * into a template shared by all these sprites; StageQuad transforms a copy of it and adds the
 * result to the layer. A sprite therefore has to set its colours right before it stages, or it
 * would be drawn with those of another.
 */
#include "gui/FlameSprite.h"

#include <cmath>
#include <cstring>

#include "gui/Layer.h"
#include "gui/LayerManager.h"
#include "gui/MenuUtils.h"

namespace {
sMenuVertex Template[4] = {{-0.5f, -0.5f, 0, 0, 0, -1, 0xFFFFFFFF, 0, 1},
                           {0.5f, -0.5f, 0, 0, 0, -1, 0xFFFFFFFF, 1, 1},
                           {0.5f, 0.5f, 0, 0, 0, -1, 0xFFFFFFFF, 1, 0},
                           {-0.5f, 0.5f, 0, 0, 0, -1, 0xFFFFFFFF, 0, 0}};
sMenuVertex Staged[4];
}  // namespace

const sMenuVertex* cFlameSprite::GetQuad() { return Staged; }

float cFlameSprite::RandomTilt() { return static_cast<float>(Random(110) - 55) * 0.1f; }

void cFlameSprite::SetQuadColour(u32 colour) {
  for (sMenuVertex& v : Template) v.colour = colour;
}

void cFlameSprite::UpdateColors() {
  const float t = life;
  float r = 255, g = 255, b = 255;
  if (t > 0.2f && t <= 0.3f) {
    // Blends from white to (255, 200, 14): life 0.25 gives f = 0.5 and about (255, 227, 134).
    const float f = (t - 0.2f) * 10, k = (1 - f) * 255;
    r = k + 255 * f;
    g = k + 200 * f;
    b = k + 14 * f;
  } else if (t > 0.3f) {
    // Here k is a share, not a 0 to 255 value as above; at life 1 it is about 0.006, which leaves
    // (255, 1, 0), almost pure red.
    const float f = (t - 0.3f) * 1.42f, k = 1 - f;
    r = f * 255 + k * 255;
    g = 200 * k;
    b = 14 * k;
  }
  auto channel = [](float c) { return static_cast<u32>(c < 0 ? 0 : c > 255 ? 255 : c); };
  SetQuadColour(static_cast<u32>(opacity & 0xFF) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b));
  const cLayer* target = dynamic_cast<const cLayer*>(layer);
  const float w = target ? static_cast<float>(target->GetTextureWidth()) : 0;
  const float h = target ? static_cast<float>(target->GetTextureHeight()) : 0;
  // Turns texels into texture coordinates: 64 in a texture 256 wide gives 0.25. Without a cLayer,
  // or with a size of 0, they become 0 instead of dividing by zero.
  const float uL = w != 0 ? texTopLeft.x / w : 0, uR = w != 0 ? texBottomRight.x / w : 0;
  const float vT = h != 0 ? texTopLeft.y / h : 0, vB = h != 0 ? texBottomRight.y / h : 0;
  const float us[4] = {uL, uR, uR, uL}, vs[4] = {vB, vB, vT, vT};
  for (int i = 0; i < 4; ++i) {
    Template[i].u = us[i];
    Template[i].v = vs[i];
  }
}

void cFlameSprite::StageQuad(float sx, float sy, float sz, const cVector& at) {
  const float rad = GetAngle() * 0.017453292519943295f, c = std::cos(rad), s = std::sin(rad);
  for (int i = 0; i < 4; ++i) {
    sMenuVertex v = Template[i];
    // Scaling comes before the rotation, since the reverse order would skew a tilted quad with
    // unequal sides.
    const float x = v.x * sx, y = v.y * sy;
    v.x = x * c - y * s + at.x;
    v.y = x * s + y * c + at.y;
    v.z = v.z * sz + at.z;
    Staged[i] = v;
  }
  const cLayer* target = dynamic_cast<const cLayer*>(layer);
  if (!target || target->layerIndex == -1) return;
  for (const sMenuVertex& v : Staged) cLayerManager::AddVertex(v.x, v.y, v.z, v.colour, v.u, v.v, target->layerIndex);
}
