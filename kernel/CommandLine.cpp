#include "kernel/CommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <vector>

#include "kernel/FileParser.h"
#include "kernel/TextField.h"
#include "platform/win/Path.h"

sCommandLineOptions CommandLineOptions;
u8 CommandLineSession = 0;

namespace {

enum eValue { VALUE_NONE, VALUE_TEXT, VALUE_NUMBER };

struct sOption {
  const char* name;
  eValue value;
  char* text;
  size_t textSize;
  s32* number;
  u8* flag;
};

sCommandLineOptions& O = CommandLineOptions;
const sOption Options[] = {
    {"-profile", VALUE_TEXT, O.ProfileName, sizeof O.ProfileName, nullptr, nullptr},
    {"-server", VALUE_TEXT, O.ServerName, sizeof O.ServerName, nullptr, &O.ServerFlag},
    {"-gamemode", VALUE_NUMBER, nullptr, 0, &O.GameMode, nullptr},
    {"-maps", VALUE_TEXT, O.MapList, sizeof O.MapList, nullptr, nullptr},
    {"-dedicated", VALUE_NONE, nullptr, 0, nullptr, &O.DedicatedFlag},
    {"-maxplayers", VALUE_NUMBER, nullptr, 0, &O.MaxPlayers, nullptr},
    {"-respawntime", VALUE_NUMBER, nullptr, 0, &O.RespawnTime, nullptr},
    {"-bots", VALUE_NONE, nullptr, 0, nullptr, &O.BotsFlag},
    {"-botskills", VALUE_NUMBER, nullptr, 0, &O.BotSkill, nullptr},
    {"-teambalancing", VALUE_NUMBER, nullptr, 0, &O.TeamBalancing, nullptr},
    {"-minplayers", VALUE_NUMBER, nullptr, 0, &O.MinPlayers, nullptr},
    {"-timelimit", VALUE_NUMBER, nullptr, 0, &O.TimeLimit, nullptr},
    {"-fraglimit", VALUE_NUMBER, nullptr, 0, &O.FragLimit, nullptr},
    {"-scorelimit", VALUE_NUMBER, nullptr, 0, &O.FragLimit, nullptr},
    {"-join", VALUE_TEXT, O.JoinAddress, sizeof O.JoinAddress, nullptr, nullptr},
};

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
  if (value > 0x7FFFFFFFL) return 0x7FFFFFFF;
  if (value < -0x7FFFFFFFL - 1) return -0x7FFFFFFF - 1;
  return s32(value);
}

// What the tokenizer would split or read specially: blanks (bytes up to 32 and from 128), separators, braces,
// comment starts and the quote marks.
bool NeedsQuotes(const std::string& arg) {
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
  SetDefaults();
  for (size_t i = 0; i < tokens.size(); ++i) {
    const sOption* option = nullptr;
    for (const sOption& o : Options)
      if (platform::EqualNoCase(tokens[i], o.name)) option = &o;
    if (!option) continue;
    if (option->flag) *option->flag = 1;
    if (option->value == VALUE_NONE) continue;
    // A value read past the end leaves the option's own text as the value.
    char value[2048];
    CopyTextField(value, tokens[i].c_str());
    if (i + 1 < tokens.size()) CopyTextField(value, tokens[++i].c_str());
    if (option->value == VALUE_TEXT)
      CopyTextField(option->text, option->textSize, value);
    else
      *option->number = ToNumber(value);
  }
  if (O.MaxPlayers > COMMAND_LINE_MAX_PLAYERS) O.MaxPlayers = COMMAND_LINE_MAX_PLAYERS;
  if (O.MaxPlayers < 0) O.MaxPlayers = 0;
  const bool accepted =
      O.ProfileName[0] && (O.ServerFlag ? O.ServerName[0] && O.MapList[0] : O.JoinAddress[0] != 0);
  if (accepted) CommandLineSession = 1;
  return accepted;
}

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
  JoinedLine = line;
  return line;
}
