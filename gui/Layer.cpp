/*
 * Draws one layer of the menu: a batch of triangles sharing a texture, a shader and a texture
 * matrix. Init finds the renderer, loads the texture and shader and registers the layer with
 * cLayerManager; Process then flushes the layer's vertices from the manager and draws them in 800
 * x 600 menu coordinates. Textures stay in a list per layer, so switching back to an earlier one
 * needs no load. The minimap and TV effect layers are recognised by name and get their own texture
 * matrix, the minimap's from the globals below.
 */
#include "gui/Layer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Graphics_Engine/Render.h"
#include "gui/LayerManager.h"
#include "gui/MenuDescs.h"
#include "gui/MenuUtils.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "kernel/Variables.h"

// Nonzero shows the whole map: TextureMatrix then ignores the zoom and the player's position.
u8 MinimapWholeMap = 0;
float MinimapZoom = 0;
float MinimapPlayerU = 0;
float MinimapPlayerV = 0;

// Maps the player's U and V to texture coordinates as scale * value + offset; the defaults 1 and 0
// leave them unchanged.
float cLayer::MinimapTextureScale = 1.0f;
float cLayer::MinimapTextureOffset = 0.0f;

namespace {

// Texture-plane transforms: two-component texture coordinates reach the matrix as (u, v, 1, 0), so the
// translation sits in the third row.
cMatrix TexTranslate(float x, float y) {
  cMatrix m;
  m.Ident();
  m.m[8] = x;
  m.m[9] = y;
  return m;
}

cMatrix TexScale(float x, float y) {
  cMatrix m;
  m.Ident();
  m.m[0] = x;
  m.m[5] = y;
  return m;
}

// For row vectors: a quarter turn takes (1, 0) to (0, 1).
cMatrix TexRotate(float radians) {
  cMatrix m;
  m.Ident();
  const float c = std::cos(radians), s = std::sin(radians);
  m.m[0] = c;
  m.m[1] = s;
  m.m[4] = -s;
  m.m[5] = c;
  return m;
}

}  // namespace

cLayer::~cLayer() { Release(); }

void cLayer::Init(const sLayerDesc& desc, const char* pageName) {
  layerIndex = -1;
  // Runs before the renderer pointer is fetched again, so cached textures go back to the renderer
  // that loaded them.
  FreeCache();
  SetName(desc.name);
  char key[MENU_NAME_SIZE * 2 + 2];
  // The page name is part of the key, so layers of the same name on different pages register
  // separately.
  std::snprintf(key, sizeof key, "%s %s", pageName ? pageName : "", GetName());
  CopyTextField(layerKey, key);
  currentTexture = nullptr;
  renderer = static_cast<cRender*>(cVariables::GetPtr("System.Render"));
  if (renderer) {
    SetTexture(desc.texture);
    shader = renderer->LoadShader(desc.shader);
    CopyTextField(shaderName, desc.shader);
  } else {
    logWrite("NINCS MEG A RENDER");
  }
  SetVisible(desc.visible != 0);
  angle = desc.angle;
  cLayerManager::RegisterLayer(layerKey, this);
  registered = true;
  releasePass = desc.releasePass;
  matrix.Ident();
}

void cLayer::Release() {
  // The flag makes a repeated Release, such as the destructor's after an explicit one, skip the
  // unregistering.
  if (registered) cLayerManager::UnregisterLayer(layerKey, this);
  registered = false;
  layerIndex = -1;
  FreeCache();
}

void cLayer::FreeCache() {
  while (textures) {
    sCachedTexture* next = textures->next;
    if (renderer && textures->texture) renderer->ReleaseTexture(textures->texture);
    delete textures;
    textures = next;
  }
  // This pointer refers to a texture the list owned, so it must not outlive the list. textureName
  // stays, which is what ReloadTexture works from.
  currentTexture = nullptr;
}

void cLayer::SetTexture(const char* fileName) {
  if (!renderer) {
    logWrite("!!!\tNincs Meg a RENDER...");
    return;
  }
  if (!fileName) {
    currentTexture = nullptr;
    textureName[0] = 0;
    return;
  }
  // The text "NULL" keeps the current texture, while a null pointer above clears it.
  if (std::strcmp(fileName, "NULL") == 0) return;
  char name[MENU_NAME_SIZE];
  CopyTextField(name, fileName);
  // Follows the link to fill, so after a search without a match it points at the end of the list,
  // or at the head when the list is empty.
  sCachedTexture** tail = &textures;
  for (sCachedTexture* t = textures; t; t = t->next) {
    if (std::strcmp(t->name, name) == 0) {
      currentTexture = t->texture;
      CopyTextField(textureName, name);
      return;
    }
    tail = &t->next;
  }
  sCachedTexture* node = new sCachedTexture{renderer->LoadTexture(name, TEXTURE_NOMIPMAP | TEXTURE_KEEPSIZE), {}, nullptr};
  CopyTextField(node->name, name);
  *tail = node;
  currentTexture = node->texture;
  CopyTextField(textureName, name);
}

