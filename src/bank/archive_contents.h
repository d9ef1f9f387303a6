// What an archive holds for extraction, read from the start of its archive stream: its header and directory,
// the bank state of its two tables, and the regions of the three passes.
#pragma once

#include <string>

#include "archive/directory.h"
#include "bank/passes.h"
#include "bank/sample_record.h"
#include "streams/stream.h"

namespace tarnwell {

struct ArchiveContents {
  Directory directory;
  BankState bank;
  PassRegions regions{};
};

// Reads the header and the directory from where archive stands (its start), looks up the entries of the two
// bank tables and of the three regions by their extensions, and parses the tables. Errors of the archive's
// content escape.
ArchiveContents ReadArchiveContents(TStream& archive, const std::string& archiveName);

}  // namespace tarnwell
