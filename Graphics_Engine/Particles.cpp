/*
 * Reads particle effects from text, emits particles from them and draws these as quads turned to
 * the camera. Particles and emitters sit in arrays of fixed size, allocated once; an element is
 * linked into either a free list or an active one. Update fires the emitters, while Draw does the
 * rest for a particle: it frees the dead, then fades, moves and shows the living. Both take the
 * time from cTimer::LastTime, so that has to advance for particles to age or move.
 */
#include "Graphics_Engine/Particles.h"

#include <cmath>
#include <cstring>

#include "Graphics_Engine/ObjectFactory.h"
#include "Graphics_Engine/Render.h"
#include "kernel/FileParser.h"
#include "kernel/Log.h"
#include "kernel/Random.h"
#include "kernel/Timer.h"

const cRTTI cParticles::myRTTI("cParticles", &cObject::myRTTI);

namespace {

constexpr u32 PARTICLE_FORMAT = 21;  // position, colour, one texture pair

// a + (k mod 10000) x 0.0001 x (b - a), k from the run-time generator.
float Random(float a, float b) { return a + float(CrtRand() % 10000) * 0.0001f * (b - a); }

// The numeric keys of an effect block and how many numbers each takes; the two vectors are fields of their own.
struct sEffectKey {
  const char* key;
  int count;
  cVector cParticleEffect::*vector;  // null: a float array
};
// A key with a null vector needs an entry in FieldOf, whose result is the target of a memcpy. No
// count may exceed 6, the size of the values array in ReadEffect.
constexpr sEffectKey EffectKeys[] = {
    {"LifeTime", 2, nullptr},    {"StartColor", 6, nullptr}, {"EndColor", 6, nullptr},
    {"StartAlpha", 2, nullptr},  {"EndAlpha", 2, nullptr},   {"Size", 2, nullptr},
    {"EmitterSize", 6, nullptr}, {"Velocity", 6, nullptr},   {"RotationSpeed", 2, nullptr},
    {"Grow", 2, nullptr},        {"Gravity", 3, &cParticleEffect::gravity}, {"Drag", 3, &cParticleEffect::drag},
};

float* FieldOf(cParticleEffect& e, const char* key) {
  struct sField {
    const char* key;
    float* field;
  };
  const sField fields[] = {{"LifeTime", e.lifeTime},     {"StartColor", e.startColor}, {"EndColor", e.endColor},
                           {"StartAlpha", e.startAlpha}, {"EndAlpha", e.endAlpha},     {"Size", e.size},
                           {"EmitterSize", e.emitterSize}, {"Velocity", e.velocity},   {"RotationSpeed", e.rotationSpeed},
                           {"Grow", e.grow}};
  for (const auto& f : fields)
    if (std::strcmp(f.key, key) == 0) return f.field;
  return nullptr;
}

// v turned about the unit axis by `angle` radians.
cVector Turn(const cVector& v, const cVector& axis, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  const cVector cross(axis.y * v.z - axis.z * v.y, axis.z * v.x - axis.x * v.z, axis.x * v.y - axis.y * v.x);
  const float dot = axis.x * v.x + axis.y * v.y + axis.z * v.z;
  // Rodrigues' rotation formula, which needs a unit axis. Turning (1,0,0) by 90 degrees about
  // (0,0,1): c is 0, s is 1 and the cross product is (0,1,0), which is the result.
  return v * c + cross * s + axis * (dot * (1 - c));
}

u32 Channel(float v) { return u32(int(v)) & 0xFF; }

}  // namespace

cParticles::cParticles() : particles(new sParticle[PARTICLE_COUNT]()), emitters(new cParticleEmitter[EMITTER_COUNT]) {
  for (int i = 0; i < PARTICLE_COUNT; ++i) particles[i].next = i + 1 < PARTICLE_COUNT ? &particles[i + 1] : nullptr;
  freeParticles = particles;
  for (int i = 0; i < EMITTER_COUNT; ++i) emitters[i].next = i + 1 < EMITTER_COUNT ? &emitters[i + 1] : nullptr;
  freeEmitters = emitters;
}

cParticles::~cParticles() {
  delete[] particles;
  delete[] emitters;
  while (effects) {
    cParticleEffect* next = effects->next;
    delete effects;
    effects = next;
  }
}

int cParticles::RegisterFactory() {
  cObjectFactory::AddClass(myRTTI.GetName(), Factory);
  return 1;
}

cObject* cParticles::Factory(const char* file) { return cObjectFactory::Make<cParticles>(file); }

int cParticles::UpLoad(cFileParser* parser) {
  if (std::strcmp(parser->Token(), "cParticleEffect") != 0) return -1;
  // The result is not needed: a dropped effect has used up its tokens too, and that is what the 0
  // below reports.
  ReadEffect(parser);
  return 0;
}

