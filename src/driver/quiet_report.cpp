#include "driver/quiet_report.h"

#include "driver/human_format.h"
#include "driver/text_report.h"
#include "messages/message_table.h"

namespace tarnwell {

void TQuietReport::ArchiveNotOpened(const ArchiveReport& archive) {
  diagnostics_.ClearProgress();
  out_.PrintLn(Message(msgUnableToOpen), archive.name);
}

void TQuietReport::ArchiveStarted(const ArchiveReport&, const RunTally& tally) { ShowProgress(tally); }

void TQuietReport::SampleWritten(const SampleEnd& sample, const RunTally& tally) {
  if (sample.bytesMissing > 0) {
    diagnostics_.Warn(CutShortWarning(sample.path, sample.bytesMissing, sample.codedBytes));
  }
  ShowProgress(tally);
}

void TQuietReport::SampleTested(const SampleEntry& entry, const RunTally& tally) {
  if (entry.bytesMissing > 0) diagnostics_.Warn(CutShortWarning(entry.path, entry.bytesMissing, entry.codedBytes));
  ShowProgress(tally);
}

// Quiet, a test names only the archives that are not whole.
void TQuietReport::ArchiveTested(const ArchiveReport& archive) {
  if (archive.TestVerdict() == ArchiveReport::Verdict::kWhole) return;
  diagnostics_.ClearProgress();
  out_.PrintLn(VerdictLine(archive));
}

void TQuietReport::ArchiveEnded(const ArchiveReport&) {}

void TQuietReport::RunFailed(const ErrorReport& error, const ArchiveReport*) {
  diagnostics_.ClearProgress();
  PrintErrorLine(out_, error);
}

void TQuietReport::ExtractionEnded(const RunTally& tally) {
  diagnostics_.ClearProgress();
  out_.PrintLn(Plural(tally.archives, "archive"), ": ", Plural(tally.written, "sample"), " written, ",
               std::to_string(tally.kept), " kept, ", std::to_string(tally.failed), " failed, in ", where_);
}

void TQuietReport::TestEnded(const RunTally& tally) {
  diagnostics_.ClearProgress();
  out_.PrintLn(TestSummary(tally));
}

void TQuietReport::ShowProgress(const RunTally& tally) {
  std::string text = Plural(tally.archives, "archive") + ", " + Plural(tally.samples, "sample");
  text += testing_ ? " tested" : ", " + FormatBytes(tally.bytesWritten) + " written";
  diagnostics_.Progress(text);
}

}  // namespace tarnwell
