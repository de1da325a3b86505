/*
 * Fills a buffer with random bytes by asking the kernel again until every byte has arrived.
 */
#include "platform/net/SystemRandom.h"

#include <errno.h>
#include <sys/random.h>

#include <cstring>

namespace platform {

bool SystemRandom(void* data, size_t bytes) {
  u8* out = static_cast<u8*>(data);
  size_t filled = 0;
  while (filled < bytes) {
    const ssize_t got = ::getrandom(out + filled, bytes - filled, 0);
    if (got < 0) {
      // A signal interrupted the call before any bytes came, so it is repeated.
      if (errno == EINTR) continue;
      std::memset(data, 0, bytes);
      return false;
    }
    filled += size_t(got);
  }
  return true;
}

}  // namespace platform
