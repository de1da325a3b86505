// The base of every menu element: identity, flags, the pending element event, geometry, the texture rectangle,
// the links to parent, layer, tooltip monitor and scroll bar, and a slide and a fade driven by a curve.
#pragma once
#include <memory>

#include "kernel/Types.h"
#include "kernel/Vector.h"

class cFunction;

// Element type codes; the page creates, drives and releases its elements by these.
constexpr int MENU_TYPE_BUTTON = 0;
constexpr int MENU_TYPE_VALUEBAR = 1;
constexpr int MENU_TYPE_LABEL = 2;
constexpr int MENU_TYPE_INPUTBOX = 3;
constexpr int MENU_TYPE_PULSEROW = 4;
constexpr int MENU_TYPE_IMAGE = 5;
constexpr int MENU_TYPE_MENULAP = 6;
constexpr int MENU_TYPE_COUNTER = 7;
constexpr int MENU_TYPE_HPIPE = 8;
constexpr int MENU_TYPE_PROGRESSBAR = 9;
constexpr int MENU_TYPE_LISTBOX = 10;
constexpr int MENU_TYPE_CHEAT = 11;
constexpr int MENU_TYPE_LAYER = 12;
constexpr int MENU_TYPE_MINIMAP_ICON = 13;
constexpr int MENU_TYPE_GRID = 14;
constexpr int MENU_TYPE_TEXTMANAGER = 15;
constexpr int MENU_TYPE_TEXTLIST = 16;
constexpr int MENU_TYPE_SCROLLBAR = 17;
constexpr int MENU_TYPE_H_SCROLLBAR = 18;
constexpr int MENU_TYPE_FRAME = 19;
constexpr int MENU_TYPE_LABEL_BCK_EFFECT = 20;
constexpr int MENU_TYPE_RUNNING_CODE_EFFECT = 21;
constexpr int MENU_TYPE_POPUPMENU = 22;
constexpr int MENU_TYPE_IMAGEGRID = 23;
constexpr int MENU_TYPE_3D_OBJECT = 24;
constexpr int MENU_TYPE_KEYNAMEBOX = 25;
constexpr int MENU_TYPE_LABELBUTTON = 26;
constexpr int MENU_TYPE_COUNT = 27;

// Element events, taken one at a time by cMenuPage::PollEvent; a pending event is overwritten by the next.
constexpr int MENU_EVENT_NONE = 0;
constexpr int MENU_EVENT_CLICK = 1;
constexpr int MENU_EVENT_FOCUS = 2;
constexpr int MENU_EVENT_BLUR = 3;
constexpr int MENU_EVENT_MOUSE_CLICK = 4;
constexpr int MENU_EVENT_CHEAT = 5;
constexpr int MENU_EVENT_CHANGED = 6;
constexpr int MENU_EVENT_DOUBLE_CLICK = 7;

constexpr u32 MENU_ANIM_SLIDE = 1u << 0;
constexpr u32 MENU_ANIM_FADE = 1u << 2;

constexpr int MENU_NAME_SIZE = 256;
constexpr int MENU_GROUP_SIZE = 32;
constexpr int MENU_TOOLTIP_SIZE = 256;

// The vertex of the layer batches: position, a normal towards the viewer, colour, texture coordinates.
struct sMenuVertex {
  float x, y, z;
  float nx, ny, nz;
  u32 colour;
  float u, v;
};

// How far an animation timed in seconds has run at `now` (ms): 0 before its delay, 1 at its end. A duration
// that is not above zero (a damaged description) counts as ended rather than dividing by zero.
float AnimationFraction(float now, float start, float delay, float duration);

class cMenuObject {
 public:
  cMenuObject();
  virtual ~cMenuObject();
  cMenuObject(const cMenuObject&) = delete;
  cMenuObject& operator=(const cMenuObject&) = delete;

  // The 13 operations every element class may replace, in this order; the notifications are empty here.
  virtual void SetOpacity(int value);
  virtual void OnFocusChanging() {}
  virtual void OnPositionChanged() {}
  virtual void OnPageOffsetChanged() {}
  virtual void OnFocusGained() {}
  virtual void OnFocusLost() {}
  virtual void OnParentChanged() {}
  virtual void OnEnabledChanged() {}
  virtual void OnTextureLimitsChanged() {}
  virtual void OnLayerChanged() {}
  virtual void OnHeightChanged() {}
  virtual void OnWidthChanged() {}
  virtual void OnOpacityChanged() {}

  static void MakeMenuVertex(sMenuVertex* out, float x, float y, float z, u32 colour, float u, float v);
  static void MakeQuadIndices(u16* out, u16 base);

  // Identity; names and groups are found by their name hash, so letter case of a-z does not count.
  void SetName(const char* text);
  const char* GetName() const { return name; }
  void SetGroup(const char* text);
  const char* GetGroup() const { return group; }
  void SetType(int code) { type = code; }
  int GetType() const { return type; }

  // A disabled element keeps its focus flag, but still gets the notifications and the event.
  void SetFocus(bool f);
  bool HasFocus() const { return focused != 0; }
  // Disabling clears the focus flag; the page's focus pointer is not told.
  void SetEnabled(bool e);
  bool IsEnabled() const { return enabled != 0; }
  void SetTabStop(bool t) { tabStop = t; }
  bool GetTabStop() const { return tabStop != 0; }
  void SetVisible(bool v) { visible = v; }
  bool IsVisible() const { return visible != 0; }
  bool IsShown() const { return visible != 0; }
  bool IsFocusable() const { return visible && enabled && tabStop; }

  void SetEvent(int code) { event = code; }
  int GetEvent() const { return event; }

