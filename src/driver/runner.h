// A mode of the program (extraction, listing, test) as the session runs it: what it does with each archive the
// session opens, whether an error of an archive ends the run, and what it reports at each archive's end and at
// the run's. One runner per mode, each in a file of its own (extract_run.h, list_run.h, test_run.h).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "archive/directory.h"
#include "bank/extraction_plan.h"
#include "bank/sample_record.h"
#include "compression/decompression_stream.h"
#include "driver/reporter.h"
#include "driver/run_report.h"
#include "streams/stream.h"

namespace tarnwell {

// What a runner is handed for an archive whose header, directory and bank tables were read and whose
// extraction was planned. report is the archive's, with its chosen samples when they were planned into it.
struct ArchiveWork {
  TStream& stream;                    // the archive stream, standing wherever the reading left it
  TDecompressionStream* inflater;     // the archive stream of a compressed archive, else nullptr
  std::int64_t fileSize;              // the size of the archive's file
  const Directory& directory;
  const BankState& bank;
  const ExtractionPlan& plan;
  ArchiveReport& report;
};

class TRunner {
 public:
  explicit TRunner(TReporter& reporter) : reporter_(reporter) {}
  virtual ~TRunner() = default;
  TRunner(const TRunner&) = delete;
  TRunner& operator=(const TRunner&) = delete;

  // Before the first archive: an error here ends the run before any archive is worked on.
  virtual std::optional<ErrorReport> Prepare() { return std::nullopt; }
  // Once the patterns have been searched, before the first archive: why the mode cannot work on that many files,
  // when it cannot (the run then ends at once with exit code 2, as for a bad command line).
  virtual std::optional<std::string> RefusesFiles(std::uint64_t files) const {
    (void)files;
    return std::nullopt;
  }
  // Whether the runner wants each archive's samples planned into its report.
  virtual bool PlansSamples() const { return reporter_.KeepsSamples(); }
  // The work on one archive. Errors of the archive's content escape.
  virtual void Work(ArchiveWork& work) = 0;
  // True when an error of an archive ends the whole run; otherwise the error is noted in the archive's report
  // and the run goes on with the next archive.
  virtual bool ErrorEndsRun() const { return false; }
  // An error that does not end the run ended the work on an archive: report.error says which.
  virtual void Stopped(ArchiveReport& report) { (void)report; }
  // After the work on an archive, whatever became of it, before the reporter hears that it ended.
  virtual void Close(ArchiveReport& report) { (void)report; }
  // The end of the run.
  virtual void Finish() = 0;

  RunTally& Tally() { return tally_; }
  // 1 once something the mode counts as a failure happened (2 for a request it cannot meet), else 0.
  int ExitCode() const { return exitCode_; }
  void Fail(int code = 1) { exitCode_ = std::max(exitCode_, code); }

 protected:
  TReporter& reporter_;
  RunTally tally_;

 private:
  int exitCode_ = 0;
};

}  // namespace tarnwell
