// The quality switches index fixed tables of four; a value from the settings file outside 0..3 is clamped so that
// it never reads past them.
#pragma once

constexpr int QUALITY_LEVELS = 4;

inline int ClampQuality(int value) { return value < 0 ? 0 : value >= QUALITY_LEVELS ? QUALITY_LEVELS - 1 : value; }
// The clamped value of a quality variable ("Graphics.EffectQuality", "Graphics.GraphicsQuality").
int QualityVariable(const char* name);
