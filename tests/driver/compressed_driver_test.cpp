// The driver over compressed archives: the same archive gives the same lines plain and compressed.
#include <gtest/gtest.h>

#include <algorithm>

#include "archive_builder/compress.h"
#include "archive_builder/container.h"
#include "archive_builder/sample_archive.h"
#include "driver/driver.h"
#include "support/console_text.h"
#include "support/pattern.h"
#include "support/scratch.h"

namespace tarnwell {
namespace {

using builder::BuildContainer;
using builder::CompressArchive;

const std::string kPlainWord = " (uncompressed AudioWAD file)";
const std::string kCompressedWord = " (compressed AudioWAD file)";

test::ProgramResult RunOn(const std::vector<std::uint8_t>& file) {
  test::ScratchDir scratch;
  test::WriteFile("x.awd", file);
  return test::RunInProcess({"x.awd"});
}

std::vector<std::uint8_t> FiveEntries() {
  return BuildContainer({
      {"bank.aob", test::PatternBytes(400, 1)},
      {"bank.sti", test::PatternBytes(100, 2)},
      {"data.srd", test::PatternBytes(3000, 3)},
      {"data.std", test::PatternBytes(2000, 4)},
      {"data.scd", test::PatternBytes(1000, 5)},
  });
}

TEST(CompressedDriver, SameLinesAsThePlainArchive) {
  const std::vector<std::uint8_t> five = FiveEntries();
  std::vector<std::uint8_t> otherSignature = five;
  std::copy_n("ZZZZ", 4, otherSignature.begin());
  struct {
    const char* what;
    std::vector<std::uint8_t> plain;       // run as it is
    std::vector<std::uint8_t> compressed;  // run in its compressed form
  } const cases[] = {
      {"five entries", five, five},
      {"content signature not AWAD", five, otherSignature},
      {"no entries", BuildContainer({}), BuildContainer({})},
      {"directory cut short", std::vector<std::uint8_t>(five.begin(), five.begin() + 50),
       std::vector<std::uint8_t>(five.begin(), five.begin() + 50)},
  };
  for (const auto& c : cases) {
    const test::ProgramResult plain = RunOn(c.plain);
    const test::ProgramResult compressed = RunOn(CompressArchive(c.compressed));
    std::string expected = plain.output;
    ASSERT_NE(expected.find(kPlainWord), std::string::npos) << c.what;
    expected.replace(expected.find(kPlainWord), kPlainWord.size(), kCompressedWord);
    EXPECT_EQ(compressed.output, expected) << c.what;
    EXPECT_EQ(compressed.exitCode, plain.exitCode) << c.what;
  }
}

TEST(CompressedDriver, OpensTheArchiveWhereTheSearchFoundIt) {
  test::ScratchDir scratch;
  test::MakeFolder("sub");
  test::WriteFile("sub/x.awd.clz", CompressArchive(FiveEntries()));
  const test::ProgramResult result = test::RunInProcess({"sub/*.clz"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, test::kBannerLines + test::Announced("x.awd.clz", true) + "\n");
}

TEST(CompressedDriver, DamagedStreamEndsTheRun) {
  test::ScratchDir scratch;
  std::vector<std::uint8_t> file = CompressArchive(FiveEntries());
  file[6] = 0xFF;  // the first deflate block now has the reserved block type
  test::WriteFile("bad.awd.clz", file);
  test::WriteFile("good.awd", FiveEntries());
  const test::ProgramResult result = test::RunProgram({"*.awd*"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, test::kBannerLines + test::Announced("bad.awd.clz", true) + "EDecompressionError: error\n");
}

// Damage that the samples' reads never meet (here a byte of a stored deflate block: it inflates without an
// error, and only the stream's Adler-32 tells) is found after the archive's passes, when the rest of its zlib
// stream is inflated: standard output stays exactly as it was, standard error says what is wrong and what it
// means, the run goes on with the next archive and ends with exit code 1.
TEST(CompressedDriver, DamageThatNoSampleMeetsIsFoundAtTheStreamEnd) {
  builder::ArchivePlan plan;
  plan.baseName = "a";
  for (std::uint32_t id : {1u, 2u}) {
    builder::PlannedSample sample;
    sample.entry.id = id;
    sample.data = test::PatternBytes(3000, id);
    plan.samples.push_back(sample);
  }
  // Bytes after every entry, which no read asks for: the samples' reads end before the zlib stream does.
  std::vector<std::uint8_t> content = builder::BuildArchive(plan);
  const std::size_t secondData =
      std::search(content.begin(), content.end(), plan.samples[1].data.begin(), plan.samples[1].data.end()) -
      content.begin();
  content.resize(content.size() + 1000, 0x55);

  std::vector<std::uint8_t> good = CompressArchive(content, {.level = 0});
  good[5] = 0x9C;  // the header of zlib's default level, which the program takes; inflate reads the same stream
  struct {
    const char* what;
    std::size_t contentByte;  // the byte of the content that is flipped
  } const cases[] = {
      {"in the last sample's data: its file holds wrong audio", secondData + 100},
      {"in the bytes after every entry", content.size() - 3},
  };
  for (const auto& c : cases) {
    test::ScratchDir scratch;
    test::WriteFile("a.awd.clz", good);
    test::WriteFile("b.awd", content);
    const test::ProgramResult whole = test::RunInProcess({"a.awd.clz", "b.awd"});
    ASSERT_EQ(whole.exitCode, 0) << c.what;
    const std::vector<std::uint8_t> wholeFile = test::ReadFile("a_samples_srd/00000002.wav");
    std::vector<std::uint8_t> damaged = good;
    // A stored block holds the content as it is, after the zlib header and the block's 5 bytes. Both codes of
    // the byte change sign.
    damaged[4 + 2 + 5 + c.contentByte] ^= 0x88;
    test::WriteFile("a.awd.clz", damaged);
    const test::ProgramResult run = test::RunInProcess({"a.awd.clz", "b.awd"});
    EXPECT_EQ(run.output, whole.output) << c.what;
    EXPECT_EQ(run.errors, "tarnwell: a.awd.clz: damaged (incorrect data check): its files may hold wrong audio\n")
        << c.what;
    EXPECT_EQ(run.exitCode, 1) << c.what;
    EXPECT_EQ(test::ReadFile("a_samples_srd/00000002.wav") != wholeFile, c.contentByte == secondData + 100)
        << c.what;
  }
}

// Every prefix of a compressed archive that is still identified as one either runs cleanly, when its content is
// whole, or ends with one read error: a stream cut short is no damaged stream. Unlike a plain file, the content
// cannot be positioned past its end: an entry there ends the run, too.
TEST(CompressedDriver, TruncationSweep) {
  const std::vector<std::uint8_t> whole = CompressArchive(
      BuildContainer({
          {"bank.aob", test::PatternBytes(40, 1)},
          {"bank.sti", test::PatternBytes(20, 2)},
          {"data.srd", test::PatternBytes(16, 3)},
          {"data.std", test::PatternBytes(8, 4)},
          {"data.scd", test::PatternBytes(8, 5)},
      }),
      {.level = 6});
  const std::string start = test::kBannerLines + test::Announced("x.awd", true);
  test::ScratchDir scratch;
  int clean = 0, directoryCut = 0, entryCut = 0;
  for (std::size_t length = 6; length <= whole.size(); ++length) {
    test::WriteFile("x.awd", std::vector<std::uint8_t>(whole.begin(), whole.begin() + length));
    const test::ProgramResult result = test::RunInProcess({"x.awd"});
    if (result.exitCode == 0) {
      EXPECT_EQ(result.output, start + "\n") << length;
      ++clean;
    } else {
      EXPECT_EQ(result.exitCode, 1) << length;
      const bool directoryShort = result.output.rfind(start + "EReadError: Stream read error (x.awd: ", 0) == 0;
      const bool entryBeyondEnd = result.output == start + "EReadError: Stream read error\n";
      EXPECT_TRUE(directoryShort || entryBeyondEnd) << length << ": " << result.output;
      directoryCut += directoryShort;
      entryCut += entryBeyondEnd;
    }
  }
  // The sweep met all three ends.
  EXPECT_GT(clean, 0);
  EXPECT_GT(directoryCut, 0);
  EXPECT_GT(entryCut, 0);
}

}  // namespace
}  // namespace tarnwell
