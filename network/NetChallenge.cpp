/*
 * Turns an address, a port and the clock into a number that is recomputed on checking. Issue and
 * Valid share Number and so agree only under the same key: Init belongs before the first Issue,
 * and a later Init voids earlier numbers.
 */
#include "network/NetChallenge.h"

#include "platform/net/SystemRandom.h"

namespace {
// SipHash-2-4 of one 16-byte block under a 128-bit key: a keyed function whose outputs give the key away to
// no one who sees many of them.
constexpr u64 Rotl(u64 v, int n) { return (v << n) | (v >> (64 - n)); }

struct sSip {
  u64 v0, v1, v2, v3;
  void Round() {
    v0 += v1;
    v1 = Rotl(v1, 13);
    v1 ^= v0;
    v0 = Rotl(v0, 32);
    v2 += v3;
    v3 = Rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = Rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = Rotl(v1, 17);
    v1 ^= v2;
    v2 = Rotl(v2, 32);
  }
  void Absorb(u64 m) {
    v3 ^= m;
    Round();
    Round();
    v0 ^= m;
  }
};

u64 SipHash(const u64 key[2], u64 m0, u64 m1) {
  sSip s{key[0] ^ 0x736f6d6570736575ull, key[1] ^ 0x646f72616e646f6dull, key[0] ^ 0x6c7967656e657261ull,
         key[1] ^ 0x7465646279746573ull};
  s.Absorb(m0);
  s.Absorb(m1);
  // SipHash's closing block carries the message length, 16, in its top byte.
  s.Absorb(u64(16) << 56);
  s.v2 ^= 0xFF;
  for (int i = 0; i < 4; ++i) s.Round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}
}  // namespace

bool cNetChallenge::Init() { return platform::SystemRandom(key, sizeof(key)); }

u32 cNetChallenge::Number(u32 address, u16 port, u32 step) const {
  // The port sits above the 32 address bits, so the two cannot overlap.
  const u64 h = SipHash(key, u64(address) | (u64(port) << 32), step);
  return u32(h ^ (h >> 32));
}

u32 cNetChallenge::Issue(u32 address, u16 port, u32 now) const { return Number(address, port, now / STEP_MS); }

bool cNetChallenge::Valid(u32 number, u32 address, u16 port, u32 now) const {
  const u32 step = now / STEP_MS;
  // A number issued at 29,999 ms belongs to step 1 and is refused from 45,000 ms, when step 3
  // begins.
  return number == Number(address, port, step) || number == Number(address, port, step - 1);
}
