// The fixed-function pipeline of the OpenGL device as generated GLSL: lighting, material sources, fog, texture
// coordinate generation and transforms, point sprites, eight combiner stages and the alpha test. The state block is
// reduced to a compact key; one program is built per distinct key and kept.
#pragma once
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/d3d8/DeviceBase.h"
#include "platform/d3d8/Fvf.h"

namespace platform::d3d8 {

constexpr unsigned FixedMaxLights = 8;  // the lights one draw can use (the device's MaxActiveLights)

// Everything that changes the generated GLSL. Compared as bytes, so bytes only: no padding surprises.
struct sFixedStageKey {
  uint8_t colorOp, colorArg[3], alphaOp, alphaArg[3], result;
  uint8_t sampler;      // 0 none, 1 2D, 2 cube
  uint8_t coordIndex;   // the vertex's coordinate set
  uint8_t coordSource;  // 0 the set itself, 1 camera-space normal, 2 camera-space position, 3 reflection vector
  uint8_t transform;    // 0 none, else the count of coordinates the texture matrix yields (1-4)
  uint8_t projected;
};
struct sFixedKey {
  uint8_t rhw = 0, normal = 0, diffuse = 0, specular = 0, pointSize = 0, texCount = 0;
  uint8_t texSize[8] = {};
  uint8_t lighting = 0, localViewer = 0, normalize = 0;
  uint8_t diffuseSource = 0, ambientSource = 0, specularSource = 0, emissiveSource = 0;  // 0 material, 1/2 colour
  uint8_t light[FixedMaxLights] = {};  // D3DLIGHTTYPE of the enabled lights in index order, 0 past the last
  uint8_t fog = 0;                     // eFixedFog
  uint8_t fogMode = 0;                 // D3DFOGMODE of vertex or table fog
  uint8_t rangeFog = 0;
  uint8_t points = 0, pointSprite = 0, pointScale = 0;
  uint8_t clipPlanes = 0;  // CLIPPLANEENABLE bits of the world-space user planes
  uint8_t alphaFunc = 0;   // 0: no alpha test
  uint8_t specularAdd = 0, flat = 0, clipControl = 0;
  uint8_t stages = 0;  // stages before the first disabled one
  sFixedStageKey stage[D3D8_MAX_STAGES] = {};
};
enum eFixedFog : uint8_t { FixedFogNone = 0, FixedFogVertex = 1, FixedFogTable = 2, FixedFogSpecularAlpha = 3 };

// The state block and the draw's vertex layout as a key. `points`: the draw is a point list.
void FixedKeyOf(const sDeviceState& state, const sFvfLayout& layout, bool points, bool clipControl, sFixedKey* key);
// The coordinate fields of one stage: the set it reads, its generation and its texture transform.
void FixedStageCoordinates(const sDeviceState& state, unsigned stage, bool rhw, sFixedStageKey* st);
std::string FixedVertexSource(const sFixedKey& key);
std::string FixedFragmentSource(const sFixedKey& key);

struct sGlProgram {
  GLuint program = 0;
  GLint wvp = -1, worldView = -1, screen = -1, pixel = -1, textureFactor = -1, alphaRef = -1;
  GLint ambient = -1, material = -1, materialPower = -1;
  GLint lightPosition = -1, lightDirection = -1, lightDiffuse = -1, lightSpecular = -1, lightAmbient = -1;
  GLint lightAttenuation = -1, lightSpot = -1;
  GLint fogColour = -1, fog = -1, point = -1, pointScale = -1, texMatrix = -1, world = -1, clipPlane = -1;
};

// Looks up the uniforms a fixed-function half of `program->program` may read (-1 for those it lacks).
void FixedUniformLocations(sGlProgram* program);
// Uploads what the key's program reads from the state block.
void SetFixedUniforms(const sGlProgram& program, const sFixedKey& key, const sDeviceState& state);

class cGlPrograms {
 public:
  ~cGlPrograms();
  const sGlProgram* Get(const sFixedKey& key);  // null when the program cannot be built (logged once)
  void Clear();
  size_t Count() const { return programs.size(); }

 private:
  std::unordered_map<std::string, sGlProgram> programs;
};

// Programs linked by every fixed-function cache of the process so far: tests watch it for cache misses.
size_t FixedProgramBuilds();

GLuint LinkProgram(const char* vertex, const char* fragment);  // 0 on failure (logged)

}  // namespace platform::d3d8
