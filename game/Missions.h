// Missions: the mission objects of a scene and of the server's messages.
#pragma once
#include "game/GameRecords.h"
#include "kernel/Matrix.h"

// Registers a mission object and queues its world object; answers its id, or -1 when refused (a bad name or file
// name, a placement that is not finite, an id in use or 0, a full list).
int AddMissionObject(int id, const char* name, const char* fileName, const cMatrix& matrix, int active, float health);
// The mission object of that id or name (exact), null when there is none.
sMissionObjectRecord* FindMissionObjectById(int id);
sMissionObjectRecord* FindMissionObjectByName(const char* name);

// Fills the texts of the mission titles from "MenuDatas\Missions.dat", pairs of a number and a text: a title takes
// the text of every pair whose number is its id (the last wins), cut to the title's field. A pair whose number is
// no number is skipped; a missing file leaves the texts as they are.
void ReadMissionTitles();

// --- data pickups
struct sSoldierRecord;
struct sBaseRecord;
// The mission rules of one base and one mission object; client mode is false on the server.
void MissionBaseStep(sBaseRecord* base, bool clientMode);
void MissionObjectStep(sMissionObjectRecord* object, bool clientMode);
// The rules of one base and one mission object over the given objectives (all of them, or the current one alone).
void MissionBaseRules(sBaseRecord* base, sMissionObjective* objectives, int count);
void MissionObjectRules(sMissionObjectRecord* object, sMissionObjective* objectives, int count, bool clientMode);
// The server's rules of the dropped data pickups.
void PickupRules();
// Appends MSG_SV_OBJECTIVE_DONE with the objective's index to the broadcast.
void SendObjectiveDone(const sMissionObjective* objective);
// True when the soldier has stood in the base longer than the grey occupation time of a not-done BASE objective of
// that base.
bool IsGreyOccupationDone(const sSoldierRecord* soldier, const sBaseRecord* base, const sMissionObjective* objectives,
                          int count);
// Reads the map's mission file ("Scene/<map>/scene.mission", or "scene.singleplayer" in single player) into the
// mission state; the reader behind it takes a parser that holds the file's text (`path` names it in log lines).
void LoadMissionFile(const char* map);
class cFileParser;
void ReadMissionFile(cFileParser& parser, const char* path);
// A carrier lets its data fall where it stands: a pickup marker is taken and shown.
void DropPickup(sSoldierRecord* soldier);
// A carrier whose data was delivered carries none: the flag goes, and with it the marker over him (the HUD's pack
// indicator follows the flag).
void EndCarrying(sSoldierRecord* soldier);
// A client's side of a delivery the server reports done: the carrier that delivered is the first one, in the rules'
// order, standing in the download objective's base, which is his side's; he carries no more. Nothing for an
// objective of another type.
void DeliveredDataSpent(const sMissionObjective& objective);
// The objective a local data carrier is pointed to: the first one (lowest index) not done of type DOWNLOAD, as the
// mission title slot that shows it and its target base. False when there is none.
bool FirstOpenDownloadObjective(int* titleSlot, sBaseRecord** base);

// The mission state: the objectives in index order (the first MissionObjectiveNumber of the array are the
// mission's) and the mission's time limit; the attacking team and the order of the objectives are
// cBase::MissionTeam and cBase::ObjectivesInOrder. The array is fixed, so no count from outside sizes memory.
extern sMissionObjective MissionObjectives[MAX_MISSION_OBJECTIVES];
extern int MissionObjectiveNumber;
extern int MissionTimeLimit;  // ms from the match start, 0 none
// A new mission of `count` objectives (0..MAX_MISSION_OBJECTIVES), each empty: no type, no base, no object.
void StartMissionObjectives(int count);
// No mission: no objectives, no attacking team, no time limit, no respawn policy.
void ResetMissionState();

// The respawn policy of single player: the team the local player plays and the bases it respawns at, in order of
// preference (base ids, 0 for a name the scene does not have).
constexpr int MAX_RESPAWN_HIERARCHY = 64;
extern int RespawnPolicyTeam;
extern int RespawnHierarchy[MAX_RESPAWN_HIERARCHY];
extern int RespawnHierarchyNumber;
