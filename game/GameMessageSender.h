// Where the game's runs leave this machine: the session layers of the record that "Network.Send" names. Tests put
// a recorder in its place.
#pragma once
#include "kernel/NetworkSend.h"
#include "network/NetMessage.h"

class cGameMessageSender {
 public:
  virtual ~cGameMessageSender() = default;
  // The client layer's send (to the server).
  virtual void ClientSend(cNetworkSend* send, sNetMessage* message);
  // The server layer's send (a slot, or every connected client); its result, -1 when refused.
  virtual int ServerSend(cNetworkSend* send, sNetMessage* message);
  // The server layer's send to the dedicated server's own client.
  virtual void SendToDedicatedClient(cNetworkSend* send, sNetMessage* message);
};

// Never null; SetGameMessageSender(null) puts the session layers back.
extern cGameMessageSender* GameMessageSender;
void SetGameMessageSender(cGameMessageSender* sender);
