// A client session layer published as running (through "Network.Send") for as long as the object lives; nothing
// is connected, so what registers with it is only recorded.
#pragma once
#include "kernel/NetworkSend.h"
#include "kernel/Variables.h"
#include "network/Comm.h"

namespace test {

struct cRunningClient {
  cRunningClient() { cVariables::SetPtr("Network.Send", &record); }
  ~cRunningClient() { cVariables::SetPtr("Network.Send", nullptr); }
  cRunningClient(const cRunningClient&) = delete;
  cRunningClient& operator=(const cRunningClient&) = delete;

  cComm session;
  cNetworkSend record{false, true, &session};
};

}  // namespace test
