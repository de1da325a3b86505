/*
 * Runs the transport and the client and server layers as one session. Init must come before
 * StartSession, which hands both layers the transport. The sessionOpen flag guards both ends: a
 * second start is refused and a second close does nothing.
 */
#include "network/Comm.h"

#include "kernel/GameEngine.h"
#include "kernel/Log.h"
#include "platform/win/Clock.h"

namespace {
// Events that would point into a closed session.
constexpr u32 SESSION_EVENTS[] = {EV_NET_DATA, EV_NET_SERVER_FOUND, EV_NET_PLAYER_INFO, EV_NET_STOP,
                                  EV_NET_CLIENT_LOST};

void ClearSessionEvents() {
  for (const u32 id : SESSION_EVENTS) cGameEngine::ClearEvent(id);
}
}  // namespace

cComm::~cComm() { CloseSession(); }

void cComm::Init() {
  logWrite("---\tcComm inited.");
  sessionOpen = 0;
  transport.Init();
  ClearSessionEvents();
}

void cComm::Done() {
  // The session closes before the transport, because CloseSession still reads the transport's byte
  // counter.
  if (sessionOpen) CloseSession();
  logWrite("---\tcComm closed.");
  transport.Done();
  ClearSessionEvents();
}

bool cComm::StartSession(const sServerInfo* info) {
  if (sessionOpen) return false;
  client.Init(&transport);
  server.Init(&transport);
  client.Start();
  // CloseSession calls server.Done even for a client-only session, so server.Init has run either
  // way.
  if (info) server.Start(info);
  sessionStart = timeGetTime();
  receivedAtStart = transport.ReceivedBytes();
  logWrite("---\tcComm: session started.");
  sessionOpen = 1;
  return true;
}

void cComm::CloseSession() {
  if (!sessionOpen) return;
  client.Done();
  server.Done();
  // What the session took from the network: a figure for tuning the bandwidth settings.
  const u32 seconds = (timeGetTime() - sessionStart) / 1000;
  const u64 bytes = transport.ReceivedBytes() - receivedAtStart;
  // A session under one second has no divisor, so its byte total stands in for the rate.
  logWrite("---\tcComm: session closed, %llu bytes received in %u s (%llu bytes/s).", (unsigned long long)bytes,
           seconds, (unsigned long long)(seconds ? bytes / seconds : bytes));
  sessionOpen = 0;
}
