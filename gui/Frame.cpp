/*
 * Draws a rectangular outline from four thin images. Init creates them with the frame's texture
 * limits, colour, layer and opacity, and the change handlers pass later changes on to them. Render
 * lays them out anew around the parent's position and scaled by its size factor, replacing the
 * places given in Init.
 */
#include "gui/Frame.h"

#include "gui/Image.h"
#include "gui/MenuDescs.h"
#include "gui/MenuUtils.h"
#include "gui/PieceDesc.h"

namespace {
enum { LEFT, RIGHT, TOP, BOTTOM };
constexpr const char* BORDER_NAMES[4] = {"KeretBal", "KeretJobb", "KeretFelso", "KeretAlso"};
}  // namespace

cFrame::cFrame() = default;
cFrame::~cFrame() { Release(); }

void cFrame::Init(const sFrameDesc& d) {
  SetVisible(d.visible != 0);
  SetOpacity(d.opacity);
  InitCommon(d.name, d.group, d.layer, d.position);
  SetHeight(d.height);
  SetWidth(d.width);
  SetTextureLimits(d.texTopLeft, d.texBottomRight);
  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  const float w = d.width, h = d.height;
  const float at[4][2] = {{-w * sx / 2, 0}, {(w + 1) * sx - w * sx / 2, 0}, {0, h * sx / 2}, {0, -h * sx / 2}};
  const float size[4][2] = {{1, h}, {1, h}, {w + 1, 1}, {w + 1, 1}};
  for (int i = 0; i < 4; ++i) {
    sImageDesc img = PieceImageDesc(BORDER_NAMES[i], at[i][0], at[i][1], d.position.z, size[i][0], size[i][1]);
    img.texTopLeft = d.texTopLeft;
    img.texBottomRight = d.texBottomRight;
    img.color = d.color;
    img.layer = d.layer;
    img.opacity = d.opacity;
    borders[i] = std::make_unique<cImage>();
    borders[i]->Init(img);
    borders[i]->SetParent(this);
  }
}

void cFrame::Release() {
  for (auto& border : borders) {
    if (border) border->Release();
    border.reset();
  }
}

void cFrame::OnOpacityChanged() {
  // Init sets the opacity before it creates the borders, so the pointers may still be null.
  for (auto& border : borders)
    if (border) border->SetOpacity(opacity);
}

void cFrame::OnLayerChanged() {
  for (auto& border : borders)
    if (border) border->SetLayer(layer);
}

void cFrame::OnPageOffsetChanged() {
  for (auto& border : borders)
    if (border) border->SetPageOffset(pageOffset.x, pageOffset.y, pageOffset.z);
}

void cFrame::Render() {
  // The first border stands for all four, since Init creates and Release drops them together.
  if (!layer || !borders[0]) return;
  float sx = 1, sy = 1;
  GetMenuScreenScale(800, 600, &sx, &sy);
  // Without a parent the outline is centred on the origin at factor 1; the frame's own position is
  // not used here.
  const cVector p = parent ? parent->GetPosition() : cVector(0, 0, 0);
  const cVector f = parent ? parent->GetSizeFactor() : cVector(1, 1, 1);
  // A width of 100 at factor 0.5 gives w = 50, so with sx at 1 the sides stand 25 left and right
  // of the centre.
  const float w = width * f.x, h = height * f.y;
  borders[LEFT]->SetHeight(h);
  borders[LEFT]->SetPosition(p.x - w * sx / 2, p.y, p.z);
  borders[RIGHT]->SetHeight(h);
  borders[RIGHT]->SetPosition(p.x + w * sx / 2, p.y, p.z);
  borders[TOP]->SetWidth(w);
  borders[TOP]->SetPosition(p.x, p.y + h * sx / 2, p.z);
  borders[BOTTOM]->SetWidth(w);
  borders[BOTTOM]->SetPosition(p.x, p.y - h * sx / 2, p.z);
  // The test comes after the layout, so the borders of a hidden frame still follow the parent.
  if (!IsShown()) return;
  for (int i : {LEFT, RIGHT, BOTTOM, TOP}) borders[i]->Render();
}
