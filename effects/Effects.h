// The effects a level places at fixed spots, read from the level's "scene.fxs": fires, smoke of two types, sparks,
// bursts and signal lights, each kind with its definition file. Every level load replaces all the placements.
#pragma once
#include "effects/EffectFamilies.h"
#include "effects/PlacedEffects.h"
#include "kernel/FileParser.h"

class cEffects : public cEffectFamily {
 public:
  cEffects() : cEffectFamily("Effects") {}

  bool Init(int capacity, int second = 0) override;
  void Done() override;
  // The placements of the file at `path` ("Scene/<level>/scene.fxs"), then the definitions, then the instances.
  void LoadPlacement(const char* path);
  // The same from text in memory.
  void LoadPlacementText(const void* text, int size);
  void LoadDefinitions();
  virtual void Draw();
  // Meets each placed kind's draw state once while the renderer warms them (cRender::WarmDraws).
  void Warm();
  // With "{" as the parser's token: reads up to its matching "}".
  void SkipBlock();

  cStaticFire fire;
  cSmoke smoke;
  cElectric electric;
  cBoom boom;
  cStaticSignalLike signal;

 private:
  void ReadPlacements(const char* name);
  void ReadEntry(int kind, float position[3], float& size, int& type, bool& logged, const char* name);

  cFileParser parser;
};
