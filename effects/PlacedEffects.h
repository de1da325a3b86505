// The kinds of effect a level places at fixed spots (fires, smoke, sparks, bursts, signal lights). Each kind writes
// its placements once a level into a static array of triangles and draws them all every frame with one indexed draw
// of its own vertex shader, which animates the particles from the time.
#pragma once
#include "Graphics_Engine/ShaderData.h"
#include <cstddef>

#include "kernel/Types.h"

class cRender;
class cFileParser;
class cMatrix;
class cVBuffer;
class cIBuffer;

constexpr int PLACEMENTS = 100;

struct sPlacement {
  float x = 0, y = 0, z = 0, size = 0;
};
struct sPlacementGroup {
  int count = 0;
  sPlacement entries[PLACEMENTS];
};

// The fixed shape of a kind's arrays.
struct sPlacedShape {
  u32 format;
  int triangles;
  const char* shader;
  u32 materialType;
  int firstTriangleNumber;  // the template's UV1.a: triangle number + this
  bool spark;               // the spark template instead of the three-part one
  bool signalPhase;         // UV2.c of the signal lights
};

// One group's placements with the arrays they are written into.
struct sPlacedArrays {
  sPlacementGroup group;
  cVBuffer* vertices = nullptr;
  cIBuffer* indices = nullptr;
  int firstVertex = 0, firstIndex = 0;
  int triangles = 0;  // written by the last BuildInstances
};

// A block of a placed-effect definition file: after the block's name and one token (its brace), each key takes
// `count` numbers, up to "}"; other tokens are passed over. Integers when `integers` is given, else floats.
struct sBlockKey {
  const char* name;
  int count;
  float* values;
  s32* integers = nullptr;
};
struct sDefinitionBlock {
  const char* name;
  const sBlockKey* keys;
  int keyCount;
};
template <size_t N>
sDefinitionBlock DefinitionBlock(const char* name, const sBlockKey (&keys)[N]) {
  return {name, keys, int(N)};
}
// Reads every named block of the file (a later block over the values of an earlier one); a missing file leaves the
// values. The parser is freed afterwards.
void ReadDefinitionBlocks(cFileParser& parser, const char* file, const sDefinitionBlock* blocks, int blockCount);

// Yaw and pitch of the billboards from a view matrix.
struct sBillboardAngles {
  float yaw, pitch;
};
sBillboardAngles BillboardAngles(const cMatrix& a);
// (fog end, 1 / (end - start), 0, 0); the difference itself when it is 0 or less.
void FogRegister(const cRender* render, float out[4]);

class cPlacedKind {
 public:
  explicit cPlacedKind(const sPlacedShape& shape) : shape(shape) {}
  virtual ~cPlacedKind() = default;
  cPlacedKind(const cPlacedKind&) = delete;
  cPlacedKind& operator=(const cPlacedKind&) = delete;

  virtual void BuildInstances() = 0;
  virtual void Draw() = 0;
  void Init();
  void Done();
  // Meets the kind's draw state once while the renderer warms them (cRender::WarmDraws).
  void Warm();

  sPlacedArrays& Arrays() { return arrays; }
  const sPlacedArrays& Arrays() const { return arrays; }
  bool Live() const { return arrays.vertices != nullptr; }

 protected:
  // Writes up to `cap` triangles, copy number c of placement p as triangle c x count + p, until copy number
  // `copies`; `fields` fills the vertex besides its placement position.
  template <class Fields>
  void WriteInstances(sPlacedArrays& a, float copies, const Fields& fields);
  void CreateArrays(sPlacedArrays& a);
  void DeleteArrays(sPlacedArrays& a);
  // c0-c11, and the fog register with (1, -1, 0, 0) after it at `fog` (none below 0); the kind fills c12 up.
  void StageCommon(cRender* render, float time, bool viewProjectionAngles, int fog);
  void DrawArrays(cRender* render, const sPlacedArrays& a, int registers);

  const sPlacedShape& shape;
  sPlacedArrays arrays;
  u32 vertexShader = 0;
  cShaderData material;
  float constants[24][4] = {};
};

class cStaticFire : public cPlacedKind {
 public:
  cStaticFire();
  void BuildInstances() override;
  void Draw() override;

  float colorAdd[4] = {}, colorMul[4] = {}, diversity[3] = {};
  float gravity = 0, yAdd = 0, yPos = 0, particleSize = 0;
};

class cSmoke : public cPlacedKind {
 public:
  cSmoke();
  void Init();
  void Done();
  void BuildInstances() override;
  void Draw() override;
  // The placements of type 1, drawn first from their own arrays.
  sPlacedArrays& SecondArrays() { return second; }
  const sPlacedArrays& SecondArrays() const { return second; }

 private:
  sPlacedArrays second;
};

class cElectric : public cPlacedKind {
 public:
  cElectric();
  void BuildInstances() override;
  void Draw() override;

  float numberOfParticles = 0;
};

class cBoom : public cPlacedKind {
 public:
  cBoom();
  void BuildInstances() override;
  void Draw() override;

  float timeScale = 0;
};

class cStaticSignalLike : public cPlacedKind {
 public:
  cStaticSignalLike();
  void BuildInstances() override;
  void Draw() override;

  float colorAdd[4] = {}, colorMul[4] = {}, scale[3] = {}, dynpars[2] = {}, numParams[2] = {}, timeScale[2] = {};
  float up = 0, length = 0, gravity = 0, vibration = 0, rotationSpeed = 0, random = 0, particleSize = 0;
  float pdScale = 0, pdAlpha = 0;
};
