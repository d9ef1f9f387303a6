// The identification rule: from the first eight bytes of a file, whether it is a plain archive, a compressed
// archive or no archive at all.
#pragma once

#include <array>
#include <cstdint>

namespace tarnwell {

enum class ArchiveKind { kNone, kPlain, kCompressed };

// How many bytes the rule looks at; bytes that a short file lacks count as zero.
inline constexpr std::size_t kIdentifyBytes = 8;

// "AWAD" in bytes 0 to 3 makes a plain archive, whatever follows. Otherwise the zlib headers 0x78 0xDA and
// 0x78 0x9C in bytes 4 and 5 make a compressed archive; the other zlib headers are not recognised.
ArchiveKind IdentifyArchive(const std::array<std::uint8_t, kIdentifyBytes>& head);

}  // namespace tarnwell
