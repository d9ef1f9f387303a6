// The packed-stream decoder: expands an LZ77 stream with a 32 KB history whose literals, distance classes and
// match lengths are coded with canonical Huffman codes sent at the head of every block. It knows nothing about
// where bytes come from or go to: it pulls packed bytes through a reader and pushes decoded bytes through a
// writer.
//
// Format notes (the encoder beside it writes the same format):
// - Bits are taken from each byte least significant first. Fixed-width fields are read least significant bit
//   first; Huffman codes are read leading bit first.
// - The stream is one ignored bit, then blocks: main-tree description (272 symbols), length-tree description
//   (254 symbols), symbol data up to the end-of-block marker, and a last-block bit (1 = last).
// - A tree description is a 5-bit Zp, the 3-bit lengths of pre-tree symbols 0..18-Zp (7 continues with 1-bits,
//   each adding 1, up to a 0-bit), a 9-bit Z and the lengths of symbols 0..N-Z-1 coded with that pre-tree
//   (0: one zero; 1: 3..18 zeros, 4-bit field; 2: 20..531 zeros, 9-bit field; 3..18: length s-2).
// - Canonical codes: shortest length first and, within one length, the highest symbol number first.
// - Main symbols 0..255 are literals; 256..271 are distance classes c: D = c for c < 2, else 2^(c-1) plus a
//   (c-1)-bit field; class 15 with its field all ones ends the block. A length symbol t then copies t + 3
//   bytes from D + 1 bytes back. Before the output the history holds 256 zero bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace tarnwell {

// The results of DecodePacked.
inline constexpr std::uint16_t kPackedOk = 0;      // the last block ended, or the writer asked to stop
inline constexpr std::uint16_t kPackedFailed = 2;  // the stream is invalid or the input ran out

// The reader is always offered a buffer of this size.
inline constexpr int kPackedReadSize = 8192;
// Every piece of output but the last reaches the writer with this size; the last holds 1 to 33,023 bytes.
inline constexpr int kPackedPieceSize = 32768;

// Stores up to size packed bytes at buffer and returns how many it stored; 0 or less means the input is
// exhausted, after which the decoder never calls it again.
using ReadCallback = std::function<int(std::uint8_t* buffer, int size)>;
// Receives the next piece of decoded output, valid only during the call. Returning 1 asks the decoder to stop
// at once (with result kPackedOk); any other value lets it go on.
using WriteCallback = std::function<int(const std::uint8_t* buffer, int size)>;

// Decodes one packed stream. Returns kPackedOk when the stream ended with its last block or the writer asked
// to stop, kPackedFailed when a tree is invalid, the stream is malformed or the input ran out. On a failure the
// output decoded so far is still passed to the writer (if the writer returns 1 for that last piece, the result
// becomes kPackedOk). The decoder never reads or writes outside its own buffers and always ends: once the input
// is exhausted it may look ahead at bits past the end (a symbol look-up needs 8 bits), but taking even one of
// them into a field or a code ends the decoding with kPackedFailed, since a valid stream never uses them.
//
// All state lives in an object on the call's own stack (about 45 KB); nothing is allocated and nothing is
// shared between calls, so calls are independent and a callback may even run a decoding of its own.
std::uint16_t DecodePacked(const ReadCallback& reader, const WriteCallback& writer);

// A reader over bytes in memory: each call serves the next of them, at most chunk (1 to kPackedReadSize) at a
// time, and 0 once all are served. The bytes must outlive the reader.
ReadCallback MemoryReader(std::span<const std::uint8_t> bytes, int chunk = kPackedReadSize);

// The result of decoding a stream held in memory: what DecodePacked returned, the bytes that the writer
// received and the size of every piece in the order of delivery.
struct PackedDecoding {
  std::uint16_t result = kPackedFailed;
  std::vector<std::uint8_t> output;
  std::vector<int> pieces;
};

// Decodes packed, served to the reader in chunks of up to kPackedReadSize bytes. The writer asks to stop once
// it has received more than stopAfter bytes.
PackedDecoding DecodePackedBuffer(std::span<const std::uint8_t> packed, std::size_t stopAfter = SIZE_MAX);

}  // namespace tarnwell
