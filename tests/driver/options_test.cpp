// The options over one archive made by the archive builder: each row a command line with the standard output,
// the files and the exit code it gives. The archive holds two samples in pass 1, a stereo one in pass 2 and,
// in pass 3, a sample of another codec and one after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "archive_builder/sample_archive.h"
#include "support/console_text.h"
#include "support/pattern.h"
#include "support/scratch.h"

namespace tarnwell {
namespace {

using test::Announced;
const std::string& kBanner = test::kBannerLines;

std::vector<std::uint8_t> SndArchive() {
  builder::ArchivePlan plan;
  plan.baseName = "snd";
  const auto add = [&](std::uint32_t id, int pass, std::uint32_t rate, std::uint8_t channels, std::uint8_t codec,
                       std::size_t bytes) {
    builder::PlannedSample sample;
    sample.entry.id = id;
    sample.entry.sampleRate = rate;
    sample.entry.channels = channels;
    sample.entry.codec = codec;
    sample.pass = pass;
    sample.data = test::PatternBytes(bytes, id);
    plan.samples.push_back(sample);
  };
  add(0x2A, 1, 8000, 1, 2, 4000);
  add(0x2B, 1, 8000, 1, 2, 100);
  add(0x1000, 2, 22050, 2, 2, 22050);
  add(0x2000, 3, 8000, 1, 3, 50);
  add(0x2001, 3, 11025, 1, 2, 11025);
  return builder::BuildArchive(plan);
}

// Every file under the working folder, with its path relative to it.
std::set<std::string> FilesHere() {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
    if (entry.is_regular_file()) files.insert(entry.path().lexically_relative(".").generic_string());
  }
  return files;
}

std::string Line(const std::string& verb, const std::string& path, const std::string& result) {
  return verb + path + std::string(50 - path.size(), ' ') + result + "\n";
}

const std::string kHeader =
    "ID        PASS         CODEC       RATE  CH  FRAMES  DURATION     CODED  PATH\n";
const std::string kRows[] = {
    "0000002A  samples_srd  IMA ADPCM   8000   1    8000   0:01.00   3.9 KiB  snd_samples_srd/0000002A.wav\n",
    "0000002B  samples_srd  IMA ADPCM   8000   1     200   0:00.03     100 B  snd_samples_srd/0000002B.wav\n",
    "00001000  streams_std  IMA ADPCM  22050   2   22050   0:01.00  21.5 KiB  snd_streams_std/00001000.wav\n",
    "00002000  streams_scd  unknown 3   8000   1       -         -      50 B  snd_streams_scd/00002000.wav\n",
    "00002001  streams_scd  IMA ADPCM  11025   1   22050   0:02.00  10.8 KiB  snd_streams_scd/00002001.wav\n",
};
const std::string kPaths[] = {"snd_samples_srd/0000002A.wav", "snd_samples_srd/0000002B.wav",
                              "snd_streams_std/00001000.wav", "snd_streams_scd/00002000.wav",
                              "snd_streams_scd/00002001.wav"};

std::string Extracted(const std::string& root, const std::vector<int>& which) {
  std::string lines;
  for (int i : which) lines += Line("Unpacking ", root + kPaths[i], i == 3 ? "Unknown data format" : "Ok");
  return lines;
}

std::set<std::string> Files(const std::string& root, const std::vector<int>& which) {
  std::set<std::string> files = {"snd.awd"};
  for (int i : which) files.insert(root + kPaths[i]);
  return files;
}

TEST(Options, EachCommandLineGivesItsOutputFilesAndExitCode) {
  const std::vector<std::uint8_t> archive = SndArchive();
  const std::string start = kBanner + Announced("snd.awd");
  const std::vector<int> all = {0, 1, 2, 3, 4};
  const std::string noSample = "tarnwell: warning: no sample matches the selection of ids\n";
  struct {
    std::vector<std::string> args;
    std::string output;
    std::set<std::string> files;
    int exitCode;
    std::string errors;
  } const cases[] = {
      {{"snd.awd"}, start + Extracted("", all) + "\n", Files("", all), 0},
      {{"-l", "snd.awd"},
       start + kHeader + kRows[0] + kRows[1] + kRows[2] + kRows[3] + kRows[4] +
           "5 samples, 0:04.03, 36.4 KiB coded, 145.4 KiB as WAV files\n\n"
           "Total: 1 archive, 5 samples, 0:04.03, 36.4 KiB coded, 145.4 KiB as WAV files\n",
       Files("", {}), 0},
      {{"--list", "-I", "0000002?", "-x0000002b", "snd.awd"},
       // The columns are as wide as the archive's own rows need.
       start + "ID        PASS         CODEC      RATE  CH  FRAMES  DURATION    CODED  PATH\n" +
           "0000002A  samples_srd  IMA ADPCM  8000   1    8000   0:01.00  3.9 KiB  snd_samples_srd/0000002A.wav\n" +
           "1 sample, 0:01.00, 3.9 KiB coded, 15.7 KiB as WAV files\n\n" +
           "Total: 1 archive, 1 sample, 0:01.00, 3.9 KiB coded, 15.7 KiB as WAV files\n",
       Files("", {}), 0},
      // A selection that chooses nothing is a warning, and exit code 1.
      {{"-l", "-I", "0000FFFF", "snd.awd"},
       start + "0 samples, 0:00.00, 0 B coded, 0 B as WAV files\n\n" +
           "Total: 1 archive, 0 samples, 0:00.00, 0 B coded, 0 B as WAV files\n",
       Files("", {}), 1, noSample},
      {{"-d", "out/sub", "-I", "00002*", "snd.awd"}, start + Extracted("out/sub/", {3, 4}) + "\n",
       Files("out/sub/", {3, 4}), 0},
      {{"-x", "*", "snd.awd"}, start + "\n", Files("", {}), 1, noSample},
      {{"-q", "--output-dir=out/", "snd.awd"},
       "1 archive, 0 damaged: 5 samples written, 0 kept, 0 failed, 0 cut short, in out/\n", Files("out/", all), 0},
      {{"-t", "snd.awd"},
       start + Line("Testing ", kPaths[0], "Ok") + Line("Testing ", kPaths[1], "Ok") +
           Line("Testing ", kPaths[2], "Ok") + Line("Testing ", kPaths[3], "Unknown data format") +
           Line("Testing ", kPaths[4], "Ok") + "snd.awd: whole\n\n" +
           "Tested 1 archive, 5 samples: 1 whole, 0 cut short, 0 damaged\n",
       Files("", {}), 0},
      {{"-tq", "-d", "out", "snd.awd", "snd.awd"}, "Tested 2 archives, 10 samples: 2 whole, 0 cut short, 0 damaged\n",
       Files("", {}), 0},
  };
  for (const auto& c : cases) {
    test::ScratchDir scratch;
    test::WriteFile("snd.awd", archive);
    const test::ProgramResult result = test::RunInProcess(c.args);
    const std::string what = testing::PrintToString(c.args);
    EXPECT_EQ(result.output, c.output) << what;
    EXPECT_EQ(result.exitCode, c.exitCode) << what;
    EXPECT_EQ(FilesHere(), c.files) << what;
    EXPECT_EQ(result.errors, c.errors) << what;
  }
}

}  // namespace
}  // namespace tarnwell

