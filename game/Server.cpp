#include "game/Server.h"

#include "game/Base.h"
#include "game/GameMessages.h"
#include "game/PendingRules.h"
#include "game/ServerReader.h"
#include "network/NetMessage.h"

cServer* ServerHub = nullptr;

void cServer::DispatchPackets(sNetDatas* datas) {
  if (!datas) return;
  for (u32 i = 0; i < datas->count && datas->first; ++i) {
    sNetMessage& box = datas->first[i];
    if (!box.inUse) continue;
    const int sender = box.target;
    if (box.buffer.GetReadableBits() < MSG_CHANNEL_BITS) continue;
    // A player slot that left has nothing more to say.
    if (sender >= 0 && sender < MAX_PLAYERS && !cBase::PlayerSlots[sender].name[0]) continue;
    const u32 channel = box.buffer.ReadUnsignedINT(MSG_CHANNEL_BITS);
    if (channel == NET_CHANNEL_GAME) {
      // A client's boxes come from the server (-1); the server's from a slot or its dedicated own client.
      if (sender == NET_TARGET_SERVER)
        ReadMessageRun(box.buffer, GAME_TO_CLIENT, sender);
      else
        Serverprocess(box.buffer, sender);
    } else {
      ReportPendingRule("ReplicationRecord", channel);
    }
  }
}

void cServer::Init() { ReportPendingRule("cServer::Init"); }
void cServer::Done() { ReportPendingRule("cServer::Done"); }
void cServer::AddClient(int slot) { ReportPendingRule("AddClient", slot); }
void cServer::RemoveClient(int slot) { ReportPendingRule("RemoveClient", slot); }
void cServer::EnableClient(int slot) { ReportPendingRule("EnableClient", slot); }
void cServer::AddSoldierToManagers(int objectNumber) { ReportPendingRule("AddSoldierToManagers", objectNumber); }
void cServer::RemoveSoldierFromManagers(int objectNumber) {
  ReportPendingRule("RemoveSoldierFromManagers", objectNumber);
}
void cServer::SetPlayerDeaths(int slot) { ReportPendingRule("SetPlayerDeaths", slot); }

void NetServerChangeMap(const char* name) { ReportPendingRule("NetServerChangeMap", intptr_t(name)); }
void LoadSceneState(const char* scene) { ReportPendingRule("LoadSceneState", intptr_t(scene)); }
