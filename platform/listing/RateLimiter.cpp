#include "platform/listing/RateLimiter.h"

namespace listing {

namespace {
// Looked at before a new source gives up on a place: keeps a lookup short however full the table.
constexpr int PROBES = 16;

u32 Mix(u32 x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  return x ^ (x >> 16);
}
}  // namespace

cRateLimiter::cRateLimiter(int address, int second, int aBurst, int tBurst, int sources)
    : perAddress(address < 1 ? 1 : address),
      perSecond(second < 1 ? 1 : second),
      addressBurst(aBurst > 0 ? aBurst : perAddress),
      totalBurst(tBurst > 0 ? tBurst : perSecond),
      capacity(sources < PROBES ? PROBES : sources),
      buckets(new sBucket[capacity]) {
  Reset(0);
}

cRateLimiter::~cRateLimiter() { delete[] buckets; }

void cRateLimiter::Reset(u32 now) {
  for (int i = 0; i < capacity; ++i) buckets[i] = {};
  totalLast = now;
  totalMilliTokens = u32(totalBurst) * 1000u;
}

u32 cRateLimiter::Refill(u32 milliTokens, u32 last, u32 now, int rate, int burst) {
  const u32 full = u32(burst) * 1000u;
  u32 elapsed = now - last;
  // Long enough to fill any bucket; also keeps the product below in range.
  if (elapsed > 1000u * 1000u) elapsed = 1000u * 1000u;
  const u64 filled = u64(milliTokens) + u64(elapsed) * u64(rate);
  return filled > full ? full : u32(filled);
}

cRateLimiter::sBucket* cRateLimiter::Bucket(u32 address, u32 now) {
  const u32 start = Mix(address) % u32(capacity);
  sBucket* spot = nullptr;
  for (int i = 0; i < PROBES; ++i) {
    sBucket& b = buckets[(start + u32(i)) % u32(capacity)];
    if (b.used && b.address == address) return &b;
    // A bucket that has filled up again holds nothing worth keeping: its place goes to a newcomer.
    const bool idle = !b.used || Refill(b.milliTokens, b.last, now, perAddress, addressBurst) ==
                                     u32(addressBurst) * 1000u;
    if (!spot && idle) spot = &b;
  }
  if (!spot) return nullptr;
  *spot = {address, now, u32(addressBurst) * 1000u, true};
  return spot;
}

bool cRateLimiter::Allow(u32 address, u32 now) {
  totalMilliTokens = Refill(totalMilliTokens, totalLast, now, perSecond, totalBurst);
  totalLast = now;
  if (totalMilliTokens < 1000) return false;
  // More busy sources than the table tells apart: the newcomers wait until one goes quiet.
  sBucket* b = Bucket(address, now);
  if (!b) return false;
  b->milliTokens = Refill(b->milliTokens, b->last, now, perAddress, addressBurst);
  b->last = now;
  if (b->milliTokens < 1000) return false;
  b->milliTokens -= 1000;
  totalMilliTokens -= 1000;
  return true;
}

}  // namespace listing
