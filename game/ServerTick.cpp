#include "game/ServerTick.h"

void ServerTick() {}
void SendNextPing() {}
void SendStationEffects() {}
void SendRespawnWave() {}
void UpdateUploadStations() {}
void SyncScoreboard() {}
