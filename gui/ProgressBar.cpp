/*
 * Draws a row of cells by reusing one textured quad: Init builds four corners and loads the
 * texture, and Render rewrites the corners' v and colour for each cell, then draws the quad one
 * cell width further along. The corners are shared state, so they keep the values of the last cell
 * drawn.
 */
#include "gui/ProgressBar.h"

#include "gui/MenuDescs.h"

namespace {
constexpr float TEMPLATE[4][4] = {{0, -1, 0.005f, 0.995f}, {1, -1, 0.995f, 0.995f}, {1, 0, 0.995f, 0.005f},
                                  {0, 0, 0.005f, 0.005f}};
}  // namespace

void cProgressBar::Init(const sProgressBarDesc& d) {
  SetEnabled(d.enabled != 0);
  SetTabStop(false);
  SetVisible(d.visible != 0);
  SetGroup(d.group);
  height = d.height * 0.06f;
  width = d.width * 0.06f;
  SetPosition(d.position.x, d.position.y, d.position.z);
  SetScale(1, 1, 1);
  SetName(d.name);
  filled = d.value;
  SetCellCount(d.maxValue);
  color = d.color;
  flash = d.flash;
  for (int i = 0; i < 4; ++i)
    MakeMenuVertex(&corners[i], TEMPLATE[i][0], TEMPLATE[i][1], 0, 0xFFFFFFFF, TEMPLATE[i][2], TEMPLATE[i][3]);
  quad.Init(d.textureFile, "shaders\\halvo_pr2.shd ");
}

void cProgressBar::SetCellCount(int count) {
  cellCount = count < 0 ? 0 : (count > PROGRESSBAR_MAX_CELLS ? PROGRESSBAR_MAX_CELLS : count);
}

u32 cProgressBar::PulseColour() const {
  return (static_cast<u32>(MenuPulseByte()) << 24) | color;
}

void cProgressBar::Pulse() {
  const u32 alpha = PulseColour() & 0xFF000000u;
  for (sMenuVertex& c : corners) c.colour = (c.colour & 0xFFFFFF) | alpha;
}

void cProgressBar::Render() {
  if (!IsShown()) return;
  const cVector p = parent ? position + parent->GetPosition() : position;
  const u32 colour = flash ? PulseColour() : color;
  for (int i = 0; i < cellCount; ++i) {
    // With filled 2 and cellCount 5, cells 0 and 1 take v from 0.5 to 1 and cells 2 to 4 from 0 to
    // 0.5; the v values of TEMPLATE are overwritten here.
    const float s = i < filled ? 0.5f : 0;
    corners[0].v = corners[1].v = s + 0.5f;
    corners[2].v = corners[3].v = s;
    for (sMenuVertex& c : corners) c.colour = colour;
    cMatrix m;
    m.Ident();
    m.Scale(cVector(width, height, 1));
    m.Translate(cVector(static_cast<float>(i) * width + p.x + pageOffset.x, p.y + pageOffset.y, p.z + pageOffset.z));
    m.Scale(scale);
    quad.Draw(corners, m);
  }
}
