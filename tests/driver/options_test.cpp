// The options over one archive made by the archive builder: each row a command line with the standard output,
// the files and the exit code it gives. The archive holds two samples in pass 1, a stereo one in pass 2 and,
// in pass 3, a sample of another codec and one after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "archive_builder/sample_archive.h"
#include "driver/human_format.h"
#include "platform/wide_text.h"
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

// kPaths[i] of an archive called base.awd.
std::string PathOf(int i, const std::string& base = "snd") { return base + kPaths[i].substr(3); }

std::string Extracted(const std::string& root, const std::vector<int>& which, const std::string& base = "snd") {
  std::string lines;
  for (int i : which) lines += Line("Unpacking ", root + PathOf(i, base), i == 3 ? "Unknown data format" : "Ok");
  return lines;
}

std::set<std::string> Files(const std::string& root, const std::vector<int>& which,
                            std::set<std::string> files = {"snd.awd"}) {
  for (int i : which) files.insert(root + kPaths[i]);
  return files;
}

// A command line and what it gives: standard output, the files under the working folder, the exit code and
// standard error.
struct RunCase {
  std::vector<std::string> args;
  std::string output;
  std::set<std::string> files;
  int exitCode;
  std::string errors;
};

// Runs c's command line in process and compares what it gives.
void Check(const RunCase& c) {
  const test::ProgramResult result = test::RunInProcess(c.args);
  const std::string what = testing::PrintToString(c.args);
  EXPECT_EQ(result.output, c.output) << what;
  EXPECT_EQ(result.exitCode, c.exitCode) << what;
  EXPECT_EQ(FilesHere(), c.files) << what;
  EXPECT_EQ(result.errors, c.errors) << what;
}

