// The JSON document of --json: the mode, the output folder, one object per archive with its samples, totals
// and error, and the run's totals. Standard output holds the document and nothing else; it is printed whole at
// the end of the run.
//
// File names are byte strings. A text that is valid UTF-8 goes out as it stands; any other keeps its place with
// each byte that is not part of valid UTF-8 replaced by U+FFFD, and a second member named like it with "Hex"
// appended ("path" and "pathHex") holds its exact bytes as lower-case hexadecimal digits. Nothing is lost, and
// the document is always valid JSON.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/diagnostics.h"
#include "driver/reporter.h"
#include "driver/run_report.h"
#include "platform/console.h"

namespace tarnwell {

// True when text is valid UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view text);

// The document, indented by two spaces, with a line end after it. runError is an error that ended the run
// outside any archive.
std::string JsonReport(RunMode mode, const std::optional<std::string>& outputDir,
                       const std::vector<ArchiveReport>& archives, const std::optional<ErrorReport>& runError);

// Gathers the archives' reports as the run goes and prints the document when it ends.
class TJsonReport : public TReporter {
 public:
  TJsonReport(TConsole& out, TDiagnostics& diagnostics, RunMode mode, std::optional<std::string> outputDir)
      : out_(out), diagnostics_(diagnostics), mode_(mode), outputDir_(std::move(outputDir)) {}

  bool KeepsSamples() const override { return true; }
  void ArchiveNotOpened(const ArchiveReport& archive) override { archives_.push_back(archive); }
  void ArchiveStarted(const ArchiveReport&, const RunTally&) override {}
  void SampleWritten(const SampleEnd& sample, const RunTally& tally) override;
  void SampleTested(const SampleEntry& entry, const RunTally& tally) override;
  void ArchiveEnded(const ArchiveReport& archive) override { archives_.push_back(archive); }
  void RunFailed(const ErrorReport& error, const ArchiveReport* archive) override;
  void ExtractionEnded(const RunTally&) override { Print(); }
  void ListEnded(const Totals&) override { Print(); }
  void TestEnded(const RunTally&) override { Print(); }

 private:
  void Print();

  TConsole& out_;
  TDiagnostics& diagnostics_;
  const RunMode mode_;
  const std::optional<std::string> outputDir_;
  std::vector<ArchiveReport> archives_;
  std::optional<ErrorReport> runError_;
};

}  // namespace tarnwell
