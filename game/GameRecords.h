// The game rules' own picture of the game: player slots, teams, soldiers, bases with their respawn points and
// vehicles, HK machines, upload stations, mission objects, casts and weapons. Every machine builds the same
// records from the server's messages (the server also from its files); a record that stands for something in the
// world points to its world object once the scene task has built it. The bot plug-in reads these records through
// its interface, so they stay plain records with owned texts.
#pragma once
#include "kernel/Matrix.h"
#include "kernel/Types.h"
#include "kernel/Vector.h"
#include "physics/CarSeats.h"  // seat indexes; the seat masks hold CarSeatBit(seat)

class cObjectControl;
class cPhObject;
struct sMinimapObject;

constexpr int MAX_PLAYERS = 32;
constexpr int MAX_SOLDIERS = 64;
constexpr int PLAYER_NAME_SIZE = 64;
constexpr int WEAPON_PAIRS = 9;  // weapon entries of a cast or a soldier
constexpr int MISSION_TITLES = 10;
constexpr int PICKUP_MARKERS = 64;

// Record limits. The scene task has 32 vehicle, 2 HK and 10 mission object slots: an object beyond them would
// never be built and would hold back the world-ready step. The limits also cap what a server can make a client
// allocate.
constexpr int MAX_VEHICLES = 32;
constexpr int MAX_HKS = 2;
constexpr int MAX_MISSION_OBJECTS = 10;
constexpr int MAX_BASES = 64;
constexpr int MAX_RESPAWN_POINTS = 256;  // bases' and team-deathmatch points together
constexpr int MAX_UPLOAD_STATIONS = 32;  // of each kind
constexpr int MAX_CASTS = 32;
constexpr int MAX_WEAPONS = 128;

enum eTeam { TEAM_RED = 0, TEAM_GREEN = 1, TEAM_SPECTATOR = 2, TEAM_COUNT = 3 };
enum eGameMode { GAME_MODE_DOMINATION = 0, GAME_MODE_MISSION = 1, GAME_MODE_TDM = 2, GAME_MODE_SINGLEPLAYER = 3 };
enum eWeaponType { WEAPON_TYPE_AUTOMATE = 0, WEAPON_TYPE_HALFAUTOMATE = 1, WEAPON_TYPE_GRENADE = 2 };
// States of a record that needs a world object.
enum eRecordState { RECORD_RELEASED = 0, RECORD_TO_REMOVE = 1, RECORD_WAITING = 2, RECORD_BUILT = 3 };


struct sWeaponRecord;
struct sSoldierRecord;
struct sVehicleRecord;
struct sHkRecord;
struct sBaseRecord;
struct sUploadStation;

// One weapon entry: the number under which the control selects the weapon (-1 empty), and the weapon.
struct sWeaponPair {
  int slot;
  sWeaponRecord* weapon;
};

// A weapon entry as files and messages give it: the weapon by id.
struct sWeaponIdPair {
  int slot;
  int weaponId;
};

struct sPlayerSlot {
  int id;                       // equals the slot index once the slot is used
  char name[PLAYER_NAME_SIZE];  // empty: the slot is free
  u8 local;
  u8 bot;
  sSoldierRecord* soldier;
  int team;
  int score;
  u8 scoreChanged;
  int deaths;
  int ping;
  u8 respawnRequested;
  u8 receivesBroadcasts;
  u8 seenSoldiers[32];
  int seenVehicleCount;
  sVehicleRecord* seenVehicles[100];
  int seenHkCount;
  sHkRecord* seenHks[10];
  int seenProjectileCount;
  int seenProjectiles[100];
};

struct sSoldierAction {
  int kind;   // 0 reload, 1 change weapon
  int value;  // weapon entry index
  sSoldierAction* next;
};

struct sCastRecord {
  int id;
  char* name;
  int side;  // 1 human, 0 machine
  char* fpsFolder;
  char* tpsFolder;
  int weaponCount;
  sWeaponPair weapons[WEAPON_PAIRS];
  float maxDamage;
  float armor;
  sCastRecord* next;
};

struct sSoldierRecord {
  int state;
  int id;
  int team;
  int stance;  // 0 walk, 1 run, 2 crouch, 3 prone, 4 driver, 5 passenger, 6 gunner
  int castClass;
  sCastRecord* cast;
  int viewState;
  u8 inVehicle;
  sVehicleRecord* vehicle;
  int seat;
  sMinimapObject* minimap;
  cObjectControl* control;
  int pendingWeapon;  // the local player's weapon choice not yet sent (entry index, -1 none)
  int secondWeapon;   // the entry a weapon change in progress heads for (-1 none); the scene's animation ends it
  int currentWeapon;
  sWeaponPair weapons[WEAPON_PAIRS];
  u8 pickupCarried;
  u8 reloading;
  sSoldierAction* actions;
  int primaryFire;
  int secondaryFire;
  float factor;  // 1.0 at creation
  u8 weaponReady;  // the held weapon can be used (a grenade waits for the hand that throws it)
  int primaryBlocked;  // the last shot attempt of each weapon was refused; remote soldiers' triggers follow it
  int secondaryBlocked;
  sBaseRecord* inBase;
  u32 baseEntryTime;
  int respawnPointId;  // 0 none
  sPlayerSlot* playerSlot;
  int stationTimers[2];
  int objectNumber;
  u8 remote;
  sSoldierRecord* next;
  float pendingWeaponTime;  // simulated ms of the pending weapon choice
  u8 weaponBusy;            // the weapon model is busy (written by the scene task each frame)
  // A seat order that came before the soldier or the vehicle was built: the vehicle id (0 none) and the seat.
  int pendingVehicleId;
  int pendingSeat;
  int operationMode;  // class 5: 0 weapons, 1 calling the HK machine
  // The server's share: refill and damage (fractions of the maximum) waiting for the tick to send them, the upload
  // stations it stands in with the simulated time each count started, and whether it has died.
  float pendingRefill;
  float pendingDamage;
  sUploadStation* energyStation;
  sUploadStation* weaponStation;
  u32 energyEntryTime;
  u32 weaponEntryTime;
  u8 dead;
};

