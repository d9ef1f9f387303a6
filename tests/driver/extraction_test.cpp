// Whole runs of the tool over archives made by the archive builder.
#include <gtest/gtest.h>

#include "archive_builder/bank_tables.h"
#include "archive_builder/compress.h"
#include "archive_builder/container.h"
#include "archive_builder/sample_archive.h"
#include "streams/bytes.h"
#include "support/console_text.h"
#include "support/scratch.h"
#include "support/three_pass_archive.h"

namespace tarnwell {
namespace {

using test::Announced;
const std::string& kBanner = test::kBannerLines;


std::vector<std::int16_t> FileSamples(const std::vector<std::uint8_t>& file) {
  std::vector<std::int16_t> samples;
  for (std::size_t at = 46; at + 1 < file.size(); at += 2) {
    samples.push_back(static_cast<std::int16_t>(LoadLE16(&file[at])));
  }
  return samples;
}

TEST(Extraction, AllThreePassesGiveBackTheEncodersReconstruction) {
  test::ScratchDir scratch;
  const test::ThreePassArchive archive = test::MakeThreePassArchive("game.sfx.awd");
  test::WriteFile("game.sfx.awd", archive.bytes);
  const test::ProgramResult result = test::RunInProcess({"game.sfx.awd"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, kBanner + Announced("game.sfx.awd") + archive.lines + "\n");
  for (const test::ExpectedWav& expected : archive.files) {
    const std::vector<std::uint8_t> file = test::ReadFile(expected.path);
    ASSERT_EQ(file.size(), 46 + 2 * expected.samples.size()) << expected.path;
    EXPECT_EQ(LoadLE32(&file[24]), expected.sampleRate) << expected.path;
    EXPECT_EQ(LoadLE16(&file[22]), expected.channels) << expected.path;
    EXPECT_EQ(FileSamples(file), expected.samples) << expected.path;
  }
}

// The compressed forms of an archive, at both recognised levels, write the same files byte for byte and print the
// same lines as the plain one, apart from the word in the announcement.
TEST(Extraction, CompressedArchiveGivesTheSameFiles) {
  const test::ThreePassArchive archive = test::MakeThreePassArchive("game.awd");
  std::vector<std::vector<std::uint8_t>> plainFiles;
  {
    test::ScratchDir scratch;
    test::WriteFile("game.awd", archive.bytes);
    ASSERT_EQ(test::RunInProcess({"game.awd"}).output, kBanner + Announced("game.awd") + archive.lines + "\n");
    for (const test::ExpectedWav& expected : archive.files) plainFiles.push_back(test::ReadFile(expected.path));
  }
  for (const int level : {9, 6}) {
    test::ScratchDir scratch;
    builder::CompressOptions options;
    options.level = level;
    test::WriteFile("game.awd", builder::CompressArchive(archive.bytes, options));
    const test::ProgramResult result = test::RunInProcess({"game.awd"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output,
              kBanner + Announced("game.awd", true) + archive.lines + "\n");
    for (std::size_t i = 0; i < archive.files.size(); ++i) {
      EXPECT_EQ(test::ReadFile(archive.files[i].path), plainFiles[i]) << level << " " << archive.files[i].path;
    }
  }
}

// dataOffset decides only the order of a pass: with the offsets of two equally long samples exchanged, the
// second sample is written first, from the first bytes of the region.
TEST(Extraction, OffsetsOrderTheSamplesButDoNotLocateThem) {
  using namespace builder;
  test::ScratchDir scratch;
  ArchivePlan plan;
  std::vector<std::int16_t> first, second;
  plan.samples.push_back(AdpcmSample(1, 1, Tone({440, 0, 0.5, 0.05, 8000}), &first));
  plan.samples.push_back(AdpcmSample(2, 1, Tone({880, 0, 0.5, 0.05, 8000}), &second));
  ArchiveLayout layout = LayOutArchive(plan);
  std::swap(layout.sampleTable[0].dataOffset, layout.sampleTable[1].dataOffset);
  test::WriteFile("swap.awd", PackArchive(layout));
  const test::ProgramResult result = test::RunInProcess({"swap.awd"});
  EXPECT_EQ(result.output, kBanner + Announced("swap.awd") + "Unpacking swap_samples_srd/00000002.wav" +
                               std::string(21, ' ') + "Ok\nUnpacking swap_samples_srd/00000001.wav" +
                               std::string(21, ' ') + "Ok\n\n");
  EXPECT_EQ(FileSamples(test::ReadFile("swap_samples_srd/00000002.wav")), first);
  EXPECT_EQ(FileSamples(test::ReadFile("swap_samples_srd/00000001.wav")), second);
}

// The real program: a file where the first folder should be ends the run with the creation error after the
// line in progress, exit code 1; the next archive is not processed.
TEST(Extraction, AFileInTheWayOfAFolderEndsTheRun) {
  test::ScratchDir scratch;
  const test::ThreePassArchive archive = test::MakeThreePassArchive("a.awd");
  test::WriteFile("a.awd", archive.bytes);
  test::WriteFile("b.awd", archive.bytes);
  test::WriteFile("a_samples_srd", "in the way");
  const test::ProgramResult result = test::RunProgram({"*.awd"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, kBanner + Announced("a.awd") + "Unpacking a_samples_srd/00000010.wav" +
                               std::string(24, ' ') +
                               "\nEFCreateError: Cannot create file a_samples_srd/00000010.wav\n");
}

// Tables that contradict each other or claim more than they hold: whatever the pass really takes is written.
TEST(Extraction, DamagedTablesWriteWhatIsThere) {
  using namespace builder;
  test::ScratchDir scratch;
  SampleEntrySpec first;
  first.id = 1;
  first.dataSize = 2;
  SampleEntrySpec second = first;
  second.id = 2;
  std::vector<std::uint8_t> table = BuildSampleTable({first, second}, {.count = 0xFFFFFFFF});
  table.resize(table.size() - 1);  // the second entry is cut short
  const std::vector<std::uint8_t> data = {0, 0, 0, 0, 0, 0, 0, 0, 0x07, 0x70, 0x11};
  test::WriteFile("cut.awd", BuildContainer({{"x.aob", table}, {"x.srd", data}}));
  const test::ProgramResult result = test::RunInProcess({"cut.awd"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, kBanner + Announced("cut.awd") + "Unpacking cut_samples_srd/00000001.wav" +
                               std::string(22, ' ') + "Ok\n\n");
  EXPECT_EQ(test::ReadFile("cut_samples_srd/00000001.wav").size(), 46u + 8u);
}

}  // namespace
}  // namespace tarnwell
