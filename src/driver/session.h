// One run over the matches of the command line's patterns: the walk that every mode shares. For each match the
// session opens the file, identifies it, sets up the archive stream, reads the header, the directory and the
// bank tables, plans the extraction, and hands the archive to the mode's runner; the reporter hears of each
// step. The session holds the policy for errors: a file that cannot be opened is reported and skipped, one that
// is no archive is skipped without a word, and an error of an archive's content either ends the run (when the
// runner says so) or is noted in the archive's report.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/identify.h"
#include "archive/wrapper.h"
#include "bank/id_selection.h"
#include "driver/diagnostics.h"
#include "driver/reporter.h"
#include "driver/run_report.h"
#include "driver/runner.h"
#include "driver/sample_names.h"
#include "platform/file_search.h"
#include "platform/file_stream.h"
#include "streams/errors.h"
#include "streams/stream.h"

namespace tarnwell {

// The streams of one archive, released in a fixed order before the next match.
struct ArchiveStreams {
  // The window over the file of a compressed archive. It comes before the archive stream that borrows it, so
  // that an error that unwinds the state frees the borrower first.
  std::unique_ptr<TStream> window;
  std::unique_ptr<TStream> archiveStream;
  TDecompressionStream* inflater = nullptr;  // the archive stream of a compressed archive
};

// Sets up the archive stream of the file at path, identified as kind, from the file opened for identification:
// a plain archive is read through the file itself, a compressed one through a window over the file opened afresh
// and the decompressing stream. size is the file's size as the search reported it.
ArchiveStreams OpenArchiveStreams(const std::string& path, std::int64_t size, ArchiveKind kind,
                                  std::unique_ptr<TFileStream> file);

// What the session is told by the command line: where the output folders go and which samples are chosen
// (what the plan of every archive is made with), and how strict its exit code is.
struct SessionOptions {
  std::string outputRoot;  // ending in a separator; empty for the working folder
  IdSelection selection;
  // In the modes that are the program's own (a listing, a test, JSON, a selection of samples, -r, -k, -p), the
  // exit code is 0 only when every pattern matched, every match was opened and was an archive, and a selection
  // chose some sample; each shortfall is a line on standard error and exit code 1. Without them a run keeps the
  // plain extraction's rule: what cannot be found or opened is skipped.
  bool strictExit = false;
  // Names for the samples, from a names file; none without one.
  TSampleNames names;
  // -r: each pattern is matched in its folder and every folder below it, and a folder stands for all its files.
  // An archive's output folders go under outputRoot in the folder that it has below the pattern's folder.
  bool recursive = false;
};

class TSession {
 public:
  TSession(TRunner& runner, TReporter& reporter, TDiagnostics& diagnostics, SessionOptions options);

  // Searches every pattern, walks what they found and ends the run; returns the exit code. The searches are
  // made before the first archive is opened: the run works on the files that were there when it started (its
  // own output never becomes its input) and knows up front how many there are and how large. An error that
  // ends the run escapes (hand it to EndWithError); otherwise the runner's reports and the end of the run are
  // told.
  int Run(const std::vector<std::string>& patterns);
  // Processes one match of the search: opened where the search found it (its Path).
  void ProcessMatch(const TSearchRec& match);
  // Works on one archive whose streams are open: path is where it was found, name its bare name, relativeFolder
  // the folder below the output root that its output folders go in (empty, or ending in a separator). What the
  // program does for every archive it identifies; an error of its content escapes when the runner ends the run
  // with it.
  void ProcessArchive(const std::string& path, const std::string& name, std::int64_t size, ArchiveKind kind,
                      ArchiveStreams streams, const std::string& relativeFolder = {});
  // Reports error, which ended the run, with the archive in work when there was one; then the end of the run.
  // Returns the exit code, 1.
  int EndWithError(const Exception& error);

 private:
  // The end of the run: the runner's summaries.
  int Finish();

  TRunner& runner_;
  TReporter& reporter_;
  TDiagnostics& diagnostics_;
  // A shortfall that a strict run counts as a failure: told on standard error, and exit code 1 when strict.
  void Shortfall(const std::string& warning);
  // The warning for a pattern that matched no file.
  std::string NoMatchWarning(const std::string& pattern) const;

  const SessionOptions options_;
  bool inArchive_ = false;  // current_ is an archive at work
  std::uint64_t chosen_ = 0;  // samples chosen in all the archives so far
  ArchiveReport current_;
  int exitCode_ = 0;
};

}  // namespace tarnwell
