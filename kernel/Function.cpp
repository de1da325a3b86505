/*
 * Keeps a curve as evenly spaced samples over xMin to xMax and reads it with straight lines
 * between them, stretched to yMin to yMax. Load and Save share Serialize, while Set takes the
 * samples from memory. Whichever way they arrive, ReInit must follow, because Value depends on the
 * scale it computes.
 */
#include "kernel/Function.h"

#include <cmath>
#include <cstdio>

#include "kernel/FileInfo.h"
#include "kernel/FileManager.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"

namespace {
// Equal x ends are refused because ReInit divides by their distance. A range running from 10 down
// to 0 is allowed: scale turns negative and x = 10 still maps to the first sample.
bool ValidShape(s32 n, float xMinimum, float xMaximum, float yMinimum, float yMaximum) {
  return n >= 0 && n <= FUNCTION_MAX_SAMPLES && std::isfinite(xMinimum) && std::isfinite(xMaximum) &&
         std::isfinite(yMinimum) && std::isfinite(yMaximum) && xMaximum != xMinimum;
}
}  // namespace

void cFunction::Clear() {
  delete[] samples;
  samples = nullptr;
  count = 0;
  scale = 0;
}

void cFunction::Load(const char* curve) {
  if (!curve || !*curve) return;
  char path[FUNCTION_PATH_SIZE];
  // snprintf returns the length it needed, so a path that would be cut is never opened.
  const bool fits = std::snprintf(path, sizeof path, "fv\\%s", curve) < static_cast<int>(sizeof path);
  cFile* file = fits ? cFileManager::Open(path, FILE_MODE_READ, "", 0) : nullptr;
  if (!file) FatalError(curve);
  const bool good = Serialize(file);
  cFileManager::Close(file);
  if (!good) FatalError(curve);
}

bool cFunction::Save(const char* fileName) {
  if (!fileName || !*fileName) return false;
  CopyTextField(name, fileName);
  cFile* file = cFileManager::Open(fileName, FILE_MODE_WRITE, "", 0);
  if (!file) {
    logWrite("***\tcFunction: can't write %s", fileName);
    return false;
  }
  const bool good = Serialize(file);
  // CloseWritten stands first so that the file is closed even when Serialize failed.
  if (cFileManager::CloseWritten(file) && good) return true;
  logWrite("***\tcFunction: %s not written whole; the old file is kept", fileName);
  return false;
}

bool cFunction::Serialize(cFileInfo* stream) {
  if (!stream) return false;
  const bool writing = stream->IsWriting();
  s32 n = count;
  s32 reserved = 0;
  float range[4] = {xMin, xMax, yMin, yMax};
  bool good = SerializeBytes(stream, &n, 4) && SerializeBytes(stream, &reserved, 4);
  for (float& value : range) good = good && SerializeBytes(stream, &value, 4);
  if (!writing) {
    if (!good || !ValidShape(n, range[0], range[1], range[2], range[3])) {
      logWrite("***\tcFunction: damaged curve (count %d, x %g..%g)", n, range[0], range[1]);
      Clear();
      return false;
    }
    Clear();
    samples = new float[static_cast<size_t>(n) + 1];
    count = n;
    xMin = range[0], xMax = range[1], yMin = range[2], yMax = range[3];
  }
  if (count > 0) good = good && SerializeBytes(stream, samples, count * 4);
  if (!writing) {
    // A NaN or infinite sample would otherwise pass straight into the results of Value.
    for (s32 i = 0; good && i < count; ++i) good = std::isfinite(samples[i]);
    if (!good) {
      logWrite("***\tcFunction: damaged curve samples");
      Clear();
      return false;
    }
  }
  // This follows the transfer, so saving writes the first sample unchanged and only the curve in
  // memory is snapped to 0.
  if (count > 0 && samples[0] < 0.05f) samples[0] = 0;
  ReInit();
  return good;
}

// Copies the values, so the caller keeps its array. Refused input leaves the present curve
// untouched.
bool cFunction::Set(const float* values, s32 n, float xMinimum, float xMaximum, float yMinimum, float yMaximum) {
  if (!ValidShape(n, xMinimum, xMaximum, yMinimum, yMaximum) || (n > 0 && !values)) return false;
  Clear();
  samples = new float[static_cast<size_t>(n) + 1];
  for (s32 i = 0; i < n; ++i) samples[i] = values[i];
  count = n;
  xMin = xMinimum, xMax = xMaximum, yMin = yMinimum, yMax = yMaximum;
  ReInit();
  return true;
}

void cFunction::ReInit() {
  // Five samples over 0 to 2 give scale 2, so x = 0.75 becomes t = 1.5, halfway between samples 1
  // and 2. A single sample gives scale 0.
  scale = xMax != xMin ? static_cast<float>(static_cast<double>(count - 1) / (static_cast<double>(xMax) - xMin)) : 0;
}

// lowValue and highValue are returned as they are, without the stretch to yMin and yMax.
float cFunction::Value(float x) const {
  if (!samples || count <= 0) return 0;
  const float t = (x - xMin) * scale;
  const float span = yMax - yMin;
  // Written so that NaN falls to the low end and huge values to the high end before any conversion to int.
  if (!(t >= 0.0f)) return clampLow ? lowValue : yMin + span * samples[0];
  if (t >= static_cast<float>(count - 1)) return clampHigh ? highValue : yMin + span * samples[count - 1];
  // Here t is below count - 1, so i + 1 is still a valid sample.
  const int i = static_cast<int>(std::floor(t));
  const float s = samples[i] + (samples[i + 1] - samples[i]) * (t - static_cast<float>(i));
  return yMin + s * span;
}
