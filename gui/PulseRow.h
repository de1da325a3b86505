// A row of up to ten textured quads whose alpha pulses along a curve, each quad a little later than the one
// before. It draws straight through the renderer with its own arrays, texture and shader.
#pragma once
#include <memory>

#include "gui/MenuObject.h"
#include "gui/MenuQuadArrays.h"

class cFunction;
class cRender;
struct sTexture;

constexpr int PULSE_ROW_QUADS = 10;

class cPulseRow : public cMenuObject {
 public:
  cPulseRow();
  ~cPulseRow() override;

  void Init(const char* name, const char* textureFile, float x, float y, float z, float width, float height,
            int count, float spacing, float period, float delay);
  // Copies the quad template into the vertex array; the page calls it before Render.
  void Update();
  void Render();
  void Release();
  const char* GetRowName() const { return rowName; }
  // The alpha of quad i at the simulated time, `phaseOffset` seconds ahead of the row's start.
  void UpdatePulse(float phaseOffset, int i);
  void TouchQuad(int i);
  void ResetPhases();

  int GetCount() const { return count; }
  float GetPeriod() const { return period; }
  // The colour UpdatePulse gave the template last.
  static u32 GetTemplateColour();

 private:
  cRender* renderer = nullptr;
  cMenuQuadArrays arrays;
  int shader = -1;
  sTexture* texture = nullptr;
  char rowName[MENU_NAME_SIZE] = {};
  float lastUpdate[PULSE_ROW_QUADS] = {};
  float phaseStart[PULSE_ROW_QUADS] = {};
  float now = 0;
  std::unique_ptr<cFunction> pulseCurve;
  float period = 1, delay = 0;
  s32 count = 0;
  float spacing = 0;
};
