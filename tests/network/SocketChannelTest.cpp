// Transports on real UDP sockets talking over 127.0.0.1 (nothing leaves the machine).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "network/NetHooks.h"
#include "network/Network.h"
#include "platform/win/Clock.h"

using namespace winsock;

namespace {

// One transport bound to a real socket, with at most one channel to a peer. OpenSocket gets 0 as
// its port, so the port in use is read back with getsockname. It stays in network byte order, the
// form in which sockaddr fields and the peers' sNetAddress carry it.
struct sEnd {
  explicit sEnd(const char* own) {
    ownText = own;
    // The lambda captures nothing, so the address reaches it through the static ownText. The hook
    // is cleared right after Init, which lets two ends in one process take different own
    // addresses, one after the other.
    SetNetOwnAddressHook([] { return ownText; });
    net.Init();
    SetNetOwnAddressHook(nullptr);
    socket = net.OpenSocket(0);
    SOCKADDR_IN local{};
    int length = sizeof(local);
    getsockname(socket.socket, &local, &length);
    port = local.sin_port;
  }
  // Teardown runs against the order of setup: the channel first, while its socket and transport
  // still exist, then the socket, then the transport.
  ~sEnd() {
    if (open) net.CloseChannel(&channel);
    net.CloseSocket(socket);
    net.Done();
  }
  void Open(const sEnd& peer, int queue) {
    net.OpenChannel(&channel, sNetAddress{1, inet_addr("127.0.0.1"), peer.port}, socket, queue, 0.0f);
    open = true;
  }
  // Reads every waiting datagram; numbered reliables go to `reliables`, out-of-band texts to `texts`.
  void Pump(int queue) {
    cNetBuffer packet;
    packet.SetMaxSize(NET_RECEIVE_BYTES);
    sNetAddress from{1, 0, 0};
    while (net.ReadData(socket.socket, &packet, &from, queue)) {
      // The first two bits sort the datagrams: a set first bit skips the datagram, a clear second
      // bit marks an out-of-band text, and 0 then 1 leads on to the channel.
      if (packet.ReadBit()) continue;
      if (!packet.ReadBit()) {
        char text[1024];
        packet.ReadString(text);
        texts.emplace_back(text);
        continue;
      }
      // A packet the channel does not take is dropped whole, so none of its elements reach
      // `reliables`.
      if (!net.ProcessMessage(&channel, &packet)) continue;
      cNetBuffer* e = nullptr;
      while (net.GetNextPacket(&channel, &packet, &e)) {
        // GetNextPacket can return true without an element, so a null means "go on", not "end of
        // packet".
        if (!e) continue;
        // Four bits of command come before the number, as the tests write them. Commands other
        // than NETCMD_END are not told apart: the next 32 bits are stored whatever the command
        // was.
        if (e->ReadUnsignedINT(4) == NETCMD_END) break;
        u32 v;
        e->ReadDword(v);
        reliables.push_back(v);
      }
    }
  }
  static inline const char* ownText = nullptr;
  cNetwork net;
  sSocketAddr socket;
  u16 port = 0;
  sNetChannel channel;
  bool open = false;
  std::vector<u32> reliables;
  std::vector<std::string> texts;
};

// Own addresses of the two ends: distinct ones, and the one a machine whose only device is the loopback has (two
// programs on it share 127.0.0.1 and differ by their ports alone).
class SocketPair : public testing::TestWithParam<std::pair<const char*, const char*>> {};

// Both ends queue their reliables before the first SendData, so the channels have to spread the
// backlog over packets and still deliver it once and in order.
TEST_P(SocketPair, ExchangeChannelPacketsOver127001) {
  sEnd server(GetParam().first), client(GetParam().second);
  ASSERT_NE(server.socket.socket, INVALID_SOCKET);
  ASSERT_NE(client.socket.socket, INVALID_SOCKET);
  server.Open(client, 1);
  client.Open(server, 0);

  client.net.SendOOBPrintf(&client.channel, client.channel.address, "connect %d %d %s", 850, 7, "\\name\\tester");
  // Each reliable is 4 + 32 = 36 bits, so the 300 make 10800 bits, or 1350 bytes of content before
  // any framing.
  for (u32 i = 0; i < 300; ++i) {
    cNetBuffer* e = client.net.AttachReliable(&client.channel);
    e->WriteUnsignedINT(3, 4);
    e->WriteDword(i);
  }
  // The server's numbers start at 1000, so they cannot be mistaken for the client's 0 to 299; the
  // last one is 1049.
  for (u32 i = 0; i < 50; ++i) {
    cNetBuffer* e = server.net.AttachReliable(&server.channel);
    e->WriteUnsignedINT(3, 4);
    e->WriteDword(1000 + i);
  }
  // The loop ends as soon as both counts are reached. Five seconds bound the wait, so a reliable
  // that never arrives fails the size checks below instead of hanging the test.
  const DWORD deadline = timeGetTime() + 5000;
  while ((server.reliables.size() < 300 || client.reliables.size() < 50) && timeGetTime() < deadline) {
    client.net.SendData(&client.channel);
    server.Pump(0);
    server.net.SendData(&server.channel);
    client.Pump(1);
    Sleep(1);
  }
  ASSERT_EQ(server.texts.size(), 1u);
  EXPECT_EQ(server.texts[0], "connect 850 7 \\name\\tester");
  // The size is asserted before the elements are indexed. Size and values together rule out gaps,
  // repeats and a changed order.
  ASSERT_EQ(server.reliables.size(), 300u);
  for (u32 i = 0; i < 300; ++i) EXPECT_EQ(server.reliables[i], i);
  ASSERT_EQ(client.reliables.size(), 50u);
  EXPECT_EQ(client.reliables[49], 1049u);
  EXPECT_GT(client.channel.outgoingSequence, 2u);
}

INSTANTIATE_TEST_SUITE_P(OwnAddresses, SocketPair,
                         testing::Values(std::make_pair("127.0.1.1", "127.0.1.2"),
                                         std::make_pair("127.0.0.1", "127.0.0.1")),
                         [](const auto& info) { return info.index == 0 ? "Distinct" : "Shared"; });

// The first datagram is one byte longer than NET_RECEIVE_BYTES and must never be returned; the
// short one sent after it must still come through.
TEST(SocketChannel, LongDatagramsAreDroppedAndTheReadGoesOn) {
  sEnd server("127.0.1.1");
  const SOCKET w = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  SOCKADDR_IN to{};
  to.sin_family = AF_INET;
  to.sin_addr = inet_addr("127.0.0.1");
  to.sin_port = server.port;
  std::vector<u8> big(NET_RECEIVE_BYTES + 1, 0xAB);
  ASSERT_EQ(sendto(w, big.data(), int(big.size()), 0, &to, sizeof(to)), int(big.size()));
  // The length of 4 includes the string's closing zero: 0x08, 'h', 'i', 0.
  ASSERT_EQ(sendto(w, "\x08hi", 4, 0, &to, sizeof(to)), 4);
  cNetBuffer in;
  in.SetMaxSize(NET_RECEIVE_BYTES);
  sNetAddress from{1, 0, 0};
  bool got = false;
  // A false from ReadData is not yet a failure, so the read is tried up to 100 times.
  for (int i = 0; i < 100 && !got; ++i) got = server.net.ReadData(server.socket.socket, &in, &from, 0);
  ASSERT_TRUE(got);
  EXPECT_EQ(in.GetSize(), 4);
  EXPECT_EQ(from.address, inet_addr("127.0.0.1"));
  closesocket(w);
}

// On a machine whose only address is 127.0.0.1, the program's own peer (port 0) still goes through the loopback
// queues, while the own address with a port is a socket of another program: sent there and read back from there.
TEST(SocketChannel, OwnPeerUsesTheQueuesAndTheOwnAddressWithAPortTheSocket) {
  sEnd self("127.0.0.1");
  sNetChannel channel;
  const sNetAddress own = self.net.OwnPeer();
  const sNetAddress socketPeer{1, inet_addr("127.0.0.1"), self.port};
  self.net.OpenChannel(&channel, socketPeer, self.socket, 0, 0.0f);
  // Both lengths count the closing zero: 5 + 1 for "queue" and 6 + 1 for "socket". The two sends
  // share a channel and differ in the address they name.
  self.net.SendOOBData(&channel, own, "queue", 6);
  self.net.SendOOBData(&channel, socketPeer, "socket", 7);
  cNetBuffer in;
  in.SetMaxSize(NET_RECEIVE_BYTES);
  sNetAddress from{1, 0, 0};
  // With INVALID_SOCKET there is no socket to read from, so this message can only have come
  // through the loopback queue.
  ASSERT_TRUE(self.net.ReadData(winsock::INVALID_SOCKET, &in, &from, 0));
  EXPECT_TRUE(self.net.IsOwnPeer(from));
  bool got = false;
  // Queue 1 is read here, while the channel was opened on queue 0, so the message has to come from
  // the socket.
  for (int i = 0; i < 100 && !got; ++i) got = self.net.ReadData(self.socket.socket, &in, &from, 1);
  ASSERT_TRUE(got);
  EXPECT_EQ(from.address, inet_addr("127.0.0.1"));
  EXPECT_EQ(from.port, self.port);
  EXPECT_FALSE(self.net.IsOwnPeer(from));
  EXPECT_EQ(self.net.Refused(NET_REFUSED_PORT_ZERO), 0u);
  self.net.CloseChannel(&channel);
}

// Empty datagrams, 150 a second, while a player's packets come in: each is counted and dropped, and the read goes
// on to the player's, whose round trip stays short.
TEST(SocketChannel, RefusedFloodDoesNotStallTheReader) {
  // The clock moves only by AdvanceManualClock, so the measured round trip does not depend on the
  // machine's speed. The inner block destroys both ends before the system clock returns.
  platform::UseManualClock(1000);
  {
    sEnd server("127.0.1.1"), player("127.0.1.2");
    server.Open(player, 1);
    player.Open(server, 0);
    const SOCKET forger = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    SOCKADDR_IN to{};
    to.sin_family = AF_INET;
    to.sin_addr = inet_addr("127.0.0.1");
    to.sin_port = server.port;
    // 250 frames of 20 ms make 5 seconds, and three empty datagrams a frame make the 750 refusals
    // expected below.
    for (u32 frame = 0; frame < 250; ++frame) {
      // An empty UDP datagram is valid to send, and sendto reports success as 0 bytes sent.
      for (int i = 0; i < 3; ++i) ASSERT_EQ(sendto(forger, "", 0, 0, &to, sizeof(to)), 0);
      cNetBuffer* e = player.net.AttachReliable(&player.channel);
      e->WriteUnsignedINT(3, 4);
      e->WriteDword(frame);
      player.net.SendData(&player.channel);
      // The server reads and answers before the clock advances, so a reply can return within its
      // own frame. The 100 ms limit below therefore allows a lag of about five frames.
      server.Pump(0);
      server.net.SendData(&server.channel);
      player.Pump(1);
      platform::AdvanceManualClock(20);
    }
    EXPECT_EQ(server.reliables.size(), 250u);
    EXPECT_LT(player.channel.roundTrip, 100.0f);
    EXPECT_EQ(server.net.Refused(NET_REFUSED_SIZE), 750u);
    EXPECT_TRUE(server.texts.empty());
    closesocket(forger);
  }
  platform::UseSystemClock();
}

}  // namespace
