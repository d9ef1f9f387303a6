// One run over the matches of the command line's patterns: for every archive, extraction, a listing or a test,
// as the options choose, with what each prints and the exit code they give. Extraction is what the program does
// without options: the banner, then per archive its announcement, the writer's lines and an empty line.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/directory.h"
#include "archive/identify.h"
#include "audio/output_place.h"
#include "audio/wav_writer.h"
#include "bank/id_selection.h"
#include "bank/passes.h"
#include "driver/output_places.h"
#include "driver/command_line.h"
#include "driver/diagnostics.h"
#include "driver/json_report.h"
#include "driver/run_report.h"
#include "platform/console.h"
#include "streams/errors.h"
#include "compression/decompression_stream.h"
#include "platform/file_search.h"
#include "platform/file_stream.h"

namespace tarnwell {

class TSession : public TSampleListener {
 public:
  // A run over the options of line.
  TSession(const CommandLine& line, TConsole& out, TDiagnostics& diagnostics);
  TSession(const TSession&) = delete;
  TSession& operator=(const TSession&) = delete;

  // Walks every pattern and ends with the summaries the mode asks for; returns the exit code. An error that
  // ends an extraction escapes; listing and testing go on with the next archive.
  int Run();
  // Processes one match. A match that cannot be opened is reported and skipped, one that is no archive is
  // skipped without a word. In extraction an error of the archive's content escapes.
  void ProcessMatch(const TSearchRec& match);
  // Reports error, which ended the run, with the archive in work when there was one; then the summaries.
  // Returns the exit code, 1.
  int EndWithError(const Exception& error);

  void SampleStarted(const SampleStart& sample) override;
  void SampleEnded(const SampleEnd& sample) override;

 private:
  bool TextLines() const { return !line_.quiet && !line_.json; }
  void ProcessArchive(const TSearchRec& match, ArchiveKind kind, std::unique_ptr<TFileStream> file);
  // The mode's work on an archive whose streams are open.
  void Work(const TSearchRec& match, TStream& stream, TDecompressionStream* inflater);
  // Test mode: reads the rest of the archive and notes what makes it cut short.
  void CheckWhole(const TSearchRec& match, const Directory& directory, TStream& stream,
                  TDecompressionStream* inflater);
  // What the mode prints for an archive after its work, before the empty line that closes it.
  void CloseArchive();
  // The archive is done: its report goes with the others into the JSON document.
  void StoreReport();
  // The end of the run: the JSON document, or the totals or summary line that the mode prints.
  void Finish();
  // The progress line of a quiet run: archives, samples and bytes so far.
  void ShowProgress();

  const CommandLine& line_;
  const RunMode mode_;
  TConsole& out_;
  TDiagnostics& diagnostics_;
  TTestOutput testOutput_;
  TKeepingOutput keepingOutput_;
  std::string outputRoot_;  // where the pass folders go, ending in a separator; empty for the working folder
  IdSelection selection_;
  std::unique_ptr<WavWriter> writer_;

  bool inArchive_ = false;  // current_ is an archive at work
  ArchiveReport current_;
  std::vector<ArchiveReport> reports_;  // for the JSON document
  std::optional<ErrorReport> runError_;
  Totals totals_;
  std::uint64_t archivesSeen_ = 0;
  std::uint64_t samplesDone_ = 0;
  std::uint64_t written_ = 0;
  std::uint64_t keptFiles_ = 0;
  std::uint64_t failed_ = 0;
  std::uint64_t bytesWritten_ = 0;
  std::uint64_t verdicts_[3] = {};  // whole, cut short, damaged
  int exitCode_ = 0;
};

}  // namespace tarnwell
