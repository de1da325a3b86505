/*
 * Chooses the local address per datagram instead of fixing it at bind. One IPv4 UDP socket is
 * bound to the wildcard address with IP_PKTINFO on; sending attaches the wanted source address as
 * a control message, and receiving reads the destination address out of the same kind of message.
 * OpenAnyAddressSocket has to come first, because without that option no destination address is
 * delivered.
 */
#include "platform/listing/AnyAddressSocket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace listing {
namespace {
// The returned header only points at the caller's address, part and control buffer, so all three
// must outlive the sendmsg or recvmsg call.
msghdr Message(sockaddr_in* address, iovec* part, char* control, size_t controlLength) {
  msghdr message{};
  message.msg_name = address;
  message.msg_namelen = sizeof(*address);
  message.msg_iov = part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = controlLength;
  return message;
}
}  // namespace

int OpenAnyAddressSocket() {
  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (s < 0) return -1;
  const int on = 1;
  // 8 << 20 is 8 MiB each way. It is only a request: the socket opens whatever size the system
  // grants.
  const int buffer = 8 << 20;
  setsockopt(s, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof(buffer));
  setsockopt(s, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof(buffer));
  sockaddr_in local{};
  local.sin_family = AF_INET;
  if (setsockopt(s, IPPROTO_IP, IP_PKTINFO, &on, sizeof(on)) != 0 ||
      bind(s, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
      fcntl(s, F_SETFL, fcntl(s, F_GETFL) | O_NONBLOCK) != 0) {
    close(s);
    return -1;
  }
  return s;
}

void CloseAnyAddressSocket(int s) {
  if (s >= 0) close(s);
}

u16 AnyAddressSocketPort(int s) {
  sockaddr_in local{};
  socklen_t length = sizeof(local);
  return getsockname(s, reinterpret_cast<sockaddr*>(&local), &length) == 0 ? local.sin_port : 0;
}

bool SendFrom(int s, u32 from, u32 to, u16 toPort, const u8* data, int length) {
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_addr.s_addr = to;
  target.sin_port = toPort;
  iovec part{const_cast<u8*>(data), size_t(length)};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
  msghdr message = Message(&target, &part, control, sizeof(control));
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = IPPROTO_IP;
  header->cmsg_type = IP_PKTINFO;
  // CMSG_LEN counts the header and payload without the trailing padding that CMSG_SPACE reserved
  // in the buffer.
  header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
  in_pktinfo info{};
  info.ipi_spec_dst.s_addr = from;
  std::memcpy(CMSG_DATA(header), &info, sizeof(info));
  return sendmsg(s, &message, 0) == length;
}

int ReceiveAt(int s, u8* data, int capacity, u32* from, u16* fromPort, u32* at) {
  sockaddr_in source{};
  iovec part{data, size_t(capacity)};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
  msghdr message = Message(&source, &part, control, sizeof(control));
  const ssize_t got = recvmsg(s, &message, 0);
  // Leaves the three outputs unwritten.
  if (got < 0) return -1;
  *from = source.sin_addr.s_addr;
  *fromPort = source.sin_port;
  *at = 0;
  for (cmsghdr* h = CMSG_FIRSTHDR(&message); h; h = CMSG_NXTHDR(&message, h))
    if (h->cmsg_level == IPPROTO_IP && h->cmsg_type == IP_PKTINFO) {
      in_pktinfo info;
      std::memcpy(&info, CMSG_DATA(h), sizeof(info));
      *at = info.ipi_addr.s_addr;
    }
  // A datagram larger than the capacity reads as length 0, like an empty one, but its addresses
  // are filled in.
  return (message.msg_flags & MSG_TRUNC) ? 0 : int(got);
}

}  // namespace listing
