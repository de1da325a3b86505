// listmaster: the master-list service of the game's internet server list.
//   listmaster [address:port [seconds]]   (default 0.0.0.0:27900, running until stopped; with seconds, it ends
//   after that long)
// Games point at it with the "Master" line of their listing settings file.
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
      std::fprintf(stderr, "usage: listmaster [address:port [seconds]]\n");
      return 2;
    }
  }
  listing::cListMaster master;
  if (!master.Open(address, port, listing::Settings().gameName)) {
    std::fprintf(stderr, "listmaster: cannot bind %s:%d\n", argc > 1 ? argv[1] : "0.0.0.0", port);
    return 1;
  }
  std::fprintf(stderr, "listmaster: serving \"%s\" on port %d\n", listing::Settings().gameName, port);
  const long seconds = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 0;
  const u32 start = timeGetTime();
  while (seconds <= 0 || timeGetTime() - start < u32(seconds) * 1000u) {
    master.Think();
    Sleep(10);
  }
  return 0;
}
