#include "archive/compressed_archive.h"

#include <gtest/gtest.h>

#include "archive/directory.h"
#include "archive_builder/compress.h"
#include "archive_builder/container.h"
#include "support/pattern.h"
#include "support/scratch.h"

namespace tarnwell {
namespace {

using builder::BuildContainer;
using builder::CompressArchive;

CompressedArchive WriteAndOpen(const std::vector<std::uint8_t>& plain, const builder::CompressOptions& options) {
  const std::vector<std::uint8_t> file = CompressArchive(plain, options);
  test::WriteFile("a.awd.clz", file);
  return OpenCompressedArchive("a.awd.clz", static_cast<std::int64_t>(file.size()));
}

TEST(CompressedArchive, OffsetsCountInTheDecompressedContent) {
  test::ScratchDir scratch;
  const std::vector<std::uint8_t> plain = BuildContainer({
      {"bank.aob", test::PatternBytes(300, 1)},
      {"bank.sti", test::PatternBytes(200, 2)},
      {"at100.srd", {}, 4, 100},  // points into the content's byte 100 and on
  });
  // Neither the prefix nor the bytes after the zlib stream (here another archive) are read.
  builder::CompressOptions options;
  options.prefix = {'P', 'R', 'E', 'F'};
  options.level = 6;
  options.trailing = BuildContainer({});
  CompressedArchive archive = WriteAndOpen(plain, options);
  TStream& content = *archive.content;

  const Directory directory = ReadDirectory(content, "a.awd.clz");
  ASSERT_EQ(directory.entryCount, 3u);
  EXPECT_EQ(ReadEntryWhole(content, directory, 2), test::PatternBytes(200, 2));
  EXPECT_EQ(ReadEntryWhole(content, directory, 1), test::PatternBytes(300, 1));
  EXPECT_EQ(ReadEntryWhole(content, directory, 3), std::vector<std::uint8_t>(plain.begin() + 100, plain.begin() + 104));
}

// The driver reads the directory, the two tables and the three regions in this order. When they lie in this
// order in the content, each content byte is inflated once; a table read again afterwards starts over.
TEST(CompressedArchive, AscendingAccessInflatesEachByteOnce) {
  test::ScratchDir scratch;
  const std::vector<std::uint8_t> plain = BuildContainer({
      {"bank.aob", test::PatternBytes(70000, 1)},
      {"bank.sti", test::PatternBytes(9000, 2)},
      {"data.srd", test::PatternBytes(100000, 3)},
      {"data.std", test::PatternBytes(50000, 4)},
      {"data.scd", test::PatternBytes(80000, 5)},
  });
  CompressedArchive archive = WriteAndOpen(plain, {});
  TDecompressionStream& content = *archive.content;

  const Directory directory = ReadDirectory(content, "a.awd.clz");
  EXPECT_EQ(ReadEntryWhole(content, directory, FindEntry(directory, ".aob")), test::PatternBytes(70000, 1));
  EXPECT_EQ(ReadEntryWhole(content, directory, FindEntry(directory, ".sti")), test::PatternBytes(9000, 2));
  for (const char* extension : {".srd", ".std", ".scd"}) {
    const RegionLocation region = EntryRegion(directory, FindEntry(directory, extension));
    // The sample data of the first pass starts 8 bytes into its region.
    const std::uint32_t skipped = std::string_view(extension) == ".srd" ? 8 : 0;
    PositionArchiveStream(content, region.offset + skipped);
    const std::vector<std::uint8_t> data = ReadUpTo(content, region.size - skipped);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), plain.begin() + region.offset + skipped)) << extension;
  }
  EXPECT_EQ(content.InflatedBytes(), plain.size());

  const std::uint32_t first = FindEntry(directory, ".aob");
  EXPECT_EQ(ReadEntryWhole(content, directory, first), test::PatternBytes(70000, 1));
  EXPECT_EQ(content.InflatedBytes(), plain.size() + directory.Offset(first) + directory.Size(first));
}

}  // namespace
}  // namespace tarnwell
