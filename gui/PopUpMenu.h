// The HUD's team-command menu: a root list of command groups and, beside it, the commands of the chosen group,
// driven by the function keys only. The lists come from a pop-up menu file ("BEGIN title commands... END").
#pragma once
#include <memory>

#include "gui/MenuObject.h"

class cFrame;
class cImage;
class cLabel;
struct sPopUpMenuDesc;

constexpr int POPUP_LISTS = 12;  // the root and 11 groups
constexpr int POPUP_ITEMS = 12;
constexpr int POPUP_TEXT = 252;

struct sPopUpItem {
  char text[POPUP_TEXT];
  u16 value;
  u8 flag;
  struct sPopUpList* child;
  u8 spare;
};

struct sPopUpList {
  sPopUpItem items[POPUP_ITEMS];
  s32 open;
  cVector offset;
  s32 count;
  s32 used;
  float width;
};

// Sends a chosen team command (menu, item) for the local player; the game rules bind it when they start. Unbound,
// nothing is sent.
using tTeamCommandSender = void (*)(int menu, int item);

class cPopUpMenu : public cMenuObject {
 public:
  cPopUpMenu();
  ~cPopUpMenu() override;

  void Init(const sPopUpMenuDesc& desc);
  void Release();
  // Clears every list (and the open flags) and reads the file; a missing file leaves the lists empty.
  void Load(const char* fileName);
  void Render();
  void OnKey(int key, int action, int shift);
  void ClearList(sPopUpList* list);
  void OnPageOffsetChanged() override;

  const sPopUpList* GetList(int i) const { return i >= 0 && i < POPUP_LISTS && lists ? &lists[i] : nullptr; }
  int GetCurrentGroup() const { return currentGroup; }
  static void SetTeamCommandSender(tTeamCommandSender send) { TeamCommandSender = send; }

 private:
  void MeasureInto(sPopUpList& list, const char* text);

  static tTeamCommandSender TeamCommandSender;
  std::unique_ptr<cFrame> frame;
  std::unique_ptr<cLabel> textLabel;
  std::unique_ptr<cImage> rowBack;
  std::unique_ptr<sPopUpList[]> lists;
  float rowHeight = 0;
  s32 active = 0;
  s32 currentGroup = -1;
};
