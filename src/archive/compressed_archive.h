// Opening a compressed archive: a four-byte prefix followed by a zlib stream whose content is a plain archive.
// The content is read through two layers: a windowed stream over the file that starts after the prefix, and the
// decompressing stream over that window, which is the archive stream. Every offset of the directory counts in
// the content.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "archive/wrapper.h"
#include "compression/decompression_stream.h"

namespace tarnwell {

inline constexpr std::int64_t kCompressedPrefixBytes = 4;

// The two layers. The content borrows the window, which owns the file; the window is declared first so that the
// content is destroyed first when both go at once.
struct CompressedArchive {
  std::unique_ptr<TWrapper> window;
  std::unique_ptr<TDecompressionStream> content;
};

// Opens the file at path, whose size the file search reported as fileSize, with the window (4, fileSize - 4)
// and the decompressing stream over it. Raises EFOpenError when the file cannot be opened.
CompressedArchive OpenCompressedArchive(const std::string& path, std::int64_t fileSize);

}  // namespace tarnwell