TEST(Options, EachCommandLineGivesItsOutputFilesAndExitCode) {
  const std::vector<std::uint8_t> archive = SndArchive();
  const std::string start = kBanner + Announced("snd.awd");
  const std::vector<int> all = {0, 1, 2, 3, 4};
  const std::string noSample = "tarnwell: warning: no sample matches the selection of ids\n";
  const RunCase cases[] = {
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
    Check(c);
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

// What a terminal shows once text has been written to it, as long as no line wraps: its lines, without the
// spaces at their ends. widest is the most columns that any line reached.
std::vector<std::string> Screen(const std::string& text, std::size_t& widest) {
  std::vector<std::vector<std::string>> lines(1);  // cells: a character, or "" for the second half of a wide one
  std::size_t column = 0;
  widest = 0;
  const std::u32string characters = Utf8ToCodePoints(text);
  std::size_t at = 0;
  for (const char32_t c : characters) {
    const std::size_t length = c < 0x80 || c >= kNotUtf8 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    const std::string bytes = text.substr(at, length);
    at += length;
    if (c == U'\r') {
      column = 0;
    } else if (c == U'\n') {
      lines.emplace_back();
      column = 0;
    } else {
      const std::size_t width = DisplayWidth(bytes);
      std::vector<std::string>& line = lines.back();
      if (line.size() < column + width) line.resize(column + width, " ");
      line[column] = bytes;
      if (width == 2) line[column + 1] = "";
      column += width;
      widest = std::max(widest, column);
    }
  }
  std::vector<std::string> screen;
  for (const auto& cells : lines) {
    std::string line;
    for (const std::string& cell : cells) line += cell;
    screen.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
  }
  while (!screen.empty() && screen.back().empty()) screen.pop_back();
  return screen;
}

// Archives of a few hundred samples in nested folders, one with a long name in three scripts.
void WriteTree() {
  builder::ArchivePlan plan;
  for (std::uint32_t id = 1; id <= 120; ++id) {
    builder::PlannedSample sample;
    sample.entry.id = id;
    sample.entry.sampleRate = 22050;
    sample.data = test::PatternBytes(3000 + 97 * id, id);
    plan.samples.push_back(sample);
  }
  const std::vector<std::uint8_t> archive = builder::BuildArchive(plan);
  test::MakeFolder("tree/звуки/音效");
  for (const std::string path : {"tree/a.awd", "tree/звуки/b.awd", "tree/звуки/音效/ambience_of_the_long_"
                                 "corridor_ночью_夜🔊.awd"}) {
    test::WriteFile(path, archive);
  }
}

// On a terminal (the one that script(1) makes, at the width stty gives it) the progress line is one line that is
// rewritten in place, never as wide as the terminal, and gone at the end: -q leaves the summary alone on the
// screen, --progress the usual lines, with standard output byte for byte that of a run without it. In a pipe or
// a file there is none.
TEST(Options, ProgressLineFitsTheTerminalAndLeavesNothingBehind) {
  if (test::OnWindows()) GTEST_SKIP() << "script(1) and a shell make the terminal and the redirection";
  test::ScratchDir scratch;
  WriteTree();
  const std::string program = test::ShellQuote(TARNWELL_BINARY);
  const std::string summary =
      "3 archives, 0 damaged: 360 samples written, 0 kept, 0 failed, 0 cut short, in the working folder";

  const test::ProgramResult piped = test::RunCommand(program + " -q -r 'tree/*.awd' 2>errors.txt");
  EXPECT_EQ(piped.output, summary + "\n");
  EXPECT_TRUE(test::ReadFile("errors.txt").empty());
  const test::ProgramResult plain = test::RunCommand(program + " -r tree 2>errors.txt");
  ASSERT_EQ(plain.exitCode, 0);
  std::vector<std::string> plainLines;
  for (std::size_t at = 0; at < plain.output.size();) {
    const std::size_t end = plain.output.find('\n', at);
    plainLines.push_back(plain.output.substr(at, end - at));
    at = end + 1;
  }
  while (!plainLines.empty() && plainLines.back().empty()) plainLines.pop_back();

  struct {
    std::size_t columns;
    std::string args;
    std::vector<std::string> screen;  // what stays
  } const cases[] = {
      {40, "-q -r tree", {summary}},
      {120, "-q -r tree", {summary}},
      {40, "--progress -r tree", plainLines},
      {120, "--progress -r tree >again.txt", {}},
  };
  for (const auto& c : cases) {
    const std::string command = "stty cols " + std::to_string(c.columns) + "; " + program + " " + c.args;
    const test::ProgramResult terminal = test::RunCommand("script -qfec " + test::ShellQuote(command) + " /dev/null");
    const std::string what = c.args + " in " + std::to_string(c.columns) + " columns";
    EXPECT_EQ(terminal.exitCode, 0) << what;
    std::size_t widest = 0;
    EXPECT_EQ(Screen(terminal.output, widest), c.screen) << what;
    // The summary or the usual lines fill what they fill; the progress line stays clear of the last column.
    std::size_t progressWidest = 0;
    for (std::size_t at = 0; (at = terminal.output.find('%', at)) != std::string::npos; ++at) {
      const std::size_t start = terminal.output.rfind('\r', at) + 1;
      const std::size_t end = terminal.output.find_first_of("\r\n", at);
      progressWidest = std::max(progressWidest, DisplayWidth(terminal.output.substr(start, end - start)));
    }
    EXPECT_GT(progressWidest, 0u) << what << ": no progress line was shown";
    EXPECT_LT(progressWidest, c.columns) << what;
  }
  const std::vector<std::uint8_t> again = test::ReadFile("again.txt");
  EXPECT_EQ(std::string(again.begin(), again.end()), plain.output);
}

// Ctrl-C on a terminal clears the progress line and the "^C" that the terminal echoed after it, and the program
// ends as it ends by Ctrl-C without one.
TEST(Options, CtrlCLeavesACleanLine) {
  if (test::OnWindows()) GTEST_SKIP() << "script(1) and a shell make the terminal and the key press";
  test::ScratchDir scratch;
  WriteTree();
  std::string tested;
  for (int i = 0; i < 200; ++i) tested += " tree/a.awd";  // a test that runs for seconds
  // The Ctrl-C goes in through the terminal once a progress line has shown.
  const std::string command = "stty cols 50; " + test::ShellQuote(TARNWELL_BINARY) + " -q -t" + tested;
  // (script runs in the foreground: a shell without job control starts what runs in the background with Ctrl-C
  // ignored.)
  const test::ProgramResult run = test::RunCommand(
      "mkfifo keys; (exec 3>keys; for i in $(seq 200); do grep -q % shown.txt 2>/dev/null && break; sleep 0.05; "
      "done; printf '\\003' >&3; sleep 1) & script -qfec " + test::ShellQuote(command) +
      " /dev/null <keys >shown.txt; echo $?; wait");
  EXPECT_EQ(run.output, "130\n") << "ended by SIGINT";
  const std::vector<std::uint8_t> bytes = test::ReadFile("shown.txt");
  const std::string shown(bytes.begin(), bytes.end());
  ASSERT_NE(shown.find('%'), std::string::npos) << shown;
  EXPECT_NE(shown.find("^C"), std::string::npos) << "the terminal echoes the key: " << shown;
  std::size_t widest = 0;
  EXPECT_EQ(Screen(shown, widest), std::vector<std::string>()) << shown;
  EXPECT_LT(widest, 50u);
}

}  // namespace
}  // namespace tarnwell

