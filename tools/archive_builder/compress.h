// The compressed form of an archive, made with zlib itself: a four-byte prefix followed by a zlib stream whose
// content is the plain archive, optionally followed by bytes that do not belong to the stream.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tarnwell::builder {

struct CompressOptions {
  std::array<std::uint8_t, 4> prefix = {'C', 'L', 'Z', '1'};
  // zlib's level: 9 gives the header 0x78 0xDA, 6 (zlib's default) 0x78 0x9C.
  int level = 9;
  std::vector<std::uint8_t> trailing;  // appended after the zlib stream
};

// A zlib stream (header, deflate data, Adler-32) holding content, at level.
std::vector<std::uint8_t> CompressZlib(std::span<const std::uint8_t> content, int level);

// The compressed archive around plain: prefix, zlib stream, trailing bytes.
std::vector<std::uint8_t> CompressArchive(std::span<const std::uint8_t> plain, const CompressOptions& options = {});

}  // namespace tarnwell::builder
