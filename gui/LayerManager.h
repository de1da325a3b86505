// The batching of all GUI drawing. Drawables hand the corners of their quads, tagged with their layer's index, to
// the manager; it clips them against the current clip rectangle, turns them into pixels of the 800 x 600 menu
// screen and stages their triangles. The first layer that draws in a frame sorts the staged triangles by layer
// (a stable counting sort), uploads them all at once, and every layer then draws its own contiguous range.
#pragma once
#include "gui/MenuObject.h"
#include "kernel/Plane.h"
#include "kernel/Types.h"

class cLayer;
class cRender;

constexpr int LAYER_RECORDS = 255;
constexpr int LAYER_NAME_SIZE = 256;
constexpr int LAYER_SHARED_VERTICES = 65535;
constexpr int LAYER_STAGING_VERTICES = 120000;
constexpr int LAYER_INDICES = 120000;

struct sLayerRecord {
  s32 firstVertex;
  s32 vertexCount;
  s32 used;
  cLayer* layer;
  u32 nameHash;
  char name[LAYER_NAME_SIZE];
};

class cLayerManager {
 public:
  // Makes the shared vertex and index arrays on the renderer published as "System.Render".
  static void Init();
  static void Done();
  static void BeginFrame();

  static void RegisterLayer(const char* key, cLayer* layer);
  // With a layer, only that layer's record goes: two controllers may each have a page and layer of the same name
  // (the front end's and the HUD's "Cursor"), and one releasing its page must not unhook the other's layer.
  static void UnregisterLayer(const char* key, const cLayer* layer = nullptr);

  // Every fourth vertex completes a quad; a vertex of a layer index outside the records is dropped.
  static void AddVertex(float x, float y, float z, u32 colour, float u, float v, int layerIndex);
  static void UpdateClipPlanes();
  // Sets the corners of an upright rectangle, rebuilds the planes and switches clipping on.
  static void ClipToRect(float left, float top, float right, float bottom);

  // Makes the layer current and gives its vertex count; the frame's first call uploads the whole batch.
  static int Flush(int layerIndex);
  static int GetLayerVertexCount();
  static int GetLayerFirstVertex();
  static int GetLayerStartIndex();

  // Clips a polygon (at most 16 vertices in, room for 32 out) against the four clip planes; 0 when nothing remains.
  static int ClipPolygonToRect(int count, const sMenuVertex* input, sMenuVertex* output);
  static int CompareSortKeys(const sMenuVertex* a, const sMenuVertex* b);

  // The clip rectangle on the menu plane: top-left, top-right, bottom-right, bottom-left. A drawable sets the
  // corners and the flag around its own vertices.
  static cVector clipCorners[4];
  static bool clipEnabled;

  static const sLayerRecord& GetRecord(int index);
  static int GetStagedVertexCount();
  static const sMenuVertex* GetStagedVertices();
};
