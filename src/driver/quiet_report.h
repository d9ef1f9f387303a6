// A quiet run (-q): no line per sample and no banner. Standard output has the archives that could not be opened,
// the verdicts of a test that are not "whole", the line of an error that ended the run (or with -k an archive)
// and one summary line at the end that counts what went wrong too; standard error one warning for each archive
// whose samples lacked data (how many, and the bytes missing). The driver adds the progress line on a terminal
// (progress_report.h).
#pragma once

#include <string>

#include "driver/diagnostics.h"
#include "driver/reporter.h"
#include "platform/console.h"

namespace tarnwell {

class TQuietReport : public TReporter {
 public:
  // where: the folder named in the extraction's summary ("the working folder" when none was given).
  TQuietReport(TConsole& out, TDiagnostics& diagnostics, std::string where)
      : out_(out), diagnostics_(diagnostics), where_(std::move(where)) {}

  bool KeepsSamples() const override { return true; }
  void ArchiveNotOpened(const ArchiveReport& archive) override;
  void ArchiveStarted(const ArchiveReport& archive, const RunTally& tally) override;
  void SampleWritten(const SampleEnd& sample, const RunTally& tally) override;
  void SampleTested(const SampleEntry& entry, const RunTally& tally) override;
  void ArchiveTested(const ArchiveReport& archive) override;
  void ArchiveFailed(const ArchiveReport& archive) override;
  void ArchiveEnded(const ArchiveReport& archive) override;
  void RunFailed(const ErrorReport& error, const ArchiveReport* archive) override;
  void ExtractionEnded(const RunTally& tally) override;
  void TestEnded(const RunTally& tally) override;

 private:
  TConsole& out_;
  TDiagnostics& diagnostics_;
  // The warning of an archive whose samples lacked data, told when the archive ends.
  void WarnCutShort(const ArchiveReport& archive);

  const std::string where_;
  std::uint64_t cutShort_ = 0;      // the archive's samples whose data was cut short so far
  std::uint64_t bytesMissing_ = 0;  // and the bytes they lacked
};

}  // namespace tarnwell
