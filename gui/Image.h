// The textured quad of the GUI: a rectangle of its layer's texture with a colour, an opacity or a periodic flash,
// a rotation, a clip rectangle, a tooltip and a hit test. The composite elements draw their pieces with it.
#pragma once
#include <memory>

#include "gui/MenuMouse.h"  // the pointer the image and its composites test against
#include "gui/MenuObject.h"

class cFunction;
class cMask;
class cMenuQuad;
class cMenuPage;
class cScrollBar;
struct sImageDesc;

class cImage : public cMenuObject {
 public:
  cImage();
  ~cImage() override;

  void Init(const sImageDesc& desc);
  void Release();
  // The pieces of the pipe and the menulap name a texture file of their own and belong to no layer: such an image
  // draws the whole texture straight through the renderer. An image with a layer keeps drawing through it.
  void UseOwnTexture(const char* textureFile);
  bool HasOwnTexture() const { return ownQuad != nullptr; }
  void Render();
  int HitTest(float x, float y) const;
  void OnMouseButton(float x, float y, int unused, int action);
  void OnTextureLimitsChanged() override;

  void SetColor(u32 c) { color = c; }
  u32 GetColor() const { return color; }
  void SetAngle(float degrees) { angle = degrees; }
  float GetAngle() const { return angle; }
  void SetClipRect(float left, float top, float right, float bottom);
  const float* GetClipRect() const { return clipRect; }  // left, top, right, bottom
  void SetPingPong(int p) { pingpong = p; }
  void SetFlash(int f) { flash = f; }
  void StartMove(float duration, float delay);
  int IsMoving() const { return moving; }
  void SetUnusedFloats(float a, float b) {
    unusedA = a;
    unusedB = b;
  }
  void SetUnusedInt(int v) { unusedInt = v; }
  void ReloadTexture();
  // Attaches a hit mask (owned); null removes it.
  void SetHitMask(cMask* mask);
  int IsTooltipShown() const { return tooltipShown; }
  int IsFlashing() const { return flash; }

  // The corners staged by the last Render (template order), for the composite owners and tests.
  static const sMenuVertex* GetTemplate();
  // The label element reads and writes a tooltip monitor's caption through these; unset, nothing is shown.
  static void (*SetMonitorCaption)(cMenuObject* monitor, const char* text);
  static const char* (*GetMonitorCaption)(const cMenuObject* monitor);
  // Shows the element's tooltip in its monitor when the pointer enters (hover), and clears it on leaving while
  // the monitor still shows it; `shown` is the element's own flag.
  static void UpdateTooltip(const cMenuObject& element, bool hover, s32* shown);

 protected:
  // The flash curve's alpha over the flash period with the element colour.
  u32 FlashColour();

 private:

  s32 flash = 0;
  float flashPeriod = 0.7f;
  float flashStart = 0;
  std::unique_ptr<cFunction> flashCurve;
  float flashDelay = 0;
  s32 moving = 0;
  cVector moveTarget{0, 0, 0}, moveCurrent{0, 0, 0};
  float moveDuration = 0;
  cVector moveStart{0, 0, 0};
  s32 moveFlags[2] = {};
  float unusedA = 0, unusedB = 1;
  std::unique_ptr<cMask> hitMask;
  u32 color = 0xFFFFFF;
  s32 pingpong = 0;
  float angle = 0;
  s32 unusedInt = 0;
  u8 autoHeight = 0, autoWidth = 0;
  s32 tooltipShown = 0;
  float clipRect[4] = {-50, 50, 50, -50};
  cMenuPage* ownerPage = nullptr;
  std::unique_ptr<cMenuQuad> ownQuad;
};
