/*
 * Runs tables of command lines through the parser, the checker and the log name reader, and turns
 * argument arrays into such lines. The parser leaves its result in two globals, CommandLineSession
 * and CommandLineOptions, which the tests share, so those that check the session number set it to
 * 0 first. The parser is lenient and the checker strict: a stray word is skipped by the one and
 * reported by the other. A line the checker passes must also be accepted by the parser.
 */
#include "kernel/CommandLine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(CommandLineTest, EmptyLineStartsTheFrontEndAndTouchesNothing) {
  CommandLineSession = 0;
  // Fills the options with a pattern no default would give, so a write to MaxPlayers would show.
  // An empty or null line is accepted, yet the session stays 0.
  std::memset(&CommandLineOptions, 0x5A, sizeof CommandLineOptions);
  EXPECT_TRUE(ParseCommandLine(""));
  EXPECT_TRUE(ParseCommandLine(nullptr));
  EXPECT_EQ(CommandLineSession, 0);
  EXPECT_EQ(CommandLineOptions.MaxPlayers, 0x5A5A5A5A);
}

TEST(CommandLineTest, AcceptanceAndFields) {
  // Numbers are read as far as they go and then bounded: "2x" gives 2, "abc" gives 0, 500 players
  // become 32 and -4 become 0. Both -fraglimit and -scorelimit write FragLimit, so the later one
  // wins with 9. A rejected line still leaves the values it read in the options.
  const struct {
    const char* line;
    bool accepted;
    const char* profile;
    const char* server;
    const char* join;
    const char* maps;
    int maxPlayers, fragLimit, gameMode;
    bool dedicated, bots;
  } cases[] = {
      {"-profile p -join 10.0.0.1", true, "p", "", "10.0.0.1", "", 30, 0, 0, false, false},
      {"-PROFILE Joe -Server Srv -maps \"1 2 3\" -dedicated -bots", true, "Joe", "Srv", "", "1 2 3", 30, 0, 0, true,
       true},
      {"-profile p -server s", false, "p", "s", "", "", 30, 0, 0, false, false},  // no map list
      {"-join 10.0.0.1 -server s -maps 1", false, "", "s", "10.0.0.1", "1", 30, 0, 0, false, false},
      {"junk -profile p more -join a", true, "p", "", "a", "", 30, 0, 0, false, false},  // other tokens skipped
      {"-profile p -fraglimit 5 -scorelimit 9 -join a", true, "p", "", "a", "", 30, 9, 0, false, false},
      {"-profile p -join", true, "p", "", "-join", "", 30, 0, 0, false, false},  // the value read fails
      {"-profile p -join a -maxplayers 500", true, "p", "", "a", "", 32, 0, 0, false, false},
      {"-profile p -join a -maxplayers -4 -gamemode 2x", true, "p", "", "a", "", 0, 0, 2, false, false},
      {"-profile p -join a -gamemode abc", true, "p", "", "a", "", 30, 0, 0, false, false},
      {"-profile ThisNameIsFarTooLongForItsField -join a", true, "ThisNameIsFarTo", "", "a", "", 30, 0, 0, false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The options are not cleared here on purpose: each parse has to restore the defaults itself,
    // as when the bots flag set by the second row must be off in the third.
    CommandLineSession = 0;
    EXPECT_EQ(ParseCommandLine(c.line), c.accepted);
    EXPECT_EQ(CommandLineSession, c.accepted ? 1 : 0);
    const sCommandLineOptions& o = CommandLineOptions;
    EXPECT_STREQ(o.ProfileName, c.profile);
    EXPECT_STREQ(o.ServerName, c.server);
    EXPECT_STREQ(o.JoinAddress, c.join);
    EXPECT_STREQ(o.MapList, c.maps);
    EXPECT_EQ(o.MaxPlayers, c.maxPlayers);
    EXPECT_EQ(o.FragLimit, c.fragLimit);
    EXPECT_EQ(o.GameMode, c.gameMode);
    EXPECT_EQ(o.DedicatedFlag, c.dedicated ? 1 : 0);
    EXPECT_EQ(o.BotsFlag, c.bots ? 1 : 0);
    EXPECT_EQ(o.ServerFlag, c.server[0] ? 1 : 0);
    // The defaults of the untouched fields.
    EXPECT_EQ(o.MinPlayers, 24);
    EXPECT_EQ(o.RespawnTime, 15);
    EXPECT_EQ(o.BotSkill, 1);
    EXPECT_EQ(o.TeamBalancing, 5);
  }
}

TEST(CommandLineTest, LongJoinAddressIsCutToItsField) {
  const std::string line = "-profile p -join " + std::string(200, 'x');
  EXPECT_TRUE(ParseCommandLine(line.c_str()));
  // The field keeps 63 of the 200 characters and still ends in a zero.
  EXPECT_EQ(std::string(CommandLineOptions.JoinAddress), std::string(63, 'x'));
}

TEST(CommandLineTest, ArgumentsAreJoinedWithQuotesWhereTheTokenizerWouldSplit) {
  // The first argument is the program's name and is left out. Spaces, commas, semicolons and "//"
  // would split an argument, so it is quoted; an empty one becomes "" to keep its place. One that
  // holds a quote mark is wrapped in @ instead.
  const struct {
    std::vector<const char*> args;
    const char* line;
  } cases[] = {
      {{"Ravx"}, ""},
      {{"Ravx", "-profile", "Joe"}, "-profile Joe"},
      {{"Ravx", "-maps", "1 2 3"}, "-maps \"1 2 3\""},
      {{"Ravx", "a,b", "", "x;y"}, "\"a,b\" \"\" \"x;y\""},
      {{"Ravx", "say \"hi\""}, "@say \"hi\"@"},
      {{"Ravx", "a//b"}, "\"a//b\""},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinArguments(int(c.args.size()), c.args.data()), c.line);
  // The rebuilt line parses back into the same values.
  const char* argv[] = {"Ravx", "-profile", "Joe", "-server", "My Server", "-maps", "1 2 3"};
  // The joined string dies with this statement, so the options read afterwards must hold their own
  // copies.
  EXPECT_TRUE(ParseCommandLine(JoinArguments(7, argv).c_str()));
  EXPECT_STREQ(CommandLineOptions.ServerName, "My Server");
  EXPECT_STREQ(CommandLineOptions.MapList, "1 2 3");
  // Neither quote mark can hold an argument with both; the program's own arguments still come through whole.
  const char* both[] = {"Ravx", "-profile", "Jo\"e@x", "-join", "127.0.0.1"};
  EXPECT_TRUE(ParseCommandLine(JoinArguments(5, both).c_str()));
  EXPECT_STREQ(CommandLineOptions.ProfileName, "Jo\"e@x");
  EXPECT_STREQ(CommandLineOptions.JoinAddress, "127.0.0.1");
}

}  // namespace

