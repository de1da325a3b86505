// The game's network hub: routes received packets by channel and keeps the per-client replication managers.
#pragma once

struct sNetDatas;

class cServer {
 public:
  void DispatchPackets(sNetDatas* datas);
  void EnableClient(int slot);
};

extern cServer* ServerHub;

// The network server's map change; null or empty keeps the current map and tells the clients of it.
void NetServerChangeMap(const char* name);
