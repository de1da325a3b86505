/*
 * Draws sixteen tiles one at a time from a single quad template. For each tile the template gets
 * new texture coordinates, is copied into the vertex array and is drawn with its own matrix. The
 * template is shared by all panels, so its coordinates and colour are whatever was last written.
 */
#include "gui/TiledPanel.h"

#include "Graphics_Engine/Render.h"
#include "gui/MenuBackdrop.h"
#include "kernel/Matrix.h"
#include "kernel/Timer.h"
#include "kernel/Variables.h"

namespace {
sMenuVertex Template[4] = {{0, 0, 0.1f, 0, 0, -1, 0xFFFFFFFF, 0, 0},
                           {1.5f, 0, 0.1f, 0, 0, -1, 0xFFFFFFFF, 0, 0},
                           {1.5f, 2, 0.1f, 0, 0, -1, 0xFFFFFFFF, 0, 0},
                           {0, 2, 0.1f, 0, 0, -1, 0xFFFFFFFF, 0, 0}};
const u16 QuadIndices[6] = {0, 1, 2, 0, 2, 3};

// Corners and edges of the atlas for the outer tiles, its middle for the inner ones.
int AtlasCell(int tile) { return tile == 0 ? 0 : tile == 3 ? 2 : 1; }
}  // namespace

const sMenuVertex* cTiledPanel::GetTemplate() { return Template; }

void cTiledPanel::Init(const char* name, const char* textureFile, float x, float y, float z, float w, float h) {
  SetPosition(x, y, z);
  SetWidth(w);
  SetHeight(h);
  SetEnabled(true);
  SetTabStop(false);
  SetVisible(true);
  render = static_cast<cRender*>(cVariables::GetPtr("System.Render"));
  arrays.Create(render, 256, QuadIndices, 6);
  if (render) {
    texture = render->LoadTexture(textureFile, 8192);
    shader = render->LoadShader("shaders\\halvo_pr.shd ");
  }
  SetName(name);
}

void cTiledPanel::Release() { arrays.Release(); }

void cTiledPanel::SetCell(int column, int row) {
  const float u0 = static_cast<float>(column) / 3, u1 = static_cast<float>(column + 1) / 3;
  const float vBottom = static_cast<float>(row + 1) / 3, vTop = static_cast<float>(row) / 3;
  const float us[4] = {u0, u1, u1, u0}, vs[4] = {vBottom, vBottom, vTop, vTop};
  // Corners 0 and 1 lie on the lower edge and take the larger v: for row 1 the bottom is 2/3 and
  // the top 1/3.
  for (int i = 0; i < 4; ++i) {
    Template[i].u = us[i];
    Template[i].v = vs[i];
  }
  arrays.Fill(Template, 4);
}

void cTiledPanel::Pulse() {
  // Only the top byte changes, so an alpha of 128 gives 0x80FFFFFF. It reaches the vertex array
  // with the next SetCell.
  const u32 colour = 0x00FFFFFF | MenuPulseAlpha(cTimer::LastTime) << 24;
  for (sMenuVertex& v : Template) v.colour = colour;
}

void cTiledPanel::Render() {
  if (!IsShown() || !render || !arrays.Ready()) return;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      // Tiles 0 to 3 use cells 0, 1, 1, 2; the tile in column 3, row 1 takes cell (2, 1), with u
      // from 2/3 to 1.
      SetCell(AtlasCell(c), AtlasCell(r));
      cMatrix m;
      m.Ident();
      m.Translate(cVector(static_cast<float>(c) * 1.5f + position.x + pageOffset.x,
                          position.y - static_cast<float>(r) * 1.5f + pageOffset.y, position.z + pageOffset.z));
      m.Scale(cVector(width, height, 1));
      render->BindMatrix(0, m);
      render->BindTexture(0, texture);
      arrays.Bind();
      const int passes = render->StartShader(shader);
      for (int p = 0; p < passes; ++p) {
        render->BindPass(p);
        arrays.DrawQuad(0, 0);
      }
      render->EndShader();
    }
  }
}
