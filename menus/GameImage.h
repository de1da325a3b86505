// A picture placed in the world: a textured quad that stays upright and turns about the vertical axis to face the
// camera. The HUD marks dropped pickups and mission objectives with it.
#pragma once
#include "Graphics_Engine/ShaderData.h"
#include "kernel/Types.h"
#include "kernel/Vector.h"

class cRender;
class cVBuffer;
class cIBuffer;
class cMatrix;

struct sGameImageDesc {
  char textureName[256];
  cVector textureTopLeft;      // texels, x and y used
  cVector textureBottomRight;  // texels, x and y used
  cVector position;
  cVector scale;
  u32 colour;  // 0xRRGGBB
  int alpha;   // 0..255
  float height;
  float width;
};

class cGameImage {
 public:
  cGameImage() = default;
  ~cGameImage() { Release(); }
  cGameImage(const cGameImage&) = delete;
  cGameImage& operator=(const cGameImage&) = delete;

  // Builds the quad on the renderer of "System.Render"; false (and nothing drawn later) without one.
  bool Create(const sGameImageDesc& desc);
  void Draw();
  void Release();

  // The world matrix Draw uses for a camera at `eye`: scale, then the upright facing axes, then the position. Seen
  // from almost straight above or below the axes are zero and the quad collapses.
  static void BillboardMatrix(const cVector& position, const cVector& scale, const cVector& eye, cMatrix* out);

  void SetPosition(const cVector& p) { position = p; }
  const cVector& GetPosition() const { return position; }
  void SetScale(const cVector& s) { scale = s; }
  const cVector& GetScale() const { return scale; }
  void SetVisible(int on) { visible = on; }
  int IsVisible() const { return visible; }
  void SetColour(u32 c) { colour = c & 0xFFFFFF; }
  void SetAlpha(int a) { alpha = a < 0 ? 0 : a > 255 ? 255 : a; }

 private:
  cRender* render = nullptr;
  cShaderData material;
  cVBuffer* vertices = nullptr;
  cIBuffer* indices = nullptr;
  int vertexBase = 0, indexBase = 0;
  u32 vertexShader = 0;
  float constants[5][4] = {};
  cVector position{0, 0, 0};
  cVector scale{1, 1, 1};
  int visible = 0;
  u32 colour = 0xFFFFFF;
  int alpha = 255;
};
