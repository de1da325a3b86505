#include "gui/MenuElementFactory.h"

#include "gui/Layer.h"
#include "gui/MenuPage.h"
#include "kernel/Log.h"

namespace {
const char* const TYPE_NAMES[MENU_TYPE_COUNT] = {
    "button",     "valuebar",  "label",    "inputbox",   "pulserow",      "image",     "menulap",
    "szamlalo",   "hpipe",     "progressbar", "listbox", "cheat",         "layer",     "minimapicon",
    "grid",       "textmanager", "textlist", "scrollbar", "h_scrollbar",  "frame",     "label_bck_effect",
    "running_code_effect", "popupmenu", "imagegrid", "3d_object", "keynamebox", "labelbutton"};
}  // namespace

cMenuObject* cMenuElementFactory::Create(cMenuPage* page, int type, const void* desc) {
  if (!page || !desc) return nullptr;
  switch (type) {
    case MENU_TYPE_LAYER:
      return page->AddLayer(*static_cast<const sLayerDesc*>(desc));
    default:
      // Each element class brings its case; until then its blocks are read and nothing is made.
      logWrite("--- cMenuControll::LoadMenu - No element class for \"%s\", \"%s\" not created",
               type >= 0 && type < MENU_TYPE_COUNT ? TYPE_NAMES[type] : "?", static_cast<const char*>(desc));
      return nullptr;
  }
}

cMenuElementFactory& cMenuElementFactory::Default() {
  static cMenuElementFactory factory;
  return factory;
}
