// The driver: the program's main sequence over its command line. It prints the banner, walks the files that
// each pattern matches, identifies and announces every archive and has it extracted. It is the one place that
// catches the library's errors: an error that escapes an archive ends the run with the line
// "<kind>: <message>" and exit code 1.
#pragma once

#include <string>
#include <vector>

#include <memory>

#include "archive/directory.h"
#include "archive/identify.h"
#include "archive/wrapper.h"
#include "audio/wav_writer.h"
#include "bank/passes.h"
#include "bank/sample_record.h"
#include "platform/console.h"
#include "compression/decompression_stream.h"
#include "platform/file_search.h"
#include "platform/file_stream.h"
#include "streams/stream.h"

namespace tarnwell {

// Runs the tool over args (the command line without the program name) and returns the exit code. Expects the
// message table to be loaded. Standard output goes to console, words of warning and detail to errors; a
// progress line is shown only when errorsOnTerminal says that errors is an interactive terminal. The first form
// uses the program's standard error.
int RunDriver(const std::vector<std::string>& args, TConsole& console);
int RunDriver(const std::vector<std::string>& args, TConsole& console, TConsole& errors, bool errorsOnTerminal);

// What an archive holds for extraction: its directory, the bank state of its two tables and the regions of the
// three passes.
struct ArchiveContents {
  Directory directory;
  BankState bank;
  PassRegions regions{};
};

// Reads the header and the directory from where archive stands (its start) and parses the two bank tables.
// Errors of the archive's content escape.
ArchiveContents ReadArchiveContents(TStream& archive, const std::string& archiveName);

// The work on one open archive stream, from its header to its last pass: reads the header and the directory,
// parses the two bank tables and runs passes 1, 2 and 3, each writing every sample into a folder named after
// archiveName, through writer. The directory and the bank state live only for the call. Errors of the archive's
// content escape.
void ExtractArchive(TStream& archive, const std::string& archiveName, WavWriter& writer);

// The streams of one archive, released in a fixed order before the next match.
struct ArchiveStreams {
  // The windowed stream of a compressed archive. It comes before the archive stream that borrows it, so that an
  // error that unwinds the state frees the borrower first.
  std::unique_ptr<TWrapper> wrapper;
  std::unique_ptr<TStream> archiveStream;
  TDecompressionStream* inflater = nullptr;  // the archive stream of a compressed archive
};

// Sets up the archive stream of match, identified as kind, from its file opened for identification: a plain
// archive is read through the file itself, a compressed one through a window over the file opened afresh and
// the decompressing stream.
ArchiveStreams OpenArchiveStreams(const TSearchRec& match, ArchiveKind kind, std::unique_ptr<TFileStream> file);

// Opens, identifies and extracts one match of the search as a run without options does; the file is opened
// where the search found it (its Path). A match that cannot be opened is reported and skipped; a file that is no
// archive is skipped without a word. Errors of an archive's content escape to the caller.
void ProcessMatch(const TSearchRec& match, TConsole& console);

}  // namespace tarnwell
