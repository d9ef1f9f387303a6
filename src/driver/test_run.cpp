/*
 * Runs the test mode. Work decodes each planned sample through a WavWriter whose output is
 * nowhere_, with this object as the writer's listener; SampleEnded tallies the bytes and fills the
 * archive's sample entry. CheckWhole then notes in the report what makes the archive cut short.
 * Close counts the report's verdict and fails the run when it is not whole, and Finish hands the
 * tally to the reporter.
 */
#include "driver/test_run.h"

#include "bank/extraction.h"
#include "driver/human_format.h"

namespace tarnwell {
TTestRun::TTestRun(TReporter& reporter)
    : TRunner(reporter), writer_(std::make_unique<WavWriter>(nowhere_, this)) {}

void TTestRun::Work(ArchiveWork& work) {
  // Points into the session's report for this archive, so that SampleEnded can fill its entries
  // while RunPlan runs.
  current_ = &work.report;
  RunPlan(work.plan, work.bank, work.stream, *writer_);
  CheckWhole(work);
}

void TTestRun::CheckWhole(ArchiveWork& work) {
  ArchiveReport& report = work.report;
  std::uint64_t lacking = 0, missing = 0;
  for (const SampleEntry& sample : report.samples) {
    if (sample.bytesMissing == 0) continue;
    ++lacking;
    missing += sample.bytesMissing;
  }
  if (lacking > 0) {
    report.cutShort.push_back(LackingData(lacking, missing));
  }
  // A compressed archive is read to the end of its zlib stream, where its checksum is checked; a plain one ends
  // with its file.
  std::uint64_t contentEnd = static_cast<std::uint64_t>(work.fileSize);
  // The content's end is where the inflater stops after skipping to its end; for a plain archive
  // it is the file size.
  if (work.inflater != nullptr) contentEnd = static_cast<std::uint64_t>(work.inflater->SkipToEnd());
  std::uint64_t pastEnd = 0;
  for (std::uint32_t number = 1; number <= work.directory.entryCount; ++number) {
    // The offset is widened to 64 bits before the add, so offset plus size cannot wrap; with an
    // end of 1000, an entry at offset 900 with size 200 counts.
    if (std::uint64_t{work.directory.Offset(number)} + work.directory.Size(number) > contentEnd) ++pastEnd;
  }
  if (pastEnd > 0) {
    report.cutShort.push_back(Plural(pastEnd, "directory entry", "directory entries") + " past the end of the data");
  }
  if (work.inflater != nullptr && !work.inflater->ReachedStreamEnd()) {
    report.cutShort.push_back("the compressed data stops before the end of its zlib stream");
  }
}

void TTestRun::Close(ArchiveReport& report) {
  const ArchiveReport::Verdict verdict = report.TestVerdict();
  ++tally_.verdicts[static_cast<int>(verdict)];
  // Anything other than whole, whether cut short or damaged, makes the run's exit code a failure.
  if (verdict != ArchiveReport::Verdict::kWhole) Fail();
  reporter_.ArchiveTested(report);
}

void TTestRun::Finish() { reporter_.TestEnded(tally_); }

void TTestRun::SampleEnded(const SampleEnd& sample) {
  ++tally_.samples;
  tally_.codedDone += sample.codedBytes;
  if (sample.bytesMissing > 0) {
    ++tally_.cutShort;
    tally_.bytesMissing += sample.bytesMissing;
  }
  // Every sample counts in the tally, but only one whose key indexes the planned list updates its
  // entry and is reported.
  if (current_ == nullptr || sample.key >= current_->samples.size()) return;
  ++current_->finished;
  SampleEntry& entry = current_->samples[sample.key];
  entry.finished = true;
  entry.decoded = sample.decoded;
  entry.bytesMissing = sample.bytesMissing;
  reporter_.SampleTested(entry, tally_);
}

}  // namespace tarnwell
