// A particle system of the scene graph: named effect definitions read from "cParticleEffect" blocks, a pool of
// 1000 particles and one of 256 emitters. Emitters start particles from an effect at fixed intervals; each
// particle is a camera-facing square that moves, grows, turns and fades, drawn through the particle path.
#pragma once
#include <string>

#include "Graphics_Engine/Object.h"
#include "Graphics_Engine/ShaderData.h"
#include "kernel/Vector.h"

constexpr int PARTICLE_COUNT = 1000;
constexpr int EMITTER_COUNT = 256;
constexpr float EMITTER_RANGE2 = 4.9e7f;  // emitters farther than 7000 units from the reference point stay still

class cParticleEffect {
 public:
  std::string name;
  float lifeTime[2] = {};
  float startColor[6] = {}, endColor[6] = {};  // r, g, b min; r, g, b max (0..1)
  float startAlpha[2] = {}, endAlpha[2] = {};
  float size[2] = {};
  float emitterSize[6] = {};
  float velocity[6] = {};
  float rotationSpeed[2] = {}, grow[2] = {};
  cVector gravity{0, 0, 0};
  cVector drag{1, 1, 1};
  cShaderData material;
  u32 word = 0;
  cParticleEffect* next = nullptr;
};

class cParticleEmitter {
 public:
  int interval = 0;
  int nextEmission = 0;
  int endTime = 0;
  int perEmission = 0;
  cParticleEffect* effect = nullptr;
  cVector position{0, 0, 0};
  cParticleEmitter* next = nullptr;
};

struct sParticle {
  float deathTime, lifeTime;
  cVector position, velocity, gravity, drag;
  float startColor[3], endColor[3], color[3];  // 0..255
  float startAlpha, endAlpha, alpha;
  float size, grow, rotation, rotationSpeed;
  cShaderData material;
  u32 words[3];
  sParticle* next;
};

// One corner of a particle's square as drawn.
struct sParticleVertex {
  float x, y, z;
  u32 color;
  float u, v;
};

class cParticles : public cObject {
 public:
  cParticles();
  ~cParticles() override;
  const cRTTI* GetRTTI() const override { return &myRTTI; }
  void UpLoaded(const char*) override {}
  int UpLoad(cFileParser* parser) override;
  int Save(cFile*) override { return 0; }
  void Update() override;
  void Draw(cMatrix* matrix) override;

  cParticleEffect* SearchEffectByName(const char* name) const;
  void CreateParticleFromEffect(cParticleEffect* effect, const cVector& position);
  void CreateTestEmitter();
  int ActiveParticles() const;
  const sParticle* FirstParticle() const { return active; }
  const cParticleEmitter* FirstEmitter() const { return activeEmitters; }

  // The four corners of a particle's square seen along `view` with `up`, in drawing order.
  static void MakeQuad(const sParticle& p, const cVector& view, const cVector& up, sParticleVertex out[4]);

  static const cRTTI myRTTI;
  static int RegisterFactory();
  static cObject* Factory(const char* file);

 private:
  bool ReadEffect(cFileParser* parser);
  void FreeDead(u32 now);

  sParticle* particles;
  int particleCapacity = PARTICLE_COUNT;
  sParticle* active = nullptr;
  sParticle* freeParticles = nullptr;
  cParticleEmitter* emitters;
  int emitterCapacity = EMITTER_COUNT;
  cParticleEmitter* activeEmitters = nullptr;
  cParticleEmitter* freeEmitters = nullptr;
  u32 unused = 0;
  u32 lastDrawTime = 0;
  cVector reference{0, 0, 0};
  cParticleEffect* effects = nullptr;
};
