// listload: load on the master-list service. Starts the listmaster program of the run folder on 127.0.0.5, plays
// N servers, each on its own loopback address, that heartbeat once per refresh period (the first round
// registers them) and answer their challenges, and offers M paged list requests a second from 100 addresses.
// At the end it walks the whole list once, and the master reports its memory and CPU as it ends.
//   listload [servers=10000] [lists a second=1000] [seconds=40] [listmaster=./listmaster]
// Pin the master to one core to measure it as deployed: taskset -c 0 runs it (and this) there.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unordered_set>

#include "platform/listing/AnyAddressSocket.h"
#include "platform/listing/ListingPacket.h"
#include "platform/listing/ListingSettings.h"
#include "platform/listing/ListingSocket.h"
#include "platform/win/Clock.h"
#include "platform/win/Module.h"

using namespace listing;

namespace {
constexpr u32 REFRESH_MS = 30000;
constexpr int CLIENTS = 100;
u32 ServerAddress(u32 i) { return winsock::htonl(0x7F010000u + 1 + i); }  // 127.1.0.1 on
u32 ClientAddress(u32 i) { return winsock::htonl(0x7F020001u + i); }      // 127.2.0.1 on
const u32 MASTER = winsock::inet_addr("127.0.0.5");

long Arg(int argc, char** argv, int i, long fallback) { return argc > i ? std::strtol(argv[i], nullptr, 10) : fallback; }

void RequestPage(int s, u32 from, u16 masterPort, u32 offset) {
  cPacketWriter w(PACKET_LIST_REQUEST);
  w.Text(Settings().gameName);
  w.U8(LIST_VERSION);
  w.U32(offset);
  w.PadTo(LIST_REQUEST_BYTES);
  SendFrom(s, from, MASTER, masterPort, w.Data(), w.Length());
}
}  // namespace

int main(int argc, char** argv) {
  const long servers = Arg(argc, argv, 1, 10000), lists = Arg(argc, argv, 2, 1000), seconds = Arg(argc, argv, 3, 40);
  const std::string program = argc > 4 ? argv[4] : "./listmaster";
  if (servers < 1 || servers > 60000 || lists < 0 || lists > 100000 || seconds < 2 || seconds > 3600) {
    std::fprintf(stderr, "usage: listload [servers 1-60000] [lists a second] [seconds] [listmaster]\n");
    return 2;
  }
  // A free port for the master.
  const winsock::SOCKET probe = OpenSocket(MASTER, 0);
  winsock::SOCKADDR_IN local;
  int size = sizeof(local);
  if (probe == winsock::INVALID_SOCKET || winsock::getsockname(probe, &local, &size) != 0) return 1;
  const u16 masterPort = local.sin_port;
  winsock::closesocket(probe);
  const std::string at = "127.0.0.5:" + std::to_string(winsock::ntohs(masterPort));
  const long pid = platform::StartProcess(program, {at, std::to_string(seconds + 5), "65536"});
  if (pid <= 0) {
    std::fprintf(stderr, "listload: cannot start %s\n", program.c_str());
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const int serverSocket = OpenAnyAddressSocket(), clientSocket = OpenAnyAddressSocket();
  if (serverSocket < 0 || clientSocket < 0) return 1;

  long heartbeats = 0, challenges = 0, requests = 0, answers = 0;
  const u32 start = timeGetTime();
  u8 data[MAX_PACKET_BYTES];
  u32 from, to;
  u16 fromPort;
  for (u32 now = start; now - start < u32(seconds) * 1000u; now = timeGetTime()) {
    const u64 elapsed = now - start;
    for (const long due = long(elapsed * u64(servers) / REFRESH_MS); heartbeats < due; ++heartbeats) {
      cPacketWriter w(PACKET_HEARTBEAT);
      w.Text(Settings().gameName);
      SendFrom(serverSocket, ServerAddress(u32(heartbeats % servers)), MASTER, masterPort, w.Data(), w.Length());
    }
    for (const long due = long(elapsed * u64(lists) / 1000); requests < due; ++requests)
      RequestPage(clientSocket, ClientAddress(u32(requests % CLIENTS)), masterPort,
                  u32(requests * MAX_PAGE_ENTRIES % servers));
    for (int got; (got = ReceiveAt(serverSocket, data, sizeof(data), &from, &fromPort, &to)) >= 0;) {
      cPacketReader r(data, got);
      const u32 challenge = r.U32();
      if (!r.Ok() || r.Type() != PACKET_CHALLENGE) continue;
      ++challenges;
      cPacketWriter w(PACKET_CHALLENGE_REPLY);
      w.U32(challenge);
      w.Text(Settings().gameName);
      SendFrom(serverSocket, to, from, fromPort, w.Data(), w.Length());
    }
    for (int got; (got = ReceiveAt(clientSocket, data, sizeof(data), &from, &fromPort, &to)) >= 0;) {
      cPacketReader r(data, got);
      if (r.Ok() && r.Type() == PACKET_LIST) ++answers;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  // The whole list, page by page, each server counted once.
  std::unordered_set<u64> seen;
  u32 offset = 0, total = 1;
  long duplicates = 0;
  const u32 walker = ClientAddress(CLIENTS);
  for (int tries = 0; offset < total && tries < 2000; ++tries) {
    RequestPage(clientSocket, walker, masterPort, offset);
    for (int wait = 0; wait < 200; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const int got = ReceiveAt(clientSocket, data, sizeof(data), &from, &fromPort, &to);
      if (got < 0 || to != walker) continue;
      cPacketReader r(data, got);
      r.U32();
      r.U16();
      const u32 n = r.U16();
      for (u32 i = 0; i < n && r.Ok(); ++i) {
        const u32 address = r.U32();
        duplicates += !seen.insert((u64(address) << 16) | r.U16()).second;
      }
      const bool paged = r.Ok() && r.Remaining() >= LIST_TAIL_BYTES && r.U8() == LIST_VERSION;
      if (!paged || r.Type() != PACKET_LIST || r.U32() != offset) continue;
      total = r.U32();
      offset += n;
      if (n == 0) total = offset;
      break;
    }
  }
  std::printf("listload: %ld servers, %ld lists/s offered for %ld s\n", servers, lists, seconds);
  std::printf("  listed: %zu of %ld (master's total %u, %ld seen twice)\n", seen.size(), servers, total, duplicates);
  std::printf("  list answers: %ld of %ld requests, %.0f a second\n", answers, requests, double(answers) / seconds);
  std::printf("  heartbeats taken (challenged): %ld of %ld at %.0f a second (%.2f%%)\n", challenges, heartbeats,
              double(heartbeats) / seconds, heartbeats ? 100.0 * double(challenges) / double(heartbeats) : 100.0);
  std::fflush(stdout);
  CloseAnyAddressSocket(serverSocket);
  CloseAnyAddressSocket(clientSocket);
  DWORD code = 0;
  platform::WaitProcess(pid, &code, 20000);
  return 0;
}
