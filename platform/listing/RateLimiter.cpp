#include "platform/listing/RateLimiter.h"

namespace listing {

void cRateLimiter::Reset(u32 now) {
  windowStart = now;
  inWindow = 0;
  sourceCount = 0;
}

bool cRateLimiter::Allow(u32 address, u32 now) {
  if (now - windowStart >= 1000) Reset(now);
  if (inWindow >= perSecond) return false;
  sSource* source = nullptr;
  for (int i = 0; i < sourceCount && !source; ++i)
    if (sources[i].address == address) source = &sources[i];
  if (!source) {
    // More sources than it can tell apart in one second: the newcomers wait for the next one.
    if (sourceCount == MAX_SOURCES) return false;
    source = &sources[sourceCount++];
    *source = {address, 0};
  }
  if (source->count >= perAddress) return false;
  ++source->count;
  ++inWindow;
  return true;
}

}  // namespace listing
