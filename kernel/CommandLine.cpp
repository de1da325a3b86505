/*
 * Turns session arguments into the values of CommandLineOptions and judges whether they make a
 * whole session to host or join. The table Options drives the parser, the checker, the log name
 * lookup and the usage text, so a row added there reaches all four. JoinArguments builds one text
 * from argv and remembers the arguments; Tokens recognises that text later and hands them back
 * without splitting it again. CheckCommandLine and CommandLineLogName leave the options alone,
 * while ParseCommandLine resets and fills them and raises CommandLineSession.
 */
#include "kernel/CommandLine.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <iterator>
#include <vector>

#include "kernel/FileParser.h"
#include "kernel/LogName.h"
#include "kernel/TextField.h"
#include "platform/win/Path.h"

sCommandLineOptions CommandLineOptions;
// Raised by ParseCommandLine once a line describes a whole session; an empty line is accepted too
// but does not raise it.
u8 CommandLineSession = 0;

namespace {

enum eValue { VALUE_NONE, VALUE_TEXT, VALUE_NUMBER };

// One row of the option table. VALUE_TEXT needs text and textSize, VALUE_NUMBER needs number:
// ParseCommandLine writes through them without a null check. The flag is independent of the kind,
// so "-server" both raises ServerFlag and stores a name.
struct sOption {
  const char* name;
  eValue value;
  char* text;
  size_t textSize;
  s32* number;
  u8* flag;
  const char* argument;  // for the usage
  const char* meaning;
};

// The table below holds addresses of these fields, and they double as identity: CheckCommandLine
// knows "-log" by its text pointer being O.LogName.
sCommandLineOptions& O = CommandLineOptions;
// "-fraglimit" and "-scorelimit" write the same field, so the later one on the line wins.
const sOption Options[] = {
    {"-profile", VALUE_TEXT, O.ProfileName, sizeof O.ProfileName, nullptr, nullptr, "<name>",
     "the player profile, loaded or made (up to 15 characters)"},
    {"-server", VALUE_TEXT, O.ServerName, sizeof O.ServerName, nullptr, &O.ServerFlag, "<name>",
     "host a game under this server name (up to 15 characters); needs -maps"},
    {"-gamemode", VALUE_NUMBER, nullptr, 0, &O.GameMode, nullptr, "<n>",
     "0 Domination, 1 Mission, 2 Team Deathmatch, 3 single player (default 0)"},
    {"-maps", VALUE_TEXT, O.MapList, sizeof O.MapList, nullptr, nullptr, "\"<n n ...>\"",
     "the map cycle: scene numbers 0-19 separated by blanks"},
    {"-dedicated", VALUE_NONE, nullptr, 0, nullptr, &O.DedicatedFlag, "", "host without a player of its own"},
    {"-local", VALUE_NONE, nullptr, 0, nullptr, &O.LocalFlag, "",
     "list the server on the local network only, not on the internet list"},
    {"-maxplayers", VALUE_NUMBER, nullptr, 0, &O.MaxPlayers, nullptr, "<n>", "most players, up to 32 (default 30)"},
    {"-respawntime", VALUE_NUMBER, nullptr, 0, &O.RespawnTime, nullptr, "<seconds>",
     "time between respawn waves (default 15)"},
    {"-bots", VALUE_NONE, nullptr, 0, nullptr, &O.BotsFlag, "", "fill the teams with bots"},
    {"-botskills", VALUE_NUMBER, nullptr, 0, &O.BotSkill, nullptr, "<n>", "the bots' skill (default 1)"},
    {"-teambalancing", VALUE_NUMBER, nullptr, 0, &O.TeamBalancing, nullptr, "<tenths>",
     "the green side's share of the bots (default 5)"},
    {"-minplayers", VALUE_NUMBER, nullptr, 0, &O.MinPlayers, nullptr, "<n>", "the number of bots with -bots (default 24)"},
    {"-timelimit", VALUE_NUMBER, nullptr, 0, &O.TimeLimit, nullptr, "<minutes>", "time limit (default 0: none)"},
    {"-fraglimit", VALUE_NUMBER, nullptr, 0, &O.FragLimit, nullptr, "<n>", "frag limit (default 0: none)"},
    {"-scorelimit", VALUE_NUMBER, nullptr, 0, &O.FragLimit, nullptr, "<n>", "the same as -fraglimit"},
    {"-join", VALUE_TEXT, O.JoinAddress, sizeof O.JoinAddress, nullptr, nullptr, "<address>",
     "join the server at this address (up to 63 characters)"},
    {"-log", VALUE_TEXT, O.LogName, sizeof O.LogName, nullptr, nullptr, "<file>",
     "write the debug log to this file of the program's folder (default debug.log)"},
};

// Ignores case and gives null for an unknown token. The result points into Options, so subtracting
// Options from it gives the row index.
const sOption* FindOption(const std::string& token) {
  for (const sOption& o : Options)
    if (platform::EqualNoCase(token, o.name)) return &o;
  return nullptr;
}

// Zeroing comes first and leaves the texts empty and the flags, limits and game mode at 0. The
// non-zero defaults are repeated in the meanings in Options, so change both together.
void SetDefaults() {
  std::memset(&O, 0, sizeof O);
  O.MaxPlayers = 30;
  O.MinPlayers = 24;
  O.RespawnTime = 15;
  O.BotSkill = 1;
  O.TeamBalancing = 5;
}

// The arguments of the last line JoinArguments built. No quoting keeps an argument that holds both quote marks
// whole, so when that very line is parsed its arguments are taken as they came.
std::string JoinedLine;
std::vector<std::string> JoinedArguments;

std::vector<std::string> Tokens(const char* text) {
  // Compared by content, so a copy of the joined line counts as well. The second test matters
  // before JoinArguments has run, when JoinedLine is empty and would match an empty text.
  if (JoinedLine == text && !JoinedArguments.empty()) return JoinedArguments;
  std::vector<std::string> tokens;
  cFileParser parser;
  parser.Init(2048);
  parser.ParseString(text);
  while (parser.GetToken(true)) tokens.emplace_back(parser.Token());
  return tokens;
}

// Decimal, as far as the digits go; no number gives 0 and an out-of-range one its limit.
s32 ToNumber(const char* text) {
  errno = 0;
  const long value = std::strtol(text, nullptr, 10);
  // Where long has 64 bits, strtol does not stop at the 32-bit limits, so they are applied here:
  // "3000000000" gives 2147483647.
  if (value > 0x7FFFFFFFL) return 0x7FFFFFFF;
  if (value < -0x7FFFFFFFL - 1) return -0x7FFFFFFF - 1;
  return s32(value);
}

// What the tokenizer would split or read specially: blanks (bytes up to 32 and from 128), separators, braces,
// comment starts and the quote marks.
bool NeedsQuotes(const std::string& arg) {
  // Unquoted, an empty argument would vanish among the blanks and the next argument would be read
  // in its place.
  if (arg.empty()) return true;
  for (const char c : arg) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= 32 || u >= 128 || std::strchr(",;{}/\"@", c)) return true;
  }
  return false;
}

}  // namespace

