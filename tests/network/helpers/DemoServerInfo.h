// The hosted game of the two-process session tests: four places on the map "Demo" under the given host name.
#pragma once
#include <cstring>

#include "kernel/TextField.h"
#include "network/NetServer.h"

inline sServerInfo DemoServerInfo(const char* hostName) {
  sServerInfo info;
  std::memset(&info, 0, sizeof(info));
  CopyTextField(info.hostName, hostName);
  CopyTextField(info.mapName, "Demo");
  info.maxPlayers = 4;
  return info;
}
