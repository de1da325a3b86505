// The transport: Winsock start-up, the own IPv4 address, non-blocking UDP sockets, the two loopback queues through
// which a client and a server in one program talk without the network, and the channels (sequenced, acknowledged
// packets carrying reliable and unreliable elements and replicated objects by priority).
#pragma once
#include "kernel/MemoryPool.h"
#include "kernel/Types.h"
#include "network/NetBuffer.h"
#include "network/NetLogLimit.h"
#include "platform/net/Winsock.h"

class cNetInteligentObject;

constexpr int NET_SERVER_PORT = 60005;
constexpr int NET_CLIENT_PORT = 60006;
constexpr int NET_SEND_BUFFER_BYTES = 520;
constexpr int NET_MAX_PACKET_BYTES = 1520;
constexpr int NET_RECEIVE_BYTES = 1550;
constexpr u32 NET_MAX_UNACKED = 30;
// Data packets in flight are held below this so every one of them stays inside the 32-bit acknowledgement mask.
constexpr u32 NET_MAX_IN_FLIGHT = 31;
constexpr u32 NET_RELIABLE_WINDOW = 127;
constexpr int NET_LOOPBACK_SLOTS = 64;
constexpr int NET_LOOPBACK_BYTES = 1552;

enum eNetPacketType { NET_PACKET_DATA = 0, NET_PACKET_ACK = 1, NET_PACKET_PING = 2 };

// Datagrams the transport and the session layers refuse: each is counted and dropped, and reading goes on.
enum eNetRefusal {
  NET_REFUSED_PORT_ZERO = 0,    // a socket datagram from port 0, the mark of the own program's loopback traffic
  NET_REFUSED_SIZE = 1,         // empty, or longer than the receive buffer
  NET_REFUSED_UNKNOWN_PEER = 2, // a channel packet from a source with no channel
  NET_REFUSED_TOKEN = 3,        // a channel packet without the channel's session token
  NET_REFUSED_MALFORMED = 4,    // neither an out-of-band text nor a channel packet
  NET_REFUSALS = 5
};
enum eNetCommand { NETCMD_DATA = 1, NETCMD_NOP = 2, NETCMD_REMOTE_BANDWIDTH = 8, NETCMD_END = 15 };

struct sNetAddress {
  u32 type;     // always 1
  u32 address;  // network byte order
  u16 port;     // network byte order
};

struct sSocketAddr {
  winsock::SOCKADDR_IN local;
  winsock::SOCKET socket;
};

struct sIOListNode {
  cNetInteligentObject* object;
  sIOListNode* next;
  static void* operator new(size_t size);
  static void operator delete(void* pointer, size_t size);
};
DECLARE_MEMORY_POOL(cIOList_MemoryPool, sIOListNode)

// One data packet in flight.
struct sNetNotify {
  u32 sequence;
  u32 sendTime;
  cNetBuffer* firstReliable;
  cNetBuffer* lastReliable;
  sIOListNode* firstObject;
  sIOListNode* lastObject;
  sNetNotify* next;
  static void* operator new(size_t size);
  static void operator delete(void* pointer, size_t size);
};
DECLARE_MEMORY_POOL(cNotify_MemoryPool, sNetNotify)

// One connection to one peer; the caller owns the record, OpenChannel and CloseChannel manage its contents.
struct sNetChannel {
  u32 queue;
  sNetAddress address;
  sSocketAddr socket;
  u32 lastReceiveTime;
  u32 unansweredPings;
  u32 lastSendTime;
  u8 lossSimulation;
  float lossProbability;
  float roundTrip;
  u32 sendInterval;
  u32 ownInterval;
  u32 peerInterval;
  u32 ackTable[32];
  u32 incomingSequence;
  u32 maskBase;
  u32 acknowledgedSequence;
  u32 outgoingSequence;
  u32 receivedMask;
  u32 acknowledgedReliable;
  u32 nextReliable;
  u32 nextReliableToDeliver;
  cNetBuffer* firstPendingReliable;
  cNetBuffer* lastPendingReliable;
  cNetBuffer* firstPendingDatagram;
  cNetBuffer* lastPendingDatagram;
  cNetBuffer* delivery;
  cNetBuffer* receivedReliables;
  cNetBuffer* acknowledgedOutOfOrder;
  sNetNotify* firstInFlight;
  sNetNotify* lastInFlight;
  cNetInteligentObject* objects;
  u32 maxPacketBits;
  // Agreed in the handshake and carried by every packet, so that a sender who cannot read the traffic cannot
  // guess its way into the channel with the 9-bit sequence numbers alone.
  u32 token;
  // Dropped packets are logged at most once a second per channel, with the count since the last line.
  u32 dropLogTime;
  u32 dropsUnlogged;
};

class cNetwork {
 public:
  cNetwork();
  ~cNetwork();
  cNetwork(const cNetwork&) = delete;
  cNetwork& operator=(const cNetwork&) = delete;

