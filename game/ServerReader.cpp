#include "game/ServerReader.h"

#include "game/GameMessages.h"
#include "network/NetBuffer.h"

void Serverprocess(cNetBuffer& buffer, int sender) { ReadMessageRun(buffer, GAME_TO_SERVER, sender); }
