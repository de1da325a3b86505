// The one rule for names and paths that reach the game rules from files or from the network. Object names hold 1
// to 63 printable characters; a name that becomes a folder or file name is also plain (no separator, no drive
// colon, not "." or ".."). Folder and file texts are relative paths of at most 127 characters without a ".." part,
// a leading separator or a drive colon. Whatever passes fits the 256-character request folders with room to spare.
#pragma once

constexpr int GAME_NAME_MAX = 63;
constexpr int GAME_PATH_MAX = 127;

enum eGameNameKind {
  GAME_NAME_OBJECT,  // bases, mission objects
  GAME_NAME_PLAIN,   // casts, weapons, vehicles, maps: each becomes a folder or file name
  GAME_NAME_PATH,    // a cast's view folders, a mission object's model file
};

// True when the text follows the rule of its kind; otherwise logs "***\t<who>: bad name refused (...)" and
// returns false. An empty path passes (nothing given); an empty name does not.
bool CheckGameName(const char* text, eGameNameKind kind, const char* who);
