#include "driver/progress_report.h"

#include <gtest/gtest.h>

#include "driver/human_format.h"

namespace tarnwell {
namespace {

// The coded bytes of the run: those of the archives read, and for the files not yet read their size at the rate
// of coded bytes to file bytes seen so far (1 before any archive has been read).
TEST(ProgressReport, CodedBytesOfTheRunAreEstimatedFromTheFilesNotYetRead) {
  struct {
    const char* what;
    RunTally tally;
    std::uint64_t estimate;
  } const cases[] = {
      {"nothing read yet", {.fileBytesFound = 5000}, 5000},
      {"one of two archives read, coded bytes twice its size",
       {.fileBytesFound = 3000, .fileBytesReached = 1000, .fileBytesPlanned = 1000, .codedChosen = 2000}, 6000},
      {"a file that was no archive reached: nothing of it to come",
       {.fileBytesFound = 3000, .fileBytesReached = 2000, .fileBytesPlanned = 1000, .codedChosen = 500}, 1000},
      {"everything read", {.fileBytesFound = 100, .fileBytesReached = 100, .fileBytesPlanned = 100, .codedChosen = 42},
       42},
      {"files grew after the search", {.fileBytesFound = 100, .fileBytesReached = 150, .fileBytesPlanned = 150,
                                       .codedChosen = 120}, 120},
  };
  for (const auto& c : cases) EXPECT_EQ(EstimatedCodedBytes(c.tally), c.estimate) << c.what;

  const RunTally half{.samples = 30, .fileBytesFound = 3000, .fileBytesReached = 1000, .fileBytesPlanned = 1000,
                      .samplesChosen = 40, .codedChosen = 2000, .codedDone = 1500};
  const ProgressFigures figures = FiguresOf(half, "a.awd", 0.5);
  EXPECT_EQ(figures.percent, 25u);  // 1500 of 6000
  EXPECT_EQ(figures.samplesDone, 30u);
  EXPECT_EQ(figures.samplesKnown, 40u);
  EXPECT_TRUE(figures.moreToRead);
  EXPECT_DOUBLE_EQ(figures.megabytesPerSecond, 0.003);
}

// The line takes the columns it is given or fewer: the name is cut from its start, then the word "samples",
// the rate and the name go, down to the percentage alone.
TEST(ProgressReport, LineFitsTheColumns) {
  const ProgressFigures figures{.percent = 42, .samplesDone = 1234, .samplesKnown = 5000, .moreToRead = true,
                                .archive = "game/звуки/音效/ambience.awd", .megabytesPerSecond = 12.34};
  struct {
    std::size_t columns;
    std::string line;
  } const cases[] = {
      {120, " 42%  1234/5000+ samples  game/звуки/音效/ambience.awd  12.3 MB/s"},
      {60, " 42%  1234/5000+ samples  ...ки/音效/ambience.awd  12.3 MB/s"},
      {40, " 42%  1234/5000+  ...ence.awd  12.3 MB/s"},
      {30, " 42%  1234/5000+  ...ience.awd"},
      {20, " 42%  1234/5000+"},
      {10, " 42%"},
      {3, ""},
  };
  for (const auto& c : cases) {
    const std::string line = ProgressLine(figures, c.columns);
    EXPECT_EQ(line, c.line) << c.columns;
    EXPECT_LE(DisplayWidth(line), c.columns) << c.columns;
  }
  EXPECT_EQ(ProgressLine({.percent = 100, .samplesDone = 7, .samplesKnown = 7, .megabytesPerSecond = 1500}, 80),
            "100%  7/7 samples  1500 MB/s");
}

}  // namespace
}  // namespace tarnwell
