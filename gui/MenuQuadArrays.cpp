/*
 * Keeps a refillable vertex array and a fixed index array for quads. Create comes first, then
 * Fill, Bind and DrawQuad in that order: Fill records where the vertices landed, Bind passes that
 * position on, and DrawQuad adds the index start that Create recorded.
 */
#include "gui/MenuQuadArrays.h"

#include <cstring>

#include "Graphics_Engine/Render.h"
#include "Graphics_Engine/VertexFormat.h"

void cMenuQuadArrays::Create(cRender* r, int vertexCount, const u16* list, int indexCount) {
  Release();
  render = r;
  if (!render) return;
  capacity = vertexCount;
  vertices = render->CreateVertexArray(VF_POSITION | VF_NORMAL | VF_DIFFUSE | VF_TEX1, vertexCount, true, false);
  indices = render->CreateIndexArray(VF_INDEX16, indexCount, false, false);
  void* data = nullptr;
  indexBase = indices ? render->LockIndexArray(indices, &data) : 0;
  if (data) {
    std::memcpy(data, list, sizeof(u16) * indexCount);
    render->UnlockIndexArray(indices);
  }
  if (indexBase < 0) indexBase = 0;
}

void cMenuQuadArrays::Release() {
  // The renderer pointer stays set after a release; Ready turns false through the two array
  // pointers.
  if (render) {
    if (indices) render->DeleteIndexArray(indices);
    if (vertices) render->DeleteVertexArray(vertices);
  }
  indices = nullptr;
  vertices = nullptr;
}

void cMenuQuadArrays::Fill(const sMenuVertex* list, int n) {
  if (!Ready()) return;
  if (n > capacity) n = capacity;
  void* data = nullptr;
  const int base = render->LockVertexArray(vertices, &data, 0, n);
  if (data) {
    std::memcpy(data, list, sizeof(sMenuVertex) * n);
    render->UnlockVertexArray(vertices);
  }
  vertexBase = base < 0 ? 0 : base;
}

void cMenuQuadArrays::Bind() {
  if (!Ready()) return;
  render->SetVertexArray(vertices);
  render->SetIndexArray(indices, vertexBase);
}

void cMenuQuadArrays::DrawQuad(int firstIndex, int firstVertex) {
  // Two triangles take six indices, so with six to a quad a firstIndex of 6 starts at the second
  // quad.
  if (Ready()) render->DrawIndexedPrimitive(1, indexBase + firstIndex, 2, firstVertex, 4);
}
