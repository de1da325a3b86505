/*
 * Turns engine events into calls on the single session object and mirrors which sides run into a
 * heap record that others read. EV_SYS_INIT has to come first: it subscribes to the request
 * events, creates the record and installs the pump, a table of four functions taking the session.
 * Start, close, stop and client-lost events then change the two flags and the record, and send
 * events are routed by what the record says. EV_SYS_SHUTDOWN takes it all down again.
 */
#include "network/NetworkTask.h"

#include "kernel/Log.h"
#include "kernel/TaskRegistry.h"
#include "kernel/Variables.h"
#include "network/NetHooks.h"
#include "network/NetMessage.h"

cNetworkTask* NetworkTask = nullptr;

namespace {
constexpr int NETWORK_SERVICE = 1;
constexpr const char* NETWORK_SEND = "Network.Send";
constexpr u32 SUBSCRIBED[] = {
    EV_NET_SPARE_01,       EV_NET_START_SESSION,   EV_NET_CLOSE_SESSION,   EV_NET_STOP,
    EV_NET_SEARCH_LAN,     EV_NET_SEARCH_INTERNET, EV_NET_LOGIN,           EV_NET_DEDICATED_LOGIN,
    EV_NET_LOGOUT,         EV_NET_SET_USER_INFO,   EV_NET_CLIENT_LOST,     EV_NET_PAUSE_REPORTING,
    EV_NET_SEND,
};

void ClientProcess(cComm* session) { session->client.ProcessMessages(); }
void ServerProcess(cComm* session) { session->server.ProcessMessages(); }
void ClientSendOut(cComm* session) { session->client.SendOutMessages(); }
void ServerSendOut(cComm* session) { session->server.SendOutMessages(); }
constexpr sNetworkPump PUMP = {ClientProcess, ServerProcess, ClientSendOut, ServerSendOut};

// Constructed during static initialisation, and its constructor registers the handler, so no other
// code has to create the task. The pointer above is constant-initialised and cannot overwrite what
// the constructor stores in it.
cNetworkTask NetworkTaskObject;
}  // namespace

void NetworkTaskHandler(sEvent* event) {
  if (NetworkTask && event) NetworkTask->HandleEvent(event);
}

cNetworkTask::cNetworkTask() {
  NetworkTask = this;
  RegisterEngineTask(ENGINE_TASK_NETWORK, NetworkTaskHandler);
}

cNetworkTask::~cNetworkTask() {
  NetworkTask = nullptr;
  delete record;
}

// Copies both flags at once; does nothing before EV_SYS_INIT and after EV_SYS_SHUTDOWN, when there
// is no record.
void cNetworkTask::Publish() {
  if (!record) return;
  record->ServerActive = serverFlag;
  record->ClientActive = clientFlag;
}

// A lost client passes false, so a stop request still waiting in the queue is not thrown away with
// the rest.
void cNetworkTask::ClearQueuedEvents(bool withStop) {
  logWrite("---\tClear network messages.");
  cGameEngine::ClearEvent(EV_NET_DATA);
  cGameEngine::ClearEvent(EV_NET_SERVER_FOUND);
  cGameEngine::ClearEvent(EV_NET_PLAYER_INFO);
  if (withStop) cGameEngine::ClearEvent(EV_NET_STOP);
  cGameEngine::ClearEvent(EV_NET_CLIENT_LOST);
}

void cNetworkTask::HandleEvent(sEvent* event) {
  switch (event->id) {
    case EV_SYS_INIT:
      cGameEngine::RegisterServer(NETWORK_SERVICE);
      for (const u32 id : SUBSCRIBED) cGameEngine::SubscribeToEvent(id);
      serverFlag = clientFlag = false;
      session.Init();
      // A repeated init frees the earlier record first; on the first run the pointer is null and
      // the delete does nothing.
      delete record;
      record = new cNetworkSend{false, false, &session};
      cVariables::SetPtr(NETWORK_SEND, record);
      cGameEngine::SetNetworkPump(PUMP);
      cGameEngine::SkipTaskTime();
      break;
    case EV_SYS_DONE:
      cGameEngine::SkipTaskTime();
      break;
    case EV_SYS_SHUTDOWN:
      session.CloseSession();
      session.Done();
      // The variable and the pump are withdrawn before the record is deleted, so neither leads to
      // freed memory.
      cVariables::SetPtr(NETWORK_SEND, nullptr);
      cGameEngine::SetNetworkPump(sNetworkPump{});
      delete record;
      record = nullptr;
      serverFlag = clientFlag = false;
      cGameEngine::StopTask();
      break;
    case EV_NET_START_SESSION: {
      // A refused start (a session is open) leaves every flag as it was and announces nothing.
      if (session.StartSession(static_cast<const sServerInfo*>(event->data))) {
        clientFlag = true;
        // Event data describes a server to host, so both flags rise; a start with null data raises
        // only the client's.
        if (event->data) serverFlag = true;
        Publish();
        if (serverFlag && session.server.IsStarted()) NetPostEvent(EV_NET_SERVER_STARTED, nullptr);
      }
      cGameEngine::SkipTaskTime();
      break;
    }
    case EV_NET_CLOSE_SESSION:
      // The record shows both sides as inactive before the session starts closing.
      serverFlag = clientFlag = false;
      Publish();
      session.CloseSession();
      cGameEngine::SkipTaskTime();
      break;
    case EV_NET_SEND: {
      sNetMessage* message = static_cast<sNetMessage*>(event->data);
      if (!message || !record) break;
      // Traffic for the server leaves through the client. Everything else goes to the server
      // layer, including a message for the server when no client is active. With neither side
      // active the message is not sent.
      if (message->target == NET_TARGET_SERVER && record->ClientActive)
        session.client.Send(message);
      else if (record->ServerActive)
        session.server.Send(message);
      break;
    }
    case EV_NET_SEARCH_LAN:
    case EV_NET_SEARCH_INTERNET:
      if (clientFlag) session.client.SearchServer(event->id == EV_NET_SEARCH_INTERNET);
      cGameEngine::SkipTaskTime();
      break;
    case EV_NET_LOGIN:
      session.client.Login(static_cast<const char*>(event->data));
      cGameEngine::SkipTaskTime();
      break;
    case EV_NET_DEDICATED_LOGIN:
      if (serverFlag && session.server.isDedicated()) {
        session.client.DedicatedLogin();
        session.server.DedicatedLogin();
      }
      cGameEngine::SkipTaskTime();
      break;
    case EV_NET_LOGOUT:
      if (clientFlag) session.client.Logout(0);
      break;
    case EV_NET_SET_USER_INFO:
      session.client.SetUserInfo(static_cast<const char*>(event->data));
      cGameEngine::SkipTaskTime();
      break;
    case EV_NET_CLIENT_LOST:
      ClearQueuedEvents(false);
      // Only the client side ends here; the server flag stays, so a hosting program goes on
      // serving.
      clientFlag = false;
      if (record) record->ClientActive = false;
      NetPostEvent(EV_NET_RESTART, event->data);
      cGameEngine::SkipTaskTime();
      break;
    case EV_NET_STOP:
      if (serverFlag) session.server.ShutDown();
      if (clientFlag) session.client.Clear();
      // Emptied after both sides are down, which also removes events of these kinds posted while
      // they stopped. The flags fall last because they select the calls above.
      ClearQueuedEvents(true);
      serverFlag = clientFlag = false;
      Publish();
      break;
    case EV_NET_PAUSE_REPORTING:
      if (serverFlag) session.server.Lock();
      break;
    default:
      break;
  }
}
