#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "kernel/Log.h"
#include "kernel/Random.h"
#include "platform/win/Clock.h"
#include "tests/common/TestCommon.h"
#include "tests/network/ChannelHarness.h"
#include "tests/network/PacketBuilder.h"

namespace {
using test::cChannelPair;
using test::WriteEnd;
using test::WriteHeader;

bool Feed(cChannelPair& p, sNetChannel* c, const cNetBuffer& packet, test::sReceived* into) {
  return p.Receive(c, packet.GetBuffer(), packet.GetSize(), into);
}

// Packets a hostile peer can send; none may change the channel, and none may read or write out of bounds.
TEST(HostilePackets, RefusedWithoutChangingTheChannel) {
  struct sCase {
    const char* name;
    void (*build)(cNetBuffer&);
  };
  const sCase cases[] = {
      {"element length past the end",
       [](cNetBuffer& b) {
         WriteHeader(b, 1, 0, NET_PACKET_DATA, 0, 0);
         b.WriteBit(false);
         b.WriteUnsignedINT(60000, 16);
         b.WriteUnsignedINT(NETCMD_DATA, 4);
       }},
      {"huge reliable length",
       [](cNetBuffer& b) {
         WriteHeader(b, 1, 0, NET_PACKET_DATA, 0, 0);
         b.WriteBit(true);
         b.WriteUnsignedINT(0, 8);
         b.WriteUnsignedINT(65535, 16);
         for (int i = 0; i < 40; ++i) b.WriteDword(0xFFFFFFFF);
       }},
      {"mask length 4 on a short packet",
       [](cNetBuffer& b) {
         b.WriteBit(false);
         b.WriteBit(true);
         b.WriteUnsignedINT(1, 9);
         b.WriteUnsignedINT(3, 9);  // acknowledges all three packets in flight
         b.WriteUnsignedINT(NET_PACKET_ACK, 2);
         b.WriteUnsignedINT(4, 3);
         b.WriteUnsignedINT(0, 32);  // the session token
         b.WriteUnsignedINT(0x01, 8);  // only one mask byte of four: must not read as all ones
       }},
      {"mask length 5", [](cNetBuffer& b) { WriteHeader(b, 1, 0, NET_PACKET_DATA, 5, 0); WriteEnd(b); }},
      {"packet type 3", [](cNetBuffer& b) { WriteHeader(b, 1, 0, 3, 0, 0); WriteEnd(b); }},
      {"header cut short", [](cNetBuffer& b) { b.WriteBit(false); b.WriteBit(true); b.WriteUnsignedINT(1, 9); }},
      {"no end element",
       [](cNetBuffer& b) {
         WriteHeader(b, 1, 0, NET_PACKET_DATA, 0, 0);
         for (int i = 0; i < 100; ++i) {
           b.WriteBit(false);
           b.WriteUnsignedINT(4, 16);
           b.WriteUnsignedINT(NETCMD_DATA, 4);
         }
       }},
      {"acknowledges a packet never sent", [](cNetBuffer& b) { WriteHeader(b, 1, 9, NET_PACKET_DATA, 0, 0); WriteEnd(b); }},
      {"sequence 40 ahead", [](cNetBuffer& b) { WriteHeader(b, 40, 0, NET_PACKET_DATA, 0, 0); WriteEnd(b); }},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    cChannelPair p;
    // A has three data packets in flight that a forged acknowledgement must not resolve.
    for (u32 i = 0; i < 3; ++i) {
      p.Reliable(&p.a, i);
      p.net.SendData(&p.a);
    }
    p.TakeSent(0);
    cNetBuffer packet;
    packet.SetMaxSize(NET_RECEIVE_BYTES);
    c.build(packet);
    EXPECT_FALSE(Feed(p, &p.b, packet, &p.atB));
    EXPECT_FALSE(Feed(p, &p.a, packet, &p.atA));
    EXPECT_EQ(p.b.incomingSequence, 0u);
    EXPECT_EQ(p.b.receivedMask, 0u);
    EXPECT_EQ(p.b.receivedReliables, nullptr);
    EXPECT_EQ(p.a.acknowledgedSequence, 0u);
    EXPECT_EQ(p.a.acknowledgedReliable, 0xFFFFFFFFu);
    EXPECT_EQ(p.a.firstPendingReliable, nullptr);
  }
}

TEST(HostilePackets, ElementReaderClampsLengthsToThePacket) {
  cChannelPair p;
  for (const bool reliable : {false, true}) {
    cNetBuffer packet;
    packet.SetMaxSize(NET_RECEIVE_BYTES);
    packet.WriteBit(reliable);
    if (reliable) packet.WriteUnsignedINT(0, 8);
    packet.WriteUnsignedINT(65535, 16);
    packet.WriteDword(0x12345678);
    cNetBuffer* element = nullptr;
    ASSERT_TRUE(p.net.GetNextPacket(&p.b, &packet, &element));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->ReadUnsignedINT(4), u32(NETCMD_END));  // a short element reads as the end
    EXPECT_LE(element->GetSizeBits(), cNetBuffer::AREA_BITS);
    EXPECT_TRUE(packet.Owerflowed());
    EXPECT_FALSE(p.net.GetNextPacket(&p.b, &packet, &element));
    EXPECT_EQ(p.b.receivedReliables, nullptr);  // a cut reliable is never held
    EXPECT_EQ(p.b.nextReliableToDeliver, 0u);
  }
}

