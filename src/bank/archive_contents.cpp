/*
 * Reads the archive's directory, fills the bank from the sample and stream tables when those
 * entries exist, and records where each of the three passes' data lies.
 */
#include "bank/archive_contents.h"

#include "bank/bank_tables.h"
#include "messages/message_table.h"

namespace tarnwell {

ArchiveContents ReadArchiveContents(TStream& archive, const std::string& archiveName) {
  ArchiveContents contents;
  contents.directory = ReadDirectory(archive, archiveName);
  const Directory& directory = contents.directory;
  // A found number of zero counts as no entry, so a missing table leaves the bank untouched.
  if (const std::uint32_t number = FindEntry(directory, Message(msgExtSampleTable))) {
    ParseSampleTable(ReadEntryWhole(archive, directory, number), contents.bank);
  }
  if (const std::uint32_t number = FindEntry(directory, Message(msgExtStreamTable))) {
    ParseStreamTable(ReadEntryWhole(archive, directory, number), contents.bank);
  }
  const int regionMessages[3] = {msgExtPass1Data, msgExtPass2Data, msgExtPass3Data};
  // Region i holds pass i+1's data.
  for (int i = 0; i < 3; ++i) {
    contents.regions[i] = EntryRegion(directory, FindEntry(directory, Message(regionMessages[i])));
  }
  return contents;
}

}  // namespace tarnwell
