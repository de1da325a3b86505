/*
 * Loads a texture through the renderer just long enough to copy its dimensions out as floats.
 */
#include "gui/TextureSize.h"

#include "Graphics_Engine/Render.h"
#include "kernel/Variables.h"

bool MeasureMenuTexture(const char* fileName, float* width, float* height) {
  *width = *height = 0;
  auto* render = static_cast<cRender*>(cVariables::GetPtr("System.Render"));
  if (!render || !fileName || !fileName[0]) return false;
  sTexture* texture = render->LoadTexture(fileName, 8192);  // keep the file's own size
  if (!texture) return false;
  *width = static_cast<float>(texture->width);
  *height = static_cast<float>(texture->height);
  // The sizes are copied before this, as the texture is not to be read once given back.
  render->ReleaseTexture(texture);
  return true;
}
