// How many datagrams a service answers each second, per source address and in all: the rest are dropped, so
// nobody can turn it into an amplifier or flood it into working without end.
#pragma once
#include "platform/Types.h"

namespace listing {

class cRateLimiter {
 public:
  cRateLimiter(int perAddress, int perSecond) : perAddress(perAddress), perSecond(perSecond) {}
  // True when one more answer to this address (network byte order) fits in the current second.
  bool Allow(u32 address, u32 now);
  void Reset(u32 now);

 private:
  struct sSource {
    u32 address;
    int count;
  };
  static constexpr int MAX_SOURCES = 256;
  int perAddress;
  int perSecond;
  u32 windowStart = 0;
  int inWindow = 0;
  sSource sources[MAX_SOURCES] = {};
  int sourceCount = 0;
};

}  // namespace listing