struct sTeamRecord {
  int id;
  char* colour;
  char* name;
  int score;
  int scoreChanged;
  sSoldierRecord* soldiers;
};

struct sRespawnPoint {
  int id;
  int team;
  cVector position;
  cVector direction;
  u32 createdAt;
  sRespawnPoint* next;
};

struct sVehicleRecord {
  int state;
  int id;
  int ownerTeam;
  int alive;
  char* name;  // also the folder below "Vehicles\"
  sMinimapObject* minimap;
  cPhObject* physObject;
  cMatrix* matrix;
  int objectNumber;
  float armor;
  float maxDamage;
  int seatMask;
  int spare;  // 0 at creation
  int protectedSeats;
  sWeaponRecord* weapon;
  int team;
  u32 createdAt;
  int respawnTime;  // ms
  int respawnTimer;  // server: simulated ms at which a destroyed vehicle comes back, 0 none
  cVector spawnPosition;
  cVector spawnDirection;
  float weaponHeading;  // radians
  float cameraDistance;
  float cameraUp;
  int wheelCount;
  sVehicleRecord* next;
  int occupiedSeats;  // rebuilt from the physics seats every client tick
  u32 abandonTimer;   // server: simulated ms of the next abandon damage, 0 while not abandoned
};

struct sBaseRecord {
  int id;
  int team;
  int capturable;
  cVector position;
  float size;
  char* name;
  sMinimapObject* minimap;
  sVehicleRecord* vehicles;
  int active;
  sRespawnPoint* respawnPoints;
  sRespawnPoint* nextRespawnPoint;
  u32 createdAt;
  sBaseRecord* next;
  u32 lastScoreTime;  // server: simulated ms of the last holding point or capture
};

struct sHkRecord {
  int state;
  int id;
  int alive;  // 1 at creation
  sMinimapObject* minimap;
  int spare;  // 0 at creation
  int objectNumber;
  cObjectControl* control;  // the HK machine's control
  cVector spawnPosition;
  cVector spawnDirection;
  u32 createdAt;
  int respawnDelay;
  sHkRecord* next;
  sBaseRecord* patrolBase;
  u32 respawnTime;  // server: simulated ms at which a destroyed HK comes back, 0 none
};

// Energy and weapon upload stations.
struct sUploadStation {
  int id;
  int team;
  cVector position;
  float radius;
  sUploadStation* next;
};

struct sMissionObjectRecord {
  int id;
  char* name;
  char* fileName;  // the model
  cMatrix matrix;
  u8 active;
  u32 downloadStartServer;
  u32 downloadStartLocal;
  sMinimapObject* minimap;
  float health;
  cObjectControl* control;
  int state;
  sMissionObjectRecord* next;
};

struct sWeaponRecord {
  int id;
  char* name;
  int type;
  float maxRotate;    // degrees, across
  float maxRotateY;   // degrees, up and down
  float convergence;  // radians
  int index;          // order of registration within one game
  sWeaponRecord* next;
};

// A mission objective: the game rules fill the table (cBase::MissionTitles) and the HUD shows it. The text may begin
// with a colour code "~" and one character.
struct sMissionTitle {
  int id;  // the objective's number, -1 free
  char text[255];
  u8 done;
  sMinimapObject* minimap;
};

struct sPickupMarker {
  int id;  // -1 free; else the soldier that dropped the data
  cMatrix matrix;
  u32 droppedAt;
  sMinimapObject* minimap;
};

// A mission objective, as the mission file or the server's mission description gives it.
enum eObjectiveType {
  OBJECTIVE_NONE = -1,
  OBJECTIVE_BASE = 0,       // capture the base
  OBJECTIVE_DOWNLOAD = 1,   // carry data from the mission object to the base
  OBJECTIVE_TERMINATE = 2,  // destroy the mission object
  OBJECTIVE_BLOWUP = 3,     // no rule completes it
};
// A mission never has more objectives than this: the count arrives from files and from the server.
constexpr int MAX_MISSION_OBJECTIVES = 64;

struct sMissionObjective {
  int index;  // its position in the objective array
  int type;   // eObjectiveType
  int titleSlot;  // the mission title that shows it, -1 none
  int timeLimit;  // ms from the match start, 0 none
  int greyOccupationTime;   // ms a team must hold a neutral base to capture it
  int enemyOccupationTime;  // ms a soldier must stand in an enemy base to turn it neutral
  u8 oneTime;  // a captured base of this objective cannot be captured again
  int downloadTime;  // ms
  sBaseRecord* base;  // null: none
  int missionObjectId;  // -1 none
  float missionObjectHealth;
  int redText;  // ids of mission titles
  int greenText;
  int redOccupationText;
  int greenOccupationText;
  u8 done;
};
