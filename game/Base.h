// cBase: the game-rules core over the static game state. Every record list is singly linked, newest first; the
// finders walk from the head and answer null (or -1) when nothing matches. The registrations are how both the
// server's files and the server's messages create records: each checks names and limits and answers -1 (0 for
// vehicles) for a duplicate or a record beyond its list's limit.
#pragma once
#include "game/GameHud.h"
#include "game/GameRecords.h"

struct sLoginInfo;
struct sWorldRequest;
struct sMissionObjectRequest;
constexpr int LOGIN_MAP_NAME_SIZE = 250;  // the login info's map name field
struct sLanguageRecord;
class cNameList;

class cBase {
 public:
  static sPlayerSlot PlayerSlots[MAX_PLAYERS];
  static sTeamRecord Teams[TEAM_COUNT];  // indexed by team id
  static sSoldierRecord SoldierPool[MAX_SOLDIERS];
  static sSoldierRecord* FreeSoldiers;
  static sBaseRecord* Bases;
  static sRespawnPoint* TdmRespawnPoints;
  // The team-deathmatch vehicles hang below this pseudo-base, so the bot plug-in walks them as a base's list.
  static sBaseRecord TdmBase;
  static u8 TdmBaseAnnounced;
  static sUploadStation* EnergyUploads;
  static sUploadStation* WeaponUploads;
  static sHkRecord* Hks;
  static sMissionObjectRecord* MissionObjects;
  static sCastRecord* Casts;
  static sWeaponRecord* Weapons;
  static sMissionTitle MissionTitles[MISSION_TITLES];
  static int MissionTitleCount;
  static int ObjectivesInOrder;  // 1: the mission's objectives are done in their order
  static sPickupMarker PickupMarkers[PICKUP_MARKERS];
  static sSoldierRecord* LocalSoldier;
  static sSoldierRecord* ViewedSoldier;
  // Who killed the local soldier last, as a player id + 1; 0 for none: the death view turns to them.
  static int LocalKiller;

  // One counter hands out the ids of casts, weapons, soldiers and scene objects. The object counters give the
  // 8-bit numbers of soldiers, vehicles and HK machines in physics events; the vehicle and HK counters start at 1
  // with the program and are never reset.
  static u32 IdCounter;
  static int SoldierObjectCounter;
  static int VehicleObjectCounter;
  static int HkObjectCounter;
  static int SoldiersWaiting;
  static int SoldiersToRemove;
  static int VehiclesWaiting;
  static int HksWaiting;
  static int MissionObjectsWaiting;
  // The one pending request of each kind to the scene task (id 0: none), passed by address as the event's data.
  static sWorldRequest SoldierRequest;
  static sWorldRequest VehicleRequest;
  static sWorldRequest HkRequest;
  static sMissionObjectRequest MissionObjectRequest;
  static int WeaponIndex;  // registration index of the next weapon
  static int CurrentGameMode;
  static int SceneCastSet;  // the current scene's cast set, set by the front end when a session starts
  static cGameHud* Hud;

  // The match: its rules from the settings, its flags and its times (timeGetTime ms; match start 0: not running).
  static int BotSkill;
  static int BotCount;
  static u32 TimeLimit;  // ms
  static int FragLimit;
  static u8 GameplayLoaded;
  // Counts the releases of the records: a task that keeps record pointers across events compares it with the
  // count it loaded them under, since the game may free them before that task hears of the restart.
  static u32 RecordGeneration;
  static u8 SceneLoaded;
  static u8 SceneStateLoaded;
  static u8 WorldReady;
  static u8 GameOverFlag;
  static u8 ModeRulesRunning;  // the game mode's rules run
  static u8 MatchStarted;      // a soldier has been created since the scene was loaded
  static u8 CountdownFlags[4];
  static u32 MatchStartTime;
  static u32 LastRespawnWave;
  static u32 ServerTickClock;  // wall-clock time of the last ping message
  static int PingCursor;       // the next player slot whose ping the server reports, taken modulo 32
  static int MissionTeam;  // 2: none
  // The login info of the running game: the network layer's, or a copy made by a map change.
  static sLoginInfo* LoginInfo;
  static char SceneName[LOGIN_MAP_NAME_SIZE];  // the server's scene, as the plug-in was told
  // Live values of the settings.
  static s32* RedBotNumber;
  static s32* GreenBotNumber;
  static s32* RespawnWaveTime;
  static s32* InvertMouse;
  static s32* AutoRun;
  static float* MouseSensitivity;
  // The menu files' shared language table, or one of the session's own; null outside a game.
  static const sLanguageRecord* Language;
  static cNameList HumanNames;
  static cNameList MachineNames;

