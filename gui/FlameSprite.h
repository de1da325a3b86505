// What flames and effect sprites share: an image that grows through one life, turns from white through orange to
// red, and is staged into its layer as one rotated quad.
#pragma once
#include "gui/Image.h"

class cFlameSprite : public cImage {
 public:
  // The colour ramp at the current life with the opacity byte as alpha, and the texture rectangle's corners as
  // texture coordinates.
  void UpdateColors();
  float GetLife() const { return life; }
  void SetLife(float l) { life = l; }
  // The quad staged last, in template order.
  static const sMenuVertex* GetQuad();
  // A fresh tilt of -5.5 .. 5.4 degrees from the shared generator.
  static float RandomTilt();

 protected:
  // Stages the template scaled by (sx, sy, sz) menu units, turned by the angle and moved to `at`.
  void StageQuad(float sx, float sy, float sz, const cVector& at);
  void SetQuadColour(u32 colour);

  float life = 0;
};
