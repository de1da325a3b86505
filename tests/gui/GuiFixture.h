// Shared pieces of the GUI tests: an element that records its notifications and stands in for the element types,
// and a page on a temporary folder with its slide curve, the engine (to count posted events) and a manual clock.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gui/MenuPage.h"
#include "kernel/FileManager.h"
#include "kernel/Function.h"
#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "platform/win/Clock.h"
#include "tests/common/TestCommon.h"

namespace test {

// Slot numbers in the order of the element's notification table.
enum eSlot {
  SLOT_OPACITY = 0,
  SLOT_FOCUS_CHANGING,
  SLOT_POSITION,
  SLOT_PAGE_OFFSET,
  SLOT_FOCUS_GAINED,
  SLOT_FOCUS_LOST,
  SLOT_PARENT,
  SLOT_ENABLED,
  SLOT_TEXTURE_LIMITS,
  SLOT_LAYER,
  SLOT_HEIGHT,
  SLOT_WIDTH,
  SLOT_OPACITY_CHANGED,
};

class cRecordingElement : public cMenuObject {
 public:
  std::vector<int> calls;
  void SetOpacity(int value) override {
    calls.push_back(SLOT_OPACITY);
    cMenuObject::SetOpacity(value);
  }
  void OnFocusChanging() override { calls.push_back(SLOT_FOCUS_CHANGING); }
  void OnPositionChanged() override { calls.push_back(SLOT_POSITION); }
  void OnPageOffsetChanged() override { calls.push_back(SLOT_PAGE_OFFSET); }
  void OnFocusGained() override { calls.push_back(SLOT_FOCUS_GAINED); }
  void OnFocusLost() override { calls.push_back(SLOT_FOCUS_LOST); }
  void OnParentChanged() override { calls.push_back(SLOT_PARENT); }
  void OnEnabledChanged() override { calls.push_back(SLOT_ENABLED); }
  void OnTextureLimitsChanged() override { calls.push_back(SLOT_TEXTURE_LIMITS); }
  void OnLayerChanged() override { calls.push_back(SLOT_LAYER); }
  void OnHeightChanged() override { calls.push_back(SLOT_HEIGHT); }
  void OnWidthChanged() override { calls.push_back(SLOT_WIDTH); }
  void OnOpacityChanged() override { calls.push_back(SLOT_OPACITY_CHANGED); }
};

// Flags of a made element: visible, enabled and tab stop give a focusable one.
struct sMade {
  bool visible = true, enabled = true, tabStop = true;
};

class cPageTest : public testing::Test {
 protected:
  void SetUp() override {
    logOpen();
    platform::UseManualClock(1000);
    cFileManager::Init(true);
    std::filesystem::create_directories("fv/menu");
    cFunction line;
    const float samples[] = {0, 1};
    ASSERT_TRUE(line.Set(samples, 2, 0, 1, 0, 1));
    ASSERT_TRUE(line.Save("fv/menu/slide.fv"));
    cGameEngine::Init();
    focusTask = cGameEngine::GenerateNewMailbox(Subscriber, 200);
    page.Init();
    page.SetActive(true);
  }
  void TearDown() override {
    page.Done();
    cGameEngine::Done();
    cFileManager::Done();
    platform::UseSystemClock();
  }
  // Made as a typed factory makes its element: the class's own set-up, then the common steps.
  cRecordingElement* Add(const char* name, int type = MENU_TYPE_BUTTON, sMade made = {}) {
    auto* element = new cRecordingElement;
    element->SetName(name);
    element->SetVisible(made.visible);
    element->SetEnabled(made.enabled);
    element->SetTabStop(made.tabStop);
    element->calls.clear();
    return static_cast<cRecordingElement*>(page.AddObject(element, type));
  }
  cMenuObject* Element(const char* name) const {
    const sMenuNode* node = page.FindByName(name);
    return node ? node->element : nullptr;
  }
  const char* FocusName() const { return page.focus ? page.focus->element->GetName() : ""; }
  // EV_MENU_FOCUS events posted since the last call.
  int TakeFocusEvents() {
    cMailbox& box = cGameEngine::Mailbox[focusTask];
    const int n = box.Count;
    while (box.GetEvent()) {
    }
    return n;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const sMenuNode* node = page.head; node; node = node->next) out.push_back(node->element->GetName());
    return out;
  }
  static void Subscriber(sEvent* event) {
    if (event->id == EV_SYS_INIT) cGameEngine::SubscribeToEvent(EV_MENU_FOCUS);
  }

  cTempDir dir;
  cMenuPage page;
  int focusTask = 0;
};

}  // namespace test
