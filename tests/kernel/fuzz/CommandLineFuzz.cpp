// The command line from arbitrary bytes: as one text, and as arguments (split at zero bytes) rebuilt into a text
// and parsed back, which must give the arguments' own values.
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/CommandLine.h"
#include "platform/win/Path.h"

namespace {
const char* const ValueOptions[] = {"-profile",    "-server",      "-gamemode",      "-maps",        "-maxplayers",
                                    "-respawntime", "-botskills",  "-teambalancing", "-minplayers",  "-timelimit",
                                    "-fraglimit",  "-scorelimit",  "-join"};
}  // namespace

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
  // The profile is the value of the last "-profile" that stands where an option is read (names compare without
  // regard to case; every option but the two flags takes the next argument as its value), and a "-profile" with
  // nothing after it takes its own text. The value is cut to the field.
  std::string expected;
  for (size_t i = 1; i < args.size(); ++i) {
    bool takesValue = false;
    for (const char* name : ValueOptions) takesValue = takesValue || platform::EqualNoCase(args[i], name);
    if (!takesValue) continue;
    const bool profile = platform::EqualNoCase(args[i], "-profile");
    const std::string& value = i + 1 < args.size() ? args[++i] : args[i];
    if (profile) expected = value.substr(0, sizeof CommandLineOptions.ProfileName - 1);
  }
  if (expected != CommandLineOptions.ProfileName) __builtin_trap();
  return 0;
}
