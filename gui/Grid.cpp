/*
 * Draws a lattice of upright and level lines as textured quads staged through cLayerManager. Each
 * frame Render derives the line counts and distances from the minimap's spans and cell spacings,
 * then calls StageLine once per line. StageLine refreshes the corner template through
 * UpdateVertices, scales, shifts and if asked turns it, and adds the result to the layer's
 * vertices. No line positions are kept between frames, so changed minimap values show in the next
 * Render.
 */
#include "gui/Grid.h"

#include <cmath>

#include "gui/Layer.h"
#include "gui/LayerManager.h"
#include "gui/MenuDescs.h"
#include "gui/MenuFlags.h"
#include "gui/MenuUtils.h"

namespace {
constexpr float CORNERS[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};

// Lines on each side of the centre line, or 0 when a value is unusable (the HUD has not set it yet: 0 / 0).
int LinesASide(float span, float cell) {
  // Written as !(x > 0) so that a NaN is turned away together with zero and negative values.
  if (!(span > 0) || !(cell > 0) || !std::isfinite(span) || !std::isfinite(cell)) return 0;
  // The count includes the centre line: a span of 100 with cells of 20 gives trunc(3.5) = 3, so k
  // runs from 0 to 2 and five lines are drawn. The limit is compared as a float, before a huge
  // value could overflow the int.
  const float n = std::trunc(span / cell * 0.5f + 1);
  return n < GRID_MAX_LINES ? static_cast<int>(n) : GRID_MAX_LINES;
}
}  // namespace

void cGrid::Init(const sGridDesc& d) {
  InitCommon(d.name, d.group, d.layer, d.position);
  SetSizeFactor(1, 1, 1);
  width = d.width > -1 ? d.width : static_cast<float>(WholeTexels(d.texTopLeft.x, d.texBottomRight.x));
  height = d.height > -1 ? d.height : static_cast<float>(WholeTexels(d.texTopLeft.y, d.texBottomRight.y));
  SetTextureLimits(d.texTopLeft, d.texBottomRight);
  SetEnabled(true);
  SetTabStop(false);
  SetVisible(d.visible != 0);
  color = d.color;
  SetOpacity(d.opacity);
  fadeHigh = d.opacity;
  SetScale(1, 1, 1);
  SetParent(nullptr);
}

void cGrid::UpdateVertices(float a, float b, float c, float d) {
  const cLayer* target = dynamic_cast<const cLayer*>(layer);
  const float w = target ? static_cast<float>(target->GetTextureWidth()) : 0;
  const float h = target ? static_cast<float>(target->GetTextureHeight()) : 0;
  const float uL = w != 0 ? texTopLeft.x / w + width / w * a : 0, uR = w != 0 ? texBottomRight.x / w - width / w * c : 0;
  const float vB = h != 0 ? texBottomRight.y / h + height / h * b : 0, vT = h != 0 ? texTopLeft.y / h - height / h * d : 0;
  const float us[4] = {uL, uR, uR, uL}, vs[4] = {vB, vB, vT, vT};
  // The alpha is or-ed in, so color has to leave its top byte zero.
  const u32 colour = color | (static_cast<u32>(opacity) << 24);
  for (int i = 0; i < 4; ++i) MakeMenuVertex(&corners[i], CORNERS[i][0], CORNERS[i][1], 0, colour, us[i], vs[i]);
}

void cGrid::StageLine(float scaleX, float scaleY, float scaleZ, float shiftX, float shiftY, bool turned,
                      const cVector& at) {
  // Not checked for null here: Render has already returned when the layer is not a cLayer.
  cLayer* target = dynamic_cast<cLayer*>(layer);
  UpdateVertices(0, 0, 0, 0);
  target->BeforeIconDraw();
  if (target->layerIndex == -1) return;
  for (const sMenuVertex& v : corners) {
    float x = v.x * scaleX + shiftX, y = v.y * scaleY + shiftY;
    if (turned) {  // a quarter turn counter-clockwise
      const float t = x;
      x = -y;
      y = t;
    }
    cLayerManager::AddVertex(x + at.x, y + at.y, v.z * scaleZ + at.z, v.colour, v.u, v.v, target->layerIndex);
  }
}

void cGrid::Render() {
  if (!IsShown() || !dynamic_cast<cLayer*>(layer)) return;
  const int nV = LinesASide(MinimapSpanX, MinimapGridSpacingX), nH = LinesASide(MinimapSpanY, MinimapGridSpacingZ);
  if (nV == 0 || nH == 0) return;
  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  // The grid's own position plays no part; the lines centre on the parent, or on the origin
  // without one, plus the pan.
  const cVector c = (parent ? parent->GetPosition() : cVector(0, 0, 0)) + MinimapPan;
  const cVector& o = pageOffset;
  const cVector& s = scale;
  const cVector& f = sizeFactor;
  const float dV = height * (MinimapGridSpacingX / MinimapSpanX) * sx;
  const float dH = width * (MinimapGridSpacingZ / MinimapSpanY) * sy;
  const float shiftX = -width / 2 * (1 - f.x) * s.x * sx, shiftY = -height / 2 * (1 - f.y) * s.y * sy;
  for (int k = 0; k < nV; ++k)
    for (int side : {1, -1}) {
      // At k = 0 both sides fall on the centre line, which would otherwise be staged twice.
      if (k == 0 && side == -1) continue;
      const cVector at(c.x * s.x + side * k * dV + o.x, c.y * s.y + o.y, c.z * s.z + o.z);
      StageLine(s.x * sx * f.x, height * s.y * sy * f.y, s.z * f.z, shiftX, shiftY, false, at);
    }
  for (int k = 0; k < nH; ++k)
    for (int side : {1, -1}) {
      if (k == 0 && side == -1) continue;
      const cVector at(c.x * s.x + o.x, c.y * s.y + side * k * dH + o.y, c.z * s.z + o.z);
      // The template stands upright, so a level line gets its length in y and is then turned.
      StageLine(s.x * sx * f.x, width * s.y * sy * f.y, s.z * f.z, shiftX, shiftY, true, at);
    }
}