  void SetPosition(float x, float y, float z);
  void SetX(float x);
  void SetY(float y);
  void SetZ(float z);
  const cVector& GetPosition() const { return position; }
  // The own position plus the parent's world position.
  cVector GetWorldPosition() const;
  void SetOutPosition(float x, float y, float z) { outPosition.Set(x, y, z); }
  const cVector& GetOutPosition() const { return outPosition; }
  void SetHomePosition(float x, float y, float z) { homePosition.Set(x, y, z); }
  const cVector& GetHomePosition() const { return homePosition; }
  void SetPageOffset(float x, float y, float z);
  const cVector& GetPageOffset() const { return pageOffset; }
  void SetWidth(float w);
  float GetWidth() const { return width; }
  void SetHeight(float h);
  float GetHeight() const { return height; }
  float GetScaledWidth() const { return width * sizeFactor.x; }
  float GetScaledHeight() const { return height * sizeFactor.y; }
  void SetScale(float x, float y, float z) { scale.Set(x, y, z); }
  const cVector& GetScale() const { return scale; }
  void SetSizeFactor(float x, float y, float z) { sizeFactor.Set(x, y, z); }
  const cVector& GetSizeFactor() const { return sizeFactor; }
  void SetWidthFactor(float factor, int anchorX);
  void SetHeightFactor(float factor) { sizeFactor.y = factor; }
  void SetDepthFactor(float factor) { sizeFactor.z = factor; }
  void SetAnchor(float x, float y, float z) { anchor.Set(x, y, z); }
  const cVector& GetAnchor() const { return anchor; }
  // Shows the fraction f of the width (HUD bars): mode 0 keeps the left edge, 1 the centre, 2 the right edge.
  void SetHorizontalFill(float fraction, int anchorX, int mode);

  // Placement of the drawables: the drawn position and size, and the quad centre for the anchor.
  cVector GetDrawPosition() const;
  float GetDrawWidth() const;
  float GetDrawHeight() const;
  static cVector AnchoredCentre(const cVector& at, const cVector& anchor, float drawnWidth, float drawnHeight);

  void SetTextureTopLeft(float u, float v, float w);
  void SetTextureBottomRight(float u, float v, float w);
  void SetTextureLimits(float u0, float v0, float w0, float u1, float v1, float w1);
  void SetTextureLimits(const cVector& topLeft, const cVector& bottomRight) {
    SetTextureLimits(topLeft.x, topLeft.y, topLeft.z, bottomRight.x, bottomRight.y, bottomRight.z);
  }
  // What every element reads from its description alike: its name, group, layer and position.
  void InitCommon(const char* nameText, const char* groupText, cMenuObject* layerElement, const cVector& at);
  const cVector& GetTextureTopLeft() const { return texTopLeft; }
  const cVector& GetTextureBottomRight() const { return texBottomRight; }

  void SetParent(cMenuObject* element);
  cMenuObject* GetParent() const { return parent; }
  void SetLayer(cMenuObject* element);
  cMenuObject* GetLayer() const { return layer; }
  void SetTooltip(const char* text);
  const char* GetTooltip() const { return tooltip; }
  void SetTooltipMonitor(cMenuObject* element) { tooltipMonitor = element; }
  cMenuObject* GetTooltipMonitor() const { return tooltipMonitor; }

  // The curve is required game data: a missing file ends the program.
  void SetAnimCurve(const char* fileName);
  const char* GetAnimCurveName() const;
  // Durations and delays in seconds, timed on the engine's simulated clock.
  void SlideIn(float duration, float delay);
  void SlideOut(float duration, float delay);
  void StartFade(float duration, float delay, u32 from, u32 to);
  void FadeIn(float duration, float delay);
  void FadeOut(float duration, float delay);
  // One frame of the running slide and fade, on the clock of the previous update, then the clock update.
  void Animate();
  void UpdateAnimClock();

  void SetZOrder(int z) { zOrder = z; }
  int GetZOrder() const { return zOrder; }

  s32 userValue = 0;
  s32 focused = 0;
  s32 enabled = 0;
  u32 groupHash = 0;
  u32 nameHash = 0;
  float width = 0, height = 0;
  s32 type = 0;
  s32 tabStop = 0;
  s32 visible = 0;
  s32 event = 0;
  float animNow = 0, animPrev = 0, animDelta = 0;
  float slideStart = 0;
  float slideDelay = 0, slideDuration = 0;
  u32 fadeFrom = 0, fadeTo = 0;
  float fadeStart = 0;
  float fadeDelay = 0, fadeDuration = 0;
  u32 animFlags = 0;
  s32 opacity = 1;
  u32 fadeHigh = 0, fadeLow = 0;
  s32 zOrder = 0;
  u8 runtimeCreated = 1;
  cVector position{0, 0, 0};
  cVector outPosition{0, 0, 0};
  cVector homePosition{0, 0, 0};
  cVector pageOffset{0, 0, 0};
  char name[MENU_NAME_SIZE] = {};
  char group[MENU_GROUP_SIZE] = {};
  char tooltip[MENU_TOOLTIP_SIZE] = {};
  cMenuObject* parent = nullptr;
  cMenuObject* layer = nullptr;
  cMenuObject* tooltipMonitor = nullptr;
  std::unique_ptr<cFunction> animCurve;
  cMenuObject* yScroll = nullptr;
  cVector texTopLeft{0, 0, 0}, texBottomRight{0, 0, 0};
  cVector savedTexTopLeft{0, 0, 0}, savedTexBottomRight{0, 0, 0};
  cVector scale{0, 0, 0};
  cVector sizeFactor{0, 0, 0};
  cVector anchor{0, 0, 0};
  cVector slideFrom{0, 0, 0}, slideTo{0, 0, 0};

 private:
  float CurveAt(float fraction) const;
};
