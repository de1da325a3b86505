// Received HK records: any bytes are read whole and applied, or refused with nothing applied; the flight stays
// finite after either.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "kernel/Function.h"
#include "network/NetBuffer.h"
#include "physics/PhHK.h"

namespace {
// The HK's four curves, written once into the run's folder.
bool WriteCurves() {
  std::filesystem::create_directories("fv/HK");
  const float samples[2] = {0.5f, 0.5f};
  bool ok = true;
  for (const char* name : {"fv/HK/HKspeed.fv", "fv/HK/HKheight.fv", "fv/HK/HKdieSpeed.fv", "fv/HK/HKdieLateral.fv"}) {
    cFunction curve;
    ok = ok && curve.Set(samples, 2, 0, 5, 0, 40) && curve.Save(name);
  }
  return ok;
}
const bool curves = WriteCurves();

bool Finite(const cVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!curves || size > size_t(cNetBuffer::AREA_BYTES)) return 0;
  cNetBuffer buffer;
  buffer.WriteBlock(data, int(size));
  buffer.BeginRead();
  cPhHK hk(7);
  const cVector start(0, 0, 0), heading(1, 0, 0);
  hk.Place(&start, &heading);
  if (!hk.UnpackState(&buffer) && (hk.dyingTime != 0 || hk.position != start || hk.destination != start)) std::abort();
  for (int i = 0; i < 3; ++i) {
    hk.Integrate(0.01f);
    hk.ApplyForces(0.01f);
  }
  if (!Finite(hk.position) || !Finite(hk.velocity) || !Finite(hk.axis[0]) || !std::isfinite(hk.roll)) std::abort();
  return 0;
}
