/*
 * Wraps zlib's one-shot compress2 to make a complete zlib stream, and builds the compressed
 * archive by concatenating the prefix, that stream and the trailing bytes.
 */
#include "archive_builder/compress.h"

#include <zlib.h>

#include <stdexcept>

namespace tarnwell::builder {

std::vector<std::uint8_t> CompressZlib(std::span<const std::uint8_t> content, int level) {
  // compressBound gives room for any input of this size, so the output cannot run out of space.
  uLongf size = compressBound(static_cast<uLong>(content.size()));
  std::vector<std::uint8_t> stream(size);
  if (compress2(stream.data(), &size, content.data(), static_cast<uLong>(content.size()), level) != Z_OK) {
    throw std::runtime_error("zlib could not compress the content");
  }
  // compress2 has set size to the bytes it actually wrote, so the unused tail is dropped.
  stream.resize(size);
  return stream;
}

std::vector<std::uint8_t> CompressArchive(std::span<const std::uint8_t> plain, const CompressOptions& options) {
  std::vector<std::uint8_t> out(options.prefix.begin(), options.prefix.end());
  const std::vector<std::uint8_t> stream = CompressZlib(plain, options.level);
  out.insert(out.end(), stream.begin(), stream.end());
  out.insert(out.end(), options.trailing.begin(), options.trailing.end());
  return out;
}

}  // namespace tarnwell::builder
