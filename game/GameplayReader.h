// Steps shared by the game-play file readers.
#pragma once
#include <cstring>
#include <string>

#include "game/GameRecords.h"
#include "kernel/FileParser.h"

// Positions, directions and sizes beyond this are refused as absurd.
constexpr float GAMEPLAY_FLOAT_LIMIT = 1000000.0f;

inline bool TokenIs(const cFileParser& parser, const char* word) { return std::strcmp(parser.Token(), word) == 0; }

// True when every value is finite and within the limit; otherwise logs "***\t<who>: bad <key> value in <path>".
bool GameplayFloatsValid(const float* values, int count, float limit, const char* who, const char* key,
                         const char* path);
// Reads the next token as a float into `value` when it is valid; a bad one is logged and leaves `value` as it was.
bool ReadGameplayFloat(cFileParser& parser, float& value, float limit, const char* who, const char* key,
                       const char* path);
// Passes over a braced block whose keyword was just read, nested blocks included.
void SkipGameplayBlock(cFileParser& parser);
// Opens a game-play file in a parser with the readers' token buffer.
bool OpenGameplayFile(cFileParser& parser, const char* path);
// Opens "<prefix><name><suffix>" (the path is left in `path`) for the loader `who`: the name must be plain, and a
// missing file is logged.
bool OpenNamedGameplay(cFileParser& parser, std::string& path, const char* who, const char* prefix, const char* name,
                       const char* suffix);

// The team words of the game-play files: "NONE", "GREEN", and any other word for red.
inline int TeamWord(const cFileParser& parser) {
  if (TokenIs(parser, "NONE")) return TEAM_SPECTATOR;
  if (TokenIs(parser, "GREEN")) return TEAM_GREEN;
  return TEAM_RED;
}
