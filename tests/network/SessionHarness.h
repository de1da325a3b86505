// Whole machines (a session object each: transport, client and server) in one process, joined by a simulated
// network with delay, loss and duplication, on the manual clock, with every posted event recorded.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "network/Comm.h"
#include "network/NetHooks.h"
#include "tests/network/SimNetwork.h"
#include "tests/common/TestCommon.h"

namespace test {

struct sPosted {
  u32 id;
  void* data;
  std::vector<u8> message;  // EV_NET_DATA: the bits of each message, bytes of the first message only
  std::vector<s32> senders;
  int messages = 0;
};

// A bare peer on its own address that speaks raw datagrams to a server and reads what comes back.
struct sProbe {
  sProbe(const char* address, int port);
  ~sProbe();
  void Say(const std::string& text, const char* to = "127.0.1.1", int port = NET_SERVER_PORT);
  void Raw(const cNetBuffer& packet, const char* to = "127.0.1.1", int port = NET_SERVER_PORT);
  // Out-of-band texts received since the last call.
  std::vector<std::string> Answers();
  int Datagrams() const { return datagrams; }
  // Points the probe's channel at another peer (a fresh channel).
  void Reopen(const char* to, int port);
  // Queues an element on the channel (a reliable or a datagram) and sends the channel at once.
  void Element(const cNetBuffer& payload, bool reliable);
  // The elements of the channel packets received so far (read through the channel), each from its command on.
  std::vector<cNetBuffer> Elements();
  cNetwork net;
  sSocketAddr socket;
  sNetChannel channel;
  // Reads what arrived: texts are kept for Answers, channel packets are read and acknowledged at once.
  void Poll();
  std::vector<cNetBuffer> elements;  // elements of the channel packets received
  std::vector<std::string> oob;
  bool silent = false;  // reads nothing of its channel and acknowledges nothing
  static std::vector<sProbe*> live;  // polled by every step of the test's clock
  int datagrams = 0;
};


class cSessionTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  sMachine& Machine(const char* address);
  // A started session; with a server description when `host` is set.
  sMachine& Host(const char* address = "127.0.1.1", int maxPlayers = 8);
  sMachine& Joiner(const char* address);
  // Runs the machines' pumps every 20 ms for `ms` of manual time.
  void Run(u32 ms);
  // Logs in and runs until the login is accepted (or `ms` passed).
  bool Join(sMachine& m, const char* server, u32 ms = 3000);

  int Count(u32 id) const;
  std::vector<intptr_t> Reasons(u32 id) const;
  const sPosted* Last(u32 id) const;
  static std::string Log();
  static bool Logged(const std::string& line);

  // A probe's handshake with the server; returns the number it was given and whether it was connected.
  bool ProbeJoin(sProbe& probe, const std::string& userInfo = "x");
  // "connect <version> <number> <user info>" (no user info when it is empty).
  static std::string ConnectText(const std::string& number, const std::string& userInfo = "x");
  // A datagram as it leaves a transport: two header bits, then the text and its zero.
  static std::vector<u8> OutOfBand(const std::string& text);


  cSimLink link;
  std::vector<std::unique_ptr<sMachine>> machines;

 public:
  static std::vector<sPosted> posted;

 protected:
  std::optional<cTempDir> dir;
};

}  // namespace test
