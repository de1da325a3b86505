// A column of eight plain labels of the page, named "<name>_Item", filled one item at a time from the top.
#pragma once
#include "gui/MenuDescs.h"
#include "gui/MenuObject.h"

class cLabel;

constexpr int TEXT_LIST_ITEMS = 8;

class cTextList : public cMenuObject {
 public:
  void Init(const sTextListDesc& d);
  void Render();
  void Release() {}
  // Shows the text in the next free item; ignored once all eight are used.
  void AddItem(const char* text);
  void Clear();
  cLabel* GetFocusedItem() const;
  int GetItemCount() const { return itemCount; }
  cLabel* GetItem(int i) const { return i >= 0 && i < TEXT_LIST_ITEMS ? items[i] : nullptr; }

 private:
  s32 itemCount = 0;
  cLabel* items[TEXT_LIST_ITEMS] = {};
};
