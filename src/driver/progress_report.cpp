/*
 * Turns the runner's tally into a progress line on standard error. Each event goes first to the
 * wrapped form, then Update builds figures from the tally that ArchiveStarted made known and hands
 * the diagnostics a line fitted to the terminal's width. Events that end the run or report its
 * error take the line away first, so the form's text does not land inside it.
 */
#include "driver/progress_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "driver/human_format.h"

namespace tarnwell {
namespace {

// Below 999.95 one decimal is shown; from there %.1f would print 1000.0, so the decimal is
// dropped, e.g. 1234.4 gives "1234 MB/s".
std::string Rate(double megabytesPerSecond) {
  char text[32];
  std::snprintf(text, sizeof text, megabytesPerSecond < 999.95 ? "%.1f MB/s" : "%.0f MB/s", megabytesPerSecond);
  return text;
}

}  // namespace

std::uint64_t EstimatedCodedBytes(const RunTally& tally) {
  // Files the run has reached but not yet planned count neither as unread nor as planned; the
  // clamp keeps unread at 0 rather than wrapping should reached exceed found.
  const std::uint64_t unread =
      tally.fileBytesFound > tally.fileBytesReached ? tally.fileBytesFound - tally.fileBytesReached : 0;
  // Example: 300 coded bytes chosen from 400 planned file bytes gives 0.75; with 1000 bytes found
  // and 400 reached, the 600 unread add 450, for 750.
  const double perFileByte =
      tally.fileBytesPlanned > 0 ? static_cast<double>(tally.codedChosen) / static_cast<double>(tally.fileBytesPlanned)
                                 : 1.0;
  return tally.codedChosen + static_cast<std::uint64_t>(std::llround(static_cast<double>(unread) * perFileByte));
}

ProgressFigures FiguresOf(const RunTally& tally, const std::string& archive, double seconds) {
  ProgressFigures figures;
  const std::uint64_t total = EstimatedCodedBytes(tally);
  // Clamping done to the estimate keeps the percentage at 100 or below when the estimate falls
  // short; an estimate of 0 shows 0%.
  const std::uint64_t done = std::min(tally.codedDone, total);
  figures.percent = total == 0 ? 0 : static_cast<unsigned>(done * 100 / total);
  figures.samplesDone = tally.samples;
  figures.samplesKnown = std::max(tally.samplesChosen, tally.samples);
  figures.moreToRead = tally.fileBytesReached < tally.fileBytesFound;
  figures.archive = archive;
  figures.megabytesPerSecond = seconds > 0 ? static_cast<double>(tally.codedDone) / 1e6 / seconds : 0;
  return figures;
}

std::string ProgressLine(const ProgressFigures& figures, std::size_t columns) {
  std::string percent = std::to_string(figures.percent) + "%";
  // Pads the percentage to four characters, so "7%" becomes "  7%" and the rest of the line stays
  // put as it grows.
  percent.insert(0, percent.size() < 4 ? 4 - percent.size() : 0, ' ');
  const std::string counts = std::to_string(figures.samplesDone) + "/" + std::to_string(figures.samplesKnown) +
                             (figures.moreToRead ? "+" : "");
  const std::string rate = "  " + Rate(figures.megabytesPerSecond);
  // The archive's name needs room for a few characters of its own besides the "..." that stands for the rest.
  constexpr std::size_t kLeastName = 8;
  // From the whole line down to the percentage alone: the first form that fits, the name cut as needed.
  const std::string forms[][2] = {
      {percent + "  " + counts + " samples  ", rate},
      {percent + "  " + counts + "  ", rate},
      {percent + "  " + counts + "  ", ""},
  };
  for (const auto& [head, tail] : forms) {
    const std::size_t fixed = head.size() + tail.size();
    // A form whose fixed text leaves no column for the name is skipped.
    if (fixed >= columns) continue;
    const std::size_t room = columns - fixed;
    // Without an archive name, the two spaces meant to lead into it are dropped.
    if (figures.archive.empty()) return head.substr(0, head.size() - 2) + tail;
    // The name goes in whole when it fits, or cut when at least eight columns remain; otherwise a
    // shorter form is tried.
    if (DisplayWidth(figures.archive) <= room || room >= kLeastName) {
      return head + FitToColumns(figures.archive, room) + tail;
    }
  }
  // When no form has room for the name, the counts and then the percentage alone are tried; an
  // empty line comes back if even that is too wide.
  for (const std::string& line : {percent + "  " + counts, percent}) {
    if (line.size() <= columns) return line;
  }
  return {};
}

void TProgressReport::Update() {
  // Nothing is shown before the first archive makes the tally known, nor between the intervals the
  // diagnostics set.
  if (tally_ == nullptr || !diagnostics_.ProgressDue()) return;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
  diagnostics_.Progress(ProgressLine(FiguresOf(*tally_, archive_, seconds), diagnostics_.ProgressColumns()));
}

void TProgressReport::RunStarted() {
  began_ = std::chrono::steady_clock::now();
  form_.RunStarted();
}

void TProgressReport::ArchiveNotOpened(const ArchiveReport& archive) {
  form_.ArchiveNotOpened(archive);
  Update();
}

void TProgressReport::ArchiveStarted(const ArchiveReport& archive, const RunTally& tally) {
  form_.ArchiveStarted(archive, tally);
  tally_ = &tally;
  archive_ = archive.path;
  Update();
}

void TProgressReport::SampleWritten(const SampleEnd& sample, const RunTally& tally) {
  form_.SampleWritten(sample, tally);
  Update();
}

void TProgressReport::SampleTested(const SampleEntry& entry, const RunTally& tally) {
  form_.SampleTested(entry, tally);
  Update();
}

void TProgressReport::ArchiveListed(const ArchiveReport& archive) {
  form_.ArchiveListed(archive);
  Update();
}

void TProgressReport::ArchiveTested(const ArchiveReport& archive) {
  form_.ArchiveTested(archive);
  Update();
}

void TProgressReport::ArchiveEnded(const ArchiveReport& archive) {
  form_.ArchiveEnded(archive);
  Update();
}

void TProgressReport::RunFailed(const ErrorReport& error, const ArchiveReport* archive) {
  diagnostics_.ClearProgress();
  form_.RunFailed(error, archive);
}

void TProgressReport::ExtractionEnded(const RunTally& tally) {
  diagnostics_.ClearProgress();
  form_.ExtractionEnded(tally);
}

void TProgressReport::ListEnded(const Totals& totals) {
  diagnostics_.ClearProgress();
  form_.ListEnded(totals);
}

void TProgressReport::TestEnded(const RunTally& tally) {
  diagnostics_.ClearProgress();
  form_.TestEnded(tally);
}

}  // namespace tarnwell
