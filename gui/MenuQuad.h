// A textured quad drawn straight through the renderer, not through a layer: its own small vertex array, a six-index
// array (0, 1, 2, 0, 2, 3), a texture and a shader effect. The counter digits and the progress bar cells use it.
#pragma once
#include "gui/MenuObject.h"
#include "kernel/Matrix.h"

class cIBuffer;
class cRender;
class cVBuffer;
struct sTexture;

constexpr int MENU_QUAD_VERTICES = 256;

// The alpha byte of the pulse the directly drawn elements share: sin(wall-clock ms / 150) x 127 + 128.
u8 MenuPulseByte();

class cMenuQuad {
 public:
  cMenuQuad() = default;
  ~cMenuQuad() { Release(); }
  cMenuQuad(const cMenuQuad&) = delete;
  cMenuQuad& operator=(const cMenuQuad&) = delete;

  // Nothing is drawn without the renderer ("System.Render").
  void Init(const char* textureFile, const char* shaderFile);
  void Release();
  void ReloadTexture();
  bool HasTexture() const { return texture != nullptr; }
  // The four corners with the world matrix (slot 0) and the texture (slot 0), two triangles for every pass.
  void Draw(const sMenuVertex (&corners)[4], const cMatrix& world);

 private:
  cRender* render = nullptr;
  cVBuffer* vertices = nullptr;
  cIBuffer* indices = nullptr;
  int indexBase = 0;
  int shader = -1;
  sTexture* texture = nullptr;
  char textureFile[MENU_NAME_SIZE] = {};
};
