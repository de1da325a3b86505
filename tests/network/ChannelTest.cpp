#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>

#include "kernel/Random.h"
#include "network/NetInteligentObject.h"
#include "platform/win/Clock.h"
#include "tests/network/ChannelHarness.h"

namespace {
using test::cChannelPair;

std::vector<u32> Numbers(u32 from, u32 to) {
  std::vector<u32> v;
  for (u32 i = from; i < to; ++i) v.push_back(i);
  return v;
}

void SetSequences(sNetChannel& c, u32 sequence, u32 reliable) {
  c.outgoingSequence = c.acknowledgedSequence = c.incomingSequence = c.maskBase = sequence;
  c.nextReliable = c.nextReliableToDeliver = reliable;
  c.acknowledgedReliable = reliable - 1;
}

struct sLink {
  const char* name;
  float loss, duplicate, reorder;
  u32 sequenceStart, reliableStart;
};

// Printed by name: the test runner puts the printed value into each case's name, which must not change from run to
// run (the default printer shows the name pointer's address).
void PrintTo(const sLink& l, std::ostream* os) { *os << l.name; }

class LossyLink : public ::testing::TestWithParam<sLink> {};

// Both directions carry numbered reliables and unreliables over a bad link long enough for the 9-bit packet
// sequence and the 8-bit reliable numbers to wrap many times.
TEST_P(LossyLink, ReliablesExactlyOnceInOrderUnreliablesAtMostOnce) {
  const sLink& l = GetParam();
  cChannelPair p;
  p.loss = l.loss;
  p.duplicate = l.duplicate;
  p.reorder = l.reorder;
  SetSequences(p.a, l.sequenceStart, l.reliableStart);
  SetSequences(p.b, l.sequenceStart, l.reliableStart);
  u32 sentA = 0, sentB = 0, unreliable = 0;
  for (int step = 0; step < 3000; ++step) {
    p.Reliable(&p.a, sentA++);
    if (step % 3 == 0) p.Reliable(&p.b, sentB++);
    p.Unreliable(&p.a, unreliable++);
    p.Step();
  }
  p.loss = p.duplicate = p.reorder = 0.0f;
  for (int step = 0; step < 300; ++step) p.Step();

  EXPECT_EQ(p.atB.reliables, Numbers(0, sentA));
  EXPECT_EQ(p.atA.reliables, Numbers(0, sentB));
  EXPECT_TRUE(std::is_sorted(p.atB.unreliables.begin(), p.atB.unreliables.end()));
  EXPECT_EQ(std::adjacent_find(p.atB.unreliables.begin(), p.atB.unreliables.end()), p.atB.unreliables.end());
  EXPECT_GT(p.atB.unreliables.size(), 0u);
  EXPECT_GT(p.a.outgoingSequence - l.sequenceStart, 1024u);
  EXPECT_EQ(p.a.firstInFlight == nullptr || p.a.outgoingSequence - p.a.acknowledgedSequence < 31, true);
}

INSTANTIATE_TEST_SUITE_P(
    Channel, LossyLink,
    ::testing::Values(sLink{"clean", 0.0f, 0.0f, 0.0f, 0, 0}, sLink{"lossy", 0.2f, 0.1f, 0.2f, 0, 0},
                      sLink{"heavy", 0.45f, 0.2f, 0.4f, 0, 0},
                      sLink{"wrap", 0.2f, 0.1f, 0.2f, 0xFFFFFF00u, 0xFFFFFF80u}),
    [](const ::testing::TestParamInfo<sLink>& i) { return i.param.name; });

TEST(Channel, AckAndPingRepeatTheCurrentSequence) {
  cChannelPair p;
  p.Reliable(&p.a, 7);
  ASSERT_GT(p.net.SendData(&p.a), 0);
  auto sent = p.TakeSent(0);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(p.Receive(&p.b, sent[0].data(), int(sent[0].size()), &p.atB));
  EXPECT_EQ(p.b.incomingSequence, 1u);

  p.net.SendPing(&p.a);
  sent = p.TakeSent(0);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(p.Receive(&p.b, sent[0].data(), int(sent[0].size()), &p.atB));
  EXPECT_EQ(p.b.incomingSequence, 1u);
  EXPECT_EQ(p.atB.reliables, std::vector<u32>{7});

  // The ping is answered with an acknowledgement, which resolves packet 1 and only it.
  platform::AdvanceManualClock(40);
  auto answer = p.TakeSent(1);
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_FALSE(p.Receive(&p.a, answer[0].data(), int(answer[0].size()), &p.atA));
  EXPECT_EQ(p.a.acknowledgedSequence, 1u);
  EXPECT_EQ(p.a.firstInFlight, nullptr);
  EXPECT_EQ(p.a.acknowledgedReliable, 0u);
  EXPECT_FLOAT_EQ(p.a.roundTrip, 20.0f);
  p.net.SendAck(&p.b);
  answer = p.TakeSent(1);
  EXPECT_FALSE(p.Receive(&p.a, answer[0].data(), int(answer[0].size()), &p.atA));
  EXPECT_FLOAT_EQ(p.a.roundTrip, 20.0f);
}

TEST(Channel, SequenceWindowAndNineBitWrap) {
  struct sCase {
    u32 start;      // sender's last sequence, receiver's incoming
    u32 ahead;      // how far the next data packet lies beyond the receiver
    bool accepted;
    u32 mask;
  };
  const sCase cases[] = {
      {0, 31, true, 0x80000001u}, {0, 32, false, 0u}, {511, 1, true, 3u}, {1000, 5, true, 0x21u}};
  for (const sCase& c : cases) {
    cChannelPair p;
    SetSequences(p.a, c.start, 0);
    SetSequences(p.b, c.start, 0);
    p.a.outgoingSequence = p.a.acknowledgedSequence = c.start + c.ahead - 1;
    p.b.receivedMask = 1;
    p.Unreliable(&p.a, 1);
    p.net.SendData(&p.a);
    const auto sent = p.TakeSent(0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(p.Receive(&p.b, sent[0].data(), int(sent[0].size()), &p.atB), c.accepted) << c.start << "+" << c.ahead;
    EXPECT_EQ(p.b.incomingSequence, c.accepted ? c.start + c.ahead : c.start);
    if (c.accepted) {
      EXPECT_EQ(p.b.receivedMask, c.mask);
    }
  }
}

TEST(Channel, ReliablesBehindAGapAreHeldThenHandedOutInOrder) {
  cChannelPair p;
  p.Reliable(&p.a, 0);
  p.Reliable(&p.a, 1);
  p.net.SendData(&p.a);
  p.Reliable(&p.a, 2);
  p.net.SendData(&p.a);
  for (u32 i = 3; i <= 5; ++i) p.Reliable(&p.a, i);
  p.net.SendData(&p.a);
  const auto sent = p.TakeSent(0);
  ASSERT_EQ(sent.size(), 3u);
  p.Receive(&p.b, sent[0].data(), int(sent[0].size()), &p.atB);
  p.Receive(&p.b, sent[2].data(), int(sent[2].size()), &p.atB);  // the packet with 2 is lost
  EXPECT_EQ(p.atB.reliables, Numbers(0, 2));
  // A later packet carrying 3 again (sent before the gap was reported) leaves one copy held.
  cNetBuffer again;
  again.SetMaxSize(NET_RECEIVE_BYTES);
  again.WriteBit(true);
  again.WriteUnsignedINT(3, 8);
  again.WriteUnsignedINT(4 + 32, 16);
  again.WriteUnsignedINT(cChannelPair::CMD_RELIABLE, 4);
  again.WriteDword(3);
  again.BeginRead();
  cNetBuffer* element = nullptr;
  while (p.net.GetNextPacket(&p.b, &again, &element)) EXPECT_EQ(element, nullptr);
  int held = 0;
  for (const cNetBuffer* h = p.b.receivedReliables; h; h = h->GetNext()) ++held;
  EXPECT_EQ(held, 3);

  // B's next packet reports the gap; A sends 2 again and the held ones follow it at once.
  p.net.SendData(&p.b);
  for (auto& d : p.TakeSent(1)) p.Receive(&p.a, d.data(), int(d.size()), &p.atA);
  EXPECT_EQ(p.a.acknowledgedReliable, 1u);
  ASSERT_EQ(p.a.firstPendingReliable != nullptr, true);
  EXPECT_EQ(p.a.firstPendingReliable->GetSeq(), 2u);
  p.net.SendData(&p.a);
  for (auto& d : p.TakeSent(0)) p.Receive(&p.b, d.data(), int(d.size()), &p.atB);
  EXPECT_EQ(p.atB.reliables, Numbers(0, 6));
  EXPECT_EQ(p.b.receivedReliables, nullptr);
  // 3 to 5 were acknowledged out of order; the acknowledgement of 2 closes the gap in one go.
  p.net.SendData(&p.b);
  for (auto& d : p.TakeSent(1)) p.Receive(&p.a, d.data(), int(d.size()), &p.atA);
  EXPECT_EQ(p.a.acknowledgedReliable, 5u);
  EXPECT_EQ(p.a.acknowledgedOutOfOrder, nullptr);
}

TEST(Channel, ReliableWindowOf127HoldsTheRestAndDropsThatPacketsDatagrams) {
  cChannelPair p;
  for (u32 i = 0; i < 200; ++i) p.Reliable(&p.a, i);
  for (int i = 0; i < 4; ++i) p.net.SendData(&p.a);
  p.Unreliable(&p.a, 99);
  p.net.SendData(&p.a);
  for (auto& d : p.TakeSent(0)) p.Receive(&p.b, d.data(), int(d.size()), &p.atB);
  EXPECT_EQ(p.atB.reliables, Numbers(0, 127));
  EXPECT_TRUE(p.atB.unreliables.empty());
  for (int i = 0; i < 20; ++i) p.Step();
  EXPECT_EQ(p.atB.reliables, Numbers(0, 200));
}

TEST(Channel, InFlightPacketsStayInsideTheMask) {
  cChannelPair p;
  for (u32 i = 0; i < 40; ++i) {
    p.Unreliable(&p.a, i);
    p.net.SendData(&p.a);  // no CanSend test, as the session layers do for a few packets
  }
  EXPECT_EQ(p.a.outgoingSequence - p.a.acknowledgedSequence, NET_MAX_IN_FLIGHT);
  EXPECT_FALSE(p.net.CanSend(&p.a));
  for (auto& d : p.TakeSent(0)) p.Receive(&p.b, d.data(), int(d.size()), &p.atB);
  p.net.SendData(&p.b);
  for (auto& d : p.TakeSent(1)) p.Receive(&p.a, d.data(), int(d.size()), &p.atA);
  EXPECT_EQ(p.a.firstInFlight, nullptr);
  EXPECT_EQ(p.a.acknowledgedSequence, 31u);
}

class cSizedObject : public cNetInteligentObject {
 public:
  cSizedObject(u32 id, int priority, int bits) : id(id), priority(priority), bits(bits) {}
  int CalculatePriority() override { return GetMask() ? priority : -1; }
  u32 Pack(cNetBuffer* b) override {
    if (!GetMask()) return 0;
    b->WriteDword(id);
    for (int i = 32; i < bits; i += 32) b->WriteUnsignedINT(0, bits - i < 32 ? bits - i : 32);
    return 1;
  }
  u32 id;
  int priority, bits;
};

TEST(Channel, ObjectsPackByPriorityAndOneThatDoesNotFitWaits) {
  cChannelPair p;
  cSizedObject low(1, 1, 32), big(2, 10, 4000), mid(3, 5, 64);
  for (cSizedObject* o : {&low, &big, &mid}) {
    o->AddMask(1);
    p.net.AddInteligentObjectToChannel(&p.a, o);
  }
  p.Reliable(&p.a, 1);  // takes the room the big object would need
  p.net.SendData(&p.a);
  EXPECT_EQ(p.a.objects, &big);  // sorted, highest first
  EXPECT_EQ(big.GetMask(), 1u);  // did not fit a 520-byte packet
  EXPECT_EQ(mid.GetMask(), 0u);
  EXPECT_EQ(low.GetMask(), 0u);
  auto sent = p.TakeSent(0);
  p.Receive(&p.b, sent[0].data(), int(sent[0].size()), &p.atB);
  EXPECT_EQ(p.atB.objectUpdates, 2);

  p.net.SetSendBufferSize(&p.a, NET_MAX_PACKET_BYTES);
  p.net.SendData(&p.a);
  EXPECT_EQ(big.GetMask(), 0u);
  sent = p.TakeSent(0);  // lost: the next acknowledgement reports it and the big object is raised again
  p.Unreliable(&p.a, 5);
  p.net.SendData(&p.a);
  for (auto& d : p.TakeSent(0)) p.Receive(&p.b, d.data(), int(d.size()), &p.atB);
  p.net.SendData(&p.b);
  for (auto& d : p.TakeSent(1)) p.Receive(&p.a, d.data(), int(d.size()), &p.atA);
  EXPECT_EQ(big.GetMask(), 1u);
  EXPECT_EQ(mid.GetMask(), 0u);

  p.net.RemoveInteligentObjectToChannel(&p.a, &mid);
  EXPECT_EQ(mid.PendingNodes(), 0);
  EXPECT_EQ(mid.GetNext(), nullptr);
  p.net.RemoveInteligentObjectToChannel(&p.a, &big);
  p.net.RemoveInteligentObjectToChannel(&p.a, &low);
  EXPECT_EQ(p.a.objects, nullptr);
}

}  // namespace

namespace {

TEST(Channel, CanSendPacesAcrossTheClockWrap) {
  struct sCase {
    u32 lastSend, now, interval, unacked;
    bool can;
  };
  const sCase cases[] = {
      {0xFFFFFFF8u, 5, 10, 0, true},   {0xFFFFFFF8u, 1, 10, 0, false}, {100, 150, 50, 29, true},
      {100, 150, 50, 30, false},        {100, 149, 50, 0, false},
  };
  for (const sCase& c : cases) {
    cChannelPair p;
    platform::UseManualClock(c.now);
    p.a.lastSendTime = c.lastSend;
    p.a.sendInterval = c.interval;
    p.a.outgoingSequence = p.a.acknowledgedSequence + c.unacked;
    EXPECT_EQ(p.net.CanSend(&p.a), c.can) << c.lastSend << " " << c.now;
  }
}

TEST(Channel, OutOfBandTextIsCutWithItsZero) {
  cChannelPair p;
  const std::string longText(700, 'x');
  p.net.SendOOBPrintf(&p.a, p.a.address, "connect %s", longText.c_str());
  const auto sent = p.TakeSent(0);
  ASSERT_EQ(sent.size(), 1u);
  cNetBuffer in;
  std::memcpy(in.GetBuffer(), sent[0].data(), sent[0].size());
  in.SetSizeBits(int(sent[0].size()) * 8);
  EXPECT_FALSE(in.ReadBit());
  EXPECT_FALSE(in.ReadBit());
  char text[1024];
  EXPECT_TRUE(in.ReadString(text));
  EXPECT_EQ(std::strlen(text), 499u);
  EXPECT_EQ(std::string(text, 8), "connect ");
}

TEST(Channel, SimulatedLossDrawsFromTheSharedGenerator) {
  cChannelPair p;
  p.a.lossSimulation = 1;
  p.a.lossProbability = 1.0f;
  RandomSeed = 0;
  p.Unreliable(&p.a, 1);
  p.net.SendData(&p.a);
  EXPECT_TRUE(p.TakeSent(0).empty());
  EXPECT_EQ(RandomSeed, 2531011u);  // one draw
  EXPECT_GT(p.net.SharedBuffer().GetSizeBits(), 0);  // a dropped datagram stays in the buffer
  p.a.lossProbability = 0.001f;  // the next draw (7719 of 32767) is far above it
  p.Unreliable(&p.a, 2);
  p.net.SendData(&p.a);
  EXPECT_EQ(p.TakeSent(0).size(), 1u);
}

TEST(Channel, SendBufferSizeStaysWithinWhatAReceiverReads) {
  cChannelPair p;
  p.net.SetSendBufferSize(&p.a, 100000);
  EXPECT_EQ(p.a.maxPacketBits, u32(NET_RECEIVE_BYTES * 8));
  EXPECT_EQ(p.net.SharedBuffer().GetMaxSizeBits(), NET_RECEIVE_BYTES * 8);
  p.net.SetSendBufferSize(&p.a, 3);
  EXPECT_GE(p.a.maxPacketBits, 512u);
  for (u32 i = 0; i < 40; ++i) p.Reliable(&p.a, i);
  for (int i = 0; i < 60; ++i) p.Step();
  EXPECT_EQ(p.atB.reliables, Numbers(0, 40));
}

}  // namespace

namespace {
// The largest element a session layer queues (a game run behind its command) goes out in one packet of the
// default size, behind the header with its session token.
TEST(Channel, TheLargestElementFitsAPacketOfTheDefaultSize) {
  cChannelPair p;
  cNetBuffer* e = p.net.AttachReliable(&p.a);
  for (int i = 0; i < cNetBuffer::DEFAULT_MAX_BITS; ++i) e->WriteBit(i % 3 == 0);
  ASSERT_FALSE(e->Owerflowed());
  p.net.SendData(&p.a);
  EXPECT_EQ(p.a.firstPendingReliable, nullptr);
  const std::vector<std::vector<u8>> sent = p.TakeSent(0);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_LE(sent[0].size(), size_t(NET_SEND_BUFFER_BYTES));
  // The other end reads it whole.
  cNetBuffer packet;
  packet.SetMaxSize(NET_RECEIVE_BYTES);
  packet.WriteBits(sent[0].data(), int(sent[0].size()) * 8);
  packet.BeginRead();
  packet.ReadUnsignedINT(2);
  ASSERT_TRUE(p.net.ProcessMessage(&p.b, &packet));
  cNetBuffer* element = nullptr;
  ASSERT_TRUE(p.net.GetNextPacket(&p.b, &packet, &element));
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->GetSizeBits(), cNetBuffer::DEFAULT_MAX_BITS);
}
}  // namespace
