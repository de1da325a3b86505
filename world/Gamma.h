// Gamma profiles by the way the local soldier sees: each vision mode has twelve
// configuration values from which a device gamma ramp is built and handed to
// the renderer.
#pragma once
#include "kernel/Types.h"

struct sGammaRamp;

enum eGammaMode { GAMMA_MODE_NORMAL = 0, GAMMA_MODE_SYNTHAR = 1, GAMMA_MODE_HUMAN = 2, GAMMA_MODE_GORRAN = 3 };

extern int GammaMode;     // the current mode; 0 at start
extern int GammaEnabled;  // while 0 a mode change is only recorded

// The ramp of the profile whose variables start with `prefix` ("Gamma",
// "Human_Gamma", ...), scaled by the three "Graphics." factors.
void ComputeGammaRamp(const char* prefix, sGammaRamp* ramp);
// Each builds its profile's ramp and applies it at once.
void BuildGammaRamp();
void BuildSyntharGammaRamp();
void BuildHumanGammaRamp();
void BuildGorranGammaRamp();
void SetGammaMode(unsigned mode);
void ApplyGammaMode();

// Test hook: the renderer the ramps go to (by default the one published as
// "System.Render").
void SetGammaRenderForTests(class cRender* render);
