// The server side of the listing kit: answers list queries that arrive on the game server's own socket with the
// values of the server's key callbacks, and, for a public server with a master set, keeps the master informed
// (heartbeats from the same socket, answering its challenge) and takes the NAT cookies it forwards.
#pragma once
#include "platform/Types.h"
#include "platform/net/Winsock.h"

namespace listing {

// The server keys of the list (the standard key numbers).
enum eServerKey { KEY_HOSTNAME = 1, KEY_GAMEVER = 3, KEY_MAPNAME = 5, KEY_GAMETYPE = 6, KEY_NUMPLAYERS = 8,
                  KEY_MAXPLAYERS = 10 };
constexpr int MAX_KEY = 16;

class cKeyBuffer {
 public:
  void AddString(const char* text);
  void AddInt(int value);
  const char* Text() const { return text; }
  void Clear() { text[0] = 0; }

 private:
  char text[256] = {0};
};

class cKeyList {
 public:
  void Add(int key) {
    if (count < MAX_KEY) keys[count++] = key;
  }
  int count = 0;
  int keys[MAX_KEY] = {0};
};

struct sQueryCallbacks {
  void (*serverKey)(int key, cKeyBuffer* buffer, void* user);
  void (*playerKey)(int key, int index, cKeyBuffer* buffer, void* user);
  void (*teamKey)(int key, int index, cKeyBuffer* buffer, void* user);
  void (*keyList)(int type, cKeyList* keys, void* user);
  int (*count)(int type, void* user);
  void (*addError)(int code, const char* text, void* user);
};

enum eQueryResult { QUERY_OK = 0, QUERY_BAD_SOCKET = 1, QUERY_BAD_ARGUMENTS = 2 };

class cQueryReport {
 public:
  // Answers from the server's socket; the key is kept for the master's exchanges and never sent.
  int Start(winsock::SOCKET socket, int basePort, const char* gameName, const char* secretKey, bool isPublic,
            bool natNegotiation, const sQueryCallbacks& callbacks, void* user);
  void SetClientMessageCallback(void (*callback)(const u8* data, int length, void* user)) { clientMessage = callback; }
  void SetNatNegotiationCallback(void (*callback)(int cookie, void* user)) { natNegotiation = callback; }
  // The address and port the server has on its own network, reported in every answer.
  void SetPrivateAddress(u32 address, u16 port) {
    privateAddress = address;
    privatePort = port;
  }
  // Handles one datagram of the kit that arrived on the server socket.
  void ParseQuery(const u8* data, int length, u32 fromAddress, u16 fromPort);
  void Think();
  void StateChanged();
  void Shutdown();
  bool Active() const { return active; }
  int AnswersSent() const { return answersSent; }

  // Limits of the answers, against amplification: per source address and in all, each second.
  static constexpr int ANSWERS_PER_ADDRESS = 10;
  static constexpr int ANSWERS_PER_SECOND = 200;
  static constexpr u32 HEARTBEAT_MS = 30000;

 private:
  bool AnswerAllowed(u32 address, u32 now);
  void Answer(u32 token, u32 address, u16 port);
  void Heartbeat(u32 now);

  struct sSource {
    u32 address;
    int count;
  };
  bool active = false;
  winsock::SOCKET socket = winsock::INVALID_SOCKET;
  char gameName[32] = {0};
  bool isPublic = false;
  sQueryCallbacks callbacks{};
  void* user = nullptr;
  void (*clientMessage)(const u8*, int, void*) = nullptr;
  void (*natNegotiation)(int, void*) = nullptr;
  u32 privateAddress = 0;
  u16 privatePort = 0;
  u32 windowStart = 0;
  int answersInWindow = 0;
  sSource sources[256] = {};
  int sourceCount = 0;
  u32 lastHeartbeat = 0;
  bool heartbeatDue = false;
  int answersSent = 0;
};

}  // namespace listing