bool ParseCommandLine(const char* text) {
  if (!text || !*text) return true;
  const std::vector<std::string> tokens = Tokens(text);
  // From here on the old options are gone, even if the line is refused at the end.
  SetDefaults();
  for (size_t i = 0; i < tokens.size(); ++i) {
    const sOption* option = FindOption(tokens[i]);
    if (!option) continue;
    if (option->flag) *option->flag = 1;
    if (option->value == VALUE_NONE) continue;
    // A value read past the end leaves the option's own text as the value.
    char value[2048];
    CopyTextField(value, tokens[i].c_str());
    // Taking the value advances i, so a value that looks like an option is not looked up:
    // "-profile -bots" stores the name "-bots" and adds no bots.
    if (i + 1 < tokens.size()) CopyTextField(value, tokens[++i].c_str());
    if (option->value == VALUE_TEXT)
      CopyTextField(option->text, option->textSize, value);
    else
      *option->number = ToNumber(value);
  }
  // Keeps the count within 0 to 32: "-maxplayers 100" gives 32 and "-maxplayers -3" gives 0.
  if (O.MaxPlayers > COMMAND_LINE_MAX_PLAYERS) O.MaxPlayers = COMMAND_LINE_MAX_PLAYERS;
  if (O.MaxPlayers < 0) O.MaxPlayers = 0;
  // A profile is required either way. With "-server" the name and the maps decide and the join
  // address is not looked at.
  const bool accepted =
      O.ProfileName[0] && (O.ServerFlag ? O.ServerName[0] && O.MapList[0] : O.JoinAddress[0] != 0);
  if (accepted) CommandLineSession = 1;
  return accepted;
}

const char* const COMMAND_LINE_HELP = "help";

