// What the scene task does with the front-end menu: which of its events leads to which call of the controller.
// The scene task owns the driver: it subscribes to the events (its one list holds the menu's), binds the menu's
// page-transition timer and calls HandleEvent from its event handler.
#pragma once
#include "kernel/GameEngine.h"

class cGameMenu;

class cMenuSceneDriver {
 public:
  // Creates the controller on EV_SYS_INIT and frees it on EV_SYS_DONE; returns true when the event was the menu's.
  bool HandleEvent(const sEvent& event);
  cGameMenu* GetMenu() const { return menu; }
  ~cMenuSceneDriver();

 private:
  void Frame();
  cGameMenu* menu = nullptr;
  int framesSeen = 0;  // up to the second, which builds the HUD
};
