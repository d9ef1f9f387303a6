// The run in text lines on standard output, as the program prints without options: the banner, for every
// archive its announcement, a line per sample (extraction and test) or its listing, and an empty line; the
// verdicts and totals of a test or a listing; and the line of an error that ended the run.
#pragma once

#include "driver/diagnostics.h"
#include "driver/reporter.h"
#include "platform/console.h"

namespace tarnwell {

class TTextReport : public TReporter {
 public:
  TTextReport(TConsole& out, TDiagnostics& diagnostics) : out_(out), diagnostics_(diagnostics) {}

  void RunStarted() override;
  void ArchiveNotOpened(const ArchiveReport& archive) override;
  void ArchiveStarted(const ArchiveReport& archive, const RunTally& tally) override;
  void SampleStarted(const SampleStart& sample) override;
  void SampleWritten(const SampleEnd& sample, const RunTally& tally) override;
  void SampleTested(const SampleEntry& entry, const RunTally& tally) override;
  void ArchiveListed(const ArchiveReport& archive) override;
  void ArchiveTested(const ArchiveReport& archive) override;
  void ArchiveFailed(const ArchiveReport& archive) override;
  void ArchiveEnded(const ArchiveReport& archive) override;
  void RunFailed(const ErrorReport& error, const ArchiveReport* archive) override;
  void ListEnded(const Totals& totals) override;
  void TestEnded(const RunTally& tally) override;

 private:
  TConsole& out_;
  TDiagnostics& diagnostics_;
};

// "<kind>: <message>" on a line of its own, started afresh when a line was in progress: how an error that ends
// the run shows on standard output.
void PrintErrorLine(TConsole& out, const ErrorReport& error);

// "Tested N archives, S samples: W whole, C cut short, D damaged"
std::string TestSummary(const RunTally& tally);

}  // namespace tarnwell
