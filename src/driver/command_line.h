// The command line: patterns of archives to work on, and the options that choose what is done with them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarnwell {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kBadOption };
  Action action = Action::kRun;
  std::string fault;  // for kBadOption: what was wrong, as one line for the user

  std::vector<std::string> patterns;
  bool list = false;
  bool json = false;
  bool test = false;
  bool quiet = false;
  bool noClobber = false;
  std::optional<std::string> outputDir;
  std::vector<std::string> include;  // id patterns, checked
  std::vector<std::string> exclude;
};

// Parses args (the command line without the program's name). Options may come anywhere before "--", which
// makes every argument after it a pattern; a lone "-" is a pattern. Values may be joined ("-dDIR",
// "--output-dir=DIR") and short flags bundled ("-lq"). An unknown option, a missing or bad value, or options
// that cannot go together give kBadOption; -h/--help and --version win over everything else.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The list of options, one line each, and where the output goes: what --help shows after the usage line.
std::string OptionsHelp();

}  // namespace tarnwell