bool cParticles::ReadEffect(cFileParser* parser) {
  auto* effect = new cParticleEffect;
  effect->material.type = MATERIAL_ADDITIVE;
  bool finite = true, closed = false;
  while (parser->GetToken(true)) {
    const std::string key = parser->Token();
    if (key == "}") {
      closed = true;
      break;
    }
    if (key == "{") continue;
    if (key == "Name") {
      if (parser->GetToken(true)) effect->name = parser->Token();
      continue;
    }
    if (key == "Texture") {
      if (parser->GetToken(true) && cRender::TempRender)
        effect->material.baseTexture = cRender::TempRender->LoadTexture(parser->Token(), 0);
      continue;
    }
    for (const sEffectKey& k : EffectKeys) {
      if (key != k.key) continue;
      float values[6] = {};
      for (int i = 0; i < k.count; ++i) {
        if (!parser->GetToken(true)) break;
        values[i] = parser->GetTokenAsFloat();
        // Only noted here, not acted on, so the parser still reaches the closing brace and the
        // next block starts in the right place.
        finite = finite && std::isfinite(values[i]);
      }
      if (k.vector)
        effect->*k.vector = cVector(values[0], values[1], values[2]);
      else
        std::memcpy(FieldOf(*effect, k.key), values, sizeof(float) * size_t(k.count));
    }
  }
  if (!closed || !finite) {
    if (!finite) logWrite("***\tcParticles: effect %s has numbers that are not finite, dropped.", effect->name.c_str());
    delete effect;
    return false;
  }
  // New effects go in front, so of two with the same name SearchEffectByName returns the one read
  // last.
  effect->next = effects;
  effects = effect;
  return true;
}

cParticleEffect* cParticles::SearchEffectByName(const char* name) const {
  if (!name) return nullptr;
  for (cParticleEffect* e = effects; e; e = e->next)
    if (e->name == name) return e;
  return nullptr;
}

void cParticles::CreateParticleFromEffect(cParticleEffect* e, const cVector& at) {
  if (!e || !freeParticles) return;
  sParticle* p = freeParticles;
  freeParticles = p->next;
  p->next = active;
  active = p;
  const float now = float(cTimer::LastTime);
  p->lifeTime = Random(e->lifeTime[0], e->lifeTime[1]);
  p->deathTime = p->lifeTime + now;
  float velocity[3], position[3];
  // Six-number fields hold three minimums, then three maximums, hence axis and axis + 3. Colours
  // are scaled by 255 on the way into the particle: 0.5 becomes 127.5.
  for (int axis = 0; axis < 3; ++axis) {
    velocity[axis] = Random(e->velocity[axis], e->velocity[axis + 3]);
    position[axis] = Random(e->emitterSize[axis], e->emitterSize[axis + 3]);
    p->startColor[axis] = Random(e->startColor[axis], e->startColor[axis + 3]) * 255.0f;
    p->endColor[axis] = Random(e->endColor[axis], e->endColor[axis + 3]) * 255.0f;
    p->color[axis] = p->startColor[axis];
  }
  p->velocity = cVector(velocity[0], velocity[1], velocity[2]);
  p->position = cVector(position[0], position[1], position[2]) + at;
  p->startAlpha = Random(e->startAlpha[0], e->startAlpha[1]) * 255.0f;
  p->endAlpha = Random(e->endAlpha[0], e->endAlpha[1]) * 255.0f;
  p->alpha = p->startAlpha;
  p->gravity = e->gravity;
  p->drag = e->drag;
  p->size = Random(e->size[0], e->size[1]);
  p->grow = Random(e->grow[0], e->grow[1]);
  p->rotationSpeed = Random(e->rotationSpeed[0], e->rotationSpeed[1]);
  p->rotation = 0;
  p->material = e->material;
  p->words[0] = e->word;
  p->words[1] = p->words[2] = 0;
}

int cParticles::ActiveParticles() const {
  int n = 0;
  for (const sParticle* p = active; p; p = p->next) ++n;
  return n;
}

void cParticles::CreateTestEmitter() {
  // May be null; the emitters then run without making particles, as CreateParticleFromEffect
  // ignores a null effect.
  cParticleEffect* effect = SearchEffectByName("Glowdecal");
  const int now = int(cTimer::LastTime);
  for (int i = 0; i < 16; ++i) {
    const int column = i % 4, row = i / 4;
    // Skips the four inner cells of the 4 by 4 grid, which leaves a ring of 12. Columns 0 and 3
    // land at x = -1125 and x = 225.
    if (column != 0 && column != 3 && row != 0 && row != 3) continue;
    if (!freeEmitters) return;
    cParticleEmitter* e = freeEmitters;
    freeEmitters = e->next;
    e->effect = effect;
    e->endTime = now + 6000000;
    e->interval = 500;
    e->perEmission = 1;
    e->nextEmission = now;
    e->position = cVector((float(column) - 1.5f) * 450.0f - 450.0f, 15.0f, (float(row) - 1.5f) * 450.0f - 450.0f);
    e->next = activeEmitters;
    activeEmitters = e;
  }
}

