// TDeflateScan: walks deflate data (RFC 1951) block by block beside an inflater that has decoded it, to tell
// how far the data holds nothing that zlib's inflate would refuse.
//
// zlib refuses a block at its header when a Huffman code is over-subscribed or incomplete (save the one-code
// sets it allows), when a header counts too many symbols, repeats a code length with none before it or past the
// last, or lacks an end-of-block code; it refuses a stored block whose length check fails and a block of type 3,
// and a code in a block's data that the block's tables do not have. The scan stops, without passing it, at the
// first such thing. (Distances too far back and the trailer are left to the inflater's own checks.)
//
// The content that the inflater made of the data is given beside it: a literal is the byte that the content
// holds, which is checked (its code against the bits where it stands) rather than looked up, so that the scan
// costs little more than reading the bits. The scan therefore goes only as far as content is given.
//
// The data arrives in pieces of any size. An element (a block header, one symbol with its distance) that a
// piece cuts is taken up again from its start once more data has come.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarnwell {

class TDeflateScan {
 public:
  enum class State { kScanning, kEnded, kRefused };

  // One entry of a decoding table.
  struct Entry {
    std::uint8_t kind = 0;    // what the code stands for (see deflate_scan.cpp)
    std::uint8_t bits = 0;    // the code's length; for a link to a subtable, the subtable's index bits
    std::uint16_t value = 0;  // a length's base and extra bits, a distance's extra bits, or a subtable's start
  };

  TDeflateScan() = default;
  // Back to the start of deflate data.
  void Reset();
  // Scans on. data starts with the first byte that the previous call did not pass (bits of it that the
  // previous call used are skipped); content holds contentSize bytes of the content from position contentStart
  // on. Returns how many bytes of data are passed: every element that starts in them is good. After the final
  // block, all of data is passed; once refused, nothing more.
  std::size_t Scan(const std::uint8_t* data, std::size_t size, const std::uint8_t* content,
                   std::uint64_t contentStart, std::size_t contentSize);
  State Current() const { return FState; }
  // The content position up to which every element has been found good.
  std::uint64_t Verified() const { return FVerified; }

 private:
  enum class Mode { kHeader, kStored, kCoded };
  struct Reader;
  // The content that is known: size bytes from position start on.
  struct Content {
    const std::uint8_t* bytes;
    std::uint64_t start;
    std::uint64_t size;
  };
  enum class Step { kDone, kShort, kRefused };
  Step ScanHeader(Reader& reader);
  Step ScanCoded(Reader& reader, const Content& content);

  State FState = State::kScanning;
  Mode FMode = Mode::kHeader;
  bool FLast = false;             // the current block is the final one
  std::uint32_t FStoredLeft = 0;  // bytes of a stored block still to pass
  int FBitOffset = 0;             // bits of the first byte of the next call's data already used
  std::uint64_t FVerified = 0;
  // The current block's tables: the root entries, then subtables; and each literal's code (bits reversed, in
  // the order they are read) and length, 0 for a byte that has no code.
  std::vector<Entry> FLitLen;
  std::vector<Entry> FDist;
  std::array<std::uint16_t, 256> FLiteralCode{};
  std::array<std::uint8_t, 256> FLiteralBits{};
};

}  // namespace tarnwell
