// A test HUD whose minimap icons are another HUD's (the fixture's, which owns and frees them); the tests derive
// from it to record the calls they look at.
#pragma once
#include "game/GameHud.h"

namespace test {

class cIconHud : public cGameHud {
 public:
  explicit cIconHud(cGameHud& icons) : icons(icons) {}
  sMinimapObject* AddMinimapObject(int kind, bool own, int team, bool shown, const cVector& at) override {
    return icons.AddMinimapObject(kind, own, team, shown, at);
  }
  void RemoveMinimapObject(sMinimapObject* object) override { icons.RemoveMinimapObject(object); }
  void PrintMessage(const char*) override {}

 protected:
  ~cIconHud() = default;

 private:
  cGameHud& icons;
};

}  // namespace test
