// Runs interrupted at random moments, by Ctrl-C and by a kill, then resumed with -n, leave exactly the files of
// a clean run, byte for byte: a resumed run writes again every file that an interruption left unfinished
// (whatever moment of its making the interruption met), and keeps every file that was finished.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>

#include "archive_builder/sample_archive.h"
#include "support/limited_run.h"
#include "support/pattern.h"
#include "support/scratch.h"

namespace tarnwell {
namespace {

// Three archives of samples of many sizes: header-only ones, small ones written in one piece (and made ahead of
// their turn), and large ones written chunk by chunk. Few enough that the many runs stay quick, also under the
// sanitizers.
constexpr std::uint32_t kSamples = 40;

void WriteArchives() {
  std::mt19937 random(11);
  for (const char* name : {"a", "b", "c"}) {
    builder::ArchivePlan plan;
    plan.baseName = name;
    for (std::uint32_t id = 1; id <= kSamples; ++id) {
      builder::PlannedSample sample;
      sample.entry.id = id;
      sample.pass = 1 + static_cast<int>(id % 3);
      const std::size_t size = id % 13 == 0 ? 40000 + random() % 30000 : id % 11 == 0 ? 0 : 1000 + random() % 3096;
      sample.data = test::PatternBytes(size, static_cast<std::uint32_t>(random()));
      plan.samples.push_back(sample);
    }
    test::WriteFile(std::string(name) + ".awd", builder::BuildArchive(plan));
  }
}

// Every file below folder, by its path relative to it.
std::map<std::string, std::vector<std::uint8_t>> Tree(const std::string& folder) {
  std::map<std::string, std::vector<std::uint8_t>> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string path = entry.path().generic_string();
    tree[path.substr(folder.size())] = test::ReadFile(path);
  }
  return tree;
}

TEST(Resume, InterruptedRunsResumedWithNoClobberEqualACleanRun) {
  test::ScratchDir scratch;
  WriteArchives();
  const auto began = std::chrono::steady_clock::now();
  ASSERT_EQ(test::RunProgramLimited({"-d", "clean", "*.awd"}, {.stdoutPath = test::NullDevice()}).exitCode, 0);
  const auto cleanRun = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began);
  const auto clean = Tree("clean/");
  ASSERT_EQ(clean.size(), 3u * kSamples);

  std::mt19937 random(5);
  constexpr int kInterruptions = 80;
  int interruptedMidway = 0;
  // Moments are drawn from the start of a run to a little past the time the clean run took. The machine may be
  // slower or quicker now than then: the span follows what the interruptions meet, narrowing after a run that
  // was over and widening after one that had written nothing yet, so that most of them cut a run midway.
  std::int64_t span = cleanRun.count() * 6 / 5 + 1;
  for (int i = 0; i < kInterruptions; ++i) {
    const bool hard = i % 2 == 1 || !test::CanInterruptGently();
    const std::string folder = "run" + std::to_string(i);
    const auto moment = std::chrono::microseconds(static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(span)));
    test::RunProgramLimited({"-d", folder, "*.awd"},
                            {.stdoutPath = test::NullDevice(), .interruptAfter = moment, .interruptHard = hard});
    const bool started = std::filesystem::exists(folder);
    const bool finished = started && Tree(folder + "/") == clean;
    if (started && !finished) ++interruptedMidway;
    if (finished) span = std::max<std::int64_t>(span * 4 / 5, 1000);
    if (!started) span = span * 5 / 4;
    const test::LimitedRun resumed =
        test::RunProgramLimited({"-n", "-d", folder, "*.awd"}, {.stdoutPath = test::NullDevice()});
    ASSERT_EQ(resumed.exitCode, 0) << folder;
    ASSERT_TRUE(Tree(folder + "/") == clean) << folder << ": interrupted after " << moment.count() << " us by "
                                             << (hard ? "a kill" : "Ctrl-C");
    std::filesystem::remove_all(folder);
  }
  // Interruptions did cut runs midway: the loop tried what it is meant to try.
  EXPECT_GT(interruptedMidway, 0);
  std::printf("%d of %d interruptions cut a run midway\n", interruptedMidway, kInterruptions);
}

}  // namespace
}  // namespace tarnwell
