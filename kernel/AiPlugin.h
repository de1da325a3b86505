// The bot plug-in: a separate library whose one entry "GetPlugin" hands out a cAIPlugin. The game keeps it informed
// of the game and hands it callbacks through which a bot acts as a player would. The operations keep their table
// order; the unnamed ones are never called by the game.
#pragma once
#include "kernel/Types.h"
#include "platform/win/WinTypes.h"

class cFile;
class cVector;
class cCollision;
struct sPlayerSlot;
struct sVehicleRecord;
struct sMissionObjective;
struct sMissionObjectRecord;
struct sBaseRecord;
struct sWeaponRecord;
struct sUploadStation;
struct sCastRecord;
struct sHkRecord;

typedef cFile* (*tAiOpenFile)(const char* name, int mode);
typedef void (*tAiCloseFile)(cFile* file);
typedef void (*tAiSendTeamCommand)(sPlayerSlot* slot, int menu, int item);
typedef void (*tAiRespawn)(sPlayerSlot* slot, sBaseRecord* base, int cast);
typedef void (*tAiRespawnWithWeapons)(sPlayerSlot* slot, sBaseRecord* base, int cast, const int* weapons);
typedef int (*tAiSelectWeapon)(sPlayerSlot* slot, int weaponSlot);
typedef void (*tAiReload)(sPlayerSlot* slot);
typedef int (*tAiVehicle)(sPlayerSlot* slot);
typedef int (*tAiChangeSeat)(sPlayerSlot* slot, int seat);
// The HK call of the slot's soldier along its aim, as a player's call: 1 when it went to the server.
typedef int (*tAiCallHk)(sPlayerSlot* slot);
typedef float (*tAiGetOcclusion)(float x1, float y1, float z1, float x2, float y2, float z2);
// The game's debug-line function (the address in "Debug.Line"): a segment in an ARGB colour, drawn over the next
// frame. Null while no debug-lines task runs.
typedef void (*tAiDebugLine)(const cVector* from, const cVector* to, int colour);

class cAIPlugin {
 public:
  virtual void Unused0() {}
  virtual void Tick() {}
  virtual void Release() = 0;
  virtual void OnBotAdded(sPlayerSlot*) {}
  virtual void OnBotRemoved(sPlayerSlot*) {}
  virtual void OnPlayerAdded(sPlayerSlot*) {}
  virtual void OnPlayerRemoved(sPlayerSlot*) {}
  virtual void OnVehicleAdded(sVehicleRecord*) {}
  virtual void OnTeamCommand(int sender, int menu, int item) {}
  virtual void SetTeamCommandCallback(tAiSendTeamCommand) {}
  virtual void SetGameRules(int gameMode, int botSkill) {}
  virtual void SetMissionTeam(int team) {}
  virtual void SetMissionOrder(int order) {}
  virtual void SetMissionObjectives(sMissionObjective*, int count) {}
  virtual void OnMissionObjectAdded(sMissionObjectRecord*) {}
  virtual void Unused15() {}
  virtual void SetFileOpenCallback(tAiOpenFile) {}
  virtual void SetFileCloseCallback(tAiCloseFile) {}
  virtual void OnBaseAdded(sBaseRecord*) {}
  virtual void OnWeaponAdded(sWeaponRecord*) {}
  virtual void OnEnergyUploadAdded(sUploadStation*) {}
  virtual void OnWeaponUploadAdded(sUploadStation*) {}
  virtual void SetRespawnCallback(tAiRespawn) {}
  virtual void SetRespawnWithWeaponsCallback(tAiRespawnWithWeapons) {}
  virtual void OnRespawnWave() {}
  virtual int* PickBotToKill(int team) { return nullptr; }
  virtual void OnCastAdded(sCastRecord*) {}
  virtual void OnHkAdded(sHkRecord*) {}
  virtual void SetSceneName(const char*) {}
  virtual void SetWeaponSelectCallback(tAiSelectWeapon) {}
  virtual void SetReloadCallback(tAiReload) {}
  virtual void SetOcclusionCallback(tAiGetOcclusion) {}
  virtual void OnProjectileLaunched(cCollision*) {}
  virtual void OnHit(cCollision*) {}
  virtual void Unused34() {}
  virtual void SetCallHkCallback(tAiCallHk) {}
  virtual void SetEnterVehicleCallback(tAiVehicle) {}
  virtual void SetChangeSeatCallback(tAiChangeSeat) {}
  virtual void SetExitVehicleCallback(tAiVehicle) {}
  virtual void SetDebugLines(tAiDebugLine drawLine) {}
  virtual void Draw() {}
  virtual void OnKeyDown(int key) {}
  virtual void OnKeyUp(int key) {}

 protected:
  ~cAIPlugin() = default;  // the plug-in frees itself in Release
};

// The library's entry: writes the interface to *plugin.
typedef int (*tGetPlugin)(cAIPlugin** plugin);
// The library's second entry, "GetPluginVersion": the interface version it was built against. A library built
// against another table order would call the game's operations through the wrong slots, so it is refused.
typedef int (*tGetPluginVersion)();
constexpr int AI_PLUGIN_INTERFACE_VERSION = 1;

extern cAIPlugin* AiPlugin;
extern HMODULE AiPluginModule;

// Loads "Ai.Dll" from the program folder and fills AiPlugin; a missing library, a missing entry or another interface
// version ends the program with its box.
void LoadAiPlugin();
// Tests: hand out the interface through `source` in place of the library (null: the library again).
void SetAiPluginSource(tGetPlugin source);
// Tests: load the library of this name in place of "Ai.Dll" (null: "Ai.Dll" again).
void SetAiPluginLibrary(const char* name);
// Releases the interface and keeps the library loaded for the next LoadAiPlugin (the start-up's check, then the
// first session, no longer unload and load it again).
void ReleaseAiPlugin();
// Releases the interface and frees the library.
void UnloadAiPlugin();
