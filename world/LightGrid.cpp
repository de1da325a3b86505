/*
 * Lights models from a grid of palette-coloured cells. Load reads the scene's file and Parse
 * checks it and fills the palette and cells; Sample then blends the cells around a point into six
 * axis colours. LightAt picks one of these for a surface, while SetupLights adds the point lights
 * and passes all six to the renderer. Point lights must be added before SetupLights runs and stay
 * until ClearPointLights. A null cells pointer stands for "no grid" throughout.
 */
#include "world/LightGrid.h"

#include <cmath>
#include <cstring>
#include <string>

#include "Graphics_Engine/GameFile.h"
#include "Graphics_Engine/Render.h"
#include "Graphics_Engine/ShaderData.h"
#include "Graphics_Engine/VertexFormat.h"
#include "kernel/Log.h"
#include "kernel/Variables.h"
#include "world/WorldRender.h"

// The directions the light travels in, so light 0 falls on faces whose normal points to -x.
// LightAt and the offsets in DrawCell depend on this order.
const cVector cLightGrid::AxisDirections[LIGHT_GRID_AXIS_LIGHTS] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                                                    {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};

namespace {
// Building the value from single bytes makes the read independent of alignment and of the
// machine's byte order.
float ReadFloat(const u8* p) {
  const u32 bits = u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24;
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

s32 ReadInt(const u8* p) { return s32(u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24); }

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// NaN (a sample far beyond the grid's range of floats) gives 0.
float Clamp255(float v) { return !(v >= 0.0f) ? 0.0f : v > 255.0f ? 255.0f : v; }
}  // namespace

void cLightGrid::SetRenderForTests(cRender* render) { SetWorldRenderForTests(render); }

void cLightGrid::Init() {
  Done();
  for (int a = 0; a < 3; ++a) cellSize[a] = inverseCellSize[a] = 1.0f;
}

void cLightGrid::Done() {
  n[0] = n[1] = n[2] = 0;
  layer = 0;
  delete[] cells;
  cells = nullptr;
}

// Header layout: cell size at 0, origin at 12, cell counts at 24, 256 RGB palette entries at 36,
// which ends at 36 + 768 = 804. The values go into locals first, so that a refused file cannot
// leave a half-changed grid.
bool cLightGrid::Parse(const u8* bytes, size_t size, bool report) {
  // The six axis lights are set whatever the file holds.
  axisLightCount = LIGHT_GRID_AXIS_LIGHTS;
  for (int m = 0; m < LIGHT_GRID_AXIS_LIGHTS; ++m) axisLights[m] = AxisDirections[m];
  if (!bytes || size < size_t(LIGHT_GRID_HEADER_SIZE)) {
    if (report) logWrite("***\tLIGHTGRID: scene.dyn is shorter than its header, ignored.");
    return false;
  }
  float size3[3], org[3];
  s32 count[3];
  for (int a = 0; a < 3; ++a) {
    size3[a] = ReadFloat(bytes + 4 * a);
    org[a] = ReadFloat(bytes + 12 + 4 * a);
    count[a] = ReadInt(bytes + 24 + 4 * a);
  }
  // Checking the limit after each axis keeps the product from overflowing: at most 4194304 is
  // multiplied by a 32-bit count. A grid of 2048 x 2048 x 1 is just accepted.
  s64 total = 1;
  bool ok = true;
  for (int a = 0; a < 3 && ok; ++a) {
    // The inverse of a tiny size is infinite as surely as that of 0.
    ok = std::isfinite(size3[a]) && size3[a] > 0.0f && std::isfinite(1.0f / size3[a]) && std::isfinite(org[a]) &&
         count[a] >= 1;
    if (ok) total *= count[a];
    ok = ok && total <= LIGHT_GRID_MAX_CELLS;
  }
  if (!ok) {
    logWrite(
        "***\tLIGHTGRID: scene.dyn has a wrong cell size, origin or cell "
        "count, ignored.");
    return false;
  }
  for (int a = 0; a < 3; ++a) {
    cellSize[a] = size3[a];
    inverseCellSize[a] = 1.0f / size3[a];
    n[a] = count[a];
  }
  origin = cVector(org[0], org[1], org[2]);
  layer = n[0] * n[1];
  delete[] cells;
  const size_t cellBytes = size_t(total) * LIGHT_GRID_CELL_SIZE;
  // A short file leaves the cells it does not hold at palette index 0.
  cells = new u8[cellBytes]();
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) palette[i][c] = float(bytes[36 + 3 * i + c]);
  // Cannot wrap below zero, since sizes under the header's were refused above. Bytes beyond the
  // last cell are ignored.
  const size_t available = size - LIGHT_GRID_HEADER_SIZE;
  std::memcpy(cells, bytes + LIGHT_GRID_HEADER_SIZE, available < cellBytes ? available : cellBytes);
  return true;
}

