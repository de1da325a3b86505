// The game-play files: casts ("CA\Casts\<cast>.dat"), weapons ("WEAPONS\<weapon>\Gameplay.dat"), vehicles
// ("Vehicles\<vehicle>\Gameplay.dat") and the scene's objects ("Scene/<map>/scene.gpm"). They are outside input:
// names follow the name rule, counts are held to their tables and a bad number is logged and not used.
#pragma once
#include "game/GameRecords.h"

class cFileParser;

// Registers a cast; the weapons are looked up by id. Answers the id, or -1 when refused.
int AddCast(int id, const char* name, const char* fpsFolder, const char* tpsFolder, int weaponCount,
            const sWeaponIdPair* weapons, float maxDamage, float armor, int side);
// Registers a weapon and reads its file.
void AddWeapon(int id, const char* name);
void LoadWeaponGamepaly(int id, const char* name);
// Reads a vehicle's file into its record; `full` on the server's scene load, which also takes the server's keys.
void LoadVehicleGamepaly(int id, const char* name, bool full);
// The server's reading of a map's objects for the current game mode, and the default HK.
void LoadSceneGameplay(const char* map);

// The readers behind the loaders, over a parser that holds the file's text; `path` names the file in log lines.
void ReadCastGameplay(cFileParser& parser, const char* castName, int side, const char* path);
void ReadWeaponGameplay(cFileParser& parser, sWeaponRecord* weapon, const char* path);
void ReadVehicleGameplay(cFileParser& parser, sVehicleRecord* vehicle, bool full, const char* path);
void ReadSceneGameplay(cFileParser& parser);
