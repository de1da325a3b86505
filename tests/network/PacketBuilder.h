// Hand-made channel packets for the hostile-input tests and the fuzz target.
#pragma once
#include "network/NetBuffer.h"
#include "network/Network.h"

namespace test {

inline void WriteHeader(cNetBuffer& b, u32 sequence, u32 ack, u32 type, u32 maskBytes, u32 mask, u32 token = 0) {
  b.WriteBit(false);
  b.WriteBit(true);
  b.WriteUnsignedINT(sequence, 9);
  b.WriteUnsignedINT(ack, 9);
  b.WriteUnsignedINT(type, 2);
  b.WriteUnsignedINT(maskBytes, 3);
  b.WriteUnsignedINT(token, 32);
  b.WriteUnsignedINT(mask, int(maskBytes * 8 > 32 ? 32 : maskBytes * 8));
}

inline void WriteEnd(cNetBuffer& b) {
  b.WriteBit(false);
  b.WriteUnsignedINT(4, 16);
  b.WriteUnsignedINT(NETCMD_END, 4);
}

}  // namespace test
