// A HUD that keeps its mode as the real one does and records what the local frame rules ask of it; its minimap icons
// are another HUD's.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/IconHud.h"

namespace test {

class cLocalHud final : public cIconHud {
 public:
  explicit cLocalHud(cGameHud& icons) : cIconHud(icons) {}
  void SetMode(int m) override {
    mode = m;
    calls.push_back("mode " + std::to_string(m));
  }
  int GetMode() override { return mode; }
  void ShowEquipmentScreen(int reset) override { calls.push_back("equipment " + std::to_string(reset)); }
  void SelectCast(const char* name) override { calls.push_back(std::string("cast ") + name); }
  void ChooseSpawnBase(sMinimapObject* base) override {
    chosenBase = base;
    base->clickMark = 1;
  }
  void StopObjectiveBlinks() override { calls.push_back("stop blinks"); }
  void ShowPackIndicator(bool on) override { shown["pack"] = on; }
  void ShowInBase(bool on) override { shown["in base"] = on; }
  void SetInHealthStation(bool on) override { shown["health"] = on; }
  void SetInAmmoStation(bool on) override { shown["ammo"] = on; }
  void SetCallHKAvailable(bool on) override { shown["call hk"] = on; }
  void SetPickupMarkerPosition(sMinimapObject* object, const cVector& at) override { markers.push_back({object, at}); }

  int mode = 0;
  std::vector<std::string> calls;
  std::map<std::string, int> shown;  // the last value given to each indicator
  std::vector<std::pair<sMinimapObject*, cVector>> markers;
  sMinimapObject* chosenBase = nullptr;
};

}  // namespace test