void cParticles::Update() {
  const int now = int(cTimer::LastTime);
  for (u32 i = 0; i < GetControllerNumber(); ++i)
    if (cController* c = GetControllers()[i]) c->Update(this);
  // Holds the address of the pointer that leads to the current emitter, so removing the first one
  // needs no special case. After a removal it stays put, as it already leads to the next.
  cParticleEmitter** link = &activeEmitters;
  while (cParticleEmitter* e = *link) {
    if (e->endTime < now) {
      *link = e->next;
      e->next = freeEmitters;
      freeEmitters = e;
      continue;
    }
    if (e->nextEmission < now) {
      const cVector d = e->position - reference;
      if (d.x * d.x + d.y * d.y + d.z * d.z < EMITTER_RANGE2)
        for (int n = 0; n < e->perEmission; ++n) CreateParticleFromEffect(e->effect, e->position);
      // Counted from now, and also when the emitter is out of range, so missed emissions are not
      // made up for. With an interval of 500, one due at 1000 and met at 2600 fires once and is
      // next due at 3100.
      e->nextEmission = now + e->interval;
    }
    link = &e->next;
  }
  for (u32 i = 0; i < GetChildNumber(); ++i)
    if (cObject* child = GetChild(int(i))) child->Update();
}

void cParticles::FreeDead(u32 now) {
  sParticle** link = &active;
  while (sParticle* p = *link) {
    // A particle whose death time equals now is still drawn, fully at its end colour.
    if (p->deathTime < float(now)) {
      *link = p->next;
      p->next = freeParticles;
      freeParticles = p;
      continue;
    }
    link = &p->next;
  }
}

void cParticles::MakeQuad(const sParticle& p, const cVector& view, const cVector& up, sParticleVertex out[4]) {
  const cVector right(up.y * view.z - up.z * view.y, up.z * view.x - up.x * view.z, up.x * view.y - up.y * view.x);
  const cVector u = Turn(up * p.size, view, -p.rotation);
  const cVector r = Turn(right * p.size, view, -p.rotation);
  // Alpha goes in the top byte, then the three colours: alpha 255 with (255, 128, 0) gives
  // 0xFFFF8000.
  const u32 color = Channel(p.alpha) << 24 | Channel(p.color[0]) << 16 | Channel(p.color[1]) << 8 | Channel(p.color[2]);
  const cVector first = p.position - r * 0.5f - u * 0.5f;
  // The corners zigzag, so that three in a row form a triangle, as in a strip of two.
  const cVector corners[4] = {first, first + u, first + r, first + u + r};
  const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int i = 0; i < 4; ++i) out[i] = {corners[i].x, corners[i].y, corners[i].z, color, uv[i][0], uv[i][1]};
}

void cParticles::Draw(cMatrix* matrix) {
  cRender* render = cRender::TempRender;
  const u32 now = cTimer::LastTime;
  const float dt = lastDrawTime ? float(now - lastDrawTime) : 0.0f;
  lastDrawTime = now;
  if (render) {
    cVector view = render->GetCameraAt() - render->GetCameraPos();
    const float length = std::sqrt(view.x * view.x + view.y * view.y + view.z * view.z);
    if (length > 0) view = view * (1.0f / length);
    const cVector up = render->GetCameraUp();
    // Must precede the loop: a particle past its death time would make c negative and push the
    // fade beyond its end values.
    FreeDead(now);
    // Particle positions are used as they stand; the matrix passed in goes only to cObject::Draw.
    cMatrix identity;
    identity.Ident();
    render->SetObjectMatrix(&identity);
    render->StartParticles(PARTICLE_FORMAT, true, true, true);
    for (sParticle* p = active; p; p = p->next) {
      // The share of life left, from 1 at birth to 0 at death. With a life of 2000 and death at
      // 5000, now = 4500 gives 0.25: a quarter of the start values and three quarters of the end
      // values.
      const float c = p->lifeTime != 0.0f ? (p->deathTime - float(now)) / p->lifeTime : 0.0f;
      for (int i = 0; i < 3; ++i) p->color[i] = c * p->startColor[i] + (1 - c) * p->endColor[i];
      p->alpha = c * p->startAlpha + (1 - c) * p->endAlpha;
      p->size += dt * p->grow;
      p->rotation += dt * p->rotationSpeed;
      // Gravity is added as a steady drift and does not build up in velocity.
      p->position += (p->velocity + p->gravity) * dt;
      sParticleVertex quad[4];
      MakeQuad(*p, view, up, quad);
      render->ShowParticle(&p->material, 2, quad, sizeof quad[0]);
      p->velocity = p->velocity * p->drag;
    }
    render->EndParticles();
  }
  cObject::Draw(matrix);
}
