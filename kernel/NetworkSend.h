// The record the network task publishes through the variable "Network.Send": which session layers run and where
// the session object is. The task engine pumps the layers between task steps through it; the game rules send
// through it. The kernel sits below the network layer, so the layer hands the engine its four pump operations.
#pragma once

class cComm;

struct cNetworkSend {
  bool ServerActive;
  bool ClientActive;
  cComm* Session;
};

// Filled in by the network layer when it starts; a missing operation is skipped.
struct sNetworkPump {
  void (*ClientProcessMessages)(cComm* session);
  void (*ServerProcessMessages)(cComm* session);
  void (*ClientSendOutMessages)(cComm* session);
  void (*ServerSendOutMessages)(cComm* session);
};
