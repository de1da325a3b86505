// A full-plane background picture of six textured quads from five textures of one folder.
#pragma once
#include "gui/MenuObject.h"
#include "gui/MenuQuadArrays.h"

class cRender;
struct sTexture;

constexpr int BACKDROP_QUADS = 6;

class cMenuBackdrop : public cMenuObject {
 public:
  // `folder` ends in its separator: the texture names are appended to it.
  void Init(const char* name, const char* folder);
  void Release();
  void Render();
  void FillVertices();
  // Sets the template's alpha from the wall clock's sine.
  void Pulse();
  sTexture* GetQuadTexture(int quad) const;
  static const sMenuVertex* GetTemplate();

 private:
  cRender* render = nullptr;
  cMenuQuadArrays arrays;
  int shader = -1;
  sTexture* topLeft = nullptr;
  sTexture* topMiddle = nullptr;
  sTexture* bottomLeft = nullptr;
  sTexture* bottomMiddle = nullptr;
  sTexture* rightColumn = nullptr;
};

// The alpha byte of the decorations' pulse at a wall-clock time in ms.
u32 MenuPulseAlpha(u32 timeMs);
