// A layer element: a texture (with a cache of the textures it has used), a shader effect and a rotation; it draws
// the triangles the drawables staged for it in the layer manager with one indexed draw per frame.
#pragma once
#include "gui/MenuObject.h"
#include "kernel/Matrix.h"

class cRender;
class cMenuPage;
struct sTexture;
struct sLayerDesc;

// The HUD's minimap view, read by the "#MiniMapLayer#" texture transform; the HUD writes them every frame.
extern u8 MinimapWholeMap;
extern float MinimapZoom;
extern float MinimapPlayerU;
extern float MinimapPlayerV;

class cLayer : public cMenuObject {
 public:
  cLayer() = default;
  ~cLayer() override;

  // `pageName` is the page the layer is made on: the layer registers under "<page> <layer>".
  void Init(const sLayerDesc& desc, const char* pageName);
  void Release();
  void Process();

  // A null name clears the current texture, "NULL" keeps it; a name used before comes from the cache.
  void SetTexture(const char* fileName);
  sTexture* GetTexture() const { return currentTexture; }
  void SetCurrentTexture(sTexture* texture) { currentTexture = texture; }
  const char* GetTextureName() const { return textureName; }
  const char* GetShaderName() const { return shaderName; }
  int GetTextureWidth() const;
  int GetTextureHeight() const;
  void SetAngle(float degrees) { angle = degrees; }
  float GetAngle() const { return angle; }
  // -1 addresses every layer, another pass only the layers of that release pass.
  void ReleaseTextures(int pass);
  void ReloadTexture(int pass);
  void BeforeIconDraw() {}
  void AfterIconDraw(int count) {}
  int GetReleasePass() const { return releasePass; }
  int GetShader() const { return shader; }

  // A texture transform with a new screen jitter, as "#TVEffectLayer#" draws with.
  static cMatrix GetTvEffectTextureMatrix();
  // The minimap texture's own scale and offset of its transform.
  static float MinimapTextureScale;
  static float MinimapTextureOffset;

  s32 layerIndex = -1;

 private:
  struct sCachedTexture {
    sTexture* texture;
    char name[MENU_NAME_SIZE];
    sCachedTexture* next;
  };
  void FreeCache();
  cMatrix TextureMatrix() const;

  sCachedTexture* textures = nullptr;
  cRender* renderer = nullptr;
  s32 shader = -1;
  sTexture* currentTexture = nullptr;
  char textureName[MENU_NAME_SIZE] = {};
  char shaderName[MENU_NAME_SIZE] = {};
  char layerKey[MENU_NAME_SIZE] = {};
  float angle = 0;
  s32 vertexCount = 0;
  s32 releasePass = 0;
  cMatrix matrix;
  bool registered = false;
};
