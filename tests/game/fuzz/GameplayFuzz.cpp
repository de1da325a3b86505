// Feeds arbitrary text to every game-play reader: as a cast file, a weapon file, a vehicle file on a full and on
// a client load, a scene file in each game mode and a mission file, on a server that registers what the files name.
#include <cstdint>

#include "game/Base.h"
#include "game/GameGlobals.h"
#include "game/GameplayFiles.h"
#include "game/Missions.h"
#include "kernel/FileManager.h"
#include "kernel/FileParser.h"
#include "kernel/Log.h"

namespace {
void Read(const uint8_t* data, size_t size, void (*reader)(cFileParser&)) {
  cFileParser parser;
  parser.Init(2048);
  parser.ParseBuffer(data, static_cast<int>(size));
  reader(parser);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  logOpen();
  cFileManager::Init(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IsServer = 1;
  cBase::ResetRecords();
  Read(data, size, [](cFileParser& p) { ReadCastGameplay(p, "Fuzz", 1, "fuzz"); });
  Read(data, size, [](cFileParser& p) {
    sWeaponRecord weapon{};
    ReadWeaponGameplay(p, &weapon, "fuzz");
  });
  for (const bool full : {true, false}) {
    static bool fullLoad;
    fullLoad = full;
    Read(data, size, [](cFileParser& p) {
      sVehicleRecord vehicle{};
      ReadVehicleGameplay(p, &vehicle, fullLoad, "fuzz");
    });
  }
  for (int mode = GAME_MODE_DOMINATION; mode <= GAME_MODE_SINGLEPLAYER; ++mode) {
    cBase::CurrentGameMode = mode;
    Read(data, size, ReadSceneGameplay);
  }
  // Over the bases and mission objects the text registered as a scene file.
  Read(data, size, [](cFileParser& p) { ReadMissionFile(p, "fuzz"); });
  cBase::ReleaseRecords();
  return 0;
}
