#include "driver/driver.h"
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "archive_builder/compress.h"
#include "archive_builder/container.h"
#include "platform/folders.h"
#include "support/console_text.h"
#include "support/scratch.h"
#include "support/three_pass_archive.h"

namespace tarnwell {
namespace {

using builder::BuildContainer;
using test::RunInProcess;

using test::Announced;
const std::string& kBanner = test::kBannerLines;
const std::string kUsage = "Usage : tarnwell <filename.awd|filename.awd.clz>\n";

// text as the program prints it: each "\n" the system's line end.
std::string Printed(const std::string& text) {
  std::string printed;
  for (const char c : text) {
    if (c == '\n') {
      printed += kLineEnd;
    } else {
      printed += c;
    }
  }
  return printed;
}


TEST(Driver, CommandLineWithoutWork) {
  test::ScratchDir scratch;
  test::MakeFolder("game");
  const std::string tryHelp = "Try 'tarnwell --help'.\n";
  struct {
    std::vector<std::string> args;
    std::string output;
    std::string errors;  // after the warnings of the patterns, which the program also prints
    int exitCode;
  } const cases[] = {
      {{}, kBanner + kUsage, "", 0},
      {{"--"}, kBanner + kUsage, "", 0},
      {{"-n", "-d", "out"}, kBanner + kUsage, "", 0},
      {{"-h"}, kBanner + kUsage + "\n" + OptionsHelp(), "", 0},
      {{"nothing*.awd", "--help"}, kBanner + kUsage + "\n" + OptionsHelp(), "", 0},
      {{"--version"}, "Quillmere AWD->WAV converter v1.0.0\n", "", 0},
      {{"--version", "--help"}, "Quillmere AWD->WAV converter v1.0.0\n", "", 0},
      // A bad command line: the banner as on every run, and on standard error what was wrong.
      {{"-y"}, kBanner, "tarnwell: unknown option -y\n" + tryHelp, 2},
      {{"-zz", "--help"}, kBanner, "tarnwell: unknown option -zz\n" + tryHelp, 2},
      {{"-t"}, kBanner, "tarnwell: --test needs an archive name or pattern\n" + tryHelp, 2},
      {{"-l"}, kBanner, "tarnwell: --list needs an archive name or pattern\n" + tryHelp, 2},
      // Nothing where the JSON document goes.
      {{"--json"}, "", "tarnwell: --json needs an archive name or pattern\n" + tryHelp, 2},
      {{"--json", "--list=yes", "a"}, "", "tarnwell: --list takes no value\n" + tryHelp, 2},
      // Without an option of the program's own, what matches nothing is skipped and the exit code stays 0.
      {{"nothing*.awd"}, kBanner, "tarnwell: warning: no file matches nothing*.awd\n", 0},
      {{"missing/dir/*.awd", "no-such-file.awd"}, kBanner,
       "tarnwell: warning: no file matches missing/dir/*.awd\ntarnwell: warning: no file matches no-such-file.awd\n",
       0},
      {{"missing\\dir\\*.awd", "Q:nothing.awd", "Q:\\nothing\\*.awd", "Q:"}, kBanner, "", 0},
      // A folder typed or dropped on the program: how to name the archives in it (on Windows "game\\*").
      {{"game", "game/"}, kBanner,
       "tarnwell: warning: game is a folder: use -r for every file in it and below it, or game/* for the files in it\n"
       "tarnwell: warning: game/ is a folder: use -r for every file in it and below it, or game/* for the files in it\n",
       0},
      {{"-t", "game"}, kBanner + "Tested 0 archives, 0 samples: 0 whole, 0 cut short, 0 damaged\n",
       "tarnwell: warning: game is a folder: use -r for every file in it and below it, or game/* for the files in it\n", 1},
      // With one, each is a reason for exit code 1.
      {{"-t", "nothing*.awd"}, kBanner + "Tested 0 archives, 0 samples: 0 whole, 0 cut short, 0 damaged\n",
       "tarnwell: warning: no file matches nothing*.awd\n", 1},
      {{"-I", "*", "nothing*.awd"}, kBanner, "tarnwell: warning: no file matches nothing*.awd\n", 1},
  };
  for (const auto& c : cases) {
    const test::ProgramResult result = RunInProcess(c.args);
    const std::string what = testing::PrintToString(c.args);
    EXPECT_EQ(result.output, c.output) << what;
    // The last case's patterns read differently on each system: only its output and exit code are pinned.
    if (!c.errors.empty()) {
      EXPECT_EQ(result.errors, c.errors) << what;
    }
    EXPECT_EQ(result.exitCode, c.exitCode) << what;
  }
}

TEST(Driver, WalksEveryPatternAndSkipsWhatIsNoArchive) {
  test::ScratchDir scratch;
  test::WriteFile("b.awd", BuildContainer({}));
  test::WriteFile("a.awd", BuildContainer({{"x.bin", {1}}}));
  test::WriteFile("c.awd.clz", builder::CompressArchive(BuildContainer({})));
  test::WriteFile("notes.awd", "just some text");
  test::WriteFile("fast.awd", std::vector<std::uint8_t>{0, 0, 0, 0, 0x78, 0x01});
  test::WriteFile("-x.awd", BuildContainer({}));
  test::MakeFolder("folder.awd");
  test::MakeFolder("sub");
  test::WriteFile("sub/s.awd", BuildContainer({}));

  const test::ProgramResult result = RunInProcess({"*.awd", "c.awd.clz", "sub/*.awd", "--", "-x.awd"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, kBanner + Announced("-x.awd") + "\n" + Announced("a.awd") + "\n" + Announced("b.awd") +
                               "\n" + Announced("c.awd.clz", true) + "\n" + Announced("s.awd") + "\n" +
                               Announced("-x.awd") + "\n");
}

// Patterns as Windows users write them: '\\' between folders, a drive letter, any case. The names printed are
// those on disk. On Linux the same patterns name files that do not exist.
TEST(Driver, PatternsAsTheSystemWritesThem) {
  test::ScratchDir scratch;
  test::WriteFile("Sfx.awd", BuildContainer({}));
  test::MakeFolder("Sub");
  test::WriteFile("Sub/Voice.awd", BuildContainer({}));
  const std::string drive = test::OnWindows() ? scratch.path().substr(0, 2) : "C:";
  const std::string sfx = kBanner + Announced("Sfx.awd") + "\n";
  const std::string voice = kBanner + Announced("Voice.awd") + "\n";
  struct {
    std::vector<std::string> args;
    std::string output;         // on Linux
    std::string windowsOutput;  // on Windows
  } const cases[] = {
      {{"Sub/*.awd"}, voice, voice},
      {{"Sub\\*.awd"}, kBanner, voice},
      {{"sub\\v*.AWD"}, kBanner, voice},
      {{"sfx.AWD"}, kBanner, sfx},
      {{"*.AWD"}, kBanner, sfx},
      {{drive + "*.awd"}, kBanner, sfx},
      {{drive + "Sub\\*.awd"}, kBanner, voice},
      {{scratch.path() + "\\SUB\\*"}, kBanner, voice},
  };
  for (const auto& c : cases) {
    const test::ProgramResult result = RunInProcess(c.args);
    EXPECT_EQ(result.output, test::OnWindows() ? c.windowsOutput : c.output) << testing::PrintToString(c.args);
    EXPECT_EQ(result.exitCode, 0) << testing::PrintToString(c.args);
  }
}

// Names in Latin, Cyrillic and CJK script are found through the real program's command line, printed as they
// are, and give output folders of the same name.
TEST(Driver, NamesInAnyScript) {
  test::ScratchDir scratch;
  const std::string names[] = {"café.awd", "звук.awd", "音效.awd"};
  std::string expected = kBanner;
  std::vector<std::string> files;
  for (const std::string& name : names) {
    const test::ThreePassArchive archive = test::MakeThreePassArchive(name);
    test::WriteFile(name, archive.bytes);
    expected += Announced(name) + archive.lines + "\n";
    for (const test::ExpectedWav& wav : archive.files) files.push_back(wav.path);
  }
  const test::ProgramResult all = test::RunProgram({"*.awd"});
  EXPECT_EQ(all.exitCode, 0);
  EXPECT_EQ(all.output, expected);
  for (const std::string& file : files) EXPECT_TRUE(test::FileExists(file)) << file;

  const test::ProgramResult one = test::RunProgram({"звук.awd"});
  EXPECT_EQ(one.output.rfind(kBanner + Announced("звук.awd") + "Unpacking звук_samples_srd/", 0), 0u) << one.output;
}

// What the program prints, byte for byte: on Windows every line ends with CR LF and paths use '\\'.
TEST(Driver, LinesAndPathsAreThoseOfTheSystem) {
  test::ScratchDir scratch;
  const test::ThreePassArchive archive = test::MakeThreePassArchive("a.awd");
  test::MakeFolder("in");
  test::WriteFile("in/a.awd", archive.bytes);
  std::string expected = kBanner + Announced("a.awd") + archive.lines + "\n";
  std::string printed = Printed(expected);
  std::replace(printed.begin(), printed.end(), '/', kPathSeparator);
  const test::ProgramResult result = test::RunProgram({"in/*.awd"});
  EXPECT_EQ(result.raw, printed);
  EXPECT_EQ(result.exitCode, 0);
}

TEST(Driver, UnopenableMatchIsReportedAndSkipped) {
  test::ScratchDir scratch;
  TSearchRec gone;
  gone.Name = "gone.awd";
  gone.Path = "sub/gone.awd";
  std::string output;
  TConsole console(&output);
  ProcessMatch(gone, console);
  EXPECT_EQ(test::Portable(output), "Unable to open file gone.awd\n");
}

TEST(Driver, DamagedArchiveEndsTheRunWithTheErrorLine) {
  test::ScratchDir scratch;
  test::WriteFile("a.awd", std::vector<std::uint8_t>{'A', 'W', 'A', 'D'});
  test::WriteFile("b.awd", BuildContainer({}));
  const test::ProgramResult result = test::RunProgram({"*.awd"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, kBanner + Announced("a.awd") +
                               "EReadError: Stream read error (a.awd: the archive header ends after 4 of 8 bytes)\n");
}

// Started from Explorer (a console of its own that a person sees): a double click without an archive shows the
// options too, and an extraction that wrote files ends with where they are, on standard error. Standard output
// is otherwise what it always is.
TEST(Driver, ConsoleOfItsOwnTeachesAndTellsWhereTheFilesAre) {
  test::ScratchDir scratch;
  test::WriteFile("a.awd", test::MakeThreePassArchive("a.awd").bytes);
  const std::string here = "tarnwell: the files are in " + scratch.path();
  const std::string sep(1, kPathSeparator);
  struct {
    std::vector<std::string> args;
    std::string output;  // the start of it
    std::string errors;
  } const cases[] = {
      {{}, kBanner + kUsage + "\n" + OptionsHelp(), ""},
      {{"-n"}, kBanner + kUsage + "\n" + OptionsHelp(), ""},
      {{"a.awd"}, kBanner + Announced("a.awd"), here + "\n"},
      {{"-q", "-n", "-d", "out/", "a.awd"}, "1 archive", here + sep + "out\n"},
      {{"-d", "out", "-x", "*", "a.awd"}, kBanner, "tarnwell: warning: no sample matches the selection of ids\n"},
      {{"-l", "a.awd"}, kBanner, ""},
      {{"-t", "a.awd"}, kBanner, ""},
  };
  for (const auto& c : cases) {
    const test::ProgramResult result = RunInProcess(c.args, true);
    const std::string what = testing::PrintToString(c.args);
    EXPECT_EQ(result.output.substr(0, c.output.size()), c.output) << what;
    EXPECT_EQ(result.errors, test::Portable(Printed(c.errors))) << what;
  }
  // Elsewhere without an archive only the usage line, as ever.
  EXPECT_EQ(RunInProcess({}, false).output, kBanner + kUsage);
}

// Printed and JSON paths have the system's separator throughout, whichever the user typed in -d and the
// pattern: on Windows "out/sub" prints as "out\\sub".
TEST(Driver, PathsTakeTheSystemsSeparatorWhateverWasTyped) {
  test::ScratchDir scratch;
  test::MakeFolder("in");
  test::WriteFile("in/a.awd", test::MakeThreePassArchive("a.awd").bytes);
  const char foreign = test::OnWindows() ? '/' : '\\';
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"-d", "out/sub", "in/a.awd"}, {"-q", "-d", "out/sub/", "in/*.awd"}, {"--json", "-d", "out/sub", "in/a.awd"},
           {"--json", "-l", "-d", "out/sub", "in/a.awd"}}) {
    const test::ProgramResult result = RunInProcess(args);
    EXPECT_EQ(result.exitCode, 0) << testing::PrintToString(args);
    EXPECT_EQ(result.raw.find(foreign), std::string::npos) << result.raw;
    EXPECT_NE(result.raw.find("sub"), std::string::npos) << result.raw;
  }
  EXPECT_TRUE(test::FileExists("out/sub/a_samples_srd"));
}

// Output folders as Windows users give them: a "\\?\" path, a share, and on every system a path of over 300
// characters. Each gets its files, and its lines print the folder as given.
TEST(Driver, PrefixedSharedAndLongOutputFolders) {
  test::ScratchDir scratch;
  test::WriteFile("a.awd", test::MakeThreePassArchive("a.awd").bytes);
  const std::string sep(1, kPathSeparator);
  std::string longFolder = scratch.path();
  for (char c = 'a'; longFolder.size() < 300; ++c) longFolder += sep + std::string(50, c);
  std::vector<std::string> folders = {longFolder};
  if (test::OnWindows()) {
    folders.push_back("\\\\?\\" + scratch.path() + "\\prefixed\\out");
    folders.push_back("\\\\?\\" + longFolder + "\\prefixed");
    // The administrative share of the drive; scripts/windows.sh gives Wine one.
    const std::string share = "\\\\localhost\\" + scratch.path().substr(0, 1) + "$" + scratch.path().substr(2);
    if (FolderExists(share)) {
      folders.push_back(share + "\\shared\\out");
    } else {
      std::cout << "[ NOTE     ] no share of this machine's drives (" << share << "): not tried\n";
    }
  }
  for (const std::string& folder : folders) {
    const test::ProgramResult result = RunInProcess({"-d", folder, "a.awd"});
    EXPECT_EQ(result.exitCode, 0) << folder << "\n" << result.errors;
    EXPECT_NE(result.raw.find("Unpacking " + folder + sep + "a_samples_srd" + sep), std::string::npos) << result.raw;
    EXPECT_TRUE(FolderExists(folder + sep + "a_streams_scd")) << folder;
  }
}

TEST(Driver, ProgramPrintsUsageWithoutArguments) {
  test::ScratchDir scratch;
  const test::ProgramResult result = test::RunProgram({});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, kBanner + kUsage);
}

