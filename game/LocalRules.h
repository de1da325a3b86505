// The local player's frame rules of each game mode, run on every machine by cBase::Update.
#pragma once

void DominationLocalRules();
void MissionLocalRules();
void TdmLocalRules();
void SinglePlayerLocalRules();
