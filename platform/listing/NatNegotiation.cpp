#include "platform/listing/NatNegotiation.h"

namespace listing {

void cNatNegotiation::Begin(winsock::SOCKET socket, int cookie, int, tNatProgress progress, tNatCompleted completed,
                            void* user) {
  // A bounded list: a flood of cookies cannot grow it.
  if (Pending() >= 64) return;
  if (progress) progress(0, user);
  first = new sNegotiation{socket, cookie, completed, user, first};
}

void cNatNegotiation::ProcessData(const u8*, int, u32, u16) {}

void cNatNegotiation::Think() {
  // Completions may begin or clean up negotiations: take the list first.
  sNegotiation* list = first;
  first = nullptr;
  while (list) {
    sNegotiation* next = list->next;
    if (list->completed) list->completed(NAT_UNKNOWN_ERROR, list->socket, nullptr, list->user);
    delete list;
    list = next;
  }
}

void cNatNegotiation::Cleanup() {
  while (first) {
    sNegotiation* next = first->next;
    delete first;
    first = next;
  }
}

int cNatNegotiation::Pending() const {
  int n = 0;
  for (const sNegotiation* s = first; s; s = s->next) ++n;
  return n;
}

}  // namespace listing