// Every prefix of a valid archive either runs cleanly or ends with one error line; none crashes.
TEST(Driver, TruncationSweep) {
  test::ScratchDir scratch;
  const std::vector<std::uint8_t> whole = BuildContainer({
      {"bank.aob", std::vector<std::uint8_t>(40, 1)},
      {"bank.sti", std::vector<std::uint8_t>(20, 2)},
      {"data.srd", std::vector<std::uint8_t>(16, 3)},
      {"data.std", std::vector<std::uint8_t>(8, 4)},
      {"data.scd", std::vector<std::uint8_t>(8, 5)},
  });
  for (std::size_t length = 4; length <= whole.size(); ++length) {
    test::WriteFile("t.awd", std::vector<std::uint8_t>(whole.begin(), whole.begin() + length));
    const test::ProgramResult result = RunInProcess({"t.awd"});
    const std::string start = kBanner + Announced("t.awd");
    ASSERT_EQ(result.output.substr(0, start.size()), start) << length;
    if (length < 8 + 28 * 5) {
      EXPECT_EQ(result.exitCode, 1) << length;
      EXPECT_EQ(result.output.rfind("EReadError: Stream read error (t.awd: ", start.size()), start.size()) << length;
    } else {
      EXPECT_EQ(result.exitCode, 0) << length;
      EXPECT_EQ(result.output, start + "\n") << length;
    }
  }
}

}  // namespace
}  // namespace tarnwell
