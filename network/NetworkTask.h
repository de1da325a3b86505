// The network task: it owns the session object, turns the NET request events of the menus and the game rules
// into calls on it, and publishes through "Network.Send" which session layers run, so the engine pumps them.
#pragma once
#include "kernel/GameEngine.h"
#include "kernel/NetworkSend.h"
#include "network/Comm.h"

class cNetworkTask {
 public:
  cNetworkTask();
  ~cNetworkTask();
  cNetworkTask(const cNetworkTask&) = delete;
  cNetworkTask& operator=(const cNetworkTask&) = delete;

  void HandleEvent(sEvent* event);

  cNetworkSend* Record() const { return record; }
  cComm& Session() { return session; }
  bool ServerFlag() const { return serverFlag; }
  bool ClientFlag() const { return clientFlag; }

 private:
  void Publish();
  void ClearQueuedEvents(bool withStop);

  cNetworkSend* record = nullptr;
  cComm session;
  bool serverFlag = false;
  bool clientFlag = false;
};

extern cNetworkTask* NetworkTask;
void NetworkTaskHandler(sEvent* event);
