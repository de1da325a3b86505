// The level's light: six axis-aligned directional lights whose colours come
// from a precomputed grid ("scene.dyn"), plus the point lights (muzzle flashes)
// of the current frame. Models are lit from it before they are drawn.
#pragma once
#include <cstddef>

#include "kernel/Types.h"
#include "kernel/Vector.h"

class cRender;

constexpr int LIGHT_GRID_AXIS_LIGHTS = 6;
constexpr int LIGHT_GRID_MAX_POINT_LIGHTS = 500;
constexpr int LIGHT_GRID_HEADER_SIZE = 804;
constexpr int LIGHT_GRID_CELL_SIZE = 9;
// A grid of more cells than this is refused (36 MB of cell records).
constexpr s64 LIGHT_GRID_MAX_CELLS = 4194304;

class cLightGrid {
 public:
  struct sPointLight {
    cVector position;
    float rangeSquared;
    float range;
    float red, green, blue;
  };

  cLightGrid() = default;
  ~cLightGrid() { Done(); }
  cLightGrid(const cLightGrid&) = delete;
  cLightGrid& operator=(const cLightGrid&) = delete;

  void Init();
  void Done();
  // "Scene/" + sceneName + "/scene.dyn". A missing or refused file leaves the
  // grid loaded before.
  void Load(const char* sceneName);
  // The file's bytes as read from disk; false (and nothing changed but the axis
  // lights) when they are refused.
  bool Parse(const u8* bytes, size_t size, bool report = true);
  // The six axis colours at p (twice the stored palette colours).
  void Sample(const cVector& p, cVector colours[LIGHT_GRID_AXIS_LIGHTS]) const;
  // The colour falling on a surface at p facing `normal`; colour is not written
  // when no grid is loaded.
  void LightAt(const cVector& p, const cVector& normal, cVector* colour) const;
  // Sets the renderer's six directional lights and its specular light for a
  // model at p.
  void SetupLights(const cVector& p, float brightness);
  void AddPointLight(const cVector& position, float range, float red, float green, float blue);
  void ClearPointLights() { pointLightCount = 0; }
  // Debug drawing: six small boxes around the position in the colours of one
  // cell's axis lights.
  void DrawCell(const cVector& position, int cell);

  bool HasCells() const { return cells != nullptr; }
  int PointLightCount() const { return pointLightCount; }
  static const cVector AxisDirections[LIGHT_GRID_AXIS_LIGHTS];

  // Test hook: the renderer the lights go to (by default the one published as
  // "System.Render").
  static void SetRenderForTests(cRender* render);

 private:
  float cellSize[3] = {1, 1, 1};
  float inverseCellSize[3] = {1, 1, 1};
  cVector origin{0, 0, 0};
  int n[3] = {0, 0, 0};
  int layer = 0;
  float palette[256][3] = {};
  u8* cells = nullptr;
  int axisLightCount = 0;
  cVector axisLights[LIGHT_GRID_AXIS_LIGHTS] = {};
  int pointLightCount = 0;
  sPointLight pointLights[LIGHT_GRID_MAX_POINT_LIGHTS] = {};
};
