/*
 * Counts, per archive, the samples whose data was cut short and tells them as one warning when the
 * archive ends or an error ends the run. Other events print a line only for what went wrong, plus
 * the end summary. Each print to standard output first takes away the progress line.
 */
#include "driver/quiet_report.h"

#include "driver/human_format.h"
#include "driver/text_report.h"
#include "messages/message_table.h"

namespace tarnwell {

void TQuietReport::ArchiveNotOpened(const ArchiveReport& archive) {
  diagnostics_.ClearProgress();
  out_.PrintLn(Message(msgUnableToOpen), archive.name);
}

// The counts start afresh with each archive, so each warning covers one archive only.
void TQuietReport::ArchiveStarted(const ArchiveReport&, const RunTally&) { cutShort_ = bytesMissing_ = 0; }

void TQuietReport::SampleWritten(const SampleEnd& sample, const RunTally&) {
  if (sample.bytesMissing > 0) {
    ++cutShort_;
    bytesMissing_ += sample.bytesMissing;
  }
}

void TQuietReport::SampleTested(const SampleEntry& entry, const RunTally&) {
  if (entry.bytesMissing > 0) {
    ++cutShort_;
    bytesMissing_ += entry.bytesMissing;
  }
}

void TQuietReport::WarnCutShort(const ArchiveReport& archive) {
  if (cutShort_ == 0) return;
  diagnostics_.Warn(archive.name + ": " + Plural(cutShort_, "sample") + " cut short, " +
                    std::to_string(bytesMissing_) + " bytes missing (decoded as zeros)");
  // Reset after telling, so a later RunFailed for the same archive does not repeat the warning.
  cutShort_ = bytesMissing_ = 0;
}

// Quiet, a test names only the archives that are not whole.
void TQuietReport::ArchiveTested(const ArchiveReport& archive) {
  if (archive.TestVerdict() == ArchiveReport::Verdict::kWhole) return;
  diagnostics_.ClearProgress();
  out_.PrintLn(VerdictLine(archive));
}

void TQuietReport::ArchiveFailed(const ArchiveReport& archive) {
  diagnostics_.ClearProgress();
  // Expects archive.error to be set, as this event's contract says.
  PrintErrorLine(out_, *archive.error);
}

void TQuietReport::ArchiveEnded(const ArchiveReport& archive) { WarnCutShort(archive); }

void TQuietReport::RunFailed(const ErrorReport& error, const ArchiveReport* archive) {
  diagnostics_.ClearProgress();
  PrintErrorLine(out_, error);
  // With no archive the error came before any archive was worked on, so no count is pending.
  if (archive != nullptr) WarnCutShort(*archive);
}

void TQuietReport::ExtractionEnded(const RunTally& tally) {
  diagnostics_.ClearProgress();
  out_.PrintLn(Plural(tally.archives, "archive"), ", ", std::to_string(tally.damaged), " damaged: ",
               Plural(tally.written, "sample"), " written, ", std::to_string(tally.kept), " kept, ",
               std::to_string(tally.failed), " failed, ", std::to_string(tally.cutShort), " cut short, in ", where_);
}

void TQuietReport::TestEnded(const RunTally& tally) {
  diagnostics_.ClearProgress();
  out_.PrintLn(TestSummary(tally));
}

}  // namespace tarnwell
