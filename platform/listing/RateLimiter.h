// How many datagrams a service answers, per source address and in all: token buckets that refill at a steady rate
// up to a burst. The rest are dropped, so nobody can turn the service into an amplifier or flood it into working
// without end. Sources live in a fixed table: a flood of new addresses cannot grow it.
#pragma once
#include "platform/Types.h"

namespace listing {

class cRateLimiter {
 public:
  // perAddress and perSecond are the steady rates; the bursts default to one second's worth.
  cRateLimiter(int perAddress, int perSecond, int addressBurst = 0, int totalBurst = 0, int sources = 256);
  ~cRateLimiter();
  cRateLimiter(const cRateLimiter&) = delete;
  cRateLimiter& operator=(const cRateLimiter&) = delete;
  // True when one more answer to this address (network byte order) fits; takes a token from both buckets.
  bool Allow(u32 address, u32 now);
  // Full buckets, no sources remembered.
  void Reset(u32 now);
  int Capacity() const { return capacity; }

 private:
  struct sBucket {
    u32 address;
    u32 last;       // ms of the last refill
    u32 milliTokens;
    bool used;
  };
  static u32 Refill(u32 milliTokens, u32 last, u32 now, int rate, int burst);
  sBucket* Bucket(u32 address, u32 now);

  int perAddress;
  int perSecond;
  int addressBurst;
  int totalBurst;
  int capacity;
  sBucket* buckets;
  u32 totalLast = 0;
  u32 totalMilliTokens = 0;
};

}  // namespace listing
