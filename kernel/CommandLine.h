// The game program's command line: a session to host or join straight away, read by the front end.
#pragma once
#include <string>

#include "kernel/Types.h"

struct sCommandLineOptions {
  char ProfileName[16];
  char ServerName[16];
  char JoinAddress[64];
  char MapList[64];
  char LogName[64];  // the debug log's file name; empty: debug.log
  s32 GameMode;
  s32 MaxPlayers;
  s32 MinPlayers;
  s32 RespawnTime;
  s32 BotSkill;
  s32 TeamBalancing;
  s32 TimeLimit;
  s32 FragLimit;
  u8 ServerFlag;
  u8 DedicatedFlag;
  u8 BotsFlag;
  u8 LocalFlag;  // listed on the local network only, not on the internet list
};

constexpr s32 COMMAND_LINE_MAX_PLAYERS = 32;  // the player slots

extern sCommandLineOptions CommandLineOptions;
extern u8 CommandLineSession;

// Fills CommandLineOptions; false when the line is not acceptable. An empty line is accepted and touches nothing.
bool ParseCommandLine(const char* text);

// The program's own check before it starts: a line that is empty or a whole session request gives "", --help or
// -h anywhere gives COMMAND_LINE_HELP, anything else one line naming the first unknown or incomplete argument
// (ParseCommandLine alone skips unknown tokens and refuses a partial session without a word).
extern const char* const COMMAND_LINE_HELP;
std::string CheckCommandLine(const char* text);
// The file name "-log" gives the debug log, or "" where the line gives none or one that is no plain file name. Read
// before the log opens, so that a second program in the same folder (a dedicated server started from the menus)
// leaves the first one's log alone.
std::string CommandLineLogName(const char* text);
// The session arguments and what each takes, one per line.
std::string CommandLineUsage();

// One command-line text from the program's arguments; an argument with blanks (or an empty one) is quoted so that
// the tokenizer reads it as one token. ParseCommandLine given this very text takes the arguments as they came, so
// one that holds both quote marks stays whole.
std::string JoinArguments(int argc, const char* const* argv);