void cLightGrid::Load(const char* sceneName) {
  const std::string name = std::string("Scene/") + (sceneName ? sceneName : "") + "/scene.dyn";
  std::string bytes;
  if (!ReadGameFile(name.c_str(), bytes, LIGHT_GRID_HEADER_SIZE + int(LIGHT_GRID_MAX_CELLS) * LIGHT_GRID_CELL_SIZE)) {
    Parse(nullptr, 0,
          false);  // only the axis lights; a missing file is not reported
    return;
  }
  Parse(reinterpret_cast<const u8*>(bytes.data()), bytes.size());
}

// A cubic B-spline over up to 4 x 4 x 4 cells, worked out as separate weights per axis. It smooths
// rather than interpolates: exactly on a cell the weights are 1/6, 4/6, 1/6 and 0, and halfway
// between two cells 1/48, 23/48, 23/48 and 1/48.
void cLightGrid::Sample(const cVector& p, cVector colours[LIGHT_GRID_AXIS_LIGHTS]) const {
  for (int m = 0; m < LIGHT_GRID_AXIS_LIGHTS; ++m) colours[m] = cVector(0, 0, 0);
  if (!cells) return;
  // Per axis the four neighbours' clamped indices and weights. Neighbours
  // clamped onto the same edge cell have their weights summed first, the edge
  // group taking 1 minus the others: the same sum, but outside the grid the
  // huge extrapolated weights no longer cancel in floating point.
  int index[3][4], count[3];
  double weight[3][4];
  for (int a = 0; a < 3; ++a) {
    const float u = (p[a] - origin[a]) * inverseCellSize[a];
    // Clamped before the conversion: a far-away or NaN position must not reach
    // an undefined conversion. Inside the range the truncation toward zero is
    // the same.
    float clamped = u;
    if (!(clamped >= 0.0f)) clamped = 0.0f;  // also NaN
    if (clamped > float(n[a] - 1)) clamped = float(n[a] - 1);
    const int c = Clamp(int(clamped), 0, n[a] - 1);
    // Taken from the unclamped u, so outside the grid t leaves 0..1 and the colours are
    // extrapolated. With u = -3, c is 0 and t is -3. Results may therefore be negative or very
    // large, which is why the callers clamp them.
    double t = double(u) - c;
    if (std::isnan(t)) t = 0.0;
    const double t2 = t * t, t3 = t2 * t, s = 1.0 - t;
    const double w[4] = {s * s * s / 6.0, (3.0 * t3 - 6.0 * t2 + 4.0) / 6.0,
                         (-3.0 * t3 + 3.0 * t2 + 3.0 * t + 1.0) / 6.0, t3 / 6.0};
    int idx[4];
    for (int i = 0; i < 4; ++i) idx[i] = Clamp(c + i - 1, 0, n[a] - 1);
    // lowEnd is the last neighbour sharing the first one's cell, highStart the first sharing the
    // last one's. At c = 0 on an axis of 10 cells the indices 0, 0, 1, 2 give lowEnd 1 and
    // highStart 3, hence three groups; on an axis of 2 cells, 0, 0, 1, 1 gives two.
    int lowEnd = 0, highStart = 3;
    while (lowEnd < 3 && idx[lowEnd + 1] == idx[0]) ++lowEnd;
    while (highStart > 0 && idx[highStart - 1] == idx[3]) --highStart;
    count[a] = 0;
    // All four neighbours coincide when the axis has a single cell; the position along it then has
    // no influence.
    if (lowEnd == 3) {
      index[a][0] = idx[0];
      weight[a][0] = 1.0;
      count[a] = 1;
      continue;
    }
    double rest = 0;
    for (int i = lowEnd + 1; i < 4; ++i) rest += w[i];
    index[a][count[a]] = idx[0];
    weight[a][count[a]++] = 1.0 - rest;
    for (int i = lowEnd + 1; i < highStart; ++i) {
      index[a][count[a]] = idx[i];
      weight[a][count[a]++] = w[i];
    }
    double before = 0;
    for (int i = 0; i < highStart; ++i) before += w[i];
    index[a][count[a]] = idx[3];
    weight[a][count[a]++] = 1.0 - before;
  }
  double sum[LIGHT_GRID_AXIS_LIGHTS][3] = {};
  for (int k = 0; k < count[2]; ++k) {
    for (int j = 0; j < count[1]; ++j) {
      for (int i = 0; i < count[0]; ++i) {
        // The factor 2 lets palette bytes of 0..255 stand for colours up to 510 inside the grid.
        const double w = weight[0][i] * weight[1][j] * weight[2][k] * 2.0;
        // x runs fastest, then y, then z. With n = (4, 3, 2) a layer has 12 cells, so cell (1, 2,
        // 1) is number 1 + 8 + 12 = 21 and starts at byte 189.
        const u8* cell = cells + (size_t(index[0][i]) + size_t(index[1][j]) * n[0] + size_t(index[2][k]) * layer) *
                                     LIGHT_GRID_CELL_SIZE;
        for (int m = 0; m < LIGHT_GRID_AXIS_LIGHTS; ++m) {
          const float* colour = palette[cell[m]];
          for (int c = 0; c < 3; ++c) sum[m][c] += w * colour[c];
        }
      }
    }
  }
  for (int m = 0; m < LIGHT_GRID_AXIS_LIGHTS; ++m)
    colours[m] = cVector(float(sum[m][0]), float(sum[m][1]), float(sum[m][2]));
}

