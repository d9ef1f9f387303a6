// The bank state of one archive: one SampleRecord per sample of the first bank table, in table order, and the
// counters that the extraction passes select their samples by.
#pragma once

#include <cstdint>
#include <vector>

namespace tarnwell {

// Where a streamed sample's data lies, as the second bank table names it.
enum StreamSource : std::uint8_t {
  kSourceNone = 0,   // no stream entry named the record
  kSourcePass2 = 1,  // the data region of pass 2
  kSourcePass3 = 2,  // the data region of pass 3 (bit 31 of the entry's size word set)
};

struct SampleRecord {
  std::uint32_t id = 0;
  std::uint32_t sampleRate = 0;
  std::uint8_t codec = 0;  // 2 is 4-bit IMA ADPCM, the only kind decoded
  std::uint8_t bitsPerSample = 0;
  std::uint8_t channels = 0;      // 2 selects two-channel decoding
  std::uint8_t streamed = 0;      // zero: data in the pass-1 region; non-zero: located by the second table
  std::uint8_t streamSource = kSourceNone;
  std::uint32_t refId = 0;        // 0, or the id of the record whose format a streamed record takes
  std::uint32_t dataOffset = 0;   // orders the samples of a pass; never used as a position
  std::uint32_t dataSize = 0;     // coded bytes
};

// Records are numbered from 1: record number k is records[k - 1]. recordCount equals records.size().
struct BankState {
  std::vector<SampleRecord> records;
  std::uint32_t recordCount = 0;
  std::uint32_t streamedCount = 0;  // records whose streamed is non-zero
  std::uint32_t pass1Count = 0;     // streamed and refId both zero, counted before the second table
  std::uint32_t pass2Count = 0;     // matches of the second table with bit 31 clear
  std::uint32_t pass3Count = 0;     // matches of the second table with bit 31 set
};

}  // namespace tarnwell