namespace tarnwell {
namespace {

TEST(Options, WhatWentWrongIsToldOnStandardError) {
  const std::vector<std::uint8_t> archive = SndArchive();
  const std::string unpacking = Line("Unpacking ", kPaths[0], "");
  // The system's reason closes a line of standard error; its words are the system's own.
  const std::string notAFolder = test::OnWindows() ? "" : "Not a directory\n";
  struct {
    const char* what;
    std::vector<std::string> args;
    std::string blocker;  // a file made first, in the way of a folder
    std::string output;
    std::string errors;  // on Windows the start of it, up to the reason
    int exitCode;
  } const cases[] = {
      {"patterns that match nothing", {"nothing*.awd", "missing/", "snd.awd"}, "",
       kBanner + Announced("snd.awd") + Extracted("", {0, 1, 2, 3, 4}) + "\n",
       "tarnwell: warning: no file matches nothing*.awd\ntarnwell: warning: no file matches missing/\n", 0},
      {"a file in the way of the output folder", {"snd.awd"}, "snd_samples_srd",
       kBanner + Announced("snd.awd") + unpacking.substr(0, unpacking.size() - 1) +
           "\nEFCreateError: Cannot create file snd_samples_srd/0000002A.wav\n",
       "tarnwell: snd.awd: Cannot create file snd_samples_srd/0000002A.wav: " + notAFolder, 1},
      {"the same, quiet", {"-q", "snd.awd"}, "snd_samples_srd",
       "EFCreateError: Cannot create file snd_samples_srd/0000002A.wav\n"
       "1 archive, 0 damaged: 0 samples written, 0 kept, 5 failed, 0 cut short, in the working folder\n",
       "tarnwell: snd.awd: Cannot create file snd_samples_srd/0000002A.wav: " + notAFolder, 1},
      {"a file in the way of --output-dir", {"-d", "out/sub", "snd.awd"}, "out",
       kBanner + "EFCreateError: Cannot create folder out/sub\n",
       "tarnwell: Cannot create folder out/sub: " + notAFolder, 1},
      {"a listing makes no folder, so nothing is in its way", {"-l", "-I", "0000002A", "-d", "out", "snd.awd"}, "out",
       kBanner + Announced("snd.awd") +
           "ID        PASS         CODEC      RATE  CH  FRAMES  DURATION    CODED  PATH\n"
           "0000002A  samples_srd  IMA ADPCM  8000   1    8000   0:01.00  3.9 KiB  out/snd_samples_srd/0000002A.wav\n"
           "1 sample, 0:01.00, 3.9 KiB coded, 15.7 KiB as WAV files\n\n"
           "Total: 1 archive, 1 sample, 0:01.00, 3.9 KiB coded, 15.7 KiB as WAV files\n",
       "", 0},
  };
  for (const auto& c : cases) {
    test::ScratchDir scratch;
    test::WriteFile("snd.awd", archive);
    if (!c.blocker.empty()) test::WriteFile(c.blocker, "in the way");
    const test::ProgramResult result = test::RunInProcess(c.args);
    EXPECT_EQ(result.output, c.output) << c.what;
    EXPECT_EQ(test::OnWindows() ? result.errors.substr(0, c.errors.size()) : result.errors, c.errors) << c.what;
    EXPECT_EQ(result.exitCode, c.exitCode) << c.what;
  }
}

// A sample whose data the archive lacks is still written, decoded as zeros, and said so on standard error; a
// test names it on its line and finds the archive cut short.
TEST(Options, DataCutShortIsReported) {
  test::ScratchDir scratch;
  std::vector<std::uint8_t> archive = SndArchive();
  archive.resize(archive.size() - 1000);  // the last sample, 00002001 of pass 3, loses 1000 of its 11025 bytes
  test::WriteFile("snd.awd", archive);

  const test::ProgramResult extracted = test::RunInProcess({"snd.awd"});
  EXPECT_EQ(extracted.exitCode, 0);
  EXPECT_EQ(extracted.output, kBanner + Announced("snd.awd") + Extracted("", {0, 1, 2, 3, 4}) + "\n");
  EXPECT_EQ(extracted.errors,
            "tarnwell: warning: snd_streams_scd/00002001.wav: data cut short, 1000 of 11025 bytes missing "
            "(decoded as zeros)\n");

  const test::ProgramResult tested = test::RunInProcess({"-t", "-I", "00002001", "snd.awd"});
  EXPECT_EQ(tested.exitCode, 1);
  EXPECT_EQ(tested.output, kBanner + Announced("snd.awd") +
                               Line("Testing ", kPaths[4], "Cut short: 1000 of 11025 bytes missing") +
                               "snd.awd: cut short: 1 sample lacks 1000 bytes of data; 1 directory entry past the "
                               "end of the data\n\n"
                               "Tested 1 archive, 1 sample: 0 whole, 1 cut short, 0 damaged\n");
  EXPECT_EQ(tested.errors, "");
}

// In the program's own modes every shortfall is a line on standard error and exit code 1: a pattern that matches
// nothing, a match that is no archive, a plain archive whose sample data runs past its end (which a listing
// sees and marks); quiet, one warning for the archive and the counts in the summary.
TEST(Options, OwnModesTellEveryShortfall) {
  std::vector<std::uint8_t> cut = SndArchive();
  cut.resize(cut.size() - 1000);  // the last sample, 00002001 of pass 3, loses 1000 of its 11025 bytes
  const std::string start = kBanner + Announced("snd.awd");
  const std::string cutRow =
      "00002001  streams_scd  IMA ADPCM  11025   1   22050   0:02.00  10.8 KiB  snd_streams_scd/00002001.wav"
      "  (cut short: 1000 of 11025 bytes missing)\n";
  struct {
    const char* what;
    std::vector<std::string> args;
    std::string output;
    std::string errors;
    int exitCode;
  } const cases[] = {
      {"a listing of a cut archive", {"-l", "-I", "00002001", "snd.awd"},
       start + kHeader + cutRow + "1 sample, 0:02.00, 10.8 KiB coded, 43.1 KiB as WAV files\n\n" +
           "Total: 1 archive, 1 sample, 0:02.00, 10.8 KiB coded, 43.1 KiB as WAV files\n",
       "tarnwell: snd.awd: cut short: 1 sample lacks 1000 bytes of data\n", 1},
      {"a test of a pattern that matches nothing and of a file that is no archive", {"-t", "typo.awd", "notes.txt"},
       kBanner + "Tested 0 archives, 0 samples: 0 whole, 0 cut short, 0 damaged\n",
       "tarnwell: warning: no file matches typo.awd\ntarnwell: warning: notes.txt: not an AudioWAD archive\n", 1},
      {"a quiet extraction of a cut archive", {"-q", "snd.awd"},
       "1 archive, 0 damaged: 5 samples written, 0 kept, 0 failed, 1 cut short, in the working folder\n",
       "tarnwell: warning: snd.awd: 1 sample cut short, 1000 bytes missing (decoded as zeros)\n", 0},
  };
  for (const auto& c : cases) {
    test::ScratchDir scratch;
    test::WriteFile("snd.awd", cut);
    test::WriteFile("notes.txt", "just notes");
    const test::ProgramResult result = test::RunInProcess(c.args);
    EXPECT_EQ(result.output, c.output) << c.what;
    EXPECT_EQ(result.errors, c.errors) << c.what;
    EXPECT_EQ(result.exitCode, c.exitCode) << c.what;
  }
}

// With -n a file that exists is kept and its line says so; a file that an interrupted run left unfinished (its
// header still the zero placeholder) is written again.
TEST(Options, NoClobberKeepsWhatExists) {
  test::ScratchDir scratch;
  test::WriteFile("snd.awd", SndArchive());
  test::MakeFolder("snd_samples_srd");
  test::WriteFile(kPaths[0], "mine");
  test::WriteFile(kPaths[1], std::vector<std::uint8_t>(46 + 100, 0));
  const test::ProgramResult result = test::RunInProcess({"-n", "-I", "0000002?", "snd.awd"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, kBanner + Announced("snd.awd") + Line("Unpacking ", kPaths[0], "Kept (file exists)") +
                               Line("Unpacking ", kPaths[1], "Ok") + "\n");
  const std::vector<std::uint8_t> kept = test::ReadFile(kPaths[0]);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "mine");
  const std::vector<std::uint8_t> rewritten = test::ReadFile(kPaths[1]);
  EXPECT_EQ(rewritten.size(), 46u + 4 * 100);
  EXPECT_EQ(std::string(rewritten.begin(), rewritten.begin() + 4), "RIFF");
}

}  // namespace
}  // namespace tarnwell