// Takes the single light that shines against the normal's largest component, without blending and
// without the point lights. A normal of (0, 1, 0) takes light 3, which travels down. Ties go to x
// before y before z.
void cLightGrid::LightAt(const cVector& p, const cVector& normal, cVector* colour) const {
  if (!cells || !colour) return;
  cVector colours[LIGHT_GRID_AXIS_LIGHTS];
  Sample(p, colours);
  const float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
  int light;
  if (ax >= ay && ax >= az)
    light = normal.x >= 0.0f ? 1 : 0;
  else if (ay >= az)
    light = normal.y >= 0.0f ? 3 : 2;
  else
    light = normal.z >= 0.0f ? 5 : 4;
  const cVector& s = colours[light];
  *colour = cVector(Clamp255(s.x), Clamp255(s.y), Clamp255(s.z));
}

void cLightGrid::SetupLights(const cVector& p, float brightness) {
  if (!cells) return;
  cVector colours[LIGHT_GRID_AXIS_LIGHTS];
  Sample(p, colours);
  for (int l = 0; l < pointLightCount; ++l) {
    const sPointLight& L = pointLights[l];
    // Points from the light to the model, the way its rays travel, so it compares directly with
    // the axis directions.
    const cVector d = p - L.position;
    const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
    // Written as a negation so that a NaN distance is skipped too. A light of range 0 also stops
    // here, before the division by its range.
    if (!(d2 < L.rangeSquared)) continue;
    const float dist = std::sqrt(d2);
    const cVector v = dist < 1e-10f ? cVector(0, 0, 0) : cVector(d.x / dist, d.y / dist, d.z / dist);
    // Fades linearly to 0 at the range. For range 10 and distance 4 it is 0.6; with v = (0.6, 0.8,
    // 0) light 0 gains 0.36 of the colour and light 2 gains 0.48.
    const float attenuation = 1.0f - dist / L.range;
    for (int m = 0; m < LIGHT_GRID_AXIS_LIGHTS; ++m) {
      const cVector& D = axisLights[m];
      const float s = v.x * D.x + v.y * D.y + v.z * D.z;
      if (s <= 0.0f) continue;
      colours[m].x += attenuation * s * L.red;
      colours[m].y += attenuation * s * L.green;
      colours[m].z += attenuation * s * L.blue;
    }
  }
  cRender* render = WorldRender();
  if (!render) return;
  for (int m = 0; m < LIGHT_GRID_AXIS_LIGHTS; ++m) {
    const float r = Clamp255(colours[m].x * brightness), g = Clamp255(colours[m].y * brightness),
                b = Clamp255(colours[m].z * brightness);
    render->SetDiffuseLight(m, axisLights[m], r * 255.0f, g * 255.0f, b * 255.0f);
  }
  // The shadow casters take their light direction from the renderer's specular light, so changing
  // this one affects them as well.
  render->SetSpecularLight(cVector(0, -1, 0), 255, 255, 255);
}

