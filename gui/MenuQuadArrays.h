// The way the menu drawables that bypass the layers draw: a small vertex array refilled from a constant template
// before each draw, a constant index array, and the passes of a shader effect each drawing the quads.
#pragma once
#include "gui/MenuObject.h"
#include "kernel/Types.h"

class cRender;
class cVBuffer;
class cIBuffer;

class cMenuQuadArrays {
 public:
  cMenuQuadArrays() = default;
  ~cMenuQuadArrays() { Release(); }
  cMenuQuadArrays(const cMenuQuadArrays&) = delete;
  cMenuQuadArrays& operator=(const cMenuQuadArrays&) = delete;

  // Dynamic vertices in the menu vertex format; the indices are written once.
  void Create(cRender* render, int vertexCount, const u16* indices, int indexCount);
  void Release();
  // Copies `n` template vertices (at most the array's size) into the vertex array.
  void Fill(const sMenuVertex* vertices, int n);
  void Bind();
  // 2 triangles over 4 vertices from `firstVertex`, starting at index `firstIndex`, in one pass.
  void DrawQuad(int firstIndex, int firstVertex);
  bool Ready() const { return render && vertices && indices; }

 private:
  cRender* render = nullptr;
  cVBuffer* vertices = nullptr;
  cIBuffer* indices = nullptr;
  int capacity = 0;
  int vertexBase = 0;
  int indexBase = 0;
};
