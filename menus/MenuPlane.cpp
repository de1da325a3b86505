/*
 * Creates and frees menu pages and sets up the camera that looks at the origin from 18.8 units
 * away on the z axis.
 */
#include "menus/MenuPlane.h"

#include <cmath>

#include "Graphics_Engine/Viewport.h"
#include "gui/MenuPage.h"
#include "gui/MenuUtils.h"
#include "kernel/Variables.h"

cMenuPage* NewMenuPage(const char* name, bool active, bool shown) {
  auto* page = new cMenuPage;
  page->Init();
  page->SetName(name);
  page->SetActive(active);
  page->SetVisible(shown);
  return page;
}

// Done runs before the delete, and the caller's pointer is nulled, so a second call does nothing.
void FreeMenuPage(cMenuPage*& page) {
  if (!page) return;
  page->Done();
  delete page;
  page = nullptr;
}

void SetUpMenuViewport(cViewport& viewport) {
  float wx = 1, wy = 1;
  GetMenuPlaneWidening(&wx, &wy);
  // Taller than 4:3: a wider field in both directions and a narrower aspect leave the width as it was.
  constexpr float HALF_FIELD = 0.5235987756f;
  // wy scales the tangent of the half angle, not the angle: 1 gives 60 degrees, 1.2 about 69.
  const float fov = 2.0f * std::atan(std::tan(HALF_FIELD) * wy) * 180.0f / 3.14159265f;
  viewport.Ident();
  viewport.SetupViewport(0.1f, 100.0f, 1.33f * wx / wy, fov, 0, 0, float(cVariables::GetInt("Gfx.Width")),
                         float(cVariables::GetInt("Gfx.Height")));
  viewport.SetPos(cVector(0, 0, -18.8f));
  viewport.SetTarget(cVector(0, 0, 0));
  viewport.SetUpVector(cVector(0, 1, 0));
}
