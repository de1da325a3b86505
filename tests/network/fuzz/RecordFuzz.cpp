// Arbitrary messages read by the car, soldier and HK records: a taken record holds only finite values of bounded
// size, and packs into a message the same kind takes again.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "network/Network_Car.h"
#include "network/Network_Hk.h"
#include "network/Network_Human.h"

namespace {
// The finite test is needed beside the limit, because a comparison with NaN is false and would let
// it pass. Aborting is how the fuzzer learns of a failed check.
void Check(float f) {
  if (!std::isfinite(f) || std::fabs(f) > 1e6f) std::abort();
}
void Check(const cVector& v) {
  Check(v.x);
  Check(v.y);
  Check(v.z);
}

// A refused message is a valid outcome and ends the run. A taken one is checked, packed and
// unpacked again.
template <class tRecord>
void Run(const u8* data, size_t size, void (*check)(const tRecord&)) {
  cNetBuffer in;
  in.SetMaxSize(cNetBuffer::AREA_BYTES);
  const size_t bytes = size < size_t(cNetBuffer::AREA_BYTES) ? size : size_t(cNetBuffer::AREA_BYTES);
  if (bytes) std::memcpy(in.GetBuffer(), data, bytes);
  in.SetSizeBits(int(bytes) * 8);
  tRecord record;
  if (!record.UnPack(&in)) return;
  check(record);
  record.SetEnable(true);
  cNetBuffer out;
  out.SetMaxSize(cNetBuffer::AREA_BYTES);
  // A record with an empty mask has nothing to pack, so both remaining checks pass over it.
  if (record.GetMask() && !record.Pack(&out)) std::abort();
  out.BeginRead();
  // Pack puts 10 bits in front that UnPack does not read, as the first UnPack above got its input
  // without them; they are taken off here.
  out.ReadUnsignedINT(10);
  tRecord again;
  // Only the masks are compared, so values may change in packing as long as the same parts are
  // present.
  if (record.GetMask() && (!again.UnPack(&out) || again.GetMask() != record.GetMask())) std::abort();
}
}  // namespace

// The first byte modulo 3 picks the record and the rest is the message: 7 gives 1, the human
// record.
extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size < 1) return 0;
  switch (data[0] % 3) {
    case 0:
      Run<cNetwork_Car>(data + 1, size - 1, [](const cNetwork_Car& r) {
        Check(r.state.xAxis);
        Check(r.state.yAxis);
      });
      break;
    case 1:
      Run<cNetwork_Human>(data + 1, size - 1, [](const cNetwork_Human& r) {
        Check(r.state.pitch);
        Check(r.state.yaw);
        Check(r.state.damage);
        for (const sNetWeaponState& w : r.state.weapon) {
          Check(w.shotDirection);
          Check(w.shotOrigin);
        }
      });
      break;
    default:
      Run<cNetwork_Hk>(data + 1, size - 1, [](const cNetwork_Hk& r) {
        Check(r.state.stateValue);
        Check(r.state.position);
        Check(r.state.destination);
        Check(r.state.dying);
        for (const netHKTarget& t : r.state.targets) {
          Check(t.first);
          Check(t.firstValue);
        }
      });
      break;
  }
  return 0;
}