// Once the table is full, further lights are dropped silently. The squared range lets SetupLights
// reject distant lights before taking a square root.
void cLightGrid::AddPointLight(const cVector& position, float range, float red, float green, float blue) {
  if (pointLightCount >= LIGHT_GRID_MAX_POINT_LIGHTS) return;
  pointLights[pointLightCount++] = sPointLight{position, range * range, range, red, green, blue};
}

void cLightGrid::DrawCell(const cVector& position, int cell) {
  cRender* render = WorldRender();
  if (!render || !cells || cell < 0 || s64(cell) >= s64(n[0]) * n[1] * n[2]) return;
  // Each box sits on the side its light comes from, opposite to AxisDirections.
  static const cVector Offsets[LIGHT_GRID_AXIS_LIGHTS] = {{-0.25f, 0, 0}, {0.25f, 0, 0},  {0, -0.25f, 0},
                                                          {0, 0.25f, 0},  {0, 0, -0.25f}, {0, 0, 0.25f}};
  const u8* record = cells + size_t(cell) * LIGHT_GRID_CELL_SIZE;
  cShaderData material;
  material.type = MATERIAL_COLOR;
  for (int m = 0; m < LIGHT_GRID_AXIS_LIGHTS; ++m) {
    const float* colour = palette[record[m]];
    material.color = 0xFF000000u | u32(colour[0]) << 16 | u32(colour[1]) << 8 | u32(colour[2]);
    const cVector lo = position + Offsets[m] - cVector(0.2f, 0.2f, 0.2f);
    const cVector hi = position + Offsets[m] + cVector(0.2f, 0.2f, 0.2f);
    // The box's twelve edges as a line list.
    cVector lines[24];
    int k = 0;
    for (int a = 0; a < 3; ++a) {
      // For each axis a, the two bits of e choose one of four corners on the other two axes, and
      // the edge runs from lo to hi along a: 3 x 4 edges, 24 points.
      const int b = (a + 1) % 3, c = (a + 2) % 3;
      for (int e = 0; e < 4; ++e) {
        cVector from = lo;
        from[b] = (e & 1) ? hi[b] : lo[b];
        from[c] = (e & 2) ? hi[c] : lo[c];
        cVector to = from;
        to[a] = hi[a];
        lines[k++] = from;
        lines[k++] = to;
      }
    }
    render->ShowPrimitiveUM(&material, 3, VF_POSITION, lines, sizeof(cVector), 12);
  }
}
