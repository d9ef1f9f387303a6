// The packed-stream encoder: writes the format that DecodePacked reads (see packed_decoder.h). The build packs
// the message texts with it; the codec tool and the tests use it too.
//
// Matches are found through hash chains over a 32,767-byte window that starts with the 256 zero bytes of
// history, with one step of lazy evaluation. Every block gets its own Huffman codes, limited to 16 bits, for
// the literals and distance classes and for the match lengths; each tree is complete and has at least two
// used symbols, and the main tree always holds the end-of-block symbol.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tarnwell {

struct PackedEncoderOptions {
  // Literals and matches per block; a longer input is split into several blocks.
  int maxBlockSymbols = 1 << 15;
  // Earlier positions tried per match search; more finds longer matches and takes longer.
  int maxChain = 64;
  // A match at least this long is taken without looking further.
  int niceLength = 128;
};

// What an encoding did.
struct PackedEncoderStats {
  int blocks = 0;
  std::uint64_t literals = 0;
  std::uint64_t matches = 0;
  std::uint64_t matchesIntoZeroHistory = 0;  // matches that start before the first byte of the input
  std::uint64_t matchesIntoEarlierBlock = 0;  // matches that start in a block before their own
};

// Encodes input as one packed stream; DecodePacked gives input back.
std::vector<std::uint8_t> EncodePacked(std::span<const std::uint8_t> input, const PackedEncoderOptions& options = {},
                                       PackedEncoderStats* stats = nullptr);

}  // namespace tarnwell
