// Arbitrary datagrams for the listing kit's readers: the browser (both searches), the query and report side and
// the master service.
#include <cstring>

#include "platform/listing/ListMaster.h"
#include "platform/listing/ListingPacket.h"
#include "platform/listing/QueryReport.h"
#include "platform/listing/ServerBrowser.h"

namespace {
void NoCallback(listing::cServerBrowser*, int, listing::sListedServer*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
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
  if (size < 2) return 0;
  const u8 mode = data[0];
  u8 datagram[listing::MAX_PACKET_BYTES + 8] = {0xFE, 0xFD, 'R', 'V', 'X', 'L'};
  size_t n = size - 1;
  if (n > listing::MAX_PACKET_BYTES) n = listing::MAX_PACKET_BYTES;
  // Half the inputs carry our signature, so the readers behind it are reached.
  const bool signed_ = mode & 0x80;
  if (signed_) std::memcpy(datagram + 6, data + 1, n);
  else std::memcpy(datagram, data + 1, n);
  const int length = int(n) + (signed_ ? 6 : 0);
  switch (mode % 3) {
    case 0: master->Handle(datagram, length, 0x0100007F, 5); break;
    case 1: report->ParseQuery(datagram, length, 0x0100007F, 5); break;
    default: {
      listing::cServerBrowser* b = listing::cServerBrowser::New("ravonix3", "ravonix3", "", 0, 10, 1, NoCallback,
                                                                nullptr);
      b->LANUpdate(true, 60005, 60005);
      b->Handle(datagram, length, 0x0100007F, 5);
      listing::cServerBrowser::Free(b);
      break;
    }
  }
  return 0;
}
