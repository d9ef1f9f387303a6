// The driver: the program's main sequence over its command line. It prints the banner, walks the files that
// each pattern matches, identifies and announces every archive and has it extracted. It is the one place that
// catches the library's errors: an error that escapes an archive ends the run with the line
// "<kind>: <message>" and exit code 1.
#pragma once

#include <string>
#include <vector>

#include "bank/passes.h"
#include "platform/console.h"
#include "platform/file_search.h"
#include "platform/stream.h"

namespace tarnwell {

// Runs the tool over args (the command line without the program name) and returns the exit code. Expects the
// message table to be loaded.
int RunDriver(const std::vector<std::string>& args, TConsole& console);

// The work on one open archive stream, from its header to its last pass: reads the header and the directory,
// parses the two bank tables and runs passes 1, 2 and 3, each writing into a folder named after archiveName.
// The directory and the bank state live only for the call. Errors of the archive's content escape.
void ExtractArchive(TStream& archive, const std::string& archiveName, ExtractionRun& run, TConsole& console);

// Opens, identifies and processes one match of the search; the file is opened where the search found it (its
// Path). A match that cannot be opened is reported and skipped; a file that is no archive is skipped without a
// word. Errors of an archive's content escape to the caller. run holds what the extraction keeps for the whole
// run.
void ProcessMatch(const TSearchRec& match, ExtractionRun& run, TConsole& console);

}  // namespace tarnwell
