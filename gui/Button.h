// A clickable textured quad whose texture rectangle shows its state (up or down, with or without the focus): a
// push button, a toggle or a member of a radio group, optionally turned and shaped by a hit mask.
#pragma once
#include <memory>

#include "gui/MenuDescs.h"
#include "gui/MenuObject.h"

class cFunction;
class cMask;
class cMenuPage;

class cButton : public cMenuObject {
 public:
  cButton();
  ~cButton() override;

  void Init(const sButtonDesc& desc);
  void Release();
  void Render();
  // Key states 1 pressed, 2 released; forced marks the page's forced second press.
  void OnKey(int key, int state, int forced);
  void OnMouseButton(float x, float y, int button, int action, int forced);
  int HitTest(float x, float y) const;

  void SetChecked(int c) { checked = c == 1 ? 1 : 0; }
  void Check() { checked = 1; }
  void Uncheck() { checked = 0; }
  int IsChecked() const { return checked; }
  int GetGroupId() const { return groupId; }
  int GetStateCount() const { return stateCount; }
  void SetAutoUp(int a) {
    autoUp = a;
    descriptor.autoUp = a;
  }
  int GetAutoUp() const { return autoUp; }
  void MoveTo(float x, float y, float z, float duration, float delay);
  int IsMoving() const { return moving; }
  // Texture coordinates of horizontal strip `index` of the state strips in the texture rectangle.
  void SetStateFrame(int index);
  void RefreshFromMenuLap() {}
  const sButtonDesc& GetDescriptor() const { return descriptor; }
  // The menu editor's changes go into the button and into its kept record alike.
  void SetStateCount(int n) {
    stateCount = n < 1 ? 1 : n;
    descriptor.stateCount = n;
  }
  void SetGroupId(int id) {
    groupId = id;
    descriptor.groupId = id;
  }
  // State 0 up/out, 1 up/over, 2 down/out, 3 down/over, 4 disabled; component 0..3 left, top, right, bottom.
  void SetStateRectValue(int state, int component, s32 value);
  int IsTooltipShown() const { return tooltipShown; }

 private:
  const sMenuRect& StateRect() const;
  void MoveStep();

  s32 autoUp = 1;
  s32 stateCount = 1;
  s32 checked = 0;
  s32 groupId = 0;
  std::unique_ptr<cMask> hitMask;
  float moveClock[3] = {};
  float moveStart = 0;
  std::unique_ptr<cFunction> moveCurve;
  float moveDelay = 0;
  s32 moving = 0;
  cVector moveTarget{0, 0, 0};
  cVector moveFrom{0, 0, 0};
  float moveDuration = 0;
  cVector moveCurrent{0, 0, 0};
  sButtonDesc descriptor{};
  float angle = 0;
  sMenuRect stateRects[5] = {};
  s32 tooltipShown = 0;
  cMenuPage* page = nullptr;
  float frameUV[4] = {};  // u1, v1, u2, v2 set by SetStateFrame
  s32 frameSet = 0;
};