  // Lower half: sockets and loopback queues.
  void Init();
  void Done();
  sSocketAddr OpenSocket(int port);
  void CloseSocket(const sSocketAddr& socket);
  u32 StringToAddress(const char* text);
  const char* AddressToString(u32 address, u16 port);
  u32 GetMyAddress() const { return ownAddress; }
  // The peer in this program (a listen server's or a dedicated server's own client and its server): the own address
  // with port 0. Its traffic goes through the loopback queues; every other address, the own one with a real port
  // among them, is a socket's, so a second program on this machine is an ordinary remote peer.
  sNetAddress OwnPeer() const { return sNetAddress{1, ownAddress, 0}; }
  bool IsOwnPeer(const sNetAddress& a) const { return a.port == 0 && a.address == ownAddress; }
  bool GetMyHostName(char* buffer);
  u32 GetHostByName(const char* name);
  bool ReadData(winsock::SOCKET socket, cNetBuffer* buffer, sNetAddress* sender, int queue);
  void Send(sNetChannel* channel, const sNetAddress& address);
  void ClearLoopback();
  void SetDebugChannel(sNetChannel* channel) { debugChannel = channel; }
  const char* Error();
  bool IsInited() const { return inited != 0; }
  // Counts and drops a refused datagram, with a log line limited per source.
  void Refuse(eNetRefusal kind, const sNetAddress& from);
  u32 Refused(eNetRefusal kind) const { return kind >= 0 && kind < NET_REFUSALS ? refused[kind] : 0; }
  // A log line caused by a datagram from `source`: limited per source and line (see cNetLogLimit).
  void LogFrom(const sNetAddress& source, const char* format, ...) __attribute__((format(printf, 3, 4)));
  cNetBuffer& SharedBuffer() { return shared; }
  // The bytes of every datagram read off a socket and handed on (the loopback queues' not counted).
  u64 ReceivedBytes() const { return receivedBytes; }

  // Upper half: channels.
  void OpenChannel(sNetChannel* channel, const sNetAddress& address, const sSocketAddr& socket, int queue,
                   float loss);
  void CloseChannel(sNetChannel* channel);
  bool CanSend(const sNetChannel* channel) const;
  void SetSendBufferSize(sNetChannel* channel, int bytes);
  // Send interval = the larger of the own and the peer's requested interval; packets of 1520 bytes at 1 ms,
  // else 520.
  void UpdateSendInterval(sNetChannel* channel);
  // Reliables queued or in flight and not yet acknowledged.
  static u32 QueuedReliables(const sNetChannel* channel) {
    return channel->nextReliable - channel->acknowledgedReliable - 1;
  }
  cNetBuffer* AttachReliable(sNetChannel* channel);
  cNetBuffer* AttachDatagram(sNetChannel* channel);
  void AddInteligentObjectToChannel(sNetChannel* channel, cNetInteligentObject* object);
  void RemoveInteligentObjectToChannel(sNetChannel* channel, cNetInteligentObject* object);
  int SendData(sNetChannel* channel);
  void SendAck(sNetChannel* channel);
  void SendPing(sNetChannel* channel);
  bool ProcessMessage(sNetChannel* channel, cNetBuffer* packet);
  bool GetNextPacket(sNetChannel* channel, cNetBuffer* packet, cNetBuffer** element);
  void Notify(sNetChannel* channel, bool delivered);
  void SendOOBData(sNetChannel* channel, const sNetAddress& address, const void* data, int length);
  void SendOOBPrintf(sNetChannel* channel, const sNetAddress& address, const char* format, ...)
      __attribute__((format(printf, 4, 5)));

 private:
  struct sLoopbackSlot {
    u8 data[NET_LOOPBACK_BYTES];
    u32 length;
  };
  struct sLoopbackQueue {
    u32 readCount;
    u32 writeCount;
    sLoopbackSlot slots[NET_LOOPBACK_SLOTS];
  };

  void CreateHeader(sNetChannel* channel, int type, cNetBuffer* buffer);
  cNetBuffer* AttachReadedReliable(sNetChannel* channel, u32 number);
  bool GetNextReadablePacket(sNetChannel* channel, cNetBuffer** element);
  bool ElementsWellFormed(const cNetBuffer* packet) const;
  void DrainAcknowledged(sNetChannel* channel);
  bool ReadLoopback(cNetBuffer* buffer, sNetAddress* sender, int queue);
  int ReceiveOne(winsock::SOCKET s, cNetBuffer* buffer, u32* address, u16* port);
  bool SendHeaderOnly(sNetChannel* channel, int type);

  cNetBuffer shared;
  winsock::WSADATA wsaData;
  int receiveAddressLength;
  u8 inited;
  u32 ownAddress;
  char addressText[64];
  sLoopbackQueue* loopback;
  sNetChannel* debugChannel;
  u32 refused[NET_REFUSALS];
  u64 receivedBytes;
  cNetLogLimit logLimit;
};
