// The archive's header and directory, the lookup of entries by extension, and what is read from an entry.
//
// A plain archive starts with "AWAD", a big-endian entry count and the directory: one 28-byte record per entry
// (16-byte zero-padded name, big-endian size, big-endian offset, 4 bytes not read). Offsets count from the
// start of the archive's content.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "streams/stream.h"

namespace tarnwell {

inline constexpr std::size_t kHeaderBytes = 8;
inline constexpr std::size_t kDirEntryBytes = 28;
inline constexpr std::size_t kDirNameBytes = 16;
// The largest entry count whose directory still fits in 32 bits of bytes; any larger count is a damaged
// archive.
inline constexpr std::uint32_t kMaxEntryCount = 0xFFFFFFFFu / kDirEntryBytes;

struct Directory {
  std::uint32_t entryCount = 0;
  std::vector<std::uint8_t> entries;  // the 28-byte records exactly as read

  // The name of entry number (1-based): up to its first zero byte, at most its 16 bytes.
  std::string_view Name(std::uint32_t number) const;
  std::uint32_t Size(std::uint32_t number) const;
  std::uint32_t Offset(std::uint32_t number) const;
};

// Where the data of an entry lies; 0/0 for an absent entry.
struct RegionLocation {
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
};

// Reads the header and the whole directory from where the stream stands (its start). The signature is read and
// not looked at. A header or directory that the stream cannot deliver whole raises EReadError naming
// archiveName and what is missing; the directory is read in bounded pieces, so memory never runs ahead of what
// the stream really holds.
Directory ReadDirectory(TStream& archive, const std::string& archiveName);

// The number (1-based) of the first entry whose name has the extension (lower case, leading dot included), or
// 0 when none has. The extension is the text from the name's last dot, provided no backslash or colon stands
// after it, compared after lower-casing.
std::uint32_t FindEntry(const Directory& directory, std::string_view extension);

// The extension of an entry name as FindEntry compares it: from the last dot, lower-cased; empty when there is
// no dot or a backslash or colon stands after it.
std::string EntryExtension(std::string_view name);

// Positions the archive stream at offset: a rewind followed by a seek from the beginning, the only positioned
// access that the decompressing stream allows.
void PositionArchiveStream(TStream& archive, std::uint64_t offset);

// Reads entry number whole: rewinds, seeks to its offset and reads its size bytes. The data is read in bounded
// pieces and the result holds only what the stream delivered, which is shorter than the entry's size when the
// archive ends early.
std::vector<std::uint8_t> ReadEntryWhole(TStream& archive, const Directory& directory, std::uint32_t number);

// The RegionLocation of entry number, or 0/0 for number 0.
RegionLocation EntryRegion(const Directory& directory, std::uint32_t number);

}  // namespace tarnwell
