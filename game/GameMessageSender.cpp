/*
 * Passes game runs to the client or server layer of the record's session, through a replaceable
 * sender that falls back to the built-in one.
 */
#include "game/GameMessageSender.h"

#include "network/Comm.h"

namespace {
cGameMessageSender SessionLayers;
}

cGameMessageSender* GameMessageSender = &SessionLayers;

// Only the pointer is kept, so the sender must outlive its use here.
void SetGameMessageSender(cGameMessageSender* sender) { GameMessageSender = sender ? sender : &SessionLayers; }

void cGameMessageSender::ClientSend(cNetworkSend* send, sNetMessage* message) {
  if (send && send->Session) send->Session->client.Send(message);
}

int cGameMessageSender::ServerSend(cNetworkSend* send, sNetMessage* message) {
  return send && send->Session ? send->Session->server.Send(message) : -1;
}

void cGameMessageSender::SendToDedicatedClient(cNetworkSend* send, sNetMessage* message) {
  if (send && send->Session) send->Session->server.SendToDedicatedClient(message);
}
