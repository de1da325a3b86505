// The command line from arbitrary bytes: as one text, and as arguments (split at zero bytes) rebuilt into a text
// and parsed back, which must give the arguments' own values.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ParseCommandLine(std::string(text.c_str()).c_str());
  if (CommandLineOptions.MaxPlayers > COMMAND_LINE_MAX_PLAYERS || CommandLineOptions.MaxPlayers < 0) __builtin_trap();

  std::vector<std::string> args = {"Ravx"};
  for (size_t at = 0; at <= text.size() && args.size() < 64;) {
    const size_t end = std::min(text.find('\0', at), text.size());
    args.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  const std::string line = JoinArguments(int(argv.size()), argv.data());
  ParseCommandLine(line.c_str());
  // A profile given as an argument that fits its field comes back exactly.
  for (size_t i = 1; i + 1 < args.size(); ++i)
    if (args[i] == "-profile" && args[i + 1].size() < sizeof CommandLineOptions.ProfileName && !line.empty()) {
      size_t last = i;
      for (size_t j = i + 2; j + 1 < args.size(); ++j)
        if (args[j] == "-profile") last = j;
      if (last == i && std::strcmp(CommandLineOptions.ProfileName, args[i + 1].c_str()) != 0) __builtin_trap();
      break;
    }
  return 0;
}
