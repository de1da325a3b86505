#include "game/Base.h"
#include "game/ClientMessages.h"
#include "game/GameGlobals.h"
#include "game/LocalControls.h"
#include "game/PendingRules.h"
#include "game/ServerMessages.h"
#include "game/ServerReader.h"
#include "kernel/GameEngine.h"

void cBase::NetTick() {
  ReportPendingRule("NetTick");
  // Once the game-play data is in, the scene task is told which scene to load.
  if (GameplayLoaded && LoginInfo) {
    PostLevelName();
    GameplayLoaded = 0;
  }
  ProcessCreationQueue();
  ClientTick();
  // The tick ends by sending what this machine's client and, on the server, its broadcast collected.
  cNetworkSend* send = cGameEngine::NetworkRecord();
  FlushClientMessages(send, &ClientMessageBuffer);
  if (IsServer) {
    SendDueFullGameStates();
    FlushServerMessage(send, &ServerBroadcastMessage);
  }
}

void cBase::Update() {
  ReportPendingRule("Update");
  UpdateLocalControls();
  // A respawn wave's notice marks the one frame in which it arrived.
  RespawnWaveNotice = 0;
}

u32 cBase::GetTimeLeft() { return 0; }
void cBase::SetHkTarget(float, float, float) {}
