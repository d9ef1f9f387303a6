// What a run tells, event by event, in the order things happen; one form each for text lines (text_report.h),
// a quiet run (quiet_report.h) and the JSON document (json_report.h). The runners of the modes (extract_run.h,
// list_run.h, test_run.h) and the session that walks the archives call these; a reporter prints, and decides
// nothing about the run. Every event but those of the samples comes on the session's thread; the events of the
// samples come on the thread that carries out the writer's effects, while the session waits.
//
// Words of warning and detail on standard error that every form shares (a pattern that matches nothing, the
// system's reason for an error) are the session's; what a form adds goes through the TDiagnostics it is given.
#pragma once

#include <string>

#include "audio/output_place.h"
#include "driver/run_report.h"

namespace tarnwell {

class TReporter {
 public:
  virtual ~TReporter() = default;

  // Whether the reporter wants each archive's samples planned into its report even when nothing else needs
  // them (an extraction keeps nothing of its samples for text lines).
  virtual bool KeepsSamples() const { return false; }

  // Before the first archive.
  virtual void RunStarted() {}
  // A file the pattern matched could not be opened; archive.error says why.
  virtual void ArchiveNotOpened(const ArchiveReport& archive) = 0;
  // An archive was identified and is about to be worked on.
  virtual void ArchiveStarted(const ArchiveReport& archive, const RunTally& tally) = 0;

  // Extraction: a sample's file is about to be made, and it has been made (or kept).
  virtual void SampleStarted(const SampleStart& sample) { (void)sample; }
  virtual void SampleWritten(const SampleEnd& sample, const RunTally& tally) = 0;
  // Test: a sample has been decoded; entry holds its outcome.
  virtual void SampleTested(const SampleEntry& entry, const RunTally& tally) = 0;

  // List: an archive's plan (or the error that kept it from one).
  virtual void ArchiveListed(const ArchiveReport& archive) { (void)archive; }
  // Test: the verdict on an archive.
  virtual void ArchiveTested(const ArchiveReport& archive) { (void)archive; }
  // An error ended the work on archive (archive.error says which), and the run goes on with the next one (-k).
  virtual void ArchiveFailed(const ArchiveReport& archive) { (void)archive; }
  // The work on an archive is over, whatever became of it.
  virtual void ArchiveEnded(const ArchiveReport& archive) = 0;

  // An error ended the run: within archive (whose error is set), or before any archive when archive is null.
  virtual void RunFailed(const ErrorReport& error, const ArchiveReport* archive) = 0;

  // The end of the run, after its last archive or its error, one for each mode.
  virtual void ExtractionEnded(const RunTally& tally) { (void)tally; }
  virtual void ListEnded(const Totals& totals) { (void)totals; }
  virtual void TestEnded(const RunTally& tally) { (void)tally; }
};

}  // namespace tarnwell
