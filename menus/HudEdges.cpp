// The play HUD on pictures wider than the 4:3 layout.
#include <cmath>
#include <cstring>

#include "gui/Layer.h"
#include "gui/MenuObject.h"
#include "gui/MenuPage.h"
#include "gui/MenuUtils.h"
#include "menus/Hud.h"
#include "menus/HudGlobals.h"
#include "menus/MenuPlane.h"

namespace {
// Elements whose centre lies this far or farther from the middle belong to a side: the messages, the health and
// ammunition readouts, the minimap with its timers. The crosshair, the hit marks, the station pictures, the weapon
// strip and everything placed from the world (lock frames, markers) lie nearer and stay centred.
constexpr float SIDE_COLUMN = 8.0f;

bool OnTheMinimap(const cMenuObject* element) {
  for (const cMenuObject* e = element; e; e = e->GetParent())
    if (!std::strcmp(e->GetName(), "Minimap01")) return true;
  return element->GetType() == MENU_TYPE_MINIMAP_ICON;
}
}  // namespace

void cHud::FindEdgeElements() {
  EdgeElements.clear();
  for (int page : {HUD_PAGE_HUD, HUD_PAGE_MINIMAP}) {
    if (!Pages[page]) continue;
    for (sMenuNode* node = Pages[page]->head; node; node = node->next) {
      cMenuObject* element = node->element;
      // The map itself moves with the minimap's position, which its icons and clipping read too.
      if (!element || element->GetType() == MENU_TYPE_LAYER || OnTheMinimap(element)) continue;
      const float x = element->GetWorldPosition().x;
      if (std::fabs(x) >= SIDE_COLUMN) EdgeElements.push_back({element, page, x < 0 ? -1 : 1});
    }
  }
}

void cHud::AnchorEdgeElements() {
  float wx = 1;
  GetMenuPlaneWidening(&wx, nullptr);
  const float shift = HUD_PLANE_X * (wx - 1);
  if (shift != EdgeShift) {
    EdgeShift = shift;
    // The picture changed its shape: the camera widens with it.
    SetUpMenuViewport(MenuViewport);
    if (!MinimapWholeMap) SmallMinimapLayout();
  }
  for (const sEdgeElement& e : EdgeElements) {
    // The equipment screen's panel and whole map are one 4:3 layout, kept together in the middle.
    const float out = e.page == HUD_PAGE_MINIMAP && MinimapWholeMap ? 0 : EdgeShift * float(e.side);
    const cVector& offset = Pages[e.page]->offset;
    e.element->SetPageOffset(offset.x + out, offset.y, offset.z);
  }
}