TEST(HostilePackets, ReliableNumbersOutsideTheWindowAreNotHeld) {
  cChannelPair p;
  p.b.nextReliableToDeliver = 300;
  cNetBuffer packet;
  packet.SetMaxSize(NET_RECEIVE_BYTES);
  for (u32 back : {1u, 5u, 128u}) {  // copies of reliables already handed out
    packet.WriteBit(true);
    packet.WriteUnsignedINT((300 - back) & 255, 8);
    packet.WriteUnsignedINT(36, 16);
    packet.WriteUnsignedINT(test::cChannelPair::CMD_RELIABLE, 4);
    packet.WriteDword(back);
  }
  cNetBuffer* element = nullptr;
  int elements = 0;
  while (p.net.GetNextPacket(&p.b, &packet, &element)) {
    EXPECT_EQ(element, nullptr);
    ++elements;
  }
  EXPECT_EQ(elements, 3);
  EXPECT_EQ(p.b.receivedReliables, nullptr);
  EXPECT_EQ(p.b.nextReliableToDeliver, 300u);
}

TEST(HostilePackets, AFloodOfEmptyDataElementsIsReadToItsEndOnly) {
  cChannelPair p;
  cNetBuffer packet;
  packet.SetMaxSize(NET_RECEIVE_BYTES);
  WriteHeader(packet, 1, 0, NET_PACKET_DATA, 0, 0);
  int flood = 0;
  while (packet.GetAvailableBits() >= 21 + 21) {
    packet.WriteBit(false);
    packet.WriteUnsignedINT(4, 16);
    packet.WriteUnsignedINT(NETCMD_DATA, 4);
    ++flood;
  }
  WriteEnd(packet);
  EXPECT_GT(flood, 580);
  EXPECT_TRUE(Feed(p, &p.b, packet, &p.atB));
  EXPECT_EQ(p.atB.objectUpdates, flood);
}

// A peer cannot grow the log at will: one line a second per channel, then the count of the drops not logged.
TEST(HostilePackets, DropLinesLimitedPerChannel) {
  test::cTempDir dir;
  logOpen();
  cChannelPair p;
  const auto lines = [] { return test::CountInFile("debug.log", "----\tDropped packet:"); };
  cNetBuffer bad;
  WriteHeader(bad, 40, 0, NET_PACKET_DATA, 0, 0);
  WriteEnd(bad);
  for (int i = 0; i < 50; ++i) Feed(p, &p.b, bad, &p.atB);
  EXPECT_EQ(lines(), 1);
  platform::AdvanceManualClock(1000);
  Feed(p, &p.b, bad, &p.atB);
  EXPECT_EQ(lines(), 2);
  EXPECT_NE(test::ReadFile("debug.log").find("----\tDropped packets: 49 more from 0x"), std::string::npos);
  logClose();
}

