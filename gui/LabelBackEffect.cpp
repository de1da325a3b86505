/*
 * Cuts the element's rectangle into random cells and plays them as a staggered flicker, using a
 * single child image for every cell. Init builds that child and empties the cell list,
 * GenerateCells fills the list and gives each cell a later start than the one before it, and
 * Render moves, sizes and fades the child for cell after cell while counting their lives down.
 * Once the lives have run out, Render draws nothing until GenerateCells is called again.
 */
#include "gui/LabelBackEffect.h"

#include <cmath>

#include "gui/Image.h"
#include "gui/MenuDescs.h"
#include "gui/MenuUtils.h"
#include "kernel/GameEngine.h"
#include "kernel/TextField.h"

// Constructor and destructor are defined here because destroying the unique_ptr member needs the
// complete cImage, which the header only declares.
cLabelBackEffect::cLabelBackEffect() = default;
cLabelBackEffect::~cLabelBackEffect() = default;

void cLabelBackEffect::Init(const sLabelBackEffectDesc& d) {
  event = MENU_EVENT_NONE;
  InitCommon(d.name, d.group, d.layer, d.position);
  SetTextureLimits(d.texTopLeft, d.texBottomRight);
  SetSizeFactor(1, 1, 1);
  // A width or height of -1 or less takes the size of the texture rectangle; 0 is kept as a given
  // size.
  width = d.width > -1 ? d.width : static_cast<float>(WholeTexels(d.texTopLeft.x, d.texBottomRight.x));
  height = d.height > -1 ? d.height : static_cast<float>(WholeTexels(d.texTopLeft.y, d.texBottomRight.y));
  SetEnabled(true);
  SetTabStop(false);
  SetVisible(d.visible != 0);
  childColor = d.color;
  CopyTextField(nameCopy, d.name);
  SetScale(1, 1, 1);
  SetParent(nullptr);
  // The life step divides by the life time, and a fourth cutting pass would overrun the cell table.
  cellLifeTime = d.cellLifeTime < 1 ? 1 : d.cellLifeTime;
  iteration = d.iteration < 0 ? 0 : d.iteration > LABEL_BCK_MAX_ITERATION ? LABEL_BCK_MAX_ITERATION : d.iteration;

  sImageDesc image{};
  CopyTextField(image.name, "NULL");
  CopyTextField(image.group, "NULL");
  image.texTopLeft = d.texTopLeft;
  image.texBottomRight = d.texBottomRight;
  image.width = width;
  image.height = height;
  image.layer = d.layer;
  image.opacity = 255;
  image.visible = 1;
  image.color = childColor;
  image.clipRect[0] = -50;
  image.clipRect[1] = 50;
  image.clipRect[2] = 50;
  image.clipRect[3] = -50;
  child = std::make_unique<cImage>();
  child->Init(image);
  child->SetColor(childColor);
  child->SetParent(this);
  cellCount = 0;
}

void cLabelBackEffect::GenerateCells() {
  float ux = 1, uy = 1;
  GetMenuScreenScale(800, 600, &ux, &uy);
  cellCount = 1;
  // Sizes are scaled to menu units so that they can be added to the position while cutting; the
  // last loop divides them back.
  cells[0] = {position.x, position.y, position.z, height * uy, width * ux, 1};
  for (int pass = 0; pass < iteration; ++pass) {
    const int present = cellCount;
    // Only the cells present when the pass starts are cut, so the counts run 1, 4, 16, 64; the
    // bound keeps room for the three cells each cut adds.
    for (int i = 0; i < present && cellCount + 3 <= LABEL_BCK_CELLS; ++i) {
      const float a = static_cast<float>(Random(60)) * 0.01f + 0.2f;
      const float b = static_cast<float>(Random(60)) * 0.01f + 0.2f;
      const sLabelBackCell c = cells[i];
      // Positions are cell centres. With centre 0, width 100 and a = 0.3, the left piece is 30
      // wide around -35 and the right one 70 wide around 15.
      const float leftX = c.x - c.width / 2 + a * c.width / 2;
      const float topY = c.y + c.height / 2 - b * c.height / 2;
      const float rightX = c.x + a * c.width / 2;
      const float bottomY = c.y - b * c.height / 2;
      cells[i] = {leftX, topY, 0, b * c.height, a * c.width, c.life};
      cells[cellCount++] = {leftX, bottomY, 0, (1 - b) * c.height, a * c.width, c.life};
      cells[cellCount++] = {rightX, topY, 0, b * c.height, (1 - a) * c.width, c.life};
      cells[cellCount++] = {rightX, bottomY, 0, (1 - b) * c.height, (1 - a) * c.width, c.life};
    }
    lastTime = cGameEngine::SimulatedTime;
  }
  for (int i = 0; i < cellCount; ++i) {
    cells[i].height /= uy;
    cells[i].width /= ux;
    // Lives start at 1.0, 1.2, 1.4 and so on, so each cell lights up a fifth of cellLifeTime after
    // the one before, and about five are lit together.
    cells[i].life = 0.8f + 0.2f * static_cast<float>(i + 1);
  }
}

int cLabelBackEffect::CellOpacity(float life) {
  if (life > 1) return 0;
  if (life >= 0.5f) return static_cast<int>((1 - (life - 0.5f) * 2) * 255);
  return static_cast<int>(life * 510);
}

bool cLabelBackEffect::IsSpent() const {
  for (int i = 0; i < cellCount; ++i)
    if (cells[i].life > 0) return false;
  return true;
}

void cLabelBackEffect::Render() {
  const u32 now = cGameEngine::SimulatedTime;
  const float elapsed = static_cast<float>(now - lastTime);
  for (int i = 0; i < cellCount && child; ++i) {
    sLabelBackCell& c = cells[i];
    if (c.life <= 0) continue;
    // The cells are cut in page units, and the child is placed relative to this element, its parent.
    child->SetPosition(c.x - position.x, c.y - position.y, c.z);
    child->SetHeight(c.height);
    child->SetWidth(c.width);
    child->SetOpacity(CellOpacity(c.life));
    child->Render();
    // Life drops by 1 per cellLifeTime of simulated time: with 1000 and 100 elapsed, by 0.1. The
    // clamp to 0 lets IsSpent and the skip above recognise a finished cell.
    c.life -= elapsed / static_cast<float>(cellLifeTime);
    if (c.life < 0) c.life = 0;
  }
  lastTime = now;
}

void cLabelBackEffect::Release() {
  if (child) child->Release();
  child.reset();
}
