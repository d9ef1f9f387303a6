// TDeflateScan: walks deflate data (RFC 1951) block by block without producing content, to tell where zlib's
// inflate would refuse a block that a more lenient inflater accepts.
//
// zlib refuses a block at its header when a Huffman code is over-subscribed or incomplete (save the one-code
// sets it allows), when a header counts too many symbols, repeats a code length with none before it or past the
// last, or lacks an end-of-block code; it refuses a stored block whose length check fails and a block of type 3.
// The scan stops, without passing it, at the first such header, and also at any code in a block's data that
// the block's tables do not have. Everything before that point is what zlib accepts as far as the block
// structure goes (distances too far back and the trailer are the inflater's own checks).
//
// The data arrives in pieces of any size. An element (a block header, one symbol with its distance) that a
// piece cuts is taken up again from its start once more data has come.
#pragma once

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
    std::uint16_t value = 0;  // extra bits of a length or distance; for a link, the subtable's start
  };

  TDeflateScan() = default;
  // Back to the start of deflate data.
  void Reset();
  // Scans on: data starts with the first byte that the previous call did not pass (bits of it that the
  // previous call used are skipped). Returns how many bytes of data are passed: every element that starts in
  // them is good. After the final block, all of data is passed; once refused, nothing more.
  std::size_t Scan(const std::uint8_t* data, std::size_t size);
  State Current() const { return FState; }

 private:
  enum class Mode { kHeader, kStored, kCoded };
  struct Reader;
  enum class Step { kDone, kShort, kRefused };
  Step ScanHeader(Reader& reader);
  Step ScanCoded(Reader& reader);

  State FState = State::kScanning;
  Mode FMode = Mode::kHeader;
  bool FLast = false;             // the current block is the final one
  std::uint32_t FStoredLeft = 0;  // bytes of a stored block still to pass
  int FBitOffset = 0;             // bits of the first byte of the next call's data already used
  std::vector<Entry> FLitLen;     // the current block's tables: the root entries, then subtables
  std::vector<Entry> FDist;
};

}  // namespace tarnwell