namespace tarnwell {
namespace {

// Quiet, the program shows a progress line on standard error only where that is a terminal (here the one that
// script(1) makes), and takes it away before the summary; in a pipe or a file there is none.
TEST(Options, QuietProgressLineOnlyOnATerminal) {
  if (test::OnWindows()) GTEST_SKIP() << "script(1) and a shell make the terminal and the redirection";
  test::ScratchDir scratch;
  test::WriteFile("snd.awd", SndArchive());
  const std::string command = test::ShellQuote(TARNWELL_BINARY) + " -q snd.awd";
  const std::string summary = "1 archive, 0 damaged: 5 samples written, 0 kept, 0 failed, 0 cut short, in the working folder";

  const test::ProgramResult piped = test::RunCommand(command + " 2>errors.txt");
  EXPECT_EQ(piped.output, summary + "\n");
  EXPECT_TRUE(test::ReadFile("errors.txt").empty());

  const test::ProgramResult terminal = test::RunCommand("script -qfc " + test::ShellQuote(command) + " /dev/null");
  const std::string shown = "\r1 archive, 0 samples, 0 B written";
  EXPECT_EQ(terminal.output.substr(0, shown.size()), shown) << terminal.output;
  const std::string end = "\r" + summary + "\r\n";  // the terminal turns the line end into CR LF
  ASSERT_GE(terminal.output.size(), end.size());
  EXPECT_EQ(terminal.output.substr(terminal.output.size() - end.size()), end) << terminal.output;
}

}  // namespace
}  // namespace tarnwell
