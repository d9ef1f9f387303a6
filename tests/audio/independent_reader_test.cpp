// The WAV files that tarnwell writes, read back by an independent reader: sox (Debian package sox, installed
// by scripts/deps.sh for the tests). Outside CI the test is skipped when sox is missing; in CI (CI=true) a
// missing reader is a failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "archive_builder/wav_file.h"
#include "support/scratch.h"
#include "support/three_pass_archive.h"

namespace tarnwell {
namespace {

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

std::string Query(const std::string& command) {
  const test::ProgramResult result = test::RunCommand(command);
  EXPECT_EQ(result.exitCode, 0) << command << ": " << result.output;
  return result.output;
}

TEST(IndependentReader, SoxReadsOurFilesAsWeDecodedThem) {
  if (test::OnWindows()) {
    GTEST_SKIP() << "sox is a Linux program: scripts/windows.sh compares the Windows build's files byte for byte "
                    "with the Linux build's, which this test checks";
  }
  if (test::RunCommand("command -v sox >/dev/null && command -v soxi >/dev/null").exitCode != 0) {
    if (InCi()) FAIL() << "sox is not installed (scripts/deps.sh test installs it)";
    GTEST_SKIP() << "sox is not installed: run 'bash scripts/deps.sh test' to check the WAV files with it";
  }
  test::ScratchDir scratch;
  const test::ThreePassArchive archive = test::MakeThreePassArchive("check.awd");
  test::WriteFile("check.awd", archive.bytes);
  ASSERT_EQ(test::RunInProcess({"check.awd"}).exitCode, 0);

  int checked = 0;
  for (const test::ExpectedWav& expected : archive.files) {
    if (expected.samples.empty()) continue;
    const std::string file = test::ShellQuote(expected.path);
    SCOPED_TRACE(expected.path);
    EXPECT_EQ(Query("soxi -r " + file), std::to_string(expected.sampleRate) + "\n");
    EXPECT_EQ(Query("soxi -c " + file), std::to_string(expected.channels) + "\n");
    EXPECT_EQ(Query("soxi -b " + file), "16\n");
    EXPECT_EQ(Query("soxi -s " + file), std::to_string(expected.samples.size() / expected.channels) + "\n");
    const std::string raw = Query("sox " + file + " -t raw -e signed-integer -b 16 -L -");
    ASSERT_EQ(raw.size(), 2 * expected.samples.size());
    std::vector<std::int16_t> samples(expected.samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[2 * i]) |
                                             (static_cast<std::uint8_t>(raw[2 * i + 1]) << 8));
    }
    EXPECT_EQ(samples, expected.samples);
    ++checked;
  }
  EXPECT_EQ(checked, 6) << "mono and stereo files of every pass";
}

// -p sends a sample's file down a pipe, which cannot seek: sox reads it from there with the sizes in its header
// (no warning of a size that does not match the data), and so does our own reader.
TEST(IndependentReader, SampleOnStandardOutputReadsAsItsFile) {
  if (test::OnWindows()) GTEST_SKIP() << "sox and the shell's pipes are Linux's";
  const bool haveSox = test::RunCommand("command -v sox >/dev/null").exitCode == 0;
  if (!haveSox && InCi()) FAIL() << "sox is not installed (scripts/deps.sh test installs it)";
  test::ScratchDir scratch;
  const test::ThreePassArchive archive = test::MakeThreePassArchive("check.awd");
  test::WriteFile("check.awd", archive.bytes);
  const std::string program = test::ShellQuote(TARNWELL_BINARY);
  int checked = 0;
  for (const test::ExpectedWav& expected : archive.files) {
    if (expected.samples.empty()) continue;
    SCOPED_TRACE(expected.path);
    const std::string id = expected.path.substr(expected.path.size() - 12, 8);
    const test::ProgramResult piped = test::RunBinary(TARNWELL_BINARY, {"-p", "-I", id, "check.awd"});
    ASSERT_EQ(piped.exitCode, 0);
    std::string error;
    const std::optional<builder::Pcm> ours =
        builder::ParsePcmWav(std::vector<std::uint8_t>(piped.raw.begin(), piped.raw.end()), error);
    ASSERT_TRUE(ours.has_value()) << error;
    EXPECT_EQ(ours->sampleRate, expected.sampleRate);
    EXPECT_EQ(ours->channels, expected.channels);
    EXPECT_EQ(ours->samples, expected.samples);
    if (haveSox) {
      // sox warns on standard error when the header's sizes do not match what the pipe delivers.
      const std::string command = program + " -p -I " + id + " check.awd | sox -V2 -t wav - -t raw -e signed-integer "
                                  "-b 16 -L - 2>sox-errors.txt";
      const std::string raw = Query(command);
      const std::vector<std::uint8_t> soxErrors = test::ReadFile("sox-errors.txt");
      EXPECT_EQ(std::string(soxErrors.begin(), soxErrors.end()), "");
      ASSERT_EQ(raw.size(), 2 * expected.samples.size());
      for (std::size_t i = 0; i < expected.samples.size(); ++i) {
        const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[2 * i]) |
                                                      (static_cast<std::uint8_t>(raw[2 * i + 1]) << 8));
        ASSERT_EQ(sample, expected.samples[i]) << "sample " << i;
      }
    }
    ++checked;
  }
  EXPECT_EQ(checked, 6);
}

}  // namespace
}  // namespace tarnwell
