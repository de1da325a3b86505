// The server's effects of hits that the physics world reports.
#pragma once

class cCollision;

void OnSupplyAmmoHit(cCollision* hit);
void OnSupplyHealthHit(cCollision* hit);
void OnEmpBlast(cCollision* hit);

struct sSoldierRecord;
struct sNetMessage;
struct cNetworkSend;

// The server kills the soldier and credits its last attacker, when its control recorded one.
void ServerKillSoldier(sSoldierRecord* soldier);
// Adds or removes bots so that the teams keep their sizes; a removal spares the excluded slot.
void PopulateBots(bool add, int team, int excludedSlot);
// Appends the mission description (info, objectives, mission objects) to the message.
void SendMissionData(cNetworkSend* send, sNetMessage* message);

// The announcer: plays announcement 0..14 for the team.
void Announce(int team, int announcement);
// Shows message A, or with B not -1 one of the two at random, on the HUD for the side.
void ShowAnnouncementVariant(int side, int messageA, int messageB);
