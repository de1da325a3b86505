// The smoke an FK machine stirs up from the ground: every few drawn frames each FK machine within 5 units of the
// ground lays one puff there, turned across its motion on alternating sides and laid flat on the slope. The puffs
// live one second in a ring of 180 records that one draw covers, wrapped or not.
#pragma once
#include "Graphics_Engine/ShaderData.h"
#include "effects/EffectFamilies.h"
#include "kernel/FileParser.h"

class cVBuffer;
class cIBuffer;
struct sScenePlayer;

constexpr int FKSMOKE_RING = 180;
constexpr int FKSMOKE_SLOTS = 64;

struct sSmokePuff {
  float position[3] = {};
  float birth = 0;
  float heading = 0;
  float slope = 0;   // the height component of the unit direction along the ground
  float height = 0;  // from the machine down to the ground point
  s32 live = 0;
};

class cFKSmoke : public cEffectFamily {
 public:
  cFKSmoke() : cEffectFamily("FKSmoke") {}

  using cEffectFamily::Init;
  // physicsWorld: the address of the scene task's cPhEngine pointer; scenePlayers: the address of the pointer to
  // its 64 scene players. Both are read at every scan.
  void Init(void* physicsWorld, void* scenePlayers);
  void Done() override;
  void Load();
  virtual void Draw();
  // Meets each draw state of Draw once while the renderer warms them (cRender::WarmDraws).
  void Warm();
  // With "{" as the parser's token: reads up to its matching "}".
  void SkipBlock();

  int Head() const { return head; }
  int Tail() const { return tail; }
  int ScanStart() const { return scanStart; }
  const sSmokePuff& Puff(int i) const { return ring[i]; }
  int Side(int slot) const { return side[slot]; }

  float particleSize = 0, verticalShift = 0, particleSpeed = 0, rotationSpeed = 0, color[4] = {};
  float minimalSpeed = 0;
  s32 partDensity = 5;

 private:
  void Scan(float now, int& live);
  void WriteRecords(int from, int count);

  cPhEngine** physics = nullptr;
  sScenePlayer** players = nullptr;
  u32 vertexShader = 0;
  cShaderData material;
  s32 side[FKSMOKE_SLOTS] = {};
  sSmokePuff ring[FKSMOKE_RING];
  int head = 0, tail = 0;
  int frameCounter = 0;
  u32 stillCounter = 0;
  float lifetime = 1.0f;
  int scanStart = 0;
  cFileParser parser;
  cVBuffer* vertices = nullptr;
  cIBuffer* indices = nullptr;
  int firstVertex = 0, firstIndex = 0;
};
