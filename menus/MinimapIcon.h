// The minimap's picture of one game record (a base, a soldier, a vehicle, a pickup, a mission object): it picks
// its picture and colour from the record's kind and team, places itself on the map relative to the local player,
// turns with the record's and the player's heading, scales with the zoom, stays inside the map and can blink.
#pragma once
#include <memory>

#include "gui/MinimapIconElement.h"

class cFunction;
struct sImageDesc;
struct sMinimapObject;

class cMinimapIcon : public cMinimapIconElement {
 public:
  cMinimapIcon();
  ~cMinimapIcon() override;

  void Init(const sImageDesc& desc, sMinimapObject* record);
  void Render() override;
  void Release() override;
  int GetAnimState() const override { return animState; }
  int GetOwnerKind() const override;
  void GetScreenPosition(cVector* out) override;
  void SetOpacity(int value) override { opacity = value; }

  sMinimapObject* GetOwner() const { return owner; }
  // Runs Render and gives the centre of the quad it drew.
  void GetPosition(cVector* out) { GetScreenPosition(out); }
  // A duration other than -1 (ms) makes the blink end by itself that long from now.
  void SetBlink(int on, int durationMs);
  int IsBlinking() const { return blinking; }
  // 1 when the menu-plane point lies strictly inside the quad drawn last.
  int Contains(float x, float y) const;
  u32 GetColour() const { return colour; }
  // The last drawn quad: left, right, top, bottom.
  const float* GetBounds() const { return bounds; }
  const cVector& GetScreenCentre() const { return centre; }

  // Moves the icon to `target` over `duration` seconds after `delay`, along the flash curve.
  void StartMove(const cVector& target, float delay, float duration);
  // Moves the icon to its out position the same way.
  void StartMoveOut(float delay, float duration) { StartMove(outPosition, delay, duration); }
  // Fades the opacity from `from` to `to`; makes the icon visible.
  void StartFade(int from, int to, float delay, float duration);

  // The move's fine controls, for scripted icon animations: where on the curve it starts (seconds), the curve
  // fraction that ends it, the return mode (0 none, 1 home next, 2 out next), the visibility set when it starts
  // (-1 none) and whether it hides the icon when done.
  void SetColour(u32 rgb) { colour = rgb & 0xFFFFFF; }
  void SetMoveStartOffset(float seconds) { move.startOffset = seconds; }
  void SetMoveEndFraction(float fraction) { move.endFraction = fraction; }
  void SetReturnMode(int mode) { move.returnMode = mode; }
  int GetReturnMode() const { return move.returnMode; }
  void SetShowAtStart(int visible) { move.showAtStart = visible; }
  void SetHideWhenDone(int hide) { move.hideWhenDone = hide; }
  // The bound record's world position; zero without a record.
  void GetOwnerPosition(cVector* out) const;
  // Sets the opacity the blink would give now, without drawing.
  void PulseOpacity();
  // Runs the unit quad's corners through the 2 x 3 transform `m` and crosses each of its four edges with the
  // minimap's border; an edge that crosses nowhere is logged. Returns the number of edges that cross.
  int IntersectSegments(const float m[6]) const;

 private:
  struct sMove {
    cVector target{0, 0, 0}, source{0, 0, 0};
    float start = 0, delay = 0, duration = 0;
    float startOffset = 0, endFraction = 1.0f;
    int returnMode = 0;
    int showAtStart = -1;
    int hideWhenDone = 0;
  };
  struct sFade {
    int from = 0, to = 0;
    float delay = 0, duration = 0, start = 0;
  };
  void StepMove();
  void StepFade();
  // Shows the frame at `milliseconds` of a video on the icons' layer; nothing for a still picture.
  void StepVideo(u32 milliseconds) const;
  // Emits one quad of the texel rectangle through the corner transform `m` (2 x 3, row vector times matrix).
  void EmitQuad(const float m[6], float left, float top, float right, float bottom, u32 argb, bool keepBounds);

  int blinking = 0;
  int animState = 0;
  sMove move;
  sFade fade;
  u32 colour = 0xFFFFFF;
  std::unique_ptr<cFunction> flashCurve;
  sMinimapObject* owner = nullptr;
  float bounds[4] = {};  // left, right, top, bottom
  cVector centre{0, 0, 0};
  u32 blinkStart = 0, blinkDuration = 0;
  int blinkTimed = 0;
  int colourOverride = -1;
  u32 created = 0;  // engine time of Init: a video on the layer runs from then
};