// Random and mutated packets against both ends; ASan and UBSan watch the reads.
TEST(HostilePackets, RandomPacketsNeverBreakAChannel) {
  cChannelPair p;
  u32 state = 12345;
  for (int round = 0; round < 4000; ++round) {
    cNetBuffer packet;
    packet.SetMaxSize(NET_RECEIVE_BYTES);
    const int bytes = 1 + RandomStep(state) % 200;
    if (round % 2) {
      WriteHeader(packet, u32(RandomStep(state)) & 511, 0, u32(RandomStep(state)) & 3, u32(RandomStep(state)) % 5,
                  u32(RandomStep(state)));
      packet.SetSizeBits(packet.GetSizeBits() + bytes * 8);
    } else {
      packet.SetSizeBits(bytes * 8);
    }
    for (int i = packet.GetSizeBits() / 8 - bytes; i < packet.GetSize(); ++i)
      if (i >= 0) packet.GetBuffer()[i] = u8(RandomStep(state));
    Feed(p, &p.b, packet, &p.atB);
    cNetBuffer* element = nullptr;
    packet.SetReadPosBits(0);
    for (int n = 0; n < 1000 && p.net.GetNextPacket(&p.a, &packet, &element); ++n) {
    }
  }
  // A peer can forge sequences, but never push the channel past its bounds.
  int held = 0;
  for (const cNetBuffer* r = p.b.receivedReliables; r; r = r->GetNext()) ++held;
  EXPECT_LE(held, int(NET_RELIABLE_WINDOW) + 1);
  EXPECT_LE(p.a.outgoingSequence - p.a.acknowledgedSequence, NET_MAX_IN_FLIGHT);
  EXPECT_LE(p.a.incomingSequence - p.a.maskBase, 32u);
}

}  // namespace

// The odds of a blind sweep. Every forged packet has to carry the channel's 32-bit session token; with the right
// token, only the sequence and acknowledgement pairs inside the channel's windows act at all. A channel with 16
// packets in flight is offered all 512 x 512 pairs, once with its token and once with another.
TEST(HostilePackets, OddsOfABlindSweep) {
  constexpr u32 TOKEN = 0x5EC2E7A1u;
  std::unique_ptr<cChannelPair> p;
  const auto fresh = [&p] {
    p = std::make_unique<cChannelPair>();
    p->a.token = p->b.token = TOKEN;
    for (u32 i = 0; i < 16; ++i) {
      p->Reliable(&p->a, i);
      p->net.SendData(&p->a);
    }
    p->TakeSent(0);
  };
  u32 landed[2] = {0, 0};
  for (const u32 token : {TOKEN, TOKEN + 1}) {
    fresh();
    for (u32 seq = 0; seq < 512; ++seq)
      for (u32 ack = 0; ack < 512; ++ack) {
        cNetBuffer packet;
        packet.SetMaxSize(NET_RECEIVE_BYTES);
        WriteHeader(packet, seq, ack, NET_PACKET_DATA, 4, 0xFFFFFFFFu, token);
        WriteEnd(packet);
        Feed(*p, &p->a, packet, &p->atA);
        if (p->a.incomingSequence == 0 && p->a.acknowledgedSequence == 0) continue;
        ++landed[token != TOKEN];
        fresh();
      }
  }
  EXPECT_EQ(landed[1], 0u);
  // 31 new sequences times 17 acknowledgements (none or one of the 16 in flight), and 16 acknowledgements alone.
  EXPECT_EQ(landed[0], 31u * 17u + 16u);
  const double perPacket = double(landed[0]) / (512.0 * 512.0) / 4294967296.0;
  const double sweep = 65536.0 * perPacket;
  RecordProperty("odds_per_forged_packet", std::to_string(perPacket));
  RecordProperty("odds_of_a_65536_packet_sweep", std::to_string(sweep));
  std::printf("blind sweep: %u of 262144 pairs act with the right token; a forged packet lands with odds %.3g, "
              "a sweep of 65,536 with odds %.3g\n", landed[0], perPacket, sweep);
  EXPECT_LT(sweep, 1e-7);
}
