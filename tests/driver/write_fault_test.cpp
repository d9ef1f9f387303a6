// Faults while writing, with the real program. A write that runs into the file size limit (the program ignores
// SIGXFSZ, so the write fails instead of the process being killed) ends the run with the write error and exit
// code 1, and every line that says "Ok" belongs to a whole file. Standard output that cannot take the text (a
// full device, a closed descriptor, a pipe that its reader closed) costs the text, never the extraction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "archive_builder/bank_tables.h"
#include "archive_builder/container.h"
#include "streams/bytes.h"
#include "support/limited_run.h"
#include "support/pattern.h"
#include "support/console_text.h"
#include "support/scratch.h"

namespace tarnwell {
namespace {

const std::string kStart = test::kBannerLines + test::Announced("x.awd");
const std::string kFirst = "x_samples_srd/00000001.wav";
const std::string kSecond = "x_samples_srd/00000002.wav";
constexpr std::uint64_t kFirstSize = 46 + 4 * 64;
constexpr std::uint64_t kSecondSize = 46 + 4 * 4096;

std::string Unpacking(const std::string& path) { return "Unpacking " + path + std::string(50 - path.size(), ' '); }

// Two samples of pass 1: 64 and 4096 coded bytes.
std::vector<std::uint8_t> TwoSamples() {
  builder::SampleEntrySpec first;
  first.id = 1;
  first.dataSize = 64;
  builder::SampleEntrySpec second = first;
  second.id = 2;
  second.dataOffset = 64;
  second.dataSize = 4096;
  std::vector<std::uint8_t> region(8, 0);
  const std::vector<std::uint8_t> data = test::PatternBytes(64 + 4096);
  region.insert(region.end(), data.begin(), data.end());
  return builder::BuildContainer({{"x.aob", builder::BuildSampleTable({first, second})}, {"x.srd", region}});
}

// A file cut short keeps the zero placeholder where its header goes: no header vouches for data it lacks.
bool KeptPlaceholder(const std::string& path) {
  const std::vector<std::uint8_t> file = test::ReadFile(path);
  return std::all_of(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(file.size(), 46)),
                     [](std::uint8_t b) { return b == 0; });
}

// A file whose header tells its real size: what a finished file has, and a file cut short never has.
bool Finished(const std::string& path) {
  const std::vector<std::uint8_t> file = test::ReadFile(path);
  return file.size() >= 46 && LoadLE32(&file[4]) == file.size() - 8 && LoadLE32(&file[42]) == file.size() - 46;
}

using test::FileSize;

TEST(WriteFaults, FileSizeLimitEndsTheRunWithTheWriteError) {
  if (!test::CanLimitFileSize()) {
    GTEST_SKIP() << "no file size limit for the program here; failed writes are shown through the writer's "
                    "output seam (WavWriterFaults)";
  }
  const std::string error = "\nEWriteError: Stream write error\n";
  struct {
    const char* what;
    std::uint64_t limit;
    std::string output;
    std::uint64_t firstSize, secondSize;  // 0: no file
  } const cases[] = {
      {"the header placeholder of the first file", 0, Unpacking(kFirst) + error, 0, 0},
      {"the data of the first file", 100, Unpacking(kFirst) + error, 100, 0},
      {"the data of the second file", 4096, Unpacking(kFirst) + "Ok\n" + Unpacking(kSecond) + error, kFirstSize,
       4096},
  };
  for (const auto& c : cases) {
    test::ScratchDir scratch;
    test::WriteFile("x.awd", TwoSamples());
    test::WriteFile("y.awd", TwoSamples());  // never reached: the error ends the run
    const test::LimitedRun run = test::RunProgramLimited({"*.awd"}, {.fileSizeBytes = c.limit});
    EXPECT_EQ(run.signal, 0) << c.what;
    EXPECT_EQ(run.exitCode, 1) << c.what;
    EXPECT_EQ(run.output, kStart + c.output) << c.what;
    EXPECT_EQ(FileSize(kFirst), c.firstSize) << c.what;
    EXPECT_EQ(FileSize(kSecond), c.secondSize) << c.what;
    EXPECT_EQ(c.firstSize == kFirstSize, test::FileExists(kFirst) && Finished(kFirst)) << c.what;
    if (c.firstSize != 0 && c.firstSize != kFirstSize) {
      EXPECT_TRUE(KeptPlaceholder(kFirst)) << c.what << ": the cut file keeps its placeholder";
    }
    if (c.secondSize != 0) {
      EXPECT_TRUE(KeptPlaceholder(kSecond)) << c.what << ": the cut file keeps its placeholder";
    }
    EXPECT_FALSE(test::FileExists("y_samples_srd")) << c.what;
  }
}

// A run that a write fault cut short is resumed with -n: the finished file is kept, the cut one (its header
// still the placeholder) is written again, and the archive that was never reached is extracted.
TEST(WriteFaults, NoClobberResumesARunCutByAWriteFault) {
  if (!test::CanLimitFileSize()) GTEST_SKIP() << "no file size limit for the program here";
  test::ScratchDir scratch;
  test::WriteFile("x.awd", TwoSamples());
  test::WriteFile("y.awd", TwoSamples());
  test::MakeFolder("logs");
  const test::LimitedRun cut =
      test::RunProgramLimited({"*.awd"}, {.fileSizeBytes = 4096, .stderrPath = "logs/errors.txt"});
  ASSERT_EQ(cut.exitCode, 1);
  // Standard error names the archive and gives the system's reason.
  const std::vector<std::uint8_t> errors = test::ReadFile("logs/errors.txt");
  EXPECT_EQ(std::string(errors.begin(), errors.end()), "tarnwell: x.awd: Stream write error: File too large\n");
  ASSERT_TRUE(Finished(kFirst));
  ASSERT_TRUE(KeptPlaceholder(kSecond));

  const test::LimitedRun resumed = test::RunProgramLimited({"-n", "*.awd"});
  EXPECT_EQ(resumed.exitCode, 0);
  EXPECT_EQ(resumed.output, kStart + Unpacking(kFirst) + "Kept (file exists)\n" + Unpacking(kSecond) + "Ok\n\n" +
                                test::Announced("y.awd") + Unpacking("y_samples_srd/00000001.wav") + "Ok\n" +
                                Unpacking("y_samples_srd/00000002.wav") + "Ok\n\n");
  for (const std::string& path : {kFirst, kSecond, std::string("y_samples_srd/00000002.wav")}) {
    EXPECT_TRUE(Finished(path)) << path;
  }
  EXPECT_EQ(FileSize(kSecond), kSecondSize);
}

TEST(WriteFaults, StandardOutputThatCannotBeWrittenCostsOnlyTheText) {
  struct {
    const char* what;
    test::RunLimits limits;
    bool damagedAfter;  // a damaged archive follows: the run must still end with exit code 1
  } const cases[] = {
      {"a full device", {.stdoutPath = "/dev/full"}, false},
      {"a full device, then a damaged archive", {.stdoutPath = "/dev/full"}, true},
      {"a closed descriptor", {.closeStdout = true}, false},
      {"a pipe whose reader has gone", {.readOnly = 0}, false},
      {"a pipe whose reader has gone, then a damaged archive", {.readOnly = 0}, true},
  };
  for (const auto& c : cases) {
    if (c.limits.stdoutPath && test::OnWindows()) {
      std::printf("skipped on Windows, which has no device that refuses writes: %s\n", c.what);
      continue;
    }
    test::ScratchDir scratch;
    test::WriteFile("x.awd", TwoSamples());
    if (c.damagedAfter) test::WriteFile("z.awd", std::vector<std::uint8_t>{'A', 'W', 'A', 'D'});
    const test::LimitedRun run = test::RunProgramLimited({"*.awd"}, c.limits);
    EXPECT_EQ(run.signal, 0) << c.what;
    EXPECT_EQ(run.exitCode, c.damagedAfter ? 1 : 0) << c.what;
    EXPECT_EQ(FileSize(kFirst), kFirstSize) << c.what;
    EXPECT_EQ(FileSize(kSecond), kSecondSize) << c.what;
    EXPECT_TRUE(Finished(kFirst) && Finished(kSecond)) << c.what;
  }
}

// Where standard output is what the user asked for (a listing, a test, the JSON document, the help, the
// version), a standard output that cannot take it ends the run with "write error" and the system's reason on
// standard error and exit code 1; a pipe whose reader stopped early, as head does once it has its lines, is
// not a failure.
TEST(WriteFaults, OutputThatIsThePointMustBeWritten) {
  const std::vector<std::vector<std::string>> commands = {
      {"-l", "x.awd"}, {"--json", "x.awd"}, {"-t", "x.awd"}, {"--help"}, {"--version"}};
  struct {
    const char* what;
    test::RunLimits limits;
    std::string errors;  // the start of standard error; empty for none
  } const cases[] = {
      {"a full device", {.stdoutPath = "/dev/full", .stderrPath = "errors.txt"}, "tarnwell: write error: "},
      {"a closed descriptor", {.closeStdout = true, .stderrPath = "errors.txt"}, "tarnwell: write error: "},
      {"a pipe whose reader stopped early", {.stderrPath = "errors.txt", .readOnly = 0}, ""},
  };
  for (const auto& c : cases) {
    for (const auto& args : commands) {
      const std::string what = std::string(c.what) + ": " + testing::PrintToString(args);
      if (c.limits.stdoutPath && test::OnWindows()) continue;  // no device there refuses writes
      test::ScratchDir scratch;
      test::WriteFile("x.awd", TwoSamples());
      const test::LimitedRun run = test::RunProgramLimited(args, c.limits);
      const std::vector<std::uint8_t> errors = test::ReadFile("errors.txt");
      const std::string told(errors.begin(), errors.end());
      EXPECT_EQ(run.signal, 0) << what;
      EXPECT_EQ(run.exitCode, c.errors.empty() ? 0 : 1) << what;
      EXPECT_EQ(told.substr(0, c.errors.size()), c.errors) << what << ": " << told;
      if (c.errors.empty()) {
        EXPECT_EQ(told, "") << what;
      } else {
        // The system's reason follows, on the same line.
        EXPECT_GT(told.size(), c.errors.size() + 1) << what;
      }
    }
  }
}

}  // namespace
}  // namespace tarnwell
