// A mouse-pointer sprite placed from a pointer position normalised to 0..1 across the screen, its top-left corner
// at the pointer.
#pragma once
#include "gui/MenuObject.h"
#include "gui/MenuQuadArrays.h"
#include "kernel/Matrix.h"

class cRender;
struct sTexture;

class cMenuCursor : public cMenuObject {
 public:
  ~cMenuCursor() override;
  void Init(const char* name);
  void Release();
  void Render();
  void FillVertices();
  void Pulse();
  void GetScreenPosition(float* x, float* y) const;
  void SetPointer(float x, float y, float z);
  void ReloadTexture();
  void SetAngle(float degrees) { angle = degrees; }
  // The matrix of the last draw.
  const cMatrix& GetLastMatrix() const { return lastMatrix; }
  const char* GetTextureName() const { return textureName; }

 private:
  cRender* render = nullptr;
  cMenuQuadArrays arrays;
  int shader = -1;
  sTexture* texture = nullptr;
  char* textureName = nullptr;  // owned
  float screenX = 0, screenY = 0;
  float prevX = 0, prevY = 0;
  float unusedAngle = 0;
  float angle = 0;
  float pointerX = 0, pointerY = 0, pointerZ = 0;
  cMatrix lastMatrix;
};
