// The session object: the transport and the two session layers of this program, opened and closed together.
#pragma once
#include "kernel/Types.h"
#include "network/NetClient.h"
#include "network/NetServer.h"
#include "network/Network.h"

class cComm {
 public:
  cComm() = default;
  ~cComm();
  cComm(const cComm&) = delete;
  cComm& operator=(const cComm&) = delete;

  void Init();
  void Done();
  // False when a session is open already. A null info starts the client only.
  bool StartSession(const sServerInfo* info);
  void CloseSession();
  bool SessionOpen() const { return sessionOpen != 0; }

  // The transport comes first: the layers use it until they are closed.
  cNetwork transport;
  cNetClient client;
  cNetServer server;

 private:
  u8 sessionOpen = 0;
  u32 sessionStart = 0;    // the clock at the session's start
  u64 receivedAtStart = 0; // the transport's socket bytes then
};
