/*
 * Decodes the archive header and its raw 28-byte directory records, whose 1-based accessors read
 * fields at fixed offsets; FindEntry picks a number by extension and ReadEntryWhole or EntryRegion
 * turn it into data or a location.
 */
#include "archive/directory.h"

#include <algorithm>
#include <array>

#include "streams/bytes.h"
#include "streams/errors.h"

namespace tarnwell {

std::string_view Directory::Name(std::uint32_t number) const {
  // Callers pass 1 to entryCount; entry 3's record starts at byte (3 - 1) * 28 = 56.
  const char* name = reinterpret_cast<const char*>(entries.data() + (number - 1) * kDirEntryBytes);
  const auto* end = std::find(name, name + kDirNameBytes, '\0');
  return std::string_view(name, static_cast<std::size_t>(end - name));
}

std::uint32_t Directory::Size(std::uint32_t number) const {
  // Size is the big-endian word at record bytes 16 to 19; Offset reads bytes 20 to 23.
  return LoadBE32(entries.data() + (number - 1) * kDirEntryBytes + 16);
}

std::uint32_t Directory::Offset(std::uint32_t number) const {
  return LoadBE32(entries.data() + (number - 1) * kDirEntryBytes + 20);
}

Directory ReadDirectory(TStream& archive, const std::string& archiveName) {
  std::array<std::uint8_t, kHeaderBytes> header{};
  const std::size_t got = archive.Read(header.data(), header.size());
  if (got < header.size()) {
    throw EReadError(archiveName + ": the archive header ends after " + std::to_string(got) + " of 8 bytes");
  }
  Directory directory;
  directory.entryCount = LoadBE32(header.data() + 4);
  // The cap keeps the directory within 32 bits of bytes: 153391689 records take 4294967292.
  if (directory.entryCount > kMaxEntryCount) {
    throw EReadError(archiveName + ": an entry count of " + std::to_string(directory.entryCount) +
                     " is more than an archive can hold");
  }
  const std::uint64_t wanted = std::uint64_t{directory.entryCount} * kDirEntryBytes;
  // ReadUpTo stops early when the stream ends, leaving fewer bytes than wanted for the check
  // below.
  directory.entries = ReadUpTo(archive, wanted);
  if (directory.entries.size() < wanted) {
    throw EReadError(archiveName + ": the directory of " + std::to_string(directory.entryCount) +
                     " entries ends after " + std::to_string(directory.entries.size()) + " of " +
                     std::to_string(wanted) + " bytes");
  }
  return directory;
}

std::string EntryExtension(std::string_view name) {
  // The last dot wins: 'a.b.WAV' gives '.WAV', lowered to '.wav'.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string extension(name.substr(dot));
  if (extension.find_first_of("\\:") != std::string::npos) return {};
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

std::uint32_t FindEntry(const Directory& directory, std::string_view extension) {
  for (std::uint32_t number = 1; number <= directory.entryCount; ++number) {
    if (EntryExtension(directory.Name(number)) == extension) return number;
  }
  return 0;
}

void PositionArchiveStream(TStream& archive, std::uint64_t offset) {
  // The rewind must come first; the decompressing stream allows a seek from the beginning only
  // after it.
  archive.Seek(0, soFromBeginning);
  archive.Seek(static_cast<std::int64_t>(offset), soFromBeginning);
}

std::vector<std::uint8_t> ReadEntryWhole(TStream& archive, const Directory& directory, std::uint32_t number) {
  PositionArchiveStream(archive, directory.Offset(number));
  return ReadUpTo(archive, directory.Size(number));
}

RegionLocation EntryRegion(const Directory& directory, std::uint32_t number) {
  // Number 0, FindEntry's none-found answer, becomes the 0/0 region without touching any record.
  if (number == 0) return {};
  return {directory.Offset(number), directory.Size(number)};
}

}  // namespace tarnwell
