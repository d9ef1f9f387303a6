/*
 * Runs each of the three extraction passes on hand-built BankStates over an in-memory archive
 * named snd.awd. It checks which folder and WAV files a pass writes, what they decode to, the
 * console lines that announce them and where the archive is left. RunOnePass wires a memory
 * stream, a line printer capturing the console and a WavWriter into test::RunPass. WrittenPaths,
 * FileSamples and DecodedByte turn its output back into paths and samples to compare. Each run
 * happens inside a test::ScratchDir.
 */
#include "bank/passes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "audio/adpcm.h"
#include "bank/output_folder.h"
#include "messages/message_table.h"
#include "streams/errors.h"
#include "platform/folders.h"
#include "streams/memory_stream.h"
#include "support/line_printer.h"
#include "support/run_pass.h"
#include "support/scratch.h"

namespace tarnwell {
namespace {

// Every record defaults to 8000 Hz, codec 2, 16 bits and mono, the format whose samples these
// tests compare with DecodeChunk output.
SampleRecord Record(std::uint32_t id, std::uint32_t dataOffset, std::uint32_t dataSize, std::uint8_t streamed = 0,
                    std::uint8_t streamSource = 0, std::uint32_t refId = 0) {
  SampleRecord r;
  r.id = id;
  r.sampleRate = 8000;
  r.codec = 2;
  r.bitsPerSample = 16;
  r.channels = 1;
  r.streamed = streamed;
  r.streamSource = streamSource;
  r.refId = refId;
  r.dataOffset = dataOffset;
  r.dataSize = dataSize;
  return r;
}

struct PassResult {
  std::string console;
  std::int64_t archiveLeftAt = 0;
};

PassResult RunOnePass(int pass, const BankState& bank, const PassRegions& regions,
                      const std::vector<std::uint8_t>& archiveBytes) {
  TMemoryStream archive(archiveBytes);
  PassResult result;
  test::TLinePrinter lines(result.console);
  WavWriter writer(FileOutput(), &lines);
  test::RunPass(pass, bank, regions, "snd.awd", archive, writer);
  result.console = test::Portable(result.console);
  // The archive position after the pass shows how many bytes the pass consumed.
  result.archiveLeftAt = archive.Position();
  return result;
}

// The paths of the files that a pass's console lines announce, in order.
std::vector<std::string> WrittenPaths(const std::string& console) {
  std::vector<std::string> paths;
  // Each console line is taken to start with "Unpacking ", with the path running up to the next
  // space.
  for (std::size_t at = 0; at < console.size();) {
    const std::size_t start = at + std::string("Unpacking ").size();
    paths.push_back(console.substr(start, console.find(' ', start) - start));
    at = console.find('\n', at) + 1;
  }
  return paths;
}

// The samples that a single coded byte b makes from a fresh state.
std::vector<std::int16_t> DecodedByte(std::uint8_t b) {
  // A single byte decodes into two samples, so the buffer holds two.
  AdpcmState state;
  std::vector<std::int16_t> out(2);
  DecodeChunk(state, std::vector<std::uint8_t>{b}, 1, out);
  return out;
}

std::vector<std::int16_t> FileSamples(const std::string& path) {
  const std::vector<std::uint8_t> file = test::ReadFile(path);
  std::vector<std::int16_t> samples;
  // The first 46 bytes are skipped as the header, then samples are read as little-endian 16-bit
  // pairs; an odd trailing byte is dropped.
  for (std::size_t at = 46; at + 1 < file.size(); at += 2) {
    samples.push_back(static_cast<std::int16_t>(file[at] | (file[at + 1] << 8)));
  }
  return samples;
}

// Pass 1 skips 8 lead bytes of its region and runs only on a region longer than that, while passes
// 2 and 3 read from the region's start. A counter of 0 or an empty region writes nothing, not even
// the folder.
TEST(Passes, RunConditions) {
  BankState bank;
  bank.records = {Record(1, 0, 1), Record(2, 0, 1, 1, kSourcePass2), Record(3, 0, 1, 1, kSourcePass3)};
  bank.recordCount = 3;
  struct {
    const char* what;
    int pass;
    std::uint32_t counter;
    RegionLocation region;
    const char* folder;  // made, or nullptr
    std::int64_t readFrom;
  } const cases[] = {
      {"pass 1, region of 8 bytes", 1, 1, {16, 8}, nullptr, 0},
      {"pass 1, region of 9 bytes: read 8 bytes in", 1, 1, {16, 9}, "snd_samples_srd", 24},
      {"pass 1, counter 0", 1, 0, {16, 100}, nullptr, 0},
      {"pass 2, no region", 2, 1, {0, 0}, nullptr, 0},
      {"pass 2, a region of 1 byte", 2, 1, {5, 1}, "snd_streams_std", 5},
      {"pass 3, counter 0", 3, 0, {5, 100}, nullptr, 0},
      {"pass 3", 3, 1, {7, 100}, "snd_streams_scd", 7},
  };
  for (const auto& c : cases) {
    test::ScratchDir scratch;
    BankState b = bank;
    // Only the running pass's counter is set, so the case's counter alone decides whether the pass
    // runs.
    b.pass1Count = c.pass == 1 ? c.counter : 0;
    b.pass2Count = c.pass == 2 ? c.counter : 0;
    b.pass3Count = c.pass == 3 ? c.counter : 0;
    PassRegions regions{};
    regions[c.pass - 1] = c.region;
    std::vector<std::uint8_t> archive(40, 0);
    // The one nonzero byte marks where reading should start, so the decoded file shows the read
    // position: 16 + 8 = 24 for pass 1 with a region at 16.
    archive[static_cast<std::size_t>(c.readFrom)] = 0x07;
    const PassResult result = RunOnePass(c.pass, b, regions, archive);
    if (c.folder == nullptr) {
      EXPECT_EQ(result.console, "") << c.what;
      EXPECT_FALSE(FolderExists("snd_samples_srd") || FolderExists("snd_streams_std") ||
                   FolderExists("snd_streams_scd"))
          << c.what;
    } else {
      EXPECT_TRUE(FolderExists(c.folder)) << c.what;
      // Here the record id equals the pass number, so the pass's file is that id in eight digits.
      const std::string path = std::string(c.folder) + "/0000000" + std::to_string(c.pass) + ".wav";
      EXPECT_EQ(FileSamples(path), DecodedByte(0x07)) << c.what << ": read from " << c.readFrom;
    }
  }
}

TEST(Passes, RecordsEachPassTakes) {
  BankState bank;
  bank.records = {
      Record(1, 0, 0),                     // pass 1
      Record(2, 0, 0, 0, 0, 9),            // refId: no pass
      Record(3, 0, 0, 0, kSourcePass2),    // not streamed, named by the second table: no pass
      Record(4, 0, 0, 1, kSourceNone),     // streamed, never named: no pass
      Record(5, 0, 0, 1, kSourcePass2),    // pass 2
      Record(6, 0, 0, 5, kSourcePass3),    // pass 3
      Record(7, 0, 0, 1, kSourcePass2, 4)  // pass 2, whatever its refId
  };
  bank.recordCount = 7;
  bank.pass1Count = bank.pass2Count = bank.pass3Count = 9;  // overstated counters change nothing
  // With an empty archive, the pass still announces every record it takes, and that is all this
  // test compares.
  const PassRegions regions{RegionLocation{0, 9}, RegionLocation{0, 1}, RegionLocation{0, 1}};
  const std::vector<std::string> expected[] = {
      {"snd_samples_srd/00000001.wav"},
      {"snd_streams_std/00000005.wav", "snd_streams_std/00000007.wav"},
      {"snd_streams_scd/00000006.wav"},
  };
  for (int pass = 1; pass <= 3; ++pass) {
    test::ScratchDir scratch;
    EXPECT_EQ(WrittenPaths(RunOnePass(pass, bank, regions, {}).console), expected[pass - 1]) << pass;
  }
}

// Samples are written in ascending dataOffset order, each read where the previous one's data ended; a sample
// of another codec uses up its data all the same. Equal offsets keep the exchange order.
TEST(Passes, ReadsSamplesBackToBackInOffsetOrder) {
  test::ScratchDir scratch;
  BankState bank;
  bank.records = {Record(1, 1, 2), Record(2, 5, 1), Record(3, 5, 3), Record(4, 0, 1)};
  bank.records[2].codec = 9;
  bank.recordCount = 4;
  bank.pass1Count = 4;
  // The region at 2: 8 lead bytes, then the data in the order the records are written: 4, 1, 3, 2.
  const std::vector<std::uint8_t> archive = {0xEE, 0xEE, 1, 1, 1, 1, 1, 1, 1, 1,
                                             0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xEE};
  const PassResult result = RunOnePass(1, bank, {RegionLocation{2, 100}, {}, {}}, archive);
  EXPECT_EQ(WrittenPaths(result.console),
            (std::vector<std::string>{"snd_samples_srd/00000004.wav", "snd_samples_srd/00000001.wav",
                                      "snd_samples_srd/00000003.wav", "snd_samples_srd/00000002.wav"}));
  // Record 4, at offset 0, comes first and takes byte 0x01, right after the 8 lead bytes at
  // positions 2 to 9.
  EXPECT_EQ(FileSamples("snd_samples_srd/00000004.wav"), DecodedByte(0x01));
  const std::vector<std::int16_t> first = FileSamples("snd_samples_srd/00000001.wav");
  ASSERT_EQ(first.size(), 4u);
  // Record 1 takes 0x02 and 0x03, giving four samples; only the first two come from a fresh state,
  // so only those are compared.
  EXPECT_EQ(std::vector<std::int16_t>(first.begin(), first.begin() + 2), DecodedByte(0x02));
  EXPECT_EQ(FileSamples("snd_samples_srd/00000003.wav").size(), 0u) << "codec 9: header only";
  EXPECT_EQ(FileSamples("snd_samples_srd/00000002.wav"), DecodedByte(0x07));
  // Data starts at 10, and 1 + 2 + 3 + 1 bytes are consumed, ending at 17; the final 0xEE is never
  // read.
  EXPECT_EQ(result.archiveLeftAt, 17);
}

// The base is the archive name up to its first dot, and it is empty when the name starts with a
// dot or has none. The pass's folder text and the platform separator follow it.
TEST(Passes, OutputFolderNames) {
  struct {
    std::string archive;
    int folderText;
    std::string folder;         // on Linux
    std::string windowsFolder;  // on Windows; empty for a name that Windows cannot have
  } const cases[] = {
      {"ALPHA.DAT", msgFolderPass1, "ALPHA_samples_srd/", "ALPHA_samples_srd\\"},
      {"sfx.main.dat", msgFolderPass2, "sfx_streams_std/", "sfx_streams_std\\"},
      {".hidden.awd", msgFolderPass3, "_streams_scd/", "_streams_scd\\"},
      {"nodot", msgFolderPass1, "_samples_srd/", "_samples_srd\\"},
      {"звук.main.awd", msgFolderPass2, "звук_streams_std/", "звук_streams_std\\"},
      {"back\\slash.awd", msgFolderPass1, "back\\slash_samples_srd/", ""},
  };
  for (const auto& c : cases) {
    // A backslash separates paths on Windows, so that name is checked only on other platforms.
    if (test::OnWindows() && c.windowsFolder.empty()) continue;
    EXPECT_EQ(OutputFolderFor(c.archive, tarnwell::Message(c.folderText)),
              test::OnWindows() ? c.windowsFolder : c.folder)
        << c.archive;
  }
}

// A plain file named like the pass 1 folder makes creating the first sample's file fail with
// EFCreateError; if no error is raised, the test fails.
TEST(Passes, AFileInTheWayOfTheFolderEndsThePassAtTheFirstSample) {
  test::ScratchDir scratch;
  test::WriteFile("snd_samples_srd", "not a folder");
  BankState bank;
  bank.records = {Record(1, 0, 1)};
  bank.recordCount = bank.pass1Count = 1;
  try {
    RunOnePass(1, bank, {RegionLocation{0, 20}, {}, {}}, std::vector<std::uint8_t>(20, 0));
    ADD_FAILURE() << "no error";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(test::Portable(error.Message()), "Cannot create file snd_samples_srd/00000001.wav");
  }
}

}  // namespace
}  // namespace tarnwell