  // The records' share of the session's Init and Done: pool and free list, teams, lists and counts.
  static void ResetRecords();
  static void ReleaseRecords();

  static sBaseRecord* FindBaseByName(const char* name);
  static sBaseRecord* FindBaseById(int id);
  static sSoldierRecord* FindSoldierByControl(const cObjectControl* control);
  static sSoldierRecord* FindSoldierById(int id);
  static sSoldierRecord* FindSoldierByObjectId(int number);
  static sPlayerSlot* FindPlayerSlotById(int id);
  static sHkRecord* FindHkById(int id);
  static sHkRecord* FindHkByObjectNumber(int number);
  // These four look in the team-deathmatch lists in team deathmatch, in the bases' lists in the other modes.
  static sVehicleRecord* FindVehicleById(int id);
  static sVehicleRecord* FindVehicleByObjectNumber(int number);
  static sVehicleRecord* FindVehicleBySceneObject(const cMatrix* slot);
  static sRespawnPoint* FindRespawnPointById(int id);
  static sUploadStation* FindEnergyUpload(int id);
  static sUploadStation* FindWeaponUpload(int id);
  static sCastRecord* FindCastById(int id);
  static sCastRecord* FindCastByName(const char* name);
  static sWeaponRecord* FindWeaponById(int id);
  static sWeaponRecord* FindWeaponByName(const char* name);

  static int GetTeamScore(int team);
  // Milliseconds left of the time limit, at least 0; 0 without a limit.
  static u32 GetTimeLeft();
  // The server's handling of a player's HK call: the next HK to reach its target flies to this point.
  static void SetHkTarget(float x, float y, float z);
  // Milliseconds to the next respawn wave as the server's clock gives it; 0 in the frame of a wave.
  static int GetRespawnTimeLeft();
  static void AddTeamScore(int team, int points);
  static void AddPlayerScore(sPlayerSlot* slot, int points);
  static sSoldierRecord** GetLocalSoldier() { return &ViewedSoldier; }
  static void NextViewedSoldier();
  static char GetLocalNameChar(int index);
  static int NextSoldierObjectNumber();

  static int AddBase(int id, const char* name, int capturable, int team, float x, float y, float z, float size);
  static int AddRespawnPoint(int id, const char* base, float x, float y, float z, float dx, float dy, float dz,
                             int team);
  static int AddTdmRespawnPoint(int id, float x, float y, float z, float dx, float dy, float dz, int team);
  static int AddEnergyUpload(int id, int team, float x, float y, float z, float radius);
  static int AddWeaponUpload(int id, int team, float x, float y, float z, float radius);
  static int AddHk(int id, float x, float y, float z, float dx, float dy, float dz, int objectNumber);
  static int AddVehicle(int id, const char* base, const char* name, const cVector& position, const cVector& direction,
                        int seatMask, int team, int objectNumber, float maxDamage, float armor, int protectedSeats,
                        int respawnTime, const char* weapon, int alive);
  static int AddTdmVehicle(int id, const char* name, const cVector& position, const cVector& direction, int seatMask,
                           int team, int objectNumber, float maxDamage, float armor, int protectedSeats,
                           int respawnTime, const char* weapon, int alive);

  // Game-play files.
  static void PrecacheACast(const char* name, int side);
  static sWeaponRecord* GetWeapon(const char* name);

