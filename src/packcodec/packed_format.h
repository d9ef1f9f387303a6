// The numbers of the packed-stream format that the decoder and the encoder share (see packed_decoder.h for
// the format itself).
#pragma once

#include <cstdint>

namespace tarnwell::packed {

// Before the first output byte the history holds this many zero bytes, which matches may reach.
inline constexpr int kZeroHistory = 256;
inline constexpr int kMaxBackOffset = 32767;
inline constexpr int kMinMatch = 3;
inline constexpr int kMaxMatch = 256;

// Symbols per tree: the pre-tree, the main tree (literals, then distance classes) and the length tree.
inline constexpr int kPreSymbols = 19;
inline constexpr int kMainSymbols = 272;
inline constexpr int kLengthSymbols = 254;
inline constexpr int kMaxCodeLength = 16;

// Pre-tree symbols: one zero length, a short zero run (4-bit field) and a long one (9-bit field); the other
// symbols s stand for length s - 2.
inline constexpr int kShortZeroRun = 1;
inline constexpr int kLongZeroRun = 2;
inline constexpr int kShortRunBase = 3;
inline constexpr int kMaxShortRun = 18;
inline constexpr int kLongRunBase = 20;
inline constexpr int kMaxLongRun = 531;

// Main symbol 256 + c is distance class c; class 15 with its 14-bit field all ones ends a block.
inline constexpr int kFirstDistanceClass = 256;
inline constexpr int kEndOfBlockClass = 15;
inline constexpr int kEndOfBlockSymbol = kFirstDistanceClass + kEndOfBlockClass;
inline constexpr std::uint32_t kEndOfBlockField = 0x3FFF;

}  // namespace tarnwell::packed