int cLayer::GetTextureWidth() const { return currentTexture ? static_cast<int>(currentTexture->width) : 0; }
int cLayer::GetTextureHeight() const { return currentTexture ? static_cast<int>(currentTexture->height) : 0; }

void cLayer::ReleaseTextures(int pass) {
  // Pass -1 addresses every layer, whatever its releasePass.
  if (pass != -1 && pass != releasePass) return;
  FreeCache();
}

void cLayer::ReloadTexture(int pass) {
  if (pass != -1 && pass != releasePass) return;
  if (std::strcmp(textureName, "NULL") == 0) return;
  char name[MENU_NAME_SIZE];
  CopyTextField(name, textureName);
  // Only the texture last set is loaded here; others the cache held come back when SetTexture next
  // names them.
  SetTexture(name);
}

cMatrix cLayer::GetTvEffectTextureMatrix() {
  const int r1 = Random(200), r2 = Random(200);
  // Shifts the texture by about -1 to 1 on each axis, e.g. a draw of 150 gives 0.5. The numbers
  // are drawn anew at each Process, so the picture jumps.
  return TexTranslate(static_cast<float>(r1 - 100) * 0.01f, static_cast<float>(r2 - 100) * 0.01f);
}

cMatrix cLayer::TextureMatrix() const {
  cMatrix t;
  t.Ident();
  if (std::strcmp(GetName(), "#MiniMapLayer#") == 0) {
    float s = 1.0f, cu, cv;
    if (MinimapWholeMap) {
      cu = cv = MinimapTextureOffset + 0.5f;
    } else {
      // The HUD sets the zoom; before it has (0) or from a damaged value the map is shown unzoomed.
      s = MinimapZoom > 0.0f && std::isfinite(MinimapZoom) ? 1.0f / MinimapZoom : 1.0f;
      cu = MinimapTextureScale * MinimapPlayerU + MinimapTextureOffset;
      cv = MinimapTextureScale * MinimapPlayerV + MinimapTextureOffset;
    }
    // Scaling and turning must happen about the texture's middle, so it is moved to the origin
    // first and to (cu, cv) last. With zoom 2 and angle 0, u = 1 becomes 0.5, then 0.25, then cu +
    // 0.25: half the texture's width is seen.
    t.Concat(TexTranslate(-0.5f, -0.5f));
    t.Concat(TexScale(s, s));
    t.Concat(TexRotate(angle * 0.017453292519943295f));
    t.Concat(TexTranslate(cu, cv));
  } else if (std::strcmp(GetName(), "#TVEffectLayer#") == 0) {
    t = GetTvEffectTextureMatrix();
  }
  return t;
}

void cLayer::Process() {
  if (!IsShown() || !currentTexture || !renderer) return;
  const cMatrix texture = TextureMatrix();
  // The flush comes before the draw because it yields the vertex count, and the start index and
  // first vertex are asked for only after it.
  vertexCount = cLayerManager::Flush(layerIndex);
  renderer->BindTexture(0, currentTexture);
  renderer->BindMatrix(0, matrix);
  renderer->BindMatrix(1, texture);
  const int passes = renderer->StartShader(shader);
  // The 800 x 600 layout, centred and unstretched on a picture of another shape.
  float wx = 1, wy = 1;
  GetMenuPlaneWidening(&wx, &wy);
  cMatrix identity, pixels;
  identity.Ident();
  pixels.Ident();
  // 2/800 and 2/600 with a shift of -1 take x 0..800 and y 0..600 to -1..1. With wx = 4/3, x = 800
  // lands at 0.75, leaving equal margins left and right.
  pixels.m[0] = 0.0025f / wx;
  pixels.m[5] = 0.0033333334f / wy;
  pixels.m[12] = -1.0f / wx;
  pixels.m[13] = -1.0f / wy;
  for (int i = 0; i < passes; ++i) {
    renderer->BindPass(i);
    cMatrix view, projection;
    // The view and projection are saved in each pass and put back after the draw, so the menu's
    // flat projection does not leak into later drawing.
    renderer->GetViewMatrix(&view);
    renderer->GetProjectionMatrix(&projection);
    renderer->SetObjectMatrix(&identity);
    renderer->SetViewMatrix(&identity);
    renderer->SetProjectionMatrix(&pixels);
    renderer->DrawIndexedPrimitive(1, cLayerManager::GetLayerStartIndex(), vertexCount / 3,
                                   cLayerManager::GetLayerFirstVertex(), vertexCount);
    renderer->SetViewMatrix(&view);
    renderer->SetProjectionMatrix(&projection);
  }
  renderer->EndShader();
}
