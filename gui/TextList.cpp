/*
 * Creates a fixed set of labels through the page once and then reuses them: adding an item
 * captions and shows the next hidden label, clearing empties and hides them again. The item count
 * is both the number shown and the index of the next free label.
 */
#include "gui/TextList.h"

#include <string>

#include "gui/Label.h"
#include "gui/MenuPage.h"
#include "kernel/TextField.h"

void cTextList::Init(const sTextListDesc& d) {
  SetName(d.name);
  SetPosition(d.position.x, d.position.y, d.position.z);
  SetVisible(d.visible != 0);
  itemCount = 0;
  // Without a page no labels are made, which is why the other methods test each pointer.
  if (!d.page) return;
  sLabelDesc l{};
  CopyTextField(l.name, (std::string(d.name) + "_Item").c_str());
  CopyTextField(l.fontFile, d.fontFile);
  CopyTextField(l.group, "NULL");
  l.texTopLeft = d.texTopLeft;
  l.texBottomRight = d.texBottomRight;
  l.height = d.height;
  l.size = d.size;
  l.spacing = d.spacing;
  l.color = d.color;
  l.hiColor = d.hiColor;
  l.layer = d.layer;
  l.page = d.page;
  l.tabStop = 1;
  l.visible = 1;
  l.enabled = 1;
  l.opacity = 255;
  l.lengthLimit = 128;
  for (int i = 0; i < TEXT_LIST_ITEMS; ++i) {
    // Each item sits half a unit below the one before, so item 3 is at y -1.5.
    l.position = cVector{0, -0.5f * static_cast<float>(i), 0};
    items[i] = d.page->AddLabel(l);
    items[i]->SetParent(this);
  }
  for (cLabel* item : items) {
    item->SetCaption("");
    item->SetVisible(false);
  }
}

void cTextList::Render() {
  for (cLabel* item : items)
    if (item) item->Render(0, 0, 0);
}

void cTextList::AddItem(const char* text) {
  // A full list or a missing label leaves the count unchanged.
  if (itemCount >= TEXT_LIST_ITEMS || !items[itemCount]) return;
  items[itemCount]->SetCaption(text ? text : "");
  items[itemCount]->SetVisible(true);
  ++itemCount;
}

void cTextList::Clear() {
  for (cLabel* item : items)
    if (item) {
      item->SetCaption("");
      item->SetVisible(false);
    }
  itemCount = 0;
}

cLabel* cTextList::GetFocusedItem() const {
  for (cLabel* item : items)
    if (item && item->HasFocus()) return item;
  return nullptr;
}
