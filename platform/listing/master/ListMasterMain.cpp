// listmaster: the master-list service of the game's internet server list.
//   listmaster [address:port [seconds [servers]]]   (default 0.0.0.0:27900, running until stopped, 65536
//   servers at most; with seconds, it ends after that long and reports what it listed and what it used)
// Games point at it with the "Master" line of their listing settings file.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/listing/ListMaster.h"
#include "platform/listing/ListingSettings.h"
#include "platform/win/Clock.h"

int main(int argc, char** argv) {
  u32 address = 0;
  int port = 27900;
  if (argc > 1) {
    char text[64];
    std::snprintf(text, sizeof(text), "%s", argv[1]);
    char* colon = std::strchr(text, ':');
    if (colon) {
      *colon = 0;
      port = std::atoi(colon + 1);
      address = winsock::inet_addr(text);
    }
    if (!colon || port <= 0 || port > 65535 || address == winsock::INADDR_NONE) {
      std::fprintf(stderr, "usage: listmaster [address:port [seconds [servers]]]\n");
      return 2;
    }
  }
  listing::cListMaster master;
  if (argc > 3) {
    const long cap = std::strtol(argv[3], nullptr, 10);
    if (cap < 1 || cap > 10000000) {
      std::fprintf(stderr, "listmaster: servers must be 1 to 10000000\n");
      return 2;
    }
    master.maxListed = int(cap);
  }
  if (!master.Open(address, port, listing::Settings().gameName)) {
    std::fprintf(stderr, "listmaster: cannot bind %s:%d\n", argc > 1 ? argv[1] : "0.0.0.0", port);
    return 1;
  }
  std::fprintf(stderr, "listmaster: serving \"%s\" on port %d, up to %d servers\n", listing::Settings().gameName,
               port, master.maxListed);
  const long seconds = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 0;
  const u32 start = timeGetTime();
  while (seconds <= 0 || timeGetTime() - start < u32(seconds) * 1000u) {
    master.Think();
    Sleep(5);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  std::fprintf(stderr, "listmaster: %d listed; peak memory %ld KB; CPU %.2f s in %ld s (%.1f%% of one core)\n",
               master.Listed(), long(usage.ru_maxrss), cpu, seconds, 100.0 * cpu / double(seconds));
  return 0;
}
