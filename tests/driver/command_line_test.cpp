#include "driver/command_line.h"

#include <gtest/gtest.h>

namespace tarnwell {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, FormsOfOptionsAndPatterns) {
  struct {
    std::vector<std::string> args;
    std::vector<std::string> patterns;
    bool list, quiet, test;
    std::optional<std::string> outputDir;
    std::vector<std::string> include, exclude;
  } const cases[] = {
      {{"-lq"}, {}, true, true, false, {}, {}, {}},  // rejected below: list and quiet; parsed here all the same
      {{"a.awd", "-t", "b.awd"}, {"a.awd", "b.awd"}, false, false, true, {}, {}, {}},
      {{"-dOUT", "a"}, {"a"}, false, false, false, "OUT", {}, {}},
      {{"--output-dir=OUT", "a"}, {"a"}, false, false, false, "OUT", {}, {}},
      {{"-d", "first", "-d", "last", "a"}, {"a"}, false, false, false, "last", {}, {}},
      {{"-d", "-l", "a"}, {"a"}, false, false, false, "-l", {}, {}},  // a value is taken as it stands
      {{"-I", "0000002A", "a.awd", "-I", "00001*", "-x0000100?", "b.awd"}, {"a.awd", "b.awd"}, false, false, false,
       {}, {"0000002A", "00001*"}, {"0000100?"}},
      {{"--exclude=*", "a"}, {"a"}, false, false, false, {}, {}, {"*"}},
      {{"-tq", "--", "-l", "--", "-"}, {"-l", "--", "-"}, false, true, true, {}, {}, {}},
      {{"-", "a"}, {"-", "a"}, false, false, false, {}, {}, {}},
  };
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
      {{"--frob", "-h"}, Action::kHelp, ""},  // help wins over everything else
      {{"-d", "--help"}, Action::kRun, ""},   // ... but a value is no option
      {{"--version", "-d"}, Action::kVersion, ""},
      {{"--", "--help"}, Action::kRun, ""},
      {{"-y"}, Action::kBadOption, "Unknown option -y"},
      {{"-ly", "a"}, Action::kBadOption, "Unknown option -y"},
      {{"--frob=3", "a"}, Action::kBadOption, "Unknown option --frob=3"},
      {{"a", "-1.awd"}, Action::kBadOption, "Unknown option -1.awd"},
      {{"--", "-1.awd"}, Action::kRun, ""},
      {{"a", "-d"}, Action::kBadOption, "--output-dir"},
      {{"-I"}, Action::kBadOption, "--include"},
      {{"-d", "", "a"}, Action::kBadOption, "--output-dir needs a folder name"},
      {{"-l", "-t", "a"}, Action::kBadOption, "--list and --test cannot be used together"},
      {{"-lq", "a"}, Action::kBadOption, "--list and --quiet cannot be used together"},
      {{"-I", "2A", "a"}, Action::kBadOption, "--include 2A: an id has 8 hexadecimal digits"},
      {{"-x", "a.awd", "b.awd"}, Action::kBadOption, "--exclude a.awd: '.' is no hexadecimal digit"},
      {{"-I", "123456789*", "a"}, Action::kBadOption, "--include 123456789*: an id has 8"},
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    const std::string what = testing::PrintToString(c.args);
    EXPECT_EQ(line.action, c.action) << what;
    EXPECT_EQ(line.fault.substr(0, c.fault.size()), c.fault) << what << ": " << line.fault;
  }
}

}  // namespace
}  // namespace tarnwell
