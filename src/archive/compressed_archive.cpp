/*
 * Opens a compressed archive as two layers: a file window skipping the four-byte prefix, and a
 * decompressing stream reading through it.
 */
#include "archive/compressed_archive.h"

namespace tarnwell {

CompressedArchive OpenCompressedArchive(const std::string& path, std::int64_t fileSize) {
  CompressedArchive archive;
  archive.window = std::make_unique<TWrapper>(path);
  archive.window->SetWindow(kCompressedPrefixBytes, fileSize - kCompressedPrefixBytes);
  archive.content = std::make_unique<TDecompressionStream>(*archive.window);
  return archive;
}

}  // namespace tarnwell
