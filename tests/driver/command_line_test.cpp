/*
 * Checks ParseCommandLine against tables of argument lists, each row naming the fields or the
 * action and fault that the parse must produce. The first table covers where options, bundled
 * short flags, attached and separate values, "--" and plain arguments end up. The second covers
 * which action a line gets and how its fault text starts. The third passes the parser's Windows
 * flag to check "/?" and stray quotes on either rule set. The last checks the archiver-style flags
 * field by field. Every check appends the printed arguments, so a failing row names itself.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

namespace tarnwell {
namespace {

using Action = CommandLine::Action;

// Options and patterns may interleave in any order. A repeated -d keeps its last value. Once "--"
// is seen, every later argument is a pattern, even "--", "-l" and "-". A lone "-" is a pattern
// before "--" too.
TEST(CommandLine, FormsOfOptionsAndPatterns) {
  struct {
    std::vector<std::string> args;
    std::vector<std::string> patterns;
    bool list, quiet, test;
    // Left empty when no -d or --output-dir is given. An explicit empty value is instead a fault,
    // as the next test shows.
    std::optional<std::string> outputDir;
    std::vector<std::string> include, exclude;
  } const cases[] = {
      {{"-lq", "a"}, {"a"}, true, true, false, {}, {}, {}},  // rejected below: list and quiet; parsed all the same
      {{"a.awd", "-t", "b.awd"}, {"a.awd", "b.awd"}, false, false, true, {}, {}, {}},
      {{"-dOUT", "a"}, {"a"}, false, false, false, "OUT", {}, {}},
      {{"--output-dir=OUT", "a"}, {"a"}, false, false, false, "OUT", {}, {}},
      {{"-d", "first", "-d", "last", "a"}, {"a"}, false, false, false, "last", {}, {}},
      {{"-d", "-l", "a"}, {"a"}, false, false, false, "-l", {}, {}},  // a value is taken as it stands
      {{"-I", "0000002A", "a.awd", "-I", "00001*", "-x0000100?", "b.awd"}, {"a.awd", "b.awd"}, false, false, false,
       {}, {"0000002A", "00001*"}, {"0000100?"}},
      {{"--exclude=*", "a"}, {"a"}, false, false, false, {}, {}, {"*"}},
      {{"-tq", "--", "-l", "--", "-"}, {"-l", "--", "-"}, false, true, true, {}, {}, {}},
      {{"--output-dir", "--", "a"}, {"a"}, false, false, false, "--", {}, {}},
      {{"-", "a"}, {"-", "a"}, false, false, false, {}, {}, {}},
  };
  // Each row is parsed on its own. Its fields are compared even where the action would be a fault,
  // as with "-lq".
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    const std::string what = testing::PrintToString(c.args);
    EXPECT_EQ(line.patterns, c.patterns) << what;
    EXPECT_EQ(line.list, c.list) << what;
    EXPECT_EQ(line.quiet, c.quiet) << what;
    EXPECT_EQ(line.test, c.test) << what;
    EXPECT_EQ(line.outputDir, c.outputDir) << what;
    EXPECT_EQ(line.include, c.include) << what;
    EXPECT_EQ(line.exclude, c.exclude) << what;
  }
}

// The rows show that the first argument that decides the run wins. "--version" before "--help"
// gives kVersion, and "-h" before "--frob" still gives kHelp. "--frob" before "-h" is a fault, and
// an argument after "--" or used as a value never counts.
TEST(CommandLine, ActionsAndFaults) {
  struct {
    std::vector<std::string> args;
    Action action;
    std::string fault;  // the start of it
  } const cases[] = {
      {{"a.awd"}, Action::kRun, ""},
      {{"-l", "--json", "-n", "a.awd"}, Action::kRun, ""},
      {{"a", "--help"}, Action::kHelp, ""},
      {{"-lh"}, Action::kHelp, ""},
      {{"-h", "--frob"}, Action::kHelp, ""},
      {{"-d", "--help"}, Action::kRun, ""},  // a value is no option
      {{"--version", "-d"}, Action::kVersion, ""},
      {{"--version", "--help"}, Action::kVersion, ""},  // the first that decides the run wins
      {{"--", "--help"}, Action::kRun, ""},
      {{"--frob", "-h"}, Action::kBadOption, "unknown option --frob"},
      {{"-zz", "--help"}, Action::kBadOption, "unknown option -zz"},
      {{"-y"}, Action::kBadOption, "unknown option -y"},
      {{"-ly", "a"}, Action::kBadOption, "unknown option -y"},
      {{"--frob=3", "a"}, Action::kBadOption, "unknown option --frob=3"},
      {{"a", "-1.awd"}, Action::kBadOption, "unknown option -1.awd"},
      {{"--", "-1.awd"}, Action::kRun, ""},
      {{"a", "-d"}, Action::kBadOption, "-d needs a folder name"},
      {{"a", "--output-dir"}, Action::kBadOption, "--output-dir needs a folder name"},
      {{"-I"}, Action::kBadOption, "-I needs an id"},
      {{"-d", "", "a"}, Action::kBadOption, "-d needs a folder name"},
      {{"--output-dir=", "a"}, Action::kBadOption, "--output-dir needs a folder name"},
      {{"--list=no", "a"}, Action::kBadOption, "--list takes no value"},
      {{"--test=0", "a"}, Action::kBadOption, "--test takes no value"},
      {{"--no-clobber=0", "a"}, Action::kBadOption, "--no-clobber takes no value"},
      {{"--help=1"}, Action::kBadOption, "--help takes no value"},
      {{"-l", "-t", "a"}, Action::kBadOption, "--list and --test cannot be used together"},
      {{"-lq", "a"}, Action::kBadOption, "--list and --quiet cannot be used together"},
      {{"-t"}, Action::kBadOption, "--test needs an archive name or pattern"},
      {{"-l", "--"}, Action::kBadOption, "--list needs an archive name or pattern"},
      {{"--json", "-q"}, Action::kBadOption, "--json needs an archive name or pattern"},
      {{"-n"}, Action::kRun, ""},  // the usage, as without any argument
      {{"-I", "2A", "a"}, Action::kBadOption, "-I 2A: an id is 8 hexadecimal digits, with * and ? allowed"},
      {{"--exclude", "a.awd", "b.awd"}, Action::kBadOption,
       "--exclude a.awd: an id is 8 hexadecimal digits, with * and ? allowed"},
      {{"--include=123456789*", "a"}, Action::kBadOption, "--include 123456789*: an id is 8"},
      {{"-rk", "--progress", "-q", "a"}, Action::kRun, ""},
      {{"-p", "-I", "0000002A", "a"}, Action::kRun, ""},
      {{"--stdout", "-x", "*", "-I", "0000002?", "--progress", "a"}, Action::kRun, ""},
      {{"-p", "a"}, Action::kBadOption, "--stdout needs -I ID to choose the sample"},
      {{"-pI", "0000002A"}, Action::kBadOption, "--stdout needs an archive name"},
      {{"-p", "-I", "0000002A", "a", "b"}, Action::kBadOption,
       "--stdout writes one sample of one archive, but 2 archive names or patterns were given"},
      {{"-pt", "-I", "0000002A", "a"}, Action::kBadOption, "--stdout and --test cannot be used together"},
      {{"-p", "--json", "-I", "0000002A", "a"}, Action::kBadOption, "--stdout and --json cannot be used together"},
      {{"-rp", "-I", "0000002A", "a"}, Action::kBadOption, "--stdout and --recursive cannot be used together"},
      {{"-kp", "-I", "0000002A", "a"}, Action::kBadOption, "--stdout and --keep-going cannot be used together"},
      {{"-p", "-dout", "-I", "0000002A", "a"}, Action::kBadOption, "--stdout and --output-dir cannot be used together"},
      {{"-pn", "-I", "0000002A", "a"}, Action::kBadOption, "--stdout and --no-clobber cannot be used together"},
      {{"-p", "--html", "p.html", "-I", "0000002A", "a"}, Action::kBadOption,
       "--stdout and --html cannot be used together"},
      {{"--progress=yes", "a"}, Action::kBadOption, "--progress takes no value"},
      {{"--recursive=1", "a"}, Action::kBadOption, "--recursive takes no value"},
  };
  // Only the action and the fault text are compared here; the other fields of a rejected line are
  // left unpinned.
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    const std::string what = testing::PrintToString(c.args);
    EXPECT_EQ(line.action, c.action) << what;
    // An empty expected fault demands an empty fault. Otherwise only a prefix is compared, so
    // "--include 123456789*: an id is 8" matches the longer message that follows it.
    EXPECT_EQ(c.fault.empty() ? line.fault : line.fault.substr(0, c.fault.size()), c.fault) << what;
  }
}

// Windows' habits, on every system by the parser's flag: "/?" is help there and a pattern elsewhere; a '"' left
// in an argument by a backslash before a closing quote ("C:\dir\" -d out) is a fault there and a name elsewhere.
TEST(CommandLine, WindowsHabits) {
  // Each expected quote fault is built from the offending argument, then this text, then the two
  // spellings it suggests, such as "C:\dir" or "C:\dir\\".
  const std::string quoteRule = ": a backslash before a closing quote escapes the quote; write ";
  struct {
    std::vector<std::string> args;
    bool windows;
    Action action;
    std::string fault;
    std::vector<std::string> patterns;
  } const cases[] = {
      {{"/?"}, true, Action::kHelp, "", {}},
      {{"a.awd", "/?", "--frob"}, true, Action::kHelp, "", {"a.awd"}},
      {{"/?"}, false, Action::kRun, "", {"/?"}},
      {{"--", "/?"}, true, Action::kRun, "", {"/?"}},
      {{"/?x", "/h"}, true, Action::kRun, "", {"/?x", "/h"}},
      {{"C:\\dir\" -d out"}, true, Action::kBadOption,
       "C:\\dir\" -d out" + quoteRule + "\"C:\\dir\" or \"C:\\dir\\\\\"", {}},
      {{"-d", "C:\\out\" a.awd"}, true, Action::kBadOption,
       "C:\\out\" a.awd" + quoteRule + "\"C:\\out\" or \"C:\\out\\\\\"", {}},
      {{"--output-dir=D:\\x\"", "a.awd"}, true, Action::kBadOption, "D:\\x\"" + quoteRule, {}},
      {{"--", "say \"hi\".awd"}, true, Action::kBadOption, "say \"hi\".awd" + quoteRule + "\"say \" or", {}},
      {{"--help", "C:\\dir\" x"}, true, Action::kHelp, "", {}},  // the first that decides the run wins
      {{"say \"hi\".awd", "-d", "a\"b"}, false, Action::kRun, "", {"say \"hi\".awd"}},
  };
  for (const auto& c : cases) {
    // The second argument chooses the Windows rules apart from the host system, so both rule sets
    // are tested on every machine.
    const CommandLine line = ParseCommandLine(c.args, c.windows);
    const std::string what = testing::PrintToString(c.args) + (c.windows ? " on Windows" : " on Linux");
    EXPECT_EQ(line.action, c.action) << what;
    // Unlike the previous test, an empty expected fault turns this into a comparison of two empty
    // strings, so rows without a fault check no fault text.
    EXPECT_EQ(line.fault.substr(0, c.fault.size()), c.fault) << what;
    // Patterns are pinned only for lines that are not rejected.
    if (c.action != Action::kBadOption) {
      EXPECT_EQ(line.patterns, c.patterns) << what;
    }
  }
}

TEST(CommandLine, FlagsOfTheArchiverHabits) {
  const CommandLine line = ParseCommandLine({"-rk", "--progress", "a"});
  // "-rk" bundles recursive and keep-going. toStdout stays false because neither -p nor --stdout
  // is given.
  EXPECT_TRUE(line.recursive && line.keepGoing && line.progress && !line.toStdout);
  // The bad value comes after --stdout. The checks below show that toStdout is still set and the
  // fault names only --keep-going.
  const CommandLine piped = ParseCommandLine({"--stdout", "--include", "0000002A", "--keep-going=no", "a"});
  EXPECT_TRUE(piped.toStdout);
  // Compared whole rather than by prefix, so nothing may follow "takes no value".
  EXPECT_EQ(piped.fault, "--keep-going takes no value");
  const CommandLine longForms = ParseCommandLine({"--recursive", "--keep-going", "a"});
  EXPECT_TRUE(longForms.recursive && longForms.keepGoing);
}

}  // namespace
}  // namespace tarnwell
