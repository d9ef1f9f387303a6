// Hostile archives, one row each, run through the real program: every row has one clear outcome (the lines after
// the announcement and the exit code, and the files left behind), and none may crash, hang or take more memory
// than a small archive needs.
//
// Reads that run short are no error by design: sample data that an archive lacks decodes as zeros, and its line
// still ends with "Ok". What ends a run is an archive whose header or directory is cut short, an entry count no
// archive can hold, a position past the end of a compressed archive's content, and damaged zlib data (the
// Adler-32 trailer included, once a read reaches it).
#include <gtest/gtest.h>

#include <cstdio>

#include <map>

#include "archive_builder/bank_tables.h"
#include "archive_builder/compress.h"
#include "archive_builder/container.h"
#include "audio/wav_writer.h"
#include "support/limited_run.h"
#include "support/console_text.h"
#include "support/pattern.h"
#include "support/scratch.h"

namespace tarnwell {
namespace {

using builder::BuildContainer;
using builder::BuildSampleTable;
using builder::BuildStreamTable;
using builder::CompressArchive;
using builder::SampleEntrySpec;
using Bytes = std::vector<std::uint8_t>;

// More than the program itself needs, far less than any count or size of these archives would ask for.
constexpr long kMemoryAllowanceKb = 16 * 1024;

SampleEntrySpec Sample(std::uint32_t id, std::uint32_t dataSize, std::uint8_t streamed = 0) {
  SampleEntrySpec e;
  e.id = id;
  e.sampleRate = 8000;
  e.streamed = streamed;
  e.dataOffset = id;
  e.dataSize = dataSize;
  return e;
}

// The region of pass 1: 8 bytes that are never read, then count bytes of data.
Bytes Region(std::size_t count) {
  Bytes region(8, 0xEE);
  const Bytes data = test::PatternBytes(count);
  region.insert(region.end(), data.begin(), data.end());
  return region;
}

// Two samples of 4 coded bytes each in pass 1, in a table that the caller may change first.
Bytes TwoSampleTable(const builder::SampleTableOptions& options = {}) {
  return BuildSampleTable({Sample(1, 4), Sample(2, 4)}, options);
}

Bytes Archive(const Bytes& table, const Bytes& region, std::optional<std::uint32_t> regionOffset = {},
              std::optional<std::uint32_t> tableSize = {}) {
  return BuildContainer({{"x.aob", table, tableSize}, {"x.srd", region, {}, regionOffset}});
}

Bytes Compressed(const Bytes& plain) { return CompressArchive(plain); }

std::string Line(const std::string& folder, std::uint32_t id, const std::string& result = "Ok") {
  const std::string path = SampleWavPath(folder, id);
  return "Unpacking " + path + std::string(50 - path.size(), ' ') + result + "\n";
}
std::string Pass1(std::uint32_t id) { return Line("x_samples_srd/", id); }

// Sample 1 of dataSize coded bytes over dataBytes of data, as the last entry of the content.
Bytes OneLongSample(std::uint32_t dataSize = 2000, std::size_t dataBytes = 2000) {
  return Archive(BuildSampleTable({Sample(1, dataSize)}), Region(dataBytes));
}

// Flips a bit of the Adler-32 trailer at the end of a compressed archive.
Bytes WrongChecksum(Bytes file) {
  file.back() ^= 1;
  return file;
}

Bytes Cut(Bytes bytes, std::size_t keep) {
  bytes.resize(keep);
  return bytes;
}

struct Row {
  const char* what;
  Bytes file;
  bool compressed;
  std::string lines;  // everything after the announcement and its empty line
  int exitCode;
  std::vector<std::pair<std::string, std::uint64_t>> files;  // left behind, with their sizes
};

std::vector<Row> Rows() {
  const Bytes two = TwoSampleTable();
  const std::string both = Pass1(1) + Pass1(2) + "\n";
  const std::vector<std::pair<std::string, std::uint64_t>> bothFiles = {{"x_samples_srd/00000001.wav", 46 + 16},
                                                                        {"x_samples_srd/00000002.wav", 46 + 16}};

  Bytes tableCut = BuildSampleTable({Sample(1, 4), Sample(2, 4), Sample(3, 4)});
  tableCut.resize(tableCut.size() - 10);

  SampleEntrySpec tagged = Sample(2, 4);
  tagged.tagged = true;
  tagged.extension.assign(255, 0);
  const Bytes taggedTable = BuildSampleTable({Sample(1, 4), tagged});
  const Bytes tagPastTable = Cut(taggedTable, taggedTable.size() - 32 - 200);  // ends inside the extension

  // Two streamed samples; the second table holds one whole entry and the start of another.
  Bytes streamTable = BuildStreamTable({{2, 0, 4}, {3, 4, 4}});
  streamTable.resize(streamTable.size() - 1);
  const Bytes shortStreamTable = BuildContainer({{"x.aob", BuildSampleTable({Sample(2, 0, 1), Sample(3, 0, 1)})},
                                                 {"x.sti", streamTable},
                                                 {"x.std", test::PatternBytes(8)}});

  SampleEntrySpec otherCodec = Sample(1, 2000);
  otherCodec.codec = 3;
  const Bytes otherCodecSample = Archive(BuildSampleTable({otherCodec}), Region(2000));

  const Bytes plainPast = OneLongSample(1000, 10);
  const Bytes longSample = OneLongSample();
  // The same content with 100 bytes after the sample data that no read asks for.
  const Bytes unreadTail =
      BuildContainer({{"x.aob", BuildSampleTable({Sample(1, 2000)})}, {"x.srd", Region(2000)}, {"x.bin", Bytes(100)}});
  Bytes damaged = Compressed(longSample);
  damaged[6] = 0xFF;  // the first deflate block now has the reserved block type

  const std::string damagedLine = "EDecompressionError: error\n";
  const std::string longLine = Pass1(1) + "\n";
  const std::vector<std::pair<std::string, std::uint64_t>> longFile = {{"x_samples_srd/00000001.wav", 46 + 8000}};

  return {
      {"a file that is only AWAD", {'A', 'W', 'A', 'D'}, false,
       "EReadError: Stream read error (x.awd: the archive header ends after 4 of 8 bytes)\n", 1, {}},
      {"entryCount 0xFFFFFFFF", BuildContainer({}, {.entryCount = 0xFFFFFFFF}), false,
       "EReadError: Stream read error (x.awd: an entry count of 4294967295 is more than an archive can hold)\n", 1,
       {}},
      {"the largest entryCount accepted, in a file of 8 bytes", BuildContainer({}, {.entryCount = 153391689}), false,
       "EReadError: Stream read error (x.awd: the directory of 153391689 entries ends after 0 of 4294967292 "
       "bytes)\n",
       1, {}},
      {"directory shorter than its entryCount", Cut(Archive(two, Region(8)), 8 + 28 + 5), false,
       "EReadError: Stream read error (x.awd: the directory of 2 entries ends after 33 of 56 bytes)\n", 1, {}},
      {"sample table count 0xFFFFFFFF over two entries", Archive(TwoSampleTable({.count = 0xFFFFFFFF}), Region(8)),
       false, both, 0, bothFiles},
      {"sample table shorter than its count", Archive(tableCut, Region(12)), false, both, 0, bothFiles},
      {"an EX length running past the table", Archive(tagPastTable, Region(4)), false, Pass1(1) + "\n", 0,
       {{"x_samples_srd/00000001.wav", 46 + 16}}},
      {"stream table shorter than streamedCount", shortStreamTable, false, Line("x_streams_std/", 2) + "\n", 0,
       {{"x_streams_std/00000002.wav", 46 + 16}}},
      {"table entry past the end of the file", BuildContainer({{"x.aob", two, {}, 100000}, {"x.srd", Region(8)}}),
       false, "\n", 0, {}},
      {"table entry of size 0xFFFFFFFF", Archive(two, Region(8), {}, 0xFFFFFFFF), false, both, 0, bothFiles},
      {"sample region past the end of the file: the data decodes as zeros", Archive(two, Region(8), 0xFFFFFF00),
       false, both, 0, bothFiles},
      {"sample region overlapping the table: the table's bytes are read as data",
       BuildContainer({{"x.aob", two}, {"x.srd", {}, 100, 8 + 2 * 28}}), false, both, 0, bothFiles},
      {"dataSize past the end of the data: zeros", plainPast, false, longLine, 0,
       {{"x_samples_srd/00000001.wav", 46 + 4000}}},
      {"compressed: dataSize past the end of the content: zeros", Compressed(plainPast), true, longLine, 0,
       {{"x_samples_srd/00000001.wav", 46 + 4000}}},
      {"compressed: table entry past the end of the content",
       Compressed(BuildContainer({{"x.aob", two, {}, 100000}, {"x.srd", Region(8)}})), true,
       "EReadError: Stream read error\n", 1, {}},
      {"compressed: sample region past the end of the content", Compressed(Archive(two, Region(8), 100000)), true,
       "EReadError: Stream read error\n", 1, {}},
      {"compressed: zlib data damaged", damaged, true, damagedLine, 1, {}},
      {"compressed: the zlib header alone", Cut(Compressed(longSample), 6), true,
       "EReadError: Stream read error (x.awd: the archive header ends after 0 of 8 bytes)\n", 1, {}},
      {"compressed: cut short inside the sample data: the rest decodes as zeros",
       Cut(Compressed(longSample), Compressed(longSample).size() * 3 / 4), true, longLine, 0, longFile},
      {"compressed: wrong Adler-32, reached by the last sample's read", WrongChecksum(Compressed(longSample)), true,
       Line("x_samples_srd/", 1, "") + damagedLine, 1, {{"x_samples_srd/00000001.wav", 46}}},
      {"compressed: wrong Adler-32, reached by reading past a sample of another codec: the sample is finished first",
       WrongChecksum(Compressed(otherCodecSample)), true, Line("x_samples_srd/", 1, "Unknown data format") + damagedLine,
       1, {{"x_samples_srd/00000001.wav", 46}}},
      // The rest of the stream is inflated after the passes: the checksum is checked, the files stay.
      {"compressed: wrong Adler-32 that no read reaches", WrongChecksum(Compressed(unreadTail)), true, longLine, 1,
       longFile},
  };
}

TEST(HostileArchives, EachHasItsOutcomeAndStaysSmall) {
  long baselineKb = 0;
  {
    test::ScratchDir scratch;
    baselineKb = test::RunProgramLimited({}).maxRssKb;
  }
  if (baselineKb < 0) std::printf("the memory bound is not checked: the system does not tell a process's peak\n");
  for (const Row& row : Rows()) {
    test::ScratchDir scratch;
    test::WriteFile("x.awd", row.file);
    const test::LimitedRun run = test::RunProgramLimited({"x.awd"});
    EXPECT_EQ(run.signal, 0) << row.what;
    EXPECT_EQ(run.exitCode, row.exitCode) << row.what;
    const std::string kind = row.compressed ? " (compressed AudioWAD file)" : " (uncompressed AudioWAD file)";
    EXPECT_EQ(run.output, test::kBannerLines + "Processing x.awd" + kind + "\n\n" + row.lines) << row.what;
    if (baselineKb >= 0) {
      EXPECT_LT(run.maxRssKb, baselineKb + kMemoryAllowanceKb) << row.what;
    }
    for (const auto& [path, size] : row.files) {
      EXPECT_TRUE(test::FileExists(path)) << row.what << ": " << path;
      EXPECT_EQ(test::FileSize(path), size) << row.what << ": " << path;
    }
  }
}

// --test on every row: a damaged archive (an error) and one cut short (data it lacks, an entry past its end, a
// zlib stream that stops early) give exit code 1; a compressed archive is read to the end of its zlib stream,
// so a wrong checksum that no extraction reaches is found. Tables that contradict themselves but lose no data
// count as whole.
TEST(HostileArchives, TestModeFindsWhatIsDamagedOrCutShort) {
  const std::map<std::string, std::string> verdicts = {
      {"a file that is only AWAD", "damaged"},
      {"entryCount 0xFFFFFFFF", "damaged"},
      {"the largest entryCount accepted, in a file of 8 bytes", "damaged"},
      {"directory shorter than its entryCount", "damaged"},
      {"sample table count 0xFFFFFFFF over two entries", "whole"},
      {"sample table shorter than its count", "whole"},
      {"an EX length running past the table", "whole"},
      {"stream table shorter than streamedCount", "whole"},
      {"table entry past the end of the file", "cut short"},
      {"table entry of size 0xFFFFFFFF", "cut short"},
      {"sample region past the end of the file: the data decodes as zeros", "cut short"},
      {"sample region overlapping the table: the table's bytes are read as data", "whole"},
      {"dataSize past the end of the data: zeros", "cut short"},
      {"compressed: dataSize past the end of the content: zeros", "cut short"},
      {"compressed: table entry past the end of the content", "damaged"},
      {"compressed: sample region past the end of the content", "damaged"},
      {"compressed: zlib data damaged", "damaged"},
      {"compressed: the zlib header alone", "damaged"},
      {"compressed: cut short inside the sample data: the rest decodes as zeros", "cut short"},
      {"compressed: wrong Adler-32, reached by the last sample's read", "damaged"},
      {"compressed: wrong Adler-32 that no read reaches", "damaged"},
      {"compressed: wrong Adler-32, reached by reading past a sample of another codec: the sample is finished first",
       "damaged"},
  };
  for (const Row& row : Rows()) {
    ASSERT_EQ(verdicts.count(row.what), 1u) << row.what;
    const std::string& verdict = verdicts.at(row.what);
    test::ScratchDir scratch;
    test::WriteFile("x.awd", row.file);
    const test::LimitedRun run =
        test::RunProgramLimited({"--test", "--quiet", "x.awd"}, {.stderrPath = "errors.txt"});
    EXPECT_EQ(run.signal, 0) << row.what;
    EXPECT_EQ(run.exitCode, verdict == "whole" ? 0 : 1) << row.what;
    const std::string summary = "Tested 1 archive, ";
    const std::string line = verdict == "whole" ? summary : "x.awd: " + verdict + ": ";
    EXPECT_EQ(run.output.substr(0, line.size()), line) << row.what << "\n" << run.output;
    EXPECT_NE(run.output.find(verdict == "whole" ? ": 1 whole, 0 cut short, 0 damaged\n"
                              : verdict == "damaged" ? ": 0 whole, 0 cut short, 1 damaged\n"
                                                     : ": 0 whole, 1 cut short, 0 damaged\n"),
              std::string::npos)
        << row.what << "\n" << run.output;
    struct stat info {};
    EXPECT_NE(::stat("x_samples_srd", &info), 0) << row.what << ": a test makes no folder";
  }
}

}  // namespace
}  // namespace tarnwell
