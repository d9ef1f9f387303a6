// The command line: patterns of archives to work on, and the options that choose what is done with them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"

namespace tarnwell {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kBadOption };
  Action action = Action::kRun;
  std::string fault;  // for kBadOption: what was wrong, as one line in the program's words

  std::vector<std::string> patterns;
  bool list = false;
  bool json = false;
  bool test = false;
  bool quiet = false;
  bool noClobber = false;
  bool recursive = false;  // -r: every folder below each pattern's folder too
  bool keepGoing = false;  // -k: an error ends only the archive it happened in
  bool toStdout = false;   // -p: the one sample chosen goes to standard output as a WAV file
  bool progress = false;   // --progress: a progress line on a terminal besides the usual lines
  std::optional<std::string> outputDir;
  std::vector<std::string> include;  // id patterns, checked
  std::vector<std::string> exclude;
  std::optional<std::string> html;   // the audition page to write
  std::optional<std::string> names;  // the names file to read
};

// Parses args (the command line without the program's name). Options may come anywhere before "--", which
// makes every argument after it a pattern; a lone "-" is a pattern, and so is anything else that does not start
// with "-". Values may be joined ("-dDIR", "--output-dir=DIR") or follow as the next argument, and short flags
// may be bundled ("-lq"). Flags take no value ("--list=no" is a fault).
//
// The arguments are read in order, and the first that decides the run wins: -h/--help gives kHelp, --version
// gives kVersion, and an unknown option, a missing, empty or bad value gives kBadOption, whatever follows.
// Otherwise options that cannot go together, a listing, test or JSON run without a pattern, and -p without
// exactly one pattern or without -I, give kBadOption.
//
// With Windows' habits (windows, as the system's own command line has them): "/?" as a whole argument asks for
// help as -h does, and an argument that holds a '"' is a fault, since no path can hold one: it comes of a
// backslash before a closing quote ("C:\dir\"), which escapes the quote and runs on into the next arguments.
CommandLine ParseCommandLine(const std::vector<std::string>& args, bool windows = kWindowsCommandLine);

// What follows every fault on standard error: "Try 'tarnwell --help'."
inline constexpr const char* kTryHelp = "Try 'tarnwell --help'.";

// The list of options, one line each, and where the output goes: what --help shows after the usage line.
std::string OptionsHelp();

}  // namespace tarnwell