std::string CheckCommandLine(const char* text) {
  if (!text || !*text) return "";
  const std::vector<std::string> tokens = Tokens(text);
  // Blanks alone are not the empty line accepted above. Leaving here also guarantees that
  // tokens[0] exists for the messages further down.
  if (tokens.empty()) return "a command line of blanks starts no session";
  // Searched before the other checks, so help wins even after an unknown argument or in the place
  // of a value.
  for (const std::string& t : tokens)
    if (t == "--help" || t == "-h") return COMMAND_LINE_HELP;
  bool given[std::size(Options)] = {};
  for (size_t i = 0; i < tokens.size(); ++i) {
    const sOption* option = FindOption(tokens[i]);
    if (!option) return "unknown argument \"" + tokens[i] + "\"";
    given[option - Options] = true;
    if (option->value == VALUE_NONE) continue;
    // A quoted empty argument does arrive as a token, but it counts as a missing value.
    if (i + 1 >= tokens.size() || tokens[i + 1].empty())
      return "\"" + tokens[i] + "\" needs a value: " + option->argument;
    ++i;
    if (option->text == O.LogName && !IsPlainLogName(tokens[i].c_str()))
      return "\"-log\" takes a file name of up to 63 characters, without a folder";
    // A mode the rules do not know would start a match no one can deploy in.
    if (option->number == &O.GameMode && (tokens[i].size() != 1 || tokens[i][0] < '0' || tokens[i][0] > '3'))
      return "\"-gamemode\" takes 0 (Domination), 1 (Mission), 2 (Team Deathmatch) or 3 (single player)";
  }
  // What is given is well formed; the session it asks for must be whole.
  const auto has = [&](const char* name) { return given[FindOption(name) - Options]; };
  // Names passed to has must stand in Options, since the null for an unknown one would give a
  // meaningless index. A line with both "-server" and "-join" is judged as a host, as in
  // ParseCommandLine.
  if (!has("-profile")) return "\"" + tokens[0] + "\" starts no session without \"-profile <name>\"";
  if (has("-server")) return has("-maps") ? "" : "\"-server\" needs \"-maps <scene numbers>\" as well";
  if (!has("-join"))
    return "\"-profile\" alone starts no session: add \"-join <address>\", or \"-server <name>\" with \"-maps\"";
  return "";
}

// Steps over the values of other options, so a profile named "-log" is not taken for the option.
// The last "-log" counts, and if its name is not plain the result is empty even when an earlier
// one was good.
std::string CommandLineLogName(const char* text) {
  if (!text || !*text) return "";
  const std::vector<std::string> tokens = Tokens(text);
  std::string name;
  for (size_t i = 0; i + 1 < tokens.size(); ++i) {
    const sOption* option = FindOption(tokens[i]);
    if (!option || option->value == VALUE_NONE) continue;
    if (option->text == O.LogName) name = tokens[i + 1];
    ++i;
  }
  return IsPlainLogName(name.c_str()) ? name : "";
}

std::string CommandLineUsage() {
  std::string usage =
      "Usage: Ravx [session arguments]\n"
      "Without arguments the game starts in its menus. A session on the command line starts at once:\n"
      "  host: Ravx -profile <name> -server <name> -maps \"<n n ...>\" [-dedicated] [settings]\n"
      "  join: Ravx -profile <name> -join <address>\n"
      "Arguments:\n";
  for (const sOption& o : Options) {
    // Keep a row below 200 bytes: snprintf cuts a longer one, and its newline is lost with the
    // rest.
    char line[200];
    const std::string head = std::string(o.name) + (o.argument[0] ? " " : "") + o.argument;
    std::snprintf(line, sizeof line, "  %-26s %s\n", head.c_str(), o.meaning);
    usage += line;
  }
  usage += "  -h, --help                 this text\n";
  return usage;
}

// Skips argv[0], the program itself, and treats a null argument as empty. The arguments -maps and
// 1 2 become: -maps "1 2".
std::string JoinArguments(int argc, const char* const* argv) {
  std::string line;
  JoinedArguments.clear();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i] ? argv[i] : "";
    JoinedArguments.push_back(arg);
    if (!line.empty()) line += ' ';
    if (!NeedsQuotes(arg)) {
      line += arg;
      continue;
    }
    // The tokenizer takes "..." or @...@ as one token; the other mark quotes an argument holding one of them.
    const char quote = arg.find('"') == std::string::npos ? '"' : '@';
    line += quote;
    line += arg;
    line += quote;
  }
  // Stored together with JoinedArguments, because Tokens trusts that the two belong to the same
  // call.
  JoinedLine = line;
  return line;
}
