// The play HUD and its full-screen effects on pictures of another shape than the 4:3 layout.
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

constexpr float COVER_MARGIN = 4;  // layout pixels

struct sCoverRule {
  int page;
  const char* name;
  bool spanX, spanY;
  int edgeX, edgeY;
};
constexpr sCoverRule SCREEN_COVERS[] = {
    {HUD_PAGE_FOREGROUND, "Noise", true, true, 0, 0},       {HUD_PAGE_FOREGROUND, "Noise2", true, true, 0, 0},
    {HUD_PAGE_FOREGROUND, "Fekete", true, true, 0, 0},      {HUD_PAGE_FOREGROUND, "Feher", true, true, 0, 0},
    {HUD_PAGE_BACKGROUND, "Sotetites", true, true, 0, 0},   {HUD_PAGE_FOREGROUND, "Bar", true, false, 0, 0},
    {HUD_PAGE_FOREGROUND, "Piros", false, true, -1, 0},     {HUD_PAGE_FOREGROUND, "PirosRight", false, true, 1, 0},
    {HUD_PAGE_FOREGROUND, "PirosTop", true, false, 0, 1},   {HUD_PAGE_FOREGROUND, "PirosBottom", true, false, 0, -1},
};

bool OnTheMinimap(const cMenuObject* element) {
  for (const cMenuObject* e = element; e; e = e->GetParent())
    if (!std::strcmp(e->GetName(), "Minimap01")) return true;
  return element->GetType() == MENU_TYPE_MINIMAP_ICON;
}
}  // namespace

void cHud::FindEdgeElements() {
  EdgeElements.clear();
  ScreenCovers.clear();
  CoverWidening[0] = CoverWidening[1] = 0;
  for (const sCoverRule& rule : SCREEN_COVERS)
    if (cMenuObject* e = Find(rule.page, rule.name))
      ScreenCovers.push_back(
          {e, rule.page, e->GetWidth(), e->GetHeight(), rule.spanX, rule.spanY, rule.edgeX, rule.edgeY});
  for (int page : {HUD_PAGE_HUD, HUD_PAGE_MINIMAP}) {
    if (!Pages[page]) continue;
    for (sMenuNode* node = Pages[page]->head; node; node = node->next) {
      cMenuObject* element = node->element;
      // The map itself moves with the minimap's position, which its icons and clipping read too.
      if (!element || element->GetType() == MENU_TYPE_LAYER || OnTheMinimap(element)) continue;
      const float x = element->GetWorldPosition().x;
      // What lies beyond the layout's edge (the black around a sight) is where it belongs on any picture.
      if (std::fabs(x) >= SIDE_COLUMN && std::fabs(x) < HUD_PLANE_X)
        EdgeElements.push_back({element, page, x < 0 ? -1 : 1});
    }
  }
}

void cHud::FitScreenCovers(float wx, float wy) {
  if (wx == CoverWidening[0] && wy == CoverWidening[1]) return;
  CoverWidening[0] = wx;
  CoverWidening[1] = wy;
  const float outX = HUD_PLANE_X * (wx - 1), outY = HUD_PLANE_Y * (wy - 1);
  for (const sScreenCover& c : ScreenCovers) {
    // A little past the picture's edges, so that no row or column of pixels along them is left out.
    c.element->SetWidth(c.spanX ? c.width * wx + COVER_MARGIN : c.width);
    c.element->SetHeight(c.spanY ? c.height * wy + COVER_MARGIN : c.height);
    const cVector& offset = Pages[c.page]->offset;
    c.element->SetPageOffset(offset.x + outX * float(c.edgeX), offset.y + outY * float(c.edgeY), offset.z);
  }
}

void cHud::AnchorEdgeElements() {
  float wx = 1, wy = 1;
  GetMenuPlaneWidening(&wx, &wy);
  FitScreenCovers(wx, wy);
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
