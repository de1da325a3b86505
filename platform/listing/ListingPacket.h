// The datagrams of our listing kit: FE FD, the kit's signature and a type byte, then fields read and written in
// network byte order through bounded cursors (a read past the end marks the reader bad and yields zeros).
#pragma once
#include "platform/Types.h"

namespace listing {

constexpr u8 PACKET_PREFIX[6] = {0xFE, 0xFD, 'R', 'V', 'X', 'L'};
constexpr int HEADER_BYTES = 7;
constexpr int MAX_PACKET_BYTES = 1400;
constexpr int MAX_TEXT = 255;

enum ePacketType : u8 {
  PACKET_QUERY = 1,          // browser -> server: token
  PACKET_ANSWER = 2,         // server -> browser: token, private address and port, keys
  PACKET_HEARTBEAT = 3,      // server -> master: game name
  PACKET_CHALLENGE = 4,      // master -> server: challenge
  PACKET_CHALLENGE_REPLY = 5,  // server -> master: challenge, game name
  PACKET_LIST_REQUEST = 6,   // browser -> master: game name [, list version, offset, padding]
  PACKET_LIST = 7,           // master -> browser: the browser's address and port, count, servers
                             //   [, list version, offset, total]
  PACKET_COOKIE = 8,         // browser -> master: server address and port, cookie
  PACKET_COOKIE_FORWARD = 9, // master -> server: cookie
};

// Paged lists: a request that carries this version after the game name asks for the page at its offset and is
// padded, because the page it brings back is never longer than the request itself. A request without it (an
// older browser) gets the first page only, under a much tighter limit; an older browser reads past the tail
// that a paged answer adds.
constexpr u8 LIST_VERSION = 2;
constexpr int LIST_ENTRY_BYTES = 6;
constexpr int LIST_HEAD_BYTES = HEADER_BYTES + 4 + 2 + 2;
constexpr int LIST_TAIL_BYTES = 1 + 4 + 4;
constexpr int MAX_PAGE_ENTRIES = 200;
// The length of a paged request that brings back a full page.
constexpr int LIST_REQUEST_BYTES = LIST_HEAD_BYTES + LIST_TAIL_BYTES + MAX_PAGE_ENTRIES * LIST_ENTRY_BYTES;

// True for a datagram of our kit (prefix and signature), whatever its type.
bool IsListingPacket(const u8* data, int length);
// The same for another six-byte prefix.
bool HasPrefix(const u8* data, int length, const u8 (&prefix)[6]);

// An unpredictable value for query nonces and master challenges: an off-path sender who forges a source address
// must not be able to guess what the answer has to carry.
u32 RandomU32();

class cPacketWriter {
 public:
  explicit cPacketWriter(ePacketType type) : cPacketWriter(PACKET_PREFIX, type) {}
  // A datagram of another six-byte prefix (the negotiation's).
  cPacketWriter(const u8 (&prefix)[6], u8 type);
  void U8(u32 v);
  void U16(u32 v);
  void U32(u32 v);
  // A text of at most MAX_TEXT bytes, its length first.
  void Text(const char* text);
  // Zero bytes up to a length of `length`.
  void PadTo(int length);
  const u8* Data() const { return data; }
  int Length() const { return length; }

 private:
  u8 data[MAX_PACKET_BYTES];
  int length;
};

class cPacketReader {
 public:
  // Positioned after the header; bad at once when the datagram is not ours.
  cPacketReader(const u8* data, int length) : cPacketReader(data, length, PACKET_PREFIX) {}
  cPacketReader(const u8* data, int length, const u8 (&prefix)[6]);
  ePacketType Type() const { return type; }
  u32 U8();
  u32 U16();
  u32 U32();
  // Reads a text into dst[capacity], cut to fit and always closed.
  void Text(char* dst, int capacity);
  bool Ok() const { return ok; }
  int Remaining() const { return ok ? length - at : 0; }

 private:
  bool Take(int n);
  const u8* data;
  int length;
  int at;
  bool ok;
  ePacketType type;
};

}  // namespace listing