namespace tarnwell {
namespace {

// -r over a tree that holds archives of one name at three depths (and, where links can be made, a link that
// would make a loop): each archive's folders go where the archive lies below the pattern's folder, so that none
// overwrites another. A folder given without -r gets a hint instead.
TEST(Options, RecursiveKeepsEachArchivesFolderBelowTheOutputRoot) {
  const std::vector<std::uint8_t> archive = SndArchive();
  const std::vector<int> all = {0, 1, 2, 3, 4};
  const std::set<std::string> inputs = {"game/snd.awd", "game/sub/snd.awd", "game/sub/deep/snd.awd",
                                        "game/readme.txt"};
  const auto filesIn = [&](const std::string& root) {
    std::set<std::string> files = inputs;
    for (const std::string folder : {"", "sub/", "sub/deep/"}) files.merge(Files(root + folder, all, {}));
    return files;
  };
  const auto linesIn = [&](const std::string& root) {
    std::string lines = kBanner;
    for (const std::string folder : {"", "sub/", "sub/deep/"}) {
      lines += Announced("snd.awd") + Extracted(root + folder, all) + "\n";
    }
    return lines;
  };
  std::string listing = kBanner;
  for (const std::string folder : {"", "sub/", "sub/deep/"}) {
    listing += Announced("snd.awd") +
               "ID        PASS         CODEC      RATE  CH  FRAMES  DURATION    CODED  PATH\n"
               "0000002A  samples_srd  IMA ADPCM  8000   1    8000   0:01.00  3.9 KiB  " +
               folder + PathOf(0) + "\n1 sample, 0:01.00, 3.9 KiB coded, 15.7 KiB as WAV files\n\n";
  }
  listing += "Total: 3 archives, 3 samples, 0:03.00, 11.7 KiB coded, 47.0 KiB as WAV files\n";
  const std::string notArchive = "tarnwell: warning: game/readme.txt: not an AudioWAD archive\n";
  const std::string hint =
      "tarnwell: warning: game is a folder: use -r for every file in it and below it, or game/* for the files in it\n";
  const RunCase cases[] = {
      {{"-r", "game/*.awd"}, linesIn(""), filesIn(""), 0, ""},
      {{"--recursive", "-d", "out", "game/snd.awd"}, linesIn("out/"), filesIn("out/"), 0, ""},
      // A folder means every file in it: a file that is no archive is a shortfall, as in every mode of our own.
      {{"-r", "-dout", "game"}, linesIn("out/"), filesIn("out/"), 1, notArchive},
      {{"-rl", "-I", "0000002A", "game/"}, listing, inputs, 1, notArchive},
      {{"game"}, kBanner, inputs, 0, hint},
      {{"-I", "*", "game"}, kBanner, inputs, 1, hint},
  };
  for (const auto& c : cases) {
    test::ScratchDir scratch;
    test::MakeFolder("game/sub/deep");
    for (const std::string& path : inputs) test::WriteFile(path, path.ends_with(".txt") ? "notes" : "");
    for (const std::string& path : inputs) {
      if (path.ends_with(".awd")) test::WriteFile(path, archive);
    }
    try {
      std::filesystem::create_directory_symlink("..", test::NativePath("game/sub/deep/up"));
    } catch (const std::filesystem::filesystem_error&) {
      // Windows without the right to make links: the tree without its loop.
    }
    Check(c);
  }
}

// -k: an error that would end the run ends only its archive, with the same line as without -k, and the run goes
// on; the end tallies the archives on standard error, and the exit code is 1. Here a damaged archive (its header
// cut) and an archive whose output folder cannot be made lie between whole ones.
TEST(Options, KeepGoingEndsOnlyTheArchiveOfTheError) {
  const std::vector<std::uint8_t> archive = SndArchive();
  const std::vector<int> all = {0, 1, 2, 3, 4};
  const std::string damagedLine = "EReadError: Stream read error (b.awd: the archive header ends after 4 of 8 bytes)\n";
  const std::string damagedTold = "tarnwell: b.awd: Stream read error (b.awd: the archive header ends after 4 of 8 bytes)\n";
  const std::string unpackingD = Line("Unpacking ", PathOf(0, "d"), "");
  const std::string blockedLine = unpackingD.substr(0, unpackingD.size() - 1) +
                                  "\nEFCreateError: Cannot create file d_samples_srd/0000002A.wav\n";
  const std::string a = Announced("a.awd") + Extracted("", all, "a") + "\n";
  const std::string c = Announced("c.awd") + Extracted("", all, "c") + "\n";
  struct {
    std::vector<std::string> args;
    std::string output;
    std::string errors;  // on Windows the start of it
    int exitCode;
  } const cases[] = {
      {{"-k", "?.awd"}, kBanner + a + Announced("b.awd") + damagedLine + "\n" + c + Announced("d.awd") + blockedLine + "\n",
       damagedTold + "tarnwell: d.awd: Cannot create file d_samples_srd/0000002A.wav: ", 1},
      // Without -k the first error ends the run.
      {{"?.awd"}, kBanner + a + Announced("b.awd") + damagedLine, damagedTold, 1},
      {{"-kq", "?.awd"},
       damagedLine + "EFCreateError: Cannot create file d_samples_srd/0000002A.wav\n" +
           "4 archives, 1 damaged: 10 samples written, 0 kept, 5 failed, 0 cut short, in the working folder\n",
       damagedTold + "tarnwell: d.awd: Cannot create file d_samples_srd/0000002A.wav: ", 1},
      {{"-k", "a.awd", "c.awd"}, kBanner + a + c, "tarnwell: 2 archives: 2 whole, 0 cut short, 0 damaged, 0 not written, 0 not opened\n",
       0},
      // Data cut short is decoded as zeros and is no error, but the archive is not whole.
      {{"-k", "cut.awd"}, kBanner + Announced("cut.awd") + Extracted("", all, "cut") + "\n",
       "tarnwell: warning: cut_streams_scd/00002001.wav: data cut short, 1000 of 11025 bytes missing (decoded as "
       "zeros)\ntarnwell: 1 archive: 0 whole, 1 cut short, 0 damaged, 0 not written, 0 not opened\n", 0},
  };
  for (const auto& k : cases) {
    test::ScratchDir scratch;
    test::WriteFile("a.awd", archive);
    test::WriteFile("b.awd", std::vector<std::uint8_t>{'A', 'W', 'A', 'D'});
    test::WriteFile("c.awd", archive);
    test::WriteFile("d.awd", archive);
    test::WriteFile("d_samples_srd", "in the way");
    test::WriteFile("cut.awd", std::vector<std::uint8_t>(archive.begin(), archive.end() - 1000));
    const test::ProgramResult result = test::RunInProcess(k.args);
    const std::string what = testing::PrintToString(k.args);
    EXPECT_EQ(result.output, k.output) << what;
    EXPECT_EQ(result.errors.substr(0, k.errors.size()), k.errors) << what;
    EXPECT_EQ(result.exitCode, k.exitCode) << what;
    if (k.args.size() == 2 && k.args[1] == "?.awd") {
      EXPECT_TRUE(result.errors.ends_with("tarnwell: 4 archives: 2 whole, 0 cut short, 1 damaged, 1 not written, 0 not opened\n"))
          << what << ": " << result.errors;
      EXPECT_TRUE(test::FileExists(PathOf(4, "c"))) << what;
    }
  }
}

// An archive whose samples take every path of the writer: one of several chunks (written behind a placeholder
// header, the real one last), one of one chunk, a stereo one, one of another codec (a header-only file).
std::vector<std::uint8_t> PipeArchive() {
  builder::ArchivePlan plan;
  plan.baseName = "pipe";
  const auto add = [&](std::uint32_t id, std::uint8_t channels, std::uint8_t codec, std::size_t bytes) {
    builder::PlannedSample sample;
    sample.entry.id = id;
    sample.entry.sampleRate = 22050;
    sample.entry.channels = channels;
    sample.entry.codec = codec;
    sample.data = test::PatternBytes(bytes, id);
    plan.samples.push_back(sample);
  };
  add(0x10, 1, 2, 70000);
  add(0x11, 1, 2, 100);
  add(0x12, 2, 2, 5000);
  add(0x13, 1, 3, 64);
  return builder::BuildArchive(plan);
}

// -p: standard output holds the chosen sample's file exactly as an extraction writes it, with its true sizes in
// the header, and nothing else; nothing is written anywhere.
TEST(Options, StdoutCarriesTheOneSampleAsItsFile) {
  test::ScratchDir scratch;
  test::WriteFile("pipe.awd", PipeArchive());
  ASSERT_EQ(test::RunInProcess({"-d", "files", "pipe.awd"}).exitCode, 0);
  for (const char* id : {"00000010", "00000011", "00000012", "00000013"}) {
    const test::ProgramResult result = test::RunInProcess({"-p", "-I", id, "pipe.awd"});
    const std::vector<std::uint8_t> file = test::ReadFile(std::string("files/pipe_samples_srd/") + id + ".wav");
    EXPECT_EQ(result.exitCode, 0) << id;
    EXPECT_EQ(result.errors, "") << id;
    EXPECT_TRUE(result.raw == std::string(file.begin(), file.end())) << id << ": " << result.raw.size() << " bytes";
    ASSERT_GE(result.raw.size(), 46u);
    const auto le32 = [&](std::size_t at) {
      std::uint32_t value = 0;
      for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(result.raw[at + i]);
      return value;
    };
    EXPECT_EQ(le32(4), result.raw.size() - 8) << id << ": the RIFF size";
    EXPECT_EQ(le32(42), result.raw.size() - 46) << id << ": the data size";
  }
  EXPECT_EQ(FilesHere().size(), 5u) << "pipe.awd and the four files of the extraction, nothing else";

  const std::string tryHelp = "Try 'tarnwell --help'.\n";
  test::WriteFile("other.awd", PipeArchive());
  test::WriteFile("notes.txt", "notes");
  struct {
    std::vector<std::string> args;
    std::string errors;
    int exitCode;
  } const cases[] = {
      {{"-p", "-I", "0000001?", "pipe.awd"}, "tarnwell: --stdout writes one sample, but the ids chosen match 4 "
                                             "samples of pipe.awd\n", 2},
      {{"-p", "-I", "0000FFFF", "pipe.awd"}, "tarnwell: warning: no sample matches the selection of ids\n", 2},
      {{"-p", "-I", "00000010", "*.awd"}, "tarnwell: --stdout writes one sample of one archive, but the pattern "
                                          "matches 2 files\n", 2},
      {{"-p", "-I", "00000010", "missing.awd"}, "tarnwell: warning: no file matches missing.awd\n", 1},
      {{"-p", "-I", "00000010", "notes.txt"}, "tarnwell: warning: notes.txt: not an AudioWAD archive\n", 1},
      {{"-p", "-I", "00000010", "pipe.awd", "other.awd"},
       "tarnwell: --stdout writes one sample of one archive, but 2 archive names or patterns were given\n" + tryHelp, 2},
      {{"-p", "-q", "-y"}, "tarnwell: unknown option -y\n" + tryHelp, 2},
  };
  for (const auto& c : cases) {
    const test::ProgramResult result = test::RunInProcess(c.args);
    const std::string what = testing::PrintToString(c.args);
    EXPECT_EQ(result.raw, "") << what;
    EXPECT_EQ(result.errors, c.errors) << what;
    EXPECT_EQ(result.exitCode, c.exitCode) << what;
  }
  EXPECT_EQ(FilesHere().size(), 7u) << "nothing written";
}

}  // namespace
}  // namespace tarnwell
