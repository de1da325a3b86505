// Missions: the mission objects of a scene and of the server's messages.
#pragma once
#include "kernel/Matrix.h"

// Registers a mission object; answers its id, or -1 when refused.
int AddMissionObject(int id, const char* name, const char* fileName, const cMatrix& matrix, int active, float health);

// Fills the texts of the mission titles from "MenuDatas\Missions.dat", pairs of a number and a text: a title takes
// the text of every pair whose number is its id (the last wins), cut to the title's field. A pair whose number is
// no number is skipped; a missing file leaves the texts as they are.
void ReadMissionTitles();

// --- data pickups
struct sSoldierRecord;
struct sBaseRecord;
// A carrier lets its data fall where it stands: a pickup marker is taken and shown.
void DropPickup(sSoldierRecord* soldier);
// The objective a local data carrier is pointed to: the first one (lowest index) not done of type DOWNLOAD, as the
// mission title slot that shows it and its target base. False when there is none.
bool FirstOpenDownloadObjective(int* titleSlot, sBaseRecord** base);
