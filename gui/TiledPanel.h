// A panel of 4 x 4 tiles cut from a 3 x 3 texture atlas: corners, edges and middle.
#pragma once
#include "gui/MenuObject.h"
#include "gui/MenuQuadArrays.h"

class cRender;
struct sTexture;

class cTiledPanel : public cMenuObject {
 public:
  void Init(const char* name, const char* textureFile, float x, float y, float z, float width, float height);
  void Release();
  void Render();
  // Gives the tile template the atlas cell (column, row) and copies it into the vertex array.
  void SetCell(int column, int row);
  void Pulse();
  void Unused() {}
  static const sMenuVertex* GetTemplate();

 private:
  cRender* render = nullptr;
  cMenuQuadArrays arrays;
  int shader = -1;
  sTexture* texture = nullptr;
};
