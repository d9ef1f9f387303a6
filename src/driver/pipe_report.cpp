/*
 * Reports a -p run through diagnostics alone: an archive that fails to open as an error, and a
 * cut-short sample as a warning.
 */
#include "driver/pipe_report.h"

namespace tarnwell {

void TPipeReport::ArchiveNotOpened(const ArchiveReport& archive) { diagnostics_.Tell(archive.error->message); }

void TPipeReport::SampleWritten(const SampleEnd& sample, const RunTally&) {
  if (sample.bytesMissing > 0) {
    diagnostics_.Warn(CutShortWarning(sample.path, sample.bytesMissing, sample.codedBytes));
  }
}

}  // namespace tarnwell
