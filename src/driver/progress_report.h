// The progress line on a terminal (-q, --progress): a reporter that passes every event on to the form the run
// is told in and keeps one line on standard error up to date:
//
//    42%  1234/5000+ samples  music/sfx.awd  12.3 MB/s
//
// the share of the run's coded bytes done, the samples done of those known, the archive in work and the coded
// megabytes (10^6 bytes) a second since the run began. It never takes more than the columns the terminal gives
// it (TDiagnostics::ProgressColumns): the archive's name is cut from its start first, then the words go. It is
// put up at most once per interval of TDiagnostics (a tenth of a second), and taken away before the end of the
// run and before an error line.
//
// How much is to do is known only as the archives' tables are read. The files found are known up front by
// number and size, so the coded bytes of the archives not yet read are estimated from their sizes: at the rate
// of coded bytes to file bytes of the archives read so far (1 before the first). "+" after the samples known
// says that files are still unread.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "driver/diagnostics.h"
#include "driver/reporter.h"

namespace tarnwell {

// What the line shows.
struct ProgressFigures {
  unsigned percent = 0;           // 0 to 100
  std::uint64_t samplesDone = 0;
  std::uint64_t samplesKnown = 0;
  bool moreToRead = false;        // files not yet read may hold more samples
  std::string archive;            // the archive in work, where it was found
  double megabytesPerSecond = 0;  // coded data
};

// The coded bytes of the whole run as far as tally tells: those of the archives read, and an estimate for the
// files not yet read (see above).
std::uint64_t EstimatedCodedBytes(const RunTally& tally);

// The figures of tally, seconds after the run began, with archive in work.
ProgressFigures FiguresOf(const RunTally& tally, const std::string& archive, double seconds);

// The line in at most columns columns.
std::string ProgressLine(const ProgressFigures& figures, std::size_t columns);

class TProgressReport : public TReporter {
 public:
  // Passes every event on to form, and shows the line through diagnostics.
  TProgressReport(TReporter& form, TDiagnostics& diagnostics) : form_(form), diagnostics_(diagnostics) {}

  bool KeepsSamples() const override { return form_.KeepsSamples(); }
  void RunStarted() override;
  void ArchiveNotOpened(const ArchiveReport& archive) override;
  void ArchiveStarted(const ArchiveReport& archive, const RunTally& tally) override;
  void SampleStarted(const SampleStart& sample) override { form_.SampleStarted(sample); }
  void SampleWritten(const SampleEnd& sample, const RunTally& tally) override;
  void SampleTested(const SampleEntry& entry, const RunTally& tally) override;
  void ArchiveListed(const ArchiveReport& archive) override;
  void ArchiveTested(const ArchiveReport& archive) override;
  void ArchiveFailed(const ArchiveReport& archive) override { form_.ArchiveFailed(archive); }
  void ArchiveEnded(const ArchiveReport& archive) override;
  void RunFailed(const ErrorReport& error, const ArchiveReport* archive) override;
  void ExtractionEnded(const RunTally& tally) override;
  void ListEnded(const Totals& totals) override;
  void TestEnded(const RunTally& tally) override;

 private:
  // Puts the line up when it is due.
  void Update();

  TReporter& form_;
  TDiagnostics& diagnostics_;
  std::chrono::steady_clock::time_point began_ = std::chrono::steady_clock::now();
  const RunTally* tally_ = nullptr;  // the runner's, known from the first archive on
  std::string archive_;
};

}  // namespace tarnwell