namespace {

// The program's own check names the first argument it cannot use, and passes exactly the whole sessions.
TEST(CommandLineTest, CheckNamesWhatIsUnknownOrIncomplete) {
  // A request for help wins even over a complete session. Game modes 0 to 3 pass, while "1x" is
  // refused although the parser would read a number from it. An empty quoted value counts as
  // missing.
  const struct {
    const char* line;
    const char* problem;  // a part of the line given back; "" for none
  } cases[] = {
      {"", ""},
      {"-profile p -join 10.0.0.1", ""},
      {"-Profile Joe -SERVER Srv -maps \"1 2\" -dedicated -bots -local -maxplayers 8", ""},
      {"--help", COMMAND_LINE_HELP},
      {"-profile p -join a -h", COMMAND_LINE_HELP},
      {"-bogus", "unknown argument \"-bogus\""},
      {"-windowed", "unknown argument \"-windowed\""},
      {"-profile p -join a junk", "unknown argument \"junk\""},
      {"-profile Player", "\"-profile\" alone starts no session"},
      {"-profile", "\"-profile\" needs a value"},
      {"-profile p -join", "\"-join\" needs a value"},
      {"-profile \"\" -join a", "\"-profile\" needs a value"},
      {"-join a", "\"-join\" starts no session without \"-profile <name>\""},
      {"-dedicated -bots", "\"-dedicated\" starts no session without \"-profile <name>\""},
      {"-profile Joe -server Srv", "\"-server\" needs \"-maps <scene numbers>\""},
      {"-profile p -join a -log server.log", ""},
      {"-profile p -join a -log ../menu/debug.log", "\"-log\" takes a file name"},
      {"-profile p -join a -log", "\"-log\" needs a value"},
      {"-profile p -server s -maps 0 -gamemode 2", ""},
      {"-profile p -server s -maps 0 -gamemode 3", ""},
      {"-profile p -server s -maps 0 -gamemode 4", "\"-gamemode\" takes 0 (Domination), 1 (Mission), 2"},
      {"-profile p -server s -maps 0 -gamemode -1", "\"-gamemode\" takes 0"},
      {"-profile p -server s -maps 0 -gamemode 1x", "\"-gamemode\" takes 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string problem = CheckCommandLine(c.line);
    if (!c.problem[0]) {
      EXPECT_EQ(problem, "");
      EXPECT_TRUE(ParseCommandLine(c.line));
    } else if (c.problem == COMMAND_LINE_HELP) {
      // Help comes back as the constant itself, not inside a message. The branch is chosen by
      // comparing pointers, so a row must name the constant rather than repeat its text.
      EXPECT_EQ(problem, COMMAND_LINE_HELP);
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
      EXPECT_EQ(problem.find('\n'), std::string::npos);
    }
  }
}

// The log's name is read before anything else, from the option's own value only.
TEST(CommandLineTest, LogNameIsAPlainFileNameOrNone) {
  // A refused name gives the same empty result as no option at all. In "-profile -log -join a" the
  // word -log is already taken as the profile's value, so a plain search for it would be wrong.
  const struct {
    const char* line;
    const char* name;
  } cases[] = {
      {"", ""},
      {"-profile p -join a", ""},
      {"-profile p -server s -maps 0 -dedicated -LOG server.log", "server.log"},
      {"-profile -log -join a", ""},  // a profile named "-log"
      {"-profile p -join a -log", ""},
      {"-profile p -join a -log /tmp/x.log", ""},
      {"-profile p -join a -log ..", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CommandLineLogName(c.line), c.name) << c.line;
}

TEST(CommandLineTest, UsageNamesEverySessionArgumentWithWhatItTakes) {
  const std::string usage = CommandLineUsage();
  // The space after a flag such as "-bots " makes sure the name ends there, so a longer name
  // cannot match in its place.
  for (const char* line : {"-profile <name>", "-server <name>", "-maps \"<n n ...>\"", "-join <address>",
                           "-dedicated ", "-local ", "-log <file>", "-maxplayers <n>", "-gamemode <n>", "-bots ",
                           "-timelimit <minutes>",
                           "-h, --help"})
    EXPECT_NE(usage.find(line), std::string::npos) << line << "\n" << usage;
}

}  // namespace
