/*
 * Builds small containers in memory, reads their directory back with ReadDirectory, and checks how
 * FindEntry picks an entry by extension, how regions and whole reads come from the stored fields,
 * and which errors damaged headers raise. Entry numbers start at 1, and 0 means no match.
 */
#include "archive/directory.h"

#include <gtest/gtest.h>

#include "archive_builder/container.h"
#include "streams/errors.h"
#include "streams/memory_stream.h"

namespace tarnwell {
namespace {

using builder::BuildContainer;
using builder::ContainerEntry;

Directory DirectoryOf(const std::vector<ContainerEntry>& entries) {
  TMemoryStream stream(BuildContainer(entries));
  return ReadDirectory(stream, "test.awd");
}

TEST(FindEntry, MatchesTheLowerCasedExtensionOfTheFirstEntry) {
  const Directory directory = DirectoryOf({
      {"music.SRD"},          // 1
      {"bank.aob.bak"},       // 2: a further extension after the table's
      {"folder.x\\bank"},     // 3: a backslash after the last dot
      {"drive.x:aob"},        // 4: a colon after the last dot
      {"NODOT"},              // 5
      {"bank.Aob"},           // 6
      {"other.aob"},          // 7: a second entry with the same extension
      {"sixteen_bytes.sti"},  // 8: 17 bytes, cut to 16 with no zero byte
      {".std"},               // 9: the name is only an extension
  });
  // The table expects the first matching entry. For .aob, entries 2 and 4 are skipped because
  // their last dot is followed by .bak and by a colon, and 6 comes before 7. The empty extension
  // matches entry 3 ahead of NODOT at 5. For .sti nothing matches because entry 8 was cut to 16
  // bytes, which .st then finds.
  struct {
    const char* extension;
    std::uint32_t expected;
  } const cases[] = {
      {".srd", 1}, {".aob", 6}, {".bak", 2}, {".sti", 0}, {".st", 8},
      {".std", 9}, {".scd", 0}, {"", 3},     {".x", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(FindEntry(directory, c.extension), c.expected) << c.extension;
  // The stored name is the first 16 of its 17 bytes.
  EXPECT_EQ(directory.Name(8), "sixteen_bytes.st");
}

TEST(FindEntry, NoEntriesFindsNothing) {
  const Directory directory = DirectoryOf({});
  EXPECT_EQ(directory.entryCount, 0u);
  EXPECT_EQ(FindEntry(directory, ".aob"), 0u);
  EXPECT_EQ(EntryRegion(directory, 0).size, 0u);
}

TEST(ReadDirectory, CountIsBigEndian) {
  // 258 is 0x00000102, so both low bytes of the count are non-zero and a count read in the other
  // byte order would not be 258.
  std::vector<ContainerEntry> entries(258, ContainerEntry{"x.bin", {}});
  entries.back().name = "last.scd";
  const Directory directory = DirectoryOf(entries);
  EXPECT_EQ(directory.entryCount, 258u);
  EXPECT_EQ(FindEntry(directory, ".scd"), 258u);
}

TEST(ReadDirectory, RegionsAndWholeReadsUseTheConvertedFields) {
  const std::vector<std::uint8_t> bytes =
      BuildContainer({{"a.aob", {1, 2, 3}}, {"b.srd", {4, 5, 6, 7}, 0x01020304u, 0x0A0B0C0Du}});
  TMemoryStream stream(bytes);
  const Directory directory = ReadDirectory(stream, "test.awd");
  EXPECT_EQ(ReadEntryWhole(stream, directory, 1), (std::vector<std::uint8_t>{1, 2, 3}));
  const RegionLocation region = EntryRegion(directory, 2);
  EXPECT_EQ(region.offset, 0x0A0B0C0Du);
  EXPECT_EQ(region.size, 0x01020304u);
  // An entry that lies past the end delivers only what is there.
  EXPECT_TRUE(ReadEntryWhole(stream, directory, 2).empty());
}

// The header is a 4-byte signature and a 4-byte count, and each directory entry takes 28 bytes: 2
// entries need 56.
TEST(ReadDirectory, DamagedHeadersAreClearErrors) {
  struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* message;
  } const cases[] = {
      {"signature only", {'A', 'W', 'A', 'D'},
       "Stream read error (x.awd: the archive header ends after 4 of 8 bytes)"},
      {"count too large for any archive", {'A', 'W', 'A', 'D', 0xFF, 0xFF, 0xFF, 0xFF, 1, 2},
       "Stream read error (x.awd: an entry count of 4294967295 is more than an archive can hold)"},
      {"directory cut short", {'A', 'W', 'A', 'D', 0, 0, 0, 2, 1, 2, 3},
       "Stream read error (x.awd: the directory of 2 entries ends after 3 of 56 bytes)"},
  };
  for (const auto& c : cases) {
    TMemoryStream stream(c.bytes);
    try {
      ReadDirectory(stream, "x.awd");
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EReadError& error) {
      EXPECT_EQ(error.Message(), c.message) << c.what;
    }
  }
}

}  // namespace
}  // namespace tarnwell
