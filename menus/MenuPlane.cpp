#include "menus/MenuPlane.h"

#include "Graphics_Engine/Viewport.h"
#include "gui/MenuPage.h"
#include "kernel/Variables.h"

cMenuPage* NewMenuPage(const char* name, bool active, bool shown) {
  auto* page = new cMenuPage;
  page->Init();
  page->SetName(name);
  page->SetActive(active);
  page->SetVisible(shown);
  return page;
}

void FreeMenuPage(cMenuPage*& page) {
  if (!page) return;
  page->Done();
  delete page;
  page = nullptr;
}

void SetUpMenuViewport(cViewport& viewport) {
  viewport.Ident();
  viewport.SetupViewport(0.1f, 100.0f, 1.33f, 60.0f, 0, 0, float(cVariables::GetInt("Gfx.Width")),
                         float(cVariables::GetInt("Gfx.Height")));
  viewport.SetPos(cVector(0, 0, -18.8f));
  viewport.SetTarget(cVector(0, 0, 0));
  viewport.SetUpVector(cVector(0, 1, 0));
}
