#include <gtest/gtest.h>

#include "tests/game/ClientReaderFixture.h"

namespace test {
namespace {

using ClientReader = cClientReaderTest;

// Whatever the server's reader passes over (a message cut short) the client's reader drops whole and counts.
TEST_F(ClientReader, ACutMessageChangesNothingAndIsCounted) {
  const std::string before = ClientState();
  cNetBuffer b;
  b.SetMaxSizeBits(cNetBuffer::AREA_BITS);
  b.WriteUnsignedINT(NET_CHANNEL_GAME, MSG_CHANNEL_BITS);
  b.WriteUnsignedINT(MSG_SV_TEAM_SCORE, MSG_ID_BITS);
  b.WriteUnsignedINT(1, 2);
  b.BeginRead();
  b.ReadUnsignedINT(MSG_CHANNEL_BITS);
  Read(b);
  EXPECT_EQ(ClientState(), before);
  EXPECT_EQ(Dropped(DROP_RANGE), 1);
}

}  // namespace
}  // namespace test
