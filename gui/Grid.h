// The lattice over the HUD's minimap: vertical and horizontal one-pixel lines whose spacing follows the minimap's
// cell sizes over its view extents and whose origin follows the map's pan offset.
#pragma once
#include "gui/MenuObject.h"

struct sGridDesc;

// Lines a side at most: a tiny cell against a wide span must not stall the frame in draw calls.
constexpr int GRID_MAX_LINES = 256;

class cGrid : public cMenuObject {
 public:
  void Init(const sGridDesc& desc);
  void Release() {}
  void SetColor(u32 c) { color = c; }
  void Render();
  // Template colours and texture coordinates; the fractions move the texture edges inwards (always 0 here).
  void UpdateVertices(float left, float bottom, float right, float top);

 private:
  void StageLine(float scaleX, float scaleY, float scaleZ, float shiftX, float shiftY, bool turned,
                 const cVector& at);

  u32 color = 0;
  sMenuVertex corners[4] = {};
};