  // Session.
  static void Init();
  static void Done();
  static void SetLoginInfo(sLoginInfo* info);
  static void SetPlayerInfo(int slot, const char* name, bool bot, int team);
  static void LoadGameplay();
  static void OnSceneLoaded();
  static void GetState();
  static void AttachHud(cGameHud* hud);
  // Restarts the game on another map; a name that is no plain map name is refused.
  static void ChangeMap(const char* name);
  static void BroadcastMapChange(const char* name);
  static void PostLevelName();
  // The login copies of map changes, freed at the end of the program.
  static void FreeLoginCopies();
  static sLoginInfo* NewestLoginCopy();
  static const char* LanguageText(const char* key);
  // A soldier comes into the game, leaves it. The killer code is 0 for none, a player id + 1, or -1/-2 for deaths
  // without a player; KillSoldier answers -1 for no such soldier (or one already being removed), else 0.
  static void Respawn(sPlayerSlot* slot, sBaseRecord* base, int castId, int team, const sWeaponIdPair* weapons);
  static int KillSoldier(int soldierId, int killer, bool quiet);
  static void ClearWeaponSlots(sSoldierRecord* soldier);

  // World-object requests and the scene task's replies.
  static void ProcessCreationQueue();
  static void RequestSoldier(sSoldierRecord* soldier);
  static void RequestVehicle(sVehicleRecord* vehicle);
  static void RequestHk(sHkRecord* hk);
  static void RequestMissionObject(sMissionObjectRecord* object);
  // Clears the four requests (a game starts or ends).
  static void ClearRequests();
  static void OnSoldierCreated();
  static void OnVehicleCreated();
  static void OnVehicleDeleted(int id);
  static void OnHkCreated();
  static void OnHkDeleted(int id);
  static void OnMissionObjectCreated();
  static void OnMissionObjectDeleted(int id);

  // The soldier's action queue: one reload or weapon change runs at a time.
  static void QueueReload(sSoldierRecord* soldier);
  static void QueueWeaponSelect(sSoldierRecord* soldier, int entry);

  // Network game tick and frame update.
  static void NetTick();
  static void Update();

  // The local sight table: entry n - 1 for soldier object number n, rebuilt every tick.
  static u8 LocalSight[MAX_PLAYERS];
  // The local soldier sees the soldier of this player slot; false outside 0..31.
  static bool IsPlayerInSight(int slot);
  // The local soldier stops shooting and moving: a game ends, the equipment screen opens over the game.
  static void StopLocalFiring();
  // The AI plug-in's own drawing in a drawn frame, after the particles; nothing without a plug-in.
  static void DrawAi();

 private:
  static sVehicleRecord* NewVehicle(int id, const char* name, const cVector& position, const cVector& direction,
                                    int seatMask, int team, int objectNumber, float maxDamage, float armor,
                                    int protectedSeats, int respawnTime, const char* weapon, int alive);
};

// Registers a soldier (client reader of the server's create message): 0, or -1 when refused.
int AddSoldier(int id, const char* name, int team, int castId, sSoldierRecord** out, int respawnPointId, bool remote,
               int objectNumber, const sWeaponIdPair* weapons);
// Reply to a soldier's removal from the world.
void RecivePlayerDeletingInfo(int id);
// Seat orders, applied on the machine at once: seats a soldier, takes it out of its vehicle. An order for a soldier
// or a vehicle still being built waits on the soldier and is applied by the first client tick after both exist.
void ApplyVehicleEnter(int soldierId, int vehicleId, int seat);
void ApplyVehicleExit(int soldierId, int vehicleId);
// The client part of the network game tick: queued soldier actions, seats and occupants, the client's run.
void ClientTick();
// Starts the soldier's next queued action when none runs and the soldier is not busy.
void RunSoldierActions(sSoldierRecord* soldier);
void UpdateSoldierVehicleStates();
void UpdateTdmSoldierVehicleStates();
void UpdateVehicleOccupants(sVehicleRecord* vehicle);
// A soldier's action queue holds at most this many entries; more are dropped.
constexpr int MAX_SOLDIER_ACTIONS = 8;
// The movement input the local controls gather until their next key step hands it on.
extern float MoveForwardInput;
extern float MoveSideInput;
// Advances a vehicle or HK object counter: 1 to 254 and round again.
int NextObjectNumber(int number);
