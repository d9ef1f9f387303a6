/*
 * Classifies a file's first eight bytes as plain archive, compressed archive or neither, checking
 * the plain signature first.
 */
#include "archive/identify.h"

namespace tarnwell {

ArchiveKind IdentifyArchive(const std::array<std::uint8_t, kIdentifyBytes>& head) {
  if (head[0] == 'A' && head[1] == 'W' && head[2] == 'A' && head[3] == 'D') return ArchiveKind::kPlain;
  if (head[4] == 0x78 && (head[5] == 0xDA || head[5] == 0x9C)) return ArchiveKind::kCompressed;
  return ArchiveKind::kNone;
}

}  // namespace tarnwell
