// Arbitrary datagrams for the listing kit's readers: the browser (both searches), the query and report side, the
// master service and the NAT negotiation.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/listing/ListMaster.h"
#include "platform/listing/ListingPacket.h"
#include "platform/listing/ListingSettings.h"
#include "platform/listing/NatNegotiation.h"
#include "platform/listing/QueryReport.h"
#include "platform/listing/ServerBrowser.h"
#include "platform/win/Clock.h"

namespace {
void NoCallback(listing::cServerBrowser*, int, listing::sListedServer*, void*) {}

// Run by hand too, outside the tests' environment: the searches stay on the loopback range and go to the discard
// port.
bool LoopbackSettings() {
  if (FILE* f = std::fopen("listing-fuzz.txt", "w")) {
    // The master is where the inputs come from (127.0.0.1, port 5 in network byte order).
    std::fputs("GameName=ravonix3\nBroadcast=127.255.255.255\nMaster=127.0.0.1:1280\n", f);
    std::fclose(f);
  }
  setenv("RAVX_LISTING_SETTINGS", "listing-fuzz.txt", 1);
  listing::ReloadSettings();
  return listing::Settings().broadcastAddress == winsock::inet_addr("127.255.255.255");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  static const bool loopback = LoopbackSettings();
  if (!loopback) return 0;
  // A second per input: the rate limits start afresh, so every input reaches the readers behind them.
  static const bool manualClock = (platform::UseManualClock(1000), true);
  (void)manualClock;
  platform::AdvanceManualClock(1000);
  static listing::cListMaster* master = new listing::cListMaster;
  static listing::cQueryReport* report = [] {
    auto* r = new listing::cQueryReport;
    listing::sQueryCallbacks cb{};
    cb.serverKey = [](int key, listing::cKeyBuffer* b, void*) { b->AddInt(key); };
    cb.keyList = [](int, listing::cKeyList* keys, void*) { keys->Add(1); };
    // No socket of its own: answers go nowhere.
    r->Start(-2, 60005, "ravonix3", "abcdef", false, true, cb, nullptr);
    return r;
  }();
  static listing::cNatNegotiation* nat = [] {
    auto* n = new listing::cNatNegotiation;
    // Both parties under the same cookie, on no socket: whatever they send goes nowhere.
    for (int party = 0; party < 2; ++party) n->Begin(-2, 77, party, nullptr, nullptr, nullptr);
    return n;
  }();
  if (size < 2) return 0;
  const u8 mode = data[0];
  u8 datagram[listing::MAX_PACKET_BYTES + 8] = {0xFE, 0xFD, 'R', 'V', 'X', 'L'};
  // A quarter of the signed inputs are negotiation datagrams.
  if (mode & 0x40) std::memcpy(datagram, listing::NAT_MAGIC, sizeof(listing::NAT_MAGIC));
  size_t n = size - 1;
  if (n > listing::MAX_PACKET_BYTES) n = listing::MAX_PACKET_BYTES;
  // Half the inputs carry our signature, so the readers behind it are reached.
  const bool signed_ = mode & 0x80;
  if (signed_) std::memcpy(datagram + 6, data + 1, n);
  else std::memcpy(datagram, data + 1, n);
  const int length = int(n) + (signed_ ? 6 : 0);
  switch (mode % 4) {
    case 0: master->Handle(datagram, length, 0x0100007F, 5); break;
    case 1: report->ParseQuery(datagram, length, 0x0100007F, 5); break;
    case 3: nat->ProcessData(datagram, length, 0x0100007F, 5); break;
    default: {
      listing::cServerBrowser* b = listing::cServerBrowser::New("ravonix3", "ravonix3", "", 0, 10, 1, NoCallback,
                                                                nullptr);
      b->LANUpdate(true, 9, 9);
      b->Handle(datagram, length, 0x0100007F, 5);
      listing::cServerBrowser::Free(b);
      break;
    }
  }
  return 0;
}
