// The driver: the program's main sequence over its command line. It prints the banner or the usage, chooses the
// mode's runner and the form of its report from the options, and has the session walk the matching files. It
// is the one place that catches the library's errors: an error that escapes an archive ends the run with the
// line "<kind>: <message>" and exit code 1.
#pragma once

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/file_search.h"

namespace tarnwell {

// Runs the tool over args (the command line without the program name) and returns the exit code. Expects the
// message table to be loaded. Standard output goes to console, words of warning and detail to errors; a
// progress line is shown only when errorsOnTerminal says that errors is an interactive terminal. The first form
// uses the program's standard error.
//
// consoleOfItsOwn says that the program runs in a console window of its own that a person sees (started from
// Explorer; see ConsoleOfItsOwn): then a run without an archive shows the options after the usage line, and an
// extraction that wrote files ends with the full path of where they are, on errors.
int RunDriver(const std::vector<std::string>& args, TConsole& console, bool consoleOfItsOwn);
int RunDriver(const std::vector<std::string>& args, TConsole& console, TConsole& errors, bool errorsOnTerminal,
              bool consoleOfItsOwn = false);

// Opens, identifies and extracts one match of the search as a run without options does, printing to console;
// the file is opened where the search found it (its Path). A match that cannot be opened is reported and
// skipped; a file that is no archive is skipped without a word. Errors of an archive's content escape.
void ProcessMatch(const TSearchRec& match, TConsole& console);

}  // namespace tarnwell
