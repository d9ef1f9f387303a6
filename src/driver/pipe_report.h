// The run of -p told on standard error alone, since standard output carries the sample's WAV file: the files
// that could not be opened and the samples whose data was cut short. The session tells the errors.
#pragma once

#include "driver/diagnostics.h"
#include "driver/reporter.h"

namespace tarnwell {

class TPipeReport : public TReporter {
 public:
  explicit TPipeReport(TDiagnostics& diagnostics) : diagnostics_(diagnostics) {}

  void ArchiveNotOpened(const ArchiveReport& archive) override;
  void ArchiveStarted(const ArchiveReport&, const RunTally&) override {}
  void SampleWritten(const SampleEnd& sample, const RunTally& tally) override;
  void SampleTested(const SampleEntry&, const RunTally&) override {}
  void ArchiveEnded(const ArchiveReport&) override {}
  void RunFailed(const ErrorReport&, const ArchiveReport*) override {}

 private:
  TDiagnostics& diagnostics_;
};

}  // namespace tarnwell
