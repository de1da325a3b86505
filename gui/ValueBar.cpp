#include "gui/ValueBar.h"

#include "Graphics_Engine/Render.h"
#include "gui/MenuQuad.h"
#include "kernel/Variables.h"
#include "platform/input/DirectInput.h"

namespace {
// The bar, ten units wide, then the knob a little in front: x, y, z, u, v.
constexpr float TEMPLATE[8][5] = {{-5, -0.5f, 0, 0, 1},        {5, -0.5f, 0, 1, 1},        {5, 0.5f, 0, 1, 0},
                                  {-5, 0.5f, 0, 0, 0},         {-0.5f, -0.5f, -0.01f, 0, 1}, {0.5f, -0.5f, -0.01f, 1, 1},
                                  {0.5f, 0.5f, -0.01f, 1, 0}, {-0.5f, 0.5f, -0.01f, 0, 0}};
}  // namespace

void cValueBar::Init(const char* elementName, const char* texture1, const char* texture2, float x, float y,
                     float z, float w, float h) {
  Release();
  SetPosition(x, y, z);
  SetWidth(w);
  SetHeight(h);
  SetEnabled(true);
  SetTabStop(true);
  SetVisible(true);
  value = 0;
  for (int i = 0; i < 8; ++i)
    MakeMenuVertex(&corners[i], TEMPLATE[i][0], TEMPLATE[i][1], TEMPLATE[i][2], 0xFFFFFFFF, TEMPLATE[i][3],
                   TEMPLATE[i][4]);
  render = static_cast<cRender*>(cVariables::GetPtr("System.Render"));
  if (render) {
    textures[0] = texture1 && texture1[0] ? render->LoadTexture(texture1, 8192) : nullptr;
    textures[1] = texture2 && texture2[0] ? render->LoadTexture(texture2, 8192) : nullptr;
    shader = render->LoadShader("shaders\\halvo_pr.shd ");
  }
  SetName(elementName);
}

void cValueBar::Release() {
  for (sTexture*& texture : textures) {
    if (render && texture) render->ReleaseTexture(texture);
    texture = nullptr;
  }
}

void cValueBar::OnKey(int key, int action, int) {
  if (!HasFocus() || (action != 1 && action != 3)) return;
  if (key == DIK_RIGHT && value < 100) ++value;
  if (key == DIK_LEFT && value > 0) --value;
}

void cValueBar::SetVertices(int first, int row) {
  (void)first;
  const float below = static_cast<float>(row + 1) / 3, above = static_cast<float>(row) / 3;
  for (int q = 0; q < 2; ++q) {
    corners[q * 4 + 0].v = corners[q * 4 + 1].v = below;
    corners[q * 4 + 2].v = corners[q * 4 + 3].v = above;
  }
}

void cValueBar::Pulse() {
  const u32 alpha = static_cast<u32>(MenuPulseByte()) << 24;
  for (sMenuVertex& c : corners) c.colour = 0x00FFFFFFu + alpha;
}
