// Received soldier records: any bytes are read whole and applied, or refused with nothing applied.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "network/NetBuffer.h"
#include "physics/PhHumanRemote.h"

// Feeds one input through a net buffer into a fresh remote soldier, then takes three 10 ms steps
// on it. A refused record that changed the damage, or a position no longer finite, aborts the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(cNetBuffer::AREA_BYTES)) return 0;
  cNetBuffer buffer;
  buffer.WriteBlock(data, int(size));
  buffer.BeginRead();
  cPhHumanRemote soldier(7);
  soldier.maxDamage = 100;
  const float before = soldier.damage;
  // Damage alone is compared, so a refusal that altered another field passes here.
  if (!soldier.UnpackState(&buffer) && soldier.damage != before) std::abort();
  for (int i = 0; i < 3; ++i) {
    soldier.Integrate(0.01f);
    soldier.ApplyForces(0.01f);
  }
  if (!std::isfinite(soldier.position.x) || !std::isfinite(soldier.position.y) || !std::isfinite(soldier.position.z))
    std::abort();
  return 0;
}
